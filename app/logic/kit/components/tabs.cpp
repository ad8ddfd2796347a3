/*
 * Holds the behaviour of a tab strip and builds its styles from the current theme. tab_states
 * turns the list and flags into one state per tab, which the click, close button and rename input
 * helpers read. The rest works through shared signals: a rename goes from start_rename to
 * commit_rename or cancel_rename, and a drag from tab_press through tab_enter to finish_drag or
 * cancel_drag.
 */
#include "app/logic/kit/components/tabs.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "core/unicode.h"

namespace vek::app::components {

namespace {

using core::theme::ThemeToken;
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;

constexpr core::theme::Color kTabClear{0, 0, 0, 0};

}  // namespace

// With keep_one set, two tabs both show their close button, and the one left after a close shows
// none.
bool close_shown(const TabFlags& flags, size_t tab_count) {
  return flags.closable && (!flags.keep_one || tab_count > 1);
}

// The close flag depends on the tab count alone, so it is worked out once for the whole list. Ids
// are compared by value, so two items with the same id would both be marked active or editing.
std::vector<TabState> tab_states(const TabList& list, const TabFlags& flags) {
  const bool closable = close_shown(flags, list.items.size());
  std::vector<TabState> out;
  out.reserve(list.items.size());
  for (const TabItem& item : list.items) {
    out.push_back({list.active_id && *list.active_id == item.id,
                   list.editing_id && *list.editing_id == item.id, closable});
  }
  return out;
}

bool show_close_button(const TabState& state, bool has_on_close) {
  return state.close_shown && !state.editing && has_on_close;
}

bool show_rename_input(const TabState& state, const TabFlags& flags) {
  return flags.renamable && state.editing;
}

// A click in the tab being renamed selects nothing, yet the event is stopped there too.
EventFlow tab_click(const TabState& state, const std::string& id,
                    const std::function<void(const std::string&)>& on_select) {
  if (!state.editing && on_select) on_select(id);
  return EventFlow::Stop;
}

EventFlow select_unless_disabled(bool disabled, size_t index, const std::function<void(size_t)>& on_select) {
  if (!disabled && on_select) on_select(index);
  return EventFlow::Stop;
}

EventFlow start_rename(bool renamable, const std::string& id, const std::string& label,
                       const TabSignals& signals) {
  if (!renamable) return EventFlow::Stop;
  // The text goes in before `editing` is set, so whatever reacts to `editing` finds this tab's
  // label and not the text of an earlier rename.
  signals.rename_text.try_set(label);
  signals.editing.try_set(id);
  return EventFlow::Stop;
}

// Returns false only when on_rename refuses the name; `editing` then stays set, so the input
// remains open with the typed text. A name that is blank after trimming ends the edit without
// calling on_rename.
bool commit_rename(const TabSignals& signals, const std::string& id,
                   const std::function<bool(const std::string&, const std::string&)>& on_rename) {
  const std::optional<std::string> text = signals.rename_text.try_get();
  if (!text) return true;
  const std::string trimmed(core::unicode::trim(*text));
  if (!trimmed.empty() && on_rename && !on_rename(id, trimmed)) return false;
  signals.editing.try_set(std::nullopt);
  return true;
}

// The typed text stays in rename_text; the next start_rename overwrites it.
void cancel_rename(const TabSignals& signals) { signals.editing.try_set(std::nullopt); }

// The left and top edges belong to the input, the right and bottom ones do not: with x 10 and
// width 100, 10 is inside and 110 outside.
bool press_outside(const InputRect& input, double x, double y) {
  // Written as "not inside" so that a coordinate that is not a number counts as outside.
  const bool inside = x >= input.x && x < input.x + input.width && y >= input.y && y < input.y + input.height;
  return !inside;
}

EventFlow tab_press(PointerButton button, size_t index, bool reorderable, const TabSignals& signals,
                    const std::function<void()>& open_context_menu, const TabPressTarget* target) {
  if (button == PointerButton::Secondary) {
    if (open_context_menu) open_context_menu();
    if (target && target->tab_menu)
      target->tab_menu(target->key, target->label, target->window_x, target->window_y);
    return EventFlow::Stop;
  }
  // The middle button neither selects nor starts a drag.
  if (button != PointerButton::Primary) return EventFlow::Stop;
  // Set on every primary press of a reorderable strip, so a plain click also begins a drag;
  // finish_drag then finds no other tab in drag_over and reorders nothing.
  if (reorderable) signals.drag_from.try_set(index);
  if (target && target->select_on_press && target->selectable) target->selected.try_set(target->key);
  return EventFlow::Stop;
}

void tab_enter(size_t index, const TabSignals& signals) {
  // Two layers of optional: the outer is empty when the signal gives no value, the inner when no
  // drag is under way. Coming back over the starting tab is recorded as well, which lets the user
  // undo a move before release.
  const auto from = signals.drag_from.try_get();
  if (from && *from && signals.drag_over.get_untracked() != index) signals.drag_over.set(index);
}

void finish_drag(const TabSignals& signals, const std::function<void(size_t, size_t)>& on_reorder) {
  const auto from = signals.drag_from.try_get().value_or(std::nullopt);
  const auto over = signals.drag_over.try_get().value_or(std::nullopt);
  // Both indices are read before this clears them, and the clearing comes before on_reorder, so
  // the callback already sees the drag as over.
  cancel_drag(signals);
  if (on_reorder && from && over && *from != *over) on_reorder(*from, *over);
}

void cancel_drag(const TabSignals& signals) {
  // One batch, so nothing reacts to a drag with only one of its two ends cleared.
  reactive::batch([&] {
    signals.drag_from.try_set(std::nullopt);
    signals.drag_over.try_set(std::nullopt);
  });
}

// `to` is the tab's index in the finished list, so it needs no adjustment after the erase: moving
// 0 to 2 in A B C D gives B C A D, and 3 to 1 gives A D B C. An index out of range returns the
// list unchanged.
std::vector<TabItem> move_tab(std::vector<TabItem> items, size_t from, size_t to) {
  if (from >= items.size() || to >= items.size() || from == to) return items;
  TabItem moving = std::move(items[from]);
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
  return items;
}

StyleRecord tab_style(bool active, bool filled, bool no_shrink, std::optional<size_t> drag_from,
                      std::optional<size_t> drag_over, size_t index) {
  StyleRecord s;
  s.padding.left = 14;
  s.padding.right = filled ? 8 : 14;
  s.padding.top = s.padding.bottom = filled ? 8 : 10;
  s.row_gap = 6;
  s.column_gap = 6;
  s.align_items = AlignItems::Center;
  s.cursor = theme::Cursor::Pointer;
  if (no_shrink) s.flex_shrink = 0;
  core::theme::Color border = kTabClear;
  if (filled) {
    if (active) {
      border = theme::color(ThemeToken::TextAccent);
      s.background = theme::color(ThemeToken::BgSelected);
    } else {
      s.background = kTabClear;
      s.hover.edit().background = theme::color(ThemeToken::BgHover);
    }
  } else if (active) {
    border = theme::color(ThemeToken::BorderFocus);
  }
  // The border is 2 wide in every state and merely clear when inactive, so selecting a tab does
  // not change its height.
  s.border_bottom = {2.0, border};
  // Comes after the active and filled backgrounds because it must replace them on the tab being
  // dragged.
  if (drag_from && *drag_from == index) s.background = theme::color(ThemeToken::BgHover);
  if (drag_over && *drag_over == index && drag_from != drag_over) {
    // The drop mark: the border colour turns accent, on the new left edge as on the bottom.
    const core::theme::Color accent = theme::color(ThemeToken::TextAccent);
    s.border_left = {2.0, accent};
    s.border_bottom.color = accent;
  }
  return s;
}

StyleRecord tab_label_style(bool active, bool filled) {
  StyleRecord s;
  s.font_size = 13;
  if (filled) {
    s.color = theme::color(active ? ThemeToken::TextPrimary : ThemeToken::TextSecondary);
    if (!active) s.hover.edit().color = theme::color(ThemeToken::TextPrimary);
  } else if (active) {
    s.color = theme::color(ThemeToken::TextPrimary);
    s.font_weight = theme::current().fonts.weight_emphasis;
  } else {
    // An inactive tab's name is read, so it is never faint.
    s.color = theme::color(ThemeToken::TextSecondary);
    s.hover.edit().color = theme::color(ThemeToken::TextPrimary);
  }
  return s;
}

StyleRecord tab_close_style(bool active) {
  StyleRecord s;
  s.font_size = 13;
  s.set_padding(6, 2);
  s.min_width = Length::px(18);
  s.radius = 3;
  s.cursor = theme::Cursor::Pointer;
  const core::theme::Color tertiary = theme::color(ThemeToken::TextTertiary);
  // An inactive tab's close button is faded out, not removed, so it keeps its width and the label
  // does not shift when the colour appears on hover.
  s.color = active ? tertiary : theme::fade(tertiary, 0);
  StyleRecord& hover = s.hover.edit();
  hover.background = theme::color(ThemeToken::BgHover);
  hover.color = theme::color(ThemeToken::TextPrimary);
  return s;
}

StyleRecord tab_rename_input_style() {
  StyleRecord s;
  s.font_size = 13;
  s.set_padding(4, 2);
  s.min_width = Length::px(120);
  s.color = theme::color(ThemeToken::TextPrimary);
  const core::theme::Color elevated = theme::color(ThemeToken::BgElevated);
  s.background = elevated;
  const core::theme::Color accent = theme::color(ThemeToken::TextAccent);
  s.set_border(1, accent);
  s.radius = 3;
  // The background is repeated for hover, focus and hover within focus, so the field keeps one
  // look in all of them.
  s.hover.edit().background = elevated;
  StyleRecord& focus = s.focus.edit();
  focus.background = elevated;
  focus.set_border(1, accent);
  focus.hover.edit().background = elevated;
  return s;
}

StyleRecord tab_bar_style(bool filled, bool no_shrink) {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  // A strip that does not shrink gets neither the full width nor the bottom line, and `filled` has
  // no effect on it.
  if (no_shrink) return s;
  s.width = Length::percent(100);
  s.border_bottom = {1.0, theme::color(filled ? ThemeToken::BorderDefault : ThemeToken::BorderSubtle)};
  return s;
}

StyleRecord tab_item_style() {
  StyleRecord s;
  s.padding.left = 4;
  s.padding.right = 4;
  s.align_items = AlignItems::Center;
  return s;
}

}  // namespace vek::app::components
