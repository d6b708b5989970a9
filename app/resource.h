// Resource and command ids of the application, and its resources: the document strings, the
// main frame's menu and its accelerator table.
#pragma once

#include "host/types.h"

#include <string>
#include <vector>

struct ACCEL;
struct MenuItem;

constexpr UINT IDR_MAINFRAME = 128; // menu, accelerators, icon and document string
constexpr UINT IDD_ABOUTBOX = 100;

// Commands bound in the view that no menu item, accelerator or button carries.
constexpr UINT ID_PARAMETERS = 32772;
constexpr UINT ID_FULL_SCREEN = 32773;
// Keys of the view: the help overlay (F1, ?) and the screenshot (F12).
constexpr UINT ID_HELP_KEYS = 32800;
constexpr UINT ID_SCREENSHOT = 32801;

constexpr int IDC_STATIC = -1;

// The document string's parts.
enum class DocString
{
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName
};
std::string LoadDocString(DocString index);
// The application's title, as the main window shows it.
std::string AppTitle();
const std::vector<MenuItem>& MainFrameMenu();
const std::vector<ACCEL>& MainFrameAccelerators();
