#include "platform/task_queue.h"

std::size_t CTaskQueue::RunAll()
{
    std::size_t nRun = 0;
    while (!m_tasks.empty())
    {
        // Taken off first: the task may post more, or clear the queue.
        const std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        task();
        ++nRun;
    }
    return nRun;
}
