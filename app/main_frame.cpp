/*
 * Finds the command for a key press in an accelerator table and builds the window title; the frame
 * takes its own copies of the menu and table when constructed.
 */
#include "app/main_frame.h"

#include "app/resource.h"

UINT TranslateAccelerator(const std::vector<ACCEL>& table, UINT vk, const KeyModifiers& mods)
{
    for (const ACCEL& a : table)
    {
        if (a.key != vk)
            continue;
        // Modifiers must match exactly, so F6 and Shift+F6 stay separate commands.
        if (((a.fVirt & FSHIFT) != 0) != mods.bShift ||
            ((a.fVirt & FCONTROL) != 0) != mods.bControl || ((a.fVirt & FALT) != 0) != mods.bAlt)
            continue;
        return a.cmd;
    }
    return 0;
}

CMainFrame::CMainFrame() : m_menu(MainFrameMenu()), m_accelerators(MainFrameAccelerators()) {}

std::string CMainFrame::FrameTitle(const std::string& strDocTitle) const
{
    const std::string appTitle = AppTitle();
    return strDocTitle.empty() ? appTitle : strDocTitle + " - " + appTitle;
}
