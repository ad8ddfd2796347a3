#include "core/chart/workspace_toml.h"

#include <cmath>
#include <limits>
#include <span>
#include <sstream>

#include <toml++/toml.h>

#include "core/chart/toml_doc.h"

namespace vek::core::workspace_toml {

namespace workspace_toml_detail {
namespace {

// ---- writing -------------------------------------------------------------------------

toml_doc::Node range_node(const TimeRange& r) {
  if (!time_range::is_custom(r)) return toml_doc::string(time_range::name(r.kind));
  toml_doc::Node fields = toml_doc::table();
  toml_doc::add(fields, "from", toml_doc::string(format_date(r.from)));
  toml_doc::add(fields, "to", toml_doc::string(format_date(r.to)));
  toml_doc::Node t = toml_doc::table();
  toml_doc::add(t, "Custom", std::move(fields));
  return t;
}

toml_doc::Node interval_node(const Interval& i) {
  if (i.kind == Interval::Kind::Daily) return toml_doc::string("Daily");
  toml_doc::Node t = toml_doc::table();
  toml_doc::add(t, "Intraday", toml_doc::string(time_range::name(i.intraday)));
  return t;
}

toml_doc::Node subject_node(const PaneSubject& s) {
  if (s.kind == PaneSubject::Kind::Portfolio) return toml_doc::string("Portfolio");
  toml_doc::Node t = toml_doc::table();
  toml_doc::add(t, std::string(workspace::name(s.kind)), toml_doc::string(s.text));
  return t;
}

toml_doc::Node chart_type_node(const ChartType& c) {
  if (c.kind != ChartType::Kind::Baseline) return toml_doc::string(workspace::name(c.kind));
  toml_doc::Node anchor;
  switch (c.anchor.kind) {
    case BaselineAnchor::Kind::RangeStart:
    case BaselineAnchor::Kind::FirstBar: anchor = toml_doc::string(workspace::name(c.anchor.kind)); break;
    case BaselineAnchor::Kind::ExactDate:
      anchor = toml_doc::table();
      toml_doc::add(anchor, "ExactDate", toml_doc::string(format_date(c.anchor.date)));
      break;
    case BaselineAnchor::Kind::Value:
      anchor = toml_doc::table();
      toml_doc::add(anchor, "Value", toml_doc::string(c.anchor.value.to_string()));
      break;
  }
  toml_doc::Node fields = toml_doc::table();
  toml_doc::add(fields, "anchor", std::move(anchor));
  toml_doc::Node t = toml_doc::table();
  toml_doc::add(t, "Baseline", std::move(fields));
  return t;
}

toml_doc::Node indicator_node(const IndicatorInstance& ind) {
  toml_doc::Node t = toml_doc::table();
  toml_doc::add(t, "kind", toml_doc::string(indicator::name(ind.kind)));
  toml_doc::Node& params = toml_doc::add(t, "params", toml_doc::table());
  for (const auto& [key, value] : ind.params) toml_doc::add(params, key, toml_doc::string(value));
  toml_doc::Node& style = toml_doc::add(t, "style", toml_doc::table());
  if (ind.style.color) toml_doc::add(style, "color", toml_doc::string(*ind.style.color));
  toml_doc::add(style, "width", toml_doc::floating(ind.style.width));
  toml_doc::add(style, "visible", toml_doc::boolean(ind.style.visible));
  toml_doc::add(t, "target", toml_doc::string(indicator::name(ind.target)));
  return t;
}

toml_doc::Node pane_node(const Pane& p) {
  toml_doc::Node t = toml_doc::table();
  toml_doc::Node& symbols = toml_doc::add(t, "symbols", toml_doc::array());
  for (const auto& s : p.symbols) toml_doc::push(symbols, subject_node(s));
  toml_doc::add(t, "chart_type", chart_type_node(p.chart_type));
  toml_doc::add(t, "normalize", toml_doc::string(workspace::name(p.normalize)));
  toml_doc::Node& layout = toml_doc::add(t, "layout", toml_doc::table());
  toml_doc::add(layout, "row", toml_doc::integer(p.layout.row));
  toml_doc::add(layout, "col", toml_doc::integer(p.layout.col));
  toml_doc::add(layout, "row_span", toml_doc::integer(p.layout.row_span));
  toml_doc::add(layout, "col_span", toml_doc::integer(p.layout.col_span));
  toml_doc::Node& indicators = toml_doc::add(t, "indicators", toml_doc::array());
  for (const auto& ind : p.indicators) toml_doc::push(indicators, indicator_node(ind));
  toml_doc::Node& drawings = toml_doc::add(t, "drawings", toml_doc::array());
  for (const auto& d : p.drawings) toml_doc::push(drawings, drawing::to_toml(d));
  toml_doc::add(t, "crosshair_synced", toml_doc::boolean(p.crosshair_synced));
  if (p.time_range) toml_doc::add(t, "time_range", range_node(*p.time_range));
  if (p.events != EventVisibility{}) {
    toml_doc::Node& ev = toml_doc::add(t, "events", toml_doc::table());
    const EventVisibility& e = p.events;
    toml_doc::add(ev, "enabled", toml_doc::boolean(e.enabled));
    toml_doc::add(ev, "trades", toml_doc::boolean(e.trades));
    toml_doc::add(ev, "dividends", toml_doc::boolean(e.dividends));
    toml_doc::add(ev, "earnings", toml_doc::boolean(e.earnings));
    toml_doc::add(ev, "splits", toml_doc::boolean(e.splits));
    toml_doc::add(ev, "notes", toml_doc::boolean(e.notes));
    toml_doc::add(ev, "filings", toml_doc::boolean(e.filings));
  }
  return t;
}

// Splits are 32-bit; they are written as the 64-bit value they widen to.
void add_split(toml_doc::Node& t, const char* key, const std::optional<float>& v) {
  if (v) toml_doc::add(t, key, toml_doc::floating(static_cast<double>(*v)));
}

// ---- reading -------------------------------------------------------------------------

struct ReadError {
  std::string message;
  const toml::node* where = nullptr;  // the value at fault, when known
};

template <class T>
using Read = Result<T, ReadError>;

Err<ReadError> fail(std::string message, const toml::node& where) {
  return Err(ReadError{std::move(message), &where});
}

std::string backticked(std::string_view s) { return "`" + std::string(s) + "`"; }

// How a value is named in an invalid-type message.
std::string describe(const toml::node& n) {
  if (const auto* s = n.as_string()) return "string \"" + s->get() + "\"";
  if (const auto* i = n.as_integer()) return "integer `" + std::to_string(i->get()) + "`";
  if (const auto* f = n.as_floating_point()) return "floating point `" + toml_doc::float_text(f->get()) + "`";
  if (const auto* b = n.as_boolean()) return std::string("boolean `") + (b->get() ? "true" : "false") + "`";
  if (n.is_table()) return "map";
  if (n.is_array()) return "sequence";
  return "datetime";
}

Err<ReadError> wrong_type(const toml::node& n, std::string_view expected) {
  return fail("invalid type: " + describe(n) + ", expected " + std::string(expected), n);
}

Read<std::string> read_string(const toml::node& n) {
  if (const auto* s = n.as_string()) return s->get();
  return wrong_type(n, "a string");
}

Read<bool> read_bool(const toml::node& n) {
  if (const auto* b = n.as_boolean()) return b->get();
  return wrong_type(n, "a boolean");
}

Read<uint32_t> read_u32(const toml::node& n) {
  const auto* i = n.as_integer();
  if (!i) return wrong_type(n, "u32");
  const int64_t v = i->get();
  if (v < 0 || v > int64_t{std::numeric_limits<uint32_t>::max()})
    return fail("invalid value: integer `" + std::to_string(v) + "`, expected u32", n);
  return static_cast<uint32_t>(v);
}

Read<double> read_f64(const toml::node& n) {
  if (const auto* f = n.as_floating_point()) return f->get();
  if (const auto* i = n.as_integer()) return static_cast<double>(i->get());
  return wrong_type(n, "f64");
}

Read<float> read_f32(const toml::node& n) {
  if (const auto* f = n.as_floating_point()) return static_cast<float>(f->get());
  if (const auto* i = n.as_integer()) return static_cast<float>(i->get());
  return wrong_type(n, "f32");
}

Read<Decimal> read_decimal(const toml::node& n) {
  if (const auto* s = n.as_string()) {
    auto d = Decimal::parse(s->get());
    if (!d) return fail("invalid value: string \"" + s->get() + "\", expected a Decimal", n);
    return *d;
  }
  if (const auto* i = n.as_integer()) return Decimal(i->get());
  if (const auto* f = n.as_floating_point()) {
    if (auto d = Decimal::from_double_shortest(f->get())) return *d;
    return fail("invalid value: " + describe(n) + ", expected a Decimal", n);
  }
  return wrong_type(n, "a Decimal");
}

Read<Date> read_date(const toml::node& n) {
  const auto* s = n.as_string();
  if (!s) return wrong_type(n, "a date");
  auto d = parse_date(s->get());
  if (!d) return fail("input contains invalid characters: " + s->get(), n);
  return *d;
}

Read<Instant> read_instant(const toml::node& n) {
  const auto* s = n.as_string();
  if (!s) return wrong_type(n, "an RFC 3339 date-time");
  auto t = parse_rfc3339(s->get());
  if (!t) return fail("invalid date-time " + s->get() + ": " + t.error().message, n);
  return *t;
}

// The fields of a record, from a table by key or from an array by position.
class Fields {
 public:
  static Read<Fields> of(const toml::node& n, std::string record, std::span<const std::string_view> names,
                         bool array_allowed = true) {
    Fields f(n, std::move(record), names);
    if (const auto* t = n.as_table()) {
      for (size_t i = 0; i < names.size(); ++i) f.nodes_[i] = t->get(names[i]);
      return f;
    }
    const auto* a = n.as_array();
    if (!a || !array_allowed) return wrong_type(n, f.record_);
    if (a->size() > names.size()) return f.length_error(a->size());
    f.array_len_ = a->size();
    f.is_array_ = true;
    for (size_t i = 0; i < a->size(); ++i) f.nodes_[i] = a->get(i);
    return f;
  }

  const toml::node* at(size_t i) const { return nodes_[i]; }

  // The first of the given required fields that is absent, as an error.
  Read<Unit> require(std::initializer_list<size_t> required) const {
    for (size_t i : required) {
      if (nodes_[i]) continue;
      if (is_array_) return length_error(array_len_);
      return fail("missing field " + backticked(names_[i]), *node_);
    }
    return Unit{};
  }

  // Reads a present field into `out`; an absent one keeps what `out` holds.
  template <class T, class ReadFn>
  Read<Unit> read(size_t i, T& out, ReadFn&& read_fn) const {
    if (!nodes_[i]) return Unit{};
    VEK_TRY(out, read_fn(*nodes_[i]));
    return Unit{};
  }

 private:
  Fields(const toml::node& n, std::string record, std::span<const std::string_view> names)
      : node_(&n), record_(std::move(record)), names_(names), nodes_(names.size(), nullptr) {}

  Err<ReadError> length_error(size_t len) const {
    const size_t count = names_.size();
    return fail("invalid length " + std::to_string(len) + ", expected " + record_ + " with " +
                    std::to_string(count) + (count == 1 ? " element" : " elements"),
                *node_);
  }

  const toml::node* node_;
  std::string record_;
  std::span<const std::string_view> names_;
  std::vector<const toml::node*> nodes_;
  size_t array_len_ = 0;
  bool is_array_ = false;
};

std::string expected_names(std::span<const std::string_view> names) {
  if (names.size() == 1) return "expected " + backticked(names[0]);
  if (names.size() == 2) return "expected " + backticked(names[0]) + " or " + backticked(names[1]);
  std::string out = "expected one of ";
  for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + backticked(names[i]);
  return out;
}

// An externally tagged enumeration value: the accepted name's index and the variant's
// data (none for the string form).
struct Tagged {
  size_t index = 0;
  const toml::node* data = nullptr;
};

Read<Tagged> read_tagged(const toml::node& n, std::span<const std::string_view> names) {
  auto find = [&](std::string_view name, const toml::node& where) -> Read<size_t> {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    return fail("unknown variant " + backticked(name) + ", " + expected_names(names), where);
  };
  if (const auto* s = n.as_string()) {
    VEK_TRY(size_t i, find(s->get(), n));
    return Tagged{i, nullptr};
  }
  if (const auto* t = n.as_table()) {
    if (t->size() != 1)
      return fail(t->empty() ? "wanted exactly 1 element, found 0 elements"
                             : "wanted exactly 1 element, more than 1 element",
                  n);
    const auto first = t->cbegin();  // its entry lives in the iterator
    const auto& [key, value] = *first;
    VEK_TRY(size_t i, find(key.str(), n));
    return Tagged{i, &value};
  }
  return fail("wanted string or table", n);
}

// A variant without data: the string form, or an empty table or array as its value.
Read<Unit> unit_data(const Tagged& t) {
  if (!t.data) return Unit{};
  if (const auto* tb = t.data->as_table(); tb && tb->empty()) return Unit{};
  if (const auto* a = t.data->as_array(); a && a->empty()) return Unit{};
  return wrong_type(*t.data, "unit variant");
}

// A variant with data given as a bare name.
Read<const toml::node*> variant_data(const Tagged& t, const toml::node& n, std::string_view shape) {
  if (!t.data) return fail("invalid type: unit variant, expected " + std::string(shape) + " variant", n);
  return t.data;
}

template <class E, size_t N>
Read<E> read_unit_enum(const toml::node& n, const std::array<std::string_view, N>& names) {
  VEK_TRY(Tagged t, read_tagged(n, names));
  VEK_TRY(unit_data(t));
  return static_cast<E>(t.index);
}

constexpr std::array<std::string_view, 5> kPresetNames = {"Single", "TwoHorizontal", "TwoVertical", "Three",
                                                          "TwoByTwo"};
constexpr std::array<std::string_view, 3> kNormalizeNames = {"Absolute", "Percent", "LogScale"};
constexpr std::array<std::string_view, 8> kChartTypeNames = {
    "Line", "Candlestick", "Area", "Bar", "OHLC", "HollowCandlestick", "Baseline", "LogLine"};
constexpr std::array<std::string_view, 4> kAnchorNames = {"RangeStart", "FirstBar", "ExactDate", "Value"};
constexpr std::array<std::string_view, 5> kSubjectNames = {"Ticker", "Account", "Portfolio", "Tag",
                                                           "Watchlist"};
constexpr std::array<std::string_view, 2> kIntervalNames = {"Daily", "Intraday"};
constexpr std::array<std::string_view, 4> kIntradayNames = {"OneMinute", "FiveMinute", "FifteenMinute",
                                                            "OneHour"};
constexpr std::array<std::string_view, 11> kRangeNames = {
    "Day1", "Day5", "Month1", "Month3", "Month6", "Ytd", "Year1", "Year3", "Year5", "All", "Custom"};
constexpr std::array<std::string_view, 12> kIndicatorNames = {"Sma",
                                                              "Ema",
                                                              "Wma",
                                                              "Vwap",
                                                              "Rsi",
                                                              "Macd",
                                                              "BollingerBands",
                                                              "Atr",
                                                              "VolumeMa",
                                                              "Obv",
                                                              "Drawdown",
                                                              "RollingCorrelation"};
constexpr std::array<std::string_view, 2> kTargetNames = {"Main", "Separate"};
constexpr std::array<std::string_view, 3> kDashNames = {"Solid", "Dashed", "Dotted"};
constexpr std::array<std::string_view, 8> kDrawingNames = {
    "TrendLine", "Horizontal", "Vertical", "Rect", "ParallelChannel", "Fib", "Text", "Measurement"};

Read<TimeRange> read_time_range(const toml::node& n) {
  VEK_TRY(Tagged t, read_tagged(n, kRangeNames));
  TimeRange r{static_cast<TimeRange::Kind>(t.index)};
  if (!time_range::is_custom(r)) {
    VEK_TRY(unit_data(t));
    return r;
  }
  VEK_TRY(const toml::node* data, variant_data(t, n, "struct"));
  static constexpr std::array<std::string_view, 2> kNames = {"from", "to"};
  VEK_TRY(Fields f, Fields::of(*data, "struct variant TimeRange::Custom", kNames));
  VEK_TRY(f.read(0, r.from, read_date));
  VEK_TRY(f.read(1, r.to, read_date));
  VEK_TRY(f.require({0, 1}));
  return r;
}

Read<Interval> read_interval(const toml::node& n) {
  VEK_TRY(Tagged t, read_tagged(n, kIntervalNames));
  if (t.index == 0) {
    VEK_TRY(unit_data(t));
    return Interval{};
  }
  VEK_TRY(const toml::node* data, variant_data(t, n, "newtype"));
  VEK_TRY(auto intraday, read_unit_enum<IntradayInterval>(*data, kIntradayNames));
  return Interval{Interval::Kind::Intraday, intraday};
}

Read<BaselineAnchor> read_anchor(const toml::node& n) {
  VEK_TRY(Tagged t, read_tagged(n, kAnchorNames));
  BaselineAnchor a;
  a.kind = static_cast<BaselineAnchor::Kind>(t.index);
  if (a.kind == BaselineAnchor::Kind::RangeStart || a.kind == BaselineAnchor::Kind::FirstBar) {
    VEK_TRY(unit_data(t));
    return a;
  }
  VEK_TRY(const toml::node* data, variant_data(t, n, "newtype"));
  if (a.kind == BaselineAnchor::Kind::ExactDate) {
    VEK_TRY(a.date, read_date(*data));
  } else {
    VEK_TRY(a.value, read_decimal(*data));
  }
  return a;
}

Read<ChartType> read_chart_type(const toml::node& n) {
  VEK_TRY(Tagged t, read_tagged(n, kChartTypeNames));
  ChartType c;
  c.kind = static_cast<ChartType::Kind>(t.index);
  if (c.kind != ChartType::Kind::Baseline) {
    VEK_TRY(unit_data(t));
    return c;
  }
  VEK_TRY(const toml::node* data, variant_data(t, n, "struct"));
  static constexpr std::array<std::string_view, 1> kNames = {"anchor"};
  VEK_TRY(Fields f, Fields::of(*data, "struct variant ChartType::Baseline", kNames));
  VEK_TRY(f.read(0, c.anchor, read_anchor));
  VEK_TRY(f.require({0}));
  return c;
}

Read<PaneSubject> read_subject(const toml::node& n) {
  VEK_TRY(Tagged t, read_tagged(n, kSubjectNames));
  PaneSubject s;
  s.kind = t.index == 4 ? PaneSubject::Kind::Tag : static_cast<PaneSubject::Kind>(t.index);
  if (s.kind == PaneSubject::Kind::Portfolio) {
    VEK_TRY(unit_data(t));
    return s;
  }
  VEK_TRY(const toml::node* data, variant_data(t, n, "newtype"));
  VEK_TRY(s.text, read_string(*data));
  return s;
}

Read<PaneLayout> read_pane_layout(const toml::node& n) {
  static constexpr std::array<std::string_view, 4> kNames = {"row", "col", "row_span", "col_span"};
  VEK_TRY(Fields f, Fields::of(n, "struct PaneLayout", kNames));
  PaneLayout l;
  VEK_TRY(f.read(0, l.row, read_u32));
  VEK_TRY(f.read(1, l.col, read_u32));
  VEK_TRY(f.read(2, l.row_span, read_u32));
  VEK_TRY(f.read(3, l.col_span, read_u32));
  VEK_TRY(f.require({0, 1, 2, 3}));
  return l;
}

Read<LayoutSplits> read_splits(const toml::node& n) {
  static constexpr std::array<std::string_view, 3> kNames = {"vertical", "horizontal", "right_horizontal"};
  VEK_TRY(Fields f, Fields::of(n, "struct LayoutSplits", kNames));
  LayoutSplits s;
  auto opt_f32 = [](const toml::node& v) -> Read<std::optional<float>> {
    VEK_TRY(float x, read_f32(v));
    return std::optional<float>(x);
  };
  VEK_TRY(f.read(0, s.vertical, opt_f32));
  VEK_TRY(f.read(1, s.horizontal, opt_f32));
  VEK_TRY(f.read(2, s.right_horizontal, opt_f32));
  return s;
}

Read<EventVisibility> read_events(const toml::node& n) {
  static constexpr std::array<std::string_view, 7> kKeys = {"enabled", "trades", "dividends", "earnings",
                                                            "splits",  "notes",  "filings"};
  VEK_TRY(Fields f, Fields::of(n, "struct EventVisibility", kKeys));
  EventVisibility e;
  VEK_TRY(f.read(0, e.enabled, read_bool));
  VEK_TRY(f.read(1, e.trades, read_bool));
  VEK_TRY(f.read(2, e.dividends, read_bool));
  VEK_TRY(f.read(3, e.earnings, read_bool));
  VEK_TRY(f.read(4, e.splits, read_bool));
  VEK_TRY(f.read(5, e.notes, read_bool));
  VEK_TRY(f.read(6, e.filings, read_bool));
  VEK_TRY(f.require({1, 2, 3, 4, 5}));
  return e;
}

// The records read only inside the lenient lists: their reasons are never shown.

Read<IndicatorStyle> read_indicator_style(const toml::node& n) {
  static constexpr std::array<std::string_view, 3> kNames = {"color", "width", "visible"};
  VEK_TRY(Fields f, Fields::of(n, "struct IndicatorStyle", kNames));
  IndicatorStyle s;
  auto opt_string = [](const toml::node& v) -> Read<std::optional<std::string>> {
    VEK_TRY(std::string x, read_string(v));
    return std::optional<std::string>(std::move(x));
  };
  VEK_TRY(f.read(0, s.color, opt_string));
  VEK_TRY(f.read(1, s.width, read_f64));
  VEK_TRY(f.read(2, s.visible, read_bool));
  VEK_TRY(f.require({1, 2}));
  return s;
}

Read<std::map<std::string, std::string>> read_params(const toml::node& n) {
  const auto* t = n.as_table();
  if (!t) return wrong_type(n, "a map");
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : *t) {
    VEK_TRY(std::string v, read_string(value));
    out.emplace(std::string(key.str()), std::move(v));
  }
  return out;
}

Read<IndicatorInstance> read_indicator(const toml::node& n) {
  static constexpr std::array<std::string_view, 4> kNames = {"kind", "params", "style", "target"};
  VEK_TRY(Fields f, Fields::of(n, "struct IndicatorInstance", kNames));
  IndicatorInstance ind;
  VEK_TRY(f.read(0, ind.kind,
                 [](const toml::node& v) { return read_unit_enum<IndicatorKind>(v, kIndicatorNames); }));
  VEK_TRY(f.read(1, ind.params, read_params));
  VEK_TRY(f.read(2, ind.style, read_indicator_style));
  VEK_TRY(f.read(3, ind.target,
                 [](const toml::node& v) { return read_unit_enum<IndicatorTarget>(v, kTargetNames); }));
  VEK_TRY(f.require({0, 1, 2, 3}));
  return ind;
}

Read<BarAnchor> read_bar_anchor(const toml::node& n) {
  static constexpr std::array<std::string_view, 3> kNames = {"security", "ts", "price"};
  VEK_TRY(Fields f, Fields::of(n, "struct BarAnchor", kNames));
  BarAnchor a;
  VEK_TRY(f.read(0, a.security, read_string));
  VEK_TRY(f.read(1, a.ts, read_instant));
  VEK_TRY(f.read(2, a.price, read_decimal));
  VEK_TRY(f.require({0, 1, 2}));
  return a;
}

Read<DrawingStyle> read_drawing_style(const toml::node& n) {
  static constexpr std::array<std::string_view, 3> kNames = {"color", "width", "dash"};
  VEK_TRY(Fields f, Fields::of(n, "struct DrawingStyle", kNames));
  DrawingStyle s;
  auto opt_string = [](const toml::node& v) -> Read<std::optional<std::string>> {
    VEK_TRY(std::string x, read_string(v));
    return std::optional<std::string>(std::move(x));
  };
  auto dash = [](const toml::node& v) -> Read<LineDash> {
    VEK_TRY(std::string name, read_string(v));
    for (size_t i = 0; i < kDashNames.size(); ++i) {
      if (kDashNames[i] == name) return static_cast<LineDash>(i);
    }
    return fail("unknown variant " + backticked(name) + ", " + expected_names(kDashNames), v);
  };
  VEK_TRY(f.read(0, s.color, opt_string));
  VEK_TRY(f.read(1, s.width, read_f64));
  VEK_TRY(f.read(2, s.dash, dash));
  VEK_TRY(f.require({1, 2}));
  return s;
}

Read<std::vector<Decimal>> read_levels(const toml::node& n) {
  const auto* a = n.as_array();
  if (!a) return wrong_type(n, "a sequence");
  std::vector<Decimal> out;
  for (const auto& item : *a) {
    VEK_TRY(Decimal d, read_decimal(item));
    out.push_back(d);
  }
  return out;
}

Read<Drawing> read_drawing(const toml::node& n) {
  using K = Drawing::Kind;
  const auto* outer = n.as_table();
  if (!outer || outer->size() != 1) return fail("not a drawing", n);
  const auto first = outer->cbegin();  // its entry lives in the iterator
  const auto& [key, value] = *first;
  Drawing d;
  size_t kind = kDrawingNames.size();
  for (size_t i = 0; i < kDrawingNames.size(); ++i) {
    if (kDrawingNames[i] == key.str()) kind = i;
  }
  if (kind == kDrawingNames.size()) return fail("not a drawing", n);
  d.kind = static_cast<K>(kind);

  // The variant's keys in declaration order; the last two are the flags.
  std::vector<std::string_view> names = {"id"};
  if (drawing::has_from_to(d.kind)) names.insert(names.end(), {"from", "to"});
  if (drawing::has_at(d.kind)) names.push_back("at");
  if (d.kind == K::Horizontal) names.push_back("y");
  if (d.kind == K::ParallelChannel) names.push_back("width");
  if (d.kind == K::Fib) names.push_back("levels");
  if (d.kind == K::Text) names.push_back("content");
  names.insert(names.end(), {"style", "locked", "hidden"});
  const size_t n_fields = names.size();
  if (const auto* a = value.as_array(); a && a->size() < n_fields - 2) return fail("not a drawing", n);

  VEK_TRY(Fields f, Fields::of(value, "struct variant Drawing::" + std::string(key.str()), names));
  std::string id;
  VEK_TRY(f.read(0, id, read_string));
  size_t i = 1;
  if (drawing::has_from_to(d.kind)) {
    VEK_TRY(f.read(i++, d.from, read_bar_anchor));
    VEK_TRY(f.read(i++, d.to, read_bar_anchor));
  }
  if (drawing::has_at(d.kind)) VEK_TRY(f.read(i++, d.at, read_bar_anchor));
  if (d.kind == K::Horizontal) VEK_TRY(f.read(i++, d.y, read_decimal));
  if (d.kind == K::ParallelChannel) VEK_TRY(f.read(i++, d.width, read_decimal));
  if (d.kind == K::Fib) VEK_TRY(f.read(i++, d.levels, read_levels));
  if (d.kind == K::Text) VEK_TRY(f.read(i++, d.content, read_string));
  VEK_TRY(f.read(i, d.style, read_drawing_style));
  VEK_TRY(f.read(i + 1, d.locked, read_bool));
  VEK_TRY(f.read(i + 2, d.hidden, read_bool));
  for (size_t r = 1; r <= i; ++r) VEK_TRY(f.require({r}));
  d.id = f.at(0) ? DrawingId(std::move(id)) : DrawingId::mint();
  return d;
}

constexpr std::string_view kUntagged = "data did not match any variant of untagged enum Item";

Read<std::vector<IndicatorInstance>> read_indicators(const toml::node& n) {
  const auto* a = n.as_array();
  if (!a) return wrong_type(n, "a sequence");
  std::vector<IndicatorInstance> out;
  for (const auto& item : *a) {
    if (auto ind = read_indicator(item)) {
      out.push_back(std::move(*ind));
    } else if (const auto* s = item.as_string()) {
      if (auto parsed = indicator::parse_spec(s->get())) out.push_back(std::move(*parsed));
    } else {
      return fail(std::string(kUntagged), item);
    }
  }
  return out;
}

Read<std::vector<Drawing>> read_drawings(const toml::node& n) {
  const auto* a = n.as_array();
  if (!a) return wrong_type(n, "a sequence");
  std::vector<Drawing> out;
  for (const auto& item : *a) {
    if (auto d = read_drawing(item)) {
      out.push_back(std::move(*d));
    } else if (!item.is_string()) {
      return fail(std::string(kUntagged), item);
    }
  }
  return out;
}

template <class T, class ReadFn>
Read<std::vector<T>> read_list(const toml::node& n, ReadFn&& read_fn) {
  const auto* a = n.as_array();
  if (!a) return wrong_type(n, "a sequence");
  std::vector<T> out;
  for (const auto& item : *a) {
    VEK_TRY(T v, read_fn(item));
    out.push_back(std::move(v));
  }
  return out;
}

Read<Pane> read_pane(const toml::node& n) {
  static constexpr std::array<std::string_view, 9> kNames = {"symbols",          "chart_type", "normalize",
                                                             "layout",           "indicators", "drawings",
                                                             "crosshair_synced", "time_range", "events"};
  VEK_TRY(Fields f, Fields::of(n, "struct Pane", kNames));
  Pane p;
  VEK_TRY(f.read(0, p.symbols, [](const toml::node& v) { return read_list<PaneSubject>(v, read_subject); }));
  VEK_TRY(f.read(1, p.chart_type, read_chart_type));
  VEK_TRY(f.read(2, p.normalize,
                 [](const toml::node& v) { return read_unit_enum<Normalize>(v, kNormalizeNames); }));
  VEK_TRY(f.read(3, p.layout, read_pane_layout));
  VEK_TRY(f.read(4, p.indicators, read_indicators));
  VEK_TRY(f.read(5, p.drawings, read_drawings));
  VEK_TRY(f.read(6, p.crosshair_synced, read_bool));
  auto opt_range = [](const toml::node& v) -> Read<std::optional<TimeRange>> {
    VEK_TRY(TimeRange r, read_time_range(v));
    return std::optional<TimeRange>(r);
  };
  VEK_TRY(f.read(7, p.time_range, opt_range));
  VEK_TRY(f.read(8, p.events, read_events));
  VEK_TRY(f.require({0, 1, 2, 3}));
  return p;
}

Read<ChartWorkspace> read_workspace(const toml::node& n) {
  static constexpr std::array<std::string_view, 8> kNames = {"id",       "name",       "panes",  "time_range",
                                                             "interval", "auto_named", "layout", "splits"};
  VEK_TRY(Fields f, Fields::of(n, "struct ChartWorkspace", kNames, false));
  ChartWorkspace ws;
  std::string id;
  VEK_TRY(f.read(0, id, read_string));
  ws.id = WorkspaceId(std::move(id));
  VEK_TRY(f.read(1, ws.name, read_string));
  VEK_TRY(f.read(2, ws.panes, [](const toml::node& v) { return read_list<Pane>(v, read_pane); }));
  VEK_TRY(f.read(3, ws.time_range, read_time_range));
  VEK_TRY(f.read(4, ws.interval, read_interval));
  VEK_TRY(f.read(5, ws.auto_named, read_bool));
  VEK_TRY(f.read(6, ws.layout,
                 [](const toml::node& v) { return read_unit_enum<LayoutPreset>(v, kPresetNames); }));
  VEK_TRY(f.read(7, ws.splits, read_splits));
  VEK_TRY(f.require({0, 1, 2, 3, 4}));
  return ws;
}

// "TOML parse error at line L, column C", the line with carets under the span, then
// the message; the message alone where the place is not known.
std::string located(std::string_view text, const toml::source_region& where, std::string_view message) {
  const uint32_t line = where.begin.line;
  const uint32_t col = where.begin.column;
  if (line == 0 || col == 0) return std::string(message);
  size_t start = 0;
  for (uint32_t l = 1; l < line && start != std::string_view::npos; ++l) {
    start = text.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  std::string_view excerpt;
  if (start != std::string_view::npos && start <= text.size()) {
    excerpt = text.substr(start);
    excerpt = excerpt.substr(0, excerpt.find('\n'));
    if (!excerpt.empty() && excerpt.back() == '\r') excerpt.remove_suffix(1);
  }
  size_t carets = 1;
  if (where.end.line == line && where.end.column > col) carets = where.end.column - col;
  const std::string num = std::to_string(line);
  const std::string pad(num.size(), ' ');
  std::ostringstream out;
  out << "TOML parse error at line " << line << ", column " << col << "\n"
      << pad << " |\n"
      << num << " | " << excerpt << "\n"
      << pad << " | " << std::string(col - 1, ' ') << std::string(carets, '^') << "\n"
      << message << "\n";
  return out.str();
}

}  // namespace
}  // namespace workspace_toml_detail

Result<std::string, DocumentError> write(const ChartWorkspace& ws) {
  using namespace workspace_toml_detail;
  toml_doc::Node root = toml_doc::table();
  toml_doc::add(root, "id", toml_doc::string(ws.id.str()));
  toml_doc::add(root, "name", toml_doc::string(ws.name));
  toml_doc::Node& panes = toml_doc::add(root, "panes", toml_doc::array());
  for (const auto& p : ws.panes) toml_doc::push(panes, pane_node(p));
  toml_doc::add(root, "time_range", range_node(ws.time_range));
  toml_doc::add(root, "interval", interval_node(ws.interval));
  toml_doc::add(root, "auto_named", toml_doc::boolean(ws.auto_named));
  toml_doc::add(root, "layout", toml_doc::string(workspace::name(ws.layout)));
  if (ws.splits != LayoutSplits{}) {
    toml_doc::Node& splits = toml_doc::add(root, "splits", toml_doc::table());
    add_split(splits, "vertical", ws.splits.vertical);
    add_split(splits, "horizontal", ws.splits.horizontal);
    add_split(splits, "right_horizontal", ws.splits.right_horizontal);
  }
  return toml_doc::print(root);
}

Result<ChartWorkspace, DocumentError> parse(std::string_view text) {
  using namespace workspace_toml_detail;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& e) {
    return Err(DocumentError{located(text, e.source(), e.description())});
  }
  auto ws = read_workspace(root);
  if (!ws) {
    const ReadError& e = ws.error();
    if (!e.where) return Err(DocumentError{e.message});
    return Err(DocumentError{located(text, e.where->source(), e.message)});
  }
  return std::move(ws).value();
}

}  // namespace vek::core::workspace_toml
