#include "app/logic/window/frame/key_handler.h"
#include "app/logic/support/config/config.h"

#include <string>
#include <utility>

#include "app/logic/kit/charts/pane_neighbor.h"
#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/sortable/state.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/frame/command_bar.h"
#include "app/logic/window/frame/drawers.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/logic/window/keymap/view_lookups.h"
#include "app/logic/window/state/view_switch.h"
#include "core/config/readers.h"
#include "data/repo/prices.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::window {

namespace {
using core::keymap::CycleDirection;
using core::keymap::KeyChord;
using core::keymap::KeyContext;
using core::keymap::Keymap;
using core::keymap::KeymapAction;
using Kind = core::keymap::KeymapAction::Kind;
using state::View;

KeyResult consumed_unless(bool passed) { return passed ? KeyResult::Passed : KeyResult::Consumed; }

core::TimeRange preset(core::TimeRange::Kind kind) {
  core::TimeRange r;
  r.kind = kind;
  return r;
}

void flip_key_flag(const state::Signal<bool>& flag) {
  flag.update([](bool& b) { b = !b; });
}

template <class F, class... A>
void call(const std::shared_ptr<const std::function<F>>& slot, A&&... args) {
  if (slot && *slot) (*slot)(std::forward<A>(args)...);
}

void show(const state::AppState& s, View view) {
  if (s.nav.current_view.get_untracked() != view) switch_view(s.nav, view);
}

void clear_pending(const KeySequence& seq) {
  seq.typed->clear();
  if (!seq.pending.get_untracked().empty()) seq.pending.set({});
}

// Whether the chord comes too late to go on with the sequence: by the stamps of the two key
// presses when both have one (a stamp that goes back is not trusted), else by when each was
// handled.
bool too_late(const KeyHandler& h, const keymap::KeyPress& press, data::Clock::TimePoint now) {
  const auto& before = *h.sequence.last_pressed;
  if (before && press.pressed_at && *press.pressed_at >= *before)
    return *press.pressed_at - *before >= kKeySequenceTimeout;
  return h.clock && now - *h.sequence.last_chord >= kKeySequenceTimeout;
}

// The pickers over the page take the keys to themselves: only Global bindings count.
bool overlay_open(const state::AppState& s) {
  return s.nav.palette_open.get_untracked() || s.nav.symbol_palette_open.get_untracked() ||
         s.nav.tag_picker_target.get_untracked().has_value() ||
         s.nav.security_picker_target.get_untracked().has_value();
}

// The list actions that move the keys' row (opening one leaves it where it is).
bool moves_list(Kind kind) {
  switch (kind) {
    case Kind::ListRowUp:
    case Kind::ListRowDown:
    case Kind::ListRowLeft:
    case Kind::ListRowRight:
    case Kind::ListRowTop:
    case Kind::ListRowBottom:
    case Kind::ListPageDown:
    case Kind::ListPageUp:
    case Kind::ListHalfPageDown:
    case Kind::ListHalfPageUp: return true;
    default: return false;
  }
}

// The layers over the page that hold no keyboard focus of their own: a side drawer (a
// position's, a security's), an account's positions editor, an overview card's options, the
// widget gallery. Each keeps the page's keys from the page under it, but for those it answers
// itself (acts_over_layer).
enum class QuietLayer : uint8_t { None, Drawer, Editor, Card };

QuietLayer quiet_layer(const state::AppState& s) {
  // Stacked over the accounts or settings page: first, as it draws over the other drawers.
  if (s.flows.editing_account.get_untracked()) return QuietLayer::Editor;
  if (s.overlays.security_drawer_target.get_untracked() || s.overlays.holdings_drawer_target.get_untracked())
    return QuietLayer::Drawer;
  if (s.layout.widget_options_target.get_untracked() || s.layout.widget_gallery_open.get_untracked())
    return QuietLayer::Card;
  return QuietLayer::None;
}

// What a key does with a drawer open: what serves the whole window, the list walks and
// Enter (the drawer follows the row, as a click on the row points it there), Escape (closes
// it), "t" (tags the drawer's security), and another page by its go-to or by history (the
// drawer closes with its page, as when a sidebar entry is pressed). The rest (the filter, the
// row's chart, a workspace) would act on the page the drawer covers.
// The positions editor answers Escape in a list's binding too (it covers the accounts list,
// whose rows it does not follow). A card's options and the gallery answer Escape alone,
// besides what serves the whole window.
bool acts_over_layer(QuietLayer layer, const KeymapAction& action) {
  if (acts_over_overlay(action)) return true;
  if (layer == QuietLayer::Editor)
    return action.kind == Kind::ListClearFocus || action.kind == Kind::HoldingsCloseDrawer;
  if (layer != QuietLayer::Drawer) return false;
  if (moves_list(action.kind)) return true;
  switch (action.kind) {
    case Kind::ListRowOpen:
    case Kind::ListClearFocus:
    case Kind::HoldingsCloseDrawer:
    case Kind::OpenTagPicker:
    case Kind::OpenView:
    case Kind::NavigateBack:
    case Kind::NavigateForward: return true;
    default: return false;
  }
}

KeyContext context_of(const state::AppState& s) {
  // A page that takes its keys as a list (Notes) does so whether or not its list shows yet:
  // the keys it shows are its own.
  const KeyContext page = keymap::view_key_context(s.nav.current_view.get_untracked());
  if (page.kind != KeyContext::Kind::Global) return page;
  return s.nav.list_navigator.get_untracked() ? KeyContext::in_list() : KeyContext::global();
}

bool is_escape(const keymap::KeyPress& press) {
  const auto* named = std::get_if<keymap::ToolkitKey>(&press.key);
  return named && *named == keymap::ToolkitKey::Escape;
}

// Alt with Control or Super and one ASCII letter: the developer aids.
KeyResult developer_chord(const KeyHandler& h, const keymap::KeyPress& press) {
  const auto* text = std::get_if<std::string>(&press.key);
  if (!text || text->size() != 1 || !press.alt || !(press.control || press.super)) return KeyResult::Passed;
  const char c = (*text)[0];
  if (c == 'i' || c == 'I') {
    if (h.developer.log_widget_tree) h.developer.log_widget_tree();
    return KeyResult::Consumed;
  }
  if (c == 'r' || c == 'R') {
    if (h.developer.relayout) h.developer.relayout();
    return KeyResult::Consumed;
  }
  return KeyResult::Passed;
}

// The resolution of one chord: the action to run, or nothing to do (the key consumed by an
// unfinished sequence, or passed with no binding).
struct Resolved {
  std::optional<KeymapAction> action;
  KeyResult otherwise = KeyResult::Passed;
};

Resolved resolve(const KeyHandler& h, const Keymap& keymap, const KeyChord& chord,
                 const keymap::KeyPress& press) {
  const state::AppState& s = h.state;
  const KeySequence& seq = h.sequence;
  if (overlay_open(s) || press.over_overlay) {
    clear_pending(seq);
    if (const KeymapAction* a = keymap.lookup(chord, KeyContext::global())) return {*a};
    return {};
  }
  if (auto a = keymap::lookup_page_own(keymap, s.nav.current_view.get_untracked(), chord)) {
    clear_pending(seq);
    return {std::move(a)};
  }
  const KeyContext context = context_of(s);
  const QuietLayer layer = quiet_layer(s);
  if (layer != QuietLayer::None && layer != QuietLayer::Drawer) {
    // No sequence starts under such a layer; a key it leaves is taken, so that it reaches no
    // control of the page either.
    clear_pending(seq);
    const KeymapAction* a = keymap.lookup_or_global(chord, context);
    if (!a) return {};
    if (!acts_over_layer(layer, *a)) return {std::nullopt, KeyResult::Consumed};
    return {*a};
  }
  // Under a drawer the go-to sequences run as anywhere; what they or a key come to is taken
  // unless it acts over the drawer.
  auto over_layer = [layer](Resolved r) {
    if (layer == QuietLayer::Drawer && r.action && !acts_over_layer(layer, *r.action))
      return Resolved{std::nullopt, KeyResult::Consumed};
    return r;
  };
  std::vector<KeyChord> typed = *seq.typed;
  // A late chord starts afresh even when the time-out has not run yet.
  const data::Clock::TimePoint now = h.clock ? h.clock->now() : data::Clock::TimePoint{};
  if (!typed.empty() && too_late(h, press, now)) typed.clear();
  auto wait_for_more = [&](std::vector<KeyChord> so_far) {
    *seq.typed = so_far;
    seq.pending.set(std::move(so_far));
    *seq.last_chord = now;
    *seq.last_pressed = press.pressed_at;
    const uint64_t generation = ++*seq.generation;
    if (h.scheduler)
      h.scheduler->schedule_once(kKeySequenceTimeout,
                                 [seq, generation] { key_sequence_timeout(seq, generation); });
    return Resolved{std::nullopt, KeyResult::Consumed};
  };
  // A sequence under way goes on before the page's single keys: "g" then "x" opens a view
  // on the chart page too, where "x" alone sets the chart type.
  if (!typed.empty()) {
    std::vector<KeyChord> longer = typed;
    longer.push_back(chord);
    const Keymap::SequenceMatch match = keymap.match_sequence(longer, context);
    if (match.kind == Keymap::SequenceMatch::Kind::Match) {
      clear_pending(seq);
      return over_layer({*match.action});
    }
    if (match.kind == Keymap::SequenceMatch::Kind::Pending) return wait_for_more(std::move(longer));
    // Broken off: the chord counts on its own.
    typed.clear();
  }
  if (const KeymapAction* a = keymap.lookup(chord, context)) {
    clear_pending(seq);
    return over_layer({*a});
  }
  typed.push_back(chord);
  const Keymap::SequenceMatch match = keymap.match_sequence(typed, context);
  if (match.kind == Keymap::SequenceMatch::Kind::Match) {
    clear_pending(seq);
    return over_layer({*match.action});
  }
  if (match.kind == Keymap::SequenceMatch::Kind::Pending) return wait_for_more(std::move(typed));
  clear_pending(seq);
  if (const KeymapAction* a = keymap.lookup_or_global(chord, context)) return over_layer({*a});
  return {};
}

// --- the actions ---------------------------------------------------------------------

// The window's open layers over the page, topmost first: with `close`, the first open one
// closes, and only that one. True when one was open.
bool top_layer(const state::AppState& s, bool close) {
  if (s.nav.palette_open.get_untracked()) {
    if (close)
      reactive::batch([&] {
        s.nav.palette_open.set(false);
        s.nav.palette_query.set(std::string());
      });
    return true;
  }
  if (s.nav.symbol_palette_open.get_untracked()) {
    if (close) s.nav.symbol_palette_open.set(false);
    return true;
  }
  // The indicator documentation card: only its flag clears, the kind stays.
  if (s.chart.indicator_docs_open.get_untracked()) {
    if (close) s.chart.indicator_docs_open.set(false);
    return true;
  }
  if (s.nav.tag_picker_target.get_untracked()) {
    if (close) s.nav.tag_picker_target.set(std::nullopt);
    return true;
  }
  if (s.nav.security_picker_target.get_untracked()) {
    if (close) s.nav.security_picker_target.set(std::nullopt);
    return true;
  }
  if (s.layout.widget_options_target.get_untracked()) {
    if (close) s.layout.widget_options_target.set(std::nullopt);
    return true;
  }
  if (s.layout.widget_gallery_open.get_untracked()) {
    if (close) s.layout.widget_gallery_open.set(false);
    return true;
  }
  if (s.layout.customize_overview.get_untracked()) {
    if (close) s.layout.customize_overview.set(false);
    return true;
  }
  // An account's positions editor; what was typed in it goes as its close button drops it.
  if (s.flows.editing_account.get_untracked()) {
    if (close) s.flows.editing_account.set(std::nullopt);
    return true;
  }
  // The security drawer over its click-catching layer.
  if (s.overlays.security_drawer_target.get_untracked()) {
    if (close) close_security_drawer(s.overlays);
    return true;
  }
  return false;
}

// The first open layer closes, and only that one; with none, the security and tag pages
// go back and every other page lets Escape on. An Escape that an overlay's own controls left
// (`over_overlay`) closes a layer at most: the page under it stays.
KeyResult escape_cascade(const KeyHandler& h, bool over_overlay = false) {
  const state::AppState& s = h.state;
  if (top_layer(s, true)) return KeyResult::Consumed;
  if (over_overlay) return KeyResult::Passed;
  switch (s.nav.current_view.get_untracked()) {
    case View::Security: return consumed_unless(!security_back(s));
    case View::Tag:
      reactive::batch([&] {
        s.subject.selected_tag.set(std::nullopt);
        switch_view(s.nav, s.nav.previous_view.get_untracked().value_or(View::Overview));
      });
      return KeyResult::Consumed;
    default: return KeyResult::Passed;
  }
}

void cycle_range(const state::AppState& s, CycleDirection direction) {
  // The chart page turns the range its panes show, as their preset buttons do: a pane with
  // a range of its own does not follow the workspace's.
  if (const auto& page = s.shared->callbacks.pages.chart_cycle_range; page && *page) {
    (*page)(direction);
    return;
  }
  // Before the page is built: the active workspace's range (which may be custom), else the
  // window's chart range.
  std::optional<core::ChartWorkspace> ws = active_workspace(s);
  const core::TimeRange current =
      ws ? ws->time_range : preset(static_cast<core::TimeRange::Kind>(s.chart.range.get_untracked()));
  const core::TimeRange next = cycle_time_range(current, direction);
  s.chart.range.set(static_cast<state::TimeRange>(next.kind));
  if (ws && !(ws->time_range == next)) {
    ws->time_range = next;
    s.chart.workspaces.update([&](auto& map) { map.insert_or_assign(ws->id, *ws); });
    call(s.shared->callbacks.jobs.workspaces.save_workspace, *ws);
  }
}

void move_pane(const state::AppState& s, const KeymapAction& action) {
  const auto* direction = std::get_if<core::keymap::PaneDirection>(&action.arg);
  const std::optional<core::ChartWorkspace> ws = active_workspace(s);
  if (!direction || !ws) return;
  const auto now = keymap::lookup_entry(s.chart.pane_selections, ws->id);
  const auto moved =
      charts::move_pane_selection(ws->layout, now, *direction, action.kind == Kind::ChartExtendSelection);
  if (!moved) return;
  s.chart.pane_selections.update([&](auto& map) { map.insert_or_assign(ws->id, *moved); });
}

// Whether the active list has a clear step; one without leaves Escape to the window.
bool list_clears(const state::AppState& s) {
  const std::optional<components::table::NavHandle> handle = s.nav.list_navigator.get_untracked();
  return !handle || handle->clear;
}

void list_action(const state::AppState& s, Kind kind) {
  (void)components::table::dispatch_list_action(s.nav.list_navigator, kind);
}

void post_editor_command(const state::AppState& s, state::NotesEditorCommand::Code code) {
  s.notes.editor_command.update([&](state::NotesEditorCommand& c) {
    c.code = code;
    ++c.sequence;
  });
}

state::ChartEventLayer event_layer(Kind kind) {
  using L = state::ChartEventLayer;
  switch (kind) {
    case Kind::ChartToggleDividendMarkers: return L::Dividends;
    case Kind::ChartToggleEarningsBadges: return L::Earnings;
    case Kind::ChartToggleSplitBadges: return L::Splits;
    case Kind::ChartToggleFilingBadges: return L::Filings;
    case Kind::ChartToggleMyNotes: return L::MyNotes;
    default: return L::Trades;
  }
}

// Where a page key the keymap left scrolls: the drawer open over the page, else the page;
// nowhere while a picker, a dialog or a card's options hold the keys, nor for what a text
// field left.
std::optional<ScrollPlace> scroll_place(const state::AppState& s, const keymap::KeyPress& press) {
  if (press.over_overlay || press.from_field || overlay_open(s) ||
      s.chart.indicator_docs_open.get_untracked())
    return std::nullopt;
  switch (quiet_layer(s)) {
    case QuietLayer::None: return ScrollPlace::Page;
    case QuietLayer::Drawer:
    case QuietLayer::Editor: return ScrollPlace::Drawer;
    case QuietLayer::Card: return std::nullopt;
  }
  return std::nullopt;
}

// A page's own action: carried out by the page's key slot, passed while none is filled.
KeyResult page_key(const KeyHandler& h, const KeymapAction& action) {
  const auto& slot = h.state.shared->callbacks.pages.key_action;
  if (!slot || !*slot) return KeyResult::Passed;
  return consumed_unless(!(*slot)(h.state, action, state::PageActionContext{h.config_folder, h.clock}));
}
}  // namespace

std::optional<core::ChartWorkspace> active_workspace(const state::AppState& s) {
  const auto id = s.chart.current_workspace.get_untracked();
  if (!id) return std::nullopt;
  return keymap::lookup_entry(s.chart.workspaces, *id);
}

std::optional<std::string> workspace_export_folder(const state::AppState& s) {
  return s.prefs.config.with_untracked(config::export_default_directory);
}

KeySequence make_key_sequence() {
  KeySequence seq;
  seq.pending = reactive::create_signal(std::vector<core::keymap::KeyChord>{});
  return seq;
}

void key_sequence_timeout(const KeySequence& sequence, uint64_t generation) {
  if (*sequence.generation != generation || !sequence.pending.is_alive()) return;
  // With stamps, the next chord's own stamp says whether it came in time.
  if (*sequence.last_pressed) {
    if (!sequence.pending.get_untracked().empty()) sequence.pending.set({});
    return;
  }
  clear_pending(sequence);
}

core::TimeRange cycle_time_range(const core::TimeRange& current, core::keymap::CycleDirection direction) {
  using R = core::TimeRange::Kind;
  constexpr int kPresets = 10;  // Day1 … All, in order
  const int at = current.kind == R::Custom ? static_cast<int>(R::Year1) : static_cast<int>(current.kind);
  const int step = direction == core::keymap::CycleDirection::Forward ? 1 : kPresets - 1;
  return preset(static_cast<R>((at + step) % kPresets));
}

void open_note_in_notes(const state::AppState& s, const core::UserEventId& note) {
  reactive::batch([&] {
    s.notes.pending_editor_target.set(std::nullopt);
    s.notes.new_note.set(false);
    s.notes.selected_note.set(note);
    show(s, state::View::Notes);
  });
}

void open_tag_page(const state::AppState& s, const core::TagId& tag, state::View back) {
  reactive::batch([&] {
    s.nav.previous_view.set(back);
    s.subject.selected_tag.set(tag);
    switch_view(s.nav, state::View::Tag);
  });
}

namespace {
// The holdings row the list has selected, else the one under its focus, as the palette
// reads it.
std::optional<state::SecurityTarget> holdings_row_target(const state::AppState& s) {
  const auto rows = s.portfolio.holding_rows.get_untracked();
  for (const auto& key : {s.holdings.selected_row.get_untracked(), s.holdings.focused_row.get_untracked()}) {
    if (!key) continue;
    for (const state::HoldingRow& r : rows)
      if (r.account_id == key->accounts && r.security_id == key->security_id)
        return state::SecurityTarget{r.security_id, r.ticker, r.name.value_or(std::string())};
  }
  return std::nullopt;
}
}  // namespace

std::optional<state::SecurityTarget> tag_picker_target(const state::AppState& s) {
  // An open drawer's security comes first: it covers the list, whatever row the page holds.
  if (auto shown = s.overlays.security_drawer_target.get_untracked(); shown && !shown->security_id.empty())
    return shown;
  if (const auto position = s.overlays.holdings_drawer_target.get_untracked()) {
    std::optional<state::SecurityTarget> out;
    s.portfolio.holding_rows.with_untracked([&](const std::vector<state::HoldingRow>& rows) {
      for (const state::HoldingRow& r : rows)
        if (r.account_id == position->first && r.security_id == position->second) {
          out = state::SecurityTarget{r.security_id, r.ticker, r.name.value_or(std::string())};
          return;
        }
    });
    if (out) return out;
  }
  if (s.nav.current_view.get_untracked() == state::View::Holdings)
    if (auto target = holdings_row_target(s)) return target;
  if (s.nav.current_view.get_untracked() != state::View::Security) return std::nullopt;
  const auto open = s.subject.open_security.get_untracked();
  if (!open) return std::nullopt;
  std::string id = s.portfolio.securities.with_untracked([&](const std::vector<core::Security>& all) {
    for (const core::Security& sec : all)
      if ((sec.id.str() == open->symbol || sec.ticker == open->symbol) &&
          !data::repo::is_store_series_id(sec.id.str()))
        return sec.id.str();
    return std::string();
  });
  // A page opened by the symbol of a security the portfolio does not hold has nothing to tag.
  if (id.empty()) return std::nullopt;
  return state::SecurityTarget{std::move(id), open->symbol, open->name};
}

bool open_tag_picker(const state::AppState& s) {
  auto target = tag_picker_target(s);
  if (!target || target->security_id.empty()) {
    if (!toast::suppressed())
      toast::warn("No security selected", "Focus a holdings row or open a security first.");
    return false;
  }
  s.nav.tag_picker_target.set(std::move(target));
  return true;
}

namespace {
// The row-menu keys (as the lists bind them) on a focused item with a menu of its own.
bool focused_item_menu(const KeyHandler& h, const keymap::KeyPress& press) {
  const state::AppState& s = h.state;
  if (!h.focused_menu || press.over_overlay || press.from_field || overlay_open(s)) return false;
  const std::optional<KeyChord> chord = keymap::chord_from_key_event(press);
  const std::shared_ptr<const Keymap> keymap = s.keys.keymap.get_untracked();
  if (!chord || !keymap) return false;
  const Keymap here{keymap::page_bindings(keymap->bindings, s.nav.current_view.get_untracked())};
  const KeymapAction* a = here.lookup_or_global(*chord, KeyContext::in_list());
  if (!a || a->kind != Kind::ListRowContextMenu || !h.focused_menu()) return false;
  clear_pending(h.sequence);
  return true;
}
}  // namespace

KeyResult key_down(const KeyHandler& h, const keymap::KeyPress& press) {
  const state::AppState& s = h.state;
  if (press.kind != keymap::KeyEventKind::Down) return KeyResult::Passed;
  if (s.keys.hotkey_dialog_open.get_untracked() || s.prefs.theme_preview.get_untracked())
    return KeyResult::Passed;
  if (is_escape(press)) {
    if (const auto drag = sortable::current_drag()) {
      (void)sortable::cancel_drag(*drag);
      return KeyResult::Consumed;
    }
  }
  if (developer_chord(h, press) == KeyResult::Consumed) return KeyResult::Consumed;
  if (focused_item_menu(h, press)) return KeyResult::Consumed;
  const KeyReading r = read_key(h, press);
  if (!r.action) {
    if (r.otherwise == KeyResult::Passed && h.scroll_page)
      if (const std::optional<PageScroll> motion = page_scroll_of(press))
        if (const std::optional<ScrollPlace> place = scroll_place(s, press))
          return consumed_unless(!h.scroll_page(*motion, *place));
    return r.otherwise;
  }
  if (press.over_overlay && r.action->kind == Kind::ClosePalette) return escape_cascade(h, true);
  if (r.action->kind == Kind::TogglePalette) {
    toggle_palette(s, press.over_overlay ? press.overlay_z : std::nullopt);
    return KeyResult::Consumed;
  }
  const KeyResult result = run_action(h, *r.action);
  if (result == KeyResult::Consumed && moves_list(r.action->kind) && s.nav.list_navigator.get_untracked() &&
      h.list_took_key)
    h.list_took_key();
  return result;
}

std::optional<PageScroll> page_scroll_of(const keymap::KeyPress& press) {
  const auto* named = std::get_if<keymap::ToolkitKey>(&press.key);
  if (!named || press.control || press.alt || press.super) return std::nullopt;
  using keymap::ToolkitKey;
  if (*named == ToolkitKey::Space) return press.shift ? PageScroll::PageUp : PageScroll::PageDown;
  if (press.shift) return std::nullopt;
  switch (*named) {
    case ToolkitKey::PageDown: return PageScroll::PageDown;
    case ToolkitKey::PageUp: return PageScroll::PageUp;
    case ToolkitKey::Home: return PageScroll::Top;
    case ToolkitKey::End: return PageScroll::Bottom;
    default: return std::nullopt;
  }
}

KeyReading read_key(const KeyHandler& h, const keymap::KeyPress& press) {
  if (press.kind != keymap::KeyEventKind::Down) return {};
  const state::AppState& s = h.state;
  const std::optional<KeyChord> chord = keymap::chord_from_key_event(press);
  if (!chord) return {};
  if (keymap::is_palette_chord(*chord)) {
    clear_pending(h.sequence);
    return {KeymapAction::plain(Kind::TogglePalette)};
  }
  // One keymap for the whole press, whatever an action does to the signal.
  const std::shared_ptr<const Keymap> keymap = s.keys.keymap.get_untracked();
  if (!keymap) return {};
  const Keymap here{keymap::page_bindings(keymap->bindings, s.nav.current_view.get_untracked())};
  Resolved r = resolve(h, here, *chord, press);
  if (r.action && press.over_overlay && !acts_over_overlay(*r.action)) return {};
  return {std::move(r.action), r.otherwise};
}

bool opens_under_overlay(std::optional<int32_t> holding_overlay_z) {
  return holding_overlay_z && *holding_overlay_z > kGlobalSearchZ;
}

void toggle_palette(const state::AppState& s, std::optional<int32_t> holding_overlay_z) {
  if (s.nav.palette_open.get_untracked()) {
    reactive::batch([&] {
      s.nav.palette_open.set(false);
      s.nav.palette_query.set(std::string());
    });
    return;
  }
  if (!opens_under_overlay(holding_overlay_z)) s.nav.palette_open.set(true);
}

void toggle_symbol_search(const state::AppState& s, std::optional<int32_t> holding_overlay_z) {
  if (s.nav.symbol_palette_open.get_untracked() || !opens_under_overlay(holding_overlay_z))
    flip_key_flag(s.nav.symbol_palette_open);
}

bool escape_closes_layer(const state::AppState& s) {
  return top_layer(s, false) || s.overlays.holdings_drawer_target.get_untracked().has_value();
}

bool acts_over_overlay(const core::keymap::KeymapAction& action) {
  switch (action.kind) {
    case Kind::TogglePalette:
    case Kind::ClosePalette:
    case Kind::OpenThemePicker:
    case Kind::ToggleSidebar:
    case Kind::ToggleActivityLog:
    case Kind::ToggleAmountVisibility:
    case Kind::RunToastAction:
    case Kind::SyncNow: return true;
    default: return false;
  }
}

KeyResult run_action(const KeyHandler& h, const core::keymap::KeymapAction& action) {
  const state::AppState& s = h.state;
  const state::CallbackSlots& slots = s.shared->callbacks;
  const state::PageSlots& pages = slots.pages;
  const View view = s.nav.current_view.get_untracked();
  const std::string text = action.text() ? *action.text() : std::string();
  switch (action.kind) {
    case Kind::OpenView: {
      const auto target = state::view_from_name(text);
      if (target) show(s, *target);
      return consumed_unless(!target);
    }
    case Kind::NavigateBack: return consumed_unless(!history_step(s.nav, HistoryDirection::Back));
    case Kind::NavigateForward: return consumed_unless(!history_step(s.nav, HistoryDirection::Forward));
    case Kind::TogglePalette: toggle_palette(s, std::nullopt); return KeyResult::Consumed;
    case Kind::ClosePalette: return escape_cascade(h);
    case Kind::TogglePaletteSymbols: flip_key_flag(s.nav.symbol_palette_open); return KeyResult::Consumed;
    case Kind::ToggleSidebar: flip_key_flag(s.nav.sidebar_visible); return KeyResult::Consumed;
    case Kind::ToggleActivityLog: flip_key_flag(s.status.activity_log_open); return KeyResult::Consumed;
    case Kind::CustomizeOverview:
      show(s, View::Overview);
      flip_key_flag(s.layout.customize_overview);
      return KeyResult::Consumed;
    case Kind::SyncNow: refresh_prices(s); return KeyResult::Consumed;
    case Kind::ChartAddSymbol:
      show(s, View::Chart);
      flip_key_flag(s.nav.symbol_palette_open);
      return KeyResult::Consumed;
    case Kind::ChartCycleRange:
      if (const auto* d = std::get_if<CycleDirection>(&action.arg)) cycle_range(s, *d);
      return KeyResult::Consumed;
    case Kind::ChartSelectPane:
    case Kind::ChartExtendSelection: move_pane(s, action); return KeyResult::Consumed;
    case Kind::ChartSetType:
      if (const auto* t = std::get_if<core::ChartType>(&action.arg)) call(pages.chart_set_type, *t);
      return KeyResult::Consumed;
    case Kind::ChartCycleType:
      if (const auto* d = std::get_if<CycleDirection>(&action.arg)) call(pages.chart_cycle_type, *d);
      return KeyResult::Consumed;
    case Kind::ChartCycleNormalize: call(pages.chart_cycle_normalize); return KeyResult::Consumed;
    case Kind::ChartCycleTab:
      if (const auto* d = std::get_if<CycleDirection>(&action.arg)) call(pages.chart_cycle_tab, *d);
      return KeyResult::Consumed;
    case Kind::ChartDrawTool:
      if (const auto* t = std::get_if<core::keymap::DrawTool>(&action.arg))
        s.chart.drawing_tool.set(static_cast<uint8_t>(static_cast<uint8_t>(*t) + 1));
      return KeyResult::Consumed;
    case Kind::ChartClearTool:
      if (s.chart.drawing_tool.get_untracked() != 0) {
        s.chart.drawing_tool.set(0);
        return KeyResult::Consumed;
      }
      if (s.chart.inspector_open.get_untracked()) {
        s.chart.inspector_open.set(false);
        return KeyResult::Consumed;
      }
      return KeyResult::Passed;
    case Kind::ChartDeleteSelectedDrawing:
      call(pages.chart_delete_selected_drawing);
      return KeyResult::Consumed;
    case Kind::ChartCopyDrawings: call(pages.chart_copy_drawings); return KeyResult::Consumed;
    case Kind::ChartPasteDrawings: call(pages.chart_paste_drawings); return KeyResult::Consumed;
    case Kind::ChartUndoDrawing: call(pages.chart_undo_drawing); return KeyResult::Consumed;
    case Kind::ChartRedoDrawing: call(pages.chart_redo_drawing); return KeyResult::Consumed;
    case Kind::ListRowUp:
    case Kind::ListRowDown:
    case Kind::ListRowTop:
    case Kind::ListRowBottom:
    case Kind::ListRowOpen:
    case Kind::ListRowOpenChart:
    case Kind::ListRowContextMenu:
    case Kind::ListPageDown:
    case Kind::ListPageUp:
    case Kind::ListHalfPageDown:
    case Kind::ListHalfPageUp: list_action(s, action.kind); return KeyResult::Consumed;
    case Kind::ListRowLeft:
    case Kind::ListRowRight:
      // Only a grid walks across; on other lists the arrow stays with the page's controls.
      return consumed_unless(!components::table::dispatch_list_action(s.nav.list_navigator, action.kind));
    case Kind::ListClearFocus:
      // A layer over the list closes before the list's own focus goes.
      if (top_layer(s, true)) return KeyResult::Consumed;
      if (s.overlays.holdings_drawer_target.get_untracked())
        close_holdings_drawer(s.overlays);
      else if (!components::table::dispatch_list_action(s.nav.list_navigator, action.kind))
        return escape_cascade(h);  // a list that keeps no clear step lets Escape close and go back
      return KeyResult::Consumed;
    case Kind::HoldingsCloseDrawer:
      if (top_layer(s, true)) return KeyResult::Consumed;
      if (s.overlays.holdings_drawer_target.get_untracked())
        close_holdings_drawer(s.overlays);
      else if (!list_clears(s))
        return escape_cascade(h);
      return KeyResult::Consumed;
    case Kind::FilterFocus:
      if (components::table::dispatch_list_action(s.nav.list_navigator, Kind::FilterFocus))
        return KeyResult::Consumed;
      if (view != View::Holdings) return KeyResult::Passed;
      s.holdings.filter_focus_request.update([](uint64_t& n) { ++n; });
      return KeyResult::Consumed;
    case Kind::SaveHoldingsView:
      show(s, View::Holdings);
      s.holdings.save_view_dialog_open.set(true);
      return KeyResult::Consumed;
    case Kind::RecallSavedView:
      show(s, View::Holdings);
      call(slots.navigation.apply_saved_view, text);
      return KeyResult::Consumed;
    case Kind::ToggleAmountVisibility: flip_key_flag(s.prefs.hide_amounts); return KeyResult::Consumed;
    case Kind::ImportCsv: call(slots.statement_file.import_statement); return KeyResult::Consumed;
    case Kind::AddAccount:
      s.flows.account_form_request.set(state::AccountFormRequest::NewFromCommand);
      return KeyResult::Consumed;
    case Kind::OpenWorkspace:
      call(slots.jobs.workspace_files.import_workspace, workspace_export_folder(s).value_or(std::string()));
      return KeyResult::Consumed;
    case Kind::ChartOpenSymbolPicker:
    case Kind::ChartToggleIndicatorPanel:
    case Kind::ChartOpenIndicators:
    case Kind::ChartOpenEvents:
    case Kind::ChartOpenObjects:
    case Kind::ToggleUiPref:
    case Kind::ResetUiPrefs:
    case Kind::ImportCommit:
    case Kind::ImportCancel:
    case Kind::NewWorkspace:
    case Kind::SaveWorkspace: return page_key(h, action);
    case Kind::ClearSessionFilter:
      if (!s.holdings.session_filter.get_untracked()) return KeyResult::Passed;
      s.holdings.session_filter.set(std::nullopt);
      return KeyResult::Consumed;
    case Kind::AllocationBreadcrumbBack: {
      std::vector<std::string> path = s.holdings.allocation_breadcrumb.get_untracked();
      if (path.empty()) return KeyResult::Passed;
      path.pop_back();
      s.holdings.allocation_breadcrumb.set(std::move(path));
      return KeyResult::Consumed;
    }
    case Kind::ReplayOnboarding: call(pages.replay_onboarding); return KeyResult::Consumed;
    case Kind::RunToastAction: {
      const auto& run = pages.run_toast_action;
      return consumed_unless(!(run && *run && (*run)()));
    }
    case Kind::OpenTagPicker: open_tag_picker(s); return KeyResult::Consumed;
    case Kind::OpenTag:
      reactive::batch([&] {
        if (view != View::Tag) s.nav.previous_view.set(view);
        s.subject.selected_tag.set(core::TagId(text));
        show(s, View::Tag);
      });
      return KeyResult::Consumed;
    case Kind::OpenSettingsCategory:
      reactive::batch([&] {
        s.nav.settings_section.set(text);
        show(s, View::Settings);
      });
      return KeyResult::Consumed;
    case Kind::OpenThemePicker: s.prefs.theme_picker_open.set(true); return KeyResult::Consumed;
    case Kind::ChartToggleTradeMarkers:
    case Kind::ChartToggleDividendMarkers:
    case Kind::ChartToggleEarningsBadges:
    case Kind::ChartToggleSplitBadges:
    case Kind::ChartToggleFilingBadges:
    case Kind::ChartToggleMyNotes:
      call(pages.chart_toggle_event_layer, event_layer(action.kind));
      return KeyResult::Consumed;
    case Kind::ChartToggleFocusMode: flip_key_flag(s.chart.focus_mode); return KeyResult::Consumed;
    case Kind::ChartPinNoteOnDate:
      show(s, View::Chart);
      call(pages.chart_pin_note_on_date);
      return KeyResult::Consumed;
    case Kind::OpenNote: open_note_in_notes(s, core::UserEventId(text)); return KeyResult::Consumed;
    case Kind::NotesToggleReadingView:
      if (view != View::Notes) return KeyResult::Passed;
      flip_key_flag(s.notes.reading_view);
      return KeyResult::Consumed;
    case Kind::NotesToggleList:
      if (view != View::Notes) return KeyResult::Passed;
      flip_key_flag(s.notes.list_visible);
      return KeyResult::Consumed;
    case Kind::NotesSaveNow:
    case Kind::NotesFocusProperties:
    case Kind::NotesAddLink: {
      if (view != View::Notes) return KeyResult::Passed;
      using Code = state::NotesEditorCommand::Code;
      post_editor_command(s, action.kind == Kind::NotesSaveNow           ? Code::SaveNow
                             : action.kind == Kind::NotesFocusProperties ? Code::FocusProperties
                                                                         : Code::AddLink);
      return KeyResult::Consumed;
    }
    case Kind::SettingsSave:
      if (view != View::Settings) return KeyResult::Passed;
      s.nav.settings_save_request.update([](uint64_t& n) { ++n; });
      return KeyResult::Consumed;
    case Kind::Custom: return KeyResult::Passed;
  }
  return KeyResult::Passed;
}

}  // namespace vek::app::window
