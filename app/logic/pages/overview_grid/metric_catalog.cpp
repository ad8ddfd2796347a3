/*
 * Assembles the metrics the overview can show as entries whose closures fetch their texts when
 * called. The portfolio ones come from a static table and read the snapshot signal; the
 * performance ones are taken from the metrics panel, filtered by a set of allowed ids and given a
 * caption naming their range. Masking is applied at each reading of a portfolio value, so the
 * catalog itself holds no formatted figures. Lookup by id is a linear search in that same order.
 */
#include "app/logic/pages/overview_grid/metric_catalog.h"

#include <memory>
#include <optional>
#include <utility>

#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/pages/overview_grid/holdings_widget.h"
#include "app/logic/pages/overview_grid/values.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"

namespace vek::app::overview_grid {

namespace {
using Snapshot = state::PortfolioSnapshot;
// What happens to a text before it is shown: Whole passes all of it to the amount mask, Amounts
// masks the figures and leaves the words around them, Never returns it untouched.
enum class Mask : uint8_t { Whole, Amounts, Never };

using TextOf = std::optional<std::string> (*)(const Snapshot&);
using SignOf = bool (*)(const Snapshot&);

// The readers are plain function pointers, so the lambdas in the table cannot capture anything and
// get all they need from the snapshot passed in. A text reader may return nothing, which ends up
// as the no-figure mark.
struct PortfolioDef {
  std::string_view id;
  std::string_view label;
  TextOf text;
  Mask mask;
  SignOf sign;  // null: neutral
  TextOf hint = nullptr;
};

// Row order is the order of the portfolio entries in the catalog. The table has static storage,
// which the entries' closures rely on, since they refer to its rows.
const PortfolioDef kPortfolio[] = {
    {"cash", "Cash Holdings", [](const Snapshot& p) { return p.texts.cash; }, Mask::Whole, nullptr},
    {"unrealized", "Unrealized G/L", [](const Snapshot& p) { return p.texts.unrealized_gain; }, Mask::Amounts,
     [](const Snapshot& p) { return p.totals.gain_non_negative; }},
    // Its note of the unpriced positions it leaves out is no amount: hidden amounts keep it.
    {"cost_basis", "Cost Basis", [](const Snapshot& p) { return p.texts.cost; }, Mask::Amounts, nullptr},
    // Securities, as the Holdings card and the allocation donut count them; the positions
    // (a security in each account) are said in the tooltip.
    {"holdings", "Holdings",
     [](const Snapshot& p) {
       return std::optional<std::string>(
           core::money_fmt::group_digits(std::to_string(held_security_count(p.positions))));
     },
     Mask::Never, nullptr,
     [](const Snapshot& p) { return std::optional<std::string>(held_count_hint(p.positions)); }},
    {"day_change", "Day Change", [](const Snapshot& p) { return p.texts.day_change; }, Mask::Amounts,
     [](const Snapshot& p) { return p.totals.day_change_non_negative; }},
    {"return_on_cost", "Return on Cost", [](const Snapshot& p) { return p.texts.gain_pct; }, Mask::Amounts,
     [](const Snapshot& p) { return p.totals.gain_non_negative; }},
    {"day_change_pct", "Day Change %", [](const Snapshot& p) { return p.texts.day_change_pct; },
     Mask::Amounts, [](const Snapshot& p) { return p.totals.day_change_non_negative; }},
    {"realized_gl", "Realized G/L",
     [](const Snapshot& p) { return std::optional<std::string>(p.realized.realized_gain_text); },
     Mask::Amounts, [](const Snapshot& p) { return p.realized.realized_gain_non_negative; }},
    {"total_gl", "Total G/L",
     [](const Snapshot& p) { return std::optional<std::string>(p.realized.total_gain_text); }, Mask::Amounts,
     [](const Snapshot& p) { return p.realized.total_gain_non_negative; }},
    {"annual_income", "Annual Income",
     [](const Snapshot& p) { return std::optional<std::string>(p.realized.annual_income_text); }, Mask::Whole,
     nullptr},
};

std::string masked(std::optional<std::string> text, Mask mask) {
  // Empty counts as missing because the realized and income texts are plain strings wrapped in an
  // optional, so they are present even when blank. Testing before the mask keeps a missing figure
  // from looking like a hidden one.
  if (!text || text->empty()) return std::string(core::num_fmt::kNoFigure);
  switch (mask) {
    case Mask::Whole: return visibility::mask_amount(*text);
    case Mask::Amounts: return visibility::mask_amounts_in_text(*text);
    case Mask::Never: return *text;
  }
  // Reached only by a value outside the enumerators; it gives the function a result on that path
  // too.
  return *text;
}
}  // namespace

const std::unordered_set<std::string_view>& allowed_perf_metric_ids() {
  // Built on the first call and kept for the rest of the program, so callers may hold the
  // reference. The views point to string literals, which live as long.
  static const std::unordered_set<std::string_view> kIds = {
      "total_return", "xirr",      "annualized", "max_drawdown", "net_contributions", "market_gain",
      "volatility",   "dividends", "alpha",      "sharpe",       "sortino",           "beta",
      "info_ratio",   "var_95",    "cvar_95",    "calmar"};
  return kIds;
}

std::vector<MetricEntry> metric_catalog(const state::AppState& s,
                                        reactive::Signal<performance::PerformanceMetrics> page_stats) {
  std::vector<MetricEntry> out;
  const auto snapshot = s.portfolio.portfolio_snapshot;
  for (const PortfolioDef& def : kPortfolio) {
    MetricEntry e{def.id, def.label, nullptr, nullptr, nullptr, nullptr};
    // The reference to `def` stays good after the loop because it names a row of the static table,
    // while the signal is captured by value.
    e.value = std::make_shared<const std::function<std::string()>>([&def, snapshot] {
      return masked(snapshot.with([&](const Snapshot& p) { return def.text(p); }), def.mask);
    });
    // Without a sign reader the entry's sign stays null, so whoever uses it has to test the
    // pointer before calling.
    if (def.sign)
      e.sign = std::make_shared<const std::function<bool()>>(
          [&def, snapshot] { return snapshot.with([&](const Snapshot& p) { return def.sign(p); }); });
    if (def.hint)
      e.hint = std::make_shared<const std::function<std::string()>>([&def, snapshot] {
        return snapshot.with([&](const Snapshot& p) { return def.hint(p); }).value_or(std::string());
      });
    out.push_back(std::move(e));
  }
  const auto& allowed = allowed_perf_metric_ids();
  for (MetricEntry& e : performance::return_metrics_panel(page_stats)) {
    // Entries keep the panel's order; the set decides membership and nothing else.
    if (!allowed.count(e.id)) continue;
    // The performance card beside them reads a range of its own: these say theirs.
    e.caption = std::make_shared<const std::function<std::string()>>([named = e] {
      // `named` is a copy made before the caption was assigned. The closure thus survives `e`
      // being moved away below, and the caption does not end up owning itself.
      return performance::metric_label(named) + " \u00b7 " +
             std::string(charts::range_label(kPageStatsRange));
    });
    out.push_back(std::move(e));
  }
  return out;
}

const MetricEntry* find_metric(const std::vector<MetricEntry>& catalog, std::string_view id) {
  // The result points into the caller's vector and is lost when that vector is rebuilt or grows.
  for (const MetricEntry& e : catalog)
    if (e.id == id) return &e;
  return nullptr;
}

}  // namespace vek::app::overview_grid
