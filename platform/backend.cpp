/*
 * Holds the one backend of the process, emptying the message queue before that backend is replaced
 * or destroyed.
 */
#include "platform/backend.h"

#include "platform/message_queue.h"

#include <chrono>

std::int64_t CBackend::MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace
{
std::unique_ptr<CBackend>& Current()
{
    static std::unique_ptr<CBackend> backend;
    return backend;
}
} // namespace

CBackend* GetBackend() { return Current().get(); }

void SetBackend(std::unique_ptr<CBackend> backend)
{
    // Dropped first, so no message posted under the outgoing backend carries over.
    MessageQueue::Clear();
    Current() = std::move(backend);
}

void ResetBackend()
{
    MessageQueue::Clear();
    Current().reset();
}
