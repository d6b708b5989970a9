/*
 * Turns a script's text into a list of steps, then plays that list on a headless host. ParseScript
 * cuts the text into lines, Tokenize cuts a line into words, and the first word picks the branch
 * that checks the arguments and fills one ScriptStep. PlayScript maps each step to calls on the
 * host. Menu items are looked up while playing, as they depend on the host's menu bar at that
 * moment; file and dialog answers are queued, so they must stand in the script before the step
 * that opens the dialog.
 */
#include "platform/headless/script.h"

#include "host/dialog.h"
#include "platform/printable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <ostream>

namespace
{
std::string Lower(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 may have.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Splits a line into words; "quoted text" (with \" and \\) is one word, also after ID=.
bool Tokenize(const std::string& line, std::vector<std::string>* pWords, std::string* pError)
{
    std::size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        // '#' starts a comment just where a word would begin: in "a#b" it stays part of the word.
        if (i >= line.size() || line[i] == '#')
            break;
        std::string word;
        // A word runs to the next blank outside quotes, and quoted and bare pieces join up: 12="a
        // b" becomes the single word 12=a b. The quotes themselves are dropped, so later code
        // cannot tell whether a word was quoted; "" gives an empty word.
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
        {
            if (line[i] == '"')
            {
                ++i;
                bool bClosed = false;
                while (i < line.size())
                {
                    // Inside quotes a backslash is dropped and the next character kept, whatever
                    // it is, so a Windows path in quotes needs its backslashes doubled. Outside
                    // quotes a backslash is an ordinary character.
                    if (line[i] == '\\' && i + 1 < line.size())
                    {
                        word += line[i + 1];
                        i += 2;
                    }
                    else if (line[i] == '"')
                    {
                        bClosed = true;
                        ++i;
                        break;
                    }
                    else
                        word += line[i++];
                }
                if (!bClosed)
                {
                    *pError = "a quoted text is not closed";
                    return false;
                }
            }
            else
                word += line[i++];
        }
        pWords->push_back(word);
    }
    return true;
}

// Accepts a decimal number that fills the whole text. "12x", " 12", "+12", an empty text and a
// value too large for int all fail, and then *pValue is unchanged; "-12" is accepted, so callers
// check the range themselves.
bool ParseInt(const std::string& text, int* pValue)
{
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    *pValue = value;
    return true;
}

// The names must be in lower case, since ParseKey lowers its text before the lookup.
const std::map<std::string, UINT>& KeyNames()
{
    static const std::map<std::string, UINT> names = {
        {"enter", VK_RETURN},   {"return", VK_RETURN}, {"esc", VK_ESCAPE},  {"escape", VK_ESCAPE},
        {"pause", VK_PAUSE},    {"space", VK_SPACE},   {"tab", VK_TAB},     {"backspace", VK_BACK},
        {"delete", VK_DELETE},  {"insert", VK_INSERT}, {"left", VK_LEFT},   {"right", VK_RIGHT},
        {"up", VK_UP},          {"down", VK_DOWN},     {"shift", VK_SHIFT}, {"ctrl", VK_CONTROL},
        {"alt", VK_MENU},
    };
    return names;
}

// Strips modifiers from the left, then tries the rest as a single letter or digit, a name, a
// function key and last a numeric code. "ctrl+shift+a" sets bControl, then bShift, and leaves "a",
// which gives 'A' (65). The order matters for digits: "5" is the key '5' (code 53), while "13" is
// the virtual-key code 13. *pMods is reset and may be partly filled even when the result is false.
bool ParseKey(const std::string& text, UINT* pKey, KeyModifiers* pMods)
{
    std::string rest = Lower(text);
    *pMods = KeyModifiers();
    for (;;)
    {
        const auto plus = rest.find('+');
        // A '+' at the very end does not split off a modifier, so "ctrl+" stays whole and is
        // refused as an unknown key.
        if (plus == std::string::npos || plus + 1 >= rest.size())
            break;
        const std::string mod = rest.substr(0, plus);
        if (mod == "ctrl" || mod == "control")
            pMods->bControl = true;
        else if (mod == "shift")
            pMods->bShift = true;
        else if (mod == "alt")
            pMods->bAlt = true;
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0])))
    {
        *pKey = static_cast<UINT>(std::toupper(static_cast<unsigned char>(rest[0])));
        return true;
    }
    const auto it = KeyNames().find(rest);
    if (it != KeyNames().end())
    {
        *pKey = it->second;
        return true;
    }
    int f = 0;
    // F1 to F12 have consecutive codes, so "f5" gives VK_F1 + 4. A lone "f" was already taken as
    // the letter above, and "f13" is refused.
    if (rest.size() >= 2 && rest[0] == 'f' && ParseInt(rest.substr(1), &f) && f >= 1 && f <= 12)
    {
        *pKey = VK_F1 + static_cast<UINT>(f - 1);
        return true;
    }
    int code = 0;
    if (ParseInt(rest, &code) && code > 0 && code < 256)
    {
        *pKey = static_cast<UINT>(code);
        return true;
    }
    return false;
}

bool ParseCommandId(const std::string& text, int* pID)
{
    static const std::map<std::string, UINT> names = {
        {"new", ID_FILE_NEW},   {"open", ID_FILE_OPEN},   {"save", ID_FILE_SAVE},
        {"exit", ID_APP_EXIT},  {"about", ID_APP_ABOUT},
    };
    const auto it = names.find(Lower(text));
    if (it != names.end())
    {
        *pID = static_cast<int>(it->second);
        return true;
    }
    // A number must fit in 16 bits and not be 0. *pID may already hold the rejected number when
    // this returns false.
    return ParseInt(text, pID) && *pID > 0 && *pID <= 0xFFFF;
}

// Whichever of '=' and ':' comes first decides the kind, so a text may hold the other sign: 12=a:b
// sets the text "a:b" on control 12, and 12:on checks it. The text after '=' keeps its letter case
// and may be empty; the state after ':' is matched in any case.
bool ParseField(const std::string& word, ScriptField* pField)
{
    const auto eq = word.find('=');
    const auto colon = word.find(':');
    if (eq != std::string::npos && (colon == std::string::npos || eq < colon))
    {
        pField->bCheck = false;
        pField->strText = word.substr(eq + 1);
        return ParseInt(word.substr(0, eq), &pField->nID);
    }
    if (colon != std::string::npos)
    {
        const std::string state = Lower(word.substr(colon + 1));
        if (state != "on" && state != "off")
            return false;
        pField->bCheck = true;
        pField->nCheck = state == "on" ? 1 : 0;
        return ParseInt(word.substr(0, colon), &pField->nID);
    }
    return false;
}

// Reduces a menu text to what a script writes: "&New\tCtrl+N" becomes "New". Without a tab, find
// returns npos and substr takes the whole text.
std::string MenuText(const std::string& text)
{
    std::string plain;
    for (char c : text.substr(0, text.find('\t')))
        if (c != '&')
            plain += c;
    return plain;
}

// Searches depth first in menu order, and the first match wins, so a text used twice finds the
// earlier item. An item with children is searched but never matched itself. 0 means not found,
// which is why items with id 0 are passed over. Only the item's text goes through MenuText, so
// 'wanted' must come without '&'.
UINT FindMenuItem(const std::vector<MenuItem>& items, const std::string& wanted)
{
    for (const MenuItem& item : items)
    {
        if (item.children.empty())
        {
            if (item.nID != 0 && Lower(MenuText(item.strText)) == Lower(wanted))
                return item.nID;
        }
        else if (const UINT nID = FindMenuItem(item.children, wanted))
            return nID;
    }
    return 0;
}
} // namespace

bool ParseScript(const std::string& text, const std::string& name, std::vector<ScriptStep>* pSteps,
                 std::string* pError)
{
    // Collected in a local and moved to *pSteps at the end, so the caller's list is untouched when
    // a line is refused.
    std::vector<ScriptStep> steps;
    std::size_t start = 0;
    int nLine = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        ++nLine;
        // Returns false always, so a branch can report and leave in one statement. It holds nLine
        // by reference and so names the current line.
        const auto fail = [&](const std::string& reason) {
            *pError = name + ":" + std::to_string(nLine) + ": " + reason;
            return false;
        };
        std::vector<std::string> words;
        std::string reason;
        if (!Tokenize(line, &words, &reason))
            return fail(reason);
        if (words.empty())
        {
            if (end == text.size())
                break;
            continue;
        }
        ScriptStep step{};
        // Kept for PlayScript, which names the line when a step fails during play.
        step.nLine = nLine;
        const std::string verb = Lower(words[0]);
        const std::size_t nArgs = words.size() - 1;
        const auto needArgs = [&](std::size_t n) {
            return nArgs == n ? true
                              : fail("'" + verb + "' takes " + std::to_string(n) + " argument" +
                                     (n == 1 ? "" : "s") + ", not " + std::to_string(nArgs));
        };
        // The count is checked first, because words[1] and words[2] exist only when two arguments
        // were given.
        const auto point = [&]() {
            if (!needArgs(2))
                return false;
            if (!ParseInt(words[1], &step.a) || !ParseInt(words[2], &step.b))
                return fail("'" + verb + "' needs two whole numbers, not '" + words[1] + " " +
                            words[2] + "'");
            return true;
        };
        if (verb == "tick")
        {
            step.kind = ScriptStep::Tick;
            // The count used when none is given; ParseInt below replaces it otherwise.
            step.a = 1;
            if (nArgs > 1)
                return fail("'tick' takes at most one count");
            if (nArgs == 1 && (!ParseInt(words[1], &step.a) || step.a < 1))
                return fail("'tick' needs a positive count, not '" + words[1] + "'");
        }
        else if (verb == "press" || verb == "move" || verb == "release" || verb == "rclick")
        {
            step.kind = verb == "press"     ? ScriptStep::Press
                        : verb == "move"    ? ScriptStep::Move
                        : verb == "release" ? ScriptStep::Release
                                            : ScriptStep::RightClick;
            if (!point())
                return false;
        }
        else if (verb == "key" || verb == "keydown" || verb == "keyup")
        {
            step.kind = verb == "key" ? ScriptStep::Key
                        : verb == "keydown" ? ScriptStep::KeyDown
                                            : ScriptStep::KeyUp;
            if (!needArgs(1))
                return false;
            UINT key = 0;
            if (!ParseKey(words[1], &key, &step.mods))
                return fail("unknown key '" + words[1] + "'");
            step.a = static_cast<int>(key);
        }
        else if (verb == "command")
        {
            step.kind = ScriptStep::Command;
            if (!needArgs(1))
                return false;
            if (!ParseCommandId(words[1], &step.a))
                return fail("unknown command '" + words[1] + "'");
        }
        else if (verb == "menu")
        {
            step.kind = ScriptStep::Menu;
            if (nArgs < 1)
                return fail("'menu' needs the item's text");
            // Words are joined with one blank, so an item such as Save As needs no quotes. Longer
            // runs of blanks survive just inside quotes.
            for (std::size_t i = 1; i < words.size(); ++i)
                step.strText += (i > 1 ? " " : "") + words[i];
        }
        else if (verb == "file")
        {
            step.kind = ScriptStep::FileAnswer;
            if (!needArgs(1))
                return false;
            // "cancel" is the answer in any letter case, even when quoted, so a file of that name
            // needs a path such as ./cancel.
            step.strText = Lower(words[1]) == "cancel" ? std::string() : words[1];
        }
        else if (verb == "dialog")
        {
            step.kind = ScriptStep::DialogAnswer;
            std::size_t i = 1;
            // Each round reads one press. For "dialog press 5 7=abc then ok", i starts at "press",
            // steps to 5, reads the field 7=abc and stops at "then"; the second round reads ok,
            // giving two presses. A "then" with nothing after it brings the loop back here with no
            // word left, and the line is refused.
            while (true)
            {
                if (i >= words.size())
                    return fail("'dialog' needs ok, cancel or press ID");
                ScriptDialogPress press{};
                const std::string action = Lower(words[i]);
                if (action == "ok")
                    press.nButton = IDOK;
                else if (action == "cancel")
                    press.nButton = IDCANCEL;
                else if (action == "press")
                {
                    if (i + 1 >= words.size() || !ParseInt(words[i + 1], &press.nButton))
                        return fail("'dialog press' needs a button id");
                    ++i;
                }
                else
                    return fail("'dialog' needs ok, cancel or press ID, not '" + words[i] + "'");
                for (++i; i < words.size() && Lower(words[i]) != "then"; ++i)
                {
                    ScriptField field{};
                    if (!ParseField(words[i], &field))
                        return fail("a dialog field is ID=TEXT or ID:on or ID:off, not '" +
                                    words[i] + "'");
                    press.fields.push_back(field);
                }
                step.presses.push_back(press);
                if (i >= words.size())
                    break;
                ++i; // past "then"
            }
            // The first press is copied into a and fields; PlayScript itself reads presses.
            // front() is valid because the loop ends only after a push.
            step.a = step.presses.front().nButton;
            step.fields = step.presses.front().fields;
        }
        else if (verb == "resize")
        {
            step.kind = ScriptStep::Resize;
            if (!point())
                return false;
            if (step.a < 1 || step.b < 1 || step.a > 16384 || step.b > 16384)
                return fail("'resize' needs a size between 1 and 16384 pixels");
        }
        else if (verb == "snapshot")
        {
            step.kind = ScriptStep::Snapshot;
            if (!needArgs(1))
                return false;
            step.strText = words[1];
        }
        else if (verb == "close")
        {
            step.kind = ScriptStep::Close;
            if (!needArgs(0))
                return false;
        }
        else
            return fail("unknown step '" + words[0] + "'");
        steps.push_back(step);
        if (end == text.size())
            break;
    }
    *pSteps = std::move(steps);
    return true;
}

int PlayScript(CHeadlessHost& host, const std::vector<ScriptStep>& steps,
               const SnapshotText& snapshotText, std::ostream& err)
{
    for (const ScriptStep& step : steps)
    {
        // Checked before each step, so the steps left after a quit are skipped and the result is
        // still 0.
        if (host.QuitPosted())
            break;
        switch (step.kind)
        {
        case ScriptStep::Tick:
            host.Tick(step.a);
            break;
        case ScriptStep::Press:
            host.MouseDown(step.a, step.b);
            break;
        case ScriptStep::Move:
            host.MouseMove(step.a, step.b);
            break;
        case ScriptStep::Release:
            host.MouseUp(step.a, step.b);
            break;
        case ScriptStep::RightClick:
            // A right click is two calls, down then up at the same point, with true selecting the
            // right button.
            host.MouseDown(step.a, step.b, true);
            host.MouseUp(step.a, step.b, true);
            break;
        case ScriptStep::Key:
            host.Key(static_cast<UINT>(step.a), step.mods);
            break;
        case ScriptStep::KeyDown:
            host.KeyDown(static_cast<UINT>(step.a), step.mods);
            break;
        case ScriptStep::KeyUp:
            host.KeyUp(static_cast<UINT>(step.a), step.mods);
            break;
        case ScriptStep::Command:
            host.Command(static_cast<UINT>(step.a));
            break;
        case ScriptStep::Menu:
        {
            const bool bMenuBar = host.HasMenuBar();
            const UINT nID = bMenuBar ? FindMenuItem(host.MenuBar(), step.strText) : 0;
            // 0 covers both a missing menu bar and an unmatched text; the message tells the two
            // apart.
            if (nID == 0)
            {
                err << "line " << step.nLine << ": the main window shows no menu item '"
                    << step.strText << "'" << (bMenuBar ? "" : " (it has no menu bar)") << "\n";
                return 1;
            }
            host.Command(nID);
            break;
        }
        case ScriptStep::FileAnswer:
            host.QueueFileAnswer(step.strText);
            break;
        case ScriptStep::DialogAnswer:
        {
            const std::vector<ScriptDialogPress> presses = step.presses;
            // The answer is stored for a later dialog, after the local list has gone out of scope,
            // so the lambda captures a copy rather than a reference.
            host.QueueDialogAnswer([presses](CDialog& dialog, CDialogControls& controls) {
                for (const ScriptDialogPress& press : presses)
                {
                    // A press may end the dialog, for example cancel; the remaining presses are
                    // then dropped instead of reaching an ended dialog.
                    if (dialog.IsEnded())
                        break;
                    for (const ScriptField& f : press.fields)
                    {
                        if (f.bCheck)
                            controls.SetCheck(f.nID, f.nCheck);
                        else
                            controls.SetText(f.nID, f.strText);
                    }
                    // Comes after the fields, so the dialog's handler finds the new texts and
                    // check states in its controls.
                    dialog.OnDialogCommand(press.nButton);
                }
            });
            break;
        }
        case ScriptStep::Resize:
            host.SetClientSize(step.a, step.b);
            break;
        case ScriptStep::Snapshot:
        {
            // Pumped before the text and the last frame are fetched, so both reflect the state
            // after it.
            host.Pump();
            std::string error;
            // Calling an empty std::function would throw, so without a callback the picture gets
            // no text entries.
            const PngText text = snapshotText ? snapshotText() : PngText();
            if (!WritePng(step.strText, host.LastFrame(), text, &error))
            {
                // The path, and the system's words about it, as data.
                err << Printable("line " + std::to_string(step.nLine) + ": snapshot " +
                                 step.strText + ": " + error)
                    << "\n";
                return 1;
            }
            break;
        }
        case ScriptStep::Close:
            // If this makes the host post a quit, the check at the top of the loop ends the script
            // before the next step.
            host.PressCloseBox();
            break;
        }
    }
    return 0;
}
