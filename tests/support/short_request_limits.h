// Shorter limits for the service requests (and book downloads) of one test, so that a stalled service is given up within seconds.
#pragma once

#include "service/http_client.h"

#include <functional>

namespace elumira::test {

class ShortRequestLimits
{
public:
    explicit ShortRequestLimits(int connectTimeoutMs = 3000, int stallTimeoutMs = 3000) : m_saved(requestLimits())
    {
        setRequestLimits({connectTimeoutMs, stallTimeoutMs, stallTimeoutMs});
    }
    ~ShortRequestLimits() { setRequestLimits(m_saved); }

    ShortRequestLimits(const ShortRequestLimits &) = delete;
    ShortRequestLimits &operator=(const ShortRequestLimits &) = delete;

private:
    RequestLimits m_saved;
};

// Limits of one test changed by hand: those the change sets, the others as they were.
class ScopedRequestLimits
{
public:
    explicit ScopedRequestLimits(const std::function<void(RequestLimits &)> &change) : m_saved(requestLimits())
    {
        RequestLimits limits = m_saved;
        change(limits);
        setRequestLimits(limits);
    }
    ~ScopedRequestLimits() { setRequestLimits(m_saved); }

    ScopedRequestLimits(const ScopedRequestLimits &) = delete;
    ScopedRequestLimits &operator=(const ScopedRequestLimits &) = delete;

private:
    RequestLimits m_saved;
};

} // namespace elumira::test
