// The desktop host: wxWidgets 3.2 on GTK 3, OpenGL through GLX. What it implements and lacks is
// said at the top of wx_host.cpp.
//
// This header is included by the core: it names no toolkit, X11 or GLX type.
#pragma once

#include "host/host.h"
#include "platform/settings_store.h"

#include <functional>
#include <memory>
#include <string>

// The exit code of a run that cannot open its display, or loses it while it runs.
constexpr int kDisplayExitCode = 4;

class CDesktopHost : public CHost
{
public:
    // The settings of the application 'appName': $XDG_CONFIG_HOME/<app>/<app>.conf.
    virtual std::unique_ptr<CSettingsStore> OpenSettings(const std::string& company,
                                                         const std::string& appName) = 0;
    // Delivers the main window's events to 'events' from now on, runs 'start' (the program's
    // start, which sets the window up and shows it) and then the event loop until the main
    // window has closed. Returns the exit code: 1 when 'start' fails.
    virtual int Run(CHostEvents& events, const std::function<bool()>& start) = 0;
};

// Starts the toolkit on the X display named by $DISPLAY (GTK is held to its X11 backend, which
// GLX needs) and makes the main window, hidden; argc/argv are handed to GTK as well. Returns
// null with the reason in *error when there is no display to open; never aborts. A display lost
// later ends the process at once with a line on standard error and kDisplayExitCode. One host
// per process: destroying it shuts the toolkit down.
std::unique_ptr<CDesktopHost> CreateWxHost(int& argc, char** argv, std::string* error);
