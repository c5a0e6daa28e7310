// Turns at the PDF engine: Qt PDF serialises every call to it behind one process-wide lock, so a page view that
// needs a frame says so, and the readings in the background hold back until it has had its turn.
#pragma once

#include <atomic>

namespace elumira {

// Held by a page view while it waits for the engine and uses it for what the member sees. It must cover nothing
// else: the readings that give way run on the thread pool, so a view that waits for the pool while holding its
// turn would wait for ever.
class ViewEngineTurn
{
public:
    ViewEngineTurn();
    ~ViewEngineTurn();
    ViewEngineTurn(const ViewEngineTurn &) = delete;
    ViewEngineTurn &operator=(const ViewEngineTurn &) = delete;
};

// Called by a background reading before each call to the engine: waits while any view holds its turn, or until
// stop (when given) is set.
void giveWayToViews(const std::atomic<bool> *stop = nullptr);

} // namespace elumira
