#pragma once
// The tab bar without a display: which tab is active, renamed or closable, the rename
// state machine (a double click starts it; Enter, focus loss or a press outside commit;
// Escape cancels), the drag that reports a pair of indices for the caller to reorder, and
// the looks of a tab, its label, its close button, the rename input and the row.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/view_callbacks.h"
#include "app/logic/kit/theme/style_record.h"
#include "reactive/reactive.h"

namespace vek::app::components {

struct TabItem {
  std::string id;
  std::string label;
  friend bool operator==(const TabItem&, const TabItem&) = default;
};

// What the row is built from: tabs left to right, the active id and the id in rename mode
// (compared byte for byte; two tabs with one id are both marked).
struct TabList {
  std::vector<TabItem> items;
  std::optional<std::string> active_id;
  std::optional<std::string> editing_id;
};

// The signals the row shares with all its tabs for its lifetime.
struct TabSignals {
  reactive::Signal<std::optional<std::string>> editing;  // id in rename mode
  reactive::Signal<std::string> rename_text;
  reactive::Signal<std::optional<size_t>> drag_from;
  reactive::Signal<std::optional<size_t>> drag_over;
};

struct TabFlags {
  bool closable = false;
  bool keep_one = false;  // with closable: no close button while only one tab is left
  bool filled = false;
  bool no_shrink = false;
  bool renamable = false;
  bool reorderable = false;
};

// What one tab shows, decided once per build.
struct TabState {
  bool active = false;
  bool editing = false;
  bool close_shown = false;  // the bar allows closing; the button also needs on_close and no rename
  friend bool operator==(const TabState&, const TabState&) = default;
};

bool close_shown(const TabFlags& flags, size_t tab_count);
std::vector<TabState> tab_states(const TabList& list, const TabFlags& flags);
// The close button shows: closing allowed, a close callback, and not in rename mode.
bool show_close_button(const TabState& state, bool has_on_close);
// The rename input replaces the label: renamable and in rename mode.
bool show_rename_input(const TabState& state, const TabFlags& flags);

// A click on a tab selects it, except while it is being renamed. Stops.
EventFlow tab_click(const TabState& state, const std::string& id,
                    const std::function<void(const std::string&)>& on_select);
// A click on an option of a strip that may be disabled (a segmented control's option): the
// select callback hears of it only while the option is enabled. Stops either way.
EventFlow select_unless_disabled(bool disabled, size_t index, const std::function<void(size_t)>& on_select);
// A double click: on a renamable tab the rename text takes the label, then the rename id
// takes the tab's id. Stops also on a tab that is not renamable.
EventFlow start_rename(bool renamable, const std::string& id, const std::string& label,
                       const TabSignals& signals);

// Commits the rename: the text trimmed of white space is reported when not empty (also when
// unchanged) and rename mode ends, unless the report refused the name (answered false): then
// the field stays with what was typed. A blank text keeps the old label. Nothing happens
// when the signals are gone. True when rename mode ended.
bool commit_rename(const TabSignals& signals, const std::string& id,
                   const std::function<bool(const std::string&, const std::string&)>& on_rename);
// Escape: rename mode ends with nothing reported.
void cancel_rename(const TabSignals& signals);

// A press outside the input's rectangle (left of or above its corner, at or beyond its right
// or bottom edge, or at a coordinate that is not a number) commits.
struct InputRect {
  double x = 0, y = 0, width = 0, height = 0;
};
bool press_outside(const InputRect& input, double x, double y);

// What a strip that selects on press and has a tab menu tells a press on one tab.
struct TabPressTarget {
  std::string key;
  std::string label;
  bool selectable = true;
  bool select_on_press = false;
  reactive::Signal<std::optional<std::string>> selected;
  // The tab menu at the press in window coordinates (the tab's window origin plus the
  // pointer within it); empty: the strip has none.
  std::function<void(const std::string& key, const std::string& label, double x, double y)> tab_menu;
  double window_x = 0;
  double window_y = 0;
};

// A press on a tab: the secondary button asks for the context menu and the tab menu (never
// a drag, never a selection); any other starts a drag on a reorderable bar and, on a strip
// that selects on press, selects a selectable tab. Stops.
EventFlow tab_press(PointerButton button, size_t index, bool reorderable, const TabSignals& signals,
                    const std::function<void()>& open_context_menu, const TabPressTarget* target = nullptr);
// The pointer entered a tab: during a drag, it becomes the drop target.
void tab_enter(size_t index, const TabSignals& signals);
// Pointer up on the row: reports (from, over) when both are set and differ, then clears
// both.
void finish_drag(const TabSignals& signals, const std::function<void(size_t, size_t)>& on_reorder);
// The pointer left the row: the drag ends without a report.
void cancel_drag(const TabSignals& signals);

// The caller's move: the tab at `from` goes to `to`, the others keep their order.
std::vector<TabItem> move_tab(std::vector<TabItem> items, size_t from, size_t to);

// Looks. A tab reads the drag signals: dragged, it takes BgHover; the drop target (another
// tab is dragged) takes a 2 px TextAccent left border.
theme::StyleRecord tab_style(bool active, bool filled, bool no_shrink, std::optional<size_t> drag_from,
                             std::optional<size_t> drag_over, size_t index);
theme::StyleRecord tab_label_style(bool active, bool filled);
theme::StyleRecord tab_close_style(bool active);
theme::StyleRecord tab_rename_input_style();
theme::StyleRecord tab_bar_style(bool filled, bool no_shrink);
// The box around each tab's own control ("+"): padding 4 left and right, items centred.
theme::StyleRecord tab_item_style();

}  // namespace vek::app::components
