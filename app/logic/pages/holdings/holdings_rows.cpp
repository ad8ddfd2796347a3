/*
 * Prepares what the holdings table shows before filtering: rows with their weights, and research
 * figures by ticker. The effects carry this from the window's signals to the table's, and one
 * carries the table's selection back to the window as a row key. The computing is done by plain
 * functions, account_weight_rows and growth_map, which the effects call with the signals' values.
 * research_value then reads the finished growth map or the overview cache, both looked up by
 * upper-cased ticker.
 */
#include "app/logic/pages/holdings/holdings_rows.h"

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "core/fundamentals/comps.h"
#include "core/money_fmt.h"
#include "core/overview.h"
#include "core/unicode.h"
#include "reactive/set_if_changed.h"

namespace vek::app::holdings {

namespace {
// The whole text as a finite double.
std::optional<double> finite_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12.5x" is caught by the end test.
  // It also accepts "inf" and "nan", which isfinite turns away; a leading "+" is not accepted.
  if (ec != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// part × 100 ÷ whole; none when it cannot be computed.
std::optional<core::Decimal> percent_of(const core::Decimal& part, const core::Decimal& whole) {
  // Multiplies before dividing: 250 of 2000 is 25000 ÷ 2000 = 12.5. The result is thus in percent,
  // not a fraction.
  const std::optional<core::Decimal> scaled = part.checked_mul(core::Decimal(100));
  return scaled ? scaled->checked_div(whole) : std::nullopt;
}

// As every weight is written (core::money_fmt::weight_text); empty when it could not be
// computed.
std::string percent_text(const std::optional<core::Decimal>& ratio) {
  const bool writable = ratio && core::money_fmt::shown_percent(*ratio, core::money_fmt::kWeightPlaces);
  return writable ? core::money_fmt::weight_text(*ratio) : std::string();
}
}  // namespace

std::optional<double> parse_weight_bound(std::string_view text) {
  // Trimmed on both sides of dropping the sign: " 5 % " becomes "5 %", then "5 ", then "5". A lone
  // "%" leaves nothing and gives none.
  std::string_view rest = core::unicode::trim(text);
  while (rest.ends_with('%')) rest.remove_suffix(1);
  return finite_number(core::unicode::trim(rest));
}

std::optional<std::string> weight_bound_refusal(std::string_view text) {
  // Blank text means no bound and is no mistake. A lone "%" is not blank and gives no number, so
  // it gets the message.
  if (core::unicode::trim(text).empty() || parse_weight_bound(text)) return std::nullopt;
  return "it is not a number; type a percent such as 5 or 12.5";
}

std::vector<state::HoldingRow> account_weight_rows(std::vector<state::HoldingRow> rows,
                                                   const std::vector<state::AccountSummary>& accounts) {
  // The keys are views into the ids held by accounts, which must stay unchanged while the map is
  // in use. If an id occurs twice, the later account's value counts.
  std::unordered_map<std::string_view, core::Decimal> values;
  for (const state::AccountSummary& a : accounts) values[a.account_id] = a.value;
  for (state::HoldingRow& row : rows) {
    auto account = values.find(row.account_id);
    // A value not known (no price, no rate into the base) has no weight, not 0.0%.
    if (account == values.end() || !account->second.is_positive() || !row.figures.market_value) {
      // The rows arrive with their portfolio weights, so both the text and the figure must be
      // emptied; otherwise a share of the portfolio would stand among shares of accounts.
      row.weight.clear();
      row.figures.weight.reset();
      continue;
    }
    row.figures.weight = percent_of(*row.figures.market_value, account->second);
    row.weight = percent_text(row.figures.weight);
    // Keeps text and figure in step: a weight that cannot be written is dropped as a figure too,
    // so filters do not act on a number the cell does not show.
    if (row.weight.empty()) row.figures.weight.reset();
  }
  return rows;
}

reactive::Effect account_weights_effect(reactive::Signal<state::HoldingRows> rows,
                                        reactive::Signal<state::PortfolioSnapshot> snapshot,
                                        reactive::Signal<HoldingRows> out, bool by_account) {
  // by_account is fixed when the effect is made. Without it the snapshot is not read, so a change
  // there does not run the effect.
  return reactive::create_effect([rows, snapshot, out, by_account] {
    const state::HoldingRows list = rows.get();
    // Weights of the portfolio are the rows' own: the table shares the window's list.
    if (!by_account) {
      out.set(list.list());
      return;
    }
    // The rows are passed by value and reweighted in the copy, leaving the window's list with its
    // portfolio weights.
    out.set(components::table::share_list(snapshot.with([&](const state::PortfolioSnapshot& snap) {
      return account_weight_rows(list.rows(), snap.accounts);
    })));
  });
}

reactive::Effect layout_mirror_effect(reactive::Signal<bool> layout, reactive::Signal<bool> flat) {
  return reactive::create_effect([layout, flat] {
    // Once the window's signal is gone try_get gives nothing, and the table keeps its last layout.
    if (auto now = layout.try_get()) flat.set(*now);
  });
}

reactive::Effect selected_row_mirror_effect(
    reactive::Signal<components::table::Selection> selected,
    reactive::Signal<components::table::ShownRows<state::HoldingRow>> rows,
    reactive::Signal<std::optional<state::HoldingRowKey>> out) {
  return reactive::create_effect([selected, rows, out] {
    // The selection is a position in the shown rows, so both signals are followed: after a sort or
    // filter the same position may hold another row.
    const components::table::Selection at = selected.get();
    std::optional<state::HoldingRowKey> key =
        rows.with([&](const components::table::ShownRows<state::HoldingRow>& list)
                      -> std::optional<state::HoldingRowKey> {
          // A position past the end can remain when the list has shrunk; it counts as no
          // selection.
          if (!at || *at >= list.size()) return std::nullopt;
          return state::HoldingRowKey{list[*at].account_id, list[*at].security_id};
        });
    // Written only when the key differs, so refreshed rows with the same selected holding do not
    // wake the followers of out.
    reactive::set_if_changed(out, std::move(key));
  });
}

GrowthMap growth_map(const state::PeriodsCache& fundamentals) {
  GrowthMap out;
  if (!fundamentals) return out;
  std::vector<std::string> tickers;
  tickers.reserve(fundamentals->size());
  for (const auto& [ticker, periods] : *fundamentals) tickers.push_back(ticker);
  // Growth is computed for the whole cache in one call, then picked out by ticker below.
  const core::MetricValues values = core::comps_input::build_growth("", tickers, *fundamentals);
  const auto cagr = values.find(core::ScatterMetric::RevCagr3y);
  for (const std::string& ticker : tickers) {
    // The same trimmed, upper-cased key serves the lookup and the result, so " abc " and "ABC"
    // share one entry.
    std::string key = core::unicode::ascii_upper(core::unicode::trim(ticker));
    if (key.empty()) continue;
    std::optional<core::Decimal> value;
    if (cagr != values.end())
      if (auto it = cagr->second.find(key); it != cagr->second.end()) value = it->second;
    // A ticker without a growth figure still gets an entry, holding none.
    out[std::move(key)] = value;
  }
  return out;
}

reactive::Effect growth_map_effect(reactive::Signal<state::PeriodsCache> fundamentals,
                                   reactive::Signal<GrowthMap> out) {
  return reactive::create_effect([fundamentals, out] {
    GrowthMap next = growth_map(fundamentals.get());
    // Read untracked because this effect also writes out; a tracked read would make it depend on
    // its own result.
    const bool same = out.with_untracked([&](const GrowthMap& now) { return now == next; });
    if (!same) out.set(std::move(next));
  });
}

std::optional<core::Decimal> research_value(config::HoldingsColumn column, std::string_view ticker,
                                            const state::OverviewCache& overviews, const GrowthMap& growth) {
  // Upper-cased but not trimmed, unlike in growth_map, so the ticker must come without surrounding
  // spaces to be found.
  const std::string key = core::unicode::ascii_upper(ticker);
  using C = config::HoldingsColumn;
  // Answered before the overviews are looked at, so growth shows even while that cache is null.
  if (column == C::RevCagr3y) {
    auto it = growth.find(key);
    return it == growth.end() ? std::nullopt : it->second;
  }
  // Points at the member to read; it stays null for a column without an overview figure, which the
  // test below turns into none.
  std::optional<core::Decimal> core::CompanyOverview::*field = nullptr;
  if (column == C::Pe) field = &core::CompanyOverview::pe_ratio;
  if (column == C::FwdPe) field = &core::CompanyOverview::forward_pe;
  if (column == C::EvEbitda) field = &core::CompanyOverview::ev_to_ebitda;
  if (column == C::DivYield) field = &core::CompanyOverview::dividend_yield;
  if (!field || !overviews) return std::nullopt;
  auto it = overviews->find(key);
  if (it == overviews->end()) return std::nullopt;
  return it->second.*field;
}

}  // namespace vek::app::holdings
