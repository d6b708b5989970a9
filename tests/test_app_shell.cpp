// The application shell on the headless host: start-up, the frame's menu and accelerators,
// full screen on and off, the document's title, saving, the About box and closing.
#include "app/about_box.h"
#include "app/resource.h"
#include "headless_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace
{
// The session's constructor runs InitInstance and then pumps the host once, so requests made
// during start-up are already carried out here. That is why this test checks full screen without a
// Pump of its own.
TEST(AppShell, StartsMaximizedThenTurnsFullScreen)
{
    HeadlessOptions o;
    o.nScreenWidth = 1280;
    o.nScreenHeight = 1024;
    HeadlessSession session(o);
    ASSERT_TRUE(session.Started());
    CHeadlessHost& host = session.Host();
    EXPECT_EQ(host.Title(), "Untitled - Halvren");
    EXPECT_TRUE(host.IsShown());
    // The start has asked for full screen: the window manager's, with no menu, over exactly
    // the screen.
    EXPECT_TRUE(host.IsFullScreen());
    EXPECT_FALSE(host.HasMenuBar());
    // The rectangle's right and bottom lie one past the last pixel, so they equal the screen size
    // set in the options.
    EXPECT_EQ(host.WindowRect(), (RECT{0, 0, 1280, 1024}));
    // The frame was painted: the view's first frame was swapped.
    EXPECT_GE(session.Host().SwapCount(), 1u);
}

TEST(AppShell, FullScreenRoundTripRestoresTheMenuAndTheMaximisedWindow)
{
    HeadlessSession session;
    CHeadlessHost& host = session.Host();
    host.SetFullScreen(false);
    // Asked for, it waits for the handler that asked to return.
    EXPECT_TRUE(host.IsFullScreen());
    host.Pump();
    EXPECT_FALSE(host.IsFullScreen());
    EXPECT_TRUE(host.HasMenuBar());
    EXPECT_TRUE(host.IsMaximized());

    // On, and on again: still full screen, no menu.
    host.SetFullScreen(true);
    // Both requests are waiting when the single Pump below runs, so a second request must not act
    // as a toggle and undo the first.
    host.SetFullScreen(true);
    host.Pump();
    EXPECT_TRUE(host.IsFullScreen());
    EXPECT_FALSE(host.HasMenuBar());

    // Off, and off again: the maximised window with its menu.
    host.SetFullScreen(false);
    // Unlike the pair above, each request is pumped on its own, so the second one reaches a window
    // that has already been restored.
    host.Pump();
    host.SetFullScreen(false);
    host.Pump();
    EXPECT_FALSE(host.IsFullScreen());
    EXPECT_TRUE(host.HasMenuBar());
    EXPECT_TRUE(host.IsMaximized());
}

TEST(AppShell, MenuAndAcceleratorsAreTheResources)
{
    HeadlessSession session;
    CMainFrame* pFrame = session.Frame();
    // Frame() gives null when the application has no view, so this must stop the test before the
    // menu is read.
    ASSERT_NE(pFrame, nullptr);
    const auto& items = pFrame->Menu();
    // The menu bar shows the frame's menu.
    session.Host().SetFullScreen(false);
    // The session starts in full screen, where the host has no menu bar, so the bar can be
    // compared only after the return has been pumped.
    session.Host().Pump();
    ASSERT_EQ(session.Host().MenuBar().size(), items.size());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].strText, "&File");
    ASSERT_EQ(items[0].children.size(), 2u);
    EXPECT_EQ(items[0].children[0].strText, "&Open...\tCtrl+O");
    EXPECT_EQ(items[0].children[0].nID, ID_FILE_OPEN);
    EXPECT_EQ(items[0].children[1].strText, "E&xit");
    EXPECT_EQ(items[0].children[1].nID, ID_APP_EXIT);

    struct Key
    {
        UINT vk;
        // The flags stand for Shift, Ctrl and Alt in that order: {false, true, false} with 'O' is
        // the menu's Ctrl+O, and {true, false, false} with VK_DELETE is Shift+Delete for Cut.
        KeyModifiers mods;
        UINT cmd;
    };
    const Key keys[] = {
        {'N', {false, true, false}, ID_FILE_NEW},  {'O', {false, true, false}, ID_FILE_OPEN},
        {'S', {false, true, false}, ID_FILE_SAVE}, {'P', {false, true, false}, ID_FILE_PRINT},
        {'Z', {false, true, false}, ID_EDIT_UNDO}, {VK_BACK, {false, false, true}, ID_EDIT_UNDO},
        {'X', {false, true, false}, ID_EDIT_CUT},  {VK_DELETE, {true, false, false}, ID_EDIT_CUT},
        {'C', {false, true, false}, ID_EDIT_COPY}, {VK_INSERT, {false, true, false}, ID_EDIT_COPY},
        {'V', {false, true, false}, ID_EDIT_PASTE}, {VK_INSERT, {true, false, false}, ID_EDIT_PASTE},
        {VK_F6, {}, ID_NEXT_PANE},                 {VK_F6, {true, false, false}, ID_PREV_PANE},
        {'O', {}, 0},                              {'N', {true, true, false}, 0},
    };
    // Modifiers have to match exactly. The last two rows expect 0, meaning no command: 'O' without
    // Ctrl, and Ctrl+N with Shift added.
    for (const Key& k : keys)
        EXPECT_EQ(TranslateAccelerator(pFrame->Accelerators(), k.vk, k.mods), k.cmd)
            << "key " << k.vk;
}

TEST(AppShell, DocumentOnTheCommandLineBecomesTheTitle)
{
    char path[] = "/tmp/halvren-doc-XXXXXX.hvn";
    // The 4 is the length of ".hvn", which mkstemps leaves in place while it overwrites the X's.
    // It writes into the array, so path then holds the real name.
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "not read", 8), 8);
    close(fd);
    HeadlessSession session(HeadlessOptions(), {path});
    ASSERT_TRUE(session.Started());
    // Dropping the five characters of "/tmp/" leaves the bare file name: the title shows no
    // folder, while the recent file list below keeps the full path.
    const std::string name = std::string(path).substr(5);
    EXPECT_EQ(session.Host().Title(), name + " - Halvren");
    ASSERT_NE(session.App().GetRecentFileList(), nullptr);
    ASSERT_FALSE(session.App().GetRecentFileList()->Entries().empty());
    EXPECT_EQ(session.App().GetRecentFileList()->Entries()[0], path);
    // The file is untouched.
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not read");
    std::remove(path);
}

TEST(AppShell, SaveWritesAnEmptyDocument)
{
    HeadlessSession session;
    char dir[] = "/tmp/halvren-save-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string typed = std::string(dir) + "/talk";
    // The answer has to be queued before the key press, because the dialog opens and is answered
    // within KeyDown; no Pump follows.
    session.Host().QueueFileAnswer(typed);
    session.Host().KeyDown('S', KeyModifiers{false, true, false});
    ASSERT_EQ(session.Host().FileDialogs().size(), 1u);
    const FileDialogRequest& request = session.Host().FileDialogs()[0];
    EXPECT_FALSE(request.bOpen);
    EXPECT_EQ(request.strDefExt, "hvn");
    EXPECT_EQ(request.strFilter, "Halvren Files (*.hvn)|*.hvn|All Files (*.*)|*.*||");
    // The queued name had no extension, so opening it with ".hvn" added succeeds only if saving
    // appended the default one.
    std::FILE* f = std::fopen((typed + ".hvn").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
    EXPECT_EQ(session.Host().Title(), "talk.hvn - Halvren");
    std::remove((typed + ".hvn").c_str());
    // rmdir removes only an empty folder, so the saved file has to go first.
    rmdir(dir);
}

TEST(AppShell, AboutBoxAndExit)
{
    HeadlessSession session;
    session.Host().Command(ID_APP_ABOUT);
    ASSERT_EQ(session.Host().DialogsShown().size(), 1u);
    EXPECT_EQ(session.Host().DialogsShown()[0], "About Halvren");
    const DialogTemplate& about = AboutBoxTemplate();
    EXPECT_EQ(about.cx, 235);
    EXPECT_EQ(about.cy, 55);
    ASSERT_EQ(about.controls.size(), 3u);
    EXPECT_EQ(about.controls[1].strText, "Halvren Version 1.0");
    EXPECT_EQ(about.controls[2].kind, DialogControlKind::DefPushButton);
    EXPECT_EQ(about.controls[2].nID, IDOK);
    // Checked before the exit command so that the quit seen afterwards can't have come from
    // closing the About box.
    ASSERT_FALSE(session.Host().QuitPosted());
    session.Host().Command(ID_APP_EXIT);
    EXPECT_TRUE(session.Host().QuitPosted());
    EXPECT_EQ(session.Host().ExitCode(), 0);
    // The exit command takes the view away while the session still owns the application, so the
    // session's destructor calls OnClose on an application without a view.
    EXPECT_EQ(session.View(), nullptr);
}
} // namespace
