#pragma once
// The main window's keys: a key press the focused widget left alone is turned into a chord,
// resolved against the active keymap in the window's current context (multi-key
// sequences included) and the action carried out on the window state. Every press ends
// consumed or passed on. Main thread only.
//
// In order: the keys pass while the hotkey dialog records or a theme is on trial; Escape
// cancels a card drag; Alt with Control (or Super) and I writes the widget tree to the log,
// with R it lays the window out again; Control-K toggles the palette whatever the keymap
// says, though it opens none under a dialog or menu stacked above it; then the keymap, which over an overlay
// has only its one-key Global bindings that serve the whole window (acts_over_overlay); last,
// a page key (PageDown, Space, Home …) that nothing took scrolls the page shown, or the drawer
// open over it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/window/state/app_state.h"
#include "core/chart/time_range.h"
#include "core/chart/workspace.h"
#include "core/keymap/keymap.h"
#include "data/clock.h"

namespace vek::app::window {

// A sequence's next chord must come within this time of the one before.
inline constexpr std::chrono::milliseconds kKeySequenceTimeout{900};

enum class KeyResult : uint8_t { Consumed, Passed };

// The chords typed so far of a multi-key binding (empty while none is under way), and the
// generation that tells a time-out whether its sequence is still the one pending.
//
// `pending` is what the window shows, and the time-out empties it. `typed` is what the next
// chord extends: when the window system stamps when each key went down, a chord pressed in
// time finishes the sequence even when a busy window (its start-up's work) handles it after
// the time-out ran; without stamps the time-out ends `typed` too.
struct KeySequence {
  state::Signal<std::vector<core::keymap::KeyChord>> pending;
  std::shared_ptr<std::vector<core::keymap::KeyChord>> typed =
      std::make_shared<std::vector<core::keymap::KeyChord>>();
  std::shared_ptr<uint64_t> generation = std::make_shared<uint64_t>(0);
  std::shared_ptr<data::Clock::TimePoint> last_chord = std::make_shared<data::Clock::TimePoint>();
  // When the last chord went down, by the window system's stamp; none without one.
  std::shared_ptr<std::optional<std::chrono::milliseconds>> last_pressed =
      std::make_shared<std::optional<std::chrono::milliseconds>>();
};
// In the current reactive scope.
KeySequence make_key_sequence();

// The two developer aids; they touch no data.
struct DeveloperKeys {
  std::function<void()> log_widget_tree;
  std::function<void()> relayout;
};

// What a key does to a page that scrolls, when nothing else takes it.
enum class PageScroll : uint8_t { PageDown, PageUp, Top, Bottom };
// What such a key scrolls: the page shown, or the side drawer open over it.
enum class ScrollPlace : uint8_t { Page, Drawer };

// PageDown and Space a page down, PageUp and Shift-Space a page up, Home and End to either
// end; none for any other key, or with Control, Alt or Super held.
std::optional<PageScroll> page_scroll_of(const keymap::KeyPress& press);

struct KeyHandler {
  state::AppState state;
  KeySequence sequence;
  std::shared_ptr<animation::Scheduler> scheduler;  // the sequence time-out
  std::shared_ptr<const data::Clock> clock;
  DeveloperKeys developer;
  // Where the inspector's last tab is written; none: this run only.
  std::optional<std::filesystem::path> config_folder;
  // Run after a key moved the active list's row: a page control that had the focus lets it
  // go, so the keys that follow (Return) reach the row the list shows, not the control.
  std::function<void()> list_took_key;
  // Scrolls the page shown (the scroll area around the focus that can go that way, else the
  // page's own) or the drawer open over it; false when nothing there scrolls. It gets the page
  // keys that the keymap, an overlay, a card's options and a text field all leave.
  std::function<bool(PageScroll, ScrollPlace)> scroll_page;
  // Opens the menu of the item holding the keyboard focus (a sidebar row, a small table's
  // row, a card's control) at that item; false when it has none. The keys bound to the
  // list's row menu reach it first on every page, so they open what a secondary press on
  // that item opens, and never the list's row or the one under the pointer.
  std::function<bool()> focused_menu;
};

// One key press, as the window's key filter hands it over.
KeyResult key_down(const KeyHandler& handler, const keymap::KeyPress& press);
// What a key press means on the page as the window is now, as the keymap reads it: the
// action it runs, or, with none, whether the key is taken (a sequence's first key waits for
// more) or passed. key_down runs what it reads; a shown shortcut is checked against it.
struct KeyReading {
  std::optional<core::keymap::KeymapAction> action;
  KeyResult otherwise = KeyResult::Passed;
};
KeyReading read_key(const KeyHandler& handler, const keymap::KeyPress& press);

// Empties the shown sequence when it is still the one of that generation (and what the next
// chord extends, unless the window system stamps when keys go down).
void key_sequence_timeout(const KeySequence& sequence, uint64_t generation);

// Whether the action serves the whole window, so that it still runs from a dialog, card or
// picker over the page (the palette, the sidebar, hidden amounts, a sync); what acts on the page
// (its filter, a workspace, another page) waits until the overlay is gone. A key an overlay's
// controls leave comes with `over_overlay`.
bool acts_over_overlay(const core::keymap::KeymapAction& action);

// Whether Escape now closes one of the window's layers over the page (the palette, a picker,
// a drawer, the customizing mode): those go before a page's text field lets the focus go.
bool escape_closes_layer(const state::AppState& s);

// Carries out a resolved action; passed where the action has nothing to act on.
KeyResult run_action(const KeyHandler& handler, const core::keymap::KeymapAction& action);

// Whether a picker opened now (the palette, the symbol search) would show under the overlay
// that holds the keys, from how high that overlay stacks (none: no overlay holds them): a
// dialog or a menu above the pickers' layer keeps the keys, so the picker would be hidden.
bool opens_under_overlay(std::optional<int32_t> holding_overlay_z);
// The palette's one toggle, for its chord, a binding and the menu bar alike: an open palette
// closes with its query emptied; a closed one opens unless it would show under the overlay.
void toggle_palette(const state::AppState& s, std::optional<int32_t> holding_overlay_z);
// The symbol search's toggle for the menu bar and a binding: it opens none under the overlay.
void toggle_symbol_search(const state::AppState& s, std::optional<int32_t> holding_overlay_z);

// The presets Day1 … All one step on (or back), wrapping; a custom range counts as Year1.
core::TimeRange cycle_time_range(const core::TimeRange& current, core::keymap::CycleDirection direction);

// The chart workspace in front, if any.
std::optional<core::ChartWorkspace> active_workspace(const state::AppState& s);

// The folder workspaces are exported to and opened from, when the settings name one.
std::optional<std::string> workspace_export_folder(const state::AppState& s);

// Shows the note on the notes page: no pending editor target, no new note, the note selected.
void open_note_in_notes(const state::AppState& s, const core::UserEventId& note);
// Shows the tag's page, whose back step leads to `back`.
void open_tag_page(const state::AppState& s, const core::TagId& tag, state::View back);

// The security to tag: the one an open drawer shows, else the one under the list's focus,
// else the security page's when the portfolio holds it; none otherwise.
std::optional<state::SecurityTarget> tag_picker_target(const state::AppState& s);
// Opens the tag picker on that target, or says "No security selected" when there is none
// (or its id is empty); true when it opened. The key and the palette both come here.
bool open_tag_picker(const state::AppState& s);

}  // namespace vek::app::window
