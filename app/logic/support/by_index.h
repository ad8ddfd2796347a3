#pragma once
// An iterator over a container that builds each element as it is read (`operator[]` hands
// out a value, not a reference), such as packed storage: it walks the indexes, so ranges
// and algorithms see a forward range, while the classic traits say input iterator because
// dereferencing yields no reference.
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

namespace vek::app::by_index {

template <class Container, class Value>
class Iterator {
 public:
  using iterator_concept = std::forward_iterator_tag;
  using iterator_category = std::input_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using reference = Value;
  using pointer = void;

  Iterator() = default;
  Iterator(const Container* container, size_t i) : container_(container), i_(i) {}

  Value operator*() const { return (*container_)[i_]; }
  Iterator& operator++() {
    ++i_;
    return *this;
  }
  Iterator operator++(int) {
    Iterator was = *this;
    ++i_;
    return was;
  }
  friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }

 private:
  const Container* container_ = nullptr;
  size_t i_ = 0;
};

}  // namespace vek::app::by_index
