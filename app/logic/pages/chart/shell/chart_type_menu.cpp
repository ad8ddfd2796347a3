/*
 * Turns clicks and typed text into chart types and hands them to the caller's callbacks, which do
 * the storing. A click on a row is first checked against the pane's subject count, then either
 * opens the anchor page through a signal or is chosen at once. The anchor page ends in a Baseline
 * type built by the same helper from a fixed kind, a date or a number. Callbacks may be empty, and
 * where both are set the pick comes before the close. The style functions at the end build plain
 * records from theme colors.
 */
#include "app/logic/pages/chart/shell/chart_type_menu.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/logic/kit/chart_shell/control_styles.h"
#include "app/logic/kit/components/modal_card.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/chart_inputs.h"
#include "app/logic/pages/chart/page_readers.h"

namespace vek::app::chart_type_menu {

using Kind = core::ChartType::Kind;

std::string_view type_label(const core::ChartType& type) {
  switch (type.kind) {
    case Kind::Line: return "Line";
    case Kind::Candlestick: return "Candles";
    case Kind::Area: return "Area";
    case Kind::Bar: return "Bar";
    case Kind::Ohlc: return "OHLC";
    case Kind::HollowCandlestick: return "Hollow Candles";
    case Kind::Baseline: return "Baseline";
    case Kind::LogLine: return "Log Line";
  }
  // Reached by a kind outside the cases above. The switch has no default, so a compiler can still
  // warn when an enumerator lacks a label.
  return "Line";
}

// The Baseline row's anchor matters for the highlight, which compares whole types. A click on that
// row opens the anchor page and does not choose this value.
const std::array<core::ChartType, 8> kRows = {{
    {Kind::Line, {}},
    {Kind::Candlestick, {}},
    {Kind::HollowCandlestick, {}},
    {Kind::Area, {}},
    {Kind::Baseline, {core::BaselineAnchor::Kind::RangeStart, {}, {}}},
    {Kind::LogLine, {}},
    {Kind::Ohlc, {}},
    {Kind::Bar, {}},
}};

bool row_selected(const core::ChartType& row, const core::ChartType& current) { return row == current; }

// With 0 or 1 subjects no row is dimmed; with 2, six of the eight are.
bool row_disabled(const core::ChartType& row, size_t subjects) {
  return subjects > 1 && row.kind != Kind::Line && row.kind != Kind::LogLine;
}

RowClick click_row(const core::ChartType& row, size_t subjects, reactive::Signal<bool> anchor_page,
                   const std::function<void(const core::ChartType&)>& choose,
                   const std::function<void()>& close) {
  // The dimming test comes first, so a dimmed Baseline row does not open the anchor page.
  if (row_disabled(row, subjects)) return RowClick::Ignored;
  if (row.kind == Kind::Baseline) {
    // Without a live signal nothing opens, yet the result is still AnchorPage and the menu is not
    // closed.
    if (anchor_page.is_alive()) anchor_page.set(true);
    return RowClick::AnchorPage;
  }
  // The callback gets its own copy, which stays valid through the call even if the callback
  // destroys what the row refers to.
  if (choose) choose(core::ChartType(row));
  if (close) close();
  return RowClick::Chosen;
}

// Wraps the index in a one-pane selection, so the page's reader for the primary pane answers for
// this pane.
core::ChartType pane_type(const std::optional<core::ChartWorkspace>& workspace, size_t pane) {
  return chart_page::primary_chart_type(state::single_pane(pane), workspace);
}

size_t pane_subjects(const std::optional<core::ChartWorkspace>& workspace, size_t pane) {
  return chart_page::primary_subject_count(state::single_pane(pane), workspace);
}

std::string button_tooltip(const core::keymap::Keymap& keymap) {
  using core::keymap::KeymapAction;
  const auto text = chart_shell::chart_type_tooltip(
      KeymapAction::cycle(KeymapAction::Kind::ChartCycleType, core::keymap::CycleDirection::Forward), keymap);
  return app::components::label_with_detail(text.label, text.detail);
}

void toggle_editor(reactive::Signal<uint8_t> mode, uint8_t editor) {
  if (!mode.is_alive()) return;
  // The untracked read keeps a calling effect from subscribing to the mode it writes. With the
  // date editor open (1), its own option gives 0 and the value option gives 2.
  mode.set(mode.get_untracked() == editor ? kNoEditor : editor);
}

core::ChartType baseline(core::BaselineAnchor anchor) { return {Kind::Baseline, anchor}; }

void pick_anchor(core::BaselineAnchor::Kind kind, const std::function<void(const core::ChartType&)>& pick,
                 const std::function<void()>& close) {
  // The date and value stay at their defaults, as in the menu's Baseline row, so picking the range
  // start produces a type equal to that row and highlights it.
  if (pick) pick(baseline({kind, {}, {}}));
  if (close) close();
}

bool commit_date(std::string_view text, const std::function<void(const core::ChartType&)>& pick,
                 const std::function<void()>& close) {
  const auto date = chart_inputs::parse_typed_date(text);
  // Leaving before the close keeps the menu and its editor open for a correction.
  if (!date) return false;
  core::BaselineAnchor anchor;
  // Sets just the field its kind uses; the value keeps its default, so two picks of the same date
  // compare equal.
  anchor.kind = core::BaselineAnchor::Kind::ExactDate;
  anchor.date = *date;
  if (pick) pick(baseline(anchor));
  if (close) close();
  return true;
}

bool commit_value(std::string_view text, const std::function<void(const core::ChartType&)>& pick,
                  const std::function<void()>& close) {
  const auto value = chart_inputs::parse_typed_value(text);
  // As with the date, unreadable text reaches neither callback.
  if (!value) return false;
  core::BaselineAnchor anchor;
  anchor.kind = core::BaselineAnchor::Kind::Value;
  anchor.value = *value;
  if (pick) pick(baseline(anchor));
  if (close) close();
  return true;
}

using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

StyleRecord button_style() {
  StyleRecord s;
  s.column_gap = 6;
  s.row_gap = 6;
  s.set_padding(8, 4);
  s.align_items = theme::AlignItems::Center;
  s.background = theme::color(T::BgSurface);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  // The hover record carries the border alone.
  StyleRecord h;
  h.set_border(1, theme::color(T::BorderFocus));
  s.hover = h;
  return s;
}

StyleRecord row_style(bool disabled, bool selected) {
  StyleRecord s = theme::body_primary_style();
  s.width = Length::percent(100);
  s.set_padding(10, 6);
  s.radius = 4;
  // Dimming wins over selection: a pane on Candles that gains a second subject has a row that is
  // both, and it is drawn dimmed, without accent or hover.
  if (disabled) {
    // On the menu's raised panel, where faint text keeps the tertiary floor.
    const std::array<theme::Color, 2> grounds = {theme::color(T::BgElevated), theme::elevated_background()};
    s.color = theme::disabled_color(theme::color(T::TextPrimary), grounds, theme::kRaisedFaintContrast);
    s.cursor = theme::Cursor::Default;
    return s;
  }
  s.cursor = theme::Cursor::Pointer;
  if (selected) {
    s.color = theme::color(T::TextAccent);
    s.background = theme::color(T::BgSelected);
  }
  // Set after the selection colors, so the selected row gets the hover background too.
  s.hover = theme::hover_background_style();
  return s;
}

StyleRecord list_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 2;
  s.column_gap = 2;
  return s;
}

// Shares the row list's column, so a change to that style moves both pages.
StyleRecord anchor_page_style() { return list_style(); }

StyleRecord anchor_header_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 2;
  s.row_gap = 2;
  s.padding.bottom = 4;
  return s;
}

StyleRecord back_button_style() {
  StyleRecord s = theme::body_primary_style();
  s.color = theme::color(T::TextSecondary);
  s.set_padding(6, 2);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.hover = theme::hover_background_style();
  return s;
}

StyleRecord anchor_title_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.set_padding(4, 0);
  s.flex_grow = 1;  // the header's free room, so the title follows the back button
  return s;
}

// An option looks like a row that is neither dimmed nor selected, even while its editor is open.
StyleRecord option_style() { return row_style(false, false); }

}  // namespace vek::app::chart_type_menu
