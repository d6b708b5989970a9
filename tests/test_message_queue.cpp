// Posted messages, paints and timers on the headless backend, with a window that records what
// reaches it.
#include "platform/framework.h"
#include "platform/headless/headless_backend.h"
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// These tests drive windows by hand: the fixture installs a fresh headless backend, a test creates
// windows and queues work, and Pump or Tick then delivers it. The recording window logs a message
// before handling it, so the log shows delivery order. Creating and showing a window also send
// messages, so tests clear or filter the log before comparing it. The destruction test needs no
// pumping, since its notifications arrive during DestroyWindow itself.
class RecordingWnd : public CWnd
{
public:
    std::vector<UINT> received;
    // Grows in step with received, so an index pairs a message with its wParam. The marker pushed
    // for WM_USER has no entry here and breaks that pairing when pPostTo is set.
    std::vector<WPARAM> params;
    CWnd* pPostTo = nullptr;

protected:
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        received.push_back(message);
        params.push_back(wParam);
        if (message == WM_USER && pPostTo)
        {
            // Posted from inside a handler: must arrive after this handler has returned.
            pPostTo->PostMessage(WM_USER + 2, 20);
            // A marker rather than a real message. If PostMessage delivered at once, WM_USER + 2
            // would be logged ahead of it.
            received.push_back(WM_USER + 1);
        }
        if (message == WM_PAINT)
        {
            // Clears the update region, so that the window doesn't ask for another paint on the
            // next pump.
            ValidateRect(nullptr);
            *pResult = 0;
            return true;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

class MessageQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<CHeadlessBackend>();
        // The raw pointer is taken before ownership moves to SetBackend, and is good only until
        // ResetBackend.
        m_pBackend = backend.get();
        SetBackend(std::move(backend));
    }
    void TearDown() override { ResetBackend(); }
    CHeadlessBackend* m_pBackend = nullptr;
};

// Copies v without the listed messages, keeping order and duplicates: {1, 2, 1, 3} without {2}
// gives {1, 1, 3}.
std::vector<UINT> Without(const std::vector<UINT>& v, std::initializer_list<UINT> drop)
{
    std::vector<UINT> out;
    for (UINT m : v)
        if (std::find(drop.begin(), drop.end(), m) == drop.end())
            out.push_back(m);
    return out;
}

TEST_F(MessageQueueTest, PostedMessagesArriveInOrderAfterTheHandler)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, WS_OVERLAPPEDWINDOW, "w", RECT{0, 0, 10, 10}));
    wnd.pPostTo = &wnd;
    wnd.received.clear();
    wnd.PostMessage(WM_USER, 1);
    wnd.PostMessage(WM_USER + 3, 3);
    EXPECT_TRUE(wnd.received.empty()); // nothing before the loop runs
    m_pBackend->Pump();
    // WM_USER + 2 is posted while WM_USER is being handled, when WM_USER + 3 is already waiting,
    // so it goes to the back and comes last.
    EXPECT_EQ(wnd.received, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 3, WM_USER + 2}));
    wnd.DestroyWindow();
}

TEST_F(MessageQueueTest, MessagesToAWindowThatIsGoneAreDropped)
{
    // On the heap, so that the window can go away while its message is still queued.
    auto* pGone = new RecordingWnd;
    RecordingWnd other;
    ASSERT_TRUE(pGone->Create(nullptr, 0, "gone", RECT{0, 0, 10, 10}));
    ASSERT_TRUE(other.Create(nullptr, 0, "other", RECT{0, 0, 10, 10}));
    pGone->PostMessage(WM_USER);
    other.PostMessage(WM_USER + 5);
    delete pGone;
    other.received.clear();
    m_pBackend->Pump();
    EXPECT_EQ(other.received, (std::vector<UINT>{WM_USER + 5}));
    // The orphaned message has to leave the queue, not merely go undelivered.
    EXPECT_EQ(MessageQueue::Pending(), 0u);
    other.DestroyWindow();
}

TEST_F(MessageQueueTest, OnePaintPerInvalidationBatchAndOnlyWhenShown)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, "w", RECT{0, 0, 10, 10}));
    wnd.Invalidate();
    m_pBackend->Pump();
    EXPECT_EQ(Without(wnd.received, {WM_CREATE, WM_SIZE}), std::vector<UINT>{}); // hidden
    wnd.ShowWindow(SW_SHOW);
    wnd.Invalidate();
    wnd.Invalidate();
    // Posted after both invalidations, yet expected before the paint.
    wnd.PostMessage(WM_USER + 9);
    wnd.received.clear();
    m_pBackend->Pump();
    // Posted messages first, then a single paint.
    EXPECT_EQ(wnd.received, (std::vector<UINT>{WM_USER + 9, WM_PAINT}));
    wnd.received.clear();
    m_pBackend->Pump();
    EXPECT_TRUE(wnd.received.empty());
    wnd.DestroyWindow();
}

TEST_F(MessageQueueTest, TimersFireByPeriodUntilKilled)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, "w", RECT{0, 0, 10, 10}));
    ASSERT_NE(wnd.SetTimer(0, 100, nullptr), 0u);
    ASSERT_NE(wnd.SetTimer(7, 300, nullptr), 0u);
    wnd.received.clear();
    // Both logs are cleared together, or the index used below would pair messages with the wrong
    // timer ids.
    wnd.params.clear();
    m_pBackend->Tick(6);
    std::vector<WPARAM> fired;
    for (std::size_t i = 0; i < wnd.received.size(); ++i)
        if (wnd.received[i] == WM_TIMER)
            fired.push_back(wnd.params[i]);
    // The counts fit ticks of 100 ms: six ticks make 600 ms, which is six periods of timer 0 and
    // two of timer 7.
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 0u), 6);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 7u), 2);
    wnd.KillTimer(0);
    wnd.received.clear();
    // Timer 7 still runs, but two ticks only reach 800 ms and it is next due at 900, so no timer
    // message at all is expected.
    m_pBackend->Tick(2);
    EXPECT_EQ(std::count(wnd.received.begin(), wnd.received.end(), WM_TIMER), 0);
    wnd.DestroyWindow();
}

TEST_F(MessageQueueTest, WindowDestructionNotifiesParentThenChildren)
{
    struct Child : RecordingWnd
    {
        std::vector<std::string>* pLog = nullptr;
        std::string name;
        bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
        {
            if (message == WM_DESTROY)
                pLog->push_back(name);
            return RecordingWnd::OnWndMsg(message, wParam, lParam, pResult);
        }
    };
    // Declared before the windows, so it outlives them and pLog stays valid through their
    // destructors.
    std::vector<std::string> log;
    Child parent, child;
    parent.pLog = child.pLog = &log;
    parent.name = "parent";
    child.name = "child";
    ASSERT_TRUE(parent.Create(nullptr, 0, "p", RECT{0, 0, 10, 10}));
    ASSERT_TRUE(child.Create(&parent, WS_CHILD, "c", RECT{0, 0, 5, 5}));
    parent.DestroyWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    // The child's C++ object still exists here; only its window went with the parent.
    EXPECT_FALSE(child.IsWindow());
}
} // namespace
