/*
 * Builds a gallery page of chart samples from computed data. Small helpers make point lists and
 * price bars out of sine waves, the functions after them wrap these in chart specs, and chart()
 * turns a spec into a view of fixed size, which line_chart_sheet() places under a caption. Points,
 * bars, pins and drawing anchors all count days from kStart, so they share one time axis. No clock
 * or random source is read, so each build gets the same data.
 */
#include <QPointF>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace line_chart_parts {

namespace lc = app::charts;
using core::dec;

// Seconds since the Unix epoch at midnight UTC, an exact multiple of kDay (19723 days).
// with_pins() divides by kDay to get a calendar date, and the exact multiple keeps that division
// free of a remainder.
constexpr int64_t kStart = 1704067200;  // 2024-01-01
constexpr int64_t kDay = 86400;
constexpr int kDays = 120;

double t_of_day(int d) { return static_cast<double>(kStart + d * kDay); }

// A deterministic wander: a few waves over a drift.
lc::PointList wave(double base, double drift, double amp, double phase, int days = kDays) {
  lc::PointList out;
  for (int d = 0; d < days; ++d) {
    const double x = d;
    // The slow wave repeats about every 57 days and the fast one about every 14, so a point lies
    // at most 1.4 * amp from the drift line. With base 100, drift 0.1, amp 6 and phase 0.5, day 0
    // gives 100 + 6 * sin(0.5), about 102.9.
    out.push_back(
        {t_of_day(d), base + drift * x + amp * std::sin(x / 9 + phase) + amp * 0.4 * std::sin(x / 2.3)});
  }
  return out;
}

lc::ChartSeries series(std::string key, lc::PointList pts, size_t colour, lc::SeriesStyle style) {
  lc::ChartSeries s;
  s.key = std::move(key);
  s.points = lc::share_points(std::move(pts));
  s.color = app::theme::series_color(colour);
  s.style = style;
  return s;
}

// Makes each bar from the wave's close and an open near the previous close, so neighbouring bars
// join up. days must be at least 1, since the first close is read before the loop.
std::vector<core::ChartBar> bars(int days) {
  std::vector<core::ChartBar> out;
  const lc::PointList closes = wave(100, 0.1, 6, 0.5, days);
  double open = closes.front().y - 1;
  for (int d = 0; d < days; ++d) {
    const double close = closes[static_cast<size_t>(d)].y;
    // The sine moves this margin between 0.4 and 2.0, and the cosine moves the next one between
    // 0.4 and 1.8, so the high stays above and the low below both open and close.
    const double hi = std::max(open, close) + 1.2 + 0.8 * std::sin(d * 1.7);
    const double lo = std::min(open, close) - 1.1 - 0.7 * std::cos(d * 1.3);
    out.push_back({kStart + d * kDay, open, hi, lo, close, 0});
    // The next bar opens within 0.6 of this close; on day 0 the sine is 0, so bar 1 opens exactly
    // where bar 0 closed.
    open = close + 0.6 * std::sin(d * 2.1);
  }
  return out;
}

core::BarAnchor at(int day, const char* price) {
  return {"", core::Instant(std::chrono::seconds(kStart + day * kDay)), dec(price)};
}

// Fills in what the kinds share; the caller then sets the anchors, level or text its kind needs.
// The id is also the name by which selected_drawings picks a drawing.
core::Drawing drawing(core::Drawing::Kind kind, const char* id) {
  core::Drawing d;
  d.kind = kind;
  d.id = core::DrawingId(id);
  return d;
}

ui::charts::ChartArea* chart(lc::ChartSpec spec, int width = 400, int height = 220,
                             std::optional<QPointF> pointer = std::nullopt,
                             ui::charts::ChartAreaSignals signals = {}) {
  auto signal = reactive::create_signal(
      std::shared_ptr<const lc::ChartSpec>(std::make_shared<lc::ChartSpec>(std::move(spec))));
  auto* view = new ui::charts::ChartArea(signal, std::move(signals));
  view->setFixedSize(width, height);
  if (pointer) view->pin_pointer(*pointer);
  return view;
}

lc::ChartSpec portfolio_and_benchmark() {
  return lc::ChartSpec::with_series(
      {series("Portfolio", wave(120000, 120, 2500, 0), 0, lc::SeriesStyle::Solid),
       series("Benchmark", wave(118000, 90, 1800, 1.3), 1, lc::SeriesStyle::Dashed)},
      false);
}

lc::ChartSpec bar_style(lc::ChartStyle style) {
  const auto b = bars(48);
  lc::PointList closes;
  lc::PointList average;
  for (size_t i = 0; i < b.size(); ++i) {
    closes.push_back({static_cast<double>(b[i].time), b[i].close});
    double sum = 0;
    // The window holds the current close and up to five before it: for i = 2 it starts at 0 and
    // the sum is divided by 3, for i = 9 it starts at 4 and is divided by 6. Without the test, i -
    // 5 on an unsigned i below 5 would wrap round to a huge index.
    const size_t from = i >= 5 ? i - 5 : 0;
    for (size_t k = from; k <= i; ++k) sum += b[k].close;
    average.push_back({static_cast<double>(b[i].time), sum / static_cast<double>(i - from + 1)});
  }
  lc::ChartSpec spec = lc::ChartSpec::with_series({series("Close", closes, 0, lc::SeriesStyle::Solid),
                                                   series("SMA 6", average, 2, lc::SeriesStyle::Solid)},
                                                  false);
  spec.style = style;
  spec.bars = b;
  spec.value_kind = lc::ChartValueKind::plain();
  return spec;
}

lc::ChartSpec with_bands() {
  const lc::PointList mid = wave(100, 0.05, 5, 0.2);
  lc::PointList upper;
  lc::PointList lower;
  for (const auto& p : mid) {
    // p.x is in epoch seconds, so the sine runs over days / 7 and repeats about every 44 days.
    // Each edge stays 3 to 5 away from the middle line, so the two cannot cross.
    upper.push_back({p.x, p.y + 4 + std::sin(p.x / kDay / 7)});
    lower.push_back({p.x, p.y - 4 - std::sin(p.x / kDay / 7)});
  }
  lc::ChartSpec spec = lc::ChartSpec::with_series(
      {series("Price", mid, 0, lc::SeriesStyle::Solid), series("Upper", upper, 3, lc::SeriesStyle::Dashed),
       series("Lower", lower, 3, lc::SeriesStyle::Dashed)},
      false);
  return lc::ChartSpec::with_bands(
      std::move(spec), {{lc::share_points(upper), lc::share_points(lower), app::theme::series_color(3)}});
}

lc::ChartSpec baseline_split() {
  lc::ChartSpec spec =
      lc::ChartSpec::with_series({series("Return", wave(0, 0.02, 6, 2.0), 0, lc::SeriesStyle::Solid)}, false);
  spec.baseline = 0.0;
  spec.value_kind = lc::ChartValueKind::signed_percent();
  return spec;
}

lc::ChartSpec log_axis() {
  lc::PointList pts;
  // The exponent takes the value from 10 to above 1000 in 120 days, about two powers of ten, and
  // the wobble factor stays between 0.9 and 1.1. Every value is thus above zero, which a logarithm
  // needs.
  for (int d = 0; d < kDays; ++d)
    pts.push_back({t_of_day(d), 10 * std::exp(d * 0.04) * (1 + 0.1 * std::sin(d / 5.0))});
  lc::ChartSpec spec = lc::ChartSpec::with_series({series("Growth", pts, 4, lc::SeriesStyle::Area)}, true);
  spec.value_kind = lc::ChartValueKind::plain();
  return spec;
}

lc::ChartSpec with_pins() {
  lc::ChartSpec spec = lc::ChartSpec::with_series(
      {series("Price", wave(180, 0.15, 8, 0.7), 0, lc::SeriesStyle::Solid)}, false);
  auto pin = [](lc::EventKind kind, int day) {
    lc::EventPin p;
    p.kind = kind;
    p.time = kStart + day * kDay;
    // The date is built from whole days since the epoch: for day 20 the quotient is 19743, which
    // is 2024-01-21.
    p.date =
        std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days((kStart + day * kDay) / kDay)));
    return p;
  };
  lc::EventPin buy = pin(lc::EventKind::Buy, 20);
  buy.quantity = 10;
  buy.price = 182.4;
  buy.subject = "ACME";
  lc::EventPin sell = pin(lc::EventKind::Sell, 20);
  sell.quantity = 4;
  sell.subject = "ACME";
  lc::EventPin dividend = pin(lc::EventKind::Dividend, 45);
  dividend.amount = 12.8;
  lc::EventPin split = pin(lc::EventKind::Split, 62);
  lc::EventPin earnings = pin(lc::EventKind::Earnings, 75);
  earnings.earnings = lc::EarningsFigures{1.42, 1.30, 8.2e9, "Q1 2024"};
  lc::EventPin note = pin(lc::EventKind::Note, 90);
  note.title = "Trimmed position";
  note.color = "purple";
  note.end_time = kStart + 104 * kDay;
  lc::EventPin filing = pin(lc::EventKind::Filing, 30);
  filing.form = "10-Q";
  // The buy must stay first, because the sheet selects index 0 of this list. The order is not by
  // time: the filing of day 30 comes after the note of day 90.
  spec.pins = {buy, sell, dividend, split, earnings, note, filing};
  // The spec was made before the pins were there, so their fingerprint is added to its hash by
  // hand once the list is complete; a pin changed after this line would not be counted.
  spec.content_hash += lc::pins_fingerprint(spec.pins);
  lc::ReferenceLine ref;
  ref.title = "Rebalance";
  ref.detail = "Quarterly target";
  ref.time = kStart + 55 * kDay;
  spec.ref_lines = {ref};
  lc::EventPin event = pin(lc::EventKind::Earnings, 108);
  spec.event_lines = {event};
  return spec;
}

lc::ChartSpec with_drawings(bool locked) {
  lc::ChartSpec spec = lc::ChartSpec::with_series(
      {series("Price", wave(100, 0.08, 6, 0.3), 0, lc::SeriesStyle::Solid)}, false);
  spec.value_kind = lc::ChartValueKind::plain();
  using K = core::Drawing::Kind;
  auto trend = drawing(K::TrendLine, "trend");
  trend.from = at(5, "96");
  trend.to = at(60, "108");
  auto horizontal = drawing(K::Horizontal, "h");
  horizontal.y = dec("112");
  horizontal.style.dash = core::LineDash::Dashed;
  horizontal.style.color = "#e0a030";
  auto vertical = drawing(K::Vertical, "v");
  vertical.at = at(70, "0");
  vertical.style.dash = core::LineDash::Dotted;
  auto rect = drawing(K::Rect, "rect");
  rect.from = at(72, "104");
  rect.to = at(95, "99");
  rect.style.color = "#3fb07a";
  auto channel = drawing(K::ParallelChannel, "channel");
  channel.from = at(10, "90");
  channel.to = at(50, "98");
  channel.width = dec("5");
  channel.style.color = "#9b7be0";
  auto fib = drawing(K::Fib, "fib");
  fib.from = at(98, "95");
  fib.to = at(118, "110");
  fib.levels = {dec("0"), dec("0.382"), dec("0.618"), dec("1")};
  fib.style.color = "#d06060";
  auto text = drawing(K::Text, "text");
  text.at = at(30, "113");
  text.content = "Breakout?";
  auto measure = drawing(K::Measurement, "measure");
  measure.from = at(20, "88");
  measure.to = at(50, "92");
  // The trend line goes first because the locked case below reaches it by index 0. The list holds
  // copies, so a later change has to be made in spec.drawings, not in the local variables.
  spec.drawings = {trend, horizontal, vertical, rect, channel, fib, text, measure};
  if (locked) {
    spec.drawings[0].locked = true;
    auto pending = drawing(K::TrendLine, "pending");
    pending.from = at(60, "90");
    pending.to = at(110, "100");
    pending.style.width = 2;
    spec.pending_drawing = pending;
  }
  // Selection goes by id and must match the string given to drawing() above.
  spec.selected_drawings = {"trend"};
  return spec;
}

}  // namespace line_chart_parts
}  // namespace

void line_chart_sheet(toolkit::View& page) {
  using namespace line_chart_parts;

  auto* lines = section(QStringLiteral("Lines"));
  auto* lr = flow(26, 14, app::theme::AlignItems::Start);
  lr->add(captioned(QStringLiteral("solid and dashed, crosshair with badges"),
                    chart(portfolio_and_benchmark(), 400, 220, QPointF(230, 90))));
  lc::ChartSpec area = lc::ChartSpec::with_series(
      {series("Value", wave(50000, 60, 1500, 0.9), 2, lc::SeriesStyle::Area)}, false);
  lr->add(captioned(QStringLiteral("area"), chart(area)));
  lc::ChartSpec columns = lc::ChartSpec::with_series(
      {series("Flow", wave(0, 0, 800, 0.4, 30), 0, lc::SeriesStyle::Solid)}, false);
  // With no drift the flow takes both signs, from about 312 on day 0 to about -356 on day 29, so
  // there are values on either side of the base.
  columns.series[0].column_base = 0.0;
  lr->add(captioned(QStringLiteral("column series from 0"), chart(columns)));
  lines->add(lr);
  page.add(lines);

  auto* prices = section(QStringLiteral("Price bars"));
  auto* pr = flow(26, 14, app::theme::AlignItems::Start);
  pr->add(captioned(QStringLiteral("candles with an average"), chart(bar_style(lc::ChartStyle::Candles))));
  pr->add(captioned(QStringLiteral("hollow candles"), chart(bar_style(lc::ChartStyle::HollowCandles))));
  pr->add(captioned(QStringLiteral("OHLC bars"), chart(bar_style(lc::ChartStyle::OhlcBars))));
  pr->add(captioned(QStringLiteral("columns"), chart(bar_style(lc::ChartStyle::Columns))));
  prices->add(pr);
  page.add(prices);

  auto* shapes = section(QStringLiteral("Bands, baseline and log axis"));
  auto* sr = flow(26, 14, app::theme::AlignItems::Start);
  sr->add(captioned(QStringLiteral("band between two lines"), chart(with_bands())));
  sr->add(captioned(QStringLiteral("baseline split at 0"), chart(baseline_split())));
  sr->add(captioned(QStringLiteral("logarithmic value axis"), chart(log_axis())));
  shapes->add(sr);
  page.add(shapes);

  auto* events = section(QStringLiteral("Events and drawings"));
  auto* er = flow(26, 14, app::theme::AlignItems::Start);
  // The buy and the sell share one spot; the selected buy opens their box.
  ui::charts::ChartAreaSignals selected;
  // This holds index 0, the buy; a default-made optional would hold no index at all.
  selected.selected_pin = reactive::create_signal(std::optional<size_t>(0));
  er->add(captioned(QStringLiteral("pins, the two on one day selected"),
                    chart(with_pins(), 400, 220, std::nullopt, selected)));
  er->add(
      captioned(QStringLiteral("every drawing kind, the trend line selected"), chart(with_drawings(false))));
  er->add(captioned(QStringLiteral("locked selection and a drawing being made"), chart(with_drawings(true))));
  events->add(er);
  page.add(events);

  auto* empty = section(QStringLiteral("Empty"));
  lc::ChartSpec none;
  none.empty_text = "No history yet\nAdd a transaction to see your chart";
  empty->add(captioned(QStringLiteral("empty text"), chart(none)));
  page.add(empty);
}

}  // namespace vek::app::ui::gallery
