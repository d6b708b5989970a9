#include "app/halvren_app.h"
#include "app/resource.h"

const ResourceTable& HalvrenResources()
{
    static const ResourceTable table{
        {
            {IDR_MAINFRAME, "Halvren\n\nHalvren\nHalvren Files (*.hvn)\n.hvn\nHalvren.Document\n"
                            "Halvren.Document"},
            {AFX_IDS_APP_TITLE, "Halvren"},
            {AFX_IDS_IDLEMESSAGE, "Ready"},
        },
        {
            {IDR_MAINFRAME,
             {
                 {"&File", 0, {{"&Open...\tCtrl+O", ID_FILE_OPEN, {}}, {"E&xit", ID_APP_EXIT, {}}}},
             }},
        },
        {
            {IDR_MAINFRAME,
             {
                 {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
                 {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
                 {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
                 {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
                 {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
                 {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
                 {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
                 {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
                 {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
                 {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
                 {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
                 {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
                 {FVIRTKEY, VK_F6, ID_NEXT_PANE},
                 {FVIRTKEY | FSHIFT, VK_F6, ID_PREV_PANE},
             }},
        },
    };
    return table;
}
