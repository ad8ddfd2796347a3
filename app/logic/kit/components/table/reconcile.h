#pragma once
// The body's reconciliation: which line views to build, drop and move when the keys of the
// visible lines change. A pure diff; the view applies it. Views are kept exactly for keys
// present before and after.

#include <cstddef>
#include <string>
#include <vector>

namespace vek::app::components::table {

// The keys of the lines built, the first at line `first` of the display list.
struct KeyWindow {
  size_t first = 0;
  std::vector<std::string> keys;
};

struct ReconcilePlan {
  struct Move {
    size_t from = 0;  // line position before
    size_t to = 0;    // line position after
    friend bool operator==(const Move&, const Move&) = default;
  };
  std::vector<size_t> removed;  // line positions before whose keys vanished
  std::vector<size_t> added;    // line positions after whose keys are new
  std::vector<Move> moved;      // kept keys whose line position changed
  bool empty() const { return removed.empty() && added.empty() && moved.empty(); }
  friend bool operator==(const ReconcilePlan&, const ReconcilePlan&) = default;
};

// Positions are line indices of the display list (window start plus offset), so a scroll
// moves no kept line. A key that appears more than once pairs its occurrences in order.
ReconcilePlan plan_reconcile(const KeyWindow& before, const KeyWindow& after);

}  // namespace vek::app::components::table
