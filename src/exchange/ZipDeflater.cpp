#include "ZipDeflater.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

cZipDeflater::cZipDeflater(std::vector<std::string> paths)
    : paths_(std::move(paths)), results_(paths_.size()), done_(paths_.size(), false) {
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = std::min<unsigned>({hw, 8u, static_cast<unsigned>(std::max<std::size_t>(1, paths_.size()))});
    window_ = 4u * threads;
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
            changed_.wait(lock, [this] {
                return stop_ || (next_ < paths_.size() && (next_ < released_ + window_ || next_ <= wanted_));
            });
            if (stop_) return;
            i = next_++;
        }
        auto result = std::make_unique<Result>(Deflate(paths_[i]));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            results_[i] = std::move(result);
            done_[i] = true;
        }
        changed_.notify_all();
    }
}

const cZipDeflater::Result& cZipDeflater::Wait(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    wanted_ = std::max(wanted_, i);
    changed_.notify_all();
    changed_.wait(lock, [&] { return static_cast<bool>(done_[i]); });
    return *results_[i];
}

void cZipDeflater::Release(std::size_t i) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        results_[i]->data = std::string();
        while (released_ < paths_.size() && done_[released_] && released_ <= i) ++released_;
    }
    changed_.notify_all();
}

cZipDeflater::Result cZipDeflater::Deflate(const std::string& path) {
    Result r;
    std::ifstream in(path, std::ios::binary);
    struct stat sb;
    if (!in || ::stat(path.c_str(), &sb) != 0) {
        r.errorNumber = errno ? errno : EIO;
        return r;
    }
    // zlib counts in 32 bits; no file of an exchange archive comes near this.
    if (sb.st_size > (1 << 30)) {
        r.errorNumber = EFBIG;
        return r;
    }
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        r.errorNumber = EIO;
        return r;
    }
    r.size = input.size();
    r.mtime = sb.st_mtime;
    r.crc = static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size())));

    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
        r.errorNumber = ENOMEM;
        return r;
    }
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
