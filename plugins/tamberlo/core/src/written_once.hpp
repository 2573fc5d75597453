// Filling a vector whose every element is computed at once, without value-initializing it first:
// resize() would zero megabytes (a capture, a mono mix) only for the loop after it to overwrite them.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

namespace tamberlo {

namespace detail {

// The values value(first), value(first + 1), ... as a random-access range, so that vector::insert
// sizes the vector once and writes each element straight into its storage.
template <class T, class Value>
class GeneratedIterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = T;

    GeneratedIterator(const Value* value, std::size_t index) noexcept : value_(value), index_(index) {}

    T operator*() const { return (*value_)(index_); }
    T operator[](difference_type n) const { return (*value_)(index_ + static_cast<std::size_t>(n)); }
    GeneratedIterator& operator++() noexcept { return ++index_, *this; }
    GeneratedIterator operator++(int) noexcept { return {value_, index_++}; }
    GeneratedIterator& operator--() noexcept { return --index_, *this; }
    GeneratedIterator operator--(int) noexcept { return {value_, index_--}; }
    GeneratedIterator& operator+=(difference_type n) noexcept {
        return index_ += static_cast<std::size_t>(n), *this;
    }
    GeneratedIterator& operator-=(difference_type n) noexcept {
        return index_ -= static_cast<std::size_t>(n), *this;
    }
    friend GeneratedIterator operator+(GeneratedIterator it, difference_type n) noexcept { return it += n; }
    friend GeneratedIterator operator+(difference_type n, GeneratedIterator it) noexcept { return it += n; }
    friend GeneratedIterator operator-(GeneratedIterator it, difference_type n) noexcept { return it -= n; }
    friend difference_type operator-(const GeneratedIterator& a, const GeneratedIterator& b) noexcept {
        return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const GeneratedIterator& a, const GeneratedIterator& b) noexcept {
        return a.index_ == b.index_;
    }
    friend auto operator<=>(const GeneratedIterator& a, const GeneratedIterator& b) noexcept {
        return a.index_ <=> b.index_;
    }

  private:
    const Value* value_;
    std::size_t index_;
};

}  // namespace detail

// Appends value(0), ..., value(count - 1) to `out`, each written once. Reserve beforehand when
// appending in several runs, so that no run reallocates.
template <class T, class Value>
void append_written_once(std::vector<T>& out, std::size_t count, const Value& value) {
    using It = detail::GeneratedIterator<T, Value>;
    out.insert(out.end(), It(&value, 0), It(&value, count));
}

}  // namespace tamberlo
