// Resource and command ids of the application.
#pragma once

#include "platform/wintypes.h"

constexpr UINT IDR_MAINFRAME = 128;   // menu, accelerators, icon and document string
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDP_OLE_INIT_FAILED = 100; // a string id with no text
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

// Commands bound in the view that no menu item, accelerator or button carries.
constexpr UINT ID_PARAMETERS = 32772;
constexpr UINT ID_FULL_SCREEN = 32773;

constexpr int IDC_STATIC = -1;
