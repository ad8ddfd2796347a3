/*
 * Lets the user walk a filtered list of themes while the highlighted one is shown live, then keeps
 * it or goes back. Filter text and raw position feed a chain of memos (groups, flat rows, clamped
 * highlight), and a change at its end schedules a delayed preview. Keys and pointer events move
 * the raw position or end the session through keep or revert. The preview_active flag opens and
 * closes the session for timers, so one that fires after closing changes nothing.
 */
#include "app/logic/window/frame/theme_picker.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/fuzzy.h"

namespace vek::app::theme {

namespace {
using core::theme::Theme;
using core::theme::ThemeKind;
using T = core::theme::ThemeToken;

// The name alone identifies a theme, so of two rows with the same name index_of finds the first.
bool same_theme(const Theme& a, const Theme& b) { return a.name == b.name; }

size_t index_of(const std::vector<Theme>& rows, const Theme& t) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (same_theme(rows[i], t)) return i;
  // An active theme that is not in the list opens the picker on the first row.
  return 0;
}

void opening_steps(const ThemePicker& p) {
  const Theme active = p.theme.get_untracked();
  p.opening_theme.set(active);
  p.filter_text.set(std::string());
  // The position counts rows in grouped order, not in the order of all_themes: with a light theme
  // A listed before a dark theme B, the rows are B, A, and an active A gives 1. The empty filter
  // matches the text cleared just above.
  p.raw_highlight.set(index_of(flatten_groups(group_themes(*p.all_themes, "")), active));
  p.preview_active.set(true);
}

// At most one timer waits at a time, and it reads the highlight when it fires. Key presses at 0,
// 10 and 20 ms share the timer started at 0, which shows the row reached by the third at about 24
// ms; a press after that starts a new one.
void schedule_preview(const ThemePicker& p) {
  if (!p.preview_active.get_untracked() || *p.preview_pending || !p.scheduler) return;
  *p.preview_pending = true;
  // The timer keeps no hold on its own scheduler.
  ThemePicker later = p;
  later.scheduler.reset();
  p.scheduler->schedule_once(kPreviewDelay, [p = std::move(later)] {
    *p.preview_pending = false;
    // The window may be gone by now.
    if (!p.preview_active.is_alive() || !p.visible.is_alive()) return;
    // The picker may have closed while the timer waited; without this test a late preview would
    // replace the theme that revert restored.
    if (p.preview_active.get_untracked()) apply_highlighted(p);
  });
}
}  // namespace

std::vector<ThemeGroup> group_themes(const std::vector<core::theme::Theme>& themes, std::string_view filter) {
  std::vector<ThemeGroup> groups;
  for (auto kind : {ThemeKind::Dark, ThemeKind::Light, ThemeKind::HighContrast}) {
    ThemeGroup g{kind, {}};
    for (const auto& t : themes) {
      if (t.kind != kind) continue;
      // An empty filter keeps every theme of the kind without asking the matcher.
      if (!filter.empty() && !core::fuzzy::accepts(filter, t.name)) continue;
      g.themes.push_back(t);
    }
    if (!g.themes.empty()) groups.push_back(std::move(g));
  }
  return groups;
}

// Headings take no place in this list, so an index into it is the row number that the highlight,
// hovering and clicks use.
std::vector<core::theme::Theme> flatten_groups(const std::vector<ThemeGroup>& groups) {
  std::vector<core::theme::Theme> rows;
  for (const auto& g : groups) rows.insert(rows.end(), g.themes.begin(), g.themes.end());
  return rows;
}

std::string_view group_heading(core::theme::ThemeKind kind) {
  switch (kind) {
    case ThemeKind::Dark: return "DARK";
    case ThemeKind::Light: return "LIGHT";
    case ThemeKind::HighContrast: return "HIGH CONTRAST";
  }
  return "DARK";
}

// The zero case comes first because count - 1 would wrap around on an unsigned zero. Raw 7 on 3
// rows gives 2.
size_t clamp_highlight(size_t raw, size_t count) { return count == 0 ? 0 : std::min(raw, count - 1); }

// A backdrop of 800 gives 144; one of 200 would give 36 and gets 48.
double picker_top_margin(double backdrop_height) { return std::max(0.18 * backdrop_height, 48.0); }

ThemePicker build_theme_picker(ThemePickerInputs in) {
  ThemePicker p;
  p.theme = in.theme;
  p.open = in.open;
  p.preview_active = in.preview_active;
  // The list is shared and constant, so the copies of the picker held by effects and timers do not
  // copy the themes.
  p.all_themes = std::make_shared<const std::vector<Theme>>(std::move(in.all_themes));
  p.scheduler = std::move(in.scheduler);
  p.filter_text = reactive::create_signal(std::string());
  p.raw_highlight = reactive::create_signal(size_t{0});
  // Only a starting value: opening the picker stores the theme active at that moment.
  p.opening_theme = reactive::create_signal(in.theme.get_untracked());
  p.backdrop_height = reactive::create_signal(800.0);
  p.preview_pending = std::make_shared<bool>(false);
  p.groups = reactive::create_memo<std::vector<ThemeGroup>>(
      [all = p.all_themes, filter = p.filter_text] { return group_themes(*all, filter.get()); });
  p.visible =
      reactive::create_memo<std::vector<Theme>>([groups = p.groups] { return flatten_groups(groups.get()); });
  // Only the shown row is clamped: the raw position comes back once the filter allows it.
  p.highlight = reactive::create_memo<size_t>([raw = p.raw_highlight, visible = p.visible] {
    return clamp_highlight(raw.get(), visible.with([](const auto& v) { return v.size(); }));
  });
  // This effect depends on open alone. Closing runs it too, and it returns at once; the untracked
  // block keeps reads made while opening from adding dependencies that would reset the filter and
  // highlight mid-session.
  reactive::create_effect([p] {
    if (!p.open.get()) return;
    reactive::untrack([&] { opening_steps(p); });
  });
  reactive::create_effect([p] {
    // The value is dropped because the read is only there to subscribe; the timer looks up the
    // highlight itself.
    p.highlight.get();
    reactive::untrack([&] { schedule_preview(p); });
  });
  return p;
}

void apply_highlighted(const ThemePicker& p) {
  const size_t h = p.highlight.get_untracked();
  std::optional<Theme> next =
      p.visible.with_untracked([&](const std::vector<Theme>& rows) -> std::optional<Theme> {
        // With no visible rows the highlight is 0 and so is the size, which ends here and leaves
        // the active theme alone.
        if (h >= rows.size()) return std::nullopt;
        return rows[h];
      });
  if (!next) return;
  // Skipping an equal theme avoids a write that would notify the theme's dependents for nothing.
  const bool same = p.theme.with_untracked([&](const Theme& active) { return active.name == next->name; });
  if (!same) p.theme.set(std::move(*next));
}

void keep(const ThemePicker& p) {
  // The highlight is applied at once because its preview may still be waiting: Enter pressed 10 ms
  // after Down would otherwise keep the row before. If the filter matches nothing, the theme
  // already active stays.
  apply_highlighted(p);
  p.preview_active.set(false);
  p.open.set(false);
}

void revert(const ThemePicker& p) {
  // The theme goes back while preview_active is still set, so whoever reacts to that flag falling
  // finds the opening theme and not the previewed one.
  p.theme.set(p.opening_theme.get_untracked());
  p.preview_active.set(false);
  p.open.set(false);
}

components::EventFlow picker_key(const ThemePicker& p, PickerKey key) {
  using components::EventFlow;
  switch (key) {
    case PickerKey::Enter: keep(p); return EventFlow::Stop;
    case PickerKey::Escape: revert(p); return EventFlow::Stop;
    case PickerKey::Down: {
      const size_t n = p.visible.with_untracked([](const auto& v) { return v.size(); });
      // The last row is a stop, with no wrap to the top. A raw position left beyond a shortened
      // list is pulled in: 7 on 3 rows becomes 2.
      if (n > 0) p.raw_highlight.set(std::min(p.raw_highlight.get_untracked() + 1, n - 1));
      return EventFlow::Stop;
    }
    case PickerKey::Up: {
      const size_t raw = p.raw_highlight.get_untracked();
      if (raw > 0) p.raw_highlight.set(raw - 1);
      return EventFlow::Stop;
    }
    case PickerKey::Other: break;
  }
  return EventFlow::Continue;
}

void row_entered(const ThemePicker& p, size_t index) {
  if (p.raw_highlight.get_untracked() != index) p.raw_highlight.set(index);
}

void row_clicked(const ThemePicker& p, size_t index) {
  // The clicked row must become the highlight first, since keep applies whatever is highlighted; a
  // click may come without a hover before it.
  row_entered(p, index);
  keep(p);
}

void backdrop_resized(const ThemePicker& p, double height) {
  // The comparison is with the stored height, so small steps add up: from 800, 800.6 is ignored
  // and 801.2 is taken.
  if (std::abs(height - p.backdrop_height.get_untracked()) > 1.0) p.backdrop_height.set(height);
}

bool is_opening_theme(const ThemePicker& p, const core::theme::Theme& t) {
  // This read is tracked, so the mark moves at the next opening, while previews of other themes
  // leave it in place.
  return p.opening_theme.with([&](const Theme& o) { return o.name == t.name; });
}

StyleRecord picker_backdrop_style(bool open) {
  StyleRecord s;
  s.position = Position::Absolute;
  s.inset = Edges{0, 0, 0, 0};
  s.z_index = kThemePickerZ;
  s.align_items = AlignItems::Center;
  if (open) {
    s.background = color(T::BgBackdrop);
  } else {
    s.display = Display::None;
  }
  return s;
}

StyleRecord picker_panel_style(double backdrop_height) {
  StyleRecord s;
  s.width = Length::px(520);
  s.margin.top = picker_top_margin(backdrop_height);
  s.background = color(T::BgOverlay);
  s.set_border(1, color(T::BorderFocus));
  s.radius = 10;
  return s;
}

StyleRecord picker_title_style() {
  const Theme t = current();
  StyleRecord s;
  s.font_size = scaled_size(t, t.fonts.size_subtitle);
  s.font_weight = t.fonts.weight_strong;
  s.color = color(t, T::TextPrimary);
  s.padding = Edges{14, 16, 8, 16};
  return s;
}

StyleRecord picker_filter_style() {
  const Theme t = current();
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = Edges{10, 10, 10, 10};
  s.margin.left = 12;
  s.margin.right = 12;
  s.font_size = scaled_size(t, t.fonts.size_body);
  s.color = color(t, T::TextPrimary);
  s.background = color(t, T::BgSurface);
  s.set_border(1, color(t, T::BorderSubtle));
  s.radius = 6;
  StyleRecord& f = s.focus.edit();
  // The focused border keeps its width of 1, so focus changes the colour without shifting the
  // text.
  f.set_border(1, color(t, T::BorderFocus));
  f.outline_width = 0;
  return s;
}

StyleRecord picker_list_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.max_height = Length::px(420);
  s.padding.bottom = 8;
  return s;
}

StyleRecord picker_footer_style() {
  const Theme t = current();
  StyleRecord s;
  s.font_size = scaled_size(t, t.fonts.size_caption);
  s.color = color(t, T::TextSecondary);
  s.padding = Edges{8, 16, 8, 16};
  s.border_top = BorderSide{1, color(t, T::BorderSubtle)};
  return s;
}

StyleRecord picker_heading_style() {
  const Theme t = current();
  StyleRecord s;
  s.font_size = scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_strong;
  s.color = color(t, T::TextSecondary);
  s.padding = Edges{10, 16, 4, 16};
  return s;
}

StyleRecord picker_row_style(bool highlighted) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  // The left padding leaves room for the walked bar: bar and padding together come to 16, the
  // padding on the right.
  s.padding = Edges{7, 16, 7, 16 - kWalkedBarWidth};
  s.margin.left = 8;
  s.margin.right = 8;
  s.radius = 6;
  s.cursor = Cursor::Pointer;
  mark_walked_row(s, highlighted);
  // The highlighted row gets no hover background, which would cover its own mark.
  if (!highlighted) s.hover.edit().background = color(T::BgHover);
  return s;
}

StyleRecord picker_row_name_style() {
  const Theme t = current();
  StyleRecord s;
  s.font_size = scaled_size(t, t.fonts.size_body);
  s.color = color(t, T::TextPrimary);
  s.flex_grow = 1;
  // A least width of 0 lets a long name shrink instead of pushing what follows it out of the row.
  s.min_width = Length::px(0);
  return s;
}

StyleRecord picker_current_mark_style() {
  const Theme t = current();
  StyleRecord s;
  s.font_size = scaled_size(t, t.fonts.size_caption);
  s.color = color(t, T::TextAccent);
  return s;
}

}  // namespace vek::app::theme
