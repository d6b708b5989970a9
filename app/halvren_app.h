// The application object: starts the framework, registers the single-document template that
// ties the empty document, the main frame and the OpenGL view together, processes the command
// line and shows the main frame maximized.
#pragma once

#include "platform/framework.h"

class CHalvrenApp : public CWinApp
{
public:
    CHalvrenApp();
    BOOL InitInstance() override;
    bool OnCmdMsg(UINT nID) override;
    void OnAppAbout();
};

// The application's resources: strings, the menu and the accelerator table.
const ResourceTable& HalvrenResources();
