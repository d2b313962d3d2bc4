#pragma once
// Processors a process may use, and a thread started for a short burst of work beside the one
// that starts it.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace Processors {

// Processors this thread may run on (a process pinned to one gets no second thread).
inline int Usable() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Starts f on a new thread that may run on every processor of the caller but the one the caller
// is on now. Left to itself, the scheduler often queues a new thread behind its creator on the
// creator's processor until the next tick (about 4 ms) while another processor idles, or lets it
// run first there while its creator waits; work split in two for a few milliseconds then takes
// as long as on one thread. The caller keeps its own processor; with only one allowed, the
// thread is left as started.
template <class F>
std::thread StartBeside(F&& f) {
    cpu_set_t others{};
    bool move = false;
#if defined(__linux__)
    const int here = sched_getcpu();
    if (here >= 0 && here < CPU_SETSIZE && sched_getaffinity(0, sizeof others, &others) == 0 && CPU_ISSET(here, &others)) {
        CPU_CLR(here, &others);
        move = CPU_COUNT(&others) > 0;
    }
#endif
    // Moved from both sides: by the thread itself if it runs before its creator could move it,
    // by the creator if it is still waiting. Only where the thread runs changes: a refusal
    // leaves it where the scheduler put it.
    std::thread t([others, move, work = std::forward<F>(f)]() mutable {
#if defined(__linux__)
        if (move) sched_setaffinity(0, sizeof others, &others);
#endif
        work();
    });
#if defined(__linux__)
    if (move) pthread_setaffinity_np(t.native_handle(), sizeof others, &others);
#endif
    return t;
}

}  // namespace Processors
