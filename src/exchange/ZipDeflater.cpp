/*
 * Deflates the entries of a zip on several threads while one writer takes the results in order.
 * Workers claim indexes from next_, deflate without the lock and store the result; the writer
 * calls Wait for an entry, uses it, then calls Release. All of this state is guarded by mutex_,
 * and one condition variable serves workers and writer alike, hence notify_all. MayStartNext
 * limits how far the workers run ahead, in entries and in estimated bytes.
 */
#include "exchange/ZipDeflater.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/Processors.h"

cZipDeflater::cZipDeflater(const IZipEntries& entries, std::uint64_t budgetBytes)
    : entries_(entries), count_(entries.Count()), results_(count_), done_(count_, false), budget_(budgetBytes) {
    // A file in flight holds its content and its deflated copy, which is about as large for a
    // picture; a file that cannot be looked at counts as an ordinary one and fails when read.
    sizes_.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) {
        struct stat sb;
        const std::filesystem::path* file = entries_.File(i);
        const std::uint64_t size = !file                                ? entries_.SizeHint(i)
                                   : ::stat(file->c_str(), &sb) == 0 ? static_cast<std::uint64_t>(sb.st_size)
                                                                     : 0;
        // A file of 100 bytes counts as 8192, one of 1,000,000 as 2,000,000.
        sizes_.push_back(2 * std::max<std::uint64_t>(size, 4096));
    }
    // As many as the processors this process may run on, at most eight.
    const unsigned usable = static_cast<unsigned>(std::max(1, Processors::Usable()));
    // With 16 processors and 3 entries this gives 3 threads and a window of 12.
    const unsigned threads = std::min<unsigned>({usable, 8u, static_cast<unsigned>(std::max<std::size_t>(1, count_))});
    window_ = 4u * threads;
    // Started last, because the workers read the sizes and the window at once.
    for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
}

cZipDeflater::~cZipDeflater() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void cZipDeflater::Work() {
    for (;;) {
        std::size_t i;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || MayStartNext(); });
            if (stop_) return;
            i = next_++;
            inFlight_ += sizes_[i];
        }
        // Runs unlocked, so File and Read of the entries may be called from several threads at the
        // same time.
        auto result = std::make_unique<Result>(Deflate(i));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            results_[i] = std::move(result);
            done_[i] = true;
        }
        changed_.notify_all();
    }
}

// Call with the mutex held. The entry the writer waits for passes whatever the budget says;
// otherwise one larger than the whole budget would never start and Wait would never return.
bool cZipDeflater::MayStartNext() const {
    if (next_ >= count_) return false;
    if (next_ <= wanted_ || next_ == released_) return true;  // the writer waits for it, or nothing is in flight
    return next_ < released_ + window_ && inFlight_ + sizes_[next_] <= budget_;
}

// The reference is good until Release(i), after which the entry must not be waited for again.
// Raising wanted_ can let a worker start, so the workers are woken before the wait.
const cZipDeflater::Result& cZipDeflater::Wait(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    wanted_ = std::max(wanted_, i);
    changed_.notify_all();
    changed_.wait(lock, [&] { return static_cast<bool>(done_[i]); });
    return *results_[i];
}

// Once per entry, after its Wait: a second call would subtract its size twice.
void cZipDeflater::Release(std::size_t i) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The writer has taken what it keeps of the result.
        results_[i].reset();
        inFlight_ -= sizes_[i];
        while (released_ < count_ && done_[released_] && released_ <= i) ++released_;
    }
    changed_.notify_all();
}

// Reports failures in the Result, as an errno value and perhaps a refusal text. An exception
// leaving a worker thread would end the program.
cZipDeflater::Result cZipDeflater::Deflate(std::size_t i) const {
    Result r;
    std::string input;
    const std::filesystem::path* file = entries_.File(i);
    if (!file) {
        try {
            r.refusal = entries_.Read(i, input, r.mtime);
        } catch (const std::exception& e) {
            r.refusal = e.what();
        }
        if (!r.refusal.empty()) {
            r.errorNumber = EIO;
            return r;
        }
    } else {
        std::ifstream in(*file, std::ios::binary);
        struct stat sb;
        if (!in || ::stat(file->c_str(), &sb) != 0) {
            r.errorNumber = errno ? errno : EIO;
            return r;
        }
        // zlib counts in 32 bits; no file of an exchange archive comes near this.
        if (sb.st_size > (1 << 30)) {
            r.errorNumber = EFBIG;
            return r;
        }
        input.assign(static_cast<std::size_t>(sb.st_size), '\0');
        in.read(input.data(), static_cast<std::streamsize>(input.size()));
        // Size and checksum thus describe the bytes really read. A byte found beyond the size stat
        // gave means the file grew.
        input.resize(static_cast<std::size_t>(in.gcount()));
        if (in.bad() || in.peek() != std::ifstream::traits_type::eof()) {  // changed while read
            r.errorNumber = EIO;
            return r;
        }
        r.mtime = sb.st_mtime;
    }
    if (input.size() > (1u << 30)) {
        r.errorNumber = EFBIG;
        return r;
    }
    r.size = input.size();
    r.crc = static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size())));

    z_stream z{};
    // Negative window bits give a raw deflate stream without zlib's header and checksum, as zip
    // entries hold it.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
        r.errorNumber = ENOMEM;
        return r;
    }
    // The bound is enough for the whole output, so one deflate call must finish the stream; any
    // result but Z_STREAM_END is an error.
    r.data.resize(deflateBound(&z, static_cast<uLong>(input.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = reinterpret_cast<Bytef*>(r.data.data());
    z.avail_out = static_cast<uInt>(r.data.size());
    const int rc = deflate(&z, Z_FINISH);
    r.data.resize(z.total_out);
    deflateEnd(&z);
    r.ok = rc == Z_STREAM_END;
    if (!r.ok) r.errorNumber = EIO;
    return r;
}
