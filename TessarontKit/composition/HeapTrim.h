// HeapTrim: gives the memory the process freed back to the system once things have settled after
// a change that frees much of it: thousands of records replaced by a reload, another page shown
// (what building it took). The allocator would keep those pages, free in the middle of its heap,
// for good. The changes of one stretch of work are followed by one trim, `quiet` after the last
// of them, on the work pool. GUI thread only.
#pragma once

#include "TessarontKit/frame/WorkScope.h"

#include <chrono>
#include <functional>

namespace tessaront {

class HeapTrim {
public:
    static constexpr std::chrono::seconds quiet{3};

    // trim: what gives the pages back (the tests count it).
    HeapTrim(MainQueue& queue, WorkPool& pool, std::function<void()> trim);
    HeapTrim(const HeapTrim&) = delete;
    HeapTrim& operator=(const HeapTrim&) = delete;

    // Much may have been freed: trims once nothing more has been said for `quiet`.
    void soon();

private:
    WorkScope m_scope;
    std::function<void()> m_trim;
    PostHandle m_wait;
};

}
