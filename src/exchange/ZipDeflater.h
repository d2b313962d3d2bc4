#pragma once
// Deflates the files of an archive on worker threads, a few files ahead of the writer, so that
// packing a bank of pictures takes a fraction of one processor's time. The writer takes the
// results in list order; memory holds at most a window of compressed files.
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class cZipDeflater {
public:
    struct Result {
        bool ok = false;
        int errorNumber = 0;  // errno of a failed read
        std::string data;     // raw deflate stream
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        std::time_t mtime = 0;
    };

    explicit cZipDeflater(std::vector<std::string> paths);
    ~cZipDeflater();
    cZipDeflater(const cZipDeflater&) = delete;
    cZipDeflater& operator=(const cZipDeflater&) = delete;

    // Waits for file i (0-based) and returns its result, which stays until Release(i).
    const Result& Wait(std::size_t i);
    // The writer is done with file i: its memory goes and the workers may move on.
    void Release(std::size_t i);

private:
    void Work();
    static Result Deflate(const std::string& path);

    std::vector<std::string> paths_;
    std::vector<std::unique_ptr<Result>> results_;
    std::vector<bool> done_;
    std::size_t next_ = 0;      // the next file a worker takes
    std::size_t released_ = 0;  // files before this one are written
    std::size_t wanted_ = 0;    // the furthest file the writer has asked for
    std::size_t window_ = 0;
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
};
