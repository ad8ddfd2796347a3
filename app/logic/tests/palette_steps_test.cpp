/*
 * Checks the palette from its pure row functions up to a running session. The row tests call
 * score_entry and finish_entries directly; the step tests feed step_entries a StepContext built
 * from plain vectors and compare the resulting labels in order. The runtime tests drive run_entry,
 * answer_step and go_back over a real AppState and PaletteSession, with a clock that stands still
 * and a scheduler fired by hand. There the palette context must be set before run_entry, because a
 * flow takes its prefilled answers from it. The capture tests check how capture_context picks the
 * subject, pane and date out of the window state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/palette/context.h"
#include "app/logic/pages/palette/rows.h"
#include "app/logic/pages/palette/runtime.h"
#include "app/logic/pages/palette/steps.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::palette {
namespace {

using V = StepValue;
using K = StepKind;
using state::View;

core::Date ps_date(int y, unsigned m, unsigned d) {
  return core::Date(std::chrono::year(y), std::chrono::month(m), std::chrono::day(d));
}

core::Tag ps_tag(std::string id, std::string name) {
  core::Tag t;
  t.id = core::TagId(std::move(id));
  t.name = std::move(name);
  return t;
}

// The labels of a result list, messages and more rows as their texts.
std::vector<std::string> ps_labels(const PaletteResults& r) {
  std::vector<std::string> out;
  for (const PaletteRow& row : r.rows) {
    if (const auto* c = std::get_if<row::Choice>(&row)) out.push_back(c->label);
    // The prefix keeps a message apart from a choice with the same text, so an expected list also
    // tells which rows can be chosen.
    if (const auto* m = std::get_if<row::Message>(&row)) out.push_back("msg:" + m->text);
  }
  return out;
}

// The choices are the answers given in earlier steps. ConfirmDelete, PickLinkTarget and a rename's
// EnterText look there for the note or tag they work on, so those cases must pass one.
PaletteStep ps_step(StepKind kind, std::vector<StepValue> choices = {}) {
  return PaletteStep{std::move(kind), "crumb", std::move(choices), "", "prompt"};
}

// Queries of one or two letters get fixed scores: 1000 for a title prefix, 300 elsewhere in the
// title, 100 in the keywords. Longer ones go to the fuzzy matcher, where a keyword match counts
// six tenths of its score. Length and positions are counted in scalars, not bytes: "ém" takes
// three bytes but is still a short query with positions 0 and 1. Matches outside the title's head
// or in keywords carry no positions in the short form.
TEST(PaletteRows, ScoreEntryFollowsTheShortAndFuzzyRules) {
  struct Case {
    const char* title;
    const char* keywords;
    const char* query;
    std::optional<int64_t> score;
    std::vector<size_t> positions;
  };
  // Dereferences the result, so pass just pairs that match. The expected numbers come from the
  // matcher itself, so changing kPaletteWeights doesn't break the table; what it pins down is how
  // score_entry combines the scores.
  const auto fuzzy = [](const char* q, const char* t) {
    return *core::fuzzy::aligned_score(q, t, kPaletteWeights);
  };
  const Case cases[] = {
      {"Abc", "", "", 0, {}},
      {"Abc", "", "ab", 1000, {0, 1}},
      {"Abc", "", "bc", 300, {}},
      {"Abc", "fizz", "zz", 100, {}},
      {"Abc", "", "zz", std::nullopt, {}},
      {"abc", "", "AB", 1000, {0, 1}},           // short queries compare lower-cased
      {"abc def", "", "Abc", std::nullopt, {}},  // an upper-case letter makes case count
      {"Abc", "", "Abc", fuzzy("Abc", "Abc"), {0, 1, 2}},
      {"Qrs", "xylophone zebra", "xyz", fuzzy("xyz", "xylophone zebra") * 6 / 10, {}},
      {"xyzzy", "xyz", "xyz", fuzzy("xyz", "xyzzy"), {0, 1, 2}},  // the title wins over keywords
      {"Émile", "", "ém", 1000, {0, 1}},                          // two scalars, one of two bytes
      {"Ab", "", "ém", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const auto got = score_entry(c.title, c.keywords, c.query);
    // An assertion, since the checks below dereference both optionals; a mismatch ends the test
    // here.
    ASSERT_EQ(got.has_value(), c.score.has_value()) << c.query << " / " << c.title;
    if (!got) continue;
    EXPECT_EQ(got->score, *c.score) << c.query << " / " << c.title;
    EXPECT_EQ(got->positions, c.positions) << c.query << " / " << c.title;
  }
  // A keyword score of 25 would give 15: truncation toward zero.
  EXPECT_EQ(int64_t{25} * 6 / 10, 15);
}

// Compares order and not values, so the weights can be tuned as long as these preferences hold.
TEST(PaletteRows, MatcherPrefersPrefixesHeadsAndRuns) {
  // Takes the query first, the reverse of score_entry, and dereferences unchecked, so both texts
  // of a pair must match. The queries have three letters because shorter ones would get the fixed
  // scores and never reach the matcher.
  const auto s = [](const char* q, const char* t) { return score_entry(t, "", q)->score; };
  EXPECT_GT(s("hol", "Holdings"), s("hol", "Show Old Lots"));     // prefix over gaps
  EXPECT_GT(s("tbr", "TabBar"), s("tbr", "Tabbar"));              // a camel head
  EXPECT_GT(s("cha", "Chart Type"), s("cha", "Cycle Hash Avg"));  // a run beats heads apart
  EXPECT_GT(s("tab", "Tab"), s("tab", "xtab"));                   // the text's head
}

TEST(PaletteRows, FinishNumbersChoicesAndFillsAnEmptyList) {
  // The incoming ordinals of 9 must be overwritten. The message between the choices takes no
  // number, so the choice at index 2 gets ordinal 1 and selectable is 2, not 3.
  std::vector<PaletteRow> rows{row::Choice{"a", V{V::Confirm{}}, 9}, row::Message{"x"},
                               row::Choice{"b", V{V::Confirm{}}, 9}};
  const PaletteResults r = finish_entries(rows);
  EXPECT_EQ(r.selectable, 2u);
  EXPECT_EQ(std::get<row::Choice>(r.rows[0]).ordinal, 0u);
  EXPECT_EQ(std::get<row::Choice>(r.rows[2]).ordinal, 1u);
  // An empty list gains a message row, yet selectable stays 0, so code that picks by ordinal must
  // not assume that a list with rows has a choice.
  const PaletteResults empty = finish_entries({});
  EXPECT_EQ(empty.selectable, 0u);
  EXPECT_EQ(ps_labels(empty), std::vector<std::string>{"msg:No matches, keep typing."});
  // Only the first scalar changes: an underscore starts no new word, and a digit stays as it is.
  // The result can have more letters than the input, as "ß" becomes "SS".
  EXPECT_EQ(core::unicode::capitalize_first("trendline"), "Trendline");
  EXPECT_EQ(core::unicode::capitalize_first("parallel_channel"), "Parallel_channel");
  EXPECT_EQ(core::unicode::capitalize_first("ßx"), "SSx");
  EXPECT_EQ(core::unicode::capitalize_first("1a"), "1a");
}

// Sample data for step_entries. The tags are not in name order, which shows which lists sort:
// PickTag returns them by name, PickLinkTarget as they stand here.
struct StepWorld {
  std::vector<core::Tag> tags{ps_tag("t1", "growth"), ps_tag("t2", "income"), ps_tag("t3", "grit")};
  // AAPL has growth alone, so adding a tag to it offers grit and income, and removing one offers
  // growth.
  std::unordered_map<std::string, std::vector<core::TagId>> tags_of{{"AAPL", {core::TagId("t1")}}};
  // Two entries must not show up as rows: "aapl" is the symbol AAPL again in another case, and X
  // has no symbol. Among the hits below, MSFT repeats a held security, so NVDA is the one hit that
  // can add a row.
  std::vector<StepSecurity> securities{{"AAPL", "AAPL", "Apple Inc."},
                                       {"aapl2", "aapl", "Apple copy"},
                                       {"MSFT", "MSFT", "Microsoft"},
                                       {"X", "", "No symbol"}};
  std::vector<SymbolRow> hits{{"MSFT", "Microsoft Corp", {}, {}, {}}, {"NVDA", "Nvidia", {}, {}, {}}};
  std::vector<core::UserEvent> notes;
  std::vector<core::IndicatorInstance> indicators;
  std::vector<core::Drawing> drawings;
  StepWorld() {
    core::UserEvent n;
    n.id = core::UserEventId("n1");
    n.title = "Earnings review";
    n.body = "Margins widened";
    notes.push_back(n);
    n.id = core::UserEventId("n2");
    n.title = "Thesis";
    // The same object is filled twice, so the first note's body has to go; otherwise "Thesis"
    // would also match the query "MARGIN".
    n.body.reset();
    notes.push_back(n);
  }
  // tags_of_security points into this object, so the world must outlive the context. Fill the
  // vectors first and call this afterwards, as ChartStepsReadThePane does.
  StepContext ctx() const {
    StepContext c;
    c.tags = tags;
    c.tags_of_security = &tags_of;
    c.notes = notes;
    c.securities = securities;
    c.search_hits = hits;
    c.pane_indicators = indicators;
    c.pane_drawings = drawings;
    return c;
  }
};

// Runs one table of step, query and expected labels. For tags, the create row needs typed text and
// a mode other than With, and it comes before the matches: "g" for AAPL gives the create row and
// then #grit, while #growth is left out because AAPL already has it.
TEST(PaletteSteps, EachKindListsItsRows) {
  StepWorld w;
  using Mode = K::PickTag::Mode;
  struct Case {
    const char* name;
    PaletteStep step;
    const char* query;
    std::vector<std::string> labels;
  };
  // The date cases show that the proposed day stays first whatever is typed, and that a typed day
  // joins it only if it exists and differs: 2024-02-30 adds nothing, the leap day 2024-02-29 adds
  // a second row. ConfirmDelete ignores the query and drops the title from its label when the note
  // can't be found.
  const std::vector<Case> cases = {
      {"tags, any", ps_step(K{K::PickTag{Mode::All, "", false}}), "gr", {"#grit", "#growth"}},
      {"tags, any, create",
       ps_step(K{K::PickTag{Mode::All, "", true}}),
       "new",
       {"Create tag \u201cnew\u201d"}},
      {"tags to add", ps_step(K{K::PickTag{Mode::Without, "AAPL", true}}), "", {"#grit", "#income"}},
      {"tags to add, typed",
       ps_step(K{K::PickTag{Mode::Without, "AAPL", true}}),
       "g",
       {"Create tag \u201cg\u201d", "#grit"}},
      {"tags to remove", ps_step(K{K::PickTag{Mode::With, "AAPL", true}}), "", {"#growth"}},
      {"tags to remove, no create",
       ps_step(K{K::PickTag{Mode::With, "AAPL", true}}),
       "zzz",
       {"msg:No matches, keep typing."}},
      {"securities: a symbol once, held hits skipped",
       ps_step(K{K::PickSecurity{true}}),
       "",
       {"AAPL \u2014 Apple Inc.", "MSFT \u2014 Microsoft", "NVDA \u2014 Nvidia"}},
      {"securities: a held hit stays out even unmatched",
       ps_step(K{K::PickSecurity{true}}),
       "aap",
       {"AAPL \u2014 Apple Inc.", "NVDA \u2014 Nvidia"}},
      {"securities without hits", ps_step(K{K::PickSecurity{false}}), "ms", {"MSFT \u2014 Microsoft"}},
      {"notes by title or body", ps_step(K{K::PickNote{}}), "MARGIN", {"Earnings review"}},
      {"indicators", ps_step(K{K::PickIndicator{}}), "rsi", {"RSI \u2014 Relative Strength Index"}},
      {"drawing tools",
       ps_step(K{K::PickDrawingTool{}}),
       "Line",
       {"Trend Line", "Horizontal Line", "Vertical Line"}},
      {"colors", ps_step(K{K::PickColor{}}), "p", {"Purple", "Pink"}},
      {"date: invalid text", ps_step(K{K::PickDate{ps_date(2024, 3, 5)}}), "2024-02-30", {"Use Mar 5, 2024"}},
      {"date: the proposed one typed",
       ps_step(K{K::PickDate{ps_date(2024, 3, 5)}}),
       "2024-03-05",
       {"Use Mar 5, 2024"}},
      {"date: another",
       ps_step(K{K::PickDate{ps_date(2024, 3, 5)}}),
       "2024-02-29",
       {"Use Mar 5, 2024", "Use Feb 29, 2024"}},
      {"text: empty",
       ps_step(K{K::EnterText{&catalog::validate_tag_name}}),
       "",
       {"msg:Type a name, then press Enter."}},
      {"text: refused",
       ps_step(K{K::EnterText{[](std::string_view, const TextCheck&) -> std::optional<std::string> {
         // The text a check returns becomes the message row as it stands. A check that returns
         // nothing leads to the "Press Enter" message, as the accepted name below shows.
         return std::string("too long");
       }}}),
       "abc",
       {"msg:too long"}},
      {"text: accepted",
       ps_step(K{K::EnterText{&catalog::validate_tag_name}}),
       "Value",
       {"msg:Press Enter to use \u201cValue\u201d."}},
      // A name another tag has makes no second tag, in any case or width.
      {"text: another tag's name",
       ps_step(K{K::EnterText{&catalog::validate_tag_name}}),
       "GROWTH",
       {"msg:a tag named 'growth' already exists"}},
      {"text: another tag's name, full width",
       ps_step(K{K::EnterText{&catalog::validate_tag_name}}),
       "\uFF27\uFF32\uFF2F\uFF37\uFF34\uFF28",
       {"msg:a tag named 'growth' already exists"}},
      // A rename's own tag is no other: its name in another case is taken.
      {"text: a rename's own name",
       ps_step(K{K::EnterText{&catalog::validate_tag_name}}, {V{V::Tag{core::TagId("t1"), "growth"}}}),
       "Growth",
       {"msg:Press Enter to use \u201cGrowth\u201d."}},
      {"text: a rename onto another",
       ps_step(K{K::EnterText{&catalog::validate_tag_name}}, {V{V::Tag{core::TagId("t1"), "growth"}}}),
       "Income",
       {"msg:a tag named 'income' already exists"}},
      {"actions on an empty pane",
       ps_step(K{K::ChooseAction{K::ChooseAction::Set::Indicator}}),
       "",
       {"Add Indicator\u2026"}},
      {"delete: the query filters nothing",
       ps_step(K{K::ConfirmDelete{}}, {V{V::Note{core::UserEventId("n2")}}}),
       "delete",
       {"Cancel", "Delete \u201cThesis\u201d"}},
      {"delete: a gone note",
       ps_step(K{K::ConfirmDelete{}}, {V{V::Note{core::UserEventId("zz")}}}),
       "",
       {"Cancel", "Delete"}},
      {"mode", ps_step(K{K::ChooseMode{}}), "", {"msg:Choose a mode \u2014 not available yet."}},
      {"by name",
       ps_step(K{K::ChooseActionByName{"x"}}),
       "",
       {"msg:Choose an action \u2014 not available yet."}},
      {"workspace", ps_step(K{K::PickWorkspace{}}), "", {"msg:Pick a workspace \u2014 not available yet."}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ps_labels(step_entries(c.step, c.query, w.ctx())), c.labels) << c.name;

  // Values and numbering of a list.
  const PaletteResults del =
      step_entries(ps_step(K{K::ConfirmDelete{}}, {V{V::Note{core::UserEventId("n2")}}}), "", w.ctx());
  // Cancel is a real choice that carries Confirm{false} and comes first. A newly opened step
  // starts with highlight 0, so swapping the two rows would put the deletion under the highlight.
  EXPECT_EQ(del.selectable, 2u);
  EXPECT_EQ(std::get<row::Choice>(del.rows[0]).value, V{V::Confirm{false}});
  EXPECT_EQ(std::get<row::Choice>(del.rows[1]).ordinal, 1u);
  const PaletteResults secs = step_entries(ps_step(K{K::PickSecurity{true}}), "nv", w.ctx());
  // A search hit that isn't held has no security id, just its symbol, so whoever takes this value
  // must cope with the missing id. Hits follow the held securities and aren't filtered by the
  // query: the table expects NVDA even for "aap".
  EXPECT_EQ(std::get<row::Choice>(secs.rows.back()).value, (V{V::Security{std::nullopt, "NVDA"}}));
  const PaletteResults fresh = step_entries(ps_step(K{K::PickTag{Mode::All, "", true}}), "New", w.ctx());
  // The new tag keeps the typed case, "New" and not "new".
  EXPECT_EQ(std::get<row::Choice>(fresh.rows[0]).value, (V{V::NewTag{"New"}}));
  // Even without a check function the step shows one message row. Nothing in it is selectable,
  // since the answer is the typed text and not a row.
  EXPECT_EQ(ps_labels(step_entries(ps_step(K{K::EnterText{}}), "x", w.ctx())).size(), 1u);
  EXPECT_EQ(step_entries(ps_step(K{K::EnterText{}}), "x", w.ctx()).selectable, 0u);
}

TEST(PaletteSteps, ChartStepsReadThePane) {
  StepWorld w;
  core::IndicatorInstance sma;
  sma.kind = core::IndicatorKind::Sma;
  sma.params["window"] = "20";
  core::IndicatorInstance rsi;
  rsi.kind = core::IndicatorKind::Rsi;
  w.indicators = {sma, rsi};
  core::Drawing fib;
  fib.kind = core::Drawing::Kind::Fib;
  fib.id = core::DrawingId("d1");
  core::Drawing channel;
  channel.kind = core::Drawing::Kind::ParallelChannel;
  channel.id = core::DrawingId("d2");
  w.drawings = {fib, channel};
  // Taken after the indicators and drawings are in place, then changed locally, so the event flag
  // below stays out of the world.
  StepContext ctx = w.ctx();
  ctx.pane_events.trades = false;
  EXPECT_EQ(ps_labels(step_entries(ps_step(K{K::PickDrawing{}}), "", ctx)),
            (std::vector<std::string>{"Fib", "Parallel_channel"}));
  // The query hides the SMA, so RSI is row 0 of the list but its value is PaneIndicator{1}. The
  // value is an index into the pane's whole list; using the row number instead would point at the
  // SMA.
  const PaletteResults panes = step_entries(ps_step(K{K::PickPaneIndicator{}}), "rsi", ctx);
  ASSERT_EQ(panes.selectable, 1u);
  EXPECT_EQ(std::get<row::Choice>(panes.rows[0]).value, V{V::PaneIndicator{1}});  // its place among all
  // Only what runs is offered: a drawing's colour is the chart's own drawing menu's.
  EXPECT_EQ(ps_labels(step_entries(ps_step(K{K::ChooseAction{K::ChooseAction::Set::Object}}), "", ctx)),
            (std::vector<std::string>{"Use Drawing Tool\u2026", "Remove Drawing\u2026"}));
  const auto events = ps_labels(step_entries(ps_step(K{K::PickEventCategory{}}), "", ctx));
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0], "Trade Markers \u2014 Off");
  EXPECT_EQ(events[1], "Dividend Markers \u2014 On");
  // The first flag is true and still no row may read "On", so it isn't the flag of a category with
  // a row of its own. For the categories false means Off, as with trades above.
  core::EventVisibility hidden{true, false, false, false, false, false, false};
  for (const PaletteRow& r : event_category_items(hidden, ""))
    EXPECT_TRUE(std::get<row::Choice>(r).label.ends_with("Off"));
  // Mode With and an empty set: nothing, even with creating allowed.
  const std::vector<tags::TagPickerRow> candidates{tags::CreateTagRow{"n"},
                                                   tags::ExistingTagRow{core::TagId("t1"), "growth"}};
  EXPECT_TRUE(tag_items(candidates, K::PickTag::Mode::With, {}, true).empty());
}

// The note already links to AAPL, so that security is missing from the targets while its tag
// growth stays. The rows come in a fixed order: the portfolio, tags, held securities, then search
// hits.
TEST(PaletteSteps, LinkTargetsLeaveOutTheNotesLinks) {
  StepWorld w;
  w.notes[0].links = {core::NoteLink::security(core::SecurityId("AAPL"))};
  const PaletteStep step = ps_step(K{K::PickLinkTarget{}}, {V{V::Note{core::UserEventId("n1")}}});
  const auto labels = ps_labels(step_entries(step, "", w.ctx()));
  EXPECT_EQ(labels, (std::vector<std::string>{"Portfolio", "#growth", "#income", "#grit",
                                              "MSFT \u2014 Microsoft", "NVDA \u2014 Nvidia"}));
  // The note's matcher: plain substrings of names or ids, the portfolio only while it holds the text.
  EXPECT_EQ(ps_labels(step_entries(step, "gr", w.ctx())), (std::vector<std::string>{"#growth", "#grit"}));
  // Search hits are filtered by the text here, unlike in PickSecurity: "gr" above leaves NVDA out.
  EXPECT_EQ(ps_labels(step_entries(step, "nvd", w.ctx())), std::vector<std::string>{"NVDA \u2014 Nvidia"});
}

// A window state, a palette session and a manual next turn.
struct RuntimeWorld {
  // State and session are built inside the scope that the destructor disposes. Toasts queued
  // before this test are thrown away. The two callbacks take the place of the window's jobs: one
  // records tag mutations, the other writes the new indicator list back to the pane, so that a
  // command's effect can be read from the state. Both capture this, so the object must not be
  // copied or moved.
  RuntimeWorld() {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      session = make_palette_session();
    });
    (void)app::testing::drain_toasts();
    s.shared->callbacks.jobs.tags.tag_mutation =
        std::make_shared<const std::function<void(const state::TagMutation&)>>(
            [this](const state::TagMutation& m) { mutations.push_back(m); });
    s.shared->callbacks.pages.chart_indicators =
        std::make_shared<const std::function<void(const std::vector<core::IndicatorInstance>&)>>(
            [this](const std::vector<core::IndicatorInstance>& list) { set_indicators(list); });
  }
  ~RuntimeWorld() { scope.dispose(); }

  // Builds a new runtime for each call over the same state, session, scheduler and clock. What has
  // to last between two calls must therefore live in those, not in the runtime.
  PaletteRuntime rt() const { return PaletteRuntime{s, session, scheduler, std::nullopt, clock, nullptr}; }
  // Needs chart_with first: without the workspace, map[] would create one that has no pane 0. The
  // palette's context is a copy and doesn't follow this change until it is captured again.
  void set_indicators(std::vector<core::IndicatorInstance> list) {
    s.chart.workspaces.update(
        [&](auto& map) { map[core::WorkspaceId("w1")].panes[0].indicators = std::move(list); });
  }
  void chart_with(std::vector<core::IndicatorInstance> list) {
    core::ChartWorkspace ws;
    ws.id = core::WorkspaceId("w1");
    ws.panes.resize(1);
    ws.panes[0].indicators = std::move(list);
    s.chart.workspaces.set({{ws.id, ws}});
    s.chart.current_workspace.set(ws.id);
    s.nav.current_view.set(View::Chart);
    // Comes last, because the capture copies the state as it is now; taken earlier, it would miss
    // the pane and the page.
    session.palette.context.set(capture_context(s, clock));
  }
  // The id alone decides the flow, and it is read from e because the parameter has been moved
  // from. The command is Cancel until a test sets another, as the one for an entry without a flow
  // does.
  PaletteEntry entry(std::string id, std::string title) const {
    PaletteEntry e{command::Cancel{},    std::move(id),    std::move(title), {}, {}, {}, "", 0,
                   PaletteIcon::Chevron, PaletteGroup::App};
    e.flow = catalog::flow_for(e.id, clock);
    return e;
  }
  // 0 means the main list, with no step open.
  size_t depth() const { return session.steps.get_untracked().size(); }

  reactive::Scope scope;
  state::AppState s;
  PaletteSession session;
  std::shared_ptr<app::testing::FakeScheduler> scheduler = std::make_shared<app::testing::FakeScheduler>();
  // This instant is 08:00 UTC on 15 January 2027, the day the capture test expects when nothing
  // else supplies a date.
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>(
      std::chrono::system_clock::time_point{std::chrono::seconds{1'800'000'000}});
  std::vector<state::TagMutation> mutations;
};

TEST(PaletteRuntime, AnEntryWithoutFlowIsRecordedBeforeItRunsAndCloses) {
  RuntimeWorld w;
  w.s.nav.palette_open.set(true);
  w.s.nav.palette_query.set("hol");
  std::vector<std::string> recents_when_run;
  w.s.nav.current_view.set(View::Overview);
  // The page switch observes the recents as they were when it ran.
  reactive::Effect seen;
  w.scope.run([&] {
    // The effect runs once on creation, when the view is still Overview and nothing is stored, and
    // again when run_entry switches the page. It therefore sees the recents in the middle of the
    // run, which checks after run_entry could not.
    seen = reactive::create_effect([&] {
      if (w.s.nav.current_view.get() == View::Holdings)
        recents_when_run = w.s.prefs.palette_recents.get_untracked();
    });
  });
  PaletteEntry e = w.entry("view.holdings", "Holdings");
  e.command = command::OpenView{View::Holdings};
  run_entry(w.rt(), e);
  EXPECT_EQ(recents_when_run, std::vector<std::string>{"view.holdings"});
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
  EXPECT_EQ(w.s.nav.palette_query.get_untracked(), "");
}

TEST(PaletteRuntime, FlowsPushStepsAnswerAndFinish) {
  RuntimeWorld w;
  w.s.subject.tags.set({ps_tag("t1", "growth")});
  w.s.nav.palette_open.set(true);
  // Prefilled from a security subject: only the tag step opens.
  PaletteContext ctx;
  ctx.subject = PaletteSubject{PaletteSubject::Security{"AAPL", "Apple", std::string("AAPL")}};
  w.session.palette.context.set(ctx);
  w.s.nav.palette_query.set("add");
  // Opening a step has to save both parts of the main list's position: the query "add" goes into
  // the step's saved_query, the highlight 4 onto session.saved. Both then start over, at "" and 0.
  w.session.highlight.set(4);
  run_entry(w.rt(), w.entry("action.tag.add_security", "Add AAPL to tag\u2026"));
  ASSERT_EQ(w.depth(), 1u);
  const PaletteStep top = w.session.steps.get_untracked().back();
  // The crumb is the entry's title without its closing ellipsis.
  EXPECT_EQ(top.crumb, "Add AAPL to tag");
  EXPECT_EQ(top.saved_query, "add");
  EXPECT_TRUE(std::holds_alternative<K::PickTag>(top.kind.v));
  EXPECT_EQ(*w.session.saved, std::vector<size_t>{4});
  EXPECT_EQ(w.session.highlight.get_untracked(), 0u);
  EXPECT_EQ(w.s.nav.palette_query.get_untracked(), "");
  // Nothing is recorded while the flow is still asking, so an entry given up halfway does not
  // reach the recents.
  EXPECT_TRUE(w.s.prefs.palette_recents.get_untracked().empty());

  // The last missing answer finishes the flow: the mutation goes out once, the entry is recorded,
  // the palette closes, and the saved highlights and the active flow are cleared.
  answer_step(w.rt(), V{V::NewTag{"Value"}}, "Value");
  ASSERT_EQ(w.mutations.size(), 1u);
  EXPECT_EQ(w.s.prefs.palette_recents.get_untracked(), std::vector<std::string>{"action.tag.add_security"});
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
  EXPECT_TRUE(w.session.saved->empty());
  EXPECT_FALSE(w.session.active_flow.get_untracked());
}

TEST(PaletteRuntime, APrefilledFlowRunsAtOnceAndCancelIsNotRecorded) {
  RuntimeWorld w;
  w.s.nav.palette_open.set(true);
  PaletteContext ctx;
  ctx.subject = PaletteSubject{PaletteSubject::Tag{core::TagId("t1"), "growth"}};
  w.session.palette.context.set(ctx);
  run_entry(w.rt(), w.entry("action.tag.delete", "Delete Tag\u2026"));
  EXPECT_EQ(w.depth(), 0u);
  // The command here opens the window's own confirmation and deletes nothing yet. A note's
  // deletion, below, is confirmed by a palette step instead, which is why that flow still stops at
  // depth 1 with its subject prefilled.
  EXPECT_EQ(w.s.nav.delete_tag_confirmation.get_untracked()->name, "growth");
  EXPECT_EQ(w.s.prefs.palette_recents.get_untracked(), std::vector<std::string>{"action.tag.delete"});
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());

  // Declining a note's deletion ends in Cancel: closed, not recorded.
  w.s.prefs.palette_recents.set({});
  w.s.nav.palette_open.set(true);
  core::UserEvent n;
  n.id = core::UserEventId("n1");
  n.title = "Thesis";
  w.s.subject.notes.set({n});
  ctx.subject = PaletteSubject{PaletteSubject::Note{n.id, n.title}};
  w.session.palette.context.set(ctx);
  run_entry(w.rt(), w.entry("action.note.delete", "Delete Note\u2026"));
  ASSERT_EQ(w.depth(), 1u);
  answer_step(w.rt(), V{V::Confirm{false}}, "");
  EXPECT_TRUE(w.s.prefs.palette_recents.get_untracked().empty());
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
}

TEST(PaletteRuntime, RepeatableCommandsKeepTheStepWhileItHasRows) {
  RuntimeWorld w;
  core::IndicatorInstance rsi;
  rsi.kind = core::IndicatorKind::Rsi;
  w.chart_with({rsi});
  w.s.nav.palette_open.set(true);
  run_entry(w.rt(), w.entry("action.chart.indicators", "Chart: Indicators\u2026"));
  // The number picks the action: 0 leads to the list of indicators to add, 2 further down to the
  // pane's own list for removal. Depth 2 is the action step plus the list it opened.
  answer_step(w.rt(), V{V::IndicatorAction{0}}, "");
  ASSERT_EQ(w.depth(), 2u);
  answer_step(w.rt(), V{V::Indicator{core::IndicatorKind::Sma}}, "sma");
  // Still open on the indicator list, over the pane as it is now, the step below kept.
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked());
  ASSERT_EQ(w.depth(), 2u);
  EXPECT_TRUE(std::holds_alternative<K::PickIndicator>(w.session.steps.get_untracked().back().kind.v));
  // chart_with captured one indicator, so a count of 2 proves that the runtime captured the
  // context again after the command. Without that, a repeated step would work on the old pane.
  EXPECT_EQ(w.session.palette.context.get_untracked().pane_indicators.size(), 2u);

  // Removing the last indicator drops the step and closes.
  w.set_indicators({rsi});
  // set_indicators goes around the runtime, so the context has to be refreshed by hand before the
  // removal list is built from it.
  w.session.palette.context.set(capture_context(w.s, w.clock));
  go_back(w.rt());
  answer_step(w.rt(), V{V::IndicatorAction{2}}, "");
  ASSERT_TRUE(std::holds_alternative<K::PickPaneIndicator>(w.session.steps.get_untracked().back().kind.v));
  // This removes the pane's one indicator. The list would then have no rows, so the step isn't
  // kept as it was after adding; the palette closes with no steps left.
  answer_step(w.rt(), V{V::PaneIndicator{0}}, "");
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
  EXPECT_EQ(w.depth(), 0u);
}

TEST(PaletteRuntime, GoingBackRestoresTheQueryAtOnceAndTheHighlightNextTurn) {
  RuntimeWorld w;
  w.s.subject.tags.set({ps_tag("t1", "growth")});
  w.s.nav.palette_open.set(true);
  w.s.nav.palette_query.set("tag");
  w.session.highlight.set(3);
  run_entry(w.rt(), w.entry("action.tag.set_color", "Set Tag Color\u2026"));
  w.s.nav.palette_query.set("gro");
  // session.saved now holds 3 for the main list, and the next answer adds this 0 for the tag step.
  // The 2 set later belongs to the color step and is dropped on going back.
  w.session.highlight.set(0);
  answer_step(w.rt(), V{V::Tag{core::TagId("t1"), "growth"}}, "gro");
  ASSERT_EQ(w.depth(), 2u);
  EXPECT_EQ(w.session.steps.get_untracked().back().crumb, "Pick a color");
  w.session.pinned.set("x");
  w.session.highlight.set(2);

  EXPECT_TRUE(go_back(w.rt()));
  EXPECT_EQ(w.s.nav.palette_query.get_untracked(), "gro");
  EXPECT_EQ(w.session.highlight.get_untracked(), 2u);  // not yet
  // The highlight waits for the scheduler, so a test that reads it straight after go_back still
  // sees the old value, 2 here.
  ASSERT_TRUE(w.scheduler->fire());
  EXPECT_EQ(w.session.highlight.get_untracked(), 0u);
  EXPECT_FALSE(w.session.pinned.get_untracked());

  // Leaving the last step: the main list, prompt slots reset, a fresh context.
  w.s.nav.current_view.set(View::Tags);
  EXPECT_TRUE(go_back(w.rt()));
  EXPECT_EQ(w.s.nav.palette_query.get_untracked(), "tag");
  ASSERT_TRUE(w.scheduler->fire());
  EXPECT_EQ(w.session.highlight.get_untracked(), 3u);
  EXPECT_FALSE(w.session.active_flow.get_untracked());
  EXPECT_FALSE(w.session.pending_entry.get_untracked());
  EXPECT_EQ(w.session.palette.context.get_untracked().view, View::Tags);
  // With no step left there is nothing to go back to, and the return value says so.
  EXPECT_FALSE(go_back(w.rt()));
}

struct CaptureWorld : RuntimeWorld {
  state::HoldingRow row(std::string account, std::string id, std::string ticker) {
    state::HoldingRow r;
    r.account_id = std::move(account);
    r.security_id = std::move(id);
    r.ticker = std::move(ticker);
    // Built from r.ticker because the parameter has been moved from. The tests rely on this form
    // of the name, such as "MSFT Inc.".
    r.name = r.ticker + " Inc.";
    return r;
  }
};

TEST(PaletteContextCapture, SubjectsPanesAndDates) {
  CaptureWorld w;
  using Sec = PaletteSubject::Security;
  // No workspace on the chart page: no pane, no date, no subject.
  w.s.nav.current_view.set(View::Chart);
  PaletteContext c = capture_context(w.s, w.clock);
  EXPECT_FALSE(c.pane_index);
  EXPECT_FALSE(c.crosshair_date);
  EXPECT_FALSE(c.subject);

  // A pane plotting the portfolio: the pane and a date, no subject.
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("w1");
  // Two panes with the second selected: an index of 1 shows that the selection is followed, not
  // the first pane taken.
  ws.panes.resize(2);
  ws.panes[1].symbols = {core::PaneSubject{core::PaneSubject::Kind::Portfolio, ""}};
  w.s.chart.workspaces.set({{ws.id, ws}});
  w.s.chart.current_workspace.set(ws.id);
  w.s.chart.pane_selections.set({{ws.id, state::single_pane(1)}});
  c = capture_context(w.s, w.clock);
  EXPECT_EQ(c.pane_index, 1u);
  EXPECT_FALSE(c.subject);
  EXPECT_EQ(c.crosshair_date, ps_date(2027, 1, 15));  // the clock's local day (UTC here)

  // The pane's stored date-time wins, moved across midnight by its offset.
  w.s.chart.pane_dates.set({{{ws.id, 1}, state::PaneDateTime{ps_date(2024, 3, 5), 23 * 3600, 2 * 3600}}});
  // 23:00 plus an offset of two hours is 25 hours, which falls on the next day.
  EXPECT_EQ(capture_context(w.s, w.clock).crosshair_date, ps_date(2024, 3, 6));
  w.s.chart.pane_dates.set({{{ws.id, 1}, state::PaneDateTime{ps_date(2024, 3, 1), 3600, -3 * 3600}}});
  // 01:00 minus three hours is two hours before midnight, so the day before, which in a leap year
  // is 29 February.
  EXPECT_EQ(capture_context(w.s, w.clock).crosshair_date, ps_date(2024, 2, 29));
  w.s.chart.pane_dates.set({});
  // With the pane's date cleared, the crosshair's instant comes next and the clock last. 86400.9 *
  // 2 is 172801.8 seconds, two days and a little after the start of 1970, hence 3 January.
  w.s.chart.crosshair_instant.set(86400.9 * 2);
  EXPECT_EQ(capture_context(w.s, w.clock).crosshair_date, ps_date(1970, 1, 3));

  // Holdings: the selected row, else the focused one; the copy never follows the state.
  w.s.nav.current_view.set(View::Holdings);
  w.s.portfolio.holding_rows.set({w.row("a1", "AAPL", "AAPL"), w.row("a1", "MSFT", "MSFT")});
  // The account is part of the key: AAPL is listed, but under a1, so this selection finds no row
  // and the focused one is used.
  w.s.holdings.selected_row.set(state::HoldingRowKey{"a2", "AAPL"});  // no longer listed
  w.s.holdings.focused_row.set(state::HoldingRowKey{"a1", "MSFT"});
  c = capture_context(w.s, w.clock);
  ASSERT_TRUE(c.subject);
  EXPECT_EQ(std::get<Sec>(c.subject->v), (Sec{"MSFT", "MSFT Inc.", std::string("MSFT")}));
  w.s.portfolio.holding_rows.set({});
  EXPECT_EQ(std::get<Sec>(c.subject->v).symbol, "MSFT");
  EXPECT_FALSE(capture_context(w.s, w.clock).subject);

  // The general slot wins on the tag page; a tag subject alone carries no tags.
  w.s.subject.tags.set({ps_tag("t1", "growth")});
  w.s.subject.selected_tag.set(core::TagId("t1"));
  w.s.nav.current_view.set(View::Tag);
  // selected_tag holds just an id; the name in the subject comes from the tag list set above.
  c = capture_context(w.s, w.clock);
  EXPECT_EQ(std::get<PaletteSubject::Tag>(c.subject->v).name, "growth");
  EXPECT_TRUE(c.subject_tags.empty());
  w.s.subject.selected_security.set(state::SecurityTarget{"NVDA", "NVDA", "Nvidia"});
  c = capture_context(w.s, w.clock);
  EXPECT_EQ(std::get<Sec>(c.subject->v), (Sec{"NVDA", "Nvidia", std::string("NVDA")}));
}

// The highlight goes onto the saved stack, then highlight and query are reset. The query isn't
// kept on this stack; the flow test finds it in the step's saved_query, so it must be read before
// this call clears it.
TEST(PaletteContextCapture, RememberSelectionSavesAndResets) {
  RuntimeWorld w;
  w.session.highlight.set(5);
  w.s.nav.palette_query.set("ab");
  remember_selection(w.session.saved, w.session.highlight, w.s.nav.palette_query);
  EXPECT_EQ(w.session.saved->back(), 5u);
  EXPECT_EQ(w.session.highlight.get_untracked(), 0u);
  EXPECT_EQ(w.s.nav.palette_query.get_untracked(), "");
}

}  // namespace
}  // namespace vek::app::palette
