// The main frame: its menu, its accelerator keys and its title. The window itself is the host's.
#pragma once

#include "host/host.h"

#include <string>
#include <vector>

// Accelerator keys: a virtual-key code with modifier flags, and the command it sends.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL
{
    BYTE fVirt;
    UINT key;
    UINT cmd;
};

// The command for a key press with the given modifiers, or 0.
UINT TranslateAccelerator(const std::vector<ACCEL>& table, UINT vk, const KeyModifiers& mods);

class CMainFrame
{
public:
    CMainFrame();
    const std::vector<MenuItem>& Menu() const { return m_menu; }
    const std::vector<ACCEL>& Accelerators() const { return m_accelerators; }
    // "TITLE - Halvren", or the application's title alone without a document title.
    std::string FrameTitle(const std::string& strDocTitle) const;

private:
    std::vector<MenuItem> m_menu;
    std::vector<ACCEL> m_accelerators;
};
