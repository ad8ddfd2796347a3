/*
 * Computes what the holdings table shows from plain arguments: configuration, rows, account lists
 * and a time passed in by the caller. `holdings_table_columns` makes the column list, from which
 * the starting width, the default sort and the cash lines' column are then derived. The last two
 * hold positions in that list, so they must be worked out again whenever the columns change. The
 * other functions give row keys, group headers, cash lines and labels.
 */
#include "app/logic/pages/holdings/holdings_table.h"

#include <algorithm>

#include "app/logic/kit/components/table/row_keys.h"
#include "app/logic/pages/holdings/view_spec.h"
#include "app/logic/window/display/account_names.h"
#include "core/currency.h"
#include "core/data_age.h"
#include "core/datetime.h"
#include "core/unicode.h"

namespace vek::app::holdings {

namespace {
using C = config::HoldingsColumn;

// Columns that read from A to Z on their first sort; the others start with the largest value.
bool ascending_first(C column) { return column == C::Name || column == C::Account || column == C::Ticker; }

// The result holds the column's index and whether it sorts descending: a name column at index 2
// gives {2, false}, a market value at index 5 gives {5, true}. An empty `column` ends the loop at
// once, so callers can pass on an id lookup that failed.
std::optional<components::table::TableSort> sort_on(const std::vector<HoldingsColumnSpec>& columns,
                                                    std::optional<C> column) {
  for (size_t i = 0; column && i < columns.size(); ++i) {
    if (columns[i].column == *column) return components::table::TableSort{i, !ascending_first(*column)};
  }
  return std::nullopt;
}

std::string age_text(int64_t seconds, core::Instant at, core::Instant now) {
  // A time in the future gives negative seconds and also ends here.
  if (seconds < 5) return "just now";
  if (seconds < 60) return std::to_string(seconds) + "s ago";
  // Integer division drops the rest, so 119 seconds read "1m ago" and 3599 read "59m ago".
  if (seconds < 3600) return std::to_string(seconds / 60) + "m ago";
  if (seconds < 86400) return std::to_string(seconds / 3600) + "h ago";
  // Days come from `core::days_old` instead of a division of the seconds. The lower bound of 1
  // keeps "0d ago" from appearing once a full 86400 seconds have passed.
  return std::to_string(std::max<int64_t>(core::days_old(at, now), 1)) + "d ago";
}
}  // namespace

std::vector<HoldingsColumnSpec> holdings_table_columns(const core::config::HoldingsConfig& holdings) {
  std::vector<HoldingsColumnSpec> out;
  bool weight_titled = false;
  for (const C column : holdings_column_order(holdings)) {
    const std::string_view id = config::holdings_column_id(column);
    HoldingsColumnSpec spec = holdings_column_spec(column);
    // Sticky columns are matched by id text, so a configured id that no shown column has changes
    // nothing.
    spec.sticky = std::find(holdings.sticky_columns.begin(), holdings.sticky_columns.end(), id) !=
                  holdings.sticky_columns.end();
    if (column == C::Sparkline) spec.width = holdings.sparkline.width_px;
    if (column == C::Weight && !weight_titled &&
        holdings.allocation_mode == core::config::AllocationMode::Account) {
      spec.title = "Weight (Acct)";
      weight_titled = true;
    }
    out.push_back(std::move(spec));
  }
  return out;
}

// A fixed column of 100 and a flexible one of 200 with a least width of 120 give 24 + 100 + 120 =
// 244. A flexible column whose least width is 0 counts in full, and a least width above the normal
// one does not widen it.
double holdings_initial_width(const std::vector<HoldingsColumnSpec>& columns) {
  double width = 24;
  for (const HoldingsColumnSpec& c : columns)
    width += c.flexible && c.least > 0 ? std::min(c.least, c.width) : c.width;
  return width;
}

std::optional<components::table::TableSort> holdings_default_sort(
    const core::config::HoldingsConfig& holdings, const std::vector<HoldingsColumnSpec>& columns) {
  // An id that is unknown, or whose column is hidden, gives no sort here and falls through to the
  // next choice.
  if (auto named =
          sort_on(columns, config::holdings_column_from_id(core::unicode::trim(holdings.default_sort))))
    return named;
  if (auto value = sort_on(columns, C::MarketValue)) return value;
  for (const HoldingsColumnSpec& c : columns) {
    if (c.sortable) return sort_on(columns, c.column);
  }
  return std::nullopt;
}

// The separator keeps joined ids apart: "1" with "23" and "12" with "3" would otherwise both read
// "123".
std::string holding_row_key(const state::HoldingRow& row) { return row.security_id + "|" + row.account_id; }

uint64_t holding_row_content_key(const state::HoldingRow& row) {
  // With a lasting empty string both arms of the conditional below are lvalues, so no temporary
  // copy of the name is made.
  static const std::string no_name;
  // When a text outside this list changes, the key stays the same. A missing name and an empty one
  // give the same key.
  return components::table::hash_texts(
      {row.name ? *row.name : no_name, row.quantity, row.price, row.market_value, row.market_value_native,
       row.cost_basis, row.basis_note, row.day_change, row.gain_loss, row.gain_loss_pct, row.weight,
       core::code(row.currency), row.fx_missing ? "fx-missing" : ""});
}

components::table::GroupInfo group_header_info(const state::HoldingRow& first,
                                               const std::vector<state::AccountSummary>& summaries,
                                               const std::vector<core::Account>& accounts) {
  components::table::GroupInfo info;
  const auto summary = std::find_if(summaries.begin(), summaries.end(), [&](const state::AccountSummary& a) {
    return a.account_id == first.account_id;
  });
  std::optional<std::string> colour;
  // A summary that is found decides the colour even when it has none; the row's own colour is used
  // only without a summary.
  if (summary != summaries.end()) {
    info.label = accounts::short_account_name(summary->display_name);
    info.value_text = summary->kind_label;
    colour = summary->color;
  } else {
    info.label = accounts::short_account_name(first.account_label);
    colour = first.account_color;
  }
  // Without a colour the dot keeps its default kind.
  if (colour) {
    info.dot.kind = components::table::GroupDot::Kind::ColorKey;
    info.dot.color_key = *colour;
  }
  const auto account = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const core::Account& a) { return a.id.str() == first.account_id; });
  if (account != accounts.end() && account->tracking == core::Tracking::Snapshot) info.badge = "Snapshot";
  return info;
}

std::vector<components::table::DisplayRow<state::HoldingRow>> cash_rows_for_account(
    const std::string& account_id, const std::vector<state::AccountSummary>& summaries) {
  for (const state::AccountSummary& a : summaries) {
    if (a.account_id != account_id) continue;
    // The first summary with this id decides: without a cash text the account gets no line, and
    // the search ends.
    if (!a.cash_text || a.cash_text->empty()) return {};
    return {components::table::Cash{"cash-" + account_id, *a.cash_text, true}};
  }
  return {};
}

std::optional<size_t> holdings_value_column(const std::vector<HoldingsColumnSpec>& columns) {
  const auto it = std::find_if(columns.begin(), columns.end(),
                               [](const HoldingsColumnSpec& c) { return c.column == C::MarketValue; });
  if (it == columns.end()) return std::nullopt;
  return static_cast<size_t>(it - columns.begin());
}

std::string refresh_button_label(uint64_t tick, bool in_flight) {
  if (!in_flight) return "↻ Refresh prices";
  return std::string(spinner_frame(tick)) + " Refreshing…";
}

std::string relative_age(const std::optional<std::string>& time, std::chrono::system_clock::time_point now) {
  if (!time) return "never";
  const auto at = core::parse_rfc3339(*time);
  if (!at) return "—";
  // Both times are floored to whole seconds before the subtraction, so 10.9 s and 12.1 s count as
  // 2 seconds apart.
  const auto seconds =
      std::chrono::floor<std::chrono::seconds>(now) -
      std::chrono::floor<std::chrono::seconds>(std::chrono::sys_time<std::chrono::nanoseconds>(*at));
  return age_text(seconds.count(), *at, core::Instant(now));
}

std::string quotes_age_label(const std::optional<std::string>& time,
                             std::chrono::system_clock::time_point now) {
  return "Quotes: " + relative_age(time, now);
}

std::string holdings_age_label(const std::optional<std::string>& time,
                               std::chrono::system_clock::time_point now) {
  return "Holdings: " + relative_age(time, now);
}

}  // namespace vek::app::holdings
