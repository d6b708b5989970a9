// The parameters dialog on the headless host: its template, the fields' text both ways, the
// refused fields, Save and Load with their file dialogs and failures, OK's copy-back into the
// view (the probe, the size of a screen pixel), Cancel, what the panes show at the next tick,
// and --setup / --parameters from the command line, in-process and as the program runs.
#include "app/command_line.h"
#include "app/resource.h"
#include "frame_probe.h"
#include "headless_session.h"
#include "platform/headless/png_writer.h"
#include "presentation/parameters_dialog.h"
#include "presentation/setup_file.h"
#include "presentation/start_options.h"

#include "cli_support.h"
#include "setup_defaults.h"
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fnmatch.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Fields = std::vector<std::pair<int, std::string>>;

using cli::RunHalvren;
using cli::RunOptions;
using cli::RunResult;
using cli::Slurp;
using cli::TempDir;
using cli::TextOf;

// Types the fields, then presses the buttons in order (a dialog still open afterwards is
// cancelled by the host).
DialogAnswer TypeAndPress(Fields fields, std::vector<int> buttons)
{
    // The lambda holds its own copies of the fields and buttons, because it runs later, when the
    // command opens the dialog, and by then the caller's brace-list temporaries are gone.
    return [fields, buttons](CDialog& dialog, CDialogControls& controls)
    {
        // All the texts go in before the first button is pressed, so a press sees the whole set of
        // typed values, and the order of the fields in the list matters only if an id is repeated.
        for (const auto& [id, text] : fields)
            controls.SetText(id, text);
        for (int button : buttons)
            dialog.OnDialogCommand(button);
    };
}

// Runs the parameters dialog once with the given answer. The answer has to be queued before the
// command is sent, because the dialog opens and is answered inside Command: the tests read the
// view and their captured variables as soon as this returns.
void OpenParameters(HeadlessSession& s, DialogAnswer answer)
{
    s.Host().QueueDialogAnswer(std::move(answer));
    s.Host().Command(ID_PARAMETERS);
}

// Every value the dialog can change in the view.
struct ViewSetUp
{
    // SetUpOf fills these by position, so the order of the declarations here and the order of its
    // list must change together. Two neighbouring doubles swapped in one place would still
    // compile.
    double w, h, edge, angle, radius, pxX, pxY;
    CVector3 base, tip;
    float dist, cmp;
    // Compares exactly, with no tolerance. A set-up that went through the fields' text and came
    // back rounded to 15 digits counts as changed, which is what the Cancel and refusal tests need
    // to notice.
    bool operator==(const ViewSetUp& o) const
    {
        return w == o.w && h == o.h && edge == o.edge && angle == o.angle && radius == o.radius &&
               pxX == o.pxX && pxY == o.pxY && base.x == o.base.x && base.y == o.base.y &&
               base.z == o.base.z && tip.x == o.tip.x && tip.y == o.tip.y && tip.z == o.tip.z &&
               dist == o.dist && cmp == o.cmp;
    }
};

ViewSetUp SetUpOf(const CHalvrenView& v)
{
    return {v.m_dScreenWidthCm, v.m_dScreenHeightCm, v.m_dEdgeAdjStepCm, v.m_dAngleAdjStepDeg,
            v.m_dProbeRadiusCm, v.m_dCmPerPixelX,    v.m_dCmPerPixelY,   v.m_vProbeBase,
            v.m_vProbeTip,      v.m_fViewDistanceCm, v.m_fComparisonSize};
}

// The controls of a dialog run outside any host loop: text by id, and where the focus is.
class RecordingControls : public CDialogControls
{
public:
    // An id that was never set reads as an empty string, like an empty edit field, so a lookup of
    // a missing control does not fail by itself.
    std::string GetText(int nID) const override
    {
        const auto it = m_text.find(nID);
        return it == m_text.end() ? std::string() : it->second;
    }
    void SetText(int nID, const std::string& text) override { m_text[nID] = text; }
    int GetCheck(int) const override { return 0; }
    void SetCheck(int, int) override {}
    // Keeps the last id focused. It starts at 0, which is no field's id, so a refusal that set no
    // focus would show up as a mismatch in the test.
    void SetFocus(int nID) override { m_nFocus = nID; }
    // Ending leaves no trace here, so a test that uses these controls asks the dialog itself,
    // through IsEnded and Result.
    void End(int /*nResult*/) override {}
    int m_nFocus = 0;

private:
    std::map<int, std::string> m_text;
};

// Checks the layout control by control, then the total count, so that an extra control fails as
// surely as a missing or moved one.
TEST(ParametersDialog, TemplateHasItsRowsAndButtons)
{
    const DialogTemplate& t = ParametersDialogTemplate();
    EXPECT_EQ(t.nID, 131u);
    EXPECT_EQ(t.strCaption, "Dialog");
    EXPECT_EQ(t.strFont, "MS Shell Dlg");
    EXPECT_EQ(t.nPointSize, 8);
    EXPECT_EQ(t.cx, 228);
    EXPECT_EQ(t.cy, 190);
    struct Row
    {
        const char* label;
        int labelY, labelWidth, editID, editY;
    };
    const Row rows[] = {
        {"Screen Width(cm)", 9, 58, 1000, 7},       {"Screen Height(cm)", 29, 60, 1001, 27},
        {"Edge Adj Step(cm)", 50, 60, 1002, 48},    {"Angle Adj Step(deg)", 70, 66, 1003, 68},
        {"Ori Probe Radius(cm)", 91, 68, 1004, 89}, {"Ori Probe Len(cm)", 111, 58, 1005, 110},
        {"View Distance(cm)", 131, 59, 1006, 130},  {"Comparison Size", 149, 53, 1007, 148},
    };
    // Returns the first control of the kind that matches. An nID of 0 and an empty text each mean
    // "do not compare this", so labels are looked up by their text, edit fields by their id, and
    // buttons by both.
    const auto find = [&t](DialogControlKind kind, const std::string& text, int nID)
    {
        for (const DialogControl& c : t.controls)
            if (c.kind == kind && (nID == 0 || c.nID == nID) && (text.empty() || c.strText == text))
                return &c;
        // The cast gives this return the same type as the address returned in the loop. A lambda
        // with a deduced return type does not compile when its returns differ, as they would with
        // a bare nullptr.
        return static_cast<const DialogControl*>(nullptr);
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.label);
        const DialogControl* label = find(DialogControlKind::Static, r.label, 0);
        const DialogControl* edit = find(DialogControlKind::Edit, "", r.editID);
        // These stop the test at a missing control, since the checks after them read through the
        // pointers.
        ASSERT_NE(label, nullptr);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(label->x, 7);
        EXPECT_EQ(label->y, r.labelY);
        EXPECT_EQ(label->cx, r.labelWidth);
        EXPECT_EQ(edit->x, 75);
        EXPECT_EQ(edit->y, r.editY);
        EXPECT_EQ(edit->cx, 57);
        EXPECT_EQ(edit->cy, 14);
    }
    struct Button
    {
        DialogControlKind kind;
        const char* text;
        int nID, y;
    };
    const Button buttons[] = {
        {DialogControlKind::DefPushButton, "OK", IDOK, 7},
        {DialogControlKind::PushButton, "Save", 3, 27},
        {DialogControlKind::PushButton, "Load", 4, 46},
        {DialogControlKind::PushButton, "Cancel", IDCANCEL, 65},
    };
    for (const Button& b : buttons)
    {
        SCOPED_TRACE(b.text);
        const DialogControl* c = find(b.kind, b.text, b.nID);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->x, 171);
        EXPECT_EQ(c->y, b.y);
        EXPECT_EQ(c->cx, 50);
        EXPECT_EQ(c->cy, 14);
    }
    // The reported size's hint and its button, under the rows.
    const DialogControl* hint = find(DialogControlKind::Static, "", IDC_REPORTED_SIZE);
    ASSERT_NE(hint, nullptr);
    // The last row's edit field starts at 148 and is 14 high, so the hint has to begin below 162
    // to clear it.
    EXPECT_GT(hint->y, 148 + 14);
    const DialogControl* use = find(DialogControlKind::PushButton, "Use", IDC_USE_REPORTED_SIZE);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->x, 171);
    EXPECT_LE(use->y + use->cy, t.cy);
    // The count is 8 labels, 8 edit fields, 4 buttons, the hint and the Use button: 22. Adding a
    // control to the template means changing this number as well.
    EXPECT_EQ(t.controls.size(), 22u); // nothing else
}

// Uses values whose shown text is not the exact number the view holds. Doubles appear with up to
// 15 significant digits and floats with up to 6, so after OK the view must hold the number in the
// text, not its old digits.
TEST(ParametersDialog, FieldsShowTheViewsValuesAndOkReadsTheirTextBack)
{
    HeadlessSession s;
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);
    // The sum differs from 0.3 in its last bits but is shown as "0.3". Finding exactly 0.3 in the
    // view after OK proves that the text was read back and that the old member was not simply
    // kept.
    v->m_dScreenWidthCm = 0.1 + 0.2; // 0.30000000000000004
    v->m_dAngleAdjStepDeg = 1e-20;
    v->m_dProbeRadiusCm = 123456789.123456789;
    // The view holds no probe length of its own, only a base and a tip. With the base at the
    // origin, this tip makes the length field show 2.5.
    v->m_vProbeTip.Set(0.0, 2.5, 0.0);
    v->m_fViewDistanceCm = 1.0f / 3.0f;
    std::map<int, std::string> shown;
    OpenParameters(s,
                   [&shown](CDialog& dialog, CDialogControls& controls)
                   {
                       for (int id = 1000; id <= 1007; ++id)
                           shown[id] = controls.GetText(id);
                       dialog.OnDialogCommand(IDOK);
                   });
    const std::map<int, std::string> expected = {
        {1000, "0.3"},
        {1001, "21.6"},
        {1002, "0.05"},
        {1003, "1e-20"},
        {1004, "123456789.123457"},
        {1005, "2.5"},
        {1006, "0.333333"},
        {1007, "0.75"},
    };
    EXPECT_EQ(shown, expected);
    // OK hands over what the text says, not the digits the view held before.
    EXPECT_EQ(v->m_dScreenWidthCm, 0.3);
    // The ninth decimal is lost on the way: 123456789.123456789 is shown with 15 digits as
    // 123456789.123457, and that is what comes back.
    EXPECT_EQ(v->m_dProbeRadiusCm, 123456789.123457);
    EXPECT_EQ(v->m_fViewDistanceCm, 0.333333f);
    EXPECT_EQ(v->m_vProbeTip.y, 2.5);
    EXPECT_EQ(s.Host().DialogsShown(), std::vector<std::string>{"Dialog"});
    EXPECT_TRUE(s.Host().MessageBoxes().empty());
}

// Drives a CParDlg directly instead of through the host's dialog loop, so that the focus, the
// members and the end state can be inspected after a refused OK and again after the field is
// mended.
TEST(ParametersDialog, ARefusedFieldKeepsTheDialogOpenWithTheFocusThere)
{
    HeadlessSession s;
    struct Case
    {
        int nID;
        const char* text;
        const char* message;
    };
    // Each message names the field by its label, quotes what was typed and says what is wrong.
    const Case cases[] = {
        {1000, "abc", "Screen Width(cm): 'abc' is not a number"},
        {1001, "12,5", "Screen Height(cm): '12,5' is not a number (write decimals with a point)"},
        {1003, "1,5", "Angle Adj Step(deg): '1,5' is not a number (write decimals with a point)"},
        {1004, "1.5.2", "Ori Probe Radius(cm): '1.5.2' is not a number"},
        {1004, "12\t5\x1B", "Ori Probe Radius(cm): '12\\x095\\x1B' is not a number"},
        {1005, "", "Ori Probe Len(cm): please enter a number"},
        {1005, " \t ", "Ori Probe Len(cm): please enter a number"},
        {1006, "inf", "View Distance(cm): 'inf' is not a number"},
        {1007, "0.5x", "Comparison Size: '0.5x' is not a number"},
        {1002, "1e999", "Edge Adj Step(cm): '1e999' is out of the range of numbers this field can "
                        "hold"},
        {1007, "1e39", "Comparison Size: '1e39' is out of the range of numbers this field can "
                       "hold"}, // a float field
        {1000, "0", "Screen Width(cm): '0' must be more than 0 cm"},
        {1001, "-21.6", "Screen Height(cm): '-21.6' must be more than 0 cm"},
        {1006, "-0", "View Distance(cm): '-0' must be more than 0 cm"},
        // Values that what the display works out from them would make infinite or 0.
        {1000, "5e-324", "Screen Width(cm): '5e-324' is too small: a pixel of a screen 32767 "
                         "pixels across would be 0 cm"},
        {1005, "1e200", "Ori Probe Len(cm): '1e200' is too long: worked out again from the "
                        "probe's tip, its length would be infinite (it may be at most 9.48e+153 "
                        "cm)"},
        {1005, "-1e155", "Ori Probe Len(cm): '-1e155' is too long: worked out again from the "
                         "probe's tip, its length would be infinite (it may be at most 9.48e+153 "
                         "cm)"},
        {1005, "1e-200", "Ori Probe Len(cm): '1e-200' is too short: worked out again from the "
                         "probe's tip, its length would be 0 (it may be 0, or at least "
                         "2.22e-162 cm)"},
    };
    // The range cases sit just past what the types hold. 1e39 fits a double but not a float, whose
    // largest value is about 3.4e38. 5e-324 divided by 32767 rounds to 0. The probe limits fit a
    // length taken from squares: 1e200 squared is beyond the largest double, about 1.8e308, and
    // 1e-200 squared becomes 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nID << " '" << c.text << "'");
        CParDlg dlg(28.7, 21.6, 0.05, 0.2, 0.5, 1.0, 100.0f, 0.75f, &s.Host());
        RecordingControls controls;
        // The controls have to be attached before OnInitDialog, which fills the fields from the
        // constructor's values. The cases rely on that, since they type into two fields at most
        // and leave the others at their good defaults.
        dlg.AttachControls(&controls);
        dlg.OnInitDialog();
        // When the case is about the width itself, the next line replaces this 40, so the bad text
        // is the one that gets read.
        controls.SetText(1000, "40"); // a good field before the bad one is taken
        controls.SetText(c.nID, c.text);
        // One session serves all the cases and its list of message boxes keeps growing, so each
        // case counts from where the list stood before OK.
        const std::size_t nBefore = s.Host().MessageBoxes().size();
        dlg.OnDialogCommand(IDOK);
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(controls.m_nFocus, c.nID);
        const auto& boxes = s.Host().MessageBoxes();
        // Said once.
        ASSERT_EQ(boxes.size(), nBefore + 1);
        EXPECT_EQ(boxes.back().strText, c.message);
        EXPECT_EQ(boxes.back().nType, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        // The fields are taken in order and a refusal stops the transfer without undoing what was
        // already taken. With a bad field 1004 the width member is already 40; with a bad width it
        // still holds the 28.7 from the constructor.
        EXPECT_EQ(dlg.m_dScreenWidth, c.nID == 1000 ? 28.7 : 40.0);
        const SetupValues kept = dlg.Values();
        // Listed in the order of the field ids, so that c.nID - 1000 picks the member: field 1003
        // is entry 3, the angle step, which must still be 0.2.
        const double after[] = {kept.dScreenWidthCm,   kept.dScreenHeightCm, kept.dEdgeAdjStepCm,
                                kept.dAngleAdjStepDeg, kept.dProbeRadiusCm,  kept.dProbeLengthCm,
                                kept.fViewDistanceCm,  kept.fComparisonSize};
        // The last two are floats in the dialog, but 100 and 0.75 are exact in both types, so
        // comparing them as doubles needs no tolerance.
        const double before[] = {28.7, 21.6, 0.05, 0.2, 0.5, 1.0, 100.0, 0.75};
        EXPECT_EQ(after[c.nID - 1000], before[c.nID - 1000]); // the refused field's member stays

        // Mended, the field lets OK end the dialog.
        controls.SetText(c.nID, "7");
        // 7 is acceptable in each field listed, so the second OK also shows that a refusal leaves
        // nothing behind that would block the dialog.
        dlg.OnDialogCommand(IDOK);
        EXPECT_TRUE(dlg.IsEnded());
        EXPECT_EQ(dlg.Result(), IDOK);
        // The controls were declared after the dialog and so are destroyed before it. Detaching
        // them keeps the dialog from holding a pointer to an object that is already gone.
        dlg.AttachControls(nullptr);
    }
}

// The width is taken into the dialog's own member before the distance is refused. The view must
// not see that 40, since the copy-back belongs to an OK that ends the dialog.
TEST(ParametersDialog, ARefusedFieldInARunChangesNothingInTheView)
{
    HeadlessSession s;
    CHalvrenView* v = s.View();
    const ViewSetUp before = SetUpOf(*v);
    bool bOpenAfterOK = false;
    OpenParameters(s,
                   [&bOpenAfterOK](CDialog& dialog, CDialogControls& controls)
                   {
                       controls.SetText(IDC_SCREEN_WIDTH, "40");
                       controls.SetText(IDC_VIEW_DISTANCE, "abc");
                       dialog.OnDialogCommand(IDOK);
                       bOpenAfterOK = !dialog.IsEnded();
                   });
    EXPECT_TRUE(bOpenAfterOK);
    EXPECT_TRUE(SetUpOf(*v) == before);
    // The dialog was still open when the answer returned, so the host cancelled it. A single box
    // shows that the cancelling tried no second transfer.
    ASSERT_EQ(s.Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(s.Host().MessageBoxes().back().strText,
              "View Distance(cm): 'abc' is not a number");
}

TEST(ParametersDialog, ASetUpIsTakenOnlyWhenTheDisplayCanDrawIt)
{
    // Each value alone is a number its field takes. Together they give a frustum that OpenGL can
    // hold, and then OK takes them and the panes are drawn through a finite projection; or one it
    // could not hold, and then OK says so once, on the screen's field, and keeps the dialog open,
    // and a Save writes what the dialog held before: a file that loads.
    struct Case
    {
        // The name goes into the failure trace, and those starting with "taken:" are the cases
        // whose message is empty.
        const char* name;
        Fields fields;
        const char* message; // the refusal; empty: taken
    };
    const Case cases[] = {
        {"a screen of 1e308 cm seen from 1e-30 cm",
         {{IDC_SCREEN_WIDTH, "1e308"}, {IDC_VIEW_DISTANCE, "1e-30"}},
         "Screen Width(cm): '1e308' is too large for a view distance of 1e-30 cm: the panes' "
         "perspective (their frustum) would not be finite"},
        {"a screen of 1e300 cm", {{IDC_SCREEN_HEIGHT, "1e300"}},
         "Screen Height(cm): '1e300' is too large for a view distance of 100 cm: the panes' "
         "perspective (their frustum) would not be finite"},
        {"a screen of 1e-300 cm", {{IDC_SCREEN_HEIGHT, "1e-300"}},
         "Screen Height(cm): '1e-300' is too small for a view distance of 100 cm: the panes' "
         "perspective (their frustum) would have no size"},
        // The transfer stops at the distance; the screen taken before it would not go with
        // the distance the dialog still holds.
        {"a screen of 1e308 cm and a distance that is no number",
         {{IDC_SCREEN_WIDTH, "1e308"}, {IDC_VIEW_DISTANCE, "x"}},
         "View Distance(cm): 'x' is not a number"},
        {"the default screen seen from 1e-37 cm", {{IDC_VIEW_DISTANCE, "1e-37"}},
         "Screen Width(cm): '28.7' is too large for a view distance of 1e-37 cm: the panes' "
         "perspective (their frustum) would not be finite"},
        {"taken: a screen of 1e30 cm seen from 0.001 cm",
         {{IDC_SCREEN_WIDTH, "1e30"}, {IDC_SCREEN_HEIGHT, "1e30"}, {IDC_VIEW_DISTANCE, "0.001"}},
         ""},
        {"taken: a screen of 1e-20 cm seen from 1e6 cm",
         {{IDC_SCREEN_WIDTH, "1e-20"}, {IDC_SCREEN_HEIGHT, "1e-20"}, {IDC_VIEW_DISTANCE, "1e6"}},
         ""},
        {"taken: a probe of 1e150 cm", {{IDC_PROBE_LENGTH, "1e150"}}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and session, so neither the saved file nor a changed
        // set-up can leak into the next one.
        TempDir t;
        HeadlessSession s;
        CHalvrenView* v = s.View();
        // The click further down leads from this title card to the first recovery example, so the
        // view has to stand here first.
        v->m_nMode = MODE_TITLE_1;
        const ViewSetUp before = SetUpOf(*v);
        // Used only by a refused case, whose answer goes on to press Save. In a case that is
        // taken, the dialog ends at OK and no file dialog asks for it.
        s.Host().QueueFileAnswer(t.Path() + "/after.cfg");
        bool bOpenAfterOK = false;
        OpenParameters(s,
                       [&](CDialog& dialog, CDialogControls& controls)
                       {
                           for (const auto& [id, text] : c.fields)
                               controls.SetText(id, text);
                           dialog.OnDialogCommand(IDOK);
                           bOpenAfterOK = !dialog.IsEnded();
                           // Save is pressed only while the dialog is open. It transfers the
                           // fields again, which is why a refused case gives the same message a
                           // second time.
                           if (bOpenAfterOK)
                               dialog.OnDialogCommand(IDC_SETUP_SAVE);
                       });
        const auto& boxes = s.Host().MessageBoxes();
        if (*c.message != '\0')
        {
            EXPECT_TRUE(bOpenAfterOK);
            EXPECT_TRUE(SetUpOf(*v) == before);
            ASSERT_EQ(boxes.size(), 2u); // OK's and Save's transfers, once each
            EXPECT_EQ(boxes[0].strText, c.message);
            EXPECT_EQ(boxes[1].strText, c.message);
            SetupValues saved;
            SetupFileError error;
            ASSERT_TRUE(ReadSetupFile(t.Path() + "/after.cfg", &saved, &error))
                << DescribeSetupFileError(error);
            // Each refused case must save exactly the start values. That differs from a plain
            // refusal, where the fields taken before the bad one stay in the members: here those
            // values would not make a drawable set-up, so they are put back too.
            const SetupValues start = StartSetupValues();
            // Compares the bytes, which is stricter than comparing the numbers: 0 and -0 would
            // differ here.
            EXPECT_EQ(std::memcmp(&saved, &start, sizeof saved), 0);
            continue;
        }
        EXPECT_FALSE(bOpenAfterOK);
        // The text is streamed only when the check fails, and then there is at least one box, so
        // boxes[0] is not read from an empty list.
        EXPECT_TRUE(boxes.empty()) << boxes[0].strText;
        // A recovery example fitted to the set-up, drawn through a finite projection.
        s.Host().MouseDown(10, 10, true);
        s.Host().MouseUp(10, 10, true);
        ASSERT_EQ(v->m_nMode, MODE_SET_1);
        // The projection is set while the panes are drawn, so the matrix read next belongs to the
        // new set-up only after this tick.
        s.Host().Tick();
        double m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        for (const double e : m)
            EXPECT_TRUE(std::isfinite(e));
        // Entries 0 and 5 are the horizontal and vertical scale, twice the distance over the
        // frustum's width or height. For 1e30 cm seen from 0.001 cm that is about 2e-33, tiny but
        // still above 0 in the floats OpenGL keeps.
        EXPECT_GT(m[0], 0.0);
        EXPECT_GT(m[5], 0.0);
        // The probe's length, shown again, is the one typed.
        std::string shown;
        OpenParameters(s,
                       [&shown](CDialog& dialog, CDialogControls& controls)
                       {
                           shown = controls.GetText(IDC_PROBE_LENGTH);
                           dialog.OnDialogCommand(IDCANCEL);
                       });
        // Only the last case types a probe length, so the others must show the start length of 1.
        // The 1e150 comes back although it went into the view as a tip position and was worked out
        // again from there.
        EXPECT_EQ(shown, c.fields.back().first == IDC_PROBE_LENGTH ? "1e+150" : "1");
    }
}

// Follows one set of values from the typed text into the file and back into a new dialog, and
// looks at the three file dialogs opened on the way. The order counts: the checks at the end index
// them as two saves and then a load.
TEST(ParametersDialog, SaveWritesTheFieldsAsReadAndLoadPutsBackTheBits)
{
    TempDir t;
    HeadlessSession s;
    CHeadlessHost& b = s.Host();

    // The defaults, saved under a name typed without an extension.
    b.QueueFileAnswer(t.Path() + "/defaults");
    OpenParameters(s, TypeAndPress({}, {IDC_SETUP_SAVE, IDCANCEL}));
    // The name was given without an extension, so finding the data in defaults.cfg shows that one
    // was added. The content has to match the encoder's output byte for byte.
    EXPECT_EQ(Slurp(t.Path() + "/defaults.cfg"), EncodeSetupFile(StartSetupValues()));
    EXPECT_EQ(Slurp(t.Path() + "/defaults.cfg").size(), 60u);

    // Typed values, with a refused field: the transfer stops there, so that field and the ones
    // after it are saved as the members held them.
    b.QueueFileAnswer(t.Path() + "/typed.cfg");
    OpenParameters(
        s, TypeAndPress(
               {{1000, "40.123456789012345"}, {1001, "30"}, {1002, "x"}, {1003, "9"}, {1006, "80"}},
               {IDC_SETUP_SAVE}));
    SetupValues saved;
    // Save still writes a file after a refused field. Width and height come from the text, while
    // the edge step stays at 0.05. The angle's 9 and the distance's 80 were never read, so 0.2 and
    // 100 are saved.
    ASSERT_TRUE(ReadSetupFile(t.Path() + "/typed.cfg", &saved, nullptr));
    // Save reads the 17 digits as typed, not the 15 that a field shows when the dialog fills it.
    EXPECT_EQ(saved.dScreenWidthCm, 40.123456789012345);
    EXPECT_EQ(saved.dScreenHeightCm, 30.0);
    EXPECT_EQ(saved.dEdgeAdjStepCm, 0.05);
    EXPECT_EQ(saved.dAngleAdjStepDeg, 0.2);
    EXPECT_EQ(saved.fViewDistanceCm, 100.0f);
    ASSERT_EQ(b.MessageBoxes().size(), 1u);
    EXPECT_EQ(b.MessageBoxes().back().strText, "Edge Adj Step(cm): 'x' is not a number");
    const std::size_t nBoxes = b.MessageBoxes().size();

    // Both file dialogs: default extension, flags, and a first filter that lists what Save wrote.
    ASSERT_EQ(b.FileDialogs().size(), 2u);
    b.QueueFileAnswer(t.Path() + "/typed.cfg");
    SetupValues loaded;
    std::string widthShown;
    OpenParameters(s,
                   [&](CDialog& dialog, CDialogControls& controls)
                   {
                       dialog.OnDialogCommand(IDC_SETUP_LOAD);
                       // The host hands over a plain CDialog, and the cast to the concrete class
                       // gives access to its members. On a dialog of another class it would throw
                       // rather than return something unusable.
                       loaded = dynamic_cast<CParDlg&>(dialog).Values();
                       widthShown = controls.GetText(IDC_SCREEN_WIDTH);
                   });
    // The members get the file's exact bits, while the field can show only 15 digits of them.
    // Checking both sides separates the value held from the text displayed.
    EXPECT_EQ(std::memcmp(&loaded, &saved, sizeof loaded), 0);
    EXPECT_EQ(widthShown, "40.1234567890123");
    EXPECT_EQ(b.MessageBoxes().size(), nBoxes); // Load made no transfer first
    ASSERT_EQ(b.FileDialogs().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        const FileDialogRequest& r = b.FileDialogs()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.bOpen, i == 2);
        EXPECT_EQ(r.strDefExt, "cfg");
        EXPECT_EQ(r.dwFlags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
        EXPECT_TRUE(r.strFileName.empty());
        // "Label|patterns|Label|patterns||": the first entry's label, then its patterns.
        const std::string& f = r.strFilter;
        // If there were no first bar, bar1 + 1 would wrap round to 0 and the second search would
        // fail as well, so the single check on bar2 covers both.
        const std::size_t bar1 = f.find('|'), bar2 = f.find('|', bar1 + 1);
        ASSERT_NE(bar2, std::string::npos);
        EXPECT_EQ(f.substr(0, bar1), "Setup (*.cfg)");
        const std::string patterns = f.substr(bar1 + 1, bar2 - bar1 - 1);
        // Tells whether a file name matches one of the patterns between the semicolons. With
        // "*.cfg;*.hvn" it tries "*.cfg", moves past the semicolon and tries "*.hvn".
        const auto listed = [&patterns](const char* name)
        {
            std::size_t p = 0;
            while (p <= patterns.size())
            {
                // After the last semicolon the search finds nothing, and taking the smaller value
                // turns that into the end of the string. The position then moves one past the
                // size, which ends the loop.
                const std::size_t semi = std::min(patterns.find(';', p), patterns.size());
                if (fnmatch(patterns.substr(p, semi - p).c_str(), name, 0) == 0)
                    return true;
                p = semi + 1;
            }
            return false;
        };
        EXPECT_TRUE(listed("defaults.cfg"));
        EXPECT_TRUE(listed("older.hvn"));
        EXPECT_FALSE(listed("trials.tvl"));
        EXPECT_NE(f.find("|All Files (*.*)|*.*||"), std::string::npos);
    }
}

// Covers failures from the file system and from the file's content. Each must give one message,
// leave the fields alone and leave no new file behind.
TEST(ParametersDialog, FailedSaveOrLoadSaysSoAndKeepsTheFields)
{
    TempDir t;
    // A regular file used as if it were a folder: saving to a path below it makes the system
    // report ENOTDIR.
    const std::string plain = t.Write("plain", "a regular file");
    std::string version2 = EncodeSetupFile(StartSetupValues());
    // The version is at the start of the file, so changing the first byte alone gives a file of
    // the right size that is refused for its version.
    version2[0] = 2;
    const std::string wrongVersion = t.Write("v2.cfg", version2);
    const std::string shortFile =
        t.Write("short.cfg", EncodeSetupFile(StartSetupValues()).substr(0, 59));
    SetupValues flat = StartSetupValues();
    flat.dScreenHeightCm = 0.0;
    const std::string zeroHeight = t.Write("flat.cfg", EncodeSetupFile(flat));
    // The folder is made without write permission before the listing below is taken, so it is part
    // of the expected state.
    ASSERT_EQ(mkdir((t.Path() + "/locked").c_str(), 0555), 0);
    struct Case
    {
        int nButton;
        std::string path;
        std::string message;
    };
    // Which of the two failed, the file, and why, in one line.
    std::vector<Case> cases = {
        {IDC_SETUP_SAVE, plain + "/x.cfg",
         "cannot save " + plain + "/x.cfg: " + std::strerror(ENOTDIR)},
        {IDC_SETUP_SAVE, t.Path() + "/missing/x.cfg",
         "cannot save " + t.Path() + "/missing/x.cfg: " + std::strerror(ENOENT)},
        {IDC_SETUP_LOAD, t.Path() + "/none.cfg",
         "cannot load " + t.Path() + "/none.cfg: " + std::strerror(ENOENT)},
        {IDC_SETUP_LOAD, t.Path(), "cannot load " + t.Path() + ": " + std::strerror(EISDIR)},
        {IDC_SETUP_LOAD, wrongVersion, "Different version!"},
        {IDC_SETUP_LOAD, shortFile,
         "cannot load " + shortFile + ": it holds 59 bytes of data, and a setup file holds 60"},
        {IDC_SETUP_LOAD, zeroHeight, "cannot load " + zeroHeight + ": its screen height is 0 cm"},
    };
    // A folder without write permission stops only a user who is not root.
    if (geteuid() != 0)
        cases.push_back({IDC_SETUP_SAVE, t.Path() + "/locked/x.cfg",
                         "cannot save " + t.Path() + "/locked/x.cfg: " + std::strerror(EACCES)});
    // Taken after all the test's own files exist. A failed Save that left a partial or temporary
    // file here would make the later listing differ.
    const std::set<std::string> filesBefore = t.Files();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        HeadlessSession s;
        s.Host().QueueFileAnswer(c.path);
        std::map<int, std::string> before, after;
        OpenParameters(s,
                       [&](CDialog& dialog, CDialogControls& controls)
                       {
                           // One field is typed away from its start value, so a failed Load that
                           // refilled the fields from the members would be caught. With untouched
                           // fields, the refill would look the same.
                           controls.SetText(IDC_PROBE_RADIUS, "0.7");
                           for (int id = 1000; id <= 1007; ++id)
                               before[id] = controls.GetText(id);
                           dialog.OnDialogCommand(c.nButton);
                           for (int id = 1000; id <= 1007; ++id)
                               after[id] = controls.GetText(id);
                       });
        EXPECT_EQ(after, before);
        ASSERT_EQ(s.Host().MessageBoxes().size(), 1u);
        const MessageBoxRecord& box = s.Host().MessageBoxes()[0];
        // A search backwards from position 0 can match only at the start, so this asks whether the
        // text begins with the expected message and allows something after it.
        EXPECT_EQ(box.strText.rfind(c.message, 0), 0u) << box.strText;
        EXPECT_EQ(box.strText.find('\n'), std::string::npos) << box.strText;
        // The search starts at 1 to skip the leading "cannot", so a hit means that the failure was
        // worded twice, once inside the other.
        EXPECT_EQ(box.strText.find("cannot", 1), std::string::npos) << box.strText; // once
        EXPECT_EQ(box.strCaption, "Halvren");
        EXPECT_EQ(t.Files(), filesBefore);
        EXPECT_TRUE(t.Files("/locked").empty());
    }
}

// The dialog edits a length, while the view stores two points. OK keeps the base and sets the tip
// to the base plus the unit direction times the new length.
TEST(Parameters, OkMovesTheProbeTipAlongItsDirectionToTheNewLength)
{
    HeadlessSession s;
    CHalvrenView* v = s.View();
    EXPECT_EQ(v->m_vProbeTip.y, 1.0); // the start: base at the origin, tip on +y
    struct Case
    {
        CVector3 base, tip;
        const char* lengthShown;
        const char* lengthTyped;
        CVector3 expected;
    };
    // In the second case the probe runs from (1,1,1) to (1,1,4), so its length is 3 along +z, and
    // a length of 6 puts the tip at z = 1 + 6 = 7. In the last one the direction is -z, and a
    // length of -1 turns the tip round to z = 1.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, "1", "2", {0, 2, 0}},
        {{1, 1, 1}, {1, 1, 4}, "3", "6", {1, 1, 7}},
        {{0, 0, 0}, {3, 4, 0}, "5", "10", {6, 8, 0}},
        {{0, 0, 0}, {0, 1, 0}, "1", "0", {0, 0, 0}}, // a length of 0 puts the tip on the base
        {{2, 2, 2}, {2, 2, 2}, "0", "3", {2, 5, 2}}, // with no direction left, along +y
        {{0, 0, 0}, {0, 0, -2}, "2", "-1", {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lengthTyped);
        // The session is shared, so base and tip are both set for each case and no case depends on
        // where the one before left the probe.
        v->m_vProbeBase = c.base;
        v->m_vProbeTip = c.tip;
        std::string shown;
        OpenParameters(s,
                       [&](CDialog& dialog, CDialogControls& controls)
                       {
                           shown = controls.GetText(IDC_PROBE_LENGTH);
                           controls.SetText(IDC_PROBE_LENGTH, c.lengthTyped);
                           dialog.OnDialogCommand(IDOK);
                       });
        EXPECT_EQ(shown, c.lengthShown);
        // Dividing by the length and multiplying again can round, so the tip is compared with a
        // small tolerance. The base is not recomputed and must match exactly.
        EXPECT_NEAR(v->m_vProbeTip.x, c.expected.x, 1e-12);
        EXPECT_NEAR(v->m_vProbeTip.y, c.expected.y, 1e-12);
        EXPECT_NEAR(v->m_vProbeTip.z, c.expected.z, 1e-12);
        EXPECT_EQ(v->m_vProbeBase.x, c.base.x); // the base never moves
    }
    // Length 0 and then a new length at the next OK: the probe points along +y again.
    v->m_vProbeBase.Set(0, 0, 0);
    // The probe starts along +z here. Length 0 puts both points together and the direction is
    // lost, so the next length of 4 gives (0,4,0) and not (0,0,4).
    v->m_vProbeTip.Set(0, 0, 5);
    OpenParameters(s, TypeAndPress({{IDC_PROBE_LENGTH, "0"}}, {IDOK}));
    OpenParameters(s, TypeAndPress({{IDC_PROBE_LENGTH, "4"}}, {IDOK}));
    EXPECT_EQ(v->m_vProbeTip.x, 0.0);
    EXPECT_EQ(v->m_vProbeTip.y, 4.0);
    EXPECT_EQ(v->m_vProbeTip.z, 0.0);
}

// Load changes the dialog's members and fields only, and the view takes them at OK.
TEST(Parameters, CancelChangesNothingEvenAfterALoad)
{
    TempDir t;
    SetupValues other = StartSetupValues();
    other.dScreenWidthCm = 40.0;
    other.dScreenHeightCm = 30.0;
    other.dProbeLengthCm = 7.0;
    other.fViewDistanceCm = 60.0f;
    other.fComparisonSize = 0.5f;
    const std::string path = t.Path() + "/other.cfg";
    ASSERT_TRUE(WriteSetupFile(path, other, nullptr));

    // The OK round gives the Cancel round its meaning: it proves that the loaded values really
    // were in the dialog and would have reached the view.
    for (const int nEnd : {IDCANCEL, IDOK})
    {
        SCOPED_TRACE(nEnd == IDOK ? "OK" : "Cancel");
        HeadlessSession s;
        CHalvrenView* v = s.View();
        const ViewSetUp before = SetUpOf(*v);
        std::string widthShown;
        s.Host().QueueFileAnswer(path);
        OpenParameters(s,
                       [&](CDialog& dialog, CDialogControls& controls)
                       {
                           dialog.OnDialogCommand(IDC_SETUP_LOAD);
                           widthShown = controls.GetText(IDC_SCREEN_WIDTH);
                           dialog.OnDialogCommand(nEnd);
                       });
        EXPECT_EQ(widthShown, "40");
        if (nEnd == IDCANCEL)
        {
            EXPECT_TRUE(SetUpOf(*v) == before);
            continue;
        }
        EXPECT_EQ(v->m_dScreenWidthCm, 40.0);
        EXPECT_EQ(v->m_dScreenHeightCm, 30.0);
        EXPECT_EQ(v->m_vProbeTip.y, 7.0);
        EXPECT_EQ(v->m_fViewDistanceCm, 60.0f);
        EXPECT_EQ(v->m_fComparisonSize, 0.5f);
    }
}

// A pixel's size is the typed screen size divided by the resolution of the whole screen at the
// time of OK. Here that is 40 / 1600 = 0.025 cm; the 1280 pixels from the start would give
// 0.03125, and the client's 640 would give 0.0625.
TEST(Parameters, PixelSizeComesFromTheWholeScreenReadAgain)
{
    // A client smaller than the screen, and a screen whose resolution changes meanwhile.
    HeadlessSession s(HeadlessOptions{1280, 1024, 640, 480});
    CHalvrenView* v = s.View();
    // Changed after the session has started, so a resolution remembered from the start would give
    // the wrong result.
    s.Host().SetScreenSize(1600, 1200);
    OpenParameters(s, TypeAndPress({{IDC_SCREEN_WIDTH, "40"}, {IDC_SCREEN_HEIGHT, "30"}}, {IDOK}));
    EXPECT_EQ(v->m_dCmPerPixelX, 40.0 / 1600);
    EXPECT_EQ(v->m_dCmPerPixelY, 30.0 / 1200);

    // The next tick's panes: the frustum spans the client's 640 x 480 pixels of 0.025 cm, that
    // is 16 x 12 cm at 100 cm from the eye.
    s.Host().Tick();
    double m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // The two scales come to 200 / 16 = 12.5 and 200 / 12, about 16.67.
    EXPECT_NEAR(m[0], 2 * 100.0 / 16.0, 1e-5); // OpenGL keeps floats
    EXPECT_NEAR(m[5], 2 * 100.0 / 12.0, 1e-5);
}

// The title's glyphs, on the "DEMO 1" card.
PixelBox TitleBox(HeadlessSession& s)
{
    // The mode is set on each call, so measurements before and after a change look at the same
    // card.
    s.View()->m_nMode = MODE_TITLE_1;
    s.Host().Tick();
    return LitBox(s.Host().LastFrame(), 100);
}

TEST(Parameters, PanesFollowAtTheNextTick)
{
    struct Case
    {
        const char* name;
        Fields fields;
        double glyphScale;
    };
    // The size in pixels goes with the view distance divided by the screen size. A distance of 80
    // instead of 100 gives 0.8, and 57.4 x 43.2 cm is twice the start's 28.7 x 21.6, which gives
    // 0.5.
    const Case cases[] = {
        {"view distance 80", {{IDC_VIEW_DISTANCE, "80"}}, 0.8},
        {"screen twice as large", {{IDC_SCREEN_WIDTH, "57.4"}, {IDC_SCREEN_HEIGHT, "43.2"}}, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadlessSession s;
        const PixelBox atStart = TitleBox(s);
        // An empty box before and after would make the comparison pass without anything having
        // been drawn.
        ASSERT_FALSE(atStart.Empty());
        OpenParameters(s, TypeAndPress(c.fields, {IDOK}));
        const PixelBox after = TitleBox(s);
        // Edges fall on whole pixels, so the scaled box can be off by a pixel or so on either
        // side.
        EXPECT_NEAR(after.Height(), atStart.Height() * c.glyphScale, 1.5);
        EXPECT_NEAR(after.Width(), atStart.Width() * c.glyphScale, 2.0);
    }
}

// The image pane's object of the current recovery example: above the pane's title.
PixelBox ImagePaneObject(HeadlessSession& s)
{
    CHalvrenView* v = s.View();
    s.Host().Tick();
    // Pixels per centimetre in the drawn picture, which shrinks with the view distance: at the
    // start values 768 / 21.6 is about 35.6, and at 80 cm it is 0.8 of that.
    const double pxPerCm = 1.0 / v->m_dCmPerPixelY * (v->m_fViewDistanceCm / 100.0);
    // Finds the row where the title begins, so that its glyphs stay out of the measured box. With
    // the start values this is 192 + 3.8 * 35.56, or row 327, and the search ends four rows above
    // it. It follows the view's current values, so it still holds after a change of set-up.
    const int titleTop = static_cast<int>(v->m_nClientHeight / 4 + 5 * pxPerCm - 1.2 * pxPerCm);
    return LitBox(s.Host().LastFrame(), 60, 0, 0, v->m_nClientWidth - 1, titleTop - 4);
}

// Whether a box spans the fraction of the screen in its tighter axis, and not more in either.
::testing::AssertionResult Spans(const PixelBox& box, double fraction, int cx, int cy)
{
    // An object keeps its proportions, so it may reach the target in one axis only. For a quarter
    // of 1024 x 768 the target is 256 x 192: neither side may exceed it by more than 6 pixels, and
    // at least one has to come within 6 of it.
    const double w = cx * fraction, h = cy * fraction, tol = 6;
    if (box.Empty() || box.Width() > w + tol || box.Height() > h + tol ||
        (std::fabs(box.Width() - w) > tol && std::fabs(box.Height() - h) > tol))
        return ::testing::AssertionFailure()
               << box.Width() << " x " << box.Height() << " for " << w << " x " << h;
    return ::testing::AssertionSuccess();
}

// Separates what changes at the next tick, the projection, from what was worked out when the
// example was set up and stays until the next one.
TEST(Parameters, FittedObjectsKeepTheirSizeUntilTheNextExample)
{
    HeadlessSession s;
    CHalvrenView* v = s.View();
    v->m_nMode = MODE_TITLE_1;
    s.Host().MouseDown(10, 10, true);
    s.Host().MouseUp(10, 10, true);
    ASSERT_EQ(v->m_nMode, MODE_SET_1);
    EXPECT_TRUE(Spans(ImagePaneObject(s), 0.25, 1024, 768));

    // The view distance scales the picture at once: a fifth of the screen instead of a quarter.
    OpenParameters(s, TypeAndPress({{IDC_VIEW_DISTANCE, "80"}}, {IDOK}));
    // The objects keep their centimetres and only the projection changes, so 0.25 becomes 0.25 *
    // 0.8 = 0.2 of the screen.
    EXPECT_TRUE(Spans(ImagePaneObject(s), 0.2, 1024, 768));

    // A larger screen makes every centimetre fewer pixels; the example's objects were fitted to
    // the old screen and stay that size in cm until the next example is set up.
    const double dInset = v->m_dEdgeInsetCm;
    OpenParameters(s,
                   TypeAndPress({{IDC_SCREEN_WIDTH, "57.4"}, {IDC_SCREEN_HEIGHT, "43.2"}}, {IDOK}));
    // On a screen twice as large each centimetre covers half the pixels, so 0.2 becomes 0.1.
    // Objects fitted anew would be larger than this.
    EXPECT_TRUE(Spans(ImagePaneObject(s), 0.1, 1024, 768));
    EXPECT_EQ(v->m_dEdgeInsetCm, dInset);
    // The click sets up the next example, and only there is the inset worked out again, from the
    // new distance of 80 and the new width of 57.4.
    s.Host().MouseDown(10, 10, true);
    s.Host().MouseUp(10, 10, true);
    EXPECT_EQ(v->m_nTrial, 1);
    EXPECT_DOUBLE_EQ(v->m_dEdgeInsetCm, 50.0 / 80.0 * 57.4 / 1024);
}

// The start options of a run, put back afterwards.
struct StartWith
{
    // The start options are shared by the whole test process, so the object has to be alive while
    // the session is built. The destructor resets them even if an ASSERT leaves the test early.
    explicit StartWith(const StartOptions& options) { TestStartOptions() = options; }
    // This restores the default options, not the ones found before, so two of these must not be
    // nested.
    ~StartWith() { TestStartOptions() = StartOptions(); }
};

// The set-up from the options reaches the view at the start, before the dialog opens, and the
// Cancel in the dialog must not undo it.
TEST(Parameters, StartOptionsTakeTheSetupAndOpenTheDialog)
{
    StartOptions options;
    options.bSetupGiven = true;
    options.setup = StartSetupValues();
    options.setup.dScreenWidthCm = 40.00000000000001; // 16 digits: the field shows 15
    options.setup.fViewDistanceCm = 80.0f;
    options.setup.dProbeLengthCm = 3.0;
    options.bOpenParameters = true;
    // Has to come before the session, which reads the options while it is being constructed.
    StartWith start(options);
    std::string distanceShown;
    // The dialog opens during the construction of the session, so its answer cannot be queued
    // afterwards. The callback gets the host early enough to do it.
    HeadlessSession s(HeadlessOptions{1280, 1024, 1280, 1024}, {},
                      [&](CHeadlessHost& b)
                      {
                          b.QueueDialogAnswer(
                              [&](CDialog& dialog, CDialogControls& controls)
                              {
                                  distanceShown = controls.GetText(IDC_VIEW_DISTANCE);
                                  dialog.OnDialogCommand(IDCANCEL);
                              });
                      });
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);
    // Exactly 40, although the option held 40.00000000000001: the value from the options takes the
    // same trip through 15-digit text as a value confirmed with OK, even though this dialog is
    // cancelled.
    EXPECT_EQ(v->m_dScreenWidthCm, 40.0);
    EXPECT_EQ(v->m_dCmPerPixelX, 40.0 / 1280);
    EXPECT_EQ(v->m_fViewDistanceCm, 80.0f);
    EXPECT_EQ(v->m_vProbeTip.y, 3.0);
    // The dialog opened once, after the start, on the set-up of the file.
    EXPECT_EQ(s.Host().DialogsShown(), std::vector<std::string>{"Dialog"});
    EXPECT_EQ(distanceShown, "80");
}

TEST(ParametersCommandLine, SetupAndParametersOptions)
{
    // The same object is parsed into twice. The second command line has no --parameters, so the
    // flag must be off again, which shows that a parse does not add to earlier results.
    HalvrenOptions options;
    std::string error;
    ASSERT_TRUE(ParseHalvrenCommandLine({"--setup", "lab.cfg", "--parameters"}, &options, &error))
        << error;
    EXPECT_EQ(options.strSetup, "lab.cfg");
    EXPECT_TRUE(options.bParameters);
    ASSERT_TRUE(
        ParseHalvrenCommandLine({"--render", "out", "--setup", "lab.cfg"}, &options, &error));
    EXPECT_EQ(options.strSetup, "lab.cfg");
    EXPECT_FALSE(options.bParameters);
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    // The dialog needs someone to answer it, so --parameters is refused with --render and with
    // --script, whichever option comes first.
    const Case refused[] = {
        {{"--setup"}, "--setup needs a file."},
        {{"--render", "out", "--parameters"}, "--parameters opens the dialog on the desktop"},
        {{"--parameters", "--script", "s.txt"}, "--parameters opens the dialog on the desktop"},
    };
    for (const Case& c : refused)
    {
        // Filled with a marker beforehand, to show that a refused command line leaves the caller's
        // options as they were.
        HalvrenOptions untouched;
        untouched.strSetup = "kept";
        EXPECT_FALSE(ParseHalvrenCommandLine(c.args, &untouched, &error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(untouched.strSetup, "kept");
    }
}

// --- the program as it runs ---------------------------------------------------------------------

TEST(ParametersCommandLine, RenderTakesTheSetupFile)
{
    TempDir t;
    SetupValues nearer = StartSetupValues();
    nearer.fViewDistanceCm = 80.0f;
    const std::string setup = t.Path() + "/nearer.cfg";
    ASSERT_TRUE(WriteSetupFile(setup, nearer, nullptr));
    const std::string plain = t.Path() + "/plain", near = t.Path() + "/near";
    ASSERT_EQ(mkdir(plain.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(near.c_str(), 0755), 0);
    // Two runs that differ only in the set-up file, so a difference between their pictures comes
    // from the view distance of 80.
    const RunResult r1 = RunHalvren({"--render", plain}, RunOptions());
    const RunResult r2 = RunHalvren({"--render", near, "--setup", setup}, RunOptions());
    ASSERT_EQ(r1.nExit, 0) << r1.strErr;
    ASSERT_EQ(r2.nExit, 0) << r2.strErr;

    HeadlessFrame title100, title80, trial100, trial80;
    PngText text;
    std::string error;
    ASSERT_TRUE(ReadPng(plain + "/title-1.png", &title100, nullptr, &error)) << error;
    ASSERT_TRUE(ReadPng(near + "/title-1.png", &title80, &text, &error)) << error;
    ASSERT_TRUE(ReadPng(plain + "/trial-01.png", &trial100, nullptr, &error)) << error;
    ASSERT_TRUE(ReadPng(near + "/trial-01.png", &trial80, nullptr, &error)) << error;
    // The pictures carry the set-up as text, which shows the value that was used. The screen size
    // was not changed in the file and stays at the start's 28.7 by 21.6.
    EXPECT_EQ(TextOf(text, "View distance cm"), "80");
    EXPECT_EQ(TextOf(text, "Screen cm"), "28.7 21.6");
    const PixelBox glyphs100 = LitBox(title100, 100), glyphs80 = LitBox(title80, 100);
    ASSERT_FALSE(glyphs100.Empty());
    EXPECT_NEAR(glyphs80.Height(), 0.8 * glyphs100.Height(), 1.5);

    // The image pane's object, above its title: a quarter of the screen, or a fifth.
    const double pxPerCm = 768 / 21.6;
    const auto above = [&](const HeadlessFrame& f, double scale)
    {
        // The same limit as in ImagePaneObject, with the distance passed in as a scale: the title
        // begins at row 327 for 1.0 and at row 300 for 0.8.
        const int titleTop = static_cast<int>(768 / 4 + (5 - 1.2) * pxPerCm * scale);
        return LitBox(f, 60, 0, 0, 1023, titleTop - 4);
    };
    EXPECT_TRUE(Spans(above(trial100, 1.0), 0.25, 1024, 768));
    EXPECT_TRUE(Spans(above(trial80, 0.8), 0.2, 1024, 768));

    // A refused file is said on standard error and nothing runs.
    const std::string shortFile =
        t.Write("short.cfg", EncodeSetupFile(StartSetupValues()).substr(0, 59));
    // A fresh folder, so the check that nothing was rendered is not confused by pictures from the
    // earlier runs.
    const std::string none = t.Path() + "/none";
    ASSERT_EQ(mkdir(none.c_str(), 0755), 0);
    const RunResult refused = RunHalvren({"--render", none, "--setup", shortFile}, RunOptions());
    EXPECT_EQ(refused.nExit, 3);
    EXPECT_EQ(refused.strErr,
              "halvren: " + shortFile + ": it holds 59 bytes of data, and a setup file holds 60\n");
    EXPECT_TRUE(t.Files("/none").empty());
}

TEST(ParametersCommandLine, ScriptSavesFromTheDialogAndConfirmsIt)
{
    TempDir t;
    SetupValues nearer = StartSetupValues();
    nearer.fViewDistanceCm = 80.0f;
    const std::string setup = t.Path() + "/nearer.cfg";
    ASSERT_TRUE(WriteSetupFile(setup, nearer, nullptr));
    // Save from a dialog that then closes without OK, then a dialog confirmed with OK.
    const std::string script = t.Write("s.txt", "file " + t.Path() +
                                                    "/saved\n"
                                                    "dialog press 3 1000=40\n"
                                                    "command 32772\n"
                                                    "dialog ok 1001=30\n"
                                                    "command 32772\n"
                                                    "tick\n"
                                                    "snapshot " +
                                                    t.Path() +
                                                    "/shot.png\n"
                                                    "file " +
                                                    t.Path() +
                                                    "/no/such/folder.cfg\n"
                                                    "dialog press 3\n"
                                                    "command 32772\n"
                                                    "close\n");
    const RunResult r =
        RunHalvren({"--script", script, "--setup", setup, "--size", "400x300"}, RunOptions());
    // The last Save in the script fails, yet the program still ends with 0: a message box is part
    // of the session and not an error of the run.
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    SetupValues saved;
    ASSERT_TRUE(ReadSetupFile(t.Path() + "/saved.cfg", &saved, nullptr));
    EXPECT_EQ(saved.dScreenWidthCm, 40.0);
    EXPECT_EQ(saved.fViewDistanceCm, 80.0f); // --setup's value, as the dialog showed it
    HeadlessFrame shot;
    PngText text;
    std::string error;
    ASSERT_TRUE(ReadPng(t.Path() + "/shot.png", &shot, &text, &error)) << error;
    // The width is still 28.7 because the 40 was typed in the dialog that closed without OK. It
    // went into the saved file only, while the height of 30 came from the confirmed dialog.
    EXPECT_EQ(TextOf(text, "Screen cm"), "28.7 30");
    EXPECT_EQ(TextOf(text, "View distance cm"), "80");
    // Message boxes of a script go to standard output.
    EXPECT_EQ(r.strOut, "[Halvren] cannot save " + t.Path() + "/no/such/folder.cfg: " +
                            std::strerror(ENOENT) + "\n");
}
} // namespace
