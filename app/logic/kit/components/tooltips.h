#pragma once
// Tooltips: when they open and close, and the texts of the page, snapshot and shortcut
// tooltips. Texts that name a shortcut read the installed keymap, so a binding that calls
// them follows a rebinding without the anchor being rebuilt.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/keymap/keymap.h"

namespace vek::app::components {

// Hint and help tooltips open sooner than the toolkit's standard delay, and on a click.
inline constexpr std::chrono::milliseconds kHintTooltipDelay{220};

// When a tooltip shows: once the pointer has rested on the anchor for the delay, or at once
// on a press when it opens by click; leaving hides it and drops an opening still waiting.
struct TooltipTiming {
  std::chrono::milliseconds delay{600};
  bool open_on_click = false;
  bool open = false;
  // Grows with every enter, leave, open and close; a waiting opening made under an older
  // value is dropped.
  uint64_t generation = 0;
  std::function<void()> show;
  std::function<void()> hide;
};

void tooltip_pointer_entered(const std::shared_ptr<TooltipTiming>& timing, animation::Scheduler& scheduler);
void tooltip_pointer_left(TooltipTiming& timing);
void tooltip_pressed(TooltipTiming& timing);
// Shows the tooltip unless it is open already.
void tooltip_open(TooltipTiming& timing);
// Hides it when open; drops a waiting opening either way.
void tooltip_close(TooltipTiming& timing);

// The action that opens a page: OpenView with the page's display name.
core::keymap::KeymapAction open_view_action(state::View page);
// The page's display name, then three spaces and its shortcut when one is bound.
std::string nav_item_label(state::View page);
// The key cap's text: the action's shortcut, or empty when it has none.
std::string shortcut_key_cap_text(const core::keymap::KeymapAction& action);
// The key cap: emphasised secondary caption on BgHover, padding 6/2, radius 4; not
// displayed at all when `shown` is false, so the control stands alone.
theme::StyleRecord key_cap_style(bool shown);
// The control and its key cap: items centred, gaps 8.
theme::StyleRecord shortcut_hint_row_style();

// A stored position snapshot: the two texts that identify its holding, and its date.
struct SnapshotEntry {
  std::string first;
  std::string second;
  std::chrono::year_month_day date;
};
// "As of Mar 05, 2025" for the latest snapshot of the holding (texts compared exactly);
// "Snapshot" when it has none.
std::string snapshot_tooltip_text(std::string_view first, std::string_view second,
                                  std::span<const SnapshotEntry> entries);

}  // namespace vek::app::components
