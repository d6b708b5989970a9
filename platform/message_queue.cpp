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
    Queue().push_back({pWnd, message, wParam, lParam});
    if (CBackend* pBackend = GetBackend())
        pBackend->RequestDelivery();
}

std::size_t DeliverPosted()
{
    std::size_t nDelivered = 0;
    while (!Queue().empty())
    {
        const PostedMessage m = Queue().front();
        Queue().pop_front();
        if (!CWnd::IsLive(m.pWnd))
            continue;
        m.pWnd->SendMessage(m.message, m.wParam, m.lParam);
        ++nDelivered;
    }
    return nDelivered;
}

std::size_t Pending() { return Queue().size(); }

void Clear() { Queue().clear(); }
} // namespace MessageQueue
