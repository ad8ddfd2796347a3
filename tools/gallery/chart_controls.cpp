/*
 * Builds two gallery pages: one of the chart page's small controls, the other of the transactions
 * date range and the tag colour row. Hover and active looks are not produced by input: in_state()
 * folds the style's own hover and active records into its base, and states_row() calls a maker
 * once per state and captions the results. Styles are passed as functions, with whatever they
 * depend on captured by value, because they are kept by the widgets after the helper returns.
 */
#include <QString>
#include <string>
#include <utility>

#include "app/logic/kit/chart_shell/control_styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/legend.h"
#include "app/logic/pages/chart/shell/chart_type_menu.h"
#include "app/logic/pages/chart/shell/workspace_body.h"
#include "app/logic/pages/tags/tag_dialog.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/transactions/filters_view.h"
#include "core/keymap/builtin.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace chart_controls_parts {

using app::theme::StyleRecord;
using core::theme::ThemeToken;

// The looks drawn for a control. states_row() lists them by hand, so a new one has to be added
// there and in state_name() too.
enum class State { Normal, Hover, Active };

// The style as it looks in the state: hover laid over the base, and the active (pressed)
// record over that when the style has one.
StyleRecord in_state(StyleRecord s, State state) {
  if (state == State::Normal) return s;
  // Each record is optional, so a style without a hover record looks the same in Hover as in
  // Normal.
  if (s.hover) s = app::theme::layered(s, *s.hover);
  // Active includes the hover layer from the step above, as a pressed control is also under the
  // pointer. The active record is read from the already layered style and goes on last, so its
  // values win where both set one.
  if (state == State::Active && s.active) s = app::theme::layered(s, *s.active);
  return s;
}

QString state_name(State state) {
  // There is no default branch, so a compiler that checks enum switches can point out a state
  // added later. Normal leaves the switch and shares the final return.
  switch (state) {
    case State::Hover: return QStringLiteral("hover");
    case State::Active: return QStringLiteral("active");
    case State::Normal: break;
  }
  return QStringLiteral("normal");
}

toolkit::TextLabel* styled_text(const char* text, std::function<StyleRecord()> style) {
  return toolkit::label(text, std::move(style));
}

// One control in the three states, side by side.
toolkit::View* states_row(const QString& name, const std::function<QWidget*(State)>& make) {
  auto* row = flow(24, 8, app::theme::AlignItems::Center);
  for (State state : {State::Normal, State::Hover, State::Active})
    row->add(captioned(name + QStringLiteral(" · ") + state_name(state), make(state)));
  return row;
}

// Only the chip's box takes the state; the swatch and the label look the same in all three
// pictures.
QWidget* legend_chip(State state) {
  auto* chip =
      toolkit::box(toolkit::Axis::Row, [state] { return in_state(chart_shell::legend_chip_style(), state); });
  auto* swatch = new toolkit::View;
  toolkit::bind(swatch, [] { return chart_shell::legend_swatch_style(app::theme::series_color(1)); });
  chip->add(swatch);
  chip->add(styled_text("SMA 50", app::chart_pane::legend_label_style));
  return chip;
}

// A title, a dated line led by a small dot, and a hint, stacked in the floating card's style. The
// texts are fixed samples, not tied to any range.
QWidget* card() {
  auto* card = toolkit::box(toolkit::Axis::Column, chart_shell::floating_card_style);
  card->add(styled_text("Custom range", app::theme::body_emphasis_primary_style));
  auto* line = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    // Centres the 6 px dot on the height of the text beside it, with 4 px between them.
    s.align_items = app::theme::AlignItems::Center;
    s.column_gap = 4;
    return s;
  });
  auto* dot = toolkit::box(
      toolkit::Axis::Row, [] { return chart_shell::dot_6_style(app::theme::color(ThemeToken::TextAccent)); });
  line->add(dot);
  line->add(styled_text("Mar 1, 2024 – Jun 28, 2024", app::theme::caption_secondary_style));
  card->add(line);
  card->add(styled_text("Pick the first and last day on the calendar.",
                        chart_shell::caption_tertiary_bottom4_style));
  return card;
}

// The chart type button's tooltip as the product words it under the built-in keymap.
std::string chart_tooltip_text() {
  const auto keymap = core::keymap::parse_toml(*core::keymap::builtin_text("default"));
  // If the keymap does not parse, the plain name is shown without a shortcut, so the sheet still
  // builds.
  return keymap ? app::chart_type_menu::button_tooltip(*keymap) : std::string("Chart type");
}
}  // namespace chart_controls_parts
}  // namespace

void chart_controls_sheet(toolkit::View& page) {
  using namespace chart_controls_parts;
  auto* controls = section(QStringLiteral("Chart controls"));
  controls->add(states_row(QStringLiteral("chip"), [](State s) {
    return styled_text("ETF", [s] { return in_state(chart_shell::chip_style(), s); });
  }));
  controls->add(states_row(QStringLiteral("square 28"), [](State s) -> QWidget* {
    auto* button =
        toolkit::box(toolkit::Axis::Row, [s] { return in_state(chart_shell::square_28_button_style(), s); });
    // The glyph is a label with a style of its own, so the button's state colour has to be carried
    // over to it. Only the colour is taken; the font stays that of the body text. Without this the
    // glyph would keep one colour in all three pictures.
    button->add(styled_text("\u2039", [s] {
      StyleRecord text = app::theme::body_primary_style();
      text.color = in_state(chart_shell::square_28_button_style(), s).color;
      return text;
    }));
    return button;
  }));
  controls->add(states_row(QStringLiteral("caption action"), [](State s) {
    return styled_text("Apply", [s] { return in_state(chart_shell::caption_action_style(), s); });
  }));
  // legend_chip already has the shape states_row() asks for, a State in and a widget out, so it
  // needs no lambda.
  controls->add(states_row(QStringLiteral("legend chip"), legend_chip));
  page.add(controls);

  auto* texts = section(QStringLiteral("Captions, tooltip and card"));
  auto* row = flow(24, 12, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("pad 4"), styled_text("From", chart_shell::caption_tertiary_pad4_style)));
  row->add(captioned(QStringLiteral("pad 6"), styled_text("to", chart_shell::caption_tertiary_pad6_style)));
  row->add(captioned(QStringLiteral("tooltip"),
                     styled_text(chart_tooltip_text().c_str(), chart_shell::tooltip_label_style)));
  row->add(captioned(QStringLiteral("symbol row"), styled_text("AAPL", chart_shell::symbol_row_text_style)));
  auto* bar = toolkit::box(toolkit::Axis::Row, [] {
    // The bar has no children that could give it a width, so 240 px is set on top of the product's
    // style to make it visible.
    StyleRecord s = chart_shell::brush_row_style();
    s.width = app::theme::Length::px(240);
    return s;
  });
  row->add(captioned(QStringLiteral("brush row"), bar));
  row->add(captioned(QStringLiteral("floating card"), card()));
  texts->add(row);
  page.add(texts);
}

void neighbour_pieces_sheet(toolkit::View& page) {
  using namespace chart_controls_parts;
  auto* ranges = section(QStringLiteral("Transactions custom range"));
  auto* row = flow(32, 12, app::theme::AlignItems::Start);
  // The two signals are the start and end of the range as text. Empty strings show the row before
  // a date is entered; the next case fills in both as year-month-day.
  row->add(captioned(QStringLiteral("empty"),
                     transactions::custom_range_row(reactive::create_signal(std::string()),
                                                    reactive::create_signal(std::string()))));
  row->add(captioned(QStringLiteral("filled"),
                     transactions::custom_range_row(reactive::create_signal(std::string("2024-01-02")),
                                                    reactive::create_signal(std::string("2024-03-29")))));
  ranges->add(row);
  page.add(ranges);

  auto* colours = section(QStringLiteral("Colour row"));
  auto* colour_row = flow(24, 12, app::theme::AlignItems::Center);
  // One pass per choice: first Auto chosen, then a colour chosen. The flag drives both the chip
  // and the swatches, so a row never shows two choices at once.
  for (bool automatic : {true, false}) {
    auto* line = toolkit::box(toolkit::Axis::Row, app::tags::tag_dialog_swatches_style);
    line->add(styled_text("Auto", [automatic] { return app::tags::auto_chip_style(automatic); }));
    for (core::TagColor tag : app::tags::kSwatchColors) {
      auto* swatch = new toolkit::View;
      // The loop variables are captured by value because the style function is kept after the pass
      // ends; references to them would dangle.
      toolkit::bind(swatch, [tag, automatic] {
        // With automatic true no swatch is marked. With it false only Teal is, and the Auto chip
        // is drawn unchosen.
        return app::tags::tag_swatch_style(tag, !automatic && tag == core::TagColor::Teal);
      });
      line->add(swatch);
    }
    colour_row->add(
        captioned(automatic ? QStringLiteral("Auto chosen") : QStringLiteral("Teal chosen"), line));
  }
  colours->add(colour_row);
  page.add(colours);
}

}  // namespace vek::app::ui::gallery
