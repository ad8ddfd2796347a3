/*
 * Picks stored snapshot rows for one account or one holding, orders them by date and turns a row
 * into the texts the histories show. The selectors return copies, so sorting leaves the caller's
 * list as it was; the text functions then work on a single row.
 */
#include "app/logic/pages/accounts/snapshot_history.h"

#include <algorithm>
#include <cstdio>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/visibility/visibility.h"
#include "core/money_fmt.h"

namespace vek::app::accounts {

namespace {
using data::repo::HoldingSnapshot;

void newest_first(std::vector<HoldingSnapshot>& rows, bool by_security) {
  std::stable_sort(rows.begin(), rows.end(),
                   [by_security](const HoldingSnapshot& a, const HoldingSnapshot& b) {
                     // Later dates come first. On equal dates the security ids decide in ascending
                     // order when asked; otherwise neither row precedes the other, and the stable
                     // sort keeps their incoming order.
                     if (a.as_of != b.as_of) return a.as_of > b.as_of;
                     return by_security && a.security_id.str() < b.security_id.str();
                   });
}
}  // namespace

std::vector<data::repo::HoldingSnapshot> account_snapshot_rows(
    const std::vector<data::repo::HoldingSnapshot>& snapshots, std::string_view account_id) {
  std::vector<data::repo::HoldingSnapshot> out;
  for (const auto& row : snapshots)
    if (row.account_id.str() == account_id) out.push_back(row);
  newest_first(out, true);
  return out;
}

std::vector<data::repo::HoldingSnapshot> holding_snapshots(
    const std::optional<std::pair<std::string, std::string>>& target,
    const std::vector<data::repo::HoldingSnapshot>& snapshots) {
  std::vector<data::repo::HoldingSnapshot> out;
  // Without a target there is nothing to match, so the result is empty. The pair is (account id,
  // security id), and a row must match both.
  if (!target) return out;
  for (const auto& row : snapshots)
    if (row.account_id.str() == target->first && row.security_id.str() == target->second) out.push_back(row);
  newest_first(out, false);
  return out;
}

bool is_value_line(std::string_view security_id) { return security_id.ends_with(data::repo::kValueSuffix); }

std::string history_date_text(core::Date date) { return components::calendar_date_text(date); }

SnapshotLineTexts snapshot_line_texts(const data::repo::HoldingSnapshot& row, const SecurityMap& securities) {
  SnapshotLineTexts t;
  t.date = history_date_text(row.as_of);
  if (is_value_line(row.security_id.str())) {
    t.title = "Account value";
    // A value-only row shows its stored value, or its cost basis when no value is stored.
    // Returning here keeps its quantity and its suffixed id out of the line.
    t.amount = visibility::mask_amount(
        core::money_fmt::format_money(row.value ? *row.value : row.cost_basis, row.currency));
    return t;
  }
  t.title = security_label(row.security_id.str(), securities);
  // Quantity and cost are masked separately, so the dot between them stays when amounts are
  // hidden.
  t.amount = visibility::mask_amount(plain_decimal_text(row.quantity)) + " \u00b7 " +
             visibility::mask_amount(core::money_fmt::format_money(row.cost_basis, row.currency));
  return t;
}

HoldingSnapshotCells holding_snapshot_cells(const data::repo::HoldingSnapshot& row) {
  HoldingSnapshotCells c;
  c.as_of = core::calendar_date_text(row.as_of);
  c.quantity = plain_decimal_text(row.quantity);
  c.cost_basis = core::money_fmt::format_money(row.cost_basis, row.currency);
  // A missing value shows as a dash, not as zero and not as the cost basis, which has its own
  // cell.
  c.value = row.value ? core::money_fmt::format_money(*row.value, row.currency) : std::string("\u2014");
  return c;
}

}  // namespace vek::app::accounts
