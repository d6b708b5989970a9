// Desktop backend: wxWidgets 3.2 on GTK 3, OpenGL through GLX.
//
// Implements:
// - top-level windows as wxFrames (title, placement, menu bar, close box, maximise, borderless
//   full screen through the window manager), child windows as wxGLCanvases that become the
//   OpenGL drawing surface once the view fixes a pixel format during WM_CREATE;
// - pixel formats from the display's real GLX framebuffer configs, one rendering context per
//   wxGLContext, buffer swaps, current-context look-up;
// - paint, erase, size, mouse (with capture), wheel and key input through the core's Deliver*
//   functions, so accelerators and capture behave as the core defines them; the wheel, like
//   the other mouse messages, carries client coordinates;
// - window timers, posted-message delivery from the event loop, the quit code;
// - message boxes, modal dialogs built from dialog templates, open and save file dialogs;
// - settings in $XDG_CONFIG_HOME/<app>/<app>.conf (default ~/.config/<app>/<app>.conf).
// Lacks:
// - dropped files: windows accept drops when asked, but a drop delivers nothing;
// - menu items show no accelerator text: wx would install an accelerator of its own for it, and
//   the core translates the keys itself;
// - window styles other than the caption (used for full screen) do not change the decorations
//   of a window that exists already;
// - palettes (the formats of a true-colour display never need one), multiple monitors (the
//   screen is the primary monitor), Wayland without XWayland (GLX needs an X display).
//
// This header is included by the core: it names no toolkit, X11 or GLX type.
#pragma once

#include "platform/backend.h"

#include <memory>
#include <string>

// The exit code of a run that cannot open its display, or loses it while it runs.
constexpr int kDisplayExitCode = 4;

// Starts the toolkit on the X display named by $DISPLAY (GTK is held to its X11 backend, which
// GLX needs); argc/argv are handed to GTK as well. Returns null with the reason in *error when
// there is no display to open; never aborts. A display lost later ends the process at once with
// a line on standard error and kDisplayExitCode. One backend per process: destroying it shuts
// the toolkit down.
std::unique_ptr<CBackend> CreateWxBackend(int& argc, char** argv, std::string* error);
