#pragma once
// Deflates the files of an archive on worker threads, a few files ahead of the writer, so that
// packing a bank of pictures takes a fraction of one processor's time. The writer takes the
// results in list order. Memory is bounded in bytes as well as in files: the workers start a file
// only while the files taken but not yet written add up to less than a budget (the file the
// writer waits for is always started), so a bank of large pictures cannot fill the memory.
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exchange/cZip.h"

class cZipDeflater {
public:
    struct Result {
        bool ok = false;
        int errorNumber = 0;  // errno of a failed read
        std::string refusal;  // why the reader refused the entry
        std::string data;     // raw deflate stream
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        std::time_t mtime = 0;
    };

    static constexpr std::uint64_t kDefaultBudgetBytes = 8u << 20;

    // The entries are the caller's and outlive the deflater.
    explicit cZipDeflater(const IZipEntries& entries, std::uint64_t budgetBytes = kDefaultBudgetBytes);
    ~cZipDeflater();
    cZipDeflater(const cZipDeflater&) = delete;
    cZipDeflater& operator=(const cZipDeflater&) = delete;

    // Waits for file i (0-based) and returns its result, which stays until Release(i).
    const Result& Wait(std::size_t i);
    // The writer is done with file i: its memory goes and the workers may move on.
    void Release(std::size_t i);

private:
    void Work();
    Result Deflate(std::size_t i) const;

    // Whether a worker may start file next_ now.
    bool MayStartNext() const;

    const IZipEntries& entries_;
    std::size_t count_;
    std::vector<std::uint64_t> sizes_;  // what each file holds in memory while in flight
    std::vector<std::unique_ptr<Result>> results_;
    std::vector<bool> done_;
    std::size_t next_ = 0;      // the next file a worker takes
    std::size_t released_ = 0;  // files before this one are written
    std::size_t wanted_ = 0;    // the furthest file the writer has asked for
    std::size_t window_ = 0;
    std::uint64_t budget_ = 0;
    std::uint64_t inFlight_ = 0;  // bytes of the files taken and not yet released
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
};
