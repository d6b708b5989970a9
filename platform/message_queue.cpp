/*
 * Keeps one first-in, first-out queue of window messages and tasks; posting appends an entry and
 * asks the backend, if there is one, for a delivery, which drains the queue from the front.
 */
#include "platform/message_queue.h"

#include "platform/backend.h"
#include "platform/framework.h"

#include <deque>

namespace
{
struct PostedMessage
{
    CWnd* pWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::function<void()> task; // set for a task instead of a message
};

std::deque<PostedMessage>& Queue()
{
    static std::deque<PostedMessage> queue;
    return queue;
}
} // namespace

namespace MessageQueue
{
void Post(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Queue().push_back({pWnd, message, wParam, lParam, nullptr});
    if (CBackend* pBackend = GetBackend())
        pBackend->RequestDelivery();
}

void PostTask(CWnd* pWnd, std::function<void()> task)
{
    Queue().push_back({pWnd, 0, 0, 0, std::move(task)});
    if (CBackend* pBackend = GetBackend())
        pBackend->RequestDelivery();
}

std::size_t DeliverPosted()
{
    std::size_t nDelivered = 0;
    while (!Queue().empty())
    {
        // The entry leaves the queue before it runs, because its handler may post more or call
        // DeliverPosted itself and would otherwise meet it again.
        const PostedMessage m = std::move(Queue().front());
        Queue().pop_front();
        // Checked at delivery, since an earlier handler may have destroyed the window.
        if (!CWnd::IsLive(m.pWnd))
            continue;
        if (m.task)
            m.task();
        else
            m.pWnd->SendMessage(m.message, m.wParam, m.lParam);
        ++nDelivered;
    }
    return nDelivered;
}

std::size_t Pending() { return Queue().size(); }

void Clear() { Queue().clear(); }
} // namespace MessageQueue
