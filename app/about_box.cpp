/*
 * Holds the layout of the About dialog as one constant template, built on the first call and lent
 * out by reference, so its address stays valid.
 */
#include "app/about_box.h"

#include "app/resource.h"

const DialogTemplate& AboutBoxTemplate()
{
    static const DialogTemplate tmpl{
        IDD_ABOUTBOX,
        "About Halvren",
        "MS Shell Dlg",
        8,
        235,
        55,
        {
            {DialogControlKind::Icon, IDC_STATIC, std::string(), 11, 17, 20, 20},
            {DialogControlKind::Static, IDC_STATIC, "Halvren Version 1.0", 40, 10, 119, 8},
            {DialogControlKind::DefPushButton, IDOK, "OK", 178, 7, 50, 16},
        }};
    return tmpl;
}
