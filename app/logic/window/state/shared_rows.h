#pragma once
// A list of display rows shared and never changed once made: whoever built it, the
// snapshot and the window's signal hold one copy between them, and a reader that keeps
// the list copies a pointer. Reads as the vector it holds.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace vek::app::state {

template <class Row>
class SharedRows {
 public:
  using List = std::shared_ptr<const std::vector<Row>>;

  SharedRows() = default;
  SharedRows(std::vector<Row> rows)  // NOLINT(google-explicit-constructor)
      : rows_(rows.empty() ? nullptr : std::make_shared<const std::vector<Row>>(std::move(rows))) {}
  SharedRows(std::initializer_list<Row> rows) : SharedRows(std::vector<Row>(rows)) {}
  explicit SharedRows(List rows) : rows_(std::move(rows)) {}

  const std::vector<Row>& rows() const { return *list(); }
  operator const std::vector<Row>&() const { return rows(); }  // NOLINT
  // The shared list itself, never null: what a reader keeps instead of a copy.
  const List& list() const { return rows_ ? rows_ : none(); }
  const Row* begin() const { return rows().data(); }
  const Row* end() const { return rows().data() + rows().size(); }
  const Row* data() const { return rows().data(); }
  size_t size() const { return rows().size(); }
  bool empty() const { return rows().empty(); }
  const Row& operator[](size_t i) const { return rows()[i]; }
  const Row& front() const { return rows().front(); }
  const Row& back() const { return rows().back(); }
  // Whether both hold the one same list (not merely equal rows).
  bool shares(const SharedRows& other) const { return list() == other.list(); }

  friend bool operator==(const SharedRows& a, const SharedRows& b) {
    return a.shares(b) || a.rows() == b.rows();
  }

 private:
  // Never destroyed: a worker may still read an empty list when the process exits.
  static const List& none() {
    static const List* kNone = new List(std::make_shared<const std::vector<Row>>());
    return *kNone;
  }

  List rows_;
};

}  // namespace vek::app::state
