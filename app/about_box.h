// The About box: the application's name and version.
#pragma once

#include "host/dialog.h"

const DialogTemplate& AboutBoxTemplate();

class CAboutBox : public CDialog
{
public:
    explicit CAboutBox(CHost* pHost) : CDialog(&AboutBoxTemplate(), pHost) {}
};
