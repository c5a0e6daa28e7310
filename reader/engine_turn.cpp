// Turns at the PDF engine: a count of the views waiting for it, which the background readings wait on.
#include "reader/engine_turn.h"

#include <chrono>
#include <thread>

namespace elumira {

namespace {

std::atomic<int> g_viewsWaiting{0};

} // namespace

ViewEngineTurn::ViewEngineTurn()
{
    g_viewsWaiting.fetch_add(1, std::memory_order_acq_rel);
}

ViewEngineTurn::~ViewEngineTurn()
{
    g_viewsWaiting.fetch_sub(1, std::memory_order_acq_rel);
}

void giveWayToViews(const std::atomic<bool> *stop)
{
    // The engine's lock is not fair: a reading that takes it again at once can keep a view waiting for many
    // pages. Holding back while a view waits leaves it at most the page being read.
    while (g_viewsWaiting.load(std::memory_order_acquire) > 0 && !(stop && stop->load()))
        std::this_thread::sleep_for(std::chrono::microseconds(500));
}

} // namespace elumira
