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
// creator's processor until the next tick (about 4 ms) while another processor idles, so work
// split in two for a few milliseconds would take as long as doing it on one thread. The caller
// keeps its own processor; with only one allowed, the thread is left as started.
template <class F>
std::thread StartBeside(F&& f) {
    std::thread t(std::forward<F>(f));
#if defined(__linux__)
    cpu_set_t set;
    const int here = sched_getcpu();
    if (here >= 0 && here < CPU_SETSIZE && sched_getaffinity(0, sizeof set, &set) == 0 && CPU_ISSET(here, &set)) {
        CPU_CLR(here, &set);
        // Only where the thread runs changes: a refusal leaves it where the scheduler put it.
        if (CPU_COUNT(&set) > 0) pthread_setaffinity_np(t.native_handle(), sizeof set, &set);
    }
#endif
    return t;
}

}  // namespace Processors
