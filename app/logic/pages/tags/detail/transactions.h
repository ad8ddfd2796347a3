#pragma once
// The transactions of a tag's members: every transaction whose symbol, upper-cased, is a
// member's ticker, sweeps left out, newest first.

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/state/portfolio_snapshot.h"

namespace vek::app::tags {

// In input order.
std::vector<const state::TransactionRow*> member_transactions(std::span<const state::TransactionRow> rows,
                                                              const std::set<std::string>& member_symbols);

// Newest first, ties by id descending; none when there are no members or no transactions,
// and `placeholder` then says which.
struct MemberActivity {
  std::vector<const state::TransactionRow*> rows;
  std::string_view placeholder;  // empty when rows are shown
};
MemberActivity member_activity(std::span<const state::TransactionRow> rows,
                               const std::set<std::string>& member_symbols);

}  // namespace vek::app::tags
