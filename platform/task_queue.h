// Tasks posted by a handler, run in the order posted once that handler has returned. A host keeps
// one queue for its main window and runs it from its event loop before it paints.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

class CTaskQueue
{
public:
    void Post(std::function<void()> task) { m_tasks.push_back(std::move(task)); }
    // Runs the tasks, those posted meanwhile included, until none is left; returns how many ran.
    // Safe to call from inside a task (a modal loop does).
    std::size_t RunAll();
    std::size_t Pending() const { return m_tasks.size(); }
    // Drops what is left (the window the tasks were for is gone).
    void Clear() { m_tasks.clear(); }

private:
    std::deque<std::function<void()>> m_tasks;
};
