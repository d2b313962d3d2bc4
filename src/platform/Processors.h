#pragma once
// Processors a process may use, and short bursts of work run beside the thread that hands them
// over.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Processors {

// Processors this thread may run on (a process pinned to one gets no second thread).
inline int Usable() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The processors the calling thread may run on but the one it is on now; false when there is no
// other (or it cannot be told).
inline bool OthersThanHere(cpu_set_t& others) {
#if defined(__linux__)
    const int here = sched_getcpu();
    if (here >= 0 && here < CPU_SETSIZE && sched_getaffinity(0, sizeof others, &others) == 0 && CPU_ISSET(here, &others)) {
        CPU_CLR(here, &others);
        return CPU_COUNT(&others) > 0;
    }
#endif
    return false;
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
    const bool move = OthersThanHere(others);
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

// A moment's pause in a loop that waits for another thread.
inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

namespace detail {

// Waits until `word` holds `want`: spinning for up to `limit`, then in steps of the system's own
// waiting (whoever stores `want` notifies).
inline void AwaitValue(const std::atomic<uint32_t>& word, uint32_t want, std::chrono::microseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (uint32_t i = 1; word.load(std::memory_order_acquire) != want; ++i) {
        Relax();
        if (i % 256 == 0 && std::chrono::steady_clock::now() >= until) {
            for (uint32_t seen = word.load(std::memory_order_acquire); seen != want; seen = word.load(std::memory_order_acquire))
                word.wait(seen, std::memory_order_acquire);
            return;
        }
    }
}

// One thread kept for bursts handed over by one caller at a time. It waits for the next burst
// spinning for a while, since the bursts of one task (the parts of a picture's encoding) follow
// each other within a fraction of a millisecond, and then sleeps until one comes; a task on a
// virtual machine thereby saves about 0.3 ms per burst that starting and ending a thread costs.
// Made on first use and never ended: the process's end ends it.
class Partner {
public:
    static Partner& Get() {
        static Partner* const partner = new Partner;  // never destroyed: its thread may outlive every static
        return *partner;
    }

    // Starts fn(context) on the partner thread, on any processor the caller may use but the one
    // it is on; false (nothing started) when the partner is busy with another caller's burst,
    // when there is no other processor, or when its thread cannot be made.
    bool Start(void (*fn)(void*), void* context) {
        bool expected = false;
        if (!claimed_.compare_exchange_strong(expected, true, std::memory_order_acquire)) return false;
        cpu_set_t others{};
        if (!OthersThanHere(others)) {
            claimed_.store(false, std::memory_order_release);
            return false;
        }
        fn_ = fn;
        context_ = context;
        if (!thread_.joinable()) {
            try {
                std::thread(
                    [this, others] {
#if defined(__linux__)
                        sched_setaffinity(0, sizeof others, &others);  // in case it runs before it is moved
#endif
                        Loop();
                    })
                    .swap(thread_);
            } catch (const std::system_error&) {
                claimed_.store(false, std::memory_order_release);
                return false;
            }
            Place(others);
        } else if (!CPU_EQUAL(&others, &placedOn_)) {
            Place(others);
        }
        state_.store(kWork, std::memory_order_release);
        state_.notify_one();
        return true;
    }

    // Waits until the burst Start handed over has ended; the partner is then free again.
    void Wait() {
        AwaitValue(state_, kDone, kCallerSpin);
        state_.store(kIdle, std::memory_order_relaxed);
        claimed_.store(false, std::memory_order_release);
    }

private:
    enum : uint32_t { kIdle, kWork, kDone };
    // How long the partner spins for the next burst, and a caller for the end of its burst,
    // before sleeping.
    static constexpr std::chrono::microseconds kPartnerSpin{2000}, kCallerSpin{2000};

    Partner() = default;

    void Place(const cpu_set_t& cpus) {
#if defined(__linux__)
        // Only where the thread runs changes: a refusal leaves it where it is.
        pthread_setaffinity_np(thread_.native_handle(), sizeof cpus, &cpus);
#endif
        placedOn_ = cpus;
    }

    [[noreturn]] void Loop() {
        for (;;) {
            AwaitValue(state_, kWork, kPartnerSpin);
            try {
                fn_(context_);
            } catch (...) {
                std::terminate();  // as an exception leaving a thread's function would
            }
            state_.store(kDone, std::memory_order_release);
            state_.notify_one();
        }
    }

    std::atomic<bool> claimed_{false};   // a caller holds the partner from Start to Wait
    std::atomic<uint32_t> state_{kIdle};
    // Set by the caller holding the partner, before the burst is handed over.
    void (*fn_)(void*) = nullptr;
    void* context_ = nullptr;
    std::thread thread_;  // joinable once made
    cpu_set_t placedOn_{};
};

}  // namespace detail

// f() run beside the caller: on the partner thread while it is free, else on a thread of its own
// (StartBeside). join() waits for it to end, as does the destructor. f lives in this object, so
// the object stays where it was made.
template <class F>
class Beside {
public:
    explicit Beside(F f) : f_(std::move(f)) {
        if (detail::Partner::Get().Start(&Run, this))
            onPartner_ = true;
        else
            thread_ = StartBeside([this] { f_(); });
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;
    ~Beside() { join(); }

    void join() {
        if (onPartner_) {
            detail::Partner::Get().Wait();
            onPartner_ = false;
        } else if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    static void Run(void* self) { static_cast<Beside*>(self)->f_(); }

    F f_;
    bool onPartner_ = false;
    std::thread thread_;
};

}  // namespace Processors
