/*
 * Holds the document string, title, menu and accelerator table as code. Parts of the document
 * string are found by position, so the DocString enumerators must keep the order of its
 * newline-separated fields. The menu and the table are each built on the first call and then
 * handed out by reference.
 */
#include "app/main_frame.h"
#include "app/resource.h"

namespace
{
// The second field is empty, and its newline must stay or the later parts shift by one.
const char kDocString[] =
    "Halvren\n\nHalvren\nHalvren Files (*.hvn)\n.hvn\nHalvren.Document\nHalvren.Document";
} // namespace

std::string LoadDocString(DocString index)
{
    const std::string all = kDocString;
    std::size_t start = 0;
    // Passes one newline for each earlier part: filterExt is 4, so start lands on ".hvn".
    for (int i = 0; i < static_cast<int>(index); ++i)
    {
        start = all.find('\n', start);
        if (start == std::string::npos)
            return std::string();
        ++start;
    }
    const std::size_t end = all.find('\n', start);
    // The last part has no newline after it and runs to the end of the string.
    return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string AppTitle()
{
    return "Halvren";
}

const std::vector<MenuItem>& MainFrameMenu()
{
    static const std::vector<MenuItem> menu{
        {"&File", 0, {{"&Open...\tCtrl+O", ID_FILE_OPEN, {}}, {"E&xit", ID_APP_EXIT, {}}}},
    };
    return menu;
}

const std::vector<ACCEL>& MainFrameAccelerators()
{
    static const std::vector<ACCEL> table{
        {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},   {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
        {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},  {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
        {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},  {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
        {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},   {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
        {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},  {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
        {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE}, {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
        {FVIRTKEY, VK_F6, ID_NEXT_PANE},           {FVIRTKEY | FSHIFT, VK_F6, ID_PREV_PANE},
        {FVIRTKEY, VK_F1, ID_HELP_KEYS},           {FVIRTKEY | FSHIFT, VK_OEM_2, ID_HELP_KEYS},
        {FVIRTKEY, VK_F12, ID_SCREENSHOT},
    };
    return table;
}
