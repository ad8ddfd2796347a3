/*
 * Decides when a tooltip opens or closes, and builds the texts and styles of tooltips and shortcut
 * hints. Enter, leave and press act through tooltip_open and tooltip_close, which share one
 * TooltipTiming and raise its generation so that an older waiting opening lapses. The shortcut
 * texts look up the current keymap on each call and fall back to the plain page name, or to empty
 * text, when no keymap is installed.
 */
#include "app/logic/kit/components/tooltips.h"

#include <cstdio>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::components {

namespace {

using core::keymap::KeymapAction;
using core::theme::ThemeToken;

std::optional<std::string> bound_shortcut(const KeymapAction& action) {
  const auto map = current_keymap();
  if (!map) return std::nullopt;
  return keymap::shortcut_for_action(action, map->bindings);
}

}  // namespace

// From generation 0, entering makes it 1 and the callback waits for 1; a leave before the delay
// makes it 2, so the callback then does nothing. The weak pointer lets the timing be destroyed
// while an opening still waits.
void tooltip_pointer_entered(const std::shared_ptr<TooltipTiming>& timing, animation::Scheduler& scheduler) {
  const uint64_t waiting = ++timing->generation;
  std::weak_ptr<TooltipTiming> weak = timing;
  scheduler.schedule_once(timing->delay, [weak, waiting] {
    const auto t = weak.lock();
    if (t && t->generation == waiting) tooltip_open(*t);
  });
}

void tooltip_pointer_left(TooltipTiming& timing) { tooltip_close(timing); }

// This never closes: a second press finds the tooltip open, and show does not run again.
void tooltip_pressed(TooltipTiming& timing) {
  if (timing.open_on_click) tooltip_open(timing);
}

void tooltip_open(TooltipTiming& timing) {
  // Raised even when the tooltip is already open, so a waiting opening is dropped in that case
  // too.
  ++timing.generation;
  if (timing.open) return;
  // Set before show runs, so a show that calls back into this function returns at the check above.
  timing.open = true;
  if (timing.show) timing.show();
}

void tooltip_close(TooltipTiming& timing) {
  ++timing.generation;
  if (!timing.open) return;
  timing.open = false;
  if (timing.hide) timing.hide();
}

KeymapAction open_view_action(state::View page) {
  return KeymapAction::with_text(KeymapAction::Kind::OpenView, std::string(state::view_label(page)));
}

std::string nav_item_label(state::View page) {
  const std::string_view name = state::view_label(page);
  const auto map = current_keymap();
  if (!map) return std::string(name);
  return keymap::label_with_shortcut(name, open_view_action(page), map->bindings);
}

std::string shortcut_key_cap_text(const KeymapAction& action) { return bound_shortcut(action).value_or(""); }

theme::StyleRecord key_cap_style(bool shown) {
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = theme::color(t, ThemeToken::TextSecondary);
  s.set_padding(6, 2);
  s.background = theme::color(t, ThemeToken::BgHover);
  s.radius = 4;
  if (!shown) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord shortcut_hint_row_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

std::string snapshot_tooltip_text(std::string_view first, std::string_view second,
                                  std::span<const SnapshotEntry> entries) {
  std::optional<std::chrono::year_month_day> latest;
  for (const SnapshotEntry& e : entries) {
    if (e.first != first || e.second != second) continue;
    // Entries may come in any order; of equal dates the first one found stays.
    if (!latest || e.date > *latest) latest = e.date;
  }
  if (!latest) return "Snapshot";
  char day_and_year[32];
  std::snprintf(day_and_year, sizeof day_and_year, " %u, %d", static_cast<unsigned>(latest->day()),
                static_cast<int>(latest->year()));
  return "As of " + std::string(month_abbreviation(latest->month())) + day_and_year;
}

}  // namespace vek::app::components
