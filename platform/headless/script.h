// Scripts of events for the headless host: timer ticks, mouse and keys, commands, answers
// for the next file dialog or modal dialog, and snapshots. The whole script is read and checked
// before anything runs; a malformed line is refused with its line number.
//
// One step a line; '#' starts a comment; blank lines are ignored.
//   tick [N]                      N timer ticks of 100 ms (default 1)
//   press X Y | move X Y | release X Y    the left button, at client pixels
//   rclick X Y                    the right button pressed and released
//   key KEY | keydown KEY | keyup KEY     KEY: a letter or digit, enter, esc, pause, space, tab,
//                                 backspace, delete, insert, left, right, up, down, f1..f12, or
//                                 a virtual-key code; modifiers as ctrl+KEY, shift+KEY, alt+KEY
//   command ID                    a command by number, or new, open, save, exit, about
//   menu ITEM                     the menu item whose text (without & and accelerator) is ITEM
//   file PATH | file cancel       the answer the next file dialog gets
//   dialog ok|cancel|press ID [FIELD...] [then ok|cancel|press ID [FIELD...]]...
//                                 the answer the next modal dialog gets: FIELD is ID=TEXT (an
//                                 edit's text; "quoted text" may hold blanks) or ID:on / ID:off
//                                 (a check box), set before the button is pressed; "then" chains
//                                 more presses in the same dialog (Save, then OK)
//   resize W H                    the client area changes size
//   snapshot FILE                 the last frame as PNG
//   close                         the main window's close box
#pragma once

#include "platform/headless/headless_host.h"
#include "platform/headless/png_writer.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

struct ScriptField
{
    int nID;
    bool bCheck;      // a check box state rather than a text
    std::string strText;
    int nCheck;
};

// One press of a dialog's button, with the fields set before it.
struct ScriptDialogPress
{
    int nButton;
    std::vector<ScriptField> fields; // the fields set before this press
};

struct ScriptStep
{
    enum Kind
    {
        Tick,
        Press,
        Move,
        Release,
        RightClick,
        Key,
        KeyDown,
        KeyUp,
        Command,
        Menu,
        FileAnswer,
        DialogAnswer,
        Resize,
        Snapshot,
        Close
    };
    Kind kind;
    int nLine;
    int a = 0; // x, count, key, command id or button
    int b = 0; // y
    KeyModifiers mods;
    std::string strText; // path, menu item, file
    std::vector<ScriptField> fields;          // the first press's fields (a is its button)
    std::vector<ScriptDialogPress> presses;  // every press of a dialog answer, in order
};

// Parses 'text'; false with "NAME:LINE: reason" in *pError.
bool ParseScript(const std::string& text, const std::string& name, std::vector<ScriptStep>* pSteps,
                 std::string* pError);

// What a snapshot records beside its pixels.
using SnapshotText = std::function<PngText()>;

// Plays the steps; returns 0, or 1 after writing the reason of a failed step to 'err'. Steps
// after the main window has closed are not played.
int PlayScript(CHeadlessHost& host, const std::vector<ScriptStep>& steps,
               const SnapshotText& snapshotText, std::ostream& err);
