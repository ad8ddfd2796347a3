#pragma once
// An iterator over a container that builds each element as it is read (`operator[]` hands
// out a value, not a reference), such as packed storage: it walks the indexes, so ranges
// and algorithms see a random-access range.
//
//   class Packed {
//    public:
//     using Iterator = by_index::Iterator<Packed, Bar>;
//     Bar operator[](size_t i) const;
//     Iterator begin() const { return {this, 0}; }
//     Iterator end() const { return {this, size()}; }
//   };

#include <cstddef>
#include <iterator>

namespace vek::core::by_index {

template <class Container, class Value>
class Iterator {
 public:
  // Random access in both the ranges and the classic sense, so the standard binary searches
  // stay logarithmic over packed storage.
  using iterator_concept = std::random_access_iterator_tag;
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using reference = Value;
  using pointer = void;

  Iterator() = default;
  Iterator(const Container* container, size_t i)
      : container_(container), i_(static_cast<difference_type>(i)) {}

  Value operator*() const { return (*container_)[static_cast<size_t>(i_)]; }
  Value operator[](difference_type n) const { return (*container_)[static_cast<size_t>(i_ + n)]; }
  Iterator& operator++() { return *this += 1; }
  Iterator operator++(int) {
    Iterator was = *this;
    ++*this;
    return was;
  }
  Iterator& operator--() { return *this -= 1; }
  Iterator operator--(int) {
    Iterator was = *this;
    --*this;
    return was;
  }
  Iterator& operator+=(difference_type n) {
    i_ += n;
    return *this;
  }
  Iterator& operator-=(difference_type n) { return *this += -n; }
  friend Iterator operator+(Iterator a, difference_type n) { return a += n; }
  friend Iterator operator+(difference_type n, Iterator a) { return a += n; }
  friend Iterator operator-(Iterator a, difference_type n) { return a -= n; }
  friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.i_ - b.i_; }
  friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }
  friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.i_ <=> b.i_; }

 private:
  const Container* container_ = nullptr;
  difference_type i_ = 0;
};

}  // namespace vek::core::by_index
