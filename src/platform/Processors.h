#pragma once
// How many processors the process may use: the one count every part that splits its work between
// threads goes by.
#include <sched.h>

#include <algorithm>
#include <thread>

namespace Processors {

// Processors this thread may run on, as its affinity mask allows (a process started on one, as
// `taskset -c 0` does, gets no second thread); at least 1.
inline int Usable() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace Processors
