#pragma once
// A growable list indexed from 1 whose position 0 exists and is never used; UBound() is 0 when
// the list is empty.
#include <cassert>
#include <cstdint>
#include <vector>

template <typename T>
class OneBasedList {
public:
    OneBasedList() : items_(1) {}

    std::int32_t UBound() const { return static_cast<std::int32_t>(items_.size()) - 1; }
    bool Empty() const { return items_.size() == 1; }

    T& operator[](std::int32_t i) {
        assert(i >= 0 && i <= UBound());
        return items_[static_cast<std::size_t>(i)];
    }
    const T& operator[](std::int32_t i) const {
        assert(i >= 0 && i <= UBound());
        return items_[static_cast<std::size_t>(i)];
    }

    // Discards every record, leaving only the unused position 0.
    void Clear() { items_.assign(1, T{}); }
    void Append(T item) { items_.push_back(std::move(item)); }
    void Reserve(std::size_t n) { items_.reserve(n + 1); }

    // Positions 1..UBound() for range-for.
    auto begin() { return items_.begin() + 1; }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin() + 1; }
    auto end() const { return items_.end(); }

private:
    std::vector<T> items_;
};
