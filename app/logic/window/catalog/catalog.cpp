/*
 * Builds the fixed tables of cards, card options and arrangeable lists, and repairs saved overview
 * layouts against them. Small helpers turn string literals into specs and JSON values; cards()
 * assembles the specs once and keeps them, while the surface functions build fresh lists on each
 * call. card_by_id and card_option search the card table, and default_card_options holds the
 * matching values in separate branches by id. resolve_layout passes each saved widget through the
 * table, the defaults and next_widget_number in turn, and falls back to a preset when nothing is
 * left. The ids tie these parts together, so an addition in one place needs its counterpart in the
 * others.
 */
#include "app/logic/window/catalog/catalog.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

#include "app/logic/window/state/default_prefs.h"

namespace vek::app::catalog {

namespace {
using core::json::Value;
using data::config::WidgetSize;

// A Value is a kind tag plus the field that goes with it, so the two are set together. The text is
// copied, which lets the value outlive the view passed in.
Value text(std::string_view s) {
  Value v;
  v.kind = Value::Kind::String;
  v.text = std::string(s);
  return v;
}
Value flag(bool b) {
  Value v;
  v.kind = Value::Kind::Bool;
  v.boolean = b;
  return v;
}
// An empty list still gives a value of kind Array, which is not the same as a missing key. The
// accounts default of the allocation card is made this way.
Value texts(std::initializer_list<std::string_view> list) {
  Value v;
  v.kind = Value::Kind::Array;
  for (auto s : list) v.items.push_back(text(s));
  return v;
}

// Copies the views into owned strings, so the surface functions can move the options from one list
// to another.
std::vector<CatalogOption> options(
    std::initializer_list<std::pair<std::string_view, std::string_view>> list) {
  std::vector<CatalogOption> out;
  out.reserve(list.size());
  for (const auto& [id, label] : list) out.push_back({std::string(id), std::string(label)});
  return out;
}

// Shared by the overview and performance surfaces, so a metric added here appears in both under
// one id and label. The performance, risk and income cards also name some of these ids as their
// header metrics.
std::vector<CatalogOption> performance_items() {
  return options({{"total_return", "Time-Weighted"},
                  {"xirr", "Money-Weighted"},
                  {"annualized", "Annualized"},
                  {"max_drawdown", "Max Drawdown"},
                  {"net_contributions", "Net Contributions"},
                  {"market_gain", "Market Gain"},
                  {"volatility", "Volatility"},
                  {"dividends", "Dividends"},
                  {"alpha", "Alpha vs Benchmark"},
                  {"sharpe", "Sharpe Ratio"},
                  {"sortino", "Sortino Ratio"},
                  {"beta", "Beta vs Benchmark"},
                  {"info_ratio", "Information Ratio"},
                  {"var_95", "VaR (95%, 1d)"},
                  {"cvar_95", "CVaR (95%, 1d)"},
                  {"calmar", "Calmar Ratio"}});
}

// The cards' pictures, each a whole SVG document on the 24 × 24 grid in currentColor.
constexpr std::string_view kPerformanceIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<polyline points="3 17 9 11 13 15 21 7"/><polyline points="15 7 21 7 21 13"/></svg>)";
// Three quarters of a pie around (11, 13) and the last quarter around (12.5, 11.5). The shift of
// 1.5 units each way is what leaves the gap between the slices.
constexpr std::string_view kAllocationIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor">)"
    R"(<path d="M11 13 L19 13 A8 8 0 1 1 11 5 Z"/><path d="M12.5 11.5 L12.5 3.5 A8 8 0 0 1 20.5 11.5 Z"/>)"
    R"(</svg>)";
constexpr std::string_view kHoldingsIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor">)"
    R"(<circle cx="5" cy="6" r="1.75"/><circle cx="5" cy="12" r="1.75"/><circle cx="5" cy="18" r="1.75"/>)"
    R"(<rect x="9" y="5" width="12" height="2" rx="1"/><rect x="9" y="11" width="12" height="2" rx="1"/>)"
    R"(<rect x="9" y="17" width="12" height="2" rx="1"/></svg>)";
constexpr std::string_view kMetricIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor">)"
    R"(<rect x="4" y="4" width="7" height="7" rx="1.5"/><rect x="13" y="4" width="7" height="7" rx="1.5"/>)"
    R"(<rect x="4" y="13" width="7" height="7" rx="1.5"/><rect x="13" y="13" width="7" height="7" rx="1.5"/>)"
    R"(</svg>)";
// Adjacent literals are joined with nothing between them, so a piece that stops in the middle of a
// tag has to end in a space or two attributes would run together. The pennant sets its own fill
// because the root element turns filling off.
constexpr std::string_view kRiskIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<line x1="6" y1="3" x2="6" y2="21"/><path d="M6 4 L18 8.5 L6 13 Z" fill="currentColor"/></svg>)";
constexpr std::string_view kIncomeIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<rect x="3" y="5" width="18" height="16" rx="2"/><circle cx="8" cy="5" r="1.6"/>)"
    R"(<circle cx="16" cy="5" r="1.6"/><line x1="3" y1="10" x2="21" y2="10"/></svg>)";
constexpr std::string_view kActivityIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<circle cx="12" cy="12" r="9"/><polyline points="12 7 12 12 15.5 14"/></svg>)";
constexpr std::string_view kMarketIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M4 4 V20 H20"/><polyline points="7 15 11 11 14 13 19 8"/></svg>)";
// The hole of the tag is a solid dot: it takes a fill and drops the stroke that it would otherwise
// inherit from the root.
constexpr std::string_view kTagsIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M3 12.2 V4.5 A1.5 1.5 0 0 1 4.5 3 H12.2 L21 11.8 L11.8 21 Z"/>)"
    R"(<circle cx="7.8" cy="7.8" r="1.6" fill="currentColor" stroke="none"/></svg>)";

using Kind = CardOptionKind;

// The key, label and choices stay views, so they need storage that lasts as long as the card
// table. The callers pass string literals.
CardOptionSpec select(std::string_view key, std::string_view label, std::vector<CardOptionChoice> choices) {
  return {Kind::Select, key, label, std::move(choices)};
}
CardOptionSpec multi_select(std::string_view key, std::string_view label,
                            std::vector<CardOptionChoice> choices) {
  return {Kind::MultiSelect, key, label, std::move(choices)};
}
// For kinds that need neither fixed choices nor a configuration key; the remaining fields keep
// their defaults.
CardOptionSpec plain(Kind kind, std::string_view key, std::string_view label) { return {kind, key, label}; }
// A Number is saved in the configuration and not in the widget, so config_key is what ties the
// field to its setting, while key only names the option within its card.
CardOptionSpec number(std::string_view key, std::string_view label, std::string_view config_key,
                      std::string_view placeholder, bool clearable) {
  CardOptionSpec o{Kind::Number, key, label};
  o.config_key = config_key;
  o.placeholder = placeholder;
  o.decimals = 4;
  o.clearable = clearable;
  return o;
}

// The value is what gets stored and the label is only shown, so the last range is saved as "All"
// although the user reads MAX. Renaming a value would leave saved layouts with one the list no
// longer has, because resolve_layout does not check option values.
std::vector<CardOptionSpec> performance_options() {
  return {select("mode", "Series", {{"value", "Value"}, {"return", "Return (%)"}}),
          select("range", "Default range",
                 {{"1M", "1M"}, {"3M", "3M"}, {"6M", "6M"}, {"YTD", "YTD"}, {"1Y", "1Y"}, {"All", "MAX"}}),
          select("style", "Style", {{"area", "Area"}, {"line", "Line"}}),
          plain(Kind::Toggle, "benchmark", "Benchmark (SPY)")};
}

std::vector<CardOptionSpec> allocation_options() {
  return {select("dim", "Dimension",
                 {{"class", "Asset class"},
                  {"sector", "Sector"},
                  {"account", "Account"},
                  {"region", "Region"},
                  {"account_type", "Account type"},
                  {"custom", "Custom"}}),
          select("chart", "Chart", {{"donut", "Donut"}, {"bars", "Bars"}, {"treemap", "Treemap"}}),
          plain(Kind::Accounts, "accounts", "Accounts"),
          select("legend", "Legend", {{"pct", "Percent"}, {"value", "Value"}, {"both", "Percent and value"}}),
          plain(Kind::Toggle, "excash", "Exclude cash")};
}

std::vector<CardOptionSpec> holdings_options() {
  return {select("mode", "Show",
                 {{"movers", "Top movers (day)"},
                  {"largest", "Largest positions"},
                  {"winners", "Best total return"},
                  {"losers", "Worst total return"}})};
}

// Both the key "metric" and the empty choice list matter: with choices, or under another key, this
// would be an ordinary Select.
std::vector<CardOptionSpec> metric_options() {
  return {select("metric", "Metric", {}), plain(Kind::Toggle, "spark", "Sparkline")};
}

// Mixes two kinds of storage. The period and the stats belong to the widget, while the rows after
// the heading edit configuration settings and so have no entry in default_card_options.
std::vector<CardOptionSpec> risk_options() {
  // Built on its own because it needs fields beyond the first four. The choices are text even
  // though the setting is a float, and in_effect repeats one of them character for character.
  CardOptionSpec confidence{Kind::ConfigSelect,
                            "var_confidence",
                            "VaR confidence",
                            {{"0.90", "90%"}, {"0.95", "95%"}, {"0.99", "99%"}}};
  confidence.config_key = "performance.var_confidence";
  confidence.numeric = true;
  confidence.in_effect = "0.95";  // the confidence the card computes with when none is set
  // The stats have ids of their own: "var" and "cvar" here are not the metric ids "var_95" and
  // "cvar_95", so the two sets cannot be exchanged.
  return {select("period", "Period", {{"1Y", "1 year"}, {"3Y", "3 years"}, {"All", "All time"}}),
          multi_select("stats", "Stats",
                       {{"sharpe", "Sharpe"},
                        {"sortino", "Sortino"},
                        {"volatility", "Volatility"},
                        {"max_drawdown", "Max drawdown"},
                        {"beta", "Beta"},
                        {"var", "VaR (1d)"},
                        {"cvar", "CVaR (1d)"},
                        {"calmar", "Calmar"},
                        {"info_ratio", "Information ratio"},
                        {"alpha", "Alpha vs benchmark"}}),
          plain(Kind::Heading, "_risk_constants_heading", "Constants (shared with Settings > Performance)"),
          number("risk_free_rate", "Risk-free rate", "performance.risk_free_rate", "0.0000", false),
          std::move(confidence),
          number("sortino_target", "Sortino target", "performance.sortino_target", "risk-free rate", true)};
}

// The horizon is a number of days kept as text, since a Select stores strings. Its default is
// therefore the text "60" and not a number.
std::vector<CardOptionSpec> income_options() {
  return {
      select(
          "horizon", "Horizon",
          {{"30", "Next 30 days"}, {"60", "Next 60 days"}, {"90", "Next 90 days"}, {"180", "Next 180 days"}}),
      multi_select("types", "Event types", {{"D", "Dividends"}, {"E", "Earnings"}, {"F", "Filings"}})};
}

// The letters have a meaning only within their card: "F" stands for fees here and for filings in
// the income card.
std::vector<CardOptionSpec> activity_options() {
  return {multi_select("types", "Transaction types",
                       {{"B", "Buys"},
                        {"S", "Sells"},
                        {"D", "Dividends"},
                        {"I", "Interest"},
                        {"F", "Fees"},
                        {"C", "Cash moves"}})};
}

std::vector<CardOptionSpec> market_options() {
  return {plain(Kind::Symbols, "symbols", "Symbols"), plain(Kind::Toggle, "spark", "Sparklines")};
}

// The two selects are independent, so the tags can be sorted by exposure while the bars show the
// day change.
std::vector<CardOptionSpec> tags_options() {
  return {select("sort", "Sort by", {{"day", "Day change"}, {"exp", "Exposure"}, {"name", "Name"}}),
          select("show", "Bar shows", {{"change", "Day change"}, {"exp", "Exposure"}})};
}

// Strips the leading ASCII letters and one "+"; the rest must be all digits and fit.
std::optional<uint64_t> id_number(std::string_view id) {
  // "w7" and "w+5" give 7 and 5. "w" has nothing left after its letter and gives no number, and
  // neither does "7w", where the letter follows the digits.
  size_t i = 0;
  while (i < id.size() && ((id[i] >= 'A' && id[i] <= 'Z') || (id[i] >= 'a' && id[i] <= 'z'))) ++i;
  std::string_view rest = id.substr(i);
  // One sign is removed here and from_chars accepts none for an unsigned number, so "w++5" and
  // "w-5" are both refused.
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  uint64_t n = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  // After at least one digit, from_chars stops at a character it cannot use without reporting an
  // error, so the end pointer is checked too. The error code covers a missing digit and a number
  // too large for 64 bits.
  if (ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return n;
}
}  // namespace

// The header metric ids in these rows, such as "xirr" and "annual_income", all come from the
// overview metrics surface. The metric tile is the one row that allows several cards in a layout,
// and since it offers a single size, resolve_layout brings any saved size back to S.
const std::vector<CardSpec>& cards() {
  using data::config::WidgetSize;
  // Built on the first call and constant afterwards, so the pointers handed out by card_by_id and
  // card_option stay valid while the program runs. Each row fills CardSpec by position, so a field
  // inserted into the struct has to be inserted into every row as well.
  static const std::vector<CardSpec> all = {
      {"performance",
       "Performance",
       "Portfolio value or return over time, with optional SPY benchmark overlay.",
       "Portfolio",
       kPerformanceIcon,
       {WidgetSize::M, WidgetSize::L, WidgetSize::XL},
       {"total_return", "xirr", "max_drawdown"},
       "PERF",
       false,
       performance_options()},
      {"allocation",
       "Allocation",
       "Breakdown by asset class, sector, or account. Donut or bar style.",
       "Portfolio",
       kAllocationIcon,
       {WidgetSize::S, WidgetSize::T, WidgetSize::M, WidgetSize::L, WidgetSize::XL},
       {},
       "",
       false,
       allocation_options()},
      {"holdings",
       "Holdings",
       "Top movers, largest positions, or best/worst performers at a glance.",
       "Portfolio",
       kHoldingsIcon,
       {WidgetSize::M, WidgetSize::L, WidgetSize::XL},
       {},
       "",
       false,
       holdings_options()},
      {"metric",
       "Metric tile",
       "One number, big. Any metric from the Overview or Performance catalogs.",
       "Portfolio",
       kMetricIcon,
       {WidgetSize::S},
       {},
       "",
       true,
       metric_options()},
      {"risk",
       "Risk & ratios",
       "Sharpe, Sortino, volatility, drawdown, beta, and VaR from the Performance engine.",
       "Portfolio",
       kRiskIcon,
       {WidgetSize::S, WidgetSize::M},
       {"sharpe", "sortino", "volatility", "beta", "var_95", "max_drawdown"},
       "RISK",
       false,
       risk_options()},
      {"income",
       "Income & events",
       "Annual income, yield on cost, and upcoming dividends, earnings, and filings.",
       "Portfolio",
       kIncomeIcon,
       {WidgetSize::S, WidgetSize::T, WidgetSize::M},
       {"annual_income", "dividends"},
       "INCOME",
       false,
       income_options()},
      {"activity",
       "Recent activity",
       "Latest transactions across accounts \u2014 buys, sells, dividends, cash moves.",
       "Portfolio",
       kActivityIcon,
       {WidgetSize::S, WidgetSize::T, WidgetSize::M},
       {},
       "",
       false,
       activity_options()},
      {"market",
       "Market snapshot",
       "Indices, rates, and macro tickers with sparklines. Choose your symbols.",
       "Market & context",
       kMarketIcon,
       {WidgetSize::S, WidgetSize::T, WidgetSize::M},
       {},
       "",
       false,
       market_options()},
      {"tags",
       "Tags",
       "Your tags with day change and portfolio exposure. Click through to tag detail.",
       "Market & context",
       kTagsIcon,
       {WidgetSize::S, WidgetSize::T, WidgetSize::M},
       {},
       "",
       false,
       tags_options()},
  };
  return all;
}

// The pointer leads into the static table, so callers neither own it nor need to copy the card.
const CardSpec* card_by_id(std::string_view id) {
  for (const CardSpec& c : cards())
    if (c.id == id) return &c;
  return nullptr;
}

// The card is found first because option keys repeat between kinds: "mode" exists for both
// performance and holdings, with different choices.
const CardOptionSpec* card_option(std::string_view kind, std::string_view key) {
  const CardSpec* card = card_by_id(kind);
  if (!card) return nullptr;
  for (const CardOptionSpec& o : card->options)
    if (o.key == key) return &o;
  return nullptr;
}

// The keys repeat those of the option functions by hand, without headings and configuration
// settings. A default for a Select has to be one of its choice values but need not be the first,
// as "6M" is the third range. A new map on each call lets resolve_entries move the values out of
// it.
std::map<std::string, core::json::Value> default_card_options(std::string_view id) {
  if (id == "performance")
    return {
        {"benchmark", flag(false)}, {"mode", text("value")}, {"range", text("6M")}, {"style", text("area")}};
  if (id == "allocation")
    return {{"accounts", texts({})},
            {"chart", text("donut")},
            {"dim", text("class")},
            {"excash", flag(false)},
            {"legend", text("pct")}};
  if (id == "holdings") return {{"mode", text("movers")}};
  // "total_gl" is an item of the overview metrics surface, the list this option chooses from.
  if (id == "metric") return {{"metric", text("total_gl")}, {"spark", flag(true)}};
  // Six of the ten stats start selected; the other four have to be ticked by the user.
  if (id == "risk")
    return {{"period", text("1Y")},
            {"stats", texts({"sharpe", "sortino", "volatility", "max_drawdown", "beta", "var"})}};
  // Income and activity start with all their types selected, so a type added to their choices has
  // to be added here too if it should be on from the start.
  if (id == "income") return {{"horizon", text("60")}, {"types", texts({"D", "E", "F"})}};
  if (id == "activity") return {{"types", texts({"B", "S", "D", "I", "F", "C"})}};
  // These are only a starting set. The Symbols option has no choice list, so nothing in this
  // catalog limits what the user puts in their place.
  if (id == "market")
    return {{"spark", flag(true)}, {"symbols", texts({"SPY", "QQQ", "IWM", "^VIX", "^TNX"})}};
  if (id == "tags") return {{"show", text("change")}, {"sort", text("day")}};
  return {};
}

// Ten metrics of its own come first and the sixteen shared ones follow, 26 in all.
CatalogSurface holdings_metric_options() {
  std::vector<CatalogOption> items = options({{"cash", "Cash Holdings"},
                                              {"unrealized", "Unrealized G/L"},
                                              {"cost_basis", "Cost Basis"},
                                              {"holdings", "Holdings"},
                                              {"day_change", "Day Change"},
                                              {"return_on_cost", "Return on Cost"},
                                              {"day_change_pct", "Day Change %"},
                                              {"realized_gl", "Realized G/L"},
                                              {"total_gl", "Total G/L"},
                                              {"annual_income", "Annual Income"}});
  // The temporary list lives until the loop ends, so its items can be moved out instead of copied.
  for (auto& o : performance_items()) items.push_back(std::move(o));
  return {std::move(items), "overview.metrics", "Overview metrics", "overview.metric_prefs"};
}

// The shared metrics come first, then three figures that belong to this surface alone and are not
// offered on the overview: 16 + 3 = 19 items.
CatalogSurface performance_metric_options() {
  std::vector<CatalogOption> items = performance_items();
  for (auto& o : options(
           {{"period_change", "Period Change"}, {"start_value", "Start Value"}, {"end_value", "End Value"}}))
    items.push_back(std::move(o));
  return {std::move(items), "performance.metrics", "Performance metrics", "performance.metric_prefs"};
}

// The surface key and the preference key happen to be the same text here. They differ for the
// metric lists and the header stats, so one must not be used in place of the other.
CatalogSurface security_module_options() {
  return {options({{"chart", "Price Chart"},
                   {"financials", "Financial Performance"},
                   {"growth_margins", "Growth & Margins"},
                   {"valuation", "Valuation"},
                   {"peers", "Peer Comparison"},
                   {"estimates", "Estimates & Analysts"},
                   {"filings", "Filings"},
                   {"ownership", "Ownership & Short Interest"},
                   {"research", "Research"},
                   {"notes", "Notes"},
                   {"activity", "Transaction History"},
                   {"key_stats", "Key Statistics"},
                   {"about", "About"}}),
          "security.modules", "Security modules", "security.modules"};
}

// Ids are unique only within a surface: "beta" is a header stat here and also a performance
// metric, so an id has to be read together with its surface key.
CatalogSurface key_stat_options() {
  return {options({{"mkt_cap", "Mkt Cap"},
                   {"pe", "P/E"},
                   {"eps", "EPS"},
                   {"div_yield", "Div Yield"},
                   {"fwd_pe", "Fwd P/E"},
                   {"ev_ebitda", "EV/EBITDA"},
                   {"ebitda_ttm", "EBITDA (TTM)"},
                   {"revenue_ttm", "Revenue (TTM)"},
                   {"profit_margin", "Profit Margin"},
                   {"roe", "ROE"},
                   {"beta", "Beta"},
                   {"week52_range", "52-wk Range"},
                   {"avg_volume", "Avg Volume"},
                   {"shares_out", "Shares Out"},
                   {"open", "Open"},
                   {"prev_close", "Prev Close"},
                   {"day_range", "Day Range"}}),
          "security.header", "Security header stats", "security.header_stats"};
}

std::vector<CatalogSurface> build_catalog() {
  std::vector<CatalogSurface> out;
  out.push_back(holdings_metric_options());
  out.push_back(performance_metric_options());
  out.push_back(security_module_options());
  out.push_back(key_stat_options());
  // Tag detail has no function of its own, so its list is written out here.
  out.push_back({options({{"earnings", "Upcoming Earnings"},
                          {"heat", "Day Change"},
                          {"compare", "Performance"},
                          {"comps", "Peer Comparison"},
                          {"exposure", "Exposure"},
                          {"members", "Members"},
                          {"activity", "Transaction History"},
                          {"research", "Research"},
                          {"notes", "Notes"}}),
                 "tag_detail.modules", "Tag detail modules", "tag_detail.modules"});
  return out;
}

// Takes the surface key and not the preference key: "security.header" finds a list, while
// "security.header_stats" gives none. A surface added to build_catalog needs a line here as well,
// or items_for_surface treats its key as unknown.
std::optional<std::vector<data::config::MetricPref>> default_items(std::string_view key) {
  if (key == "overview.metrics") return window::default_overview_metric_prefs();
  if (key == "performance.metrics") return window::default_performance_metric_prefs();
  if (key == "security.modules") return window::default_security_modules();
  if (key == "security.header") return window::default_security_header_stats();
  if (key == "tag_detail.modules") return window::default_tag_detail_modules();
  return std::nullopt;
}

// Ids without a readable number are skipped and the letters are ignored, so "w250" and "a250"
// count the same. With "w7" and "a250" the result is 251. With "w7" alone it is 100, because 8 is
// below the floor, and an empty list gives 100 too.
uint64_t next_widget_number(const std::vector<std::string>& used) {
  std::optional<uint64_t> largest;
  for (const auto& id : used)
    if (auto n = id_number(id); n && (!largest || *n > *largest)) largest = n;
  uint64_t next = 100;
  if (largest) next = *largest == std::numeric_limits<uint64_t>::max() ? *largest : *largest + 1;
  return std::max<uint64_t>(next, 100);
}

namespace {
// Each entry checked against the catalog, in order; what survives, possibly nothing.
std::vector<data::config::WidgetPref> resolve_entries(std::vector<data::config::WidgetPref> saved) {
  std::vector<data::config::WidgetPref> out;
  // The views point at ids in the static card table and not at w.kind, whose widget is moved away
  // at the end of each turn.
  std::set<std::string_view> seen_kinds;
  // Holds the ids accepted so far, so a clash is settled in favour of the earlier widget.
  std::vector<std::string> used;
  for (auto& w : saved) {
    const CardSpec* card = card_by_id(w.kind);
    // An unknown kind is dropped before anything else, since each later step needs its card.
    if (!card) continue;
    // The flag is tested first, so kinds that allow several cards never enter the set. For the
    // others insert fails the second time, and the first saved card wins.
    if (!card->multiple && !seen_kinds.insert(card->id).second) continue;
    // A performance card saved at size S becomes M, the first size that kind offers.
    if (std::find(card->sizes.begin(), card->sizes.end(), w.size) == card->sizes.end())
      w.size = card->sizes.front();
    // try_emplace leaves an existing key alone, so the user's values win and only gaps are filled.
    // Saved keys that the kind does not have are kept, and saved values are not compared with the
    // choices.
    for (auto& [key, value] : default_card_options(card->id)) w.options.try_emplace(key, std::move(value));
    // With "w100" saved twice, the second one becomes "w101". If a later widget was saved as
    // "w101", it now clashes in turn and becomes "w102".
    if (w.id.empty() || std::find(used.begin(), used.end(), w.id) != used.end())
      w.id = std::string("w").append(std::to_string(next_widget_number(used)));
    // Recorded once the id is final and before the next line moves the widget away.
    used.push_back(w.id);
    out.push_back(std::move(w));
  }
  return out;
}
}  // namespace

std::vector<data::config::WidgetPref> resolve_layout(std::vector<data::config::WidgetPref> saved) {
  // The result is empty both for an empty layout and for one in which no kind is known, and the
  // two are treated alike.
  std::vector<data::config::WidgetPref> out = resolve_entries(std::move(saved));
  // The fallback is completed the same way, so its cards carry every option too.
  if (out.empty()) return resolve_entries(window::default_overview_layout("Default"));
  return out;
}

}  // namespace vek::app::catalog
