/*
 * Builds the default lists and overview layouts from literal ids, merges saved lists with
 * registered ones, and parses or formats small setting texts. The lists go through metric_list or
 * are written out entry by entry; the layouts go through widget_pref with small JSON option
 * values. Both public merges share reconcile and differ only in the visibility they give entries
 * the saved list lacks. Nothing here keeps state between calls, and the text readers fall back to
 * a default instead of reporting an error.
 */
#include "app/logic/window/state/default_prefs.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <unordered_set>

#include "core/unicode.h"

namespace vek::app::window {

namespace {
// The entry's position decides its visibility: out.size() is read before the push, so with
// `visible` at 4 the entries at 0 to 3 show and the fifth is hidden. Reordering the ids of a list
// therefore can change which ones show. Nothing starts folded.
std::vector<data::config::MetricPref> metric_list(std::initializer_list<std::string_view> ids,
                                                  size_t visible) {
  std::vector<data::config::MetricPref> out;
  out.reserve(ids.size());
  for (std::string_view id : ids) out.push_back({std::string(id), out.size() < visible, false});
  return out;
}

core::json::Value text_value(std::string_view s) {
  core::json::Value v;
  v.kind = core::json::Value::Kind::String;
  v.text = std::string(s);
  return v;
}

core::json::Value true_value() {
  core::json::Value v;
  v.kind = core::json::Value::Kind::Bool;
  v.boolean = true;
  return v;
}

// What becomes of a registered entry the saved list lacks: Hidden forces it invisible,
// AsRegistered keeps its own flag. Folding is copied in both cases.
enum class Missing { Hidden, AsRegistered };

// Saved b, x, b against registered a, b, c gives b, b, a, c: x is dropped as unknown and the
// repeated b stays.
std::vector<data::config::MetricPref> reconcile(std::span<const data::config::MetricPref> saved,
                                                std::span<const data::config::MetricPref> registered,
                                                Missing missing) {
  // Both sets hold views into the two input spans, not into `out`, whose strings can move when it
  // grows.
  std::unordered_set<std::string_view> known;
  for (const data::config::MetricPref& r : registered) known.insert(r.id);
  if (known.empty()) return {};
  std::vector<data::config::MetricPref> out;
  std::unordered_set<std::string_view> kept;
  for (const data::config::MetricPref& s : saved) {
    if (!known.count(s.id)) continue;
    out.push_back(s);
    kept.insert(s.id);
  }
  // Also the path of an empty saved list. Without it, Hidden would append every entry invisible
  // and the list would show none.
  if (out.empty()) return {registered.begin(), registered.end()};
  for (const data::config::MetricPref& r : registered) {
    if (kept.count(r.id)) continue;
    out.push_back({r.id, missing == Missing::AsRegistered && r.visible, r.collapsed});
  }
  return out;
}

void append_named(std::span<const state::HoldingRow> rows, std::unordered_set<std::string>& taken,
                  std::vector<std::pair<std::string, std::string>>& out) {
  for (const state::HoldingRow& row : rows) {
    // The name is tested before the ticker is claimed, so for rows (AAA, no name), (AAA, Alpha),
    // (AAA, Beta) the second supplies the name: the first claims nothing and the third fails the
    // insert.
    if (!row.name || row.name->empty()) continue;
    if (!taken.insert(row.ticker).second) continue;
    out.emplace_back(row.ticker, *row.name);
  }
}
}  // namespace

std::vector<data::config::MetricPref> default_overview_metric_prefs() {
  return metric_list({"cash",           "unrealized",     "cost_basis",  "holdings",     "day_change",
                      "return_on_cost", "day_change_pct", "realized_gl", "total_gl",     "annual_income",
                      "total_return",   "xirr",           "annualized",  "max_drawdown", "net_contributions",
                      "market_gain",    "volatility",     "dividends",   "alpha",        "sharpe",
                      "sortino",        "beta",           "info_ratio",  "var_95",       "cvar_95",
                      "calmar"},
                     4);
}

std::vector<data::config::MetricPref> default_performance_metric_prefs() {
  return metric_list(
      {"total_return", "xirr", "annualized", "max_drawdown", "net_contributions", "market_gain", "volatility",
       "dividends", "alpha", "sharpe", "sortino", "beta", "info_ratio", "var_95", "cvar_95", "calmar",
       "period_change", "start_value", "end_value"},
      6);
}

std::vector<data::config::MetricPref> default_security_header_stats() {
  return metric_list({"mkt_cap", "pe", "eps", "div_yield", "fwd_pe", "ev_ebitda", "ebitda_ttm", "revenue_ttm",
                      "profit_margin", "roe", "beta", "week52_range", "avg_volume", "shares_out", "open",
                      "prev_close", "day_range"},
                     4);
}

// Written out because metric_list cannot fold an entry: the second value is visible, the third
// folded.
std::vector<data::config::MetricPref> default_security_modules() {
  return {
      {"chart", true, false},     {"financials", true, false}, {"growth_margins", true, false},
      {"valuation", true, false}, {"peers", true, false},      {"estimates", true, true},
      {"filings", true, false},   {"ownership", true, true},   {"research", true, false},
      {"notes", true, false},     {"activity", true, true},    {"key_stats", true, true},
      {"about", true, true},
  };
}

// The count 9 equals the number of ids, so all show; an id added at the end stays hidden unless
// the count rises too.
std::vector<data::config::MetricPref> default_tag_detail_modules() {
  return metric_list(
      {"earnings", "heat", "compare", "comps", "exposure", "members", "activity", "research", "notes"}, 9);
}

std::vector<data::config::WidgetPref> default_overview_layout(std::string_view preset) {
  using data::config::WidgetSize;
  using Opt = std::pair<std::string_view, core::json::Value>;
  if (preset == "Focus") {
    // The option arrays are locals; widget_pref copies their names and values, so the returned
    // widgets do not refer to them.
    const Opt f1[] = {{"range", text_value("1Y")}};
    const Opt f2[] = {{"mode", text_value("movers")}};
    return {
        widget_pref("f1", "performance", WidgetSize::XL, f1),
        widget_pref("f2", "holdings", WidgetSize::L, f2),
        widget_pref("f3", "market", WidgetSize::T),
        widget_pref("f4", "income", WidgetSize::T),
    };
  }
  if (preset == "Research") {
    const Opt r1[] = {
        {"mode", text_value("return")}, {"benchmark", true_value()}, {"range", text_value("1Y")}};
    const Opt r3[] = {{"sort", text_value("exp")}, {"show", text_value("exp")}};
    const Opt r4[] = {{"mode", text_value("winners")}};
    const Opt r5[] = {{"dim", text_value("sector")}};
    const Opt r6[] = {{"horizon", text_value("90")}};
    return {
        widget_pref("r1", "performance", WidgetSize::L, r1), widget_pref("r2", "risk", WidgetSize::M),
        widget_pref("r3", "tags", WidgetSize::M, r3),        widget_pref("r4", "holdings", WidgetSize::L, r4),
        widget_pref("r5", "allocation", WidgetSize::T, r5),  widget_pref("r6", "income", WidgetSize::T, r6),
    };
  }
  return {
      widget_pref("w1", "performance", WidgetSize::L), widget_pref("w2", "allocation", WidgetSize::T),
      widget_pref("w3", "market", WidgetSize::T),      widget_pref("w4", "holdings", WidgetSize::L),
      widget_pref("w5", "tags", WidgetSize::S),        widget_pref("w6", "income", WidgetSize::T),
      widget_pref("w7", "activity", WidgetSize::S),
  };
}

data::config::WidgetPref widget_pref(
    std::string_view id, std::string_view kind, data::config::WidgetSize size,
    std::span<const std::pair<std::string_view, core::json::Value>> options) {
  data::config::WidgetPref w;
  w.id = std::string(id);
  w.kind = std::string(kind);
  w.size = size;
  w.visible = true;
  for (const auto& [name, value] : options) w.options[std::string(name)] = value;
  return w;
}

std::array<std::string, 4> default_performance_widget_timeframes() { return {"1M", "YTD", "3M", "1Y"}; }

std::vector<std::string> default_financials_metrics() { return {"revenue", "net_income", "eps_diluted"}; }

// A newly registered metric therefore joins an existing saved list without changing what that list
// shows.
std::vector<data::config::MetricPref> reconcile_metric_prefs(
    std::span<const data::config::MetricPref> saved, std::span<const data::config::MetricPref> registered) {
  return reconcile(saved, registered, Missing::Hidden);
}

std::vector<data::config::MetricPref> reconcile_module_prefs(
    std::span<const data::config::MetricPref> saved, std::span<const data::config::MetricPref> registered) {
  return reconcile(saved, registered, Missing::AsRegistered);
}

std::vector<std::pair<std::string, std::string>> unique_symbol_names(
    std::span<const state::HoldingRow> rows) {
  std::vector<std::pair<std::string, std::string>> out;
  std::unordered_set<std::string> taken;
  append_named(rows, taken, out);
  return out;
}

std::vector<std::string> parse_filter_value(std::string_view text) {
  const std::string_view trimmed = core::unicode::trim(text);
  // Lowering serves only the comparison: the returned value keeps its case, so " Tech " gives
  // "Tech", while " ALL " gives the empty list.
  if (trimmed.empty() || core::unicode::ascii_lower(trimmed) == "all") return {};
  return {std::string(trimmed)};
}

std::string min_weight_text(double threshold_pct) {
  // NaN and negatives fail the comparison too.
  if (!(threshold_pct > 0)) return {};
  // 64 characters hold any double in its shortest form. to_chars writes no terminator, so the
  // string is built up to the returned end.
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), threshold_pct);
  if (ec != std::errc()) return {};
  return std::string(buf.data(), end);
}

core::LotMethod parse_lot_method(std::string_view text) {
  // The text is not trimmed, so "lifo" with a space around it falls through to Fifo.
  std::string lower = core::unicode::ascii_lower(text);
  if (lower == "specific_id" || lower == "specificid") return core::LotMethod::SpecificId;
  if (lower == "lifo") return core::LotMethod::Lifo;
  return core::LotMethod::Fifo;
}

DrawerRange parse_drawer_range(std::string_view text) {
  std::string upper = core::unicode::ascii_upper(text);
  // "1Y" has no test of its own: it takes the same fallback as unknown text.
  if (upper == "5Y") return DrawerRange::FiveYears;
  if (upper == "MAX") return DrawerRange::Max;
  return DrawerRange::OneYear;
}

}  // namespace vek::app::window
