/*
 * Builds the demo's notes, chart workspaces and saved views from constants compiled into the
 * program. Notes are views over static text and arrays, while workspaces and saved views are
 * assembled as new values on each call. Charts are built in layers: small helpers mint and style a
 * drawing, make_pane and bar_anchor supply panes and anchors, and one function per workspace joins
 * them. Indicator specs and decimals are parsed on the way, and one that does not parse ends the
 * process instead of returning an error.
 */
#include "data/demo/research.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/saved_view.h"
#include "data/demo/dataset.h"

namespace vek::data::demo {

namespace research_detail {
namespace {

using core::Drawing;
using core::IndicatorTarget;
using core::LineDash;

// Stops the process when a constant written here does not parse. Callers have no error path, and
// because this never returns they may dereference the parsed value straight after the check.
[[noreturn]] void defect(const char* invariant) {
  std::fprintf(stderr, "demo research: %s\n", invariant);
  std::abort();
}

// These arrays sit at namespace scope because a DemoNote holds spans and does not own its lists.
// An array local to build_notes would be gone by the time a note is read.
constexpr std::string_view kNvda[] = {"NVDA"};
constexpr std::string_view kMu[] = {"MU"};
constexpr std::string_view kVz[] = {"VZ"};
constexpr std::string_view kSmciNvda[] = {"SMCI", "NVDA"};
constexpr std::string_view kBac[] = {"BAC"};
constexpr std::string_view kAiTag[] = {"AI"};
constexpr std::string_view kAiSemis[] = {"AI", "Semiconductors"};
constexpr std::string_view kKorvane[] = {"Korvane"};
// These names have to match the seeded tag names exactly, case included: note_links looks them up
// by exact key and drops a name it does not find, without an error.
constexpr std::string_view kReviewTags[] = {"AI", "Semiconductors", "Core Index"};

constexpr std::string_view kStartingBody =
    "Opening NVDA after the 2022 drawdown. The thesis is that accelerated compute becomes the default way "
    "to train large models, and that data-centre revenue outgrows gaming within two or three years.\n\n"
    "Starting small in the Roth and adding on evidence, not on price: guidance, data-centre growth and the "
    "cloud providers' capex plans, each quarter.";
constexpr std::string_view kMemoryBody =
    "Every accelerator needs high-bandwidth memory beside it, and there are three suppliers worldwide. MU is "
    "the cheap way to own that constraint while the market still prices it as a commodity chip maker.\n\n"
    "Risks: memory is cyclical and pricing can turn within one fiscal quarter. Each quarter, I watch HBM "
    "share, inventory days and capex plans.";
constexpr std::string_view kVzBody =
    "Thesis was a cheap dividend with a stabilizing subscriber base. It failed: subscribers kept leaving, "
    "the "
    "price increases did not stick and the debt load ate up the free cash flow.\n\n"
    "Loss booked and the proceeds moved to the AI sleeve. The lesson, once more: a high yield is not a "
    "thesis.";
constexpr std::string_view kSmciBody =
    "Up more than 3x in seven months on server assembly margins that were never going to hold.\n\n"
    "Margins compress while the multiple expands, and that seldom ends well for longs. The proceeds funded "
    "the September NVDA add.";
constexpr std::string_view kTrimNvdaBody =
    "The position had grown past a quarter of the Roth on its own. Nothing in the thesis has changed since "
    "then; only the weight has.\n\n"
    "Sold 30 shares to get back inside the sizing rule and kept the other 220. The rule stands: no single "
    "name above 20% of an account.";
constexpr std::string_view kTrimBacBody =
    "Rate cuts compress net interest income from here, and the position was the largest financial exposure "
    "in the taxable account. Sold 100, kept the remaining 500.";
constexpr std::string_view kReviewBody =
    "Where things stand at the start of the year. The portfolio is up well past its contributions, but the "
    "gains are not spread evenly at all.\n\n"
    "The AI sleeve carries the portfolio and semiconductors are now the largest sector. NVDA, MU, AMD, AVGO "
    "and TSM are all levered to one single capex cycle.\n\n"
    "Plan: leave the value core untouched, send all new contributions to the index sleeve, and make no "
    "semiconductor adds unless a watch-list name becomes cheap enough.";

// Each row follows DemoNote's field order: title, body, color, tickers, tags, date. The first
// ticker also decides the scope in note_scope, so the SMCI sale, listed as SMCI then NVDA, is
// scoped to SMCI and linked to both. The review has no tickers and therefore gets portfolio scope.
std::vector<DemoNote> build_notes() {
  using C = core::TagColor;
  return {
      {"Starting the AI sleeve", kStartingBody, C::Blue, kNvda, kAiTag, demo_date(2022, 11, 4)},
      {"Memory is the second-order AI trade", kMemoryBody, C::Purple, kMu, kAiSemis, demo_date(2023, 2, 14)},
      {"Exited VZ at a loss", kVzBody, C::Red, kVz, {}, demo_date(2023, 8, 15)},
      {"Sold SMCI into the melt-up", kSmciBody, C::Orange, kSmciNvda, {}, demo_date(2024, 3, 8)},
      {"Trimmed NVDA on concentration, not conviction", kTrimNvdaBody, C::Yellow, kNvda, kAiTag,
       demo_date(2025, 1, 27)},
      {"Trimmed BAC", kTrimBacBody, C::Teal, kBac, kKorvane, demo_date(2025, 6, 12)},
      {"2026 allocation review", kReviewBody, C::Green, {}, kReviewTags, demo_date(2026, 1, 14)},
  };
}

// Turns a short spec such as sma:50 into an indicator instance. The target is written after
// parsing, so whatever the parser set there is replaced by the caller's choice.
core::IndicatorInstance indicator(std::string_view spec, IndicatorTarget target) {
  auto parsed = core::indicator::parse_spec(spec);
  if (!parsed) defect("valid indicator spec");
  parsed->target = target;
  return std::move(*parsed);
}

// Decimals stay text until this parse, so a fraction such as 0.1 picks up no binary rounding on
// the way.
core::Decimal exact(std::string_view literal) {
  auto parsed = core::Decimal::parse(literal);
  if (!parsed) defect("valid decimal literal");
  return *parsed;
}

core::DrawingStyle style(std::string_view color, double width, LineDash dash) {
  return core::DrawingStyle{std::string(color), width, dash};
}

// Common start of the drawings: the kind, a freshly minted id and the style. Position fields keep
// their defaults here, and the wrappers below fill those their kind uses: from and to for two
// anchors, y for a horizontal line, at for a vertical line or text.
Drawing drawing(Drawing::Kind kind, core::DrawingStyle s) {
  Drawing d;
  d.kind = kind;
  d.id = core::DrawingId::mint();
  d.style = std::move(s);
  return d;
}

Drawing two_anchor(Drawing::Kind kind, core::BarAnchor from, core::BarAnchor to, core::DrawingStyle s) {
  Drawing d = drawing(kind, std::move(s));
  d.from = std::move(from);
  d.to = std::move(to);
  return d;
}

Drawing horizontal(std::string_view y, core::DrawingStyle s, bool locked = false) {
  Drawing d = drawing(Drawing::Kind::Horizontal, std::move(s));
  d.y = exact(y);
  d.locked = locked;
  return d;
}

Drawing vertical(core::BarAnchor at, core::DrawingStyle s) {
  Drawing d = drawing(Drawing::Kind::Vertical, std::move(s));
  d.at = std::move(at);
  return d;
}

Drawing text(core::BarAnchor at, std::string_view content, core::DrawingStyle s) {
  Drawing d = drawing(Drawing::Kind::Text, std::move(s));
  d.at = std::move(at);
  d.content = std::string(content);
  return d;
}

// The panes are taken over whole, so drawings have to be added to a pane before it is passed in.
// auto_named is false because the name is given explicitly.
core::ChartWorkspace workspace(std::string_view name, core::LayoutPreset layout, core::TimeRange::Kind range,
                               std::vector<core::Pane> panes) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId::mint();
  ws.name = std::string(name);
  ws.layout = layout;
  ws.interval = core::Interval{};  // daily
  ws.time_range = core::TimeRange{range, {}, {}};
  ws.panes = std::move(panes);
  ws.auto_named = false;
  return ws;
}

constexpr std::string_view kAiLeaders[] = {"NVDA", "MU", "AVGO", "AMD"};
constexpr std::string_view kSemisPane[] = {"NVDA", "MU", "AMD", "TSM", "AVGO"};
constexpr std::string_view kAapl[] = {"AAPL"};
constexpr std::string_view kKo[] = {"KO"};
constexpr std::string_view kAxp[] = {"AXP"};
constexpr std::string_view kSpy[] = {"SPY"};

core::PaneLayout cell(uint32_t row, uint32_t col) { return core::PaneLayout{row, col, 1, 1}; }

// Four tickers share one pane, normalized to percent so that prices of different size can be
// compared. The drawings are anchored to NVDA alone, and their anchors are given as prices, not
// percentages.
core::ChartWorkspace ai_leaders() {
  using CT = core::ChartType::Kind;
  core::Pane pane =
      make_pane(kAiLeaders, cell(0, 0), core::Normalize::Percent, CT::Line,
                {indicator("sma:50", IndicatorTarget::Main), indicator("rsi:14", IndicatorTarget::Separate)});
  pane.drawings.push_back(two_anchor(Drawing::Kind::Rect, bar_anchor("NVDA", 2025, 3, 3, "130"),
                                     bar_anchor("NVDA", 2025, 8, 1, "95"),
                                     style("#8B5CF6", 1.0, LineDash::Dashed)));
  pane.drawings.push_back(text(bar_anchor("NVDA", 2025, 3, 10, "134"), "Consolidation before the HBM cycle",
                               style("#8B5CF6", 1.0, LineDash::Solid)));
  return workspace("AI Leaders", core::LayoutPreset::Single, core::TimeRange::Kind::Year3, {std::move(pane)});
}

core::ChartWorkspace korvane_core() {
  using CT = core::ChartType::Kind;
  // One recipe for all four cells: absolute prices, candlesticks and a 200-period average. Each
  // call parses its own indicator, so the panes share no instance.
  auto candles = [](std::span<const std::string_view> ticker, core::PaneLayout at) {
    return make_pane(ticker, at, core::Normalize::Absolute, CT::Candlestick,
                     {indicator("sma:200", IndicatorTarget::Main)});
  };
  core::Pane aapl = candles(kAapl, cell(0, 0));
  aapl.drawings.push_back(horizontal("255", style("#EF4444", 1.0, LineDash::Dashed)));
  aapl.drawings.push_back(horizontal("185", style("#10B981", 1.0, LineDash::Dashed)));
  aapl.drawings.push_back(two_anchor(Drawing::Kind::TrendLine, bar_anchor("AAPL", 2023, 1, 6, "125"),
                                     bar_anchor("AAPL", 2026, 6, 1, "225"),
                                     style("#10B981", 1.5, LineDash::Solid)));
  return workspace(
      "Korvane Core", core::LayoutPreset::TwoByTwo, core::TimeRange::Kind::Year5,
      {std::move(aapl), candles(kBac, cell(0, 1)), candles(kKo, cell(1, 0)), candles(kAxp, cell(1, 1))});
}

core::ChartWorkspace semis_vs_market() {
  using CT = core::ChartType::Kind;
  core::Pane semis = make_pane(
      kSemisPane, cell(0, 0), core::Normalize::Percent, CT::Line,
      {indicator("ema:21", IndicatorTarget::Main), indicator("macd:12", IndicatorTarget::Separate)});
  // bar_anchor requires a price, so the marker passes 0; the date is what places a vertical line.
  semis.drawings.push_back(
      vertical(bar_anchor("NVDA", 2024, 6, 10, "0"), style("#F59E0B", 1.5, LineDash::Dashed)));
  semis.drawings.push_back(
      text(bar_anchor("NVDA", 2024, 6, 14, "0"), "10:1 split", style("#F59E0B", 1.0, LineDash::Solid)));
  core::Pane market = make_pane(kSpy, cell(1, 0), core::Normalize::Percent, CT::Line,
                                {indicator("sma:50", IndicatorTarget::Main)});
  return workspace("Semis vs Market", core::LayoutPreset::TwoVertical, core::TimeRange::Kind::Year3,
                   {std::move(semis), std::move(market)});
}

core::ChartWorkspace portfolio() {
  using CT = core::ChartType::Kind;
  // make_pane creates subjects only for tickers, so it gets an empty list and the portfolio
  // subject is added by hand. Without that push the pane would have no symbols.
  core::Pane pane = make_pane({}, cell(0, 0), core::Normalize::Absolute, CT::Area,
                              {indicator("dd", IndicatorTarget::Separate)});
  pane.symbols.push_back(core::PaneSubject{core::PaneSubject::Kind::Portfolio, {}});
  pane.drawings.push_back(horizontal("500000", style("#F59E0B", 1.0, LineDash::Dotted), true));
  pane.drawings.push_back(
      text(bar_anchor("", 2025, 3, 1, "505000"), "$500K", style("#F59E0B", 1.0, LineDash::Solid)));
  // The measurement runs from 185000 to 495000, a rise of 310000. These numbers are typed in and
  // are not derived from the seeded trades, so they stay as they are when the trades change.
  pane.drawings.push_back(two_anchor(Drawing::Kind::Measurement, bar_anchor("", 2022, 10, 14, "185000"),
                                     bar_anchor("", 2026, 6, 1, "495000"),
                                     style("#3B82F6", 1.5, LineDash::Solid)));
  return workspace("Portfolio", core::LayoutPreset::Single, core::TimeRange::Kind::All, {std::move(pane)});
}

// Packs one view. Filters and sort have to be set before serialize_spec, because the saved view
// carries the serialized form and later changes to spec would not reach it.
DemoView view(std::string_view id, std::string_view name, std::vector<std::string> asset_types,
              std::optional<std::string_view> weight_min, uint8_t direction, std::string_view mode,
              bool star) {
  core::SavedViewSpec spec;
  spec.filters.asset_types = std::move(asset_types);
  if (weight_min) spec.filters.weight_min = exact(*weight_min);
  spec.filters.direction = direction;
  spec.sort = core::SortSpec{"market_value", true};
  spec.view_mode = std::string(mode);
  const core::Instant at = demo_instant(demo_date(2026, 9, 1));
  views::SavedView v;
  v.id = std::string(id);
  v.scope = std::string(kViewScope);
  v.name = std::string(name);
  v.spec = core::saved_view::serialize_spec(spec);
  // The wish for a star travels beside the view in DemoView; the seeder acts on it in a second
  // pass.
  v.starred = false;
  v.created_at = at;
  v.updated_at = at;
  return DemoView{std::move(v), star};
}

}  // namespace
}  // namespace research_detail

std::span<const DemoNote> notes() {
  // Built on the first call and kept until the program ends, so the returned span stays valid. A
  // vector local to the call would leave it dangling.
  static const std::vector<DemoNote> all = research_detail::build_notes();
  return all;
}

std::vector<core::ChartWorkspace> workspaces() {
  namespace rd = research_detail;
  std::vector<core::ChartWorkspace> out;
  out.push_back(rd::ai_leaders());
  out.push_back(rd::korvane_core());
  out.push_back(rd::semis_vs_market());
  out.push_back(rd::portfolio());
  return out;
}

std::vector<DemoView> saved_views() {
  using research_detail::view;
  // View ids are fixed strings, unlike the minted workspace ids, so repeated calls name the same
  // views. Core Positions is the one with a minimum weight, 3, and Gainers the one with direction
  // 1.
  std::vector<DemoView> out;
  out.push_back(view("demo-view-all", "All Holdings", {}, std::nullopt, 0, "grouped", true));
  out.push_back(view("demo-view-core", "Core Positions", {}, "3", 0, "flat", false));
  out.push_back(view("demo-view-gainers", "Gainers", {}, std::nullopt, 1, "flat", false));
  out.push_back(view("demo-view-etf", "Index Sleeve", {"etf"}, std::nullopt, 0, "flat", false));
  return out;
}

// Symbols follow the order of the tickers, duplicates included, and an empty list gives a pane
// without symbols. The header declares this function, which is why the builders above can call it
// before its definition.
core::Pane make_pane(std::span<const std::string_view> tickers, core::PaneLayout cell,
                     core::Normalize normalize, core::ChartType::Kind chart_type,
                     std::vector<core::IndicatorInstance> indicators) {
  core::Pane pane;
  for (std::string_view t : tickers)
    pane.symbols.push_back(core::PaneSubject{core::PaneSubject::Kind::Ticker, security_id_of(t)});
  pane.chart_type = core::ChartType{chart_type, {}};
  pane.normalize = normalize;
  pane.layout = cell;
  pane.indicators = std::move(indicators);
  return pane;
}

core::BarAnchor bar_anchor(std::string_view ticker, int year, unsigned month, unsigned day,
                           std::string_view price) {
  return core::BarAnchor{security_id_of(ticker), demo_instant(demo_date(year, month, day)),
                         research_detail::exact(price)};
}

}  // namespace vek::data::demo
