// Where a thread started beside its caller may run.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>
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

Seen HandOverAndLook() {
    Seen seen;
    Processors::Beside burst([&] {
        seen.allowed = AllowedProcessors();
        seen.ranOn = sched_getcpu();
    });
    burst.join();
    return seen;
}

// The two ways of running work beside the caller, each as the work saw itself.
struct Way {
    const char* name;
    Seen (*look)();
};
const Way kWays[] = {{"a thread started beside", StartAndLook}, {"a burst handed over", HandOverAndLook}};

// Spins until `count` reaches `target` or two seconds pass; whether it got there.
bool Reaches(const std::atomic<int>& count, int target) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (count.load() < target)
        if (std::chrono::steady_clock::now() > until) return false;
    return true;
}

}  // namespace

TEST(Processors, ABurstRunsOnAnotherThreadAndJoinWaitsForItsEnd) {
    for (int round = 0; round < 3; ++round) {
        std::thread::id ranOn;
        bool done = false;
        Processors::Beside burst([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ranOn = std::this_thread::get_id();
            done = true;
        });
        burst.join();
        EXPECT_TRUE(done) << "round " << round;
        EXPECT_NE(ranOn, std::this_thread::get_id());
    }
}

TEST(Processors, BurstsOneAfterAnotherShareOneThreadAwakeOrAsleep) {
    if (Processors::Usable() < 2) GTEST_SKIP() << "one processor: every burst gets a thread of its own";
    std::vector<std::thread::id> threads;
    int sum = 0;
    for (int round = 0; round < 40; ++round) {
        // Every eighth burst comes after the kept thread has gone to sleep.
        if (round % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Processors::Beside burst([&, round] {
            threads.push_back(std::this_thread::get_id());
            sum += round;
        });
        burst.join();
    }
    EXPECT_EQ(sum, 40 * 39 / 2);
    ASSERT_EQ(threads.size(), 40u);
    for (size_t i = 1; i < threads.size(); ++i) EXPECT_EQ(threads[i], threads[0]) << "burst " << i;
    EXPECT_NE(threads[0], std::this_thread::get_id());
}

TEST(Processors, TwoCallersBurstsRunAtTheSameTime) {
    // Each burst waits for the other to have started: had the second waited for the kept thread
    // to be free, both would give up.
    std::atomic<int> started{0};
    bool met[2] = {false, false};
    const auto caller = [&](int i) {
        Processors::Beside burst([&, i] {
            ++started;
            met[i] = Reaches(started, 2);
        });
        burst.join();
    };
    std::thread a(caller, 0), b(caller, 1);
    a.join();
    b.join();
    EXPECT_TRUE(met[0]);
    EXPECT_TRUE(met[1]);
}

TEST(Processors, WorkBesideKeepsOffItsCallersProcessor) {
    const std::vector<int> all = AllowedProcessors();
    if (all.size() < 2) GTEST_SKIP() << "one processor: nowhere else to go";
    // Where there are four, a pair the kept thread was not placed on before, then the first pair
    // again: it has to be moved each time.
    std::vector<std::vector<int>> pairs{{all[0], all[1]}};
    if (all.size() >= 4) pairs = {{all[0], all[1]}, {all[2], all[3]}, {all[0], all[1]}};
    for (const Way& way : kWays)
        for (const std::vector<int>& pair : pairs) {
            const Pinned pinned(pair);
            ASSERT_TRUE(pinned.ok());
            EXPECT_EQ(Processors::Usable(), 2);
            for (int round = 0; round < 20; ++round) {
                const Seen seen = way.look();
                // One of the two is left to the work: the other, whichever the caller was on.
                ASSERT_EQ(seen.allowed.size(), 1u) << way.name << ", round " << round;
                EXPECT_TRUE(seen.allowed[0] == pair[0] || seen.allowed[0] == pair[1]) << way.name;
                EXPECT_EQ(seen.ranOn, seen.allowed[0]) << way.name;
            }
        }
}

TEST(Processors, WithOneProcessorWorkBesideStillRunsThere) {
    const std::vector<int> all = AllowedProcessors();
    ASSERT_FALSE(all.empty());
    const Pinned pinned({all.back()});
    ASSERT_TRUE(pinned.ok());
    EXPECT_EQ(Processors::Usable(), 1);
    for (const Way& way : kWays) {
        const Seen seen = way.look();
        EXPECT_EQ(seen.allowed, std::vector<int>{all.back()}) << way.name;
        EXPECT_EQ(seen.ranOn, all.back()) << way.name;
    }
}
