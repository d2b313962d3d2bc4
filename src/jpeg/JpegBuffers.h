#pragma once
// Buffers that every byte of is written before it is read: growing them does not clear them
// first, which would cost one more pass over a picture-sized block of memory. Large ones are
// mapped on their own; from 2 MB up they are placed on 2 MB boundaries and their whole 2 MB
// stretches offered huge pages, so that filling them takes a few page faults instead of one per
// 4 KB, without touching more than is used.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    static constexpr std::size_t kHuge = std::size_t{2} << 20;
    static constexpr std::size_t kLarge = std::size_t{1} << 19;
    static constexpr std::size_t kSmallPage = std::size_t{4} << 10;

    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLarge) return std::allocator<T>::allocate(n);
#if defined(__linux__)
        // A mapping placed on a 2 MB boundary: its whole 2 MB stretches are offered huge pages,
        // the rest stays in small pages, so no more memory is touched than is used.
        const std::size_t length = (bytes + kSmallPage - 1) / kSmallPage * kSmallPage;
        if (length < kHuge) {  // no whole 2 MB stretch: placed anywhere
            void* m = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (m == MAP_FAILED) throw std::bad_alloc();
            return static_cast<T*>(m);
        }
        void* m = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) throw std::bad_alloc();
        uint8_t* base = static_cast<uint8_t*>(m);
        const std::size_t skip = (kHuge - reinterpret_cast<std::uintptr_t>(base) % kHuge) % kHuge;
        if (skip > 0) munmap(base, skip);
        if (kHuge - skip > 0) munmap(base + skip + length, kHuge - skip);
        uint8_t* p = base + skip;
#if defined(MADV_HUGEPAGE)
        madvise(p, length / kHuge * kHuge, MADV_HUGEPAGE);  // a hint only
#endif
        return reinterpret_cast<T*>(p);
#else
        return std::allocator<T>::allocate(n);
#endif
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLarge) {
            std::allocator<T>::deallocate(p, n);
            return;
        }
#if defined(__linux__)
        munmap(p, (bytes + kSmallPage - 1) / kSmallPage * kSmallPage);
#else
        std::allocator<T>::deallocate(p, n);
#endif
    }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;  // default-initialised: left as it is
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Maps the whole pages of [p, p + n) ready for writing, where the system can do that in one call
// instead of a fault per page; a hint only.
inline void PrefaultForWriting(const void* p, std::size_t n) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t kPage = 4096;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p) / kPage * kPage;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + n + kPage - 1) / kPage * kPage;
    if (n > 0) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)n;
#endif
}

using CoefVector = std::vector<int16_t, UninitialisedAllocator<int16_t>>;
using ByteBuffer = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;
