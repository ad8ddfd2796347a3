/*
 * Builds one gallery page from the overview grid's small widgets, each shown under a caption in a
 * chosen state. The helpers wrap the real widget builders with fixed widths, fixed instants and
 * pinned pointer states, and overview_pieces_sheet lays their results out in four sections. Styles
 * that read theme colours go through bind, so the colour is looked up inside a callback. The
 * installed UiContext is shared state: it is swapped for a masked copy while two rows are built
 * and put back before the next sample, so that order has to stay.
 */
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/widgets_view.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace overview_pieces_parts {

namespace ov = ui::overview_grid;
namespace lov = app::overview_grid;
namespace lc = app::components;
namespace c = ui::components;
using app::theme::StyleRecord;
using core::theme::ThemeToken;

// A column of a fixed width (rows fill their list's width in the widgets).
toolkit::View* list_box(double width) {
  auto* box = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = app::theme::Length::px(width);
  box->set_layer(0, s);
  // The callback may run after this function has returned, so width is captured by value. It
  // repeats the width given in layer 0; change both together.
  toolkit::bind(box, [width] {
    StyleRecord b;
    b.width = app::theme::Length::px(width);
    b.set_padding(8, 6);
    b.background = app::theme::color(ThemeToken::BgSurface);
    b.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    b.radius = 10;
    return b;
  });
  return box;
}

// The rows are built during this call, under whichever UiContext is installed at that moment. The
// masked sample depends on that.
toolkit::View* rows_of(const app::state::AppState& s, const std::vector<ov::SecurityRowData>& rows) {
  auto* box = list_box(420);
  for (const auto& r : rows) box->add(ov::security_row(s, r));
  return box;
}

// A source that always reads one instant: the pictures do not depend on today's clock.
std::function<core::Instant()> fixed_now(core::Instant at) {
  return [at] { return at; };
}

// Turns an Eastern wall time into a UTC instant by subtracting the offset, which the caller picks
// for the date: 11:00 at -4 gives 11 + 4 = 15:00 UTC. An hour past 23 simply runs into the next
// day, so 22:00 at -5 becomes 03:00.
core::Instant eastern(int y, unsigned m, unsigned d, int h, int min, int utc_offset) {
  using namespace std::chrono;
  return core::Instant(sys_days(year{y} / month{m} / day{d})) + hours{h - utc_offset} + minutes{min};
}

// The dot and the label each get their own clock, both fixed at the same instant, so they cannot
// disagree about the session.
toolkit::View* session_line(core::Instant at) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  StyleRecord s;
  s.column_gap = 6;
  s.align_items = app::theme::AlignItems::Center;
  row->set_layer(0, s);
  row->add(ov::market_session_dot(fixed_now(at)));
  row->add(ov::market_session_label(fixed_now(at)));
  return row;
}

// The first of the four flags is the hover state. With hovered false nothing is pinned, and the
// same view is returned either way so the call can sit inside an add.
toolkit::View* pinned(toolkit::View* view, bool hovered) {
  if (hovered) view->pin_states(toolkit::ViewStates{true, false, false, false});
  return view;
}

toolkit::View* labelled_bar(const char* name, lov::BarSpan span, ThemeToken tone) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  StyleRecord s;
  s.width = app::theme::Length::px(260);
  s.column_gap = 8;
  s.align_items = app::theme::AlignItems::Center;
  row->set_layer(0, s);
  row->add(c::tight_row({ov::swatch(8, [tone] { return app::theme::color(tone); })}));
  auto* label = new toolkit::TextLabel(QString::fromUtf8(name));
  // A fixed 70 px with any growth cleared makes the tracks of stacked rows start at the same x,
  // whatever the length of the name.
  toolkit::bind(label, [] {
    StyleRecord l = lov::secondary_fill_label_style();
    l.width = app::theme::Length::px(70);
    l.flex_grow.reset();
    return l;
  });
  row->add(label);
  row->add(ov::bar_track(
      span, [tone] { return app::theme::color(tone); }, 6));
  return row;
}

// The popup as the toggle opens it: under the button's left edge, 4 below, as wide as the
// largest of the button, the minimum and 180.
toolkit::View* open_popup() {
  constexpr double kW = 300, kH = 130;
  auto* frame = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(frame, [] {
    StyleRecord s;
    s.width = app::theme::Length::px(kW);
    s.height = app::theme::Length::px(kH);
    s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    s.radius = 6;
    return s;
  });
  // Left, top, width and height. The button's bottom edge is at 16 + 26 = 42, so a popup 4 below
  // it starts at 46.
  const lc::PopoverAnchor button{16, 16, 120, 26};
  auto* trigger = new toolkit::TextLabel(QStringLiteral("All accounts ▾"));
  // The trigger is placed from the same anchor that positions the popup, so the drawn button and
  // the card stay aligned if the anchor changes. Absolute positioning keeps it out of the frame's
  // column flow.
  toolkit::bind(trigger, [button] {
    StyleRecord s = lc::list_row_style(true);
    s.position = app::theme::Position::Absolute;
    s.inset.left = button.x;
    s.inset.top = button.y;
    s.width = app::theme::Length::px(button.width);
    s.height = app::theme::Length::px(button.height);
    return s;
  });
  frame->add(trigger);
  // The width is needed before the position, which takes it as an input. Here it is the largest of
  // 120, 200 and 180, so 200, and the card ends at x = 216, inside the 300 px frame.
  const double width = lc::select_popover_width(button.width, 200);
  const lc::PopoverPoint at = lc::initial_popover_position(button, {}, width);
  auto* card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(card, [at, width] {
    StyleRecord s = lc::popover_box_style(at, width);
    s.width = app::theme::Length::px(width);
    s.row_gap = 2;
    return s;
  });
  for (const char* name : {"Brokerage ·1234", "Roth IRA ·8841", "401(k) ·0027"}) {
    auto* row = new toolkit::TextLabel(QString::fromUtf8(name));
    toolkit::bind(row, [] { return lov::primary_12_label_style(); });
    card->add(row);
  }
  frame->add(card);
  return frame;
}

}  // namespace overview_pieces_parts
}  // namespace

void overview_pieces_sheet(toolkit::View& page) {
  using namespace overview_pieces_parts;
  const app::state::AppState s = app::state::AppState::create_empty();

  auto* rows = section(QStringLiteral("Security rows"));
  auto* rr = flow(20, 10, app::theme::AlignItems::Start);
  // Between them the rows cover a gain, a loss, a zero, a negative amount, missing percentages and
  // a name too long for its column. The first two are used again by index below, so new rows
  // belong at the end.
  const std::vector<ov::SecurityRowData> listed = {
      {"AAPL", "Apple Inc.", 18234.5, 1.24, 12.8},
      {"TSLA", "Tesla, Inc. common stock with a long name", 5120.0, -3.41, -18.25},
      {"BND", "Vanguard Total Bond Market", 980.05, 0.0, std::nullopt},
      {"\u2014", "Cash sweep", -1234.5, std::nullopt, std::nullopt},
  };
  rr->add(captioned(QStringLiteral("gain, loss, zero and no value"), rows_of(s, listed)));
  // The same rows built while amounts are hidden: the figures masked.
  const app::ui_context::UiContext* installed = app::ui_context::current();
  // Held by value, so restoring it does not depend on the pointer after another context is
  // installed. With none installed, a default context takes its place.
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  app::ui_context::UiContext masked = saved;
  // The copy gets a new signal instead of a write to the existing one, so the saved context's own
  // setting is left alone.
  masked.hide_amounts = reactive::create_signal(true);
  app::ui_context::install(masked);
  rr->add(captioned(QStringLiteral("amounts hidden"), rows_of(s, {listed[0], listed[1]})));
  // Has to come after the masked rows are built and before the hovered row, which would otherwise
  // be masked too.
  app::ui_context::install(saved);
  auto* hovered = list_box(420);
  hovered->add(pinned(ov::security_row(s, listed[0]), true));
  rr->add(captioned(QStringLiteral("row hovered"), hovered));
  rows->add(rr);
  page.add(rows);

  auto* cells = section(QStringLiteral("Cells, tiles and labels"));
  auto* cr = flow(20, 10, app::theme::AlignItems::Start);
  cr->add(captioned(QStringLiteral("signed cells +, −, 0, none"),
                    c::tight_row({ov::change_cell(2.5, 60), ov::change_cell(-0.5, 60),
                                  ov::change_cell(0.0, 60), ov::change_cell(std::nullopt, 60)})));
  cr->add(captioned(QStringLiteral("symbol cell"), ov::symbol_cell("BRK.B", 56)));
  using lov::widgets::StatTile;
  // Both texts are callbacks, so the tile kind and its value are captured by value. The caption's
  // range is fixed at one year for all the tiles.
  auto tile = [](StatTile which, std::optional<double> v) {
    return ov::stat_tile(
        [which] { return lov::widgets::stat_tile_caption(which, {core::TimeRange::Kind::Year1}); },
        [which, v] { return lov::widgets::stat_tile_value(which, v); });
  };
  auto* tiles = new toolkit::View(toolkit::Axis::Row);
  StyleRecord tiles_row;
  tiles_row.column_gap = 10;
  tiles->set_layer(0, tiles_row);
  for (toolkit::View* t : {tile(StatTile::Period, 0.1234), tile(StatTile::Annualized, -0.021),
                           tile(StatTile::MoneyWeighted, std::nullopt), tile(StatTile::MaxDrawdown, -8.4)}) {
    // Bound on layer 1, so it does not replace a style held in layer 0.
    toolkit::bind(
        t, [] { return lov::stat_cell_style(); }, 1);
    tiles->add(t);
  }
  cr->add(captioned(QStringLiteral("stat tiles"), tiles));
  auto* risk = new toolkit::View(toolkit::Axis::Row);
  StyleRecord risk_row;
  risk_row.column_gap = 10;
  risk->set_layer(0, risk_row);
  for (const auto& [label, ratio] : std::vector<std::pair<std::string, std::optional<double>>>{
           {"Sharpe", 1.42}, {"Sortino", 0.61}, {"Alpha", -0.35}, {"Beta", std::nullopt}}) {
    auto* cell = new toolkit::View(toolkit::Axis::Column);
    toolkit::bind(cell, [] { return lov::stat_cell_style(); });
    auto* caption = new toolkit::TextLabel(QString::fromStdString(label));
    toolkit::bind(caption, [] { return lov::stat_caption_style(); });
    cell->add(caption);
    // The dash is the text for a missing ratio and is overwritten only when there is a number:
    // 1.42 prints as "1.42", while Beta keeps the dash. It is more than one byte in UTF-8, hence
    // fromUtf8 below.
    char text[32] = "\u2014";
    if (ratio) std::snprintf(text, sizeof text, "%.2f", *ratio);
    auto* value = new toolkit::TextLabel(QString::fromUtf8(text));
    // The optional itself is passed on, so ratio_tone also decides the tone of a missing ratio. It
    // is copied because the list being looped over is gone once the loop ends.
    toolkit::bind(value, [ratio] { return lov::mono_value_sized_style(lov::ratio_tone(ratio), 15); });
    cell->add(value);
    risk->add(cell);
  }
  cr->add(captioned(QStringLiteral("risk-style tiles (ratio tones)"), risk));
  auto* empty = list_box(260);
  empty->add(ov::widget_empty_label("No holdings yet."));
  cr->add(captioned(QStringLiteral("empty body"), empty));
  // At 200 px the text below is longer than its row, which is what makes the cut visible.
  auto* secondary = list_box(200);
  secondary->add(ov::widget_secondary_label("A secondary text too long for its row"));
  cr->add(captioned(QStringLiteral("secondary label, cut"), secondary));
  cr->add(captioned(QStringLiteral("option caption"), ov::option_caption("Accounts")));
  cells->add(cr);
  page.add(cells);

  auto* chips = section(QStringLiteral("Chips and the session"));
  auto* hr = flow(20, 10, app::theme::AlignItems::Start);
  // One signal drives both chips. Each chip is given the value it stands for, false for Value and
  // true for Return, so true selects Return.
  const auto returns = reactive::create_signal(true);
  auto* value_chip = ov::toggle_chip("Value", returns, false, nullptr);
  value_chip->pin_states(toolkit::ViewStates{true, false, false, false});
  hr->add(captioned(QStringLiteral("toggle chips: Return selected, Value hovered"),
                    c::tight_row({value_chip, ov::toggle_chip("Return", returns, true, nullptr)})));
  using core::TimeRange;
  const core::Date jan{std::chrono::year{2025} / 1 / 2}, mar{std::chrono::year{2025} / 3 / 31};
  // Holds the same kind and dates as the third chip, which is therefore the selected one. The
  // fourth is also Custom but ends on January 2, so it shows that the kind alone does not select a
  // chip.
  const auto range = reactive::create_signal(TimeRange{TimeRange::Kind::Custom, jan, mar});
  std::vector<QWidget*> range_chips;
  for (const auto& [label, r] :
       std::vector<std::pair<std::string, TimeRange>>{{"1M", {TimeRange::Kind::Month1}},
                                                      {"YTD", {TimeRange::Kind::Ytd}},
                                                      {"Jan 2 – Mar 31", {TimeRange::Kind::Custom, jan, mar}},
                                                      {"Jan 2 – Jan 2", {TimeRange::Kind::Custom, jan, jan}}})
    range_chips.push_back(ov::range_chip(label, range, r, nullptr));
  // Index 1 is YTD, so reordering the list moves the hover to another chip. The cast is unchecked
  // and relies on range_chip returning a toolkit::View.
  static_cast<toolkit::View*>(range_chips[1])->pin_states(toolkit::ViewStates{true, false, false, false});
  hr->add(captioned(QStringLiteral("range chips: custom selected, YTD hovered"), c::tight_row(range_chips)));
  // A Tuesday in daylight time: 11:00 at -4 is 15:00 UTC. The three samples share the same local
  // hour, so only the day changes the session.
  hr->add(captioned(QStringLiteral("session open"), session_line(eastern(2025, 6, 10, 11, 0, -4))));
  // The Friday after Thanksgiving, in standard time, so the offset is -5 and the instant is 16:00
  // UTC.
  hr->add(captioned(QStringLiteral("early close"), session_line(eastern(2025, 11, 28, 11, 0, -5))));
  // A Saturday, so the session is closed although the hour falls within weekday trading.
  hr->add(captioned(QStringLiteral("session closed"), session_line(eastern(2025, 6, 14, 11, 0, -4))));
  chips->add(hr);
  page.add(chips);

  auto* bars = section(QStringLiteral("Bars, swatches and the popup"));
  auto* br = flow(20, 10, app::theme::AlignItems::Start);
  auto* fills = new toolkit::View(toolkit::Axis::Column);
  StyleRecord col;
  col.row_gap = 6;
  fills->set_layer(0, col);
  fills->add(labelled_bar("Equity", lov::bar_fill_span(64), ThemeToken::ChartCategoryEquity));
  fills->add(labelled_bar("ETF", lov::bar_fill_span(22), ThemeToken::ChartCategoryEtf));
  fills->add(labelled_bar("Cash", lov::bar_fill_span(4), ThemeToken::ChartCategoryCash));
  br->add(captioned(QStringLiteral("bar fills"), fills));
  auto* diverging = new toolkit::View(toolkit::Axis::Column);
  diverging->set_layer(0, col);
  // The tone is passed separately and not derived from the number, so it has to be kept in step
  // with the sign by hand.
  diverging->add(labelled_bar("+18%", lov::diverging_bar_span(18), ThemeToken::TextPositive));
  diverging->add(labelled_bar("−30%", lov::diverging_bar_span(-30), ThemeToken::TextNegative));
  diverging->add(labelled_bar("0%", lov::diverging_bar_span(0), ThemeToken::TextTertiary));
  br->add(captioned(QStringLiteral("diverging bars"), diverging));
  std::vector<QWidget*> swatches;
  for (ThemeToken t : {ThemeToken::EventDividend, ThemeToken::EventEarnings, ThemeToken::EventSplit,
                       ThemeToken::EventNote, ThemeToken::EventFiling})
    swatches.push_back(ov::swatch(7, [t] { return app::theme::color(t); }));
  // The index is captured by value because the colour callback can run after the loop variable has
  // changed or gone.
  for (size_t i = 0; i < 3; ++i)
    swatches.push_back(ov::swatch(8, [i] { return app::theme::series_color(i); }));
  br->add(captioned(QStringLiteral("swatches 7 and 8"), c::tight_row(swatches)));
  br->add(captioned(QStringLiteral("popup open under its button"), open_popup()));
  bars->add(br);
  page.add(bars);
}

}  // namespace vek::app::ui::gallery
