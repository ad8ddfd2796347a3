// The window's answers to the agent's UI requests, through the mailbox drain with the
// handlers start-up installs: where the window is, what moves it, what a dialog holds
// back, and which surface lists a preference change replaces.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/window/frame/agent_requests.h"
#include "app/logic/window/mailbox/mailbox_drain.h"

namespace vek::app::window {
namespace {

using Answer = std::optional<agent::AgentResult<agent::WindowState>>;

// Holds the state and the drain context for one test. Requests are queued by ask, handled by
// drain, and their results land in answers; the tests change s and the handlers see it through the
// copy in ctx.app, so both copies must refer to the same signals.
struct AgentRequestsBed : ::testing::Test {
  void SetUp() override {
    scope = reactive::Scope::root().child();
    // The state is created inside the scope so that its signals belong to it and end with the
    // dispose in TearDown.
    s = scope.run([] { return state::AppState::create_empty(); });
    ctx.app = s;
    ctx.agent = agent_request_handlers();
  }
  void TearDown() override { scope.dispose(); }

  // Queues the request (none: a state query) whose answer lands in `answers`.
  void ask(std::optional<agent::WindowRequest> request) {
    // The reply keeps an index, not a reference, because a later ask may grow the vector and move
    // its elements. The slot starts empty and stays so until the reply is called, which lets a
    // test tell an unanswered request from a refused one.
    const size_t slot = answers.size();
    answers.emplace_back();
    WindowReply reply([this, slot](Answer got) { answers[slot] = std::move(got); });
    ctx.mailbox.write([&](UiMailbox& m) {
      m.show_requests.push_back({std::move(request), std::move(reply)});
    });
  }
  void drain() {
    scope.run([&] { drain_ui_mailbox(ctx); });
  }
  // The one answer of a request asked and drained alone.
  Answer answer(std::optional<agent::WindowRequest> request) {
    // Clearing first makes this request's slot number 0, the one returned below. Tests that queue
    // several requests use ask and drain directly instead.
    answers.clear();
    ask(std::move(request));
    drain();
    return answers.at(0);
  }

  reactive::Scope scope;
  state::AppState s;
  DrainContext ctx;
  std::vector<Answer> answers;
};

// The expected window state. Security and tag default to none, so comparing with at("holdings")
// also checks that the answer names neither.
agent::WindowState at(std::string view, std::optional<std::string> security = std::nullopt,
                      std::optional<std::string> tag = std::nullopt) {
  return {std::move(view), std::move(security), std::move(tag)};
}

TEST_F(AgentRequestsBed, AViewMovesTheWindowAndAnyOtherTargetIsRefusedNamingIt) {
  struct Case {
    agent::WindowRequest request;
    std::optional<std::string> view;  // the page answered and shown; none: refused
    std::string refusal;
  };
  // View names match in any case, "CHARTS" also finds chart, and a space stands for the underscore
  // in import_review. Spaces around a view name are not trimmed, so "Holdings " is refused and
  // quoted as given, while the range " 3m " is accepted. The security and tag pages cannot be
  // reached by name alone. The tag and the note are refused because this state holds none.
  const std::vector<Case> cases = {
      {agent::ShowView{"holdings"}, "holdings", ""},
      {agent::ShowView{"CHARTS"}, "chart", ""},
      {agent::ShowView{"Chart"}, "chart", ""},
      {agent::ShowView{"import review"}, "import_review", ""},
      {agent::ShowView{"settings"}, "settings", ""},
      {agent::ShowView{"security"}, std::nullopt, "no view named 'security'"},
      {agent::ShowView{"tag"}, std::nullopt, "no view named 'tag'"},
      {agent::ShowView{"Holdings "}, std::nullopt, "no view named 'Holdings '"},
      {agent::ShowTag{"Growth"}, std::nullopt, "no tag named 'Growth'"},
      {agent::ShowNote{"evt-1"}, std::nullopt, "no note with id 'evt-1'"},
      {agent::ShowPerformance{" 3m "}, "performance", ""},
      {agent::ShowPerformance{"2w"}, std::nullopt, "no time range '2w'"},
  };
  for (const auto& c : cases) {
    // Each case starts from Accounts, a page none of them asks for, so a move and a refusal that
    // leaves the page alone can be told apart.
    s.nav.current_view.set(state::View::Accounts);
    const Answer got = answer(c.request);
    ASSERT_TRUE(got.has_value()) << "every request is answered";
    if (c.view) {
      ASSERT_TRUE(got->ok()) << got->error().message;
      EXPECT_EQ(got->value(), at(*c.view));
      // The answer is checked against the state itself, so a reply that reports a page without
      // moving there would fail.
      EXPECT_EQ(state::view_name(s.nav.current_view.get_untracked()), *c.view);
    } else {
      ASSERT_FALSE(got->ok()) << c.refusal;
      EXPECT_EQ(got->error().message, c.refusal);
      EXPECT_EQ(got->error().code, agent::ErrorCode::NotFound);
      EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Accounts) << c.refusal;
    }
  }
}

TEST_F(AgentRequestsBed, ASecurityOpensOnAFreshTrailWithItsWindowAndModuleAndARefusalMovesNothing) {
  // The window starts on MSFT's page with a history, a way back and loaded detail, so that each of
  // them can be seen to be cleared or kept.
  s.nav.security_history.set({state::RecentSecurity{"AAPL", "", std::nullopt}});
  s.subject.open_security.set(state::RecentSecurity{"MSFT", "", std::nullopt});
  s.nav.security_return_view.set(state::View::Holdings);
  s.loaded.security_research.set(std::make_shared<const state::SecurityResearch>());
  s.nav.current_view.set(state::View::Security);
  const Answer got = answer(agent::ShowSecurity{"NVDA", "peers", "5y"});
  ASSERT_TRUE(got && got->ok());
  // NVDA opens although the portfolio lists no securities here: a symbol need not be held to be
  // shown.
  EXPECT_EQ(got->value(), at("security", "NVDA"));
  EXPECT_TRUE(s.nav.security_history.get_untracked().empty());
  // The request came while a security page was already showing, so the way back stays Holdings and
  // does not become the security page itself.
  EXPECT_EQ(s.nav.security_return_view.get_untracked(), state::View::Holdings) << "the origin it had";
  EXPECT_FALSE(s.loaded.security_research.get_untracked()) << "MSFT's detail is gone";
  // "5y" is stored as its position in the range choices, 2; the refused request further down must
  // leave this number as it is.
  EXPECT_EQ(s.layout.security_price_range.get_untracked(), 2);
  EXPECT_EQ(s.subject.module_focus.get_untracked(), std::optional<std::string>("peers"));

  // The focus is cleared and the page moved away first, so that anything the refused request still
  // set would show. Had it gone ahead from Accounts, the return view could no longer be relied on
  // to read Holdings.
  s.subject.module_focus.set(std::nullopt);
  s.nav.current_view.set(state::View::Accounts);
  const Answer plain = answer(agent::ShowSecurity{"NVDA", std::nullopt, std::string("decade")});
  ASSERT_TRUE(plain && !plain->ok());
  EXPECT_EQ(plain->error().message, "no research range 'decade'");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Accounts) << "a refused request moves nothing";
  EXPECT_EQ(s.nav.security_return_view.get_untracked(), state::View::Holdings);
  EXPECT_EQ(s.layout.security_price_range.get_untracked(), 2) << "an unknown window leaves it";
  EXPECT_FALSE(s.subject.module_focus.get_untracked());

  core::Security listed;
  // The request below spells the symbol in lower case; the opened security must take both the
  // listed spelling "BRK.B" and the name from this entry.
  listed.id = core::SecurityId("BRK.B");
  listed.ticker = "BRK.B";
  listed.name = "Berkshire Hathaway";
  s.portfolio.securities.set({listed});
  const Answer lower = answer(agent::ShowSecurity{"brk.b", std::nullopt, std::nullopt});
  ASSERT_TRUE(lower && lower->ok());
  EXPECT_EQ(s.subject.open_security.get_untracked(),
            std::optional<state::RecentSecurity>(
                state::RecentSecurity{"BRK.B", "Berkshire Hathaway", std::nullopt}))
      << "a listed security is found in any case";

  // A module can be asked for by its title as well as by its id; either way the id is what gets
  // stored. The focus was empty after the refusal above and the request in between named no
  // module, so "peers" comes from here.
  const Answer module = answer(agent::ShowSecurity{"NVDA", std::string("Peer Comparison"), std::nullopt});
  ASSERT_TRUE(module && module->ok());
  EXPECT_EQ(s.subject.module_focus.get_untracked(), std::optional<std::string>("peers"));
  s.nav.current_view.set(state::View::Holdings);
  // The symbol is fine and the module is not, so this checks that the module is resolved before
  // anything is opened: NVDA stays the open security.
  const Answer unknown = answer(agent::ShowSecurity{"AAPL", std::string("horoscope"), std::nullopt});
  ASSERT_TRUE(unknown && !unknown->ok());
  EXPECT_EQ(unknown->error().message, "no research module 'horoscope'");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings) << "a refused request moves nothing";
  EXPECT_EQ(s.subject.open_security.get_untracked()->symbol, "NVDA");
}

TEST_F(AgentRequestsBed, ATagOpensByItsNameInAnyCaseAndANoteByItsId) {
  core::Tag growth;
  growth.id = core::TagId("tag-1");
  growth.name = "Growth";
  s.subject.tags.set({growth});
  core::UserEvent note;
  note.id = core::UserEventId("ue-7");
  s.subject.notes.set({note});

  s.nav.current_view.set(state::View::Holdings);
  const Answer tag = answer(agent::ShowTag{"Growth"});
  ASSERT_TRUE(tag && tag->ok());
  // The answer gives the tag's name, while the state keeps its id, which is what the next check
  // reads.
  EXPECT_EQ(tag->value(), at("tag", std::nullopt, "Growth"));
  EXPECT_EQ(s.subject.selected_tag.get_untracked(), std::optional<core::TagId>(growth.id));
  EXPECT_EQ(s.nav.previous_view.get_untracked(), state::View::Holdings) << "the way back";
  // Two tags now differ by case alone. The one spelled "Growth" comes first in the list, so a
  // search that ignored case from the start would pick tag-1; asking for "growth" must pick tag-2.
  core::Tag lower = growth;
  lower.id = core::TagId("tag-2");
  lower.name = "growth";
  core::Tag income;
  income.id = core::TagId("tag-3");
  income.name = "Income";
  s.subject.tags.set({growth, lower, income});
  const Answer exact = answer(agent::ShowTag{"growth"});
  ASSERT_TRUE(exact && exact->ok());
  EXPECT_EQ(s.subject.selected_tag.get_untracked(), std::optional<core::TagId>(lower.id))
      << "the exact spelling first";
  // No tag is spelled "INCOME", so the match that ignores case is used and finds tag-3.
  const Answer other_case = answer(agent::ShowTag{"INCOME"});
  ASSERT_TRUE(other_case && other_case->ok());
  EXPECT_EQ(s.subject.selected_tag.get_untracked(), std::optional<core::TagId>(income.id));
  const Answer none = answer(agent::ShowTag{"Value"});
  ASSERT_TRUE(none && !none->ok());
  EXPECT_EQ(none->error().message, "no tag named 'Value'");

  const Answer opened = answer(agent::ShowNote{"ue-7"});
  ASSERT_TRUE(opened && opened->ok());
  // The window state has no field for a note, so the answer says just "notes" and the chosen note
  // is checked in the state.
  EXPECT_EQ(opened->value(), at("notes"));
  EXPECT_EQ(s.notes.selected_note.get_untracked(), std::optional<core::UserEventId>(note.id));
  // "ue-70" begins with the existing id "ue-7", so a match on the start of the id would wrongly
  // succeed. The refusal also leaves the earlier selection in place.
  const Answer missing = answer(agent::ShowNote{"ue-70"});
  ASSERT_TRUE(missing && !missing->ok());
  EXPECT_EQ(missing->error().message, "no note with id 'ue-70'");
  EXPECT_EQ(s.notes.selected_note.get_untracked(), std::optional<core::UserEventId>(note.id));
}

TEST_F(AgentRequestsBed, APerformanceRangeWaitsForThePageAndAnUnknownLabelLeavesTheRequest) {
  using core::TimeRange;
  // Labels match in any case, and "Max" and "ALL" lead to the same range. The order matters: "5y"
  // is last, and the check after the loop expects its range to be still there.
  const std::pair<const char*, TimeRange::Kind> cases[] = {
      {"1D", TimeRange::Kind::Day1}, {"ytd", TimeRange::Kind::Ytd},  {"Max", TimeRange::Kind::All},
      {"ALL", TimeRange::Kind::All}, {"5y", TimeRange::Kind::Year5},
  };
  for (const auto& [label, kind] : cases) {
    s.nav.current_view.set(state::View::Holdings);
    const Answer got = answer(agent::ShowPerformance{label});
    ASSERT_TRUE(got && got->ok()) << label;
    EXPECT_EQ(got->value(), at("performance"));
    // The range is left in the state as a request for the performance page to pick up; the answer
    // itself names just the page.
    EXPECT_EQ(s.layout.performance_range_request.get_untracked(), TimeRange{kind}) << label;
  }
  const Answer bad = answer(agent::ShowPerformance{"10y"});
  ASSERT_TRUE(bad && !bad->ok());
  EXPECT_EQ(s.layout.performance_range_request.get_untracked(), TimeRange{TimeRange::Kind::Year5})
      << "the last good request stands";
}

TEST_F(AgentRequestsBed, RequestsOfOneDrainAreAnsweredInOrderEachWithThePageAfterIt) {
  // All five are queued before the single drain, so a state query must reflect the requests ahead
  // of it and not the page at the end. The first query therefore reads holdings although the drain
  // finishes on tags.
  ask(agent::ShowView{"holdings"});
  ask(std::nullopt);
  ask(agent::ShowTag{"Growth"});
  ask(agent::ShowView{"tags"});
  ask(std::nullopt);
  drain();
  ASSERT_EQ(answers.size(), 5u);
  for (const auto& a : answers) ASSERT_TRUE(a.has_value());
  EXPECT_EQ(answers[0]->value(), at("holdings"));
  EXPECT_EQ(answers[1]->value(), at("holdings"));
  // No tags are set, so this request is refused; the drain carries on and the two behind it are
  // still answered.
  EXPECT_FALSE(answers[2]->ok());
  EXPECT_EQ(answers[3]->value(), at("tags"));
  EXPECT_EQ(answers[4]->value(), at("tags"));
}

TEST_F(AgentRequestsBed, WhileADialogShowsOnlyTheStateIsAnswered) {
  // Each entry pairs a name for failure messages with a function that opens or closes the dialog
  // through its signal. Some are plain flags, others count as open while their request or target
  // holds a value, so closing them means setting it back to none.
  const std::vector<std::pair<std::string, std::function<void(bool)>>> dialogs = {
      {"palette", [&](bool on) { s.nav.palette_open.set(on); }},
      {"theme picker", [&](bool on) { s.prefs.theme_picker_open.set(on); }},
      {"hotkey dialog", [&](bool on) { s.keys.hotkey_dialog_open.set(on); }},
      {"note editor",
       [&](bool on) {
         s.overlays.note_editor_request.set(on ? std::optional(state::NoteEditorRequest{}) : std::nullopt);
       }},
      {"quick capture",
       [&](bool on) {
         s.overlays.quick_capture_request.set(on ? std::optional(state::QuickCaptureRequest{})
                                                 : std::nullopt);
       }},
      {"symbol palette", [&](bool on) { s.nav.symbol_palette_open.set(on); }},
      {"tag picker",
       [&](bool on) {
         s.nav.tag_picker_target.set(on ? std::optional(state::SecurityTarget{}) : std::nullopt);
       }},
      {"security picker",
       [&](bool on) {
         s.nav.security_picker_target.set(on ? std::optional(state::SecurityPickerTarget{}) : std::nullopt);
       }},
      {"save view dialog", [&](bool on) { s.holdings.save_view_dialog_open.set(on); }},
      {"account form",
       [&](bool on) {
         s.flows.account_form_request.set(on ? std::optional(state::AccountFormRequest::NewFromAccounts)
                                             : std::nullopt);
       }},
      {"tracking dialog",
       [&](bool on) {
         s.flows.tracking_dialog_request.set(on ? std::optional(state::TrackingDialogRequest{})
                                                : std::nullopt);
       }},
  };
  for (const auto& [name, open] : dialogs) {
    // The end of each pass leaves the window on settings, so the page is put back first; otherwise
    // a move that should be held back would go unnoticed.
    s.nav.current_view.set(state::View::Holdings);
    open(true);
    EXPECT_TRUE(agent_dialog_open(s)) << name;
    const Answer moved = answer(agent::ShowView{"settings"});
    ASSERT_TRUE(moved && !moved->ok()) << name;
    // A held-back move answers Conflict, unlike the NotFound of an unknown target, so the caller
    // can tell that the target was not the reason.
    EXPECT_EQ(moved->error().message, kAgentDialogOpen) << name;
    EXPECT_EQ(moved->error().code, agent::ErrorCode::Conflict) << name;
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings) << name;
    // A state query moves nothing, so it goes through with the dialog open and reports the page
    // that stayed.
    const Answer state = answer(std::nullopt);
    ASSERT_TRUE(state && state->ok()) << name;
    EXPECT_EQ(state->value(), at("holdings")) << name;
    // Closing proves that the block lifts, and it also leaves the next pass with no dialog open
    // but its own.
    open(false);
    EXPECT_FALSE(agent_dialog_open(s)) << name;
    const Answer after = answer(agent::ShowView{"settings"});
    ASSERT_TRUE(after && after->ok()) << name;
    EXPECT_EQ(after->value(), at("settings")) << name;
  }
}

TEST_F(AgentRequestsBed, TheStateNamesASubjectOnlyWhileItsPageShows) {
  core::Tag growth;
  growth.id = core::TagId("tag-1");
  growth.name = "growth";
  core::Tag income;
  income.id = core::TagId("tag-2");
  income.name = "income";
  s.subject.tags.set({growth, income});
  // The selected tag is the second in the list, so the name must be found by id; taking the first
  // tag would give "growth".
  s.subject.selected_tag.set(income.id);
  s.subject.open_security.set(state::RecentSecurity{"NVDA", "NVIDIA Corp", std::nullopt});

  s.nav.current_view.set(state::View::Holdings);
  // The open security and the selected tag are both set throughout; what changes is the page, and
  // it alone decides which of them is named. The function is called directly here, without a
  // request or a drain.
  EXPECT_EQ(agent_window_state(s.nav, s.subject), at("holdings"));
  s.nav.current_view.set(state::View::Security);
  EXPECT_EQ(agent_window_state(s.nav, s.subject), at("security", "NVDA"));
  s.nav.current_view.set(state::View::Tag);
  EXPECT_EQ(agent_window_state(s.nav, s.subject), at("tag", std::nullopt, "income"));
  // A selected tag that is no longer among the tags has no name to give.
  s.subject.tags.set({growth});
  EXPECT_EQ(agent_window_state(s.nav, s.subject), at("tag"));
}

TEST_F(AgentRequestsBed, ASurfaceChangeReplacesThatSurfacesListAndAnUnknownOneIsDropped) {
  using data::config::MetricPref;
  const std::vector<MetricPref> peers_first = {{"peers", true, false}, {"chart", false, true}};
  // Read before the drain so that the untouched list can be compared afterwards without writing
  // its defaults into the test.
  const auto before = s.layout.overview_metric_prefs.get_untracked();
  ctx.mailbox.write([&](UiMailbox& m) {
    m.ui_pref_requests.push_back({"security.modules", peers_first});
    // The unknown surface sits between two known ones, so the last check on tag_detail.modules
    // also shows that dropping it does not stop the changes queued behind it.
    m.ui_pref_requests.push_back({"overview.metric", {{"cash", true, false}}});
    m.ui_pref_requests.push_back({"tag_detail.modules", {{"members", true, false}}});
  });
  drain();
  // The list is taken over as sent, order and flags included, and is not merged with what was
  // there.
  EXPECT_EQ(s.layout.security_modules.get_untracked(), peers_first);
  EXPECT_EQ(s.layout.tag_detail_modules.get_untracked(), (std::vector<MetricPref>{{"members", true, false}}));
  EXPECT_EQ(s.layout.overview_metric_prefs.get_untracked(), before);
}

}  // namespace
}  // namespace vek::app::window
