// The About box: the application's name and version.
#pragma once

#include "platform/framework.h"

const DialogTemplate& AboutBoxTemplate();

class CAboutBox : public CDialog
{
public:
    CAboutBox() : CDialog(&AboutBoxTemplate()) {}
};
