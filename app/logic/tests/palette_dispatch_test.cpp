/*
 * Runs palette commands through `dispatch` against an in-memory window state and checks what came
 * of them: the hooks called, the signals changed, the toasts told and, for settings, the text in
 * user.toml. A `PdWorld` holds the state, the palette's context, a fixed clock and the recorders;
 * a test prepares signals or context, calls `run`, then reads back with `get_untracked` or from
 * the recorded calls. Toasts go to a queue that outlives a single world, so it is drained when a
 * world is made and again wherever a test counts them. The currency and metric-list tests add a
 * temporary folder, and two of them also a shown-toast list, to follow an Undo from command to
 * result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/toast/stack.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/startup/page_actions.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/readers.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::palette {
namespace {

namespace k = command;
using state::View;

// The signature `F` has to be spelled out at the call, because a lambda does not reveal which
// std::function it is meant for; `Fn` is deduced. The result is a shared pointer to a const
// function, the form in which the slots are assigned throughout these tests.
template <class F, class Fn>
std::shared_ptr<const std::function<F>> pd_slot(Fn fn) {
  return std::make_shared<const std::function<F>>(std::move(fn));
}

// Only the kind and the window are set, and the window is text as in the params map. That lets a
// test build a pane whose average equals the one the palette would add ("20") or differs from it
// in this one parameter ("50").
core::IndicatorInstance pd_sma(std::string window) {
  core::IndicatorInstance i;
  i.kind = core::IndicatorKind::Sma;
  i.params["window"] = std::move(window);
  return i;
}

// An id is enough here: the drawing commands under test name their drawing by id and nothing else.
core::Drawing pd_drawing(std::string id) {
  core::Drawing d;
  d.id = core::DrawingId(std::move(id));
  return d;
}

// A fresh window state and palette state; `install` fills every page hook and callback
// with one that records its call.
struct PdWorld {
  // State and palette are created inside a child scope, which the destructor disposes of. Toasts
  // left in the queue by an earlier test are dropped, so that a count taken later in this world
  // covers this world's commands alone.
  explicit PdWorld(bool install = true) {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      palette = make_palette_state();
    });
    (void)app::testing::drain_toasts();
    // The start fills the page actions whatever else it installs.
    vek::app::palette::install_page_actions(s);
    // A world made with `install` false stops here and keeps just what `install_page_actions`
    // filled in. The recorders below are assigned after that call, so where both fill the same
    // slot the recorder is the one that stays.
    if (!install) return;
    // The recorders keep this world's address and append to its vectors, so a world must stay
    // where it was built; a copy would carry slots that still write into the first one.
    auto note = [this](std::string what) { calls.push_back(std::move(what)); };
    state::PageSlots& p = s.shared->callbacks.pages;
    p.chart_set_type =
        pd_slot<void(const core::ChartType&)>([note](const core::ChartType&) { note("set_type"); });
    p.chart_cycle_normalize = pd_slot<void()>([note] { note("normalize"); });
    // Two directions become two texts: Forward is noted as "tab:+" and anything else as "tab:-",
    // so a command that lost its direction on the way would be noticed.
    p.chart_cycle_tab = pd_slot<void(core::keymap::CycleDirection)>([note](core::keymap::CycleDirection d) {
      note(d == core::keymap::CycleDirection::Forward ? "tab:+" : "tab:-");
    });
    // The layer is noted by its enum number, so expected texts such as "marker:5" follow the
    // declaration order of `ChartEventLayer` and change when a layer is inserted before it.
    p.chart_toggle_event_layer = pd_slot<void(state::ChartEventLayer)>(
        [note](state::ChartEventLayer l) { note("marker:" + std::to_string(static_cast<int>(l))); });
    p.chart_pin_note_on_date = pd_slot<void()>([note] { note("pin"); });
    // Besides the count, the whole list is kept, because a test reads the parameters of the
    // indicator that was added. The pane's context is not changed by this, so a following command
    // still sees the old list.
    p.chart_indicators = pd_slot<void(const std::vector<core::IndicatorInstance>&)>(
        [this, note](const std::vector<core::IndicatorInstance>& l) {
          indicators = l;
          note("indicators:" + std::to_string(l.size()));
        });
    p.chart_drawings = pd_slot<void(const std::vector<core::Drawing>&)>(
        [note](const std::vector<core::Drawing>& l) { note("drawings:" + std::to_string(l.size())); });
    p.replay_onboarding = pd_slot<void()>([note] { note("replay"); });
    state::CallbackSlots& c = s.shared->callbacks;
    c.statement_file.import_statement = pd_slot<void()>([note] { note("import"); });
    c.navigation.apply_saved_view =
        pd_slot<void(const std::string&)>([note](const std::string& id) { note("saved_view:" + id); });
    c.price_sync.fx_refresh = pd_slot<void(core::Currency)>(
        [note](core::Currency cur) { note("fx:" + std::string(core::code(cur))); });
    c.jobs.tags.tag_mutation =
        pd_slot<void(const state::TagMutation&)>([this, note](const state::TagMutation& m) {
          mutations.push_back(m);
          note("tag_mutation");
        });
    // New and edited notes both end up in `saved`; the name noted in `calls` tells which way a
    // note came.
    c.jobs.notes.save_note = pd_slot<void(const core::UserEvent&)>([this, note](const core::UserEvent& n) {
      saved.push_back(n);
      note("save_note");
    });
    // The second argument is the set of copies the edit was based on. It is stored next to the
    // saved note, so a test can check that the edit was made over the copy that was listed and not
    // over a changed one.
    c.jobs.notes.save_edited_note =
        pd_slot<void(const core::UserEvent&, const std::vector<core::UserEvent>&)>(
            [this, note](const core::UserEvent& n, const std::vector<core::UserEvent>& read) {
              saved.push_back(n);
              saved_over.push_back(read);
              note("save_edited_note");
            });
    c.jobs.notes.delete_note = pd_slot<void(const core::UserEventId&)>(
        [note](const core::UserEventId& id) { note("delete_note:" + id.str()); });
    c.jobs.workspace_files.import_workspace =
        pd_slot<void(const std::string&)>([note](const std::string&) { note("open_workspace"); });
    // Of the three arguments only the file name is noted; the workspace id and the last text are
    // ignored.
    c.jobs.workspace_files.export_workspace =
        pd_slot<void(const core::WorkspaceId&, const std::string&, const std::string&)>(
            [note](const core::WorkspaceId&, const std::string& file, const std::string&) {
              note("save_workspace:" + file);
            });
    // Sync goes through a sender object instead of a slot. Its function has to return a bool, and
    // this one answers true each time.
    s.shared->background = state::BackgroundSender{[note] {
      note("sync");
      return true;
    }};
  }
  // The body runs before the members are destroyed, so whatever the scope still holds is let go
  // while the state and the recording vectors exist.
  ~PdWorld() { scope.dispose(); }

  // The context is built anew for each command. A test can therefore assign `folder` after the
  // world is made, or between two commands, and the next `run` uses the new value.
  void run(const PaletteCommand& command) {
    const DispatchContext c{s, palette, folder, clock, nullptr};
    scope.run([&] { dispatch(c, command); });
  }
  // Makes pane 0 of workspace "w1" the focused pane as far as the palette knows. The state itself
  // gets no such workspace: the pane edits work from the lists in this context. It is a snapshot,
  // so after an edit that was merely recorded the old lists are still in place until `set_pane` is
  // called again.
  void set_pane(std::vector<core::IndicatorInstance> ind, std::vector<core::Drawing> drawings = {}) {
    PaletteContext ctx;
    ctx.view = View::Chart;
    ctx.workspace_id = core::WorkspaceId("w1");
    ctx.pane_index = 0;
    ctx.pane_indicators = std::move(ind);
    ctx.pane_drawings = std::move(drawings);
    palette.context.set(ctx);
  }

  reactive::Scope scope;
  state::AppState s;
  PaletteState palette;
  // Empty until a test gives it a folder, which the settings tests do before they run a command
  // that writes user.toml.
  std::optional<std::filesystem::path> folder;
  // Stands still at 1,800,000,000 seconds after the epoch, which is 08:00 UTC on 15 January 2027.
  // The quick note's date and the modification time of a relinked note are both checked against
  // it.
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>(
      std::chrono::system_clock::time_point{std::chrono::seconds{1'800'000'000}});
  // One entry for each recorded call, in the order the calls came, so comparing the whole vector
  // checks the order and also that nothing else was called.
  std::vector<std::string> calls;
  std::vector<state::TagMutation> mutations;
  std::vector<core::UserEvent> saved;
  std::vector<std::vector<core::UserEvent>> saved_over;  // the copies each note was saved over
  std::vector<core::IndicatorInstance> indicators;
};

// The arms that reach a page hook or callback: the call with the hook in place, and what
// happens without it (the chart page shown, or nothing). A chart command shows the chart
// either way, so what it changed is in sight.
TEST(PaletteDispatch, ArmsCallTheirHookOrFallBack) {
  // One command with its two outcomes. A new window starts on the overview, so `View::Overview` in
  // the last field means the command left the page alone.
  struct Case {
    const char* name;
    PaletteCommand command;
    std::vector<std::string> with_hook;
    View without_hook_view;  // from the overview
  };
  // The arguments are chosen to show up in the recorded text: Filings arrives as layer number 5,
  // "v1" and "n1" come through unchanged, and the rates are refreshed for USD, the base currency
  // of a new window. Clearing drawings sends an empty list, hence "drawings:0", even though no
  // pane was set.
  const std::vector<Case> cases = {
      {"set type", k::ChartSetType{}, {"set_type"}, View::Chart},
      {"normalize", k::ChartCycleNormalize{}, {"normalize"}, View::Chart},
      {"tab back", k::ChartCycleTab{CycleDirection::Previous}, {"tab:-"}, View::Chart},
      {"marker", k::ChartToggleMarker{MarkerKind::Filings}, {"marker:5"}, View::Chart},
      {"pin", k::ChartPinNoteOnDate{}, {"pin"}, View::Chart},
      {"clear drawings", k::ChartClearDrawings{}, {"drawings:0"}, View::Chart},
      {"sync", k::SyncNow{}, {"sync"}, View::Overview},
      {"import", k::ImportStatement{}, {"import"}, View::Overview},
      {"replay", k::ReplayOnboarding{}, {"replay"}, View::Overview},
      {"fx", k::RefreshFxRates{}, {"fx:USD"}, View::Overview},
      {"open workspace", k::OpenWorkspace{}, {"open_workspace"}, View::Overview},
      {"saved view", k::RecallSavedView{"v1"}, {"saved_view:v1"}, View::Holdings},
      {"delete note", k::DeleteNote{core::UserEventId("n1")}, {"delete_note:n1"}, View::Overview},
      {"create tag", k::CreateTag{"Energy"}, {"tag_mutation"}, View::Overview},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each half gets a world of its own. If both ran in one, the page shown by the first run would
    // still be in front and the second check could pass without the command doing anything.
    PdWorld hooked;
    hooked.run(c.command);
    EXPECT_EQ(hooked.calls, c.with_hook);
    PdWorld bare(false);
    bare.run(c.command);
    EXPECT_EQ(bare.s.nav.current_view.get_untracked(), c.without_hook_view);
  }
}

// Add to Chart and Open in New Tab need no chart page: with none built (no page hook
// filled, the overview in front) the focused pane gains the security once, saved, and a new
// tab opens with its own; the page built afterwards reads the same workspaces.
TEST(PaletteDispatch, AddedSecuritiesLandOnTheFocusedPaneOrANewTabWithoutThePage) {
  PdWorld w(false);
  std::vector<core::ChartWorkspace> saves;
  // The one slot this test fills by itself. It keeps every saved workspace in full, so the number
  // of saves and their content can both be compared with the state.
  w.s.shared->callbacks.jobs.workspaces.save_workspace = pd_slot<void(const core::ChartWorkspace&)>(
      [&saves](const core::ChartWorkspace& ws) { saves.push_back(ws); });
  const auto ticker = [](std::string t) { return core::PaneSubject{core::PaneSubject::Kind::Ticker, t}; };
  const core::WorkspaceId id("w1");
  core::ChartWorkspace ws;
  ws.id = id;
  ws.name = "Mine";
  // Two panes with the selection on the second, and a security on the first alone: a command that
  // fell back to pane 0 would change AAPL's list and be caught below.
  ws.panes = {core::Pane{}, core::Pane{}};
  ws.panes[0].symbols = {ticker("AAPL")};
  w.s.chart.workspaces.set({{id, ws}});
  w.s.chart.workspace_list.set({{id, ws.name, {}}});
  w.s.chart.current_workspace.set(id);
  w.s.chart.pane_selections.set({{id, state::single_pane(1)}});
  // Looks the workspace up again on each call and returns a copy of the symbols, so the value is
  // current after a command and a later change cannot alter one already taken.
  const auto pane = [&](size_t i) { return w.s.chart.workspaces.get_untracked().at(id).panes[i].symbols; };

  // The view moves from the overview to the chart, pane 1 goes from empty to MSFT, pane 0 keeps
  // AAPL, and the one save already contains the new symbol, so the state is changed before it is
  // saved.
  w.run(k::ChartAddSymbol{ticker("MSFT")});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
  EXPECT_EQ(pane(1), std::vector<core::PaneSubject>{ticker("MSFT")}) << "the focused pane, not the first";
  EXPECT_EQ(pane(0), std::vector<core::PaneSubject>{ticker("AAPL")});
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].panes[1].symbols, pane(1));

  (void)app::testing::drain_toasts();
  // The same security again. The earlier toasts were drained just above, so the single toast
  // counted below belongs to this command.
  w.run(k::ChartAddSymbol{ticker("MSFT")});
  EXPECT_EQ(pane(1).size(), 1u) << "no duplicate";
  EXPECT_EQ(saves.size(), 1u) << "nothing changed, nothing saved";
  const auto said = app::testing::drain_toasts();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].title, "MSFT is already on this pane");

  // A new tab means a new workspace with its own id, which becomes the current one. It has one
  // pane, takes its name from the ticker, and brings the list from one entry to two and the saves
  // from one to two.
  w.run(k::ChartOpenInNewTab{ticker("NVDA")});
  const auto shown = w.s.chart.current_workspace.get_untracked();
  // Has to be an ASSERT: the next line dereferences `shown` and looks it up, and a tab equal to
  // the first one would make the later checks compare the wrong workspace.
  ASSERT_TRUE(shown && *shown != id);
  const core::ChartWorkspace opened = w.s.chart.workspaces.get_untracked().at(*shown);
  ASSERT_EQ(opened.panes.size(), 1u);
  EXPECT_EQ(opened.panes[0].symbols, std::vector<core::PaneSubject>{ticker("NVDA")});
  EXPECT_EQ(opened.name, "NVDA");
  EXPECT_EQ(w.s.chart.workspace_list.get_untracked().size(), 2u);
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[1], opened);
  EXPECT_EQ(pane(1), std::vector<core::PaneSubject>{ticker("MSFT")}) << "the first tab as it was";

  // The page made now starts from these workspaces: nothing waited on it.
  const chart::ChartPageState page = w.scope.run([&] { return chart::make_page_state(w.s); });
  // The page's own signals match the window's: the new tab is current, and the first workspace
  // still has MSFT on its second pane.
  EXPECT_EQ(page.current_workspace_id.get_untracked(), shown);
  EXPECT_EQ(page.open_workspaces.get_untracked().at(id).panes[1].symbols, pane(1));
}

// A marker toggle from the palette says what it did to the chart in front; a toggle that
// changed nothing says nothing.
TEST(PaletteDispatch, AMarkerToggleSaysWhatItDidToTheChart) {
  PdWorld w;
  const core::WorkspaceId id("w1");
  core::ChartWorkspace ws;
  ws.id = id;
  ws.panes.push_back(core::Pane{});
  w.s.chart.workspaces.set({{id, ws}});
  w.s.chart.current_workspace.set(id);
  // The chart's own switch, as the page installs it: the front pane's dividends flip.
  w.s.shared->callbacks.pages.chart_toggle_event_layer =
      pd_slot<void(state::ChartEventLayer)>([&w, id](state::ChartEventLayer) {
        // Flips the flag on each call, which gives `dispatch` a real difference to report. The
        // layer passed in is ignored, since this part of the test sends Dividends alone.
        w.s.chart.workspaces.update([&](auto& all) { all[id].panes[0].events.dividends ^= true; });
      });
  // A new pane starts with dividend markers on. The first flip turns them off and is told as
  // "hidden", the second turns them on and is told as "shown", so the wording follows the state
  // after the hook ran, not before it.
  w.run(k::ChartToggleMarker{MarkerKind::Dividends});
  w.run(k::ChartToggleMarker{MarkerKind::Dividends});
  std::vector<std::string> said;
  for (const auto& t : app::testing::drain_toasts()) said.push_back(t.title);
  EXPECT_EQ(said, (std::vector<std::string>{"Dividend markers hidden on the chart",
                                            "Dividend markers shown on the chart"}));
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart) << "the chart is in view";

  // This hook leaves the workspace as it is. With no difference between before and after there is
  // nothing to tell, so the toast cannot depend merely on the hook having been called.
  w.s.shared->callbacks.pages.chart_toggle_event_layer =
      pd_slot<void(state::ChartEventLayer)>([](state::ChartEventLayer) {});
  w.run(k::ChartToggleMarker{MarkerKind::Trades});
  EXPECT_TRUE(app::testing::drain_toasts().empty());
}

// Run from another page, a chart command changes the chart in front and shows it.
TEST(PaletteDispatch, AChartCommandFromAnotherPageShowsTheChartItChanged) {
  PdWorld w;
  // The recorder does not touch the view, so the move from the overview to the chart is the work
  // of `dispatch` itself.
  w.run(k::ChartSetType{});
  EXPECT_EQ(w.calls, std::vector<std::string>{"set_type"});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
}

// An effect that runs when the view changes sees the state exactly as a page would on opening.
// Were the view written first, the effect would note the old subject, and a check made after the
// command could not tell the difference.
TEST(PaletteDispatch, OpenSecurityWritesItsSubjectBeforeThePage) {
  PdWorld w;
  w.s.subject.security_extra_selection.set({"MSFT"});
  std::vector<std::string> seen;
  w.scope.run([&] {
    // Only `current_view` is read with `get`, which makes it the one signal the effect follows.
    // The others are read untracked; if they were followed, their own changes could rerun the
    // effect and add entries to `seen`.
    reactive::create_effect([&] {
      if (w.s.nav.current_view.get() != View::Security) return;
      const auto open = w.s.subject.open_security.get_untracked();
      // One text holds symbol, number of extra securities and return page. A missing symbol would
      // read "-", and a missing return page the number of Tags, a page this test does not visit,
      // so neither can be mistaken for the expected value.
      seen.push_back(std::string(open ? open->symbol : "-") + "|" +
                     std::to_string(w.s.subject.security_extra_selection.get_untracked().size()) + "|" +
                     std::to_string(static_cast<int>(
                         w.s.nav.security_return_view.get_untracked().value_or(View::Tags))));
    });
  });
  w.s.nav.current_view.set(View::Holdings);
  // Opened from Holdings, the effect notes "AAPL|0|" and the number of Holdings: the subject is
  // written, the MSFT set up as extra selection is cleared, and the way back is known, all before
  // the page changes.
  w.run(k::OpenSecurity{"AAPL", "Apple", "s1"});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "AAPL|0|" + std::to_string(static_cast<int>(View::Holdings)));
  // From the security page itself the way back stays the earlier one.
  w.run(k::OpenSecurity{"MSFT", "Microsoft", std::nullopt});
  // The second security is opened while the security page is in front. Recording that page as the
  // return page would make going back lead to itself, so Holdings has to stay.
  EXPECT_EQ(w.s.nav.security_return_view.get_untracked(), View::Holdings);
  EXPECT_EQ(w.s.subject.open_security.get_untracked()->symbol, "MSFT");
}

// Opening a security or a tag remembers the page it was opened from, unless that is the very page
// being opened. The two halves cover a page with nothing remembered yet and one with an earlier
// page to keep.
TEST(PaletteDispatch, ReturnPagesFromTheirOwnPage) {
  PdWorld w;
  // The view is set directly, so no return page has been recorded. Opening a security from here
  // falls back to the overview.
  w.s.nav.current_view.set(View::Security);
  w.run(k::OpenSecurity{"AAPL", "Apple", std::nullopt});
  EXPECT_EQ(w.s.nav.security_return_view.get_untracked(), View::Overview);

  w.s.nav.current_view.set(View::Notes);
  // The first tag is opened from Notes and records Notes. The second is opened from the tag page
  // and changes the selected tag but not the recorded page.
  w.run(k::OpenTag{core::TagId("t1")});
  w.run(k::OpenTag{core::TagId("t2")});
  EXPECT_EQ(w.s.nav.previous_view.get_untracked(), View::Notes);
  EXPECT_EQ(w.s.subject.selected_tag.get_untracked(), core::TagId("t2"));
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Tag);
}

// Going back moves the current page onto the forward history and takes the last page of the back
// history; going forward does the reverse. With nothing to go back to, neither history nor view
// may change.
TEST(PaletteDispatch, HistoryStepsAndAnEmptyBackStack) {
  PdWorld w;
  w.run(k::NavigateBack{});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Overview);
  // The current page must not be pushed when there is no step to take, or a later forward would
  // lead to the page already shown. The step flag must not be left on either.
  EXPECT_TRUE(w.s.nav.forward_history.get_untracked().empty());
  EXPECT_FALSE(w.s.nav.history_step.get_untracked());

  // With Holdings behind and Chart in front, going back shows Holdings and leaves Chart as the one
  // forward entry; going forward then shows Chart again.
  w.s.nav.back_history.set({View::Holdings});
  w.s.nav.current_view.set(View::Chart);
  w.run(k::NavigateBack{});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings);
  EXPECT_EQ(w.s.nav.forward_history.get_untracked(), std::vector<View>{View::Chart});
  w.run(k::NavigateForward{});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
}

// Some commands raise a flag and stay on the page, others go to the page that flag belongs to. The
// window starts this test on Holdings so that staying can be told from a move to the overview.
TEST(PaletteDispatch, PageFlagsAndTheirPages) {
  PdWorld w;
  w.s.nav.current_view.set(View::Holdings);
  // The account form and the theme picker can open over any page, so after both commands Holdings
  // is still in front with the two requests set.
  w.run(k::AddAccount{});
  w.run(k::OpenThemePicker{});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings);
  EXPECT_EQ(w.s.flows.account_form_request.get_untracked(), state::AccountFormRequest::NewFromCommand);
  EXPECT_TRUE(w.s.prefs.theme_picker_open.get_untracked());

  w.run(k::OverviewAddWidget{});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Overview);
  EXPECT_TRUE(w.s.layout.widget_gallery_open.get_untracked());

  w.s.flows.show_last_import.set(true);  // the last import was shown before
  // A request from the palette clears the flag set above, so the review page does not open on the
  // last import again.
  w.run(k::OpenImportReview{});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::ImportReview);
  EXPECT_FALSE(w.s.flows.show_last_import.get_untracked());

  w.run(k::OpenTagSettings{});
  EXPECT_EQ(w.s.nav.settings_section.get_untracked(), std::optional<std::string>("Tags"));
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Settings);

  w.run(k::ChartDrawTool{core::keymap::DrawTool::Rect});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
  // The tool is stored as its enum number plus one: a `Rect` numbered n is held as n + 1. Code
  // that turns the signal back into a `DrawTool` has to subtract the one again.
  EXPECT_EQ(w.s.chart.drawing_tool.get_untracked(), static_cast<uint8_t>(core::keymap::DrawTool::Rect) + 1);
}

// The menu bar's own items, reached from the palette, do what the menu does: the window's
// actions and the web site go through the window's slots, the rest through the same keys.
TEST(PaletteDispatch, TheMenusOwnItemsDoWhatTheMenuDoes) {
  PdWorld w;
  state::PageSlots& p = w.s.shared->callbacks.pages;
  // These assignments replace whatever the constructor put in the slots. Window actions are noted
  // by enum number, which is why Quit is expected as "window:2" and Minimize as "window:0".
  p.window_action = pd_slot<void(state::WindowAction)>(
      [&](state::WindowAction a) { w.calls.push_back("window:" + std::to_string(static_cast<int>(a))); });
  p.open_address = pd_slot<void(const std::string&)>([&](const std::string& a) { w.calls.push_back(a); });
  p.start_update_check = pd_slot<void(const state::AppState&)>(
      [&](const state::AppState&) { w.calls.push_back("update_check"); });
  p.export_transactions_csv = pd_slot<void()>([&] { w.calls.push_back("export_csv"); });
  w.run(k::RunWindowAction{state::WindowAction::Quit});
  w.run(k::RunWindowAction{state::WindowAction::Minimize});
  w.run(k::OpenAddress{"https://example.org/guides"});
  w.run(k::CheckForUpdates{});
  w.run(k::ExportTransactionsCsv{});
  // The five commands give five entries in the order they were run; the address reaches its slot
  // unchanged.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"window:2", "window:0", "https://example.org/guides",
                                               "update_check", "export_csv"}));
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Settings);
  EXPECT_EQ(w.s.nav.settings_section.get_untracked(), std::optional<std::string>("About"));

  // Compared with the value from before the command, so the check holds whether a new window
  // starts with the sidebar shown or hidden.
  const bool sidebar = w.s.nav.sidebar_visible.get_untracked();
  w.run(k::ToggleSidebar{});
  EXPECT_NE(w.s.nav.sidebar_visible.get_untracked(), sidebar);
  w.run(k::ToggleActivityLog{});
  EXPECT_TRUE(w.s.status.activity_log_open.get_untracked());
  w.run(k::SaveHoldingsView{});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings);
  EXPECT_TRUE(w.s.holdings.save_view_dialog_open.get_untracked());

  // The symbol search takes the palette's place, and stays open when asked twice.
  w.s.nav.palette_open.set(true);
  // Run twice because a toggle would also pass the first time; the second run would then close the
  // search again.
  w.run(k::OpenSymbolSearch{});
  w.run(k::OpenSymbolSearch{});
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
  EXPECT_TRUE(w.s.nav.symbol_palette_open.get_untracked());
}

// Two commands reach the same panel with different rules. One flips it, so a pair of runs ends
// closed; the other sets it, so a pair of runs ends open.
TEST(PaletteDispatch, InspectorPanelTogglesButOpenIndicatorsNeverCloses) {
  PdWorld w;
  w.run(k::ChartToggleIndicatorPanel{});
  EXPECT_TRUE(w.s.chart.inspector_open.get_untracked());
  w.run(k::ChartToggleIndicatorPanel{});
  EXPECT_FALSE(w.s.chart.inspector_open.get_untracked());
  w.run(k::ChartOpenIndicators{});
  w.run(k::ChartOpenIndicators{});
  EXPECT_TRUE(w.s.chart.inspector_open.get_untracked());
  // The panel is open already, so this has to change the tab without closing it.
  w.run(k::ChartOpenInspectorTab{state::InspectorTab::Events});
  EXPECT_TRUE(w.s.chart.inspector_open.get_untracked());
  EXPECT_EQ(w.s.chart.inspector_tab.get_untracked(), state::InspectorTab::Events);
}

// Gives each test an empty folder for user.toml. The name contains the fixture's address, which
// keeps fixtures that exist at the same time in one process apart. An address can come up again in
// another run, so leftovers under that name are removed first. A world has no folder by itself: a
// test has to assign `root` to it.
struct BaseCurrency : ::testing::Test {
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("vek-palette-base-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

// The code in the file must be GBX itself, not the pound it is a part of. The folder starts empty,
// so the line found was written by this command. Toasts are allowed, but none of the Error kind.
TEST_F(BaseCurrency, PenceIsWrittenAsGbx) {
  PdWorld w;
  w.folder = root;
  w.run(k::SetBaseCurrency{core::Currency::GBX});
  std::ifstream in(root / "user.toml");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("base_currency = \"GBX\""), std::string::npos) << text.str();
  for (const toast::Toast& t : app::testing::drain_toasts()) EXPECT_NE(t.kind, toast::ToastKind::Error);
}

// A setting the palette changes says what it changed, and the toast's Undo puts it back: the
// base currency in the window and in user.toml, a metric list in its order.
TEST_F(BaseCurrency, APaletteSettingChangeSaysWhatItChangedAndUndoPutsItBack) {
  PdWorld w;
  w.folder = root;
  // The currency the running window sees, read through the layered config in memory. A missing
  // value becomes an empty text, which then fails the comparison instead of dereferencing nothing.
  const auto live = [&] {
    return w.s.prefs.config.with_untracked([](const core::config::LayeredConfig& layers) {
      auto read = core::config::get_string(layers, "general.base_currency");
      return read.get() ? *read.get() : std::string();
    });
  };
  // Opens the file anew on each call, so it shows what is on disk at that moment. A file that does
  // not exist reads as an empty text.
  const auto stored = [&] {
    std::ifstream in(root / "user.toml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  // The rest depends on this start: choosing PHP is a change only if another currency was set, and
  // the toast's body names USD as the one before.
  ASSERT_EQ(w.s.portfolio.base_currency.get_untracked(), core::Currency::USD);
  w.run(k::SetBaseCurrency{core::Currency::PHP});
  EXPECT_EQ(live(), "PHP");
  auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Base currency set to PHP");
  EXPECT_EQ(toasts[0].body, std::optional<std::string>("It was USD \u00b7 US dollar."));
  EXPECT_EQ(toasts[0].action, toast::ToastAction::Undo);
  // Two checks in one: that the toast carries an undo, and that the function in it is not empty.
  // Calling an empty std::function throws.
  ASSERT_TRUE(toasts[0].undo && *toasts[0].undo);
  // The undo runs in the world's scope, as the commands do. It has to restore the value in memory
  // and in the file, and tell nothing of its own.
  w.scope.run([&] { (*toasts[0].undo)(); });
  EXPECT_EQ(live(), "USD");
  EXPECT_NE(stored().find("base_currency = \"USD\""), std::string::npos) << stored();
  EXPECT_TRUE(app::testing::drain_toasts().empty()) << "the undo is quiet";
  // USD is already back in force through the undo, so this command sets what is set and must stay
  // quiet.
  w.run(k::SetBaseCurrency{core::Currency::USD});
  EXPECT_TRUE(app::testing::drain_toasts().empty()) << "no change, nothing to tell";

  // A metric hidden, then the surface reset: each undo restores the list as it was.
  const app::catalog::CatalogSurface overview = app::catalog::holdings_metric_options();
  // A list of three visible metrics with ids from the catalog, because the toast titles below are
  // built from the catalog's labels.
  std::vector<data::config::MetricPref> list;
  for (size_t i = 0; i < 3; ++i) list.push_back({overview.items[i].id, true, false});
  w.s.layout.overview_metric_prefs.set(list);
  w.run(k::ToggleUiPref{"overview.metrics", overview.items[0].id});
  toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, overview.items[0].label + " hidden");
  EXPECT_EQ(toasts[0].body, std::optional<std::string>("Overview metrics"));
  w.run(k::ToggleUiPref{"overview.metrics", overview.items[0].id});
  auto shown = app::testing::drain_toasts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, overview.items[0].label + " shown");
  // Hiding keeps the place and showing moves to the end: from 0, 1, 2 the first command gives
  // hidden 0, 1, 2 and the second gives 1, 2, 0. All three are visible again but the order is not
  // the first one.
  EXPECT_NE(w.s.layout.overview_metric_prefs.get_untracked(), list) << "shown again at the end";
  // The newest undo runs first. It brings back hidden 0, 1, 2, the list the first command left,
  // and only then does the older undo fit. An undo whose list has changed since puts nothing back,
  // so the other order would not reach the start.
  w.scope.run([&] { (*shown[0].undo)(); });
  w.scope.run([&] { (*toasts[0].undo)(); });
  EXPECT_EQ(w.s.layout.overview_metric_prefs.get_untracked(), list) << "back in its place";

  // The reset replaces the three-entry list with a different one, and a single undo restores all
  // of it, order included.
  w.run(k::ResetUiPrefs{"overview.metrics"});
  toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Overview metrics reset");
  EXPECT_NE(w.s.layout.overview_metric_prefs.get_untracked(), list);
  w.scope.run([&] { (*toasts[0].undo)(); });
  EXPECT_EQ(w.s.layout.overview_metric_prefs.get_untracked(), list);
}

// The toasts as the window shows them, over a world on a fake clock; the context goes with it.
struct ShownToasts {
  // The entry and motion signals belong to the world's scope, so the world has to outlive this
  // object; the tests declare it after the world, which makes it go first. The scheduler and clock
  // are already there when `install` uses them, since member initializers run before the
  // constructor's body whatever the order in the text.
  explicit ShownToasts(PdWorld& world) : w(world) {
    w.scope.run([&] {
      entries = reactive::create_signal(std::vector<toast::ToastEntry>{});
      motion = reactive::create_signal(animation::MotionPrefs{});
    });
    ui_context::install({motion, std::nullopt, scheduler, clock});
  }
  // The context is installed for the whole process, so it is taken out again at the end of the
  // test. This is also why copying is deleted: a copy would uninstall it a second time.
  ~ShownToasts() { ui_context::uninstall(); }
  ShownToasts(const ShownToasts&) = delete;
  ShownToasts& operator=(const ShownToasts&) = delete;
  // Moves what is waiting in the global toast queue into `entries`. Nothing here does that by
  // itself, so a test calls it after each command, as if the window had updated between the two
  // changes.
  void shown() { toast::sync_queue(entries, *app::testing::global_toasts(), w.scope); }

  PdWorld& w;
  std::shared_ptr<app::testing::FakeScheduler> scheduler = std::make_shared<app::testing::FakeScheduler>();
  // A separate clock from the world's own; the toasts are timed by this one while commands read
  // the other.
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  toast::EntryList entries;
  reactive::Signal<animation::MotionPrefs> motion;
};

// Two base currency changes in a row: the newer toast takes the older one's place, so once it
// is closed no Undo is left that would put back the currency from before the first change.
TEST_F(BaseCurrency, ANewerChangeLeavesNoOlderUndoBehindIt) {
  panic_hook::set_main_thread();
  PdWorld w;
  w.folder = root;
  ShownToasts toasts_of(w);
  toast::EntryList& entries = toasts_of.entries;
  const auto shown = [&] { toasts_of.shown(); };

  // From USD to EUR, shown, then from EUR to GBP, shown. The first toast's undo would restore USD
  // and the second's EUR.
  w.run(k::SetBaseCurrency{core::Currency::EUR});
  shown();
  w.run(k::SetBaseCurrency{core::Currency::GBP});
  shown();
  const std::optional<uint64_t> front = toast::front_toast(entries.get_untracked());
  ASSERT_TRUE(front);
  w.scope.run([&] { toast::dismiss(entries, *front); });
  // Closing the newer toast must not uncover the first one. False means there was no action to
  // run, and the config read below confirms that GBP is still set.
  w.scope.run([&] { EXPECT_FALSE(toast::run_front_action(entries, nullptr)) << "no older Undo shows"; });
  w.s.prefs.config.with_untracked([](const core::config::LayeredConfig& layers) {
    auto read = core::config::get_string(layers, "general.base_currency");
    EXPECT_EQ(read.get() ? *read.get() : std::string(), "GBP");
  });
}

// Two changes of one metric list: the newer toast takes the older one's place, whose Undo
// would put back the list from before both; an Undo left over once the list changed another
// way puts nothing back and says so.
TEST_F(BaseCurrency, AMetricListUndoIsOnlyEverTheLatestChangesOwn) {
  panic_hook::set_main_thread();
  PdWorld w;
  w.folder = root;
  ShownToasts toasts_of(w);
  toast::EntryList& entries = toasts_of.entries;
  const auto shown = [&] { toasts_of.shown(); };
  // Counts by each entry's `visible` signal and not by the length of the list, since an entry can
  // be in the list without being visible.
  const auto visible = [&] {
    size_t n = 0;
    for (const toast::ToastEntry& e : entries.get_untracked())
      if (e.visible.get_untracked()) ++n;
    return n;
  };

  const app::catalog::CatalogSurface overview = app::catalog::holdings_metric_options();
  std::vector<data::config::MetricPref> list;
  for (size_t i = 0; i < 3; ++i) list.push_back({overview.items[i].id, true, false});
  w.s.layout.overview_metric_prefs.set(list);
  w.run(k::ToggleUiPref{"overview.metrics", overview.items[0].id});
  shown();
  // Taken between the two changes: metric 0 hidden, 1 and 2 shown. This is the list the second
  // change's undo has to arrive at, as opposed to the one with all three shown.
  const std::vector<data::config::MetricPref> one_hidden = w.s.layout.overview_metric_prefs.get_untracked();
  w.run(k::ToggleUiPref{"overview.metrics", overview.items[1].id});
  shown();
  EXPECT_EQ(visible(), 1u) << "the first change's Undo is gone";
  // Runs the undo through the shown toast, as its button would, and not through the function held
  // in the queue. True says that an action was found and run.
  w.scope.run([&] { EXPECT_TRUE(toast::run_front_action(entries, nullptr)); });
  EXPECT_EQ(w.s.layout.overview_metric_prefs.get_untracked(), one_hidden) << "the second change alone undone";

  // An Undo whose list was changed another way (the customize dialog, say) since it was told.
  w.run(k::ToggleUiPref{"overview.metrics", overview.items[2].id});
  // Drained straight from the queue without being shown, so the test holds the undo itself and can
  // run it after the list has moved on.
  auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  ASSERT_TRUE(toasts[0].undo && *toasts[0].undo);
  // Sets the list directly, without a command, so no new toast takes over the old one. The list
  // now differs from the one the last command left, and by that the undo knows it is out of date;
  // running it anyway would overwrite this change.
  w.s.layout.overview_metric_prefs.set(list);
  w.scope.run([&] { (*toasts[0].undo)(); });
  EXPECT_EQ(w.s.layout.overview_metric_prefs.get_untracked(), list) << "nothing put back";
  toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Nothing undone");
  EXPECT_EQ(toasts[0].body, std::optional<std::string>("Overview metrics changed again since."));
}

// With the window's config writer, the file is written where the writer runs it, in the
// order asked, and the window reads the new currency at once; a failure there still says so.
TEST_F(BaseCurrency, TheFileIsWrittenThroughTheWindowsConfigWriter) {
  PdWorld w;
  w.folder = root;
  std::vector<std::function<void()>> posted;
  // Keeps the writes instead of running them, so the test decides when the file is touched. Both
  // `posted` and the world must still exist when a stored write is run.
  w.s.shared->config_writes = [&](std::function<void()> write) { posted.push_back(std::move(write)); };
  const auto stored = [&] {
    std::ifstream in(root / "user.toml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  w.run(k::SetBaseCurrency{core::Currency::EUR});
  w.run(k::SetBaseCurrency{core::Currency::CAD});
  // Read before any stored write has run: the window has CAD at once, whatever the file says.
  EXPECT_EQ(w.s.prefs.config.with_untracked([](const core::config::LayeredConfig& layers) {
    auto read = core::config::get_string(layers, "general.base_currency");
    return read.get() ? *read.get() : std::string();
  }),
            "CAD");
  // One write for each command; the second does not replace the first.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(stored(), "") << "nothing written on the window's thread";
  // Run in the order they were posted, EUR and then CAD, so the file ends with the currency the
  // window shows. The other way round it would end with EUR.
  for (auto& write : posted) write();
  EXPECT_NE(stored().find("base_currency = \"CAD\""), std::string::npos) << stored();
  // Drops the toasts of the two changes, which would otherwise be mixed with those of the failing
  // write below.
  app::testing::drain_toasts();

  std::ofstream(root / "blocked") << "x";
  // "blocked" is a regular file, so no folder can be made beneath it and the write has to fail.
  w.folder = root / "blocked" / "config";
  posted.clear();
  w.run(k::SetBaseCurrency{core::Currency::GBP});
  ASSERT_EQ(posted.size(), 1u);
  // The capture starts after the command and before the write, so the one line counted comes from
  // running the write.
  vek::log::Capture logs;
  posted[0]();
  EXPECT_EQ(logs.count("failed to persist base currency: "), 1u);
  const auto toasts = app::testing::drain_toasts();
  ASSERT_FALSE(toasts.empty());
  // The change is told when the command runs and the failure only when the write does, so the
  // failure is the last toast here. Without a config writer the order is the reverse.
  EXPECT_EQ(toasts.back().title, "Couldn't save base currency");
}

TEST_F(BaseCurrency, AnUnwritableFolderKeepsTheChangeForTheRunAndSaysSoOnce) {
  // A file where the folder should be: no user.toml can be written under it.
  std::ofstream(root / "blocked") << "x";
  PdWorld w;
  w.folder = root / "blocked" / "config";
  // There is no config writer in this world, so the write happens within the command; the capture
  // has to exist before it.
  vek::log::Capture logs;
  w.run(k::SetBaseCurrency{core::Currency::EUR});
  const std::string live = w.s.prefs.config.with_untracked([](const core::config::LayeredConfig& layers) {
    auto read = core::config::get_string(layers, "general.base_currency");
    return read.get() ? *read.get() : std::string();
  });
  // The failed write does not take the change back: the window goes on with EUR although no file
  // holds it.
  EXPECT_EQ(live, "EUR");
  EXPECT_EQ(logs.count("failed to persist base currency: "), 1u);
  const auto toasts = app::testing::drain_toasts();
  // The write fails inside the command and is told first; the toast for the change follows, and
  // its Undo is still offered because the currency did change.
  ASSERT_EQ(toasts.size(), 2u) << "the failure, then the change with its Undo";
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Error);
  EXPECT_EQ(toasts[0].title, "Couldn't save base currency");
  EXPECT_EQ(toasts[1].action, toast::ToastAction::Undo);
}

// The palette adds a moving average with window "20". Whether a pane has it already depends on the
// parameters and not on the kind alone: a pane with "20" refuses it, a pane with "50" ends up with
// two.
TEST(PaletteDispatch, PaneIndicatorEdits) {
  PdWorld w;
  w.set_pane({pd_sma("20")});
  w.run(k::ChartAddIndicator{core::IndicatorKind::Sma});
  const auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Indicator already on this pane");
  EXPECT_TRUE(w.calls.empty());

  w.set_pane({pd_sma("50")});
  w.run(k::ChartAddIndicator{core::IndicatorKind::Sma});
  ASSERT_EQ(w.indicators.size(), 2u);
  // The new one goes to the end, behind the "50" that was there.
  EXPECT_EQ(w.indicators[1].params.at("window"), "20");

  w.calls.clear();
  w.set_pane({pd_sma("20")});
  w.run(k::ChartRemoveIndicator{1});  // equal to the length
  EXPECT_TRUE(w.calls.empty());
  // Index 0 is the single entry, so the hook gets an empty list. The index of 1 just before was
  // out of range and did not reach the hook at all.
  w.run(k::ChartRemoveIndicator{0});
  EXPECT_EQ(w.calls, std::vector<std::string>{"indicators:0"});
}

// Drawings are removed by id, and the hook receives the list that remains. An id not on the pane
// leaves the list as it is, so the hook is not called.
TEST(PaletteDispatch, PaneDrawingEdits) {
  PdWorld w;
  w.set_pane({}, {pd_drawing("d1"), pd_drawing("d2")});
  w.run(k::ChartRemoveDrawing{core::DrawingId("nope")});
  EXPECT_TRUE(w.calls.empty());
  w.run(k::ChartRemoveDrawing{core::DrawingId("d1")});
  EXPECT_EQ(w.calls, std::vector<std::string>{"drawings:1"});

  w.calls.clear();
  // Both drawings are still in the context, because the recorder did not change it; d2 can be
  // selected without another `set_pane`.
  w.run(k::ChartSelectDrawing{core::DrawingId("d2")});
  const auto selection = w.s.chart.drawing_selection.get_untracked();
  // The selection is stored by workspace and pane index together, so the same index in another
  // workspace has its own set.
  EXPECT_EQ(selection.at({core::WorkspaceId("w1"), 0}), std::set<core::DrawingId>{core::DrawingId("d2")});

  // No focused pane: nothing changes.
  PdWorld bare;
  bare.run(k::ChartSelectDrawing{core::DrawingId("d2")});
  EXPECT_TRUE(bare.calls.empty());
  EXPECT_TRUE(bare.s.chart.drawing_selection.get_untracked().empty());
}

TEST(PaletteDispatch, WorkspaceCommands) {
  PdWorld w;
  // With no workspace open there is nothing to save, and the file hook must not be called.
  w.run(k::SaveWorkspace{});
  EXPECT_TRUE(w.calls.empty());
  w.run(k::SwitchWorkspace{core::WorkspaceId("")});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Overview);
  // Makes a workspace, sets it as the current one and shows the chart, with no chart page built.
  // The save that did nothing above then has something to work on and offers a file name made for
  // an unnamed workspace.
  w.run(k::NewWorkspace{});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
  ASSERT_TRUE(w.s.chart.current_workspace.get_untracked().has_value());
  w.run(k::SaveWorkspace{});
  EXPECT_EQ(w.calls, std::vector<std::string>{"save_workspace:unnamed-workspace.toml"});
}

// Tag commands are turned into mutations and handed to one hook, in the order given. Deleting a
// tag is different: it sets a confirmation and leaves the deletion for later.
TEST(PaletteDispatch, TagMutationsAndDeleteConfirmation) {
  PdWorld w;
  // The first field says how to read the second: true makes "Energy" the name of a tag to create,
  // false makes "t1" the id of an existing one. The first becomes `CreateAndTag`, the second
  // `ToggleMember`.
  w.run(k::AddSecurityToTag{true, "Energy", "s1", "XOM"});
  w.run(k::AddSecurityToTag{false, "t1", "s1", "XOM"});
  w.run(k::RemoveSecurityFromTag{"s1", "XOM", core::TagId("t1")});
  w.run(k::CreateTag{"Growth"});
  ASSERT_EQ(w.mutations.size(), 4u);
  const auto* made = std::get_if<state::tag_edit::CreateAndTag>(&w.mutations[0]);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "Energy");
  // `std::get` throws when the variant holds another kind, so this line checks the kind of
  // mutation as well as its tag id.
  EXPECT_EQ(std::get<state::tag_edit::ToggleMember>(w.mutations[1]).tag_id, core::TagId("t1"));
  // Removal travels as the same `ToggleMember` as adding to an existing tag.
  EXPECT_TRUE(std::holds_alternative<state::tag_edit::ToggleMember>(w.mutations[2]));
  EXPECT_FALSE(std::get<state::tag_edit::Create>(w.mutations[3]).color.has_value());

  w.run(k::DeleteTag{core::TagId("t9"), "Empty"});
  EXPECT_EQ(w.s.nav.delete_tag_confirmation.get_untracked(),
            (state::DeleteTagConfirmation{core::TagId("t9"), "Empty", 0}));
}

// The target depends on the page in front: the open security on the security page, a row on
// Holdings. Without a security to offer, the picker stays closed and a toast gives the reason.
TEST(PaletteDispatch, TagPickerTargets) {
  PdWorld w;
  // A security page opened from a search result: the portfolio holds no such security.
  w.s.nav.current_view.set(View::Security);
  w.s.subject.open_security.set(state::RecentSecurity{"ZZZZ", "Unknown", std::nullopt});
  w.run(k::OpenTagPicker{});
  auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "No security selected");
  EXPECT_FALSE(w.s.nav.tag_picker_target.get_untracked().has_value());
  // While toasts are held back (a demo load), the same request says nothing.
  toast::set_suppressed(true);
  w.run(k::OpenTagPicker{});
  // The flag is not part of a world, so it has to be turned off again before the checks that
  // follow. The queue being empty after that shows that the message was dropped and not merely
  // delayed.
  toast::set_suppressed(false);
  EXPECT_TRUE(app::testing::drain_toasts().empty());
  EXPECT_FALSE(w.s.nav.tag_picker_target.get_untracked().has_value());

  // Opened by the symbol of a security the portfolio holds: the picker opens for it.
  core::Security held;
  held.id = core::SecurityId("sec-aapl");
  held.ticker = "AAPL";
  held.name = "Apple";
  // The open security carries a symbol but no id. With AAPL now in the portfolio the symbol leads
  // to "sec-aapl", and that id is what the picker gets.
  w.s.portfolio.securities.set({held});
  w.s.subject.open_security.set(state::RecentSecurity{"AAPL", "Apple", std::nullopt});
  w.run(k::OpenTagPicker{});
  ASSERT_TRUE(w.s.nav.tag_picker_target.get_untracked().has_value());
  EXPECT_EQ(w.s.nav.tag_picker_target.get_untracked()->security_id, "sec-aapl");
  EXPECT_TRUE(app::testing::drain_toasts().empty());
  // Cleared so that the target found next can only come from the Holdings page.
  w.s.nav.tag_picker_target.set(std::nullopt);

  // On Holdings the selected row, else the focused one.
  w.s.nav.current_view.set(View::Holdings);
  w.s.portfolio.holding_rows.set(
      {{"s7", "a1", "Brokerage", "NVDA", "Nvidia"}, {"s8", "a1", "Brokerage", "AMD", {}}});
  // Mind the order: a row key has the account first and then the security, while the rows above
  // list the security first. {"a1", "s8"} is the AMD row, and its missing name becomes an empty
  // text in the target.
  w.s.holdings.focused_row.set(state::HoldingRowKey{"a1", "s8"});
  w.run(k::OpenTagPicker{});
  EXPECT_EQ(w.s.nav.tag_picker_target.get_untracked(), (state::SecurityTarget{"s8", "AMD", ""}));
  // The focus is still on AMD while NVDA is selected, so this shows that the selection goes before
  // the focus.
  w.s.holdings.selected_row.set(state::HoldingRowKey{"a1", "s7"});
  w.run(k::OpenTagPicker{});
  EXPECT_EQ(w.s.nav.tag_picker_target.get_untracked(), (state::SecurityTarget{"s7", "NVDA", "Nvidia"}));
  EXPECT_TRUE(app::testing::drain_toasts().empty());
}

// Makes note "n1" with links to securities S0, S1 and so on, as many as asked. Calling it twice
// with the same number gives equal notes, which lets a test compare against a fresh one.
core::UserEvent pd_note(size_t links) {
  core::UserEvent n;
  n.id = core::UserEventId("n1");
  n.title = "Thesis";
  for (size_t i = 0; i < links; ++i)
    n.links.push_back(core::NoteLink::security(core::SecurityId("S" + std::to_string(i))));
  return n;
}

TEST(PaletteDispatch, LinkNoteLimitAndExistingLink) {
  PdWorld w;
  // The note has 32 links, as many as are allowed. One more is refused, nothing is saved, and the
  // message names the limit.
  w.s.subject.notes.set({pd_note(32)});
  w.run(k::LinkNote{core::UserEventId("n1"), core::NoteLink::portfolio()});
  auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Note not saved");
  EXPECT_NE(toasts[0].body.value_or("").find("32"), std::string::npos) << toasts[0].body.value_or("");
  EXPECT_TRUE(w.saved.empty());

  // A link it has already still saves it, with a new modification time.
  w.run(k::LinkNote{core::UserEventId("n1"), core::NoteLink::security(core::SecurityId("S3"))});
  // S3 is among S0 to S31, so the list does not grow and the limit does not apply: 32 links go in
  // and 32 are saved.
  ASSERT_EQ(w.saved.size(), 1u);
  EXPECT_EQ(w.saved[0].links.size(), 32u);
  // The clock stands still, so the time can be compared exactly. The cast brings the wall time to
  // nanoseconds, the unit it is compared in.
  EXPECT_EQ(w.saved[0].updated_at, std::chrono::time_point_cast<std::chrono::nanoseconds>(w.clock->wall()));
  // The copy saved over is the note as it was listed, without the new modification time, and it
  // comes to the hook in a list of one.
  EXPECT_EQ(w.saved_over, std::vector<std::vector<core::UserEvent>>{{pd_note(32)}}) << "over the listed copy";

  w.run(k::LinkNote{core::UserEventId("gone"), core::NoteLink::portfolio()});
  toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Note not found");
}

// The link of a new note is chosen in steps: the palette's subject first, on whatever page; then
// the open security on the chart; otherwise the portfolio.
TEST(PaletteDispatch, NewNoteLinks) {
  struct Case {
    const char* name;
    View view;
    std::optional<PaletteSubject> subject;
    bool selected_security;
    core::NoteLink expected;
  };
  // "brk.b" has no id and the portfolio does not hold it, so its symbol in capitals is used as the
  // id. "AAPL" is held, so its own id "s1" is used. The last case has a security open as well, but
  // Transactions does not use it and the portfolio is linked.
  const std::vector<Case> cases = {
      {"tag subject on any page", View::Holdings,
       PaletteSubject{PaletteSubject::Tag{core::TagId("t1"), "Energy"}}, false,
       core::NoteLink::tag(core::TagId("t1"))},
      {"security subject by symbol", View::Overview,
       PaletteSubject{PaletteSubject::Security{"brk.b", "Berkshire", std::nullopt}}, false,
       core::NoteLink::security(core::SecurityId("BRK.B"))},
      {"chart with a selected security", View::Chart, std::nullopt, true,
       core::NoteLink::security(core::SecurityId("s1"))},
      {"chart with nothing", View::Chart, std::nullopt, false, core::NoteLink::portfolio()},
      {"security page without one", View::Security, std::nullopt, false, core::NoteLink::portfolio()},
      {"other page", View::Transactions, std::nullopt, true, core::NoteLink::portfolio()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdWorld w;
    core::Security sec;
    sec.id = core::SecurityId("s1");
    sec.ticker = "AAPL";
    // Each case has the same security in the portfolio, so what differs is whether it is open and
    // which page is in front.
    w.s.portfolio.securities.set({sec});
    if (c.selected_security)
      w.s.subject.open_security.set(state::RecentSecurity{"AAPL", "Apple", std::nullopt});
    w.s.nav.current_view.set(c.view);
    PaletteContext ctx;
    ctx.subject = c.subject;
    w.palette.context.set(ctx);
    // Opened first, so the last check can show that the command closes the palette as the note
    // editor is requested.
    w.s.nav.palette_open.set(true);
    w.run(k::NewNote{});
    const auto request = w.s.overlays.note_editor_request.get_untracked();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->links, std::vector<core::NoteLink>{c.expected});
    EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
  }
}

// Quick capture opens on the command's links and the local date of the window's clock
// (08:00 UTC on 15 January 2027 is still the 14th ten hours west).
TEST(PaletteDispatch, QuickNoteCarriesItsLinksAndTheLocalDate) {
  ::setenv("TZ", "XST10", 1);
  ::tzset();
  PdWorld w;
  w.s.nav.palette_open.set(true);
  // The zone has to be in place while the command runs, because that is when the date is worked
  // out: 08:00 UTC less ten hours is 22:00 on the day before.
  w.run(k::QuickNote{{core::NoteLink::tag(core::TagId("t1"))}});
  ::unsetenv("TZ");
  ::tzset();
  // The zone variable is removed before this point on purpose. A failing ASSERT leaves the test at
  // once, and the tests after it would otherwise run ten hours west.
  const auto request = w.s.overlays.quick_capture_request.get_untracked();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->links, std::vector<core::NoteLink>{core::NoteLink::tag(core::TagId("t1"))});
  EXPECT_EQ(request->date, core::Date{std::chrono::year{2027} / 1 / 14});
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
}

TEST(PaletteDispatch, ChartNoteOnDateAndOpenNote) {
  PdWorld w;
  PaletteContext ctx;
  // The note's link comes from the pane's symbols, and a portfolio subject becomes the portfolio
  // link in the draft below.
  ctx.pane_symbols = {core::PaneSubject{core::PaneSubject::Kind::Portfolio, ""}};
  w.palette.context.set(ctx);
  const core::Date day{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{5}};
  // A single command has to show the chart, open the inspector, turn it to Events and fill the
  // draft with the given day, since the draft is of use only where it can be seen.
  w.run(k::ChartAddNoteOnDate{day});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
  EXPECT_TRUE(w.s.chart.inspector_open.get_untracked());
  EXPECT_EQ(w.s.chart.inspector_tab.get_untracked(), state::InspectorTab::Events);
  EXPECT_EQ(w.s.chart.note_draft.get_untracked(),
            (state::ChartNoteDraft{core::NoteLink::portfolio(), {}, day, false, std::nullopt}));

  // Sets up a new note that was begun, with a link. Opening an existing note has to clear both the
  // flag and the links, so they do not stay behind the selected note.
  w.s.notes.new_note.set(true);
  w.s.notes.new_note_links.set({core::NoteLink::portfolio()});
  w.run(k::OpenNote{core::UserEventId("n1")});
  EXPECT_FALSE(w.s.notes.new_note.get_untracked());
  EXPECT_TRUE(w.s.notes.new_note_links.get_untracked().empty());
  EXPECT_EQ(w.s.notes.selected_note.get_untracked(), core::UserEventId("n1"));
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Notes);
}

// From a, b, c the first toggle gives hidden a, b, c, and the second gives b, c, a. Code that
// remembers a position from before the metric was shown again would point at another metric.
TEST(PaletteDispatch, UiPrefToggleHidesInPlaceAndShowsAtTheEnd) {
  PdWorld w;
  std::vector<data::config::MetricPref> list(3);
  list[0].id = "a";
  list[1].id = "b";
  list[2].id = "c";
  w.s.layout.overview_metric_prefs.set(list);
  w.run(k::ToggleUiPref{"overview.metrics", "a"});
  auto now = w.s.layout.overview_metric_prefs.get_untracked();
  EXPECT_EQ(now[0].id, "a");
  EXPECT_FALSE(now[0].visible);
  w.run(k::ToggleUiPref{"overview.metrics", "a"});
  now = w.s.layout.overview_metric_prefs.get_untracked();
  EXPECT_EQ(now.back().id, "a");
  EXPECT_TRUE(now.back().visible);
  // This name matches no surface, so the command changes nothing and b stays visible in its place.
  w.run(k::ToggleUiPref{"Overview.Metrics", "b"});  // letter case counts
  EXPECT_EQ(w.s.layout.overview_metric_prefs.get_untracked(), now);
}

TEST(PaletteDispatch, NotAvailableAndConfiguringAPaneIndicator) {
  PdWorld w;
  w.run(k::NotAvailable{"Start Flow"});
  // Run along with the command before it so that the single toast counted below also shows that
  // Cancel says nothing and moves nowhere.
  w.run(k::Cancel{});
  const auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Start Flow");
  EXPECT_EQ(toasts[0].body, std::optional<std::string>("Not available yet."));
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Overview);

  // "Configure Pane Indicator…" does what it says: the chart's Indicators tab opens that
  // indicator's settings, and no "not available" answer comes.
  w.s.chart.inspector_tab.set(state::InspectorTab::Objects);
  // The inspector was put on another tab just above, so finding Indicators afterwards is this
  // command's doing. The 1 is handed on as the position of the indicator to edit.
  w.run(k::ConfigurePaneIndicator{1});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Chart);
  EXPECT_TRUE(w.s.chart.inspector_open.get_untracked());
  EXPECT_EQ(w.s.chart.inspector_tab.get_untracked(), state::InspectorTab::Indicators);
  EXPECT_EQ(w.s.chart.indicator_edit_request.get_untracked(), std::optional<size_t>(1));
  EXPECT_TRUE(app::testing::drain_toasts().empty());
}

}  // namespace
}  // namespace vek::app::palette
