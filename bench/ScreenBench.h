// What the screen benchmarks (inbox, journal, project page) share: the clock and its
// milliseconds, the resident memory, a figure's summary line, and the stand-ins for a model's
// work where its state is set from a decoded answer instead.
#pragma once

#include "TessarontKit/frame/MainQueue.h"
#include "TessarontKit/frame/WorkPool.h"
#include "TessarontKit/service/Transport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace tessaront::bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// This process's resident memory; -1 when /proc does not say.
inline long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return -1;
}

// "what: count, mean, median, p95, max" of values in milliseconds; nothing for no values.
inline void report(const char* what, std::vector<double> values) {
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    double mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    std::printf("%s: %zu, mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms\n", what, values.size(), mean,
                values[values.size() / 2], values[std::size_t(double(values.size() - 1) * 0.95)], values.back());
}

// The model's work never runs: its state is set from the decoded answer.
class IdleQueue final : public MainQueue {
public:
    void post(Task) override {}
    PostHandle postAfter(std::chrono::milliseconds, Task) override { return {}; }
};
class IdlePool final : public WorkPool {
public:
    void submit(Job, Lane) override {}
};
class NoTransport final : public Transport {
public:
    HTTPResponse send(const HTTPRequest&, std::stop_token) override { return HTTPResponse{503}; }
};

}
