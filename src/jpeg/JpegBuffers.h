#pragma once
// Buffers that every byte of is written before it is read: growing them does not clear them
// first, which would cost one more pass over a picture-sized block of memory.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };

    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;  // default-initialised: left as it is
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using CoefVector = std::vector<int16_t, UninitialisedAllocator<int16_t>>;
using ByteBuffer = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;
