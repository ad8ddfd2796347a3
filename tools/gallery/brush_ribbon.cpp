/*
 * Builds one gallery page of range brush strips, event ribbons, quote cards and event hover rows,
 * each held in a chosen state. brush_ribbon_sheet() is the entry point: it copies one generated
 * portfolio into variants and passes each to a small helper that wraps the data in signals and
 * returns a sized view. Pointers and drags are set by calls instead of mouse input, so their
 * positions are worked out in pixels from the shared strip width. The portfolio is made on first
 * use and only read after that.
 */
#include <QPointF>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/kit/charts/hover_row.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/ui/kit/charts/hover_row.h"
#include "app/ui/kit/components/quote_card.h"
#include "app/ui/window/charts/brush_view.h"
#include "app/ui/window/charts/ribbon_view.h"
#include "bench/support/portfolio.h"
#include "data/history/value_series.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace brush_ribbon_parts {

using app::brush::BrushData;
using app::events_store::EventMarker;
using app::events_store::EventMarkerKind;
using app::ribbon::RibbonData;
using ui::chart::BrushStripView;
using ui::chart::RibbonView;

// In seconds, because the points and markers here carry Unix times in seconds.
constexpr int64_t kDay = 86400;
// Serves both as the widgets' fixed width and as the width that turns a time into an x, so the two
// must stay one value or pinned pointers and drags miss their targets.
constexpr int kStripWidth = 1000;

// The M portfolio's value series and its trades, dividends and splits as markers.
struct Portfolio {
  std::vector<app::brush::BrushPoint> values;
  std::vector<EventMarker> events;
};

// The static local runs its lambda on the first call and keeps the result, so the generation and
// the value series are paid for once and the returned reference stays valid for later calls.
const Portfolio& m_portfolio() {
  static const Portfolio p = [] {
    const bench::Portfolio gen = bench::generate(bench::Size::M);
    const data::history::TwrSeries series = data::history::total_twr_series(
        gen.holdings, gen.transactions, gen.security_map(), core::valuation::series_map(gen.bars),
        gen.fx_rates(), core::Currency::USD);
    Portfolio out;
    for (const data::history::SeriesPoint& pt : series.value_points) {
      out.values.emplace_back(static_cast<int64_t>(pt.x), pt.y);
    }
    for (const core::Transaction& t : gen.transactions) {
      EventMarker e;
      switch (t.kind) {
        case core::TransactionKind::Buy: e.kind = EventMarkerKind::Buy; break;
        case core::TransactionKind::Sell: e.kind = EventMarkerKind::Sell; break;
        case core::TransactionKind::Dividend: e.kind = EventMarkerKind::Dividend; break;
        case core::TransactionKind::Split: e.kind = EventMarkerKind::Split; break;
        // This continue acts on the loop over transactions, not on the switch, so a transaction of
        // another kind adds no marker at all.
        default: continue;
      }
      e.date = t.trade_date;
      // Date and timestamp come from the same trade date, so a marker sits at the start of its day
      // in UTC whatever the time of the trade.
      e.ts = app::charts::utc_midnight(t.trade_date);
      e.id = t.id.str();
      out.events.push_back(std::move(e));
    }
    return out;
  }();
  return p;
}

BrushData portfolio_brush() {
  const Portfolio& p = m_portfolio();
  BrushData d;
  d.points = p.values;
  d.events = p.events;
  // The window ends on the last point and starts 365 days before it. back() needs at least one
  // point, so an empty series keeps the default selection.
  if (!p.values.empty()) d.selection = {p.values.back().first - 365 * kDay, p.values.back().first};
  return d;
}

app::brush::BrushStrip& strip_of(BrushStripView* view) { return view->strip(); }

// The size is written twice, to the widget and to the strip's own state, so that dragged() can
// press and move on the strip straight after this returns, before the view has been shown.
BrushStripView* brush(BrushData data, int height = 44) {
  auto signal = reactive::create_signal(std::make_shared<const BrushData>(std::move(data)));
  auto range = reactive::create_signal(core::TimeRange{});
  auto* view = new BrushStripView(signal, range);
  view->setFixedSize(kStripWidth, height);
  strip_of(view).width = kStripWidth;
  strip_of(view).height = height;
  return view;
}

// A press at `from` and a move to `to`, held as the picture's drag.
BrushStripView* dragged(BrushData data, double from, double to) {
  BrushStripView* view = brush(std::move(data));
  app::brush::press(strip_of(view), from);
  app::brush::move(strip_of(view), to, 20);
  return view;
}

// Maps a time to an x on a strip of kStripWidth, over the domain of the given data. Data without a
// domain gives 0, so a caller still gets a usable number.
double x_of(const BrushData& d, int64_t t) {
  const auto domain = app::brush::domain_of(d);
  return domain ? app::brush::x_of(*domain, kStripWidth, static_cast<double>(t)) : 0;
}

// Goes from timestamp to date, the reverse of m_portfolio(), since the sheet places its hand-made
// markers by offsets in seconds.
EventMarker marker(EventMarkerKind kind, int64_t ts, std::string id) {
  EventMarker e;
  e.kind = kind;
  e.ts = ts;
  e.date = app::charts::utc_date_of(ts);
  e.id = std::move(id);
  return e;
}

// The clock is a lambda that returns the given time, so what the ribbon shows as upcoming does not
// depend on the day the gallery runs. Without a pointer the ribbon is drawn unhovered.
RibbonView* ribbon(RibbonData data, double now, std::optional<QPointF> pointer = std::nullopt) {
  auto signal = reactive::create_signal(std::make_shared<const RibbonData>(std::move(data)));
  auto* view = new RibbonView(signal, std::nullopt, nullptr, [now] { return now; });
  view->setFixedSize(kStripWidth, 18);
  if (pointer) view->pin_pointer(*pointer);
  return view;
}

toolkit::View* card(const std::string& price, const std::string& change, bool up, int width,
                    bool masked = false) {
  const app::ui_context::UiContext* installed = app::ui_context::current();
  // A copy, not the pointer, because install() below may replace what the pointer refers to and
  // the old context is needed again at the end.
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  if (masked) {
    app::ui_context::UiContext hidden = saved;
    // The context is swapped before the card is built and put back after it, so only this card is
    // made with amounts hidden and the next ones on the page are not.
    hidden.hide_amounts = reactive::create_signal(true);
    app::ui_context::install(hidden);
  }
  std::vector<app::components::QuotePoint> points;
  const double t0 = 1'730'000'000;
  for (int i = 0; i < 60; ++i) {
    const double drift = up ? 0.4 * i : -0.35 * i;
    // Sixty daily points: a straight drift from 180 with a wave of at most 3 either way. At i = 59
    // the drift is +23.6 for an up card and -20.65 for a down card. The curve is independent of
    // the price and change texts, which are shown as passed in.
    points.emplace_back(t0 + i * kDay, 180 + drift + 3 * std::sin(i / 3.0));
  }
  auto* view = components::quote_card(reactive::create_signal(true), reactive::create_signal(change),
                                      reactive::create_signal(up), reactive::create_signal(price),
                                      reactive::create_signal(points));
  view->setFixedWidth(width);
  if (masked) app::ui_context::install(saved);
  return view;
}

// Pins become ribbon rows, then hover rows, then widgets in a framed column, so the grouping and
// the cut to a summary line come from the kit functions and not from this helper.
toolkit::View* hover_list(std::vector<app::charts::EventPin> pins) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(300);
  s.row_gap = 4;
  s.set_padding(10, 8);
  s.background = app::theme::color(core::theme::ThemeToken::BgElevated);
  s.set_border(1, app::theme::color(core::theme::ThemeToken::BorderSubtle));
  s.radius = 6;
  s.font_size = 11;
  col->set_layer(0, s);
  const app::charts::ChartLook look = app::charts::current_look();
  // ribbon_rows() needs the current chart look, so the look is read first.
  const auto rows = app::charts::event_pins::ribbon_rows(pins, look);
  for (auto& row : app::charts::event_pins::hover_rows(rows))
    col->add(charts::event_pins::hover_row(std::move(row)));
  return col;
}

// The time is derived from the date, so the two fields of a pin cannot disagree.
app::charts::EventPin pin(app::charts::EventKind kind, const char* subject, double amount, core::Date date) {
  app::charts::EventPin p;
  p.kind = kind;
  p.subject = subject;
  p.amount = amount;
  p.date = date;
  p.time = app::charts::utc_midnight(date);
  return p;
}

}  // namespace brush_ribbon_parts
}  // namespace

void brush_ribbon_sheet(toolkit::View& page) {
  using namespace brush_ribbon_parts;
  // Kept unchanged as the base; the variants below copy it and replace the selection.
  const BrushData full = portfolio_brush();
  // Stands in as 0 for an empty series, so the date arithmetic below never calls back() on an
  // empty vector.
  const int64_t last = full.points.empty() ? 0 : full.points.back().first;

  auto* strips = section(QStringLiteral("Range brush over the M portfolio's value"));
  auto* strip_col = flow(0, 14);
  strip_col->add(
      captioned(QStringLiteral("idle: the last year chosen, trades and dividends as ticks"), brush(full)));
  BrushStripView* hovered = brush(full);
  // 200 days before the end falls inside the selected 365 days, so the pointer rests over the
  // window; y = 20 is near the middle of the 44 px strip.
  hovered->pin_pointer(QPointF(x_of(full, last - 200 * kDay), 20));
  strip_col->add(captioned(QStringLiteral("hovered: the window's dates in one pill"), hovered));
  BrushData wide = full;
  wide.selection = {last - 4 * 365 * kDay, last};
  const double a = x_of(wide, wide.selection.first);
  // The press lands 40 px right of the window's left edge, to take hold of the window and not its
  // start handle, and the move ends 160 px left of that edge: 200 px of travel to the left.
  strip_col->add(captioned(QStringLiteral("dragging a four-year window: date chips and the span"),
                           dragged(wide, a + 40, a - 160)));
  // The press is exactly on the selection's end, and the move goes to 120 days earlier, which
  // shortens the window from 365 to 245 days.
  strip_col->add(captioned(QStringLiteral("dragging the end handle: its date and the span"),
                           dragged(full, x_of(full, full.selection.second), x_of(full, last - 120 * kDay))));
  BrushData narrow = full;
  // A window of 70 days, from 110 to 40 days before the end. The drag below grabs it at its
  // midpoint, the place farthest from both handles, and moves 60 px left.
  narrow.selection = {last - 110 * kDay, last - 40 * kDay};
  const double na = x_of(narrow, narrow.selection.first);
  const double nb = x_of(narrow, narrow.selection.second);
  strip_col->add(captioned(QStringLiteral("dragging a narrow window: one pill"),
                           dragged(narrow, (na + nb) / 2, (na + nb) / 2 - 60)));
  BrushData flat;
  // Fifty daily points of the same value, so the lowest and highest are equal and there is no
  // value range to scale by.
  for (int i = 0; i < 50; ++i) flat.points.emplace_back(1'700'000'000 + i * kDay, 1000.0);
  flat.selection = {1'700'000'000 + 10 * kDay, 1'700'000'000 + 30 * kDay};
  strip_col->add(captioned(QStringLiteral("flat series: a centre line"), brush(flat)));
  BrushData none;
  // A single point spans no time, which gives the strip nothing to draw a range over.
  none.points = {{1'700'000'000, 5}};
  strip_col->add(captioned(QStringLiteral("no domain: the frame only"), brush(none)));
  strips->add(strip_col);
  page.add(strips);

  auto* ribbons = section(QStringLiteral("Event ribbon"));
  auto* ribbon_col = flow(0, 14);
  RibbonData compact;
  // The whole event list goes in uncut; start and end alone set the year that is shown.
  compact.events = full.events;
  compact.start = static_cast<double>(last - 365 * kDay);
  compact.end = static_cast<double>(last);
  ribbon_col->add(captioned(QStringLiteral("compact: a tick per event of the M portfolio's last year"),
                            ribbon(compact, compact.end)));
  RibbonData detailed;
  detailed.detailed = true;
  detailed.start = static_cast<double>(last - 90 * kDay);
  detailed.end = static_cast<double>(last);
  // The same instant as detailed.start, kept as an integer for the offsets below.
  const int64_t s = last - 90 * kDay;
  // Over 90 days on 1000 px a day is about 11 px wide, so the dividends on days 20 and 21 fall at
  // about 222 and 233 px, close enough to form one group.
  detailed.events = {marker(EventMarkerKind::Buy, s + 5 * kDay, "b1"),
                     marker(EventMarkerKind::Dividend, s + 20 * kDay, "d1"),
                     marker(EventMarkerKind::Dividend, s + 21 * kDay, "d2"),
                     marker(EventMarkerKind::Sell, s + 40 * kDay, "s1"),
                     marker(EventMarkerKind::Filing, s + 55 * kDay, "f1"),
                     marker(EventMarkerKind::Note, s + 70 * kDay, "n1")};
  // Twelve buys at one instant, told apart only by their ids g0 to g11.
  for (int i = 0; i < 12; ++i)
    detailed.events.push_back(marker(EventMarkerKind::Buy, s + 80 * kDay, "g" + std::to_string(i)));
  // Dated 9 days after the ribbon's end, so it lies outside the shown window and carries the
  // upcoming flag.
  EventMarker earnings = marker(EventMarkerKind::Earnings, last + 9 * kDay, "e1");
  earnings.flag = app::events_store::kUpcomingFlag;
  detailed.events.push_back(earnings);
  const double now = static_cast<double>(last + 3600);
  ribbon_col->add(
      captioned(QStringLiteral("detailed: groups, a dozen trades in one disc, the next earnings in 9 days"),
                ribbon(detailed, now)));
  // Day 20.5, midway between the two dividends: 1000 * 20.5 / 90 is about 228 px. The y of 9 is
  // half the ribbon's height of 18.
  const double group_x = kStripWidth * (20.5 * kDay) / (90.0 * kDay);
  ribbon_col->add(captioned(QStringLiteral("detailed: the two dividends hovered"),
                            ribbon(detailed, now, QPointF(group_x, 9))));
  // The earnings date has no x inside the window, so the pointer aims 10 px from the right edge
  // instead.
  ribbon_col->add(captioned(QStringLiteral("detailed: the upcoming earnings hovered"),
                            ribbon(detailed, now, QPointF(kStripWidth - 10, 9))));
  ribbons->add(ribbon_col);
  page.add(ribbons);

  auto* cards = section(QStringLiteral("Quote card"));
  auto* card_row = flow(16, 12, app::theme::AlignItems::Start);
  card_row->add(captioned(QStringLiteral("up"), card("$187.42", "+$2.31 (+1.25%)", true, 240)));
  card_row->add(captioned(QStringLiteral("down"), card("$171.05", "-$3.90 (-2.23%)", false, 240)));
  card_row->add(
      captioned(QStringLiteral("amounts hidden"), card("$187.42", "+$2.31 (+1.25%)", true, 240, true)));
  // Same texts as the first card at 180 px instead of 240, so width is the only difference between
  // the two pictures.
  card_row->add(captioned(QStringLiteral("narrow: no room for \"today\""),
                          card("$187.42", "+$2.31 (+1.25%)", true, 180)));
  cards->add(card_row);
  page.add(cards);

  auto* rows = section(QStringLiteral("Event hover rows"));
  auto* row_flow = flow(16, 12, app::theme::AlignItems::Start);
  const core::Date d1{std::chrono::year(2024), std::chrono::March, std::chrono::day(4)};
  const core::Date d2{std::chrono::year(2024), std::chrono::March, std::chrono::day(6)};
  using K = app::charts::EventKind;
  row_flow->add(captioned(QStringLiteral("two events"),
                          hover_list({pin(K::Dividend, "MSFT", 41.5, d1), pin(K::Buy, "AAPL", 1820, d2)})));
  std::vector<app::charts::EventPin> many;
  // Even indexes are buys and odd ones sells, all on one day, with amounts from 250 to 320 so that
  // the rows can be told apart.
  for (int i = 0; i < 8; ++i) many.push_back(pin(i % 2 ? K::Sell : K::Buy, "VTI", 250 + 10 * i, d1));
  row_flow->add(captioned(QStringLiteral("eight events: five and a summary line"), hover_list(many)));
  rows->add(row_flow);
  page.add(rows);
}

}  // namespace vek::app::ui::gallery
