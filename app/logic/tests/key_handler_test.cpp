/*
 * Drives the window's key handling with no window: actions or key presses go in, and state
 * changes, recorded calls and a consumed-or-passed answer come out. KhWorld is the shared setup, a
 * fresh state whose callback slots add a text to one list, with a manual clock and timers that run
 * as that clock advances. run_action starts from an action, whereas read_key and key_down first
 * resolve a press against the keymap, the open layers and any sequence under way. A sequence is
 * kept in the handler between presses and toasts are shared by the whole process, so a case that
 * counts either has to begin from a known state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/sortable/card_grid.h"
#include "app/logic/kit/sortable/state.h"
#include "app/logic/pages/palette/catalog.h"
#include "app/logic/pages/palette/view.h"
#include "app/logic/pages/settings/sync.h"
#include "app/logic/startup/page_actions.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/charts/workspace_menu.h"
#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/frame/command_bar.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/logic/window/keymap/view_lookups.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"
#include "core/keymap/builtin.h"
#include "core/unicode.h"
#include "log/log.h"

namespace vek::app::window {
namespace {

using namespace std::chrono_literals;
using core::keymap::CycleDirection;
using core::keymap::DrawTool;
using core::keymap::KeymapAction;
using core::keymap::PaneDirection;
using Kind = core::keymap::KeymapAction::Kind;
using keymap::KeyPress;
using keymap::ToolkitKey;
using state::View;

// Wraps a callable as the shared, constant function object the callback slots hold. F is the
// slot's signature and must be written out, because it cannot be deduced from a lambda; Fn is
// deduced.
template <class F, class Fn>
std::shared_ptr<const std::function<F>> kh_slot(Fn fn) {
  return std::make_shared<const std::function<F>>(std::move(fn));
}

// Timers that fire when the manual clock passes their time, in time order.
class KhTimedScheduler final : public animation::Scheduler {
 public:
  // The clock is shared with the key handler, so advancing the timers also moves the time by which
  // the handler judges whether a key came late.
  explicit KhTimedScheduler(std::shared_ptr<data::ManualClock> clock) : clock_(std::move(clock)) {}
  // Keeps the absolute due time, worked out from the clock at the moment of the call. A timer
  // armed inside another timer's callback therefore counts from that timer's due time and not from
  // the end of the step.
  void schedule_once(std::chrono::milliseconds delay, std::function<void()> fn) override {
    timers_.push_back({clock_->now() + delay, std::move(fn)});
  }
  // Goes from timer to timer up to the target and then covers what is left of the step. A timer
  // due exactly at the end still runs: with one due at 900 ms, a step of 899 leaves it waiting and
  // a step of 900 runs it. The list is searched again on each round, so a timer armed by a
  // callback runs in the same call if it falls within the step.
  void advance(std::chrono::milliseconds step) {
    const auto until = clock_->now() + step;
    for (;;) {
      auto next = std::min_element(timers_.begin(), timers_.end(),
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
      if (next == timers_.end() || next->first > until) break;
      // Brings the clock to the due time before the callback runs, so code in the callback that
      // reads the clock sees the moment it was armed for.
      clock_->advance(std::chrono::duration_cast<std::chrono::milliseconds>(next->first - clock_->now()));
      // The callback is moved out and its entry erased before the call, because the callback may
      // arm another timer; that can grow the vector and would leave the iterator dangling.
      auto fn = std::move(next->second);
      timers_.erase(next);
      fn();
    }
    clock_->advance(std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_->now()));
  }
  size_t waiting() const { return timers_.size(); }

 private:
  std::shared_ptr<data::ManualClock> clock_;
  std::vector<std::pair<data::Clock::TimePoint, std::function<void()>>> timers_;
};

// A press of a key that yields text. Members not listed here keep KeyPress's own defaults; tests
// that need super, a time stamp, a text field or an overlay set those on the result.
KeyPress kh_char(std::string text, bool control = false, bool shift = false, bool alt = false) {
  KeyPress p;
  p.key = std::move(text);
  p.control = control;
  p.shift = shift;
  p.alt = alt;
  return p;
}

KeyPress kh_named(ToolkitKey key, bool control = false) {
  KeyPress p;
  p.key = key;
  p.control = control;
  return p;
}

// A text that does not parse fails the test, but an empty keymap is returned all the same, so
// value() is not called on an error and the test can run on to its other checks.
std::shared_ptr<const core::keymap::Keymap> kh_keymap(std::string_view toml) {
  auto parsed = core::keymap::parse_toml(toml);
  EXPECT_TRUE(parsed.ok());
  return std::make_shared<const core::keymap::Keymap>(parsed ? std::move(parsed).value()
                                                             : core::keymap::Keymap{});
}

// A fresh window state with every page slot, callback and list handler recording its call.
struct KhWorld {
  // Order matters here. The scope comes first, because the state and the key sequence are created
  // inside it; then the handler gets the state, the timers and the clock. The page actions are
  // installed before the recorders, which replace the slots they name and leave others, such as
  // run_palette_entry, as they were installed.
  KhWorld() {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      h.sequence = make_key_sequence();
    });
    // The handler keeps its own copy of the state, but both share the same signals, so what a key
    // changes through h can be read through s.
    h.state = s;
    h.scheduler = timers;
    h.clock = clock;
    h.developer.log_widget_tree = [this] { calls.push_back("tree"); };
    h.developer.relayout = [this] { calls.push_back("relayout"); };
    auto note = [this](std::string what) { calls.push_back(std::move(what)); };
    palette::install_page_actions(s);
    state::PageSlots& p = s.shared->callbacks.pages;
    p.chart_set_type = kh_slot<void(const core::ChartType&)>([note](const core::ChartType& t) {
      note("set_type:" + std::string(core::keymap::chart_type_id(t)));
    });
    p.chart_cycle_type = kh_slot<void(CycleDirection)>(
        [note](CycleDirection d) { note(d == CycleDirection::Forward ? "cycle_type:+" : "cycle_type:-"); });
    p.chart_cycle_normalize = kh_slot<void()>([note] { note("normalize"); });
    p.chart_cycle_tab = kh_slot<void(CycleDirection)>(
        [note](CycleDirection d) { note(d == CycleDirection::Forward ? "tab:+" : "tab:-"); });
    p.chart_delete_selected_drawing = kh_slot<void()>([note] { note("delete_drawing"); });
    p.chart_copy_drawings = kh_slot<void()>([note] { note("copy"); });
    p.chart_paste_drawings = kh_slot<void()>([note] { note("paste"); });
    p.chart_undo_drawing = kh_slot<void()>([note] { note("undo"); });
    p.chart_redo_drawing = kh_slot<void()>([note] { note("redo"); });
    p.chart_toggle_event_layer = kh_slot<void(state::ChartEventLayer)>(
        [note](state::ChartEventLayer l) { note("layer:" + std::to_string(static_cast<int>(l))); });
    p.chart_pin_note_on_date = kh_slot<void()>([note] { note("pin_note"); });
    p.replay_onboarding = kh_slot<void()>([note] { note("replay"); });
    // Records the call before answering, so a test can tell an action that was tried and refused
    // from one that was not tried at all.
    p.run_toast_action = kh_slot<bool()>([note, this] {
      note("toast_action");
      return toast_has_action;
    });
    state::CallbackSlots& c = s.shared->callbacks;
    c.statement_file.import_statement = kh_slot<void()>([note] { note("import_statement"); });
    // Records how many security decisions arrived, which shows that the decisions held in the
    // state reached the commit and not an empty set.
    c.import.commit_import = kh_slot<void(const state::StagedImport&, const core::import::ImportDecisions&)>(
        [note](const state::StagedImport&, const core::import::ImportDecisions& d) {
          note("commit:" + std::to_string(d.security_overrides.size()));
        });
    c.navigation.apply_saved_view =
        kh_slot<void(const std::string&)>([note](const std::string& id) { note("apply:" + id); });
    c.list_savers.save_overview_metric_prefs = kh_slot<void(const std::vector<data::config::MetricPref>&)>(
        [note](const std::vector<data::config::MetricPref>& l) {
          note("save_metrics:" + std::to_string(l.size()));
        });
    c.jobs.workspaces.save_workspace = kh_slot<void(const core::ChartWorkspace&)>(
        [note](const core::ChartWorkspace& w) { note("save_ws:" + w.name); });
    // The folder comes last, so an empty folder shows as a trailing colon in the recorded text.
    c.jobs.workspace_files.export_workspace =
        kh_slot<void(const core::WorkspaceId&, const std::string&, const std::string&)>(
            [note](const core::WorkspaceId& id, const std::string& file, const std::string& folder) {
              note("export:" + id.str() + ":" + file + ":" + folder);
            });
    c.jobs.workspace_files.import_workspace =
        kh_slot<void(const std::string&)>([note](const std::string& folder) { note("import_ws:" + folder); });
    // Waking the background loop is recorded and nothing runs behind it, so no sync starts during
    // a test.
    s.shared->background = state::BackgroundSender{[note] {
      note("sync");
      return true;
    }};
  }
  ~KhWorld() { scope.dispose(); }
  // The slots capture this object's address, so a copy would go on recording into the original's
  // list.
  KhWorld(const KhWorld&) = delete;
  KhWorld& operator=(const KhWorld&) = delete;

  // A list on screen, every handler recording; `filter` adds the optional filter focus.
  void list_on_screen(bool filter = true) {
    namespace table = components::table;
    auto note = [this](std::string what) { calls.push_back(std::move(what)); };
    // move_across is left unset, as for a table whose rows do not walk sideways. Tests that need a
    // grid, or a list without a clear step, change the handle afterwards.
    table::NavHandle nav;
    nav.move_by =
        table::share_handler<void(ptrdiff_t)>([note](ptrdiff_t d) { note("nav:move" + std::to_string(d)); });
    nav.first = table::share_handler<void()>([note] { note("nav:first"); });
    nav.last = table::share_handler<void()>([note] { note("nav:last"); });
    nav.open = table::share_handler<void()>([note] { note("nav:open"); });
    nav.open_chart = table::share_handler<void()>([note] { note("nav:chart"); });
    nav.context_menu = table::share_handler<void()>([note] { note("nav:menu"); });
    // std::to_string prints six decimals, so half a page is recorded as "nav:page0.500000"; the
    // expected texts below are written that way.
    nav.page = table::share_handler<void(double)>([note](double f) { note("nav:page" + std::to_string(f)); });
    nav.clear = table::share_handler<void()>([note] { note("nav:clear"); });
    if (filter) nav.focus_filter = table::share_handler<void()>([note] { note("nav:filter"); });
    s.nav.list_navigator.set(nav);
  }
  // Sends the press through key_down, so the keymap, the open layers and a waiting sequence all
  // take part, unlike a direct run_action. Consumed is the default expectation, so a test whose
  // key should go on must say Passed.
  void press(const KeyPress& p, KeyResult expected = KeyResult::Consumed) {
    EXPECT_EQ(key_down(h, p), expected);
  }

  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  // Has to be declared before timers, whose initialiser copies this pointer; members are
  // initialised in the order they are declared.
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::shared_ptr<KhTimedScheduler> timers = std::make_shared<KhTimedScheduler>(clock);
  KeyHandler h;
  std::vector<std::string> calls;
  bool toast_has_action = true;  // what the toast slot answers
};

// One bought row of MSFT in a known account: it needs a decision about MSFT first.
state::StagedImport kh_staged() {
  namespace imp = core::import;
  imp::ImportPlan p;
  imp::KnownAccount account;
  account.id = core::AccountId("A1");
  account.label = "Brokerage";
  p.known_accounts = {account};
  // The statement's "main" is already matched to the existing account and the cash security is
  // given, so the bought symbol is the one question left open.
  p.accounts = {{"main", imp::AccountChoice::existing(core::AccountId("A1")), std::nullopt}};
  p.cash_securities = {{core::Currency::USD, core::SecurityId("CASH-USD")}};
  auto statement = std::make_shared<core::ParsedStatement>();
  core::StatementRow row;
  row.account = "main";
  row.symbol = "MSFT";
  row.quantity = core::dec("10");
  row.amount = core::dec("4000");
  row.trade_date = core::Date{std::chrono::year{2024}, std::chrono::May, std::chrono::day{6}};
  row.kind = core::TransactionKind::Buy;
  row.currency = core::Currency::USD;
  statement->rows.push_back(row);
  p.statement = statement;
  state::StagedImport staged;
  // The plan is frozen behind a shared constant pointer. Decisions are kept apart from it, so a
  // test can stage the plan with or without them.
  staged.plan = std::make_shared<const imp::ImportPlan>(std::move(p));
  return staged;
}

// The decision that makes the staged plan ready.
core::import::ImportDecisions kh_msft_known() {
  core::import::ImportDecisions d;
  d.security_overrides["MSFT"] = core::import::SecurityChoice::existing(core::SecurityId("MSFT"));
  return d;
}

core::ChartType kh_type(core::ChartType::Kind kind) {
  core::ChartType t;
  t.kind = kind;
  return t;
}

core::TimeRange kh_range(core::TimeRange::Kind kind) {
  core::TimeRange r;
  r.kind = kind;
  return r;
}

// Builds a workspace with a layout and a range but adds no panes; the pane cases work from the
// layout alone. The name matters too: the export case expects it to become the file name
// tech-ai.toml.
core::ChartWorkspace kh_workspace(const std::string& id, core::LayoutPreset layout,
                                  core::TimeRange::Kind range) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId(id);
  ws.name = "Tech & AI";
  ws.layout = layout;
  ws.time_range = kh_range(range);
  return ws;
}

// Stored before it is made current, so whoever reacts to the current id can already find the
// workspace in the map.
void kh_open_workspace(const state::AppState& s, const core::ChartWorkspace& ws) {
  s.chart.workspaces.update([&](auto& m) { m.insert_or_assign(ws.id, ws); });
  s.chart.current_workspace.set(ws.id);
}

// Keeps the order of the list, so comparing the result also shows where an item has moved to.
std::vector<std::string> kh_visible_ids(const std::vector<data::config::MetricPref>& list) {
  std::vector<std::string> out;
  for (const auto& p : list)
    if (p.visible) out.push_back(p.id);
  return out;
}

// What each action does to the window state, and whether its key goes on.
TEST(KeyActions, EveryActionAgainstTheWindowState) {
  using A = KeymapAction;
  using W = KhWorld;
  using Check = std::function<void(W&)>;
  auto nothing = [](W&) {};
  // One row per situation. The view is set first, then arrange prepares the state, then the action
  // runs. The recorded calls are compared in full, so an empty list also states that no recording
  // slot was called.
  struct Case {
    const char* what;
    A action;
    View view;
    Check arrange;
    KeyResult result;
    std::vector<std::string> calls;
    Check check;
  };
  const auto text = [](Kind k, std::string t) { return A::with_text(k, std::move(t)); };
  const auto plain = [](Kind k) { return A::plain(k); };
  // Read from the catalog, so the rows that use it follow a change in the default order. The 26 in
  // the expected saves is a fixed count and has to follow the size of that list.
  const std::string first_metric = app::catalog::default_items("overview.metrics")->front().id;
  const Case cases[] = {
      {"a page by name", text(Kind::OpenView, "holdings"), View::Overview, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings); }},
      {"no page of that name", text(Kind::OpenView, "security"), View::Notes, nothing, KeyResult::Passed, {},
       [](W& w) { EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Notes); }},
      {"back", plain(Kind::NavigateBack), View::Overview,
       [](W& w) { w.s.nav.back_history.set({View::Holdings}); }, KeyResult::Consumed, {},
       [](W& w) {
         // Going back puts the page just left on the forward history, which is what lets the
         // forward action return to it.
         EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings);
         EXPECT_EQ(w.s.nav.forward_history.get_untracked(), std::vector<View>{View::Overview});
       }},
      {"back with no history", plain(Kind::NavigateBack), View::Overview, nothing, KeyResult::Passed, {}, nothing},
      {"forward", plain(Kind::NavigateForward), View::Overview,
       [](W& w) { w.s.nav.forward_history.set({View::Tags}); }, KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Tags); }},
      {"forward with no history", plain(Kind::NavigateForward), View::Overview, nothing, KeyResult::Passed, {},
       nothing},
      {"palette opens", plain(Kind::TogglePalette), View::Overview, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_TRUE(w.s.nav.palette_open.get_untracked()); }},
      {"palette closes and forgets the query", plain(Kind::TogglePalette), View::Overview,
       [](W& w) {
         // A query is typed beforehand, so the check can tell that closing also empties it;
         // otherwise the old text would still be there at the next opening.
         w.s.nav.palette_open.set(true);
         w.s.nav.palette_query.set("aapl");
       },
       KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
         EXPECT_EQ(w.s.nav.palette_query.get_untracked(), "");
       }},
      {"escape with nothing open on the overview", plain(Kind::ClosePalette), View::Overview, nothing,
       KeyResult::Passed, {}, nothing},
      {"symbol search", plain(Kind::TogglePaletteSymbols), View::Notes, nothing, KeyResult::Consumed, {},
       [](W& w) {
         // Plain symbol search stays on the page it was asked from, unlike the actions that add a
         // symbol, which go to the chart.
         EXPECT_TRUE(w.s.nav.symbol_palette_open.get_untracked());
         EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Notes);
       }},
      {"symbol picker closes first", plain(Kind::ChartOpenSymbolPicker), View::Tags,
       [](W& w) { w.s.nav.security_picker_target.set(state::SecurityPickerTarget{}); }, KeyResult::Consumed, {},
       [](W& w) { EXPECT_FALSE(w.s.nav.security_picker_target.get_untracked()); }},
      {"symbol picker for the tag shown", plain(Kind::ChartOpenSymbolPicker), View::Tag,
       [](W& w) {
         // The selection holds just an id; the name in the target is found through the list of
         // tags, so both are needed for "growth" to appear.
         w.s.subject.tags.set({core::Tag{core::TagId("t1"), "growth", {}, {}, false, {}, {}}});
         w.s.subject.selected_tag.set(core::TagId("t1"));
       },
       KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_EQ(w.s.nav.security_picker_target.get_untracked(),
                   (state::SecurityPickerTarget{{{"t1", "growth"}}}));
       }},
      {"symbol picker on the tags page", plain(Kind::ChartOpenSymbolPicker), View::Tags, nothing,
       KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.nav.security_picker_target.get_untracked(), state::SecurityPickerTarget{}); }},
      {"symbol picker elsewhere adds to the chart", plain(Kind::ChartOpenSymbolPicker), View::Holdings, nothing,
       KeyResult::Consumed, {},
       [](W& w) {
         // On a page that has no tags to pick for, the same action means adding to the chart: it
         // goes there and opens the symbol palette.
         EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
         EXPECT_TRUE(w.s.nav.symbol_palette_open.get_untracked());
       }},
      {"sidebar", plain(Kind::ToggleSidebar), View::Overview, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_FALSE(w.s.nav.sidebar_visible.get_untracked()); }},
      {"activity log", plain(Kind::ToggleActivityLog), View::Overview, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_TRUE(w.s.status.activity_log_open.get_untracked()); }},
      {"customize from another page", plain(Kind::CustomizeOverview), View::Holdings, nothing, KeyResult::Consumed,
       {},
       [](W& w) {
         // The customize mode belongs to the overview, so the action changes the page and switches
         // the mode on in one go.
         EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Overview);
         EXPECT_TRUE(w.s.layout.customize_overview.get_untracked());
       }},
      {"sync wakes the background loop", plain(Kind::SyncNow), View::Overview, nothing, KeyResult::Consumed,
       {"sync"}, nothing},
      {"add symbol", plain(Kind::ChartAddSymbol), View::Overview, nothing, KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
         EXPECT_TRUE(w.s.nav.symbol_palette_open.get_untracked());
       }},
      {"range forward from All wraps to 1D and is saved", A::cycle(Kind::ChartCycleRange, CycleDirection::Forward),
       View::Chart,
       [](W& w) { kh_open_workspace(w.s, kh_workspace("w1", core::LayoutPreset::Single, core::TimeRange::Kind::All)); },
       KeyResult::Consumed, {"save_ws:Tech & AI"},
       [](W& w) {
         // All is the last range and Day1 the first, so one step forward wraps round. The range
         // signal and the stored workspace must both change, and the workspace is saved; with one
         // of them left behind the chart and the stored workspace would disagree.
         EXPECT_EQ(w.s.chart.range.get_untracked(), state::TimeRange::Day1);
         EXPECT_EQ(w.s.chart.workspaces.get_untracked().at(core::WorkspaceId("w1")).time_range.kind,
                   core::TimeRange::Kind::Day1);
       }},
      {"range back without a workspace", A::cycle(Kind::ChartCycleRange, CycleDirection::Backward), View::Chart,
       [](W& w) { w.s.chart.range.set(state::TimeRange::Day1); }, KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.chart.range.get_untracked(), state::TimeRange::All); }},
      {"range on a built chart page goes to the page alone", A::cycle(Kind::ChartCycleRange, CycleDirection::Backward),
       View::Chart,
       [](W& w) {
         // Filling chart_cycle_range stands for a chart page that has been built. The handler then
         // calls the page and leaves the workspace alone, so the range is not stepped twice by one
         // key.
         kh_open_workspace(w.s, kh_workspace("w1", core::LayoutPreset::Single, core::TimeRange::Kind::All));
         w.s.shared->callbacks.pages.chart_cycle_range = kh_slot<void(CycleDirection)>([&w](CycleDirection d) {
           w.calls.push_back(d == CycleDirection::Forward ? "cycle_range:+" : "cycle_range:-");
         });
       },
       KeyResult::Consumed, {"cycle_range:-"},
       [](W& w) {
         EXPECT_EQ(w.s.chart.workspaces.get_untracked().at(core::WorkspaceId("w1")).time_range.kind,
                   core::TimeRange::Kind::All);
       }},
      {"pane to the right", A::pane(Kind::ChartSelectPane, PaneDirection::Right), View::Chart,
       [](W& w) { kh_open_workspace(w.s, kh_workspace("w1", core::LayoutPreset::TwoByTwo, core::TimeRange::Kind::All)); },
       KeyResult::Consumed, {},
       [](W& w) {
         // Panes are numbered row by row: 0 and 1 on top, 2 and 3 below. With nothing selected the
         // move starts from pane 0, so Right arrives at 1.
         EXPECT_EQ(w.s.chart.pane_selections.get_untracked().at(core::WorkspaceId("w1")), state::single_pane(1));
       }},
      {"no pane above the top row", A::pane(Kind::ChartSelectPane, PaneDirection::Up), View::Chart,
       [](W& w) { kh_open_workspace(w.s, kh_workspace("w1", core::LayoutPreset::TwoByTwo, core::TimeRange::Kind::All)); },
       KeyResult::Consumed, {}, [](W& w) { EXPECT_TRUE(w.s.chart.pane_selections.get_untracked().empty()); }},
      {"selection extends downwards", A::pane(Kind::ChartExtendSelection, PaneDirection::Down), View::Chart,
       [](W& w) { kh_open_workspace(w.s, kh_workspace("w1", core::LayoutPreset::TwoByTwo, core::TimeRange::Kind::All)); },
       KeyResult::Consumed, {},
       [](W& w) {
         // Extending keeps pane 0 and adds the one below it, 2, where a plain move would have
         // replaced the selection.
         EXPECT_EQ(w.s.chart.pane_selections.get_untracked().at(core::WorkspaceId("w1")),
                   (state::PaneSelection{0, {0, 2}}));
       }},
      {"indicator panel opens", plain(Kind::ChartToggleIndicatorPanel), View::Chart, nothing, KeyResult::Consumed,
       {},
       [](W& w) {
         // One key both opens the inspector and chooses its tab, since an open inspector on
         // another tab would not show the indicators.
         EXPECT_TRUE(w.s.chart.inspector_open.get_untracked());
         EXPECT_EQ(w.s.chart.inspector_tab.get_untracked(), state::InspectorTab::Indicators);
       }},
      {"chart type", A::chart_type(kh_type(core::ChartType::Kind::Candlestick)), View::Chart, nothing, KeyResult::Consumed,
       {"set_type:candles"}, nothing},
      {"chart type back", A::cycle(Kind::ChartCycleType, CycleDirection::Backward), View::Chart, nothing,
       KeyResult::Consumed, {"cycle_type:-"}, nothing},
      {"normalise", plain(Kind::ChartCycleNormalize), View::Chart, nothing, KeyResult::Consumed, {"normalize"},
       nothing},
      {"previous tab", A::cycle(Kind::ChartCycleTab, CycleDirection::Backward), View::Chart, nothing,
       KeyResult::Consumed, {"tab:-"}, nothing},
      {"trend line tool", A::draw_tool(DrawTool::TrendLine), View::Chart, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.chart.drawing_tool.get_untracked(), 2); }},
      {"clear the tool", plain(Kind::ChartClearTool), View::Chart,
       [](W& w) {
         // A tool and the inspector are both active, so the check shows that one press undoes a
         // single thing, the tool first. The row after this one covers the inspector with no tool
         // armed.
         w.s.chart.drawing_tool.set(3);
         w.s.chart.inspector_open.set(true);
       },
       KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_EQ(w.s.chart.drawing_tool.get_untracked(), 0);
         EXPECT_TRUE(w.s.chart.inspector_open.get_untracked()) << "only the tool";
       }},
      {"no tool: the inspector closes", plain(Kind::ChartClearTool), View::Chart,
       [](W& w) { w.s.chart.inspector_open.set(true); }, KeyResult::Consumed, {},
       [](W& w) { EXPECT_FALSE(w.s.chart.inspector_open.get_untracked()); }},
      {"no tool and no inspector", plain(Kind::ChartClearTool), View::Chart, nothing, KeyResult::Passed, {}, nothing},
      {"delete drawing", plain(Kind::ChartDeleteSelectedDrawing), View::Chart, nothing, KeyResult::Consumed,
       {"delete_drawing"}, nothing},
      {"copy drawings", plain(Kind::ChartCopyDrawings), View::Chart, nothing, KeyResult::Consumed, {"copy"}, nothing},
      {"paste drawings", plain(Kind::ChartPasteDrawings), View::Chart, nothing, KeyResult::Consumed, {"paste"},
       nothing},
      {"undo drawing", plain(Kind::ChartUndoDrawing), View::Chart, nothing, KeyResult::Consumed, {"undo"}, nothing},
      {"redo drawing", plain(Kind::ChartRedoDrawing), View::Chart, nothing, KeyResult::Consumed, {"redo"}, nothing},
      {"row up", plain(Kind::ListRowUp), View::Holdings, [](W& w) { w.list_on_screen(); }, KeyResult::Consumed,
       {"nav:move-1"}, nothing},
      {"row down", plain(Kind::ListRowDown), View::Holdings, [](W& w) { w.list_on_screen(); }, KeyResult::Consumed,
       {"nav:move1"}, nothing},
      {"row down without a list", plain(Kind::ListRowDown), View::Holdings, nothing, KeyResult::Consumed, {},
       nothing},
      {"top", plain(Kind::ListRowTop), View::Holdings, [](W& w) { w.list_on_screen(); }, KeyResult::Consumed,
       {"nav:first"}, nothing},
      {"bottom", plain(Kind::ListRowBottom), View::Holdings, [](W& w) { w.list_on_screen(); }, KeyResult::Consumed,
       {"nav:last"}, nothing},
      {"open", plain(Kind::ListRowOpen), View::Holdings, [](W& w) { w.list_on_screen(); }, KeyResult::Consumed,
       {"nav:open"}, nothing},
      {"open in chart", plain(Kind::ListRowOpenChart), View::Holdings, [](W& w) { w.list_on_screen(); },
       KeyResult::Consumed, {"nav:chart"}, nothing},
      {"row menu", plain(Kind::ListRowContextMenu), View::Holdings, [](W& w) { w.list_on_screen(); },
       KeyResult::Consumed, {"nav:menu"}, nothing},
      {"a table does not walk across: the arrow stays with the page", plain(Kind::ListRowRight), View::Holdings,
       [](W& w) { w.list_on_screen(); }, KeyResult::Passed, {}, nothing},
      {"a grid walks across", plain(Kind::ListRowLeft), View::Tags,
       [](W& w) {
         // A grid differs from a table by having move_across. The handle read here is a local
         // copy, so it has to be set again for the new handler to count.
         w.list_on_screen();
         auto handle = w.s.nav.list_navigator.get_untracked();
         auto note = [&w](std::string what) { w.calls.push_back(std::move(what)); };
         handle->move_across = components::table::share_handler<void(ptrdiff_t)>(
             [note](ptrdiff_t d) { note("nav:across" + std::to_string(d)); });
         w.s.nav.list_navigator.set(handle);
       },
       KeyResult::Consumed, {"nav:across-1"}, nothing},
      {"page down", plain(Kind::ListPageDown), View::Holdings, [](W& w) { w.list_on_screen(); }, KeyResult::Consumed,
       {"nav:page1.000000"}, nothing},
      {"page up", plain(Kind::ListPageUp), View::Holdings, [](W& w) { w.list_on_screen(); }, KeyResult::Consumed,
       {"nav:page-1.000000"}, nothing},
      {"half page down", plain(Kind::ListHalfPageDown), View::Holdings, [](W& w) { w.list_on_screen(); },
       KeyResult::Consumed, {"nav:page0.500000"}, nothing},
      {"half page up", plain(Kind::ListHalfPageUp), View::Holdings, [](W& w) { w.list_on_screen(); },
       KeyResult::Consumed, {"nav:page-0.500000"}, nothing},
      {"clear focus closes the drawer first", plain(Kind::ListClearFocus), View::Holdings,
       [](W& w) {
         // A drawer and a list that can clear its focus are both present. The drawer goes first,
         // and the empty list of calls shows that the list was not asked to clear.
         w.list_on_screen();
         w.s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>{"acct", "sec"});
       },
       KeyResult::Consumed, {},
       [](W& w) { EXPECT_FALSE(w.s.overlays.holdings_drawer_target.get_untracked()); }},
      {"clear focus", plain(Kind::ListClearFocus), View::Holdings, [](W& w) { w.list_on_screen(); },
       KeyResult::Consumed, {"nav:clear"}, nothing},
      {"a list without a clear step lets Escape go back", plain(Kind::ListClearFocus), View::Tag,
       [](W& w) {
         // With no clear handler the list has no use for the key, so it falls through to going
         // back. The previous view gives it somewhere to go.
         w.list_on_screen();
         auto handle = w.s.nav.list_navigator.get_untracked();
         handle->clear = nullptr;
         w.s.nav.list_navigator.set(handle);
         w.s.nav.previous_view.set(View::Tags);
       },
       KeyResult::Consumed, {}, [](W& w) { EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Tags); }},
      {"Escape over a list without a clear step goes back", plain(Kind::HoldingsCloseDrawer), View::Tag,
       [](W& w) {
         // Same setup with the other action a keymap may bind to Escape over a list; the person
         // must get the same result from either.
         w.list_on_screen();
         auto handle = w.s.nav.list_navigator.get_untracked();
         handle->clear = nullptr;
         w.s.nav.list_navigator.set(handle);
         w.s.nav.previous_view.set(View::Tags);
       },
       KeyResult::Consumed, {}, [](W& w) { EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Tags); }},
      {"close the drawer", plain(Kind::HoldingsCloseDrawer), View::Holdings,
       [](W& w) {
         w.s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>{"acct", "sec"});
         w.s.overlays.drawer_selection.set(state::SecurityTarget{"sec", "AAPL", "Apple"});
       },
       KeyResult::Consumed, {},
       [](W& w) {
         // Target and selection are cleared together. A selection left behind would outlive the
         // drawer it was made for.
         EXPECT_FALSE(w.s.overlays.holdings_drawer_target.get_untracked());
         EXPECT_FALSE(w.s.overlays.drawer_selection.get_untracked());
       }},
      {"the list's filter", plain(Kind::FilterFocus), View::Notes, [](W& w) { w.list_on_screen(); },
       KeyResult::Consumed, {"nav:filter"}, nothing},
      {"the holdings filter", plain(Kind::FilterFocus), View::Holdings, [](W& w) { w.list_on_screen(false); },
       KeyResult::Consumed, {}, [](W& w) { EXPECT_EQ(w.s.holdings.filter_focus_request.get_untracked(), 1u); }},
      {"no filter to focus", plain(Kind::FilterFocus), View::Overview, nothing, KeyResult::Passed, {},
       [](W& w) { EXPECT_EQ(w.s.holdings.filter_focus_request.get_untracked(), 0u); }},
      {"save the holdings view", plain(Kind::SaveHoldingsView), View::Chart, nothing, KeyResult::Consumed, {},
       [](W& w) {
         // The dialog belongs to the holdings page, so asking from the chart has to change the
         // page as well as open it.
         EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings);
         EXPECT_TRUE(w.s.holdings.save_view_dialog_open.get_untracked());
       }},
      {"recall a saved view", text(Kind::RecallSavedView, "v1"), View::Chart, nothing, KeyResult::Consumed,
       {"apply:v1"}, [](W& w) { EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings); }},
      {"hide a shown metric", text(Kind::ToggleUiPref, "overview.metrics:" + first_metric), View::Overview, nothing,
       KeyResult::Consumed, {"save_metrics:26"},
       [first_metric](W& w) {
         // Hiding changes the flag and leaves the item in its place, whereas showing it again
         // moves it to the end. Hidden items remain in the saved list, which is why the count is
         // still 26.
         const auto list = w.s.layout.overview_metric_prefs.get_untracked();
         EXPECT_EQ(list.front().id, first_metric) << "hidden in place";
         EXPECT_FALSE(list.front().visible);
       }},
      {"an unknown item still saves the list", text(Kind::ToggleUiPref, "overview.metrics:nope"), View::Overview,
       nothing, KeyResult::Consumed, {"save_metrics:26"},
       [](W& w) {
         // An id that matches nothing leaves the list equal to the defaults; the save still runs,
         // with the same content.
         EXPECT_EQ(w.s.layout.overview_metric_prefs.get_untracked(), *app::catalog::default_items("overview.metrics"));
       }},
      {"a surface without an item", text(Kind::ToggleUiPref, "overview.metrics"), View::Overview, nothing,
       KeyResult::Consumed, {}, nothing},
      {"reset a surface", text(Kind::ResetUiPrefs, "overview.metrics"), View::Overview,
       [](W& w) { w.s.layout.overview_metric_prefs.set({{"x", true, false}}); }, KeyResult::Consumed,
       {"save_metrics:26"},
       [](W& w) {
         // The one-entry list set beforehand is replaced as a whole by the defaults, not merged
         // with them.
         EXPECT_EQ(w.s.layout.overview_metric_prefs.get_untracked(), *app::catalog::default_items("overview.metrics"));
       }},
      {"reset an unknown surface", text(Kind::ResetUiPrefs, "overview.widgets"), View::Overview, nothing,
       KeyResult::Consumed, {}, nothing},
      {"privacy", plain(Kind::ToggleAmountVisibility), View::Overview, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_TRUE(w.s.prefs.hide_amounts.get_untracked()); }},
      {"import", plain(Kind::ImportCsv), View::Overview, nothing, KeyResult::Consumed, {"import_statement"}, nothing},
      {"commit on the review with its decisions", plain(Kind::ImportCommit), View::ImportReview,
       [](W& w) {
         // A commit needs four things: the ImportReview page, a staged plan, decisions that make
         // the plan ready, and no commit already running. This row has them all; the four after it
         // each take one away and expect no call.
         w.s.flows.staged_import.set(kh_staged());
         w.s.flows.decisions.set(kh_msft_known());
       },
       KeyResult::Consumed, {"commit:1"}, [](W& w) { EXPECT_TRUE(w.s.flows.commit_running.get_untracked()); }},
      {"a plan still needing decisions is not committed", plain(Kind::ImportCommit), View::ImportReview,
       [](W& w) { w.s.flows.staged_import.set(kh_staged()); }, KeyResult::Consumed, {},
       [](W& w) { EXPECT_FALSE(w.s.flows.commit_running.get_untracked()); }},
      {"no second commit", plain(Kind::ImportCommit), View::ImportReview,
       [](W& w) {
         w.s.flows.staged_import.set(kh_staged());
         w.s.flows.decisions.set(kh_msft_known());
         w.s.flows.commit_running.set(true);
       },
       KeyResult::Consumed, {}, nothing},
      {"no commit off the review", plain(Kind::ImportCommit), View::Holdings,
       [](W& w) {
         w.s.flows.staged_import.set(kh_staged());
         w.s.flows.decisions.set(kh_msft_known());
       },
       KeyResult::Consumed, {}, [](W& w) { EXPECT_FALSE(w.s.flows.commit_running.get_untracked()); }},
      {"nothing staged to commit", plain(Kind::ImportCommit), View::ImportReview, nothing, KeyResult::Consumed, {},
       nothing},
      {"cancel on the review", plain(Kind::ImportCancel), View::ImportReview, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.flows.cancel_requests.get_untracked(), 1u); }},
      {"cancel elsewhere", plain(Kind::ImportCancel), View::Overview, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.flows.cancel_requests.get_untracked(), 0u); }},
      {"add an account", plain(Kind::AddAccount), View::Overview, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.flows.account_form_request.get_untracked(), state::AccountFormRequest::NewFromCommand); }},
      {"open a workspace file", plain(Kind::OpenWorkspace), View::Chart, nothing, KeyResult::Consumed,
       {"import_ws:"}, nothing},
      {"a new workspace from the chart settings", plain(Kind::NewWorkspace), View::Overview,
       [](W& w) {
         // Layout, chart type and range come from the user's settings, and the checks below follow
         // each of them into the new workspace.
         core::config::LayeredConfig layers;
         layers.user = core::config::parse_toml("[charts]\ndefault_layout = 'two_h'\ndefault_type = 'candles'\n"
                                                "default_range = '1Y'\n")
                           .value();
         w.s.prefs.config.set(layers);
       },
       KeyResult::Consumed, {"save_ws:Unnamed workspace"},
       [](W& w) {
         EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
         ASSERT_EQ(w.s.chart.workspace_list.get_untracked().size(), 1u);
         // The id is made along with the workspace, so it is read back from the list and then used
         // to find the same workspace as the current one and in the map.
         const auto id = w.s.chart.workspace_list.get_untracked()[0].id;
         EXPECT_EQ(w.s.chart.current_workspace.get_untracked(), id);
         const core::ChartWorkspace ws = w.s.chart.workspaces.get_untracked().at(id);
         EXPECT_EQ(ws.layout, core::LayoutPreset::TwoHorizontal);
         // The two_h layout gives two panes, and the default chart type has to reach each of them,
         // not just the first.
         ASSERT_EQ(ws.panes.size(), 2u);
         for (const core::Pane& pane : ws.panes)
           EXPECT_EQ(pane.chart_type.kind, core::ChartType::Kind::Candlestick);
         EXPECT_EQ(ws.time_range.kind, core::TimeRange::Kind::Year1);
         EXPECT_TRUE(ws.auto_named);
       }},
      {"save the workspace to a file", plain(Kind::SaveWorkspace), View::Chart,
       [](W& w) { kh_open_workspace(w.s, kh_workspace("w1", core::LayoutPreset::Single, core::TimeRange::Kind::All)); },
       KeyResult::Consumed, {"export:w1:tech-ai.toml:"}, nothing},
      {"no workspace to save", plain(Kind::SaveWorkspace), View::Chart, nothing, KeyResult::Consumed, {}, nothing},
      {"clear the session filter", plain(Kind::ClearSessionFilter), View::Allocation,
       [](W& w) { w.s.holdings.session_filter.set(state::SessionFilter{}); }, KeyResult::Consumed, {},
       [](W& w) { EXPECT_FALSE(w.s.holdings.session_filter.get_untracked()); }},
      {"no session filter", plain(Kind::ClearSessionFilter), View::Allocation, nothing, KeyResult::Passed, {},
       nothing},
      {"one level back", plain(Kind::AllocationBreadcrumbBack), View::Allocation,
       [](W& w) { w.s.holdings.allocation_breadcrumb.set({"Equity", "Tech"}); }, KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.holdings.allocation_breadcrumb.get_untracked(), std::vector<std::string>{"Equity"}); }},
      {"at the top level", plain(Kind::AllocationBreadcrumbBack), View::Allocation, nothing, KeyResult::Passed, {},
       nothing},
      {"onboarding again", plain(Kind::ReplayOnboarding), View::Overview, nothing, KeyResult::Consumed, {"replay"},
       nothing},
      {"tag the focused row", plain(Kind::OpenTagPicker), View::Holdings,
       [](W& w) {
         // The focused row is a key of account and security id. Symbol and name in the target come
         // from the holding row that matches it, so both have to be in place.
         w.s.portfolio.holding_rows.set({{"MSFT", "a1", "Brokerage", "MSFT", "Microsoft"}});
         w.s.holdings.focused_row.set(state::HoldingRowKey{"a1", "MSFT"});
       },
       KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_EQ(w.s.nav.tag_picker_target.get_untracked(), (state::SecurityTarget{"MSFT", "MSFT", "Microsoft"}));
       }},
      {"tag the security shown", plain(Kind::OpenTagPicker), View::Security,
       [](W& w) {
         // The open page knows a ticker, while a tag needs the portfolio's security id. Matching
         // the ticker against the held securities leads to "sec-aapl"; symbol and name then come
         // along from the page.
         core::Security held;
         held.id = core::SecurityId("sec-aapl");
         held.ticker = "AAPL";
         w.s.portfolio.securities.set({held});
         w.s.subject.open_security.set(state::RecentSecurity{"AAPL", "Apple", {}});
       },
       KeyResult::Consumed, {},
       [](W& w) {
         const auto target = w.s.nav.tag_picker_target.get_untracked();
         ASSERT_TRUE(target);
         EXPECT_EQ(target->security_id, "sec-aapl");
         EXPECT_EQ(target->symbol, "AAPL");
         EXPECT_EQ(target->name, "Apple");
         EXPECT_TRUE(app::testing::drain_toasts().empty());
       }},
      // The palette's rule: a page of a security the portfolio does not hold, or a list with
      // no focused row, has nothing to tag, and says so.
      {"an unheld security's page", plain(Kind::OpenTagPicker), View::Security,
       [](W& w) {
         (void)app::testing::drain_toasts();
         // No held security carries this ticker, so there is no id to tag. The key is still taken,
         // and the toast tells the person why nothing opened.
         w.s.subject.open_security.set(state::RecentSecurity{"ZZZZ", "Unknown", {}});
       },
       KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_FALSE(w.s.nav.tag_picker_target.get_untracked());
         const auto toasts = app::testing::drain_toasts();
         ASSERT_EQ(toasts.size(), 1u);
         EXPECT_EQ(toasts[0].title, "No security selected");
       }},
      // The benchmark's bars are kept under a row that carries its ticker: no security to tag.
      {"the benchmark's own row", plain(Kind::OpenTagPicker), View::Security,
       [](W& w) {
         (void)app::testing::drain_toasts();
         // The ticker does match a row here, so a search by ticker alone would offer it for
         // tagging. The outcome must be the same refusal as for a security that is not held.
         core::Security kept;
         kept.id = core::SecurityId("__benchmark_SPY__");
         kept.ticker = "SPY";
         w.s.portfolio.securities.set({kept});
         w.s.subject.open_security.set(state::RecentSecurity{"SPY", "SPY", {}});
       },
       KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_FALSE(w.s.nav.tag_picker_target.get_untracked());
         EXPECT_EQ(app::testing::drain_toasts().size(), 1u);
       }},
      {"nothing to tag", plain(Kind::OpenTagPicker), View::Overview,
       [](W&) { (void)app::testing::drain_toasts(); }, KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_FALSE(w.s.nav.tag_picker_target.get_untracked());
         EXPECT_EQ(app::testing::drain_toasts().size(), 1u);
       }},
      {"open a tag", text(Kind::OpenTag, "t1"), View::Holdings, nothing, KeyResult::Consumed, {},
       [](W& w) {
         // The page left is remembered as the way back. From another tag page the earlier page is
         // kept instead, as the next row shows, or Escape would lead back to a tag page and not to
         // the page the person started from.
         EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Tag);
         EXPECT_EQ(w.s.nav.previous_view.get_untracked(), View::Holdings);
         EXPECT_EQ(w.s.subject.selected_tag.get_untracked(), core::TagId("t1"));
       }},
      {"a tag from a tag page keeps the way back", text(Kind::OpenTag, "t2"), View::Tag,
       [](W& w) { w.s.nav.previous_view.set(View::Tags); }, KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.nav.previous_view.get_untracked(), View::Tags); }},
      {"a settings section", text(Kind::OpenSettingsCategory, "Privacy"), View::Overview, nothing,
       KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Settings);
         EXPECT_EQ(w.s.nav.settings_section.get_untracked(), "Privacy");
       }},
      {"theme picker", plain(Kind::OpenThemePicker), View::Overview, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_TRUE(w.s.prefs.theme_picker_open.get_untracked()); }},
      {"trade markers", plain(Kind::ChartToggleTradeMarkers), View::Chart, nothing, KeyResult::Consumed, {"layer:0"},
       nothing},
      {"dividend markers", plain(Kind::ChartToggleDividendMarkers), View::Chart, nothing, KeyResult::Consumed,
       {"layer:1"}, nothing},
      {"earnings badges", plain(Kind::ChartToggleEarningsBadges), View::Chart, nothing, KeyResult::Consumed,
       {"layer:2"}, nothing},
      {"split badges", plain(Kind::ChartToggleSplitBadges), View::Chart, nothing, KeyResult::Consumed, {"layer:3"},
       nothing},
      {"filing badges", plain(Kind::ChartToggleFilingBadges), View::Chart, nothing, KeyResult::Consumed, {"layer:5"},
       nothing},
      {"my notes", plain(Kind::ChartToggleMyNotes), View::Chart, nothing, KeyResult::Consumed, {"layer:4"}, nothing},
      {"events tab", plain(Kind::ChartOpenEvents), View::Chart, nothing, KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_TRUE(w.s.chart.inspector_open.get_untracked());
         EXPECT_EQ(w.s.chart.inspector_tab.get_untracked(), state::InspectorTab::Events);
         // The chosen tab is also written into the configuration by name, so it is not held by the
         // signal alone.
         EXPECT_EQ(core::config::get_string(w.s.prefs.config.get_untracked(), "charts.inspector.last_tab").value_or(""),
                   "events");
       }},
      {"the open objects tab closes", plain(Kind::ChartOpenObjects), View::Chart,
       [](W& w) {
         // With its own tab already showing, the key that opens the objects tab closes the
         // inspector.
         w.s.chart.inspector_open.set(true);
         w.s.chart.inspector_tab.set(state::InspectorTab::Objects);
       },
       KeyResult::Consumed, {}, [](W& w) { EXPECT_FALSE(w.s.chart.inspector_open.get_untracked()); }},
      {"indicators tab", plain(Kind::ChartOpenIndicators), View::Chart,
       [](W& w) { w.s.chart.inspector_tab.set(state::InspectorTab::Events); }, KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.chart.inspector_tab.get_untracked(), state::InspectorTab::Indicators); }},
      {"focus mode", plain(Kind::ChartToggleFocusMode), View::Chart, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_TRUE(w.s.chart.focus_mode.get_untracked()); }},
      {"pin a note from another page", plain(Kind::ChartPinNoteOnDate), View::Overview, nothing,
       KeyResult::Consumed, {"pin_note"}, [](W& w) { EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart); }},
      {"open a note", text(Kind::OpenNote, "ue-7"), View::Overview,
       [](W& w) {
         // An unfinished new note and a waiting editor target are both in place beforehand.
         // Opening a note by id must drop them, or they would compete with the note asked for.
         w.s.notes.new_note.set(true);
         w.s.notes.pending_editor_target.set(core::UserEventId("ue-1"));
       },
       KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Notes);
         EXPECT_EQ(w.s.notes.selected_note.get_untracked(), core::UserEventId("ue-7"));
         EXPECT_FALSE(w.s.notes.new_note.get_untracked());
         EXPECT_FALSE(w.s.notes.pending_editor_target.get_untracked());
       }},
      {"reading view", plain(Kind::NotesToggleReadingView), View::Notes, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_TRUE(w.s.notes.reading_view.get_untracked()); }},
      {"reading view off the notes page", plain(Kind::NotesToggleReadingView), View::Holdings, nothing,
       KeyResult::Passed, {}, [](W& w) { EXPECT_FALSE(w.s.notes.reading_view.get_untracked()); }},
      {"list pane", plain(Kind::NotesToggleList), View::Notes, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_FALSE(w.s.notes.list_visible.get_untracked()); }},
      {"save now", plain(Kind::NotesSaveNow), View::Notes, nothing, KeyResult::Consumed, {},
       [](W& w) {
         // A command carries a sequence number that grows by one per request, so asking for the
         // same command twice still changes the signal's value.
         EXPECT_EQ(w.s.notes.editor_command.get_untracked(),
                   (state::NotesEditorCommand{state::NotesEditorCommand::Code::SaveNow, 1}));
       }},
      {"save now on the holdings page", plain(Kind::NotesSaveNow), View::Holdings, nothing, KeyResult::Passed, {},
       [](W& w) { EXPECT_EQ(w.s.notes.editor_command.get_untracked().sequence, 0u); }},
      {"properties", plain(Kind::NotesFocusProperties), View::Notes, nothing, KeyResult::Consumed, {},
       [](W& w) {
         EXPECT_EQ(w.s.notes.editor_command.get_untracked().code, state::NotesEditorCommand::Code::FocusProperties);
       }},
      {"add a link", plain(Kind::NotesAddLink), View::Notes,
       [](W& w) { w.s.notes.editor_command.set({state::NotesEditorCommand::Code::SaveNow, 4}); },
       KeyResult::Consumed, {},
       [](W& w) {
         // The number goes on from whatever was there, 4 to 5, even though the command itself is a
         // different one.
         EXPECT_EQ(w.s.notes.editor_command.get_untracked(),
                   (state::NotesEditorCommand{state::NotesEditorCommand::Code::AddLink, 5}));
       }},
      {"save the settings", plain(Kind::SettingsSave), View::Settings, nothing, KeyResult::Consumed, {},
       [](W& w) { EXPECT_EQ(w.s.nav.settings_save_request.get_untracked(), 1u); }},
      {"save the settings off their page", plain(Kind::SettingsSave), View::Holdings, nothing, KeyResult::Passed,
       {}, [](W& w) { EXPECT_EQ(w.s.nav.settings_save_request.get_untracked(), 0u); }},
      {"the shown toast's action", plain(Kind::RunToastAction), View::Chart, nothing, KeyResult::Consumed,
       {"toast_action"}, nothing},
      {"a toast without one", plain(Kind::RunToastAction), View::Overview,
       [](W& w) { w.toast_has_action = false; }, KeyResult::Passed, {"toast_action"}, nothing},
      {"a custom action", text(Kind::Custom, "anything"), View::Overview, nothing, KeyResult::Passed, {}, nothing},
  };
  // Collects the kinds that were run, with several rows for one kind counting once. The comparison
  // after the loop then fails when an action is added without a row.
  std::set<Kind> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each row keeps state, waiting timers and recorded calls of one row out of
    // the next.
    KhWorld w;
    // Toasts are process-wide: an earlier test in this executable may have left some.
    (void)app::testing::drain_toasts();
    w.s.nav.current_view.set(c.view);
    c.arrange(w);
    EXPECT_EQ(run_action(w.h, c.action), c.result);
    EXPECT_EQ(w.calls, c.calls);
    c.check(w);
    covered.insert(c.action.kind);
  }
  EXPECT_EQ(covered.size(), KeymapAction::kCount) << "every action has a row";
}

// An action whose slot is empty has nothing to call, but its key is still taken; let through, it
// could set off some control of the page that knows nothing of the binding.
TEST(KeyActions, AnEmptySlotSkipsTheStepAndStillTakesTheKey) {
  KhWorld w;
  // Drops the recorders together with the installed page actions, and the line after it drops the
  // background sender, so the actions below find nothing to call.
  w.s.shared->callbacks.pages = {};
  w.s.shared->background.reset();
  w.s.nav.current_view.set(View::Chart);
  for (const KeymapAction& a :
       {KeymapAction::chart_type({}), KeymapAction::plain(Kind::ChartUndoDrawing),
        KeymapAction::plain(Kind::ChartToggleTradeMarkers), KeymapAction::plain(Kind::ReplayOnboarding),
        KeymapAction::plain(Kind::SyncNow)})
    EXPECT_EQ(run_action(w.h, a), KeyResult::Consumed) << core::keymap::action_toml_name(a).name;
  // On a security page Escape has a page to leave, which changes state alone, so the key is taken
  // even with the page slots gone.
  w.s.nav.current_view.set(View::Security);
  EXPECT_EQ(run_action(w.h, KeymapAction::plain(Kind::ClosePalette)), KeyResult::Consumed);
  EXPECT_TRUE(w.calls.empty());
}

// Every door to the price refresh agrees with the command bar's button, greyed while a refresh
// runs: then the key, the palette's and the menu's Refresh Prices, Settings › Sync's button and a chart
// tab's menu ask for none; once it has ended each asks for one.
TEST(KeyActions, EveryDoorToTheRefreshWaitsWhileOneRuns) {
  const auto builtin = core::keymap::builtin_text("default");
  ASSERT_TRUE(builtin);
  KhWorld w;
  w.s.keys.keymap.set(kh_keymap(*builtin));
  int asked = 0;
  // Counts requests and does nothing else, so no refresh really starts and the refreshing flag
  // stays under the test's control.
  w.s.shared->callbacks.price_sync.refresh_prices = kh_slot<void()>([&] { ++asked; });
  // Built after the refresh slot is filled; the ASSERT that follows makes sure there is a function
  // before the settings door dereferences it.
  const settings::SyncInputs sync = settings::run_sync_inputs(w.s.status, w.s.flows, w.s.shared.get());
  ASSERT_TRUE(sync.refresh_prices);
  // Reduces the six doors to calls without arguments or result, so that one loop can knock on each
  // of them and judge by the counter.
  const struct {
    const char* name;
    std::function<void()> knock;
  } doors[] = {
      {"Ctrl+R", [&] { w.press(kh_char("r", true)); }},
      {"the palette's Refresh Prices",
       [&] {
         (*w.s.shared->callbacks.pages.run_palette_entry)(
             w.s, "action.sync_now", state::PageActionContext{std::nullopt, data::SystemClock::shared()});
       }},
      {"the menu's Refresh Prices",
       [&] {
         window::run_menu_command(window::MenuRunContext{w.s},
                                  window::MenuCommand{window::menu_command::PaletteEntry{"action.sync_now"}});
       }},
      {"the command bar's button", [&] { window::refresh_prices(w.s); }},
      {"Settings \u203a Sync's button", [&] { (*sync.refresh_prices)(); }},
      {"a chart tab's Refresh prices",
       [&] { (*chart_page::page_price_refresh(w.s.status, *w.s.shared))({}); }},
  };
  for (const auto& door : doors) {
    SCOPED_TRACE(door.name);
    // The doors share one world and one counter, so the count starts again for each of them.
    asked = 0;
    w.s.status.prices_refreshing.set(true);
    EXPECT_FALSE(window::refresh_prices_available(w.s.status.prices_refreshing)) << "the button is greyed";
    // The Ctrl+R door goes through press, which expects Consumed, so it also checks that the key
    // is taken while a refresh runs and nothing is asked for.
    door.knock();
    EXPECT_EQ(asked, 0) << "asked for a refresh while one runs";
    w.s.status.prices_refreshing.set(false);
    door.knock();
    EXPECT_EQ(asked, 1);
  }
}

TEST(KeyActions, AnUnknownSurfaceWritesOnlyADebugLine) {
  KhWorld w;
  log::Capture capture;
  EXPECT_EQ(run_action(w.h, KeymapAction::with_text(Kind::ToggleUiPref, "sidebar:pins")),
            KeyResult::Consumed);
  EXPECT_EQ(run_action(w.h, KeymapAction::with_text(Kind::ResetUiPrefs, "sidebar")), KeyResult::Consumed);
  // Each of the two actions leaves one line and takes its key, and no list is saved for a surface
  // that is not known.
  EXPECT_EQ(capture.count("ToggleUiPref: unknown surface"), 1u);
  EXPECT_EQ(capture.count("ResetUiPrefs: unknown surface"), 1u);
  EXPECT_TRUE(w.calls.empty());
}

TEST(KeyActions, AHiddenItemShowsAgainAtTheEnd) {
  KhWorld w;
  // The fields are id, visible and collapsed. The hidden b starts between a and c; showing it
  // moves it past c and leaves its collapsed flag alone, so the visible order becomes a, c, b.
  w.s.layout.overview_metric_prefs.set({{"a", true, false}, {"b", false, true}, {"c", true, false}});
  run_action(w.h, KeymapAction::with_text(Kind::ToggleUiPref, "overview.metrics:b"));
  const auto list = w.s.layout.overview_metric_prefs.get_untracked();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.back(), (data::config::MetricPref{"b", true, true})) << "shown at the end, still collapsed";
  EXPECT_EQ(kh_visible_ids(list), (std::vector<std::string>{"a", "c", "b"}));
}

TEST(KeyActions, TheRangeCycleWrapsAndACustomRangeCountsAsOneYear) {
  using R = core::TimeRange::Kind;
  struct Case {
    R from;
    CycleDirection d;
    R to;
  };
  // The first two rows wrap at the ends, All to Day1 and back. A custom range has no place of its
  // own in the cycle and is treated as Year1, whose neighbours are Ytd before and Year3 after.
  const Case cases[] = {{R::All, CycleDirection::Forward, R::Day1},
                        {R::Day1, CycleDirection::Backward, R::All},
                        {R::Custom, CycleDirection::Forward, R::Year3},
                        {R::Custom, CycleDirection::Backward, R::Ytd},
                        {R::Month3, CycleDirection::Forward, R::Month6}};
  for (const Case& c : cases)
    EXPECT_EQ(cycle_time_range(kh_range(c.from), c.d).kind, c.to) << core::time_range::name(c.from);
}

// --- resolution ------------------------------------------------------------------------

constexpr std::string_view kSequenceKeymap = R"(
[[bind]]
keys = [{ key = "g" }, { key = "h" }]
action = "OpenView"
action_arg = "Holdings"
[[bind]]
key = "h"
action = "OpenView"
action_arg = "Tags"
[[bind]]
key = "j"
context = "InList"
action = "ListRowDown"
[[bind]]
key = "x"
context = "InList"
action = "ToggleSidebar"
[[bind]]
key = "Escape"
action = "ClosePalette"
[[bind]]
key = "k"
mods = ["meta"]
action = "SyncNow"
[[bind]]
key = "Enter"
mods = ["meta"]
context = "InView:import_review"
action = "ImportCommit"
)";

// Runs on a small keymap in which g then h leads to Holdings while h alone leads to Tags, so the
// page reached tells whether two keys were read as one sequence.
struct KeySequences : ::testing::Test {
  void SetUp() override { w.s.keys.keymap.set(kh_keymap(kSequenceKeymap)); }
  View view() const { return w.s.nav.current_view.get_untracked(); }
  std::vector<core::keymap::KeyChord> pending() const { return w.h.sequence.pending.get_untracked(); }
  KhWorld w;
};

TEST_F(KeySequences, TheSecondKeyCountsWithin900Milliseconds) {
  // In a list, where h alone is bound only globally.
  w.list_on_screen();
  w.press(kh_char("g"));
  EXPECT_EQ(pending().size(), 1u);
  // One millisecond short of the limit: the time-out due at 900 is still waiting, so h completes
  // the pair.
  w.timers->advance(899ms);
  w.press(kh_char("h"));
  EXPECT_EQ(view(), View::Holdings);
  EXPECT_TRUE(pending().empty());

  // Back to the overview, so that the page reached below cannot be left over from the first half.
  w.s.nav.current_view.set(View::Overview);
  w.press(kh_char("g"));
  // Past the limit the timer has emptied the waiting keys, so the following h is read on its own.
  w.timers->advance(901ms);
  EXPECT_TRUE(pending().empty()) << "the time-out ended it";
  w.press(kh_char("h"));
  EXPECT_EQ(view(), View::Tags) << "h alone";
}

TEST_F(KeySequences, ALateKeyStartsAfreshEvenBeforeTheTimerRuns) {
  w.h.scheduler = std::make_shared<testing::FakeScheduler>();  // its timers never fire
  w.list_on_screen();
  w.press(kh_char("g"));
  // Time passes without any timer running, so g is still listed as waiting when h arrives. The
  // handler must compare the times itself, or a late timer would let an old g join a new key.
  w.clock->advance(901ms);
  w.press(kh_char("h"));
  EXPECT_EQ(view(), View::Tags);
}

// A window busy with its start-up's work handles the keys queued meanwhile late, after the
// time-out ran: what counts is when the person pressed them.
TEST_F(KeySequences, StampedKeysCountByWhenTheyWentDownNotWhenTheyWereHandled) {
  // When the presses carry stamps, the gap between the stamps decides. In the first case they lie
  // 150 ms apart, so the pair counts although the time-out has already run by then; the handler
  // must still know the g it gave up. In the last case the second stamp lies before the first, so
  // the stamps are of no use and the 2500 ms until it was handled make h a key of its own.
  const struct {
    const char* what;
    std::chrono::milliseconds typed_after;    // between the two stamps
    std::chrono::milliseconds handled_after;  // between the two key_down calls
    View view;
  } cases[] = {
      {"pressed in time, handled after the time-out ran", 150ms, 2500ms, View::Holdings},
      {"pressed in time, handled at once", 150ms, 10ms, View::Holdings},
      {"pressed late, handled at once", 901ms, 10ms, View::Tags},
      {"pressed late, handled late", 3000ms, 3000ms, View::Tags},
      {"a stamp that goes back: when handled decides", -50ms, 2500ms, View::Tags},
  };
  // Just the gap between two stamps matters, so their starting value needs no relation to the
  // manual clock.
  std::chrono::milliseconds stamp{1'000'000};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w.s.nav.current_view.set(View::Overview);
    w.list_on_screen();
    KeyPress g = kh_char("g");
    g.pressed_at = stamp;
    w.press(g);
    w.clock->advance(c.handled_after);
    w.timers->advance(c.handled_after);
    KeyPress second = kh_char("h");
    second.pressed_at = stamp + c.typed_after;
    w.press(second);
    EXPECT_EQ(view(), c.view);
    EXPECT_TRUE(pending().empty());
    // Ten seconds between cases, well past the limit, so that no key of one case can be joined to
    // the g of the one before.
    stamp += 10'000ms;
  }
}

TEST_F(KeySequences, AnOlderTimeOutLeavesANewerSequenceAlone) {
  w.list_on_screen();
  w.press(kh_char("g"));  // its time-out falls at 900 ms
  w.timers->advance(100ms);
  w.press(kh_char("q"), KeyResult::Passed);  // no binding: the sequence ends
  EXPECT_TRUE(pending().empty());
  w.press(kh_char("g"));  // a new one, due at 1000 ms
  // The clock now stands at 100 + 850 = 950 ms. The first time-out, due at 900, has run, while the
  // second g is due at 1000. A time-out that simply emptied the waiting keys would have wiped out
  // the newer g here.
  w.timers->advance(850ms);
  EXPECT_EQ(pending().size(), 1u) << "the first time-out ran for a sequence long gone";
  w.press(kh_char("h"));
  EXPECT_EQ(view(), View::Holdings);
}

TEST_F(KeySequences, AOneKeyBindingOfTheContextInterruptsAPendingSequence) {
  w.list_on_screen();
  w.press(kh_char("g"));
  // No sequence begins with g and j, but j alone is bound in a list. It runs at once and drops the
  // waiting g, instead of being lost as a second key that fits nothing.
  w.press(kh_char("j"));
  EXPECT_EQ(w.calls, std::vector<std::string>{"nav:move1"});
  EXPECT_TRUE(pending().empty());
  w.press(kh_char("h"));
  EXPECT_EQ(view(), View::Tags) << "g was dropped";
}

TEST_F(KeySequences, WithAnOverlayOpenOnlyGlobalOneKeyBindingsCount) {
  w.list_on_screen();
  w.s.nav.palette_open.set(true);
  // x is bound for lists, and with the palette open the list no longer counts even though it is
  // still registered. Escape, at the end, is bound without a context and so still works.
  w.press(kh_char("x"), KeyResult::Passed);
  EXPECT_TRUE(w.s.nav.sidebar_visible.get_untracked()) << "the list binding did not run";
  w.press(kh_char("g"), KeyResult::Passed);
  EXPECT_TRUE(pending().empty()) << "no sequence starts";
  w.press(kh_named(ToolkitKey::Escape));
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
}

TEST_F(KeySequences, ControlKTogglesThePaletteWhateverTheKeymapSays) {
  w.press(kh_char("g"));
  // The keymap binds this chord to SyncNow, but the window looks for it before it looks at the
  // bindings. It also ends the g that was waiting, so no half sequence is left behind the palette.
  w.press(kh_char("k", true));
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked());
  EXPECT_TRUE(pending().empty());
  EXPECT_TRUE(w.calls.empty()) << "meta+k bound to SyncNow did not run";
  w.press(kh_char("k", true));
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked()) << "and closes it, overlay or not";
  // Super does the same as Control for this chord. The palette was closed just before, so this
  // press opens it again.
  KeyPress super_k = kh_char("k");
  super_k.super = true;
  w.press(super_k);
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked());

  w.s.keys.hotkey_dialog_open.set(true);
  w.press(kh_char("k", true), KeyResult::Passed);
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked()) << "the hotkey dialog records it instead";
  w.s.keys.hotkey_dialog_open.set(false);
  // While a theme is being previewed Escape goes on as well, and the palette that is open stays
  // open.
  w.s.prefs.theme_preview.set(true);
  w.press(kh_named(ToolkitKey::Escape), KeyResult::Passed);
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked());
}

// The chart page binds x, n, t and h alone; after "g" they finish the window's go-to
// sequence instead, and alone they still act on the chart.
TEST(KeySequencesOnTheChart, AGoToSequenceWinsOverTheChartsOwnKeys) {
  const auto builtin = core::keymap::builtin_text("default");
  ASSERT_TRUE(builtin);
  const struct {
    const char* key;
    View view;
  } cases[] = {{"x", View::Transactions}, {"n", View::Accounts}, {"t", View::Tags}, {"h", View::Holdings}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // A new world for each key, since a page change or an armed tool left by one key would blur
    // the result of the next.
    KhWorld w;
    w.s.keys.keymap.set(kh_keymap(*builtin));
    w.s.nav.current_view.set(View::Chart);
    w.press(kh_char("g"));
    w.press(kh_char(c.key));
    EXPECT_EQ(w.s.nav.current_view.get_untracked(), c.view);
    EXPECT_EQ(w.s.chart.drawing_tool.get_untracked(), 0) << "no drawing tool armed";
    EXPECT_TRUE(w.h.sequence.pending.get_untracked().empty());
  }
  KhWorld w;
  w.s.keys.keymap.set(kh_keymap(*builtin));
  w.s.nav.current_view.set(View::Chart);
  // The counterpart to the cases above: without g the same key arms a tool and the page stays, so
  // those cases do not pass merely because x is unbound.
  w.press(kh_char("x"));
  EXPECT_NE(w.s.chart.drawing_tool.get_untracked(), 0) << "x alone arms the text tool";
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
}

// A key an overlay's controls left (a dialog over the Charts page, a tag page under a card): only
// what serves the whole window runs; the page's own keys, its filter, its workspace and another
// page wait, and Escape closes no more than a layer.
TEST(KeysOverAnOverlay, OnlyWhatServesTheWholeWindowRuns) {
  const auto builtin = core::keymap::builtin_text("default");
  ASSERT_TRUE(builtin);
  // Marks a press as one that an overlay's control did not use. How high the overlay sits is given
  // separately through overlay_z, where it matters.
  const auto over = [](KeyPress p) {
    p.over_overlay = true;
    return p;
  };
  KhWorld w;
  w.s.keys.keymap.set(kh_keymap(*builtin));
  // A workspace is open, so a Ctrl+S that got through would show up as an export among the
  // recorded calls.
  kh_open_workspace(w.s, kh_workspace("ws1", core::LayoutPreset::Single, core::TimeRange::Kind::Year1));
  w.s.nav.current_view.set(View::Chart);
  // These act on the page, or leave it, and would do so if no overlay were there. Over an overlay
  // each must pass and leave no trace, which the checks after the loop confirm together.
  const struct {
    const char* name;
    KeyPress press;
  } passed[] = {
      {"t cycles the chart type", kh_char("t")},         {"x arms a drawing tool", kh_char("x")},
      {"/ focuses the page's filter", kh_char("/")},     {"Ctrl+S saves the workspace", kh_char("s", true)},
      {"Ctrl+, opens the settings", kh_char(",", true)}, {"g starts a go-to", kh_char("g")},
  };
  for (const auto& c : passed) {
    SCOPED_TRACE(c.name);
    w.press(over(c.press), KeyResult::Passed);
  }
  EXPECT_TRUE(w.calls.empty());
  EXPECT_EQ(w.s.chart.drawing_tool.get_untracked(), 0);
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
  EXPECT_TRUE(w.h.sequence.pending.get_untracked().empty());

  w.press(over(kh_char("b", true)));
  EXPECT_FALSE(w.s.nav.sidebar_visible.get_untracked()) << "the sidebar is the window's";
  // Over a dialog or a menu, which stack above the palette's layer, it would open behind them
  // while they keep the keys: the chord is taken and nothing opens.
  for (const int32_t z : {window::kContextMenuZ, window::kModalBackdropZ}) {
    // The height of the overlay decides what the palette's chord does. Above the palette's layer
    // it is taken without effect, and press here expects it to be consumed and not passed on to
    // the controls.
    KeyPress above = over(kh_char("k", true));
    above.overlay_z = z;
    w.press(above);
    EXPECT_FALSE(w.s.nav.palette_open.get_untracked()) << "under an overlay at " << z;
  }
  KeyPress drawer = over(kh_char("k", true));
  drawer.overlay_z = window::kDrawerZ;
  w.press(drawer);
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked()) << "over a drawer, which it covers";
  // Closes the palette opened over the drawer, so that the next press starts from a closed one.
  w.press(over(kh_named(ToolkitKey::Escape)));
  ASSERT_FALSE(w.s.nav.palette_open.get_untracked());
  w.press(over(kh_char("k", true)));
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked()) << "the palette's chord too";
  KeyPress in_palette = over(kh_char("k", true));
  // The overlay the key comes from is the palette itself, so here the chord has to work as a
  // toggle and close it.
  in_palette.overlay_z = window::kGlobalSearchZ;
  w.press(in_palette);
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked()) << "in the palette its chord closes it";
  w.press(over(kh_char("k", true)));
  ASSERT_TRUE(w.s.nav.palette_open.get_untracked());
  w.press(over(kh_named(ToolkitKey::Escape)));
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked()) << "Escape closes a layer";

  // A previous view is set, so Escape would have somewhere to go. That the tag page stays is thus
  // due to the overlay and not to the lack of a way back.
  w.s.nav.previous_view.set(View::Holdings);
  w.s.subject.selected_tag.set(core::TagId("t1"));
  w.s.nav.current_view.set(View::Tag);
  w.press(over(kh_named(ToolkitKey::Escape)), KeyResult::Passed);
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Tag) << "the page under the overlay stays";
  w.press(kh_named(ToolkitKey::Escape));
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings) << "with no overlay it goes back";
}

// The row-menu keys on an item with a menu of its own (a sidebar row, a small table's row)
// open that item's menu on every page, before the list's selected row; an item without one
// leaves them to the list, and nothing under an overlay takes them.
TEST(KeysOnAFocusedItem, TheRowMenuKeysOpenTheFocusedItemsMenuFirst) {
  const auto builtin = core::keymap::builtin_text("default");
  ASSERT_TRUE(builtin);
  KhWorld w;
  w.s.keys.keymap.set(kh_keymap(*builtin));
  bool has_menu = true;
  // Opens the focused item's menu and reports whether there was one. True ends the search for a
  // taker; false lets the key go on to the list.
  w.h.focused_menu = [&] {
    if (has_menu) w.calls.push_back("item:menu");
    return has_menu;
  };
  // Menu and Shift+F10 both ask for the row menu and have to behave alike.
  KeyPress f10 = kh_named(ToolkitKey::F10);
  f10.shift = true;
  for (const View page : {View::Overview, View::Security, View::Holdings}) {
    SCOPED_TRACE(state::view_name(page));
    w.s.nav.current_view.set(page);
    // Holdings also gets a list whose own menu would be recorded as "nav:menu", so "item:menu"
    // alone shows which of the two comes first.
    if (page == View::Holdings) w.list_on_screen();
    w.calls.clear();
    w.press(kh_named(ToolkitKey::Menu));
    w.press(f10);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"item:menu", "item:menu"}));
  }
  // The world still shows Holdings with its list, so a key the item declines has a row to go to.
  has_menu = false;
  w.calls.clear();
  w.press(kh_named(ToolkitKey::Menu));
  EXPECT_EQ(w.calls, (std::vector<std::string>{"nav:menu"})) << "the list's row, with no item's menu";
  has_menu = true;
  w.calls.clear();
  KeyPress over = kh_named(ToolkitKey::Menu);
  over.over_overlay = true;
  w.press(over, KeyResult::Passed);
  // An item's menu is available again here, yet a press that comes from a text field goes past it.
  KeyPress typed = kh_named(ToolkitKey::Menu);
  typed.from_field = true;
  w.press(typed);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"nav:menu"})) << "a field's key goes to the list";
}

// A side drawer over the page keeps the page's keys from it: the filter, the row's chart and
// the workspace wait, and are taken so that no control of the page has them either; the
// list walks (the drawer follows the row), Enter, "t" (for the drawer's security, though the
// list's focus is on another row), Escape and what serves the whole window act, and so do
// the go-to sequences and Ctrl+, which leave the page, as the sidebar's entries do.
TEST(KeysUnderADrawer, ThePageWaitsAndTheDrawersOwnKeysAct) {
  const auto builtin = core::keymap::builtin_text("default");
  ASSERT_TRUE(builtin);
  // Two drawers with targets of their own on two different pages. Both show security S1, and the
  // open and is_open functions let the same checks run against either.
  const struct {
    const char* name;
    View view;
    std::function<void(const state::AppState&)> open;
    std::function<bool(const state::AppState&)> is_open;
  } drawers[] = {
      {"a position's drawer on Holdings", View::Holdings,
       [](const auto& s) {
         s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>("A1", "S1"));
       },
       [](const auto& s) { return s.overlays.holdings_drawer_target.get_untracked().has_value(); }},
      {"a member's drawer on a tag's page", View::Tag,
       [](const auto& s) {
         s.overlays.security_drawer_target.set(state::SecurityTarget{"S1", "AAA", "A Co"});
       },
       [](const auto& s) { return s.overlays.security_drawer_target.get_untracked().has_value(); }},
  };
  for (const auto& d : drawers) {
    SCOPED_TRACE(d.name);
    KhWorld w;
    w.s.keys.keymap.set(kh_keymap(*builtin));
    kh_open_workspace(w.s, kh_workspace("ws1", core::LayoutPreset::Single, core::TimeRange::Kind::Year1));
    w.s.subject.selected_tag.set(core::TagId("t1"));
    w.s.nav.current_view.set(d.view);
    w.list_on_screen();
    // The members' list, as the tag page builds it, has no clear step of its own.
    if (d.view == View::Tag) w.s.nav.list_navigator.update([](auto& nav) { nav->clear = nullptr; });
    // The list's focus is put on S2 while the drawer shows S1. This difference is what later tells
    // whether tagging takes the drawer's security or the focused row's.
    w.s.portfolio.holding_rows.set(
        {{"S1", "A1", "Brokerage", "AAA", {}}, {"S2", "A1", "Brokerage", "BBB", {}}});
    w.s.holdings.focused_row.set(state::HoldingRowKey{"A1", "S2"});
    d.open(w.s);
    (void)app::testing::drain_toasts();

    // Keys that belong to the page. Under a drawer they are taken but do nothing, so the checks in
    // the loop look for any trace: a call, a page change, a waiting sequence, a toast or a filter
    // request.
    const struct {
      const char* name;
      std::vector<KeyPress> keys;
    } waiting[] = {
        {"/ focuses the page's filter", {kh_char("/")}},
        {"c opens the row's chart", {kh_char("c")}},
        {"Ctrl+S exports the workspace", {kh_char("s", true)}},
        {"Ctrl+N starts a workspace", {kh_char("n", true)}},
    };
    for (const auto& c : waiting) {
      SCOPED_TRACE(c.name);
      // A bound key is taken; one the keymap leaves unbound ("g" alone) passes.
      if (c.keys.size() == 1)
        w.press(c.keys[0]);
      else
        for (const KeyPress& k : c.keys) w.press(k, KeyResult::Passed);
      EXPECT_TRUE(w.calls.empty());
      EXPECT_EQ(w.s.nav.current_view.get_untracked(), d.view);
      EXPECT_TRUE(w.h.sequence.pending.get_untracked().empty()) << "no sequence waits under a drawer";
      EXPECT_TRUE(app::testing::drain_toasts().empty()) << "not even a refusal";
      EXPECT_EQ(w.s.holdings.filter_focus_request.get_untracked(), 0u);
      EXPECT_TRUE(d.is_open(w.s));
      w.calls.clear();
    }

    w.press(kh_named(ToolkitKey::ArrowDown));
    w.press(kh_named(ToolkitKey::Enter));
    EXPECT_EQ(w.calls, (std::vector<std::string>{"nav:move1", "nav:open"})) << "the list under it walks";
    w.press(kh_char("b", true));
    EXPECT_FALSE(w.s.nav.sidebar_visible.get_untracked()) << "the sidebar is the window's";
    // The picker opens on top of the drawer, which gives the next two presses of Escape a layer
    // each to close before the page could be affected.
    w.press(kh_char("t"));
    const auto tagging = w.s.nav.tag_picker_target.get_untracked();
    EXPECT_TRUE(tagging && tagging->security_id == "S1") << "t tags the drawer's security";
    w.press(kh_named(ToolkitKey::Escape));
    EXPECT_FALSE(w.s.nav.tag_picker_target.get_untracked()) << "Escape closes the picker first";
    EXPECT_TRUE(d.is_open(w.s));
    w.press(kh_named(ToolkitKey::Escape));
    EXPECT_FALSE(d.is_open(w.s)) << "then the drawer";
    EXPECT_EQ(w.s.nav.current_view.get_untracked(), d.view) << "and only the drawer";

    w.calls.clear();
    // The same key that was held back above now reaches the list's filter, so it was the drawer
    // that kept it away and not the keymap.
    w.press(kh_char("/"));
    EXPECT_EQ(w.calls, std::vector<std::string>{"nav:filter"}) << "with it closed the page has its keys";

    // Another page by its keys, the drawer open: the same page a press on its sidebar entry opens.
    const struct {
      const char* name;
      std::vector<KeyPress> keys;
      View to;
    } leaving[] = {
        {"g then x opens Transactions", {kh_char("g"), kh_char("x")}, View::Transactions},
        {"Ctrl+, opens the settings", {kh_char(",", true)}, View::Settings},
    };
    for (const auto& c : leaving) {
      SCOPED_TRACE(c.name);
      // Page and drawer are set up again for each round, because the round before has left the
      // page.
      w.s.nav.current_view.set(d.view);
      d.open(w.s);
      // press expects Consumed for g as well, so a sequence does start over a drawer, unlike over
      // a dialog or the palette.
      for (const KeyPress& k : c.keys) w.press(k);
      EXPECT_EQ(w.s.nav.current_view.get_untracked(), c.to);
      EXPECT_TRUE(w.h.sequence.pending.get_untracked().empty());
    }
  }
}

// An overview card's options and the widget gallery hold no focus either: the page's keys
// (a go-to, the settings, the filter) wait under them, the window's act, Escape closes them.
TEST(KeysUnderADrawer, ACardsOptionsAndTheGalleryKeepThePagesKeysToo) {
  const auto builtin = core::keymap::builtin_text("default");
  ASSERT_TRUE(builtin);
  // Two layers over the overview that are opened and closed through different signals but follow
  // one rule.
  const struct {
    const char* name;
    std::function<void(const state::AppState&)> open;
    std::function<bool(const state::AppState&)> is_open;
  } layers[] = {
      {"a card's options",
       [](const auto& s) {
         s.layout.widget_options_target.set(state::WidgetOptionsTarget{"perf", {}});
       },
       [](const auto& s) { return s.layout.widget_options_target.get_untracked().has_value(); }},
      {"the widget gallery", [](const auto& s) { s.layout.widget_gallery_open.set(true); },
       [](const auto& s) { return s.layout.widget_gallery_open.get_untracked(); }},
  };
  for (const auto& l : layers) {
    SCOPED_TRACE(l.name);
    KhWorld w;
    w.s.keys.keymap.set(kh_keymap(*builtin));
    w.s.nav.current_view.set(View::Overview);
    l.open(w.s);
    // g and h pass, because no go-to starts under these layers. The three keys after them are
    // bound, so they are taken, and the checks below show that the page, the filter and the
    // customize mode did not react.
    w.press(kh_char("g"), KeyResult::Passed);
    w.press(kh_char("h"), KeyResult::Passed);
    w.press(kh_char(",", true));
    w.press(kh_char("/"));
    w.press(kh_char("e", true));
    EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Overview);
    EXPECT_TRUE(w.h.sequence.pending.get_untracked().empty());
    EXPECT_EQ(w.s.holdings.filter_focus_request.get_untracked(), 0u);
    EXPECT_FALSE(w.s.layout.customize_overview.get_untracked());
    EXPECT_TRUE(l.is_open(w.s));
    w.press(kh_char("b", true));
    EXPECT_FALSE(w.s.nav.sidebar_visible.get_untracked()) << "the sidebar is the window's";
    w.press(kh_named(ToolkitKey::Escape));
    EXPECT_FALSE(l.is_open(w.s)) << "Escape closes it";
  }
}

// An account's positions editor covers the accounts list (or the settings' accounts) and
// follows none of its rows: the page's keys and the list's walks wait under it, and Escape,
// whichever action the keymap binds it to over a list, closes the editor and leaves the
// list's focus where it was.
TEST(KeysUnderADrawer, ThePositionsEditorTakesEscapeBeforeTheListUnderIt) {
  // Runs with the default keymap and again with the vim layer on top, because the two bind list
  // keys differently and the editor's rule must not depend on which is in use.
  for (const std::vector<std::string_view>& layers :
       {std::vector<std::string_view>{"default"}, std::vector<std::string_view>{"default", "vim"}}) {
    SCOPED_TRACE(layers.back());
    std::vector<core::keymap::Keymap> parsed;
    for (const std::string_view name : layers) {
      const auto text = core::keymap::builtin_text(name);
      ASSERT_TRUE(text);
      parsed.push_back(*kh_keymap(*text));
    }
    const auto keymap = std::make_shared<const core::keymap::Keymap>(core::keymap::merge_layers(parsed));
    for (const View page : {View::Accounts, View::Settings}) {
      SCOPED_TRACE(state::view_name(page));
      KhWorld w;
      w.s.keys.keymap.set(keymap);
      w.s.nav.current_view.set(page);
      // The list is on screen with its recorders, so any key the editor lets through would appear
      // among the calls.
      w.list_on_screen();
      w.s.flows.editing_account.set(std::string("A1"));
      for (const KeyPress& k : {kh_named(ToolkitKey::ArrowDown), kh_named(ToolkitKey::Enter), kh_char("/")})
        w.press(k);
      w.press(kh_char("g"), KeyResult::Passed);
      // Under vim "h" walks a grid: a list key the editor holds back, as it holds j and k.
      w.press(kh_char("h"), layers.back() == "vim" ? KeyResult::Consumed : KeyResult::Passed);
      EXPECT_TRUE(w.calls.empty()) << "the list under the editor waits";
      EXPECT_EQ(w.s.nav.current_view.get_untracked(), page);
      EXPECT_TRUE(w.s.flows.editing_account.get_untracked());

      w.press(kh_named(ToolkitKey::Escape));
      EXPECT_FALSE(w.s.flows.editing_account.get_untracked()) << "Escape closes the editor";
      EXPECT_TRUE(w.calls.empty()) << "and leaves the list's focus";
      EXPECT_EQ(w.s.nav.current_view.get_untracked(), page);
      w.press(kh_named(ToolkitKey::ArrowDown));
      EXPECT_EQ(w.calls, std::vector<std::string>{"nav:move1"}) << "then the list has its keys";
    }
  }
}

TEST_F(KeySequences, TheChartPageNeverFindsAListBinding) {
  w.list_on_screen();
  w.s.nav.current_view.set(View::Chart);
  // A list is registered and j is bound for lists, but the chart page does not count as one, so
  // the key is free for the chart.
  w.press(kh_char("j"), KeyResult::Passed);
  EXPECT_TRUE(w.calls.empty());
}

TEST_F(KeySequences, TheImportReviewFindsItsOwnBindingsFirst) {
  w.s.nav.current_view.set(View::ImportReview);
  w.s.flows.staged_import.set(kh_staged());
  w.s.flows.decisions.set(kh_msft_known());
  // A waiting g does not stand in the way of the page's own Ctrl+Enter: the one-key binding of
  // this view interrupts the sequence, and the commit runs with the decision set above.
  w.press(kh_char("g"));
  w.press(kh_named(ToolkitKey::Enter, true));
  EXPECT_EQ(w.calls, std::vector<std::string>{"commit:1"});
  EXPECT_TRUE(pending().empty());
}

TEST_F(KeySequences, DeveloperChordsNeedAltWithControlOrSuper) {
  w.press(kh_char("i", true, false, true));
  // The flags of kh_char are control, shift and alt. The first press is Control+Alt, this one is
  // Shift+Alt with super added below and a capital letter, and the last has Alt alone, which is
  // not enough.
  KeyPress super_r = kh_char("R", false, true, true);
  super_r.super = true;
  w.press(super_r);
  w.press(kh_char("i", false, false, true), KeyResult::Passed);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"tree", "relayout"}));
}

TEST_F(KeySequences, KeysWithoutAChordAndKeyUpsPass) {
  w.press(kh_named(ToolkitKey::Other), KeyResult::Passed);
  // If a release were read like a press, h would lead to Tags here and a single keystroke would
  // act twice.
  KeyPress up = kh_char("h");
  up.kind = keymap::KeyEventKind::Up;
  w.press(up, KeyResult::Passed);
  EXPECT_EQ(view(), View::Overview);
}

// --- Escape ------------------------------------------------------------------------------

// The presses that make `chord`, as the window's key filter hands them over.
std::optional<KeyPress> kh_press_of(const core::keymap::KeyChord& chord) {
  // Works backwards from a chord: it builds a press and accepts it if chord_from_key_event turns
  // it into the same chord again. An empty result means that no such press was found.
  KeyPress p;
  p.control = chord.meta;
  p.alt = chord.alt;
  p.shift = chord.shift;
  // A character key carries a code point, while a press carries UTF-8 text, so the scalar is
  // encoded first.
  if (const auto* c = std::get_if<char32_t>(&chord.key.v)) {
    std::string text;
    core::unicode::append_scalar(text, *c);
    p.key = std::move(text);
  } else {
    // A named key cannot be turned back directly, so the toolkit's keys are tried one after the
    // other, up to but not including Other. If none fits, p keeps the last one tried and the
    // comparison below turns it down.
    for (int k = 0; k < static_cast<int>(ToolkitKey::Other); ++k) {
      p.key = static_cast<ToolkitKey>(k);
      if (const auto made = keymap::chord_from_key_event(p); made && made->key == chord.key) break;
    }
  }
  const auto made = keymap::chord_from_key_event(p);
  // Compares the whole chord, modifiers included, since the loop above looked at the key alone.
  if (!made || !(*made == chord)) return std::nullopt;
  return p;
}

// Every key the palette shows beside a command, typed on the page where it shows it, runs
// that command (Export Workspace's Ctrl+S on Holdings once ran the Notes page's save there).
TEST(KeysShown, EveryPaletteShortcutRunsItsCommandOnThePageThatShowsIt) {
  const auto def = std::make_shared<const core::keymap::Keymap>(
      *core::keymap::parse_toml(*core::keymap::builtin_text("default")));
  const std::vector<palette::PaletteEntry> entries = palette::catalog::build_entries({});
  size_t pressed = 0;
  for (const View view : {View::Overview, View::Holdings, View::Allocation, View::Performance, View::Chart,
                          View::Transactions, View::Accounts, View::Notes, View::Tags, View::Tag,
                          View::Security, View::Settings, View::ImportReview}) {
    // Runs with and without a list, because bindings for lists come into play once one is on
    // screen and could take a key the palette shows for something else.
    for (const bool list : {false, true}) {
      for (const palette::PaletteEntry& entry : entries) {
        // The hint depends on the page. An empty one means the palette shows no key for this entry
        // there, so there is nothing to press.
        const std::string hint = palette::shortcut_hint(entry, def->bindings, view);
        if (hint.empty()) continue;
        SCOPED_TRACE(std::string(state::view_name(view)) + (list ? " with a list: " : ": ") + entry.title +
                     " " + hint);
        KhWorld w;
        w.s.keys.keymap.set(def);
        w.s.nav.current_view.set(view);
        if (list) w.list_on_screen();
        // Finds the binding by its action and by its printed keys together, since an action may
        // have several bindings and the one to type is the one that is shown.
        const auto shown = std::find_if(def->bindings.begin(), def->bindings.end(), [&](const auto& b) {
          return b.action == *entry.shortcut_action && keymap::format_key_sequence(b.keys) == hint;
        });
        ASSERT_NE(shown, def->bindings.end());
        std::optional<KeymapAction> ran;
        // Types the whole sequence and keeps the result of its last key, because the first key of
        // a go-to merely waits and yields no action yet.
        for (const auto& chord : shown->keys) {
          const auto press = kh_press_of(chord);
          ASSERT_TRUE(press) << "a key a keyboard types";
          // read_key resolves the press to an action, and that action is compared, not run.
          ran = read_key(w.h, *press).action;
        }
        ASSERT_TRUE(ran);
        EXPECT_EQ(*ran, *entry.shortcut_action) << core::keymap::action_kind_name(ran->kind);
        // Counts the presses, so that a palette which suddenly shows no hints fails the check at
        // the end instead of passing with nothing tried.
        ++pressed;
      }
    }
  }
  EXPECT_GT(pressed, 100u) << "the table is not empty";
}

// Who takes a page key (PageDown, PageUp, Space, Shift-Space, Home, End): an overlay, a
// text field, a card's options and a binding (a list's) come first; what they all leave
// scrolls the drawer open over the page, else the page, and a page with nothing to scroll
// lets the key on.
TEST(PageKeys, ThePageScrollsOnlyWithWhatEverythingElseLeaves) {
  const auto builtin = core::keymap::builtin_text("default");
  ASSERT_TRUE(builtin);
  // A list whose keymap pages its rows, as the vim layer does.
  const std::string keymap =
      std::string(*builtin) +
      "\n[[bind]]\nkey = \"PageDown\"\ncontext = \"InList\"\naction = \"ListPageDown\"\n";
  using W = KhWorld;
  const auto nothing = [](W&) {};
  // Changes a copy of the press and returns it, so a row can be written as one expression. It
  // takes a plain function pointer, so the lambdas passed to it cannot capture anything.
  const auto with = [](KeyPress p, void (*change)(KeyPress&)) {
    change(p);
    return p;
  };
  const auto shift = [](KeyPress& p) { p.shift = true; };
  // scrolled is what the page must be asked to do, and nullopt means it must not be asked at all.
  // page_scrolls is the page's answer, which decides between Consumed and Passed once it has been
  // asked.
  const struct {
    const char* name;
    View view;
    std::function<void(W&)> setup;
    KeyPress press;
    std::optional<PageScroll> scrolled;
    KeyResult result;
    std::vector<std::string> calls;
    bool page_scrolls = true;
    ScrollPlace place = ScrollPlace::Page;
  } cases[] = {
      {"PageDown",
       View::Security,
       nothing,
       kh_named(ToolkitKey::PageDown),
       PageScroll::PageDown,
       KeyResult::Consumed,
       {}},
      {"PageUp",
       View::Security,
       nothing,
       kh_named(ToolkitKey::PageUp),
       PageScroll::PageUp,
       KeyResult::Consumed,
       {}},
      {"Space",
       View::Security,
       nothing,
       kh_named(ToolkitKey::Space),
       PageScroll::PageDown,
       KeyResult::Consumed,
       {}},
      {"Shift-Space",
       View::Security,
       nothing,
       with(kh_named(ToolkitKey::Space), shift),
       PageScroll::PageUp,
       KeyResult::Consumed,
       {}},
      {"Home", View::Security, nothing, kh_named(ToolkitKey::Home), PageScroll::Top, KeyResult::Consumed, {}},
      {"End",
       View::Accounts,
       nothing,
       kh_named(ToolkitKey::End),
       PageScroll::Bottom,
       KeyResult::Consumed,
       {}},
      {"Control-PageDown is no page key",
       View::Security,
       nothing,
       kh_named(ToolkitKey::PageDown, true),
       std::nullopt,
       KeyResult::Passed,
       {}},
      {"Shift-End is no page key",
       View::Security,
       nothing,
       with(kh_named(ToolkitKey::End), shift),
       std::nullopt,
       KeyResult::Passed,
       {}},
      {"a page with nothing to scroll lets the key on",
       View::Settings,
       nothing,
       kh_named(ToolkitKey::PageDown),
       PageScroll::PageDown,
       KeyResult::Passed,
       {},
       false},
      {"a list the keymap pages takes PageDown",
       View::Holdings,
       [](W& w) { w.list_on_screen(); },
       kh_named(ToolkitKey::PageDown),
       std::nullopt,
       KeyResult::Consumed,
       {"nav:page1.000000"}},
      {"a key the list leaves scrolls the page",
       View::Holdings,
       [](W& w) { w.list_on_screen(); },
       kh_named(ToolkitKey::End),
       PageScroll::Bottom,
       KeyResult::Consumed,
       {}},
      {"the palette holds the keys",
       View::Security,
       [](W& w) { w.s.nav.palette_open.set(true); },
       kh_named(ToolkitKey::PageDown),
       std::nullopt,
       KeyResult::Passed,
       {}},
      {"a dialog's control left it",
       View::Security,
       nothing,
       with(kh_named(ToolkitKey::PageDown), [](KeyPress& p) { p.over_overlay = true; }),
       std::nullopt,
       KeyResult::Passed,
       {}},
      {"a text field left it",
       View::Security,
       nothing,
       with(kh_named(ToolkitKey::PageDown), [](KeyPress& p) { p.from_field = true; }),
       std::nullopt,
       KeyResult::Passed,
       {}},
      {"an open drawer scrolls instead of the page under it",
       View::Security,
       [](W& w) {
         // With a drawer open the key is still a scroll key, but it goes to the drawer, which is
         // why this row expects another place.
         w.s.overlays.security_drawer_target.set(state::SecurityTarget{"sec", "AAPL", "Apple"});
       },
       kh_named(ToolkitKey::End),
       PageScroll::Bottom,
       KeyResult::Consumed,
       {},
       true,
       ScrollPlace::Drawer},
      {"a card's options cover the page",
       View::Overview,
       [](W& w) { w.s.layout.widget_gallery_open.set(true); },
       kh_named(ToolkitKey::PageDown),
       std::nullopt,
       KeyResult::Passed,
       {}},
      {"the indicator card covers the chart",
       View::Chart,
       [](W& w) { w.s.chart.indicator_docs_open.set(true); },
       kh_named(ToolkitKey::PageDown),
       std::nullopt,
       KeyResult::Passed,
       {}},
      {"a go-to under way ends and the page scrolls",
       View::Security,
       [](W& w) { w.press(kh_char("g")); },
       kh_named(ToolkitKey::PageDown),
       PageScroll::PageDown,
       KeyResult::Consumed,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    W w;
    w.s.keys.keymap.set(kh_keymap(keymap));
    w.s.nav.current_view.set(c.view);
    std::optional<PageScroll> scrolled;
    std::optional<ScrollPlace> place;
    // Plays the page's scroller: it notes what it was asked and answers as the row says. The
    // Settings row expects both a request and Passed, because a page with nothing to scroll is
    // asked first and then lets the key go on.
    w.h.scroll_page = [&](PageScroll m, ScrollPlace p) {
      scrolled = m;
      place = p;
      return c.page_scrolls;
    };
    // Runs after the keymap and the view are set, since one row presses g in its setup and needs
    // the binding to start a sequence.
    c.setup(w);
    EXPECT_EQ(key_down(w.h, c.press), c.result);
    EXPECT_EQ(scrolled, c.scrolled);
    // The place means something only when a scroll was asked for; otherwise it stays empty and
    // would not equal the row's default.
    if (scrolled) {
      EXPECT_EQ(place, c.place);
    }
    EXPECT_EQ(w.calls, c.calls);
    // Holds for the row that began a go-to as well: a scroll key ends the waiting sequence instead
    // of leaving it for the next press.
    EXPECT_TRUE(w.h.sequence.pending.get_untracked().empty());
    EXPECT_EQ(w.s.nav.current_view.get_untracked(), c.view);
  }
}

TEST(KeyEscape, TheCascadeClosesOneLayerAtATime) {
  struct Layer {
    const char* name;
    std::function<void(const state::AppState&)> open;
    std::function<bool(const state::AppState&)> is_open;
  };
  // Listed from the layer Escape closes first to the one it closes last, so the order of this
  // table is itself part of what is checked.
  const std::vector<Layer> layers = {
      {"palette", [](const auto& s) { s.nav.palette_open.set(true); },
       [](const auto& s) { return s.nav.palette_open.get_untracked(); }},
      {"symbol palette", [](const auto& s) { s.nav.symbol_palette_open.set(true); },
       [](const auto& s) { return s.nav.symbol_palette_open.get_untracked(); }},
      {"tag picker", [](const auto& s) { s.nav.tag_picker_target.set(state::SecurityTarget{}); },
       [](const auto& s) { return s.nav.tag_picker_target.get_untracked().has_value(); }},
      {"security picker",
       [](const auto& s) { s.nav.security_picker_target.set(state::SecurityPickerTarget{}); },
       [](const auto& s) { return s.nav.security_picker_target.get_untracked().has_value(); }},
      {"widget options",
       [](const auto& s) {
         s.layout.widget_options_target.set(state::WidgetOptionsTarget{"w3", {}});
       },
       [](const auto& s) { return s.layout.widget_options_target.get_untracked().has_value(); }},
      {"widget gallery", [](const auto& s) { s.layout.widget_gallery_open.set(true); },
       [](const auto& s) { return s.layout.widget_gallery_open.get_untracked(); }},
      {"customize", [](const auto& s) { s.layout.customize_overview.set(true); },
       [](const auto& s) { return s.layout.customize_overview.get_untracked(); }},
      {"positions editor", [](const auto& s) { s.flows.editing_account.set(std::string("A1")); },
       [](const auto& s) { return s.flows.editing_account.get_untracked().has_value(); }},
      {"security drawer",
       [](const auto& s) { s.overlays.security_drawer_target.set(state::SecurityTarget{}); },
       [](const auto& s) { return s.overlays.security_drawer_target.get_untracked().has_value(); }},
  };
  // Each round opens the layers from one position to the end. With first at 3, the security picker
  // and the layers listed after it are open, and one Escape must close the picker and leave the
  // rest.
  for (size_t first = 0; first < layers.size(); ++first) {
    SCOPED_TRACE(layers[first].name);
    KhWorld w;
    // The tag page is one that Escape can go back from. Its staying put shows that the key stopped
    // at the layer and did not run on to the page.
    w.s.nav.current_view.set(View::Tag);
    for (size_t i = first; i < layers.size(); ++i) layers[i].open(w.s);
    w.press(kh_named(ToolkitKey::Escape));
    for (size_t i = first; i < layers.size(); ++i)
      EXPECT_EQ(layers[i].is_open(w.s), i != first) << layers[i].name;
    EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Tag);
  }
}

TEST(KeyEscape, WithNothingOpenTheSubjectPagesGoBackAndOthersPass) {
  // No keymap is installed here, so Escape has to work with what a fresh state brings along.
  KhWorld w;
  w.s.nav.current_view.set(View::Overview);
  w.press(kh_named(ToolkitKey::Escape), KeyResult::Passed);

  // Gives the tag page both a subject and a way back. Leaving it must clear the selected tag too,
  // or the old subject would remain after its page has closed.
  w.s.nav.previous_view.set(View::Holdings);
  w.s.subject.selected_tag.set(core::TagId("t1"));
  w.s.nav.current_view.set(View::Tag);
  w.press(kh_named(ToolkitKey::Escape));
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings);
  EXPECT_FALSE(w.s.subject.selected_tag.get_untracked());

  w.s.nav.previous_view.set(std::nullopt);
  w.s.nav.current_view.set(View::Tag);
  w.press(kh_named(ToolkitKey::Escape));
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Overview) << "no page before it";

  // The security page: each Escape shows the security visited before, newest first, then
  // the page the person came from.
  const auto ref = [](const char* symbol) { return state::RecentSecurity{symbol, "", std::nullopt}; };
  w.s.nav.security_return_view.set(View::Holdings);
  // The history runs from oldest to newest, with a third security on screen. The first Escape
  // therefore shows the last entry, the second the one before it, and the third, with the history
  // used up, leaves for Holdings.
  w.s.nav.security_history.set({ref("AAPL"), ref("MSFT")});
  w.s.subject.open_security.set(ref("NVDA"));
  // Research for the security on screen is loaded, so the loop can check that it goes when another
  // one is shown; otherwise its detail would appear under the wrong name.
  w.s.loaded.security_research.set(std::make_shared<const state::SecurityResearch>());
  w.s.nav.current_view.set(View::Security);
  for (const char* expected : {"MSFT", "AAPL"}) {
    w.press(kh_named(ToolkitKey::Escape));
    ASSERT_TRUE(w.s.subject.open_security.get_untracked());
    EXPECT_EQ(w.s.subject.open_security.get_untracked()->symbol, expected);
    EXPECT_FALSE(w.s.loaded.security_research.get_untracked()) << "the detail goes with the selection";
    EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Security);
  }
  w.press(kh_named(ToolkitKey::Escape));
  EXPECT_FALSE(w.s.subject.open_security.get_untracked());
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings);

  // The history was used up by the presses above, and now there is no return view either, so the
  // overview is what is left to go to.
  w.s.nav.security_return_view.set(std::nullopt);
  w.s.subject.open_security.set(ref("NVDA"));
  w.s.nav.current_view.set(View::Security);
  w.press(kh_named(ToolkitKey::Escape));
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Overview) << "no origin";
  EXPECT_TRUE(w.calls.empty());
}

// Reports a fixed rectangle, so the drag engine can work out positions without any layout having
// taken place.
struct KhStripView final : sortable::LaidOutView {
  explicit KhStripView(sortable::Rect r) : rect(r) {}
  sortable::Rect layout_rect() const override { return rect; }
  sortable::Rect rect;
};

// Three cards in a row, with a drag engine over them.
struct KeyDragCancel : app::testing::UiContextTest {
  void SetUp() override {
    UiContextTest::SetUp();
    views->container = std::make_shared<KhStripView>(sortable::Rect{0, 0, 400, 40});
    // The host reads and writes the order through these two functions, so a reorder would show up
    // at once in the fixture's own vector.
    host = std::make_shared<sortable::CardGridHost>(
        [this] { return order; }, [this](std::vector<std::string> ids) { order = std::move(ids); }, views,
        sortable::CardGridLayout::Row);
    scope.run([&] { drag = sortable::new_sortable_state(host, views); });
    // Each card is 100 wide with a gap of 8, so they start at 0, 108 and 216 within the strip of
    // 400.
    for (size_t i = 0; i < order.size(); ++i)
      sortable::set_item_origin(
          *drag, order[i], std::make_shared<KhStripView>(sortable::Rect{108.0 * i, 0, 108.0 * i + 100, 40}));
    // The palette is open behind the drag, which gives Escape something else it could close. If it
    // is still open afterwards, the drag took the key.
    world.s.nav.palette_open.set(true);
  }
  std::vector<std::string> order{"a", "b", "c"};
  std::shared_ptr<sortable::ItemViews> views = std::make_shared<sortable::ItemViews>();
  std::shared_ptr<sortable::CardGridHost> host;
  std::shared_ptr<sortable::SortableState> drag;
  KhWorld world;
};

TEST_F(KeyDragCancel, EscapeEndsADragWithoutReordering) {
  // The press at 50 lies in the first card, which covers 0 to 100, and the move to 200 lies in the
  // second, which covers 108 to 208. The drag has thus really started and gone over another card
  // when Escape ends it.
  sortable::begin_drag(*drag, "a", {50, 20});
  ASSERT_EQ(sortable::drag_move(*drag, {200, 20}), sortable::DragMove::Started);
  ASSERT_EQ(drag->dragging_id.get_untracked(), "a");
  // Read before the key, because the counter has to grow when the drag ends; whoever follows it
  // would otherwise keep showing the dragged card.
  const uint64_t changes = drag->changes.get_untracked();
  world.press(kh_named(ToolkitKey::Escape));
  EXPECT_FALSE(drag->drag);
  EXPECT_FALSE(drag->dragging_id.get_untracked());
  EXPECT_GT(drag->changes.get_untracked(), changes);
  // current_drag takes no state, so it is a record apart from the one held in drag, and both must
  // be empty or a later press could still find the old drag.
  EXPECT_FALSE(sortable::current_drag());
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
  // An entry left under the placeholder's key would outlive the drag it was made for.
  EXPECT_EQ(drag->motions.count(std::string(sortable::kPlaceholderKey)), 0u);
  EXPECT_TRUE(world.s.nav.palette_open.get_untracked()) << "the keymap never saw it";
  world.press(kh_named(ToolkitKey::Escape));
  EXPECT_FALSE(world.s.nav.palette_open.get_untracked()) << "with the drag gone Escape closes the palette";
}

TEST_F(KeyDragCancel, APressThatNeverMovedIsForgotten) {
  // A press that has not moved yet is already stored as a drag, so cancelling it reports true
  // once. After that neither another cancel nor the release finds anything, and the order stays as
  // it was.
  sortable::begin_drag(*drag, "b", {150, 20});
  EXPECT_TRUE(sortable::cancel_drag(*drag));
  EXPECT_FALSE(drag->drag);
  EXPECT_FALSE(sortable::cancel_drag(*drag)) << "nothing left to cancel";
  EXPECT_FALSE(sortable::end_drag(*drag)) << "the release after it does nothing";
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

// Ctrl+S on the Settings page asks the page to save its edits (it exported a workspace there);
// on Notes it saves the note, elsewhere it is still Export Workspace.
TEST(KeysShown, CtrlSSavesTheSettingsPageAndExportsTheWorkspaceElsewhere) {
  const auto def = std::make_shared<const core::keymap::Keymap>(
      *core::keymap::parse_toml(*core::keymap::builtin_text("default")));
  // Goes through the built-in keymap text and the initial bindings, so the two sources have to
  // agree on what Ctrl+S means on each page.
  for (const auto& keymap :
       {def, std::make_shared<const core::keymap::Keymap>(core::keymap::initial_bindings())}) {
    for (const View view : {View::Settings, View::Holdings, View::Notes}) {
      SCOPED_TRACE(std::string(state::view_name(view)));
      KhWorld w;
      w.s.keys.keymap.set(keymap);
      // A workspace is open on all three pages, so an export that does not happen on Settings or
      // Notes is due to what the key means there and not to having nothing to export.
      kh_open_workspace(w.s, kh_workspace("ws1", core::LayoutPreset::Single, core::TimeRange::Kind::Year1));
      w.s.nav.current_view.set(view);
      // The settings page's section list takes the list keys, as the Notes list does.
      w.list_on_screen();
      w.press(kh_char("s", true));
      // The test for an empty list must come first, since calling front on an empty vector is
      // undefined behaviour.
      const bool exported = !w.calls.empty() && w.calls.front().starts_with("export:ws1");
      EXPECT_EQ(w.s.nav.settings_save_request.get_untracked(), view == View::Settings ? 1u : 0u);
      EXPECT_EQ(exported, view == View::Holdings) << (w.calls.empty() ? "" : w.calls.front());
      // What the palette shows beside Export Workspace is what the key does on the page.
      const palette::PaletteEntry* entry = nullptr;
      // Built once and kept for the life of the program, so the pointer to an entry stays valid
      // and the catalog is not rebuilt in each round.
      static const std::vector<palette::PaletteEntry> entries = palette::catalog::build_entries({});
      for (const auto& e : entries)
        if (e.id == "action.save_workspace") entry = &e;
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(palette::shortcut_hint(*entry, keymap->bindings, view).empty(), view != View::Holdings);
    }
  }
}
}  // namespace
}  // namespace vek::app::window
