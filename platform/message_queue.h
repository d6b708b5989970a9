// Posted messages: kept in order and delivered after the handler that posted them has returned.
// A message whose window is gone by then is dropped.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <functional>

class CWnd;

namespace MessageQueue
{
void Post(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);
// A task for pWnd, run in its turn among the posted messages (dropped when pWnd is gone).
void PostTask(CWnd* pWnd, std::function<void()> task);
// Delivers the posted messages, those posted meanwhile included, until the queue is empty.
// Returns how many were delivered. Safe to call from inside a handler (a modal loop does).
std::size_t DeliverPosted();
std::size_t Pending();
void Clear();
} // namespace MessageQueue
