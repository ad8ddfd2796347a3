/*
 * Picks a tag's transactions out of a list by symbol and sorts them for display. The results are
 * pointers into the caller's rows, so that storage has to outlive them and stay in place. The
 * symbol set must arrive upper-cased, as detail_data builds it, because only the transaction's
 * symbol is converted here.
 */
#include "app/logic/pages/tags/detail/transactions.h"

#include "app/logic/window/security/recent_transactions.h"
#include "core/records.h"
#include "core/unicode.h"

namespace vek::app::tags {

std::vector<const state::TransactionRow*> member_transactions(std::span<const state::TransactionRow> rows,
                                                              const std::set<std::string>& member_symbols) {
  std::vector<const state::TransactionRow*> out;
  if (member_symbols.empty()) return out;
  for (const state::TransactionRow& r : rows) {
    if (core::sweep::is_sweep_transaction(r.kind, r.subtype)) continue;
    if (member_symbols.contains(core::unicode::to_upper(r.symbol))) out.push_back(&r);
  }
  return out;
}

MemberActivity member_activity(std::span<const state::TransactionRow> rows,
                               const std::set<std::string>& member_symbols) {
  if (member_symbols.empty()) return {{}, security::kNoTagMembers};
  MemberActivity out{member_transactions(rows, member_symbols), {}};
  if (out.rows.empty()) out.placeholder = security::kNoTagTransactions;
  // Reorders the pointers only; the caller's transactions keep their order.
  security::sort_newest_first(out.rows);
  return out;
}

}  // namespace vek::app::tags
