// The worker count follows the processors the process may run on.
#include <gtest/gtest.h>

#include <sched.h>

#include <vector>

#include "platform/Processors.h"

namespace {

std::vector<int> AllowedProcessors() {
    cpu_set_t set;
    std::vector<int> out;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return out;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) out.push_back(c);
    return out;
}

// Pins the calling thread to the given processors for its lifetime, then gives back the old set
// (as `taskset` would have started the process).
class Pinned {
public:
    explicit Pinned(const std::vector<int>& cpus) {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cpus) CPU_SET(c, &set);
        ok_ = sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~Pinned() { sched_setaffinity(0, sizeof before_, &before_); }
    bool ok() const { return ok_; }

private:
    cpu_set_t before_{};
    bool ok_ = false;
};

}  // namespace

TEST(Processors, UsableCountsTheProcessorsOfTheAffinityMask) {
    const std::vector<int> all = AllowedProcessors();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(Processors::Usable(), static_cast<int>(all.size()));
    // One processor, then two that are not the first ones, where there are.
    std::vector<std::vector<int>> masks{{all.back()}};
    if (all.size() >= 3) masks.push_back({all[1], all[2]});
    for (const std::vector<int>& mask : masks) {
        const Pinned pinned(mask);
        ASSERT_TRUE(pinned.ok());
        EXPECT_EQ(Processors::Usable(), static_cast<int>(mask.size()));
    }
    EXPECT_EQ(Processors::Usable(), static_cast<int>(all.size()));
}
