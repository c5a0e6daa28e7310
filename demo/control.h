// What tests steer the demo service with: the log of requests received and the faults to answer with.
#pragma once

#include "demo/incoming.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace demo {

// An answer to give instead of the normal one, for requests to one path.
struct Fault
{
    int id = 0;
    std::string path;
    std::string method;              // empty: any method
    std::optional<int> status;       // HTTP status of the replacement answer
    std::optional<std::string> body; // body of the replacement answer, any text
    std::string contentType;
    // Further headers of the replacement answer, in order (a redirect's Location, for example).
    std::vector<std::pair<std::string, std::string>> headers;
    int delayMs = 0;   // wait this long first; alone, the normal answer follows
    bool drop = false; // close the connection without an answer
    bool once = true;  // false: until the faults are cleared
    // After any delay, the answer waits until the held answers are let go (or the service stops): a test decides
    // when it comes, by its own checks rather than by a clock.
    bool hold = false;
    // How many times the held answers had been let go when the fault was added: a release after that lets this
    // fault's answer go, whether its request has come yet or not.
    uint64_t releasedWhenAdded = 0;

    bool replacesAnswer() const { return status.has_value() || body.has_value(); }
    Json toJson() const;
    // Reads a fault as posted to the control path; nullopt with *error set when it makes no sense.
    static std::optional<Fault> fromJson(const Json &value, std::string *error);
};

class Control
{
public:
    void record(const Incoming &in, const Fault *applied);
    Json requests(const std::string &pathFilter) const;
    void clearRequests();

    int addFault(Fault fault);
    // The first fault for this request, used up when it applies once.
    std::optional<Fault> takeFault(const std::string &method, const std::string &path);
    Json faults() const;
    void clearFaults();
    // Lets every answer held so far go on; how many times that has been done.
    void releaseHeld() { ++m_released; }
    uint64_t released() const { return m_released.load(); }

private:
    static constexpr size_t kLogLimit = 20000;
    mutable std::mutex m_mutex;
    std::deque<Json> m_log;
    uint64_t m_seq = 0;
    std::vector<Fault> m_faults;
    int m_nextFault = 1;
    std::atomic<uint64_t> m_released{0};
};

} // namespace demo
