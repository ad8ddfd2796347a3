/*
 * Checks how chart workspaces are stored as TOML and read back, how time ranges turn into start
 * and end times, and how a workspace gets its automatic name. The TOML tests go through two
 * helpers, written and parsed, which call workspace_toml and record a failure if it returns an
 * error. One sample exists both as an object and as exact text, a hand-written variant must read
 * to nearly the same object, and seeded random workspaces must survive the trip unchanged. The
 * time range tests set a time zone before asking for dates, since ranges follow calendar days in
 * that zone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/chart/drawing.h"
#include "core/chart/time_range.h"
#include "core/chart/workspace.h"
#include "core/chart/workspace_toml.h"
#include "time_helpers.h"

namespace vek::core {
namespace {

using time_testing::ymd;
using namespace std::chrono_literals;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

// The two-pane sample: candlesticks of two tickers with an SMA and a dashed line over a
// baseline chart of the portfolio in percent with a range of its own.
ChartWorkspace sample_workspace() {
  ChartWorkspace ws;
  ws.id = WorkspaceId("ws-1718035200000000000-3");
  ws.name = "Unnamed workspace";
  ws.time_range = TimeRange{TimeRange::Kind::Year1};
  ws.layout = LayoutPreset::TwoVertical;
  // 0.6 has no exact float form. The text therefore shows 0.6000000238418579, the float's value
  // printed with double precision, and reading it must give the same float back.
  ws.splits.horizontal = 0.6f;

  Pane top;
  top.symbols = {{PaneSubject::Kind::Ticker, "AAPL"}, {PaneSubject::Kind::Ticker, "MSFT"}};
  top.chart_type = ChartType{ChartType::Kind::Candlestick, {}};
  top.layout = {0, 0, 1, 1};
  // Only the window is set; the kind, target, width and visibility seen in the expected text are
  // the defaults.
  IndicatorInstance sma;
  sma.params["window"] = "50";
  top.indicators.push_back(sma);
  Drawing line;
  line.kind = Drawing::Kind::Horizontal;
  line.id = DrawingId("d-1718035300000000000-7");
  // The trailing zero is part of the test, because the stored text has to keep the scale of the
  // decimal.
  line.y = dec("185.50");
  line.style = DrawingStyle{"#EF4444", 1.0, LineDash::Dashed};
  top.drawings.push_back(line);

  Pane bottom;
  bottom.symbols = {{PaneSubject::Kind::Portfolio, ""}};
  bottom.chart_type = ChartType{ChartType::Kind::Baseline, {BaselineAnchor::Kind::RangeStart, {}, {}}};
  bottom.normalize = Normalize::Percent;
  bottom.layout = {1, 0, 1, 1};
  bottom.crosshair_synced = false;
  bottom.time_range = TimeRange{TimeRange::Kind::Custom, ymd(2024, 1, 2), ymd(2024, 6, 28)};
  // One flag away from the defaults is enough for the whole events table to be written. The top
  // pane keeps the defaults and so has no such table in the text.
  bottom.events.filings = false;

  ws.panes = {top, bottom};
  return ws;
}

// Must match the writer byte for byte, including blank lines and key order. In each table the
// plain keys come before the sub-tables, since TOML would assign a key placed after a sub-table
// header to that sub-table. That is why the first pane's symbols, all tables, become
// [[panes.symbols]] sections after its plain keys, while the second pane's bare "Portfolio" stays
// in an inline array. Empty lists are written inline as [].
constexpr const char* kSampleText = R"(id = "ws-1718035200000000000-3"
name = "Unnamed workspace"
time_range = "Year1"
interval = "Daily"
auto_named = true
layout = "TwoVertical"

[[panes]]
chart_type = "Candlestick"
normalize = "Absolute"
crosshair_synced = true

[[panes.symbols]]
Ticker = "AAPL"

[[panes.symbols]]
Ticker = "MSFT"

[panes.layout]
row = 0
col = 0
row_span = 1
col_span = 1

[[panes.indicators]]
kind = "Sma"
target = "Main"

[panes.indicators.params]
window = "50"

[panes.indicators.style]
width = 1.5
visible = true

[[panes.drawings]]

[panes.drawings.Horizontal]
id = "d-1718035300000000000-7"
y = "185.50"

[panes.drawings.Horizontal.style]
color = "#EF4444"
width = 1.0
dash = "Dashed"

[[panes]]
symbols = ["Portfolio"]
normalize = "Percent"
indicators = []
drawings = []
crosshair_synced = false

[panes.chart_type.Baseline]
anchor = "RangeStart"

[panes.layout]
row = 1
col = 0
row_span = 1
col_span = 1

[panes.time_range.Custom]
from = "2024-01-02"
to = "2024-06-28"

[panes.events]
enabled = true
trades = true
dividends = true
earnings = true
splits = false
notes = true
filings = false

[splits]
horizontal = 0.6000000238418579
)";

// Falls back to an empty string after recording the failure, so a failed result is never
// dereferenced and the caller's comparisons still run.
std::string written(const ChartWorkspace& ws) {
  auto text = workspace_toml::write(ws);
  EXPECT_TRUE(text.ok());
  return text.ok() ? *text : std::string();
}

ChartWorkspace parsed(std::string_view text) {
  auto ws = workspace_toml::parse(text);
  // The streamed part is evaluated only when the check fails, so error() is not called on a
  // successful result.
  EXPECT_TRUE(ws.ok()) << ws.error().message << "\n" << text;
  return ws.ok() ? *ws : ChartWorkspace{};
}

TEST(WorkspaceToml, SampleDocumentIsWrittenByteForByteAndReadsBack) {
  const ChartWorkspace ws = sample_workspace();
  EXPECT_EQ(written(ws), kSampleText);
  const ChartWorkspace back = parsed(kSampleText);
  EXPECT_EQ(back, ws);
  // Workspace equality compares decimals by value and would accept 185.5, so the text is checked
  // separately.
  EXPECT_EQ(back.panes[0].drawings[0].y.to_string(), "185.50");
  EXPECT_EQ(back.splits.horizontal, 0.6f);
}

TEST(WorkspaceToml, ConditionalSectionsAndInlineArrays) {
  ChartWorkspace ws;
  ws.id = WorkspaceId("w");
  ws.name = "n";
  // With no panes and default settings only the plain root keys remain: the empty pane list is
  // inline and no [splits] section appears.
  EXPECT_EQ(written(ws),
            "id = \"w\"\nname = \"n\"\npanes = []\ntime_range = \"Year1\"\ninterval = \"Daily\"\n"
            "auto_named = true\nlayout = \"Single\"\n");

  ws.splits.right_horizontal = 0.25f;
  ws.interval = Interval{Interval::Kind::Intraday, IntradayInterval::FiveMinute};
  Pane p;
  p.symbols = {{PaneSubject::Kind::Portfolio, ""}, {PaneSubject::Kind::Ticker, "SPY"}};
  p.time_range = TimeRange{TimeRange::Kind::Month3};
  // Splits are off by default, so turning them on makes the events differ and all seven flags get
  // written.
  p.events.splits = true;
  IndicatorInstance nan_width;
  // TOML has a literal for not-a-number, so the writer must emit nan and the reader must accept
  // it.
  nan_width.style.width = std::nan("");
  nan_width.style.color = "#112233";
  // A key with a space is not a valid bare TOML key and has to be quoted.
  nan_width.params["a b"] = "x";
  p.indicators.push_back(nan_width);
  ws.panes.push_back(p);
  const std::string text = written(ws);
  // The list mixes a bare string with a table, so it cannot become a series of [[panes.symbols]]
  // sections and is written as an inline array, one element per line.
  EXPECT_NE(text.find("symbols = [\n    \"Portfolio\",\n    { Ticker = \"SPY\" },\n]\n"), std::string::npos)
      << text;
  // A range without dates is a plain string and goes among the plain keys, unlike the Custom range
  // of the sample, which needs its own table.
  EXPECT_NE(text.find("crosshair_synced = true\ntime_range = \"Month3\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[panes.events]\nenabled = true\ntrades = true\ndividends = true\nearnings = true\n"
                      "splits = true\nnotes = true\nfilings = true\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[panes.indicators.params]\n\"a b\" = \"x\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("color = \"#112233\"\nwidth = nan\n"), std::string::npos) << text;
  // An intraday interval carries a value, so it moves from a plain root key to a table written
  // after the panes.
  EXPECT_NE(text.find("\n[interval]\nIntraday = \"FiveMinute\"\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\n[splits]\nright_horizontal = 0.25\n")) << text;

  const ChartWorkspace back = parsed(text);
  ASSERT_EQ(back.panes.size(), 1u);
  // NaN is unequal to itself, so comparing the whole workspace would fail. The parts are compared
  // one by one instead.
  EXPECT_TRUE(std::isnan(back.panes[0].indicators[0].style.width));
  EXPECT_EQ(back.panes[0].symbols, p.symbols);
  EXPECT_EQ(back.interval, ws.interval);
  EXPECT_EQ(back.splits, ws.splits);
}

// A name cut mid-character (pasted, or from an older file) must not make a document that no
// TOML reader accepts.
TEST(WorkspaceToml, IllFormedUtf8IsWrittenAsReplacementCharacters) {
  ChartWorkspace ws;
  ws.id = WorkspaceId("w");
  // The byte C3 starts a two-byte UTF-8 character whose second byte is absent. It is replaced by
  // U+FFFD, the bytes EF BF BD, so reading back gives the replacement and not the original byte.
  ws.name = "Caf\xC3";
  const std::string text = written(ws);
  EXPECT_NE(text.find("name = \"Caf\xEF\xBF\xBD\"\n"), std::string::npos) << text;
  EXPECT_EQ(parsed(text).name, "Caf\xEF\xBF\xBD");
}

TEST(WorkspaceToml, FloatsInPlainNotation) {
  ChartWorkspace ws;
  ws.id = WorkspaceId("w");
  struct Case {
    float split;
    const char* text;
  };
  // Whole numbers keep ".0", since TOML would otherwise read them as integers. Very small and very
  // large values are spelled out without an exponent, and 1e-7f shows the digits of the float's
  // own value, not of the decimal 0.0000001.
  const Case cases[] = {{2.0f, "2.0"},          {0.5f, "0.5"},     {1e-7f, "0.00000010000000116860974"},
                        {3e9f, "3000000000.0"}, {-0.25f, "-0.25"}, {INFINITY, "inf"},
                        {-INFINITY, "-inf"}};
  for (const Case& c : cases) {
    ws.splits.vertical = c.split;
    EXPECT_TRUE(written(ws).ends_with("[splits]\nvertical = " + std::string(c.text) + "\n")) << written(ws);
    // Exact equality is intended: the printed digits must lead back to the same float, and
    // infinities compare equal to themselves.
    EXPECT_EQ(parsed(written(ws)).splits.vertical, c.split) << c.text;
  }
}

// Workspaces that use every variant of every enumeration, from a fixed seed.
ChartWorkspace generated(std::mt19937& rng) {
  // Gives a number from 0 to n - 1. The bounds passed below repeat the number of enumerators by
  // hand, so a new enumerator is reached only when its bound is raised.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Up to six digits with a scale from 0 to 4, negative one time in four. C++ leaves the order of
  // the three draws open, so the same seed can build different workspaces under different
  // compilers.
  auto decimal = [&] { return Decimal::from_parts(rng() % 1000000, rng() % 5, pick(4) == 0).value(); };
  auto instant = [&] {
    // About a third of the instants have no fraction, a third have 250 milliseconds and a third
    // any number of nanoseconds, so timestamps of different precision are written.
    return Instant(
        seconds(1500000000 + static_cast<int64_t>(rng() % 300000000)) +
        nanoseconds(pick(3) == 0 ? 0 : (pick(2) ? 250000000 : static_cast<int64_t>(rng() % 1000000000))));
  };
  auto anchor = [&] { return BarAnchor{pick(2) ? "AAPL" : "", instant(), decimal()}; };
  auto range = [&] {
    TimeRange r{static_cast<TimeRange::Kind>(pick(11))};
    if (r.kind == TimeRange::Kind::Custom) {
      // Days stop at 28 so that each month yields a valid date. The end may fall before the start,
      // and such a range must be stored unchanged too.
      r.from = ymd(2000 + pick(30), 1 + pick(12), 1 + pick(28));
      r.to = ymd(2000 + pick(30), 1 + pick(12), 1 + pick(28));
    }
    return r;
  };
  ChartWorkspace ws;
  // Minted ids take nothing from rng, so the fixed seed does not determine them.
  ws.id = WorkspaceId::mint();
  // The first name contains quotes, a backslash and a non-ASCII letter, so it tests escaping in
  // both directions.
  ws.name = pick(2) ? "Tech \"growth\" \\ τ" : "Unnamed workspace";
  ws.time_range = range();
  // A Daily interval also gets an intraday length here, although the text "Daily" has no place for
  // it. The round trip holds only if comparison disregards that value.
  ws.interval = Interval{static_cast<Interval::Kind>(pick(2)), static_cast<IntradayInterval>(pick(4))};
  ws.auto_named = pick(2);
  ws.layout = static_cast<LayoutPreset>(pick(5));
  if (pick(2)) ws.splits.vertical = 0.6f;
  if (pick(2)) ws.splits.horizontal = static_cast<float>(pick(100)) / 100.0f;
  if (pick(2)) ws.splits.right_horizontal = 0.1f;
  const int panes = pick(4);
  for (int i = 0; i < panes; ++i) {
    Pane p;
    for (int s = pick(4); s > 0; --s) {
      const auto kind = static_cast<PaneSubject::Kind>(pick(4));
      // Portfolio carries no identifier in the text, so it is left empty here; a filled one would
      // be lost on writing.
      p.symbols.push_back(
          {kind, kind == PaneSubject::Kind::Portfolio ? "" : "SYM" + std::to_string(pick(9))});
    }
    p.chart_type.kind = static_cast<ChartType::Kind>(pick(8));
    if (p.chart_type.kind == ChartType::Kind::Baseline) {
      p.chart_type.anchor.kind = static_cast<BaselineAnchor::Kind>(pick(4));
      p.chart_type.anchor.date = ymd(2024, 2, 29);
      p.chart_type.anchor.value = decimal();
    }
    p.normalize = static_cast<Normalize>(pick(3));
    // 4294967295 is the largest value of a 32-bit unsigned integer and must not turn negative or
    // be rejected when read.
    p.layout = {static_cast<uint32_t>(pick(2)), static_cast<uint32_t>(pick(2)), 1, 4294967295u};
    for (int k = pick(3); k > 0; --k) {
      IndicatorInstance ind;
      ind.kind = static_cast<IndicatorKind>(pick(12));
      ind.target = static_cast<IndicatorTarget>(pick(2));
      if (pick(2)) ind.params["window"] = std::to_string(pick(300));
      if (pick(2)) ind.params["against"] = "QQQ";
      if (pick(2)) ind.style.color = "#A1B2C3";
      // 0.1 has no exact binary form, so it checks that a double's printed digits read back to the
      // same value.
      ind.style.width = pick(2) ? 2.0 : 0.1;
      ind.style.visible = pick(2);
      p.indicators.push_back(ind);
    }
    for (int k = pick(4); k > 0; --k) {
      Drawing d;
      // All fields are filled whatever the kind, though a stored drawing holds just those of its
      // kind; a Horizontal, for instance, has y but no from or to. Equality after reading
      // therefore has to depend on the kind's own fields.
      d.kind = static_cast<Drawing::Kind>(pick(8));
      d.id = DrawingId::mint();
      d.from = anchor();
      d.to = anchor();
      d.at = anchor();
      d.y = decimal();
      d.width = decimal();
      for (int l = pick(4); l > 0; --l) d.levels.push_back(decimal());
      // The line break has to survive being stored inside a TOML string.
      d.content = "note\nwith a line";
      d.style = DrawingStyle{pick(2) ? std::optional<std::string>("#00FF00") : std::nullopt, 1.5,
                             static_cast<LineDash>(pick(3))};
      d.locked = pick(2);
      d.hidden = pick(2);
      p.drawings.push_back(d);
    }
    p.crosshair_synced = pick(2);
    if (pick(2)) p.time_range = range();
    // Only three of the seven flags vary. When the result equals the defaults the table is left
    // out, so both the written and the omitted form occur.
    p.events = EventVisibility{static_cast<bool>(pick(2)), true, true, true, static_cast<bool>(pick(2)), true,
                               static_cast<bool>(pick(2))};
    ws.panes.push_back(p);
  }
  return ws;
}

// Decimals compare by value; the text must keep the scale as well.
void expect_same_decimal_texts(const ChartWorkspace& a, const ChartWorkspace& b) {
  // Stopping at the shorter list only guards the indexing; the caller has already asserted that
  // the workspaces are equal.
  for (size_t i = 0; i < a.panes.size() && i < b.panes.size(); ++i) {
    const auto& da = a.panes[i].drawings;
    const auto& db = b.panes[i].drawings;
    for (size_t k = 0; k < da.size() && k < db.size(); ++k) {
      // The payload is the stored text of one drawing, so comparing payloads also compares the
      // scale of each decimal, such as 0.5 against 0.50.
      EXPECT_EQ(drawing::payload(da[k]), drawing::payload(db[k]));
    }
    // The other anchor kinds do not store a value, so their leftover decimals may differ.
    if (a.panes[i].chart_type.anchor.kind == BaselineAnchor::Kind::Value) {
      EXPECT_EQ(a.panes[i].chart_type.anchor.value.to_string(),
                b.panes[i].chart_type.anchor.value.to_string());
    }
  }
}

TEST(WorkspaceToml, GeneratedWorkspacesRoundTrip) {
  std::mt19937 rng(18);
  for (int i = 0; i < 300; ++i) {
    const ChartWorkspace ws = generated(rng);
    const std::string text = written(ws);
    const ChartWorkspace back = parsed(text);
    // Stops at the first mismatch and prints its text, since later workspaces would add little but
    // noise.
    ASSERT_EQ(back, ws) << text;
    expect_same_decimal_texts(ws, back);
    // Writing what was read must give the same bytes, so loading and saving a workspace does not
    // alter its text.
    EXPECT_EQ(written(back), text);
  }
}

// Says nearly the same as the sample in other TOML forms: a byte order mark, a CRLF line end,
// comments, dotted keys, inline tables, fields listed by position in arrays, and valueless
// variants as a table such as { Daily = {} } or { Percent = [] }. Keys are in another order, and
// unknown keys are ignored. The entries "foo:3" and "an old text drawing" are dropped, while
// "sma:50" becomes a full indicator with window 50.
constexpr const char* kHandWritten =
    "\xEF\xBB\xBF# exported by hand\r\n"
    R"(name = "Unnamed workspace"  # the display name
id = "ws-1718035200000000000-3"
layout = "TwoVertical"
splits.horizontal = 0.6000000238418579
interval = { Daily = {} }
time_range = "Year1"
unknown_root_key = [1, 2]

[[panes]]
normalize = "Absolute"
layout = { row = 0, col = 0, row_span = 1, col_span = 1 }
chart_type = "Candlestick"
symbols = [{ Ticker = "AAPL" }, { Ticker = "MSFT" }]
indicators = ["sma:50", "foo:3"]
drawings = [
  "an old text drawing",
  { Horizontal = { y = "185.50", id = "d-1718035300000000000-7", note = "skipped", style = { dash = "Dashed", width = 1, color = "#EF4444" } } },
]

[[panes]]
layout = [1, 0, 1, 1]
chart_type.Baseline.anchor = { FirstBar = {} }
crosshair_synced = false
time_range.Custom = ["2024-01-02", "2024-06-28"]
symbols = [{ Portfolio = {} }]
normalize = { Percent = [] }
events = { filings = false, trades = true, dividends = true, earnings = true, splits = false, notes = true }
)";

TEST(WorkspaceToml, AnyEquivalentLayoutReadsTheSame) {
  ChartWorkspace expected = sample_workspace();
  // The only difference from the sample: the text names FirstBar as its baseline anchor where the
  // sample has RangeStart.
  expected.panes[1].chart_type.anchor.kind = BaselineAnchor::Kind::FirstBar;
  EXPECT_EQ(parsed(kHandWritten), expected);
  // The same text without its byte order mark.
  EXPECT_EQ(parsed(std::string_view(kHandWritten).substr(3)), expected);
}

TEST(WorkspaceToml, LenientListsAndDefaults) {
  // Holds the required root keys apart from panes, which each document below adds for itself.
  const std::string head = "id = \"w\"\nname = \"n\"\ntime_range = \"All\"\ninterval = \"Daily\"\n";
  // Settings left out take their defaults: automatic naming on, a single pane layout and no
  // splits.
  const ChartWorkspace bare = parsed(head + "panes = []\n");
  EXPECT_TRUE(bare.panes.empty());
  EXPECT_TRUE(bare.auto_named);
  EXPECT_EQ(bare.layout, LayoutPreset::Single);
  EXPECT_EQ(bare.splits, LayoutSplits{});

  const ChartWorkspace ws = parsed(
      head +
      "[[panes]]\nsymbols = [{ Watchlist = \"w1\" }]\nchart_type = { Baseline = { anchor = { Value = 12 } } "
      "}\n"
      "normalize = \"LogScale\"\nlayout = [0, 0, 1, 1]\nnever_heard_of = { x = 1 }\n"
      "indicators = [\"sma:50\", { kind = \"Rsi\", params = {}, style = { width = 2, visible = false }, "
      "target = { Separate = {} } }, \"foo:3\", \"bb\"]\n"
      "drawings = [{ Text = { at = { security = \"X\", ts = \"2024-03-05T14:30:00+02:00\", price = 101 }, "
      "content = \"hi\", style = [\"#000000\", 1.5, \"Solid\"], locked = false } }]\n");
  ASSERT_EQ(ws.panes.size(), 1u);
  const Pane& p = ws.panes[0];
  // The old variant name Watchlist is still read, but it becomes a Tag with the same identifier.
  EXPECT_EQ(p.symbols, (std::vector<PaneSubject>{{PaneSubject::Kind::Tag, "w1"}}));
  // The anchor value was a bare integer in the text, and it gains no decimal places on the way in.
  EXPECT_EQ(p.chart_type.anchor.value.to_string(), "12");
  EXPECT_TRUE(p.crosshair_synced);
  EXPECT_EQ(p.events, EventVisibility{});
  EXPECT_FALSE(p.time_range.has_value());
  // Four entries were listed, but "foo:3" names no known indicator and is skipped without an
  // error. "bb" shows that the short form works without a number.
  ASSERT_EQ(p.indicators.size(), 3u);
  EXPECT_EQ(p.indicators[0].kind, IndicatorKind::Sma);
  EXPECT_EQ(p.indicators[0].params.at("window"), "50");
  EXPECT_EQ(p.indicators[1].kind, IndicatorKind::Rsi);
  EXPECT_EQ(p.indicators[1].target, IndicatorTarget::Separate);
  EXPECT_EQ(p.indicators[2].kind, IndicatorKind::BollingerBands);
  ASSERT_EQ(p.drawings.size(), 1u);
  // The text gave 14:30 with an offset of +02:00, which is 12:30 in UTC.
  EXPECT_EQ(format_rfc3339_z(p.drawings[0].at.ts), "2024-03-05T12:30:00Z");
  EXPECT_TRUE(p.drawings[0].id.str().starts_with("d-"));
  const std::string again = written(ws);
  // Saving uses only the current name, so a file with Watchlist is converted once it is written
  // again.
  EXPECT_EQ(again.find("Watchlist"), std::string::npos);
  EXPECT_NE(again.find("Tag = \"w1\""), std::string::npos);
  // A flag that is false is left out, even though the input spelled it out.
  EXPECT_EQ(again.find("locked"), std::string::npos);
  // Prices are written as strings whatever form they were read from, here the integer 101.
  EXPECT_NE(again.find("price = \"101\""), std::string::npos) << again;

  // A drawing without an id gets a fresh one each time it is read.
  const std::string no_id = head +
                            "[[panes]]\nsymbols = []\nchart_type = \"Line\"\nnormalize = \"Absolute\"\n"
                            "layout = [0, 0, 1, 1]\ndrawings = [{ Horizontal = { y = 101.25, style = "
                            "{ width = 1.5, dash = \"Solid\" } } }]\n";
  const ChartWorkspace a = parsed(no_id);
  const ChartWorkspace b = parsed(no_id);
  // Reading the same text twice gives two different ids. An id becomes lasting only when the
  // workspace is written.
  EXPECT_NE(a.panes[0].drawings[0].id, b.panes[0].drawings[0].id);
  // A bare TOML float must also arrive as the decimal 101.25, without binary noise in its digits.
  EXPECT_EQ(a.panes[0].drawings[0].y.to_string(), "101.25");
}

TEST(WorkspaceToml, ReadingErrors) {
  const std::string head = "id = \"w\"\nname = \"n\"\ntime_range = \"All\"\ninterval = \"Daily\"\n";
  const std::string pane = "[[panes]]\nsymbols = []\nchart_type = \"Line\"\nnormalize = \"Absolute\"\n";
  struct Case {
    std::string text;
    std::string message;  // the error ends with it
  };
  // Several rows probe limits: 4294967296 is one more than a 32-bit unsigned integer holds, and
  // 1.0 is refused although it is whole. Rows with several gaps fix which field is reported first,
  // so an empty document complains about id. Within indicators and drawings any fault gives the
  // same general message, because an entry there may take several forms and none fits. An unknown
  // short name is merely skipped, but a malformed table or a number rejects the whole document.
  const Case cases[] = {
      {"", "missing field `id`"},
      {"id = \"w\"\npanes = []\ntime_range = \"All\"\n", "missing field `name`"},
      {head, "missing field `panes`"},
      {head + pane, "missing field `layout`"},
      {head + pane + "layout = { row = -1, col = 0, row_span = 1, col_span = 1 }\n",
       "invalid value: integer `-1`, expected u32"},
      {head + pane + "layout = { row = 0, col = 4294967296, row_span = 1, col_span = 1 }\n",
       "invalid value: integer `4294967296`, expected u32"},
      {head + pane + "layout = { row = 0, col = 0, row_span = 1.0, col_span = 1 }\n",
       "invalid type: floating point `1.0`, expected u32"},
      {head + pane + "layout = [0, 0]\n", "invalid length 2, expected struct PaneLayout with 4 elements"},
      {head + "panes = [\"x\"]\n", "invalid type: string \"x\", expected struct Pane"},
      {head + "panes = [[[]]]\n", "invalid length 1, expected struct Pane with 9 elements"},
      {head + pane + "layout = [0, 0, 1, 1]\nevents = { enabled = true }\n", "missing field `trades`"},
      {head + pane + "layout = [0, 0, 1, 1]\nevents = 3\n",
       "invalid type: integer `3`, expected struct EventVisibility"},
      {head + "panes = []\nsplits = \"wide\"\n",
       "invalid type: string \"wide\", expected struct LayoutSplits"},
      {head + "[[panes]]\nsymbols = []\nnormalize = \"Absolute\"\nlayout = [0, 0, 1, 1]\nchart_type = "
              "\"line\"\n",
       "unknown variant `line`, expected one of `Line`, `Candlestick`, `Area`, `Bar`, `OHLC`, "
       "`HollowCandlestick`, "
       "`Baseline`, `LogLine`"},
      {head + "[[panes]]\nsymbols = []\nnormalize = \"Absolute\"\nlayout = [0, 0, 1, 1]\nchart_type = "
              "\"Baseline\"\n",
       "invalid type: unit variant, expected struct variant"},
      {head + "[[panes]]\nsymbols = []\nnormalize = \"Absolute\"\nlayout = [0, 0, 1, 1]\nchart_type.Baseline "
              "= {}\n",
       "missing field `anchor`"},
      {head + "[[panes]]\nsymbols = []\nnormalize = \"Absolute\"\nlayout = [0, 0, 1, 1]\nchart_type.Baseline "
              "= []\n",
       "invalid length 0, expected struct variant ChartType::Baseline with 1 element"},
      {head + "[[panes]]\nchart_type = \"Line\"\nnormalize = \"Absolute\"\nlayout = [0, 0, 1, 1]\nsymbols = "
              "[\"Ticker\"]\n",
       "invalid type: unit variant, expected newtype variant"},
      {head + "[[panes]]\nchart_type = \"Line\"\nnormalize = \"Absolute\"\nlayout = [0, 0, 1, 1]\nsymbols = "
              "[\"Fund\"]\n",
       "unknown variant `Fund`, expected one of `Ticker`, `Account`, `Portfolio`, `Tag`, `Watchlist`"},
      {head + "[[panes]]\nchart_type = \"Line\"\nnormalize = \"Absolute\"\nlayout = [0, 0, 1, 1]\nsymbols = "
              "[1]\n",
       "wanted string or table"},
      {head + "[[panes]]\nchart_type = \"Line\"\nnormalize = \"Absolute\"\nlayout = [0, 0, 1, 1]\n"
              "symbols = [{ Ticker = \"A\", Account = \"B\" }]\n",
       "wanted exactly 1 element, more than 1 element"},
      {head + "[[panes]]\nchart_type = \"Line\"\nnormalize = \"Absolute\"\nlayout = [0, 0, 1, 1]\nsymbols = "
              "[{}]\n",
       "wanted exactly 1 element, found 0 elements"},
      {"id = \"w\"\nname = \"n\"\npanes = []\ninterval = \"Daily\"\ntime_range = \"Custom\"\n",
       "invalid type: unit variant, expected struct variant"},
      {"id = \"w\"\nname = \"n\"\npanes = []\ninterval = \"Daily\"\ntime_range.Custom.from = "
       "\"2024-01-02\"\n",
       "missing field `to`"},
      {"id = \"w\"\nname = \"n\"\npanes = []\ninterval = \"Daily\"\ntime_range.Custom = [\"2024-01-02\"]\n",
       "invalid length 1, expected struct variant TimeRange::Custom with 2 elements"},
      {"id = \"w\"\nname = \"n\"\npanes = []\ntime_range = \"All\"\ninterval = \"Intraday\"\n",
       "invalid type: unit variant, expected newtype variant"},
      {"id = \"w\"\nname = \"n\"\npanes = []\ntime_range = \"All\"\ninterval = \"Weekly\"\n",
       "unknown variant `Weekly`, expected `Daily` or `Intraday`"},
      {head + pane +
           "layout = [0, 0, 1, 1]\nindicators = [{ kind = \"Sma\", params = {}, style = { width = 1.5, "
           "visible = true } }]\n",
       "data did not match any variant of untagged enum Item"},
      {head + pane +
           "layout = [0, 0, 1, 1]\nindicators = [{ kind = \"Sma\", params = { window = 50 }, target = "
           "\"Main\", style = { width = 1.5, visible = true } }]\n",
       "data did not match any variant of untagged enum Item"},
      {head + pane + "layout = [0, 0, 1, 1]\nindicators = [3]\n",
       "data did not match any variant of untagged enum Item"},
      {head + pane + "layout = [0, 0, 1, 1]\ndrawings = [{ Arrow = { id = \"d\" } }]\n",
       "data did not match any variant of untagged enum Item"},
      {head + pane + "layout = [0, 0, 1, 1]\ndrawings = [{ trendline = {} }]\n",
       "data did not match any variant of untagged enum Item"},
      {head + pane +
           "layout = [0, 0, 1, 1]\ndrawings = [{ Horizontal = { y = \"1\", style = { width = 1.5 } } }]\n",
       "data did not match any variant of untagged enum Item"},
      {head + pane +
           "layout = [0, 0, 1, 1]\ndrawings = [{ Vertical = { at = { security = \"\", "
           "ts = 2024-03-05T14:30:00Z, price = \"1\" }, style = { width = 1.5, dash = \"Solid\" } } }]\n",
       "data did not match any variant of untagged enum Item"},
  };
  for (const Case& c : cases) {
    auto r = workspace_toml::parse(c.text);
    // error() is read below, so the test must stop if the text was accepted.
    ASSERT_FALSE(r.ok()) << c.text;
    // A message with a position shows the source excerpt first and ends with a line break; one
    // without a position is the bare text. Either form is accepted.
    EXPECT_TRUE(std::string_view(r.error().message).ends_with(c.message + "\n") ||
                r.error().message == c.message)
        << c.text << "\n---\n"
        << r.error().message;
  }
}

TEST(WorkspaceToml, ErrorsShowTheLineAndColumn) {
  auto r = workspace_toml::parse(
      "id = \"w\"\nname = \"n\"\ntime_range = \"All\"\ninterval = \"Daily\"\n"
      "[[panes]]\nsymbols = []\nchart_type = \"Line\"\nnormalize = \"Absolute\"\nlayout = [0, -1, 1, 1]\n");
  ASSERT_FALSE(r.ok());
  // Lines and columns count from 1. In "layout = [0, -1, 1, 1]" the minus sign is the 14th
  // character, and two carets mark the two characters of -1.
  EXPECT_EQ(r.error().message,
            "TOML parse error at line 9, column 14\n"
            "  |\n"
            "9 | layout = [0, -1, 1, 1]\n"
            "  |              ^^\n"
            "invalid value: integer `-1`, expected u32\n");

  auto dup = workspace_toml::parse("id = \"w\"\nname = \"n\"\nname = \"again\"\n");
  ASSERT_FALSE(dup.ok());
  // The position of a repeated key is that of its second value: column 8 is the opening quote
  // after "name = ".
  EXPECT_TRUE(dup.error().message.starts_with("TOML parse error at line 3, column 8\n"))
      << dup.error().message;
  EXPECT_NE(dup.error().message.find("3 | name = \"again\"\n"), std::string::npos) << dup.error().message;
}

TEST(DrawingPayload, StoredFormOfOneDrawing) {
  Drawing d;
  d.kind = Drawing::Kind::Fib;
  d.id = DrawingId("d-1");
  d.from = BarAnchor{"AAPL", Instant(sys_days(ymd(2024, 3, 5)) + hours(14) + minutes(30)), dec("101.50")};
  // The extra 250 milliseconds appear as ".250" in the text, while the whole second of the first
  // anchor gets no fraction.
  d.to = BarAnchor{"AAPL", d.from.ts + milliseconds(250), dec("-3")};
  d.levels = {dec("0.382"), dec("0.50")};
  d.style.width = 2;
  d.hidden = true;
  // The plain keys, hidden included, come before the [Fib.from] header, as they would otherwise
  // belong to that table. locked is false and left out, the width 2 becomes 2.0, and the level
  // 0.50 keeps its zero.
  EXPECT_EQ(drawing::payload(d),
            "[Fib]\nid = \"d-1\"\nlevels = [\n    \"0.382\",\n    \"0.50\",\n]\nhidden = true\n\n"
            "[Fib.from]\nsecurity = \"AAPL\"\nts = \"2024-03-05T14:30:00Z\"\nprice = \"101.50\"\n\n"
            "[Fib.to]\nsecurity = \"AAPL\"\nts = \"2024-03-05T14:30:00.250Z\"\nprice = \"-3\"\n\n"
            "[Fib.style]\nwidth = 2.0\ndash = \"Solid\"\n");
}

TEST(TimeRanges, LabelsLookbackAndStart) {
  using K = TimeRange::Kind;
  // Start times depend on the calendar day in the current zone, so the zone is fixed before any
  // case is evaluated.
  const time_testing::ZoneForTest utc("UTC");
  struct LabelCase {
    const char* text;
    std::optional<K> kind;
  };
  // Case and surrounding blanks do not matter, but a blank inside does. "max" is another word for
  // All. Custom is refused, since a label alone could not supply its two dates.
  const LabelCase labels[] = {{" ytd\t", K::Ytd},    {"max", K::All},      {"All", K::All},
                              {"1d", K::Day1},       {"5D", K::Day5},      {"3m", K::Month3},
                              {"1Y", K::Year1},      {"2D", std::nullopt}, {"1W", std::nullopt},
                              {"1 Y", std::nullopt}, {"", std::nullopt},   {"Custom", std::nullopt}};
  for (const auto& c : labels) {
    auto r = time_range::parse_label(c.text);
    EXPECT_EQ(r.has_value(), c.kind.has_value()) << c.text;
    if (r && c.kind) {
      EXPECT_EQ(r->kind, *c.kind) << c.text;
    }
  }

  auto at = [](Date d, int h, int m) { return Instant(sys_days(d) + hours(h) + minutes(m)); };
  // Start times are expected as whole seconds since 1970 held in a double, not as an Instant.
  auto secs = [](Date d, int h, int m) {
    return static_cast<double>(sys_seconds(sys_days(d) + hours(h) + minutes(m)).time_since_epoch().count());
  };
  struct StartCase {
    TimeRange range;
    Instant now;
    std::optional<double> start;
    std::optional<int64_t> days;
  };
  const TimeRange custom{K::Custom, ymd(2024, 1, 2), ymd(2024, 6, 28)};
  // A day that the target month lacks becomes its last day: one month before 31 March 2025 is 28
  // February. The day count is not the distance from the start to now: Day5 begins five days back
  // but gives 7, and Month6 gives 183 although 29 February to 31 August is 184 days. Ytd and
  // Custom do count days, with a minimum of 1. A custom range ignores now, and reversed dates give
  // the positive distance 30.
  const StartCase cases[] = {
      {{K::Month1}, at(ymd(2025, 3, 31), 10, 0), secs(ymd(2025, 2, 28), 0, 0), 31},
      {{K::Month1}, at(ymd(2024, 3, 31), 10, 0), secs(ymd(2024, 2, 29), 0, 0), 31},
      {{K::Year1}, at(ymd(2024, 2, 29), 8, 30), secs(ymd(2023, 2, 28), 0, 0), 366},
      {{K::Month6}, at(ymd(2024, 8, 31), 0, 0), secs(ymd(2024, 2, 29), 0, 0), 183},
      {{K::Year5}, at(ymd(2024, 2, 29), 0, 0), secs(ymd(2019, 2, 28), 0, 0), 1830},
      {{K::Ytd}, at(ymd(2025, 7, 4), 15, 20), secs(ymd(2025, 1, 1), 0, 0), 184},
      {{K::Ytd}, at(ymd(2025, 1, 1), 23, 0), secs(ymd(2025, 1, 1), 0, 0), 1},
      {{K::Ytd}, at(ymd(2025, 1, 2), 0, 0), secs(ymd(2025, 1, 1), 0, 0), 1},
      {{K::Ytd}, at(ymd(2025, 1, 3), 0, 0), secs(ymd(2025, 1, 1), 0, 0), 2},
      {{K::Day1}, at(ymd(2025, 1, 3), 0, 0) + milliseconds(900), secs(ymd(2025, 1, 2), 0, 0), 1},
      {{K::Day5}, at(ymd(2025, 1, 6), 0, 0), secs(ymd(2025, 1, 1), 0, 0), 7},
      {{K::All}, at(ymd(2025, 1, 6), 0, 0), std::nullopt, std::nullopt},
      {custom, at(ymd(1999, 1, 1), 0, 0), secs(ymd(2024, 1, 2), 0, 0), 178},
      {{K::Custom, ymd(2024, 1, 31), ymd(2024, 1, 1)},
       at(ymd(2025, 1, 1), 0, 0),
       secs(ymd(2024, 1, 31), 0, 0),
       30},
      {{K::Custom, ymd(2024, 1, 31), ymd(2024, 1, 31)},
       at(ymd(2025, 1, 1), 0, 0),
       secs(ymd(2024, 1, 31), 0, 0),
       1},
  };
  for (const auto& c : cases) {
    // Both results are optional: All has neither a start nor a day count, and an empty value must
    // match an empty one.
    EXPECT_EQ(time_range::start_time(c.range, c.now), c.start) << time_range::name(c.range.kind);
    EXPECT_EQ(time_range::lookback_days(c.range, c.now), c.days) << time_range::name(c.range.kind);
  }
  EXPECT_TRUE(time_range::is_custom(custom));
  EXPECT_FALSE(time_range::is_custom(TimeRange{K::All}));
}

// A range of days starts on one day all day long in the person's calendar: before and after
// the 21:00 UTC the daily bars are stamped at, and it moves on at the person's midnight,
// not at UTC's. It ends with the person's day.
TEST(TimeRanges, ARangeOfDaysStartsOnOneDayAllDayLong) {
  using K = TimeRange::Kind;
  auto at = [](Date d, int h, int m) { return Instant(sys_days(d) + hours(h) + minutes(m)); };
  // The bounds are the person's calendar date placed at midnight UTC, not the instant of midnight
  // in the person's zone.
  auto midnight = [](Date d) { return static_cast<double>(utc_midnight(d)); };
  struct Case {
    const char* zone;
    Instant now;
    Date year_back;  // the day 1Y starts on
    Date today;
  };
  // Tokyo is nine hours ahead, so 22:40 UTC on 1 January is 07:40 on the 2nd there, and one year
  // back starts on 2 January 2026. At 14:59 UTC it is still 23:59 on the 1st.
  const Case cases[] = {
      {"UTC", at(ymd(2027, 1, 1), 0, 5), ymd(2026, 1, 1), ymd(2027, 1, 1)},
      {"UTC", at(ymd(2027, 1, 1), 12, 0), ymd(2026, 1, 1), ymd(2027, 1, 1)},
      {"UTC", at(ymd(2027, 1, 1), 20, 59), ymd(2026, 1, 1), ymd(2027, 1, 1)},
      {"UTC", at(ymd(2027, 1, 1), 22, 40), ymd(2026, 1, 1), ymd(2027, 1, 1)},
      {"UTC", at(ymd(2027, 1, 1), 23, 59), ymd(2026, 1, 1), ymd(2027, 1, 1)},
      // New York's 1 January runs from 05:00 UTC to 05:00 UTC the next day.
      {"America/New_York", at(ymd(2027, 1, 1), 4, 59), ymd(2025, 12, 31), ymd(2026, 12, 31)},
      {"America/New_York", at(ymd(2027, 1, 1), 5, 1), ymd(2026, 1, 1), ymd(2027, 1, 1)},
      {"America/New_York", at(ymd(2027, 1, 1), 22, 40), ymd(2026, 1, 1), ymd(2027, 1, 1)},
      {"America/New_York", at(ymd(2027, 1, 2), 4, 59), ymd(2026, 1, 1), ymd(2027, 1, 1)},
      // Tokyo's 2 January has begun by 22:40 UTC on the 1st.
      {"Asia/Tokyo", at(ymd(2027, 1, 1), 14, 59), ymd(2026, 1, 1), ymd(2027, 1, 1)},
      {"Asia/Tokyo", at(ymd(2027, 1, 1), 22, 40), ymd(2026, 1, 2), ymd(2027, 1, 2)},
  };
  for (const Case& c : cases) {
    // Must come before the calls below, which take the current date from this zone.
    const time_testing::ZoneForTest zone(c.zone);
    SCOPED_TRACE(std::string(c.zone) + " " + format_rfc3339_z(c.now));
    EXPECT_EQ(calendar_date(c.now), c.today);
    EXPECT_EQ(time_range::start_time({K::Year1}, c.now), midnight(c.year_back));
    // year_back is already one year before today, so two more years make three: 1 January 2026
    // leads to 1 January 2024. None of the dates is 29 February, so the result is always a real
    // date.
    const Date three_back = std::chrono::year_month_day(c.year_back.year() - std::chrono::years(2),
                                                        c.year_back.month(), c.year_back.day());
    EXPECT_EQ(time_range::start_time({K::Year3}, c.now), midnight(three_back));
    EXPECT_EQ(time_range::start_time({K::Ytd}, c.now), midnight(c.today.year() / std::chrono::January / 1));
    // The end is the midnight after today, 86400 seconds past today's own, so bars stamped later
    // in the day still fall inside.
    EXPECT_EQ(time_range::end_time({K::Year1}, c.now), midnight(c.today) + 86400);
  }
  // A custom range that has not ended yet ends today; 1D stays the last 24 hours.
  const time_testing::ZoneForTest utc("UTC");
  const Instant now = at(ymd(2027, 1, 1), 22, 40);
  // The range runs to 1 March, but now is 1 January, so it is cut at the end of today, the
  // midnight that begins 2 January.
  EXPECT_EQ(time_range::end_time({K::Custom, ymd(2026, 6, 1), ymd(2027, 3, 1)}, now),
            midnight(ymd(2027, 1, 2)));
  // A range that is over ends at the midnight after its last day, so the whole of 30 June belongs
  // to it.
  EXPECT_EQ(time_range::end_time({K::Custom, ymd(2026, 6, 1), ymd(2026, 6, 30)}, now),
            midnight(ymd(2026, 7, 1)));
  // 22 * 3600 + 40 * 60 is 22:40 on the previous day. Unlike the ranges of days, this one moves
  // with the clock and is not rounded to midnight.
  EXPECT_EQ(time_range::start_time({K::Day1}, now), midnight(ymd(2026, 12, 31)) + 22 * 3600 + 40 * 60);
  EXPECT_EQ(time_range::end_time({K::All}, now), std::nullopt);
}

TEST(WorkspaceName, LabelsOfTheFirstThreeSeries) {
  using K = PaneSubject::Kind;
  // The portfolio's identifier must not show up in a name; its label is the fixed word Portfolio.
  const PaneSubject portfolio{K::Portfolio, "ignored"}, aapl{K::Ticker, "AAPL"}, acct{K::Account, "acct-1"},
      tag{K::Tag, "tag-7"}, msft{K::Ticker, "MSFT"};
  // Up to three labels are joined in the order of the list. Exactly three get no dots, while a
  // fourth or fifth adds one "..." whatever the number left over. With no subjects the name is
  // "Unnamed workspace".
  const std::pair<std::vector<PaneSubject>, std::string> cases[] = {
      {{}, "Unnamed workspace"},
      {{portfolio, aapl}, "Portfolio, AAPL"},
      {{aapl, acct, tag}, "AAPL, acct-1, tag-7"},
      {{aapl, acct, tag, msft, portfolio}, "AAPL, acct-1, tag-7, ..."},
  };
  for (const auto& [subjects, name] : cases) EXPECT_EQ(workspace::auto_workspace_name(subjects), name);
}

}  // namespace
}  // namespace vek::core
