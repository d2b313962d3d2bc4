// Where a thread started beside its caller may run.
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

// Pins the calling thread to the given processors for its lifetime, then gives back the old set.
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

// What the started thread saw of itself.
struct Seen {
    std::vector<int> allowed;
    int ranOn = -1;
};

Seen StartAndLook() {
    Seen seen;
    std::thread t = Processors::StartBeside([&] {
        seen.allowed = AllowedProcessors();
        seen.ranOn = sched_getcpu();
    });
    t.join();
    return seen;
}

}  // namespace

TEST(Processors, AThreadStartedBesideKeepsOffItsCallersProcessor) {
    const std::vector<int> all = AllowedProcessors();
    if (all.size() < 2) GTEST_SKIP() << "one processor: nowhere else to go";
    const std::vector<int> pair{all[0], all[1]};
    const Pinned pinned(pair);
    ASSERT_TRUE(pinned.ok());
    EXPECT_EQ(Processors::Usable(), 2);
    for (int round = 0; round < 20; ++round) {
        const Seen seen = StartAndLook();
        // One of the two is left to the thread: the other, whichever the caller was on.
        ASSERT_EQ(seen.allowed.size(), 1u) << "round " << round;
        EXPECT_TRUE(seen.allowed[0] == pair[0] || seen.allowed[0] == pair[1]);
        EXPECT_EQ(seen.ranOn, seen.allowed[0]);
    }
}

TEST(Processors, WithOneProcessorTheThreadStillRunsThere) {
    const std::vector<int> all = AllowedProcessors();
    ASSERT_FALSE(all.empty());
    const Pinned pinned({all.back()});
    ASSERT_TRUE(pinned.ok());
    EXPECT_EQ(Processors::Usable(), 1);
    const Seen seen = StartAndLook();
    EXPECT_EQ(seen.allowed, std::vector<int>{all.back()});
    EXPECT_EQ(seen.ranOn, all.back());
}
