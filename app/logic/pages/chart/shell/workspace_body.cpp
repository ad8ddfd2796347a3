/*
 * Derives values from the selected pane, builds the callbacks that reset the chart windows, and
 * styles the parts of the workspace body. The reset callbacks share one helper, which clears the
 * signals and then notifies listeners; the note variant applies its range first. The panel
 * functions turn docked, open and progress into a position that a caller can lay out. The style
 * functions take state such as the current tab or the hovered group as arguments and keep none
 * themselves.
 */
#include "app/logic/pages/chart/shell/workspace_body.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/page_readers.h"
#include "app/logic/window/charts/chart_pane.h"

namespace vek::app::chart_shell {

using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

size_t selected_pane_symbol_count(const std::optional<core::ChartWorkspace>& workspace, size_t pane) {
  return chart_page::primary_subject_count(state::single_pane(pane), workspace);
}

// The effect reads both the workspace and the pane with tracking, so a change to either recounts.
// Its own output is read untracked, as a tracked read would make the effect depend on what it
// writes, and is set only when the count differs, so unrelated workspace edits do not wake its
// readers. The signal starts at 0.
reactive::Signal<size_t> selected_pane_symbol_count(
    reactive::Signal<std::optional<core::ChartWorkspace>> workspace, reactive::Signal<size_t> pane) {
  auto out = reactive::create_signal(size_t{0});
  reactive::create_effect([workspace, pane, out] {
    const size_t index = pane.get();
    const size_t count =
        workspace.with([&](const auto& ws) { return selected_pane_symbol_count(ws, index); });
    if (out.is_alive() && out.get_untracked() != count) out.set(count);
  });
  return out;
}

// Starts at index 1 to leave out the first subject. Subjects that are not tickers, or whose key is
// missing or has no name, are skipped, so positions in the result need not match those in the
// pane. Repeated names are kept. A missing workspace or a pane index past the end gives an empty
// list.
std::vector<std::string> companion_symbols(const std::optional<core::ChartWorkspace>& workspace, size_t pane,
                                           const std::vector<core::Security>& securities) {
  std::vector<std::string> out;
  if (!workspace || pane >= workspace->panes.size()) return out;
  const auto& subjects = workspace->panes[pane].symbols;
  if (subjects.size() < 2) return out;
  for (size_t i = 1; i < subjects.size(); ++i) {
    if (subjects[i].kind != core::PaneSubject::Kind::Ticker) continue;
    if (const auto key = chart_pane::series_key(subjects[i], securities); key && !key->name.empty())
      out.push_back(key->name);
  }
  return out;
}

namespace {
// The callbacks that call this can be held longer than the signals exist, hence the alive check
// before each write. The signals are cleared before the listeners run, so a listener reading them
// finds the reset state.
void reset(reactive::Signal<Window> first, reactive::Signal<Window> second, reactive::Signal<bool> flag,
           const Listeners& listeners) {
  if (first.is_alive()) first.set(std::nullopt);
  if (second.is_alive()) second.set(std::nullopt);
  if (flag.is_alive()) flag.set(false);
  if (!listeners) return;
  // A listener may change the map: run a copy.
  const auto copy = *listeners;
  for (const auto& [index, callback] : copy)
    if (callback) callback();
}
}  // namespace

std::shared_ptr<const std::function<void()>> window_reset_action(reactive::Signal<Window> first,
                                                                 reactive::Signal<Window> second,
                                                                 reactive::Signal<bool> flag,
                                                                 Listeners listeners) {
  // Captures by value: the callback keeps its own signal handles and shares ownership of the
  // listener map, so it does not depend on this function's arguments.
  return std::make_shared<const std::function<void()>>([=] { reset(first, second, flag, listeners); });
}

NoteRange note_range_callback(std::function<void(const core::TimeRange&)> apply,
                              reactive::Signal<Window> first, reactive::Signal<Window> second,
                              reactive::Signal<bool> flag, Listeners listeners) {
  return std::make_shared<const std::function<void(const core::TimeRange&)>>(
      [=](const core::TimeRange& range) {
        // The range is applied before the reset, so listeners run after the page has been given
        // the new range.
        if (apply) apply(range);
        reset(first, second, flag, listeners);
      });
}

// Docked, the panel ignores progress and gives up its width at once when closed. Floating, it
// keeps its full width and moves instead: width 300 at progress 0.25 is offset by 225. While
// closing it stays shown until progress falls to kArrived, which keeps the slide-out visible.
// Progress outside 0 to 1 is clamped for the offset.
PanelPlacement panel_placement(bool docked, bool open, double width, double progress) {
  PanelPlacement p;
  p.width = width;
  if (docked) {
    p.shown = open;
    if (!open) p.width = 0;
    return p;
  }
  p.floating = true;
  p.shown = open || progress > kArrived;
  p.offset_x = (1 - std::clamp(progress, 0.0, 1.0)) * width;
  return p;
}

// Being shown is not enough, since a floating panel is shown from the start of its slide. The
// threshold just below 1 accepts an animation that ends slightly short.
bool fully_open(const PanelPlacement& placement, double progress) {
  return placement.shown && progress >= kFullyOpen;
}

StyleRecord panel_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.min_height = Length::px(0);
  s.background = theme::color(T::BgSurface);
  s.border_left = {1.0, theme::color(T::BorderDefault)};
  return s;
}

StyleRecord header_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::End;
  s.border_bottom = {1.0, theme::color(T::BorderSubtle)};
  return s;
}

StyleRecord tab_label_style(bool current) {
  StyleRecord s = current ? theme::caption_emphasis_primary_style() : theme::caption_secondary_style();
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.justify_content = theme::JustifyContent::Center;
  s.align_items = theme::AlignItems::Center;
  s.padding.top = 7;
  s.padding.bottom = 7;
  // Both states have a border of width 2, transparent when not current, so switching tabs does not
  // shift the labels.
  s.border_bottom = {2.0, current ? theme::color(T::TextAccent) : core::theme::Color{0, 0, 0, 0}};
  s.cursor = theme::Cursor::Pointer;
  StyleRecord hover;
  hover.color = theme::color(T::TextSecondary);
  s.hover = hover;
  return s;
}

StyleRecord close_box_style() {
  StyleRecord s;
  s.flex_shrink = 0;
  s.justify_content = theme::JustifyContent::Center;
  s.align_items = theme::AlignItems::Center;
  s.padding.left = 4;
  s.padding.right = 4;
  s.padding.bottom = 4;
  return s;
}

StyleRecord close_glyph_style() {
  StyleRecord s = theme::subtitle_text_style();
  // Drops the weight that the subtitle style may carry, keeping the rest of its text settings.
  s.font_weight.reset();
  s.color = theme::color(T::TextTertiary);
  s.padding = {2, 8, 2, 8};
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  StyleRecord hover;
  hover.color = theme::color(T::TextPrimary);
  hover.background = theme::color(T::BgHover);
  s.hover = hover;
  return s;
}

// A tab that is not current is hidden with Display::None rather than left out, so it takes no
// space while its style record still exists.
StyleRecord tab_content_style(bool current) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_height = Length::px(0);
  if (current) {
    s.height = Length::percent(100);
    s.flex_grow = 1;
  } else {
    s.display = theme::Display::None;
  }
  return s;
}

StyleRecord body_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  s.row_gap = 4;
  s.column_gap = 4;
  return s;
}

StyleRecord lower_area_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_shrink = 0;
  s.row_gap = 4;
  s.column_gap = 4;
  return s;
}

StyleRecord brush_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::px(56);
  s.background = theme::color(T::BgSurface);
  return s;
}

// Looks at the latest filing marker alone. If a filing at time 10 has a record and one at 20 has
// none, the result is false, as the earlier one is not tried. On equal times the later entry in
// the list wins, because the comparison is >=. Other marker kinds are ignored.
bool opens_filing(const std::optional<ribbon::HoverGroup>& hovered) {
  if (!hovered) return false;
  const events_store::EventMarker* latest = nullptr;
  for (const events_store::EventMarker& m : hovered->events)
    if (m.kind == events_store::EventMarkerKind::Filing && (!latest || m.ts >= latest->ts)) latest = &m;
  return latest && latest->filing.has_value();
}

// The pointer cursor follows opens_filing, so the cursor promises a click exactly when that test
// finds a filing to open. Hiding removes the row's 18 px from the layout.
StyleRecord ribbon_container_style(const std::optional<ribbon::HoverGroup>& hovered, bool visible) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::px(18);
  s.background = theme::color(T::BgSurface);
  s.cursor = opens_filing(hovered) ? theme::Cursor::Pointer : theme::Cursor::Default;
  if (!visible) s.display = theme::Display::None;
  return s;
}

}  // namespace vek::app::chart_shell
