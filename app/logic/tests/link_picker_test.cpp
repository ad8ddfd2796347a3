/*
 * Drives the note link picker through a fake remote symbol search, a hand-moved clock and a waker
 * whose callback the test runs itself, so debouncing, caching and late answers can be checked
 * without real waiting. PickerWorld wires these into one open picker. A test types, moves the
 * clock through pause(), which also delivers a woken result, then reads the rows, the highlight or
 * the recorded events. The later tests call the key, row, focus and dot colour helpers directly.
 * State is shared inside one PickerWorld, so the order of typing, pausing and checking matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/notes/link_picker.h"
#include "app/logic/pages/notes/link_picker_rows.h"
#include "app/logic/tests/counting_waker.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/display/tag_helpers.h"
#include "data/runtime.h"
#include "data/yahoo/search.h"
#include "log/log.h"

namespace vek::app::notes {
namespace link_picker_test {

using namespace std::chrono_literals;
using components::EventFlow;
using core::NoteLinkTarget;

// Stands in for the remote search: it notes the query and limit before anything else, so even a
// failing request is counted, then answers with one hit made from the query.
class FakeRemote final : public data::yahoo::SymbolSearchSource {
 public:
  vek::Result<std::vector<data::yahoo::SymbolHit>, data::DataError> search(std::string_view query,
                                                                           size_t limit) override {
    std::lock_guard lock(mu);
    asked.emplace_back(query);
    limits.push_back(limit);
    // The hook runs while the request is out and with mu held, so it may change the picker but
    // must not call search() again: std::mutex can't be locked twice by one thread.
    if (during) during();
    if (fail) return vek::Err(data::DataError::other("yahoo symbol search: offline"));
    // The symbol is padded and keeps the query's case on purpose: "nvda" answers " nvdax ", and
    // the picker has to show NVDAX.
    return std::vector<data::yahoo::SymbolHit>{
        {" " + std::string(query) + "x ", "Remote " + std::string(query), "NMS", "EQUITY"}};
  }
  std::mutex mu;
  std::vector<std::string> asked;
  std::vector<size_t> limits;
  bool fail = false;
  std::function<void()> during;
};

// Fills just the identity fields; a test that needs an account colour sets it on the returned row.
state::HoldingRow holding(std::string account, std::string account_name, std::string security,
                          std::string name) {
  state::HoldingRow r;
  r.account_id = std::move(account);
  r.account_label = std::move(account_name);
  r.security_id = std::move(security);
  r.name = std::move(name);
  return r;
}

// One open picker over a manual clock: a runtime whose timers fire when the test moves the
// clock, a remote that answers "{QUERY}X", and a waker the test drains by hand.
struct PickerWorld {
  // The order counts: the runtime must exist before its handle is taken, and the services and
  // signals must be in inputs before make_link_picker reads them.
  PickerWorld() {
    runtime_owner = std::move(data::Runtime::create({1, clock, nullptr}).value());
    inputs.services.runtime = std::make_shared<data::RuntimeHandle>(runtime_owner->handle());
    inputs.services.remote = remote;
    inputs.services.cache = std::make_shared<state::SharedPrefixCache>(state::PrefixCache(50, 300, clock));
    // The picker hands over its main-thread callback here. It is kept in deliver instead of being
    // run on a wake, so the test decides when a result arrives.
    inputs.services.main_thread_waker = [this](std::function<void()> on_main) {
      deliver = std::move(on_main);
      return waker;
    };
    inputs.on_pick = [this](NoteLinkTarget t) { events.push_back("pick " + link_key(t)); };
    inputs.on_close = [this] { events.push_back("close"); };
    scope = reactive::Scope::root().child();
    // The signals, the picker and the counting effect are created inside one child scope, so
    // disposing it stands for closing the picker.
    scope.run([&] {
      inputs.tags = reactive::create_signal(std::vector<core::Tag>());
      inputs.holding_rows =
          reactive::create_signal(state::HoldingRows{holding("acct-1", "Brokerage", "MSFT", "Microsoft"),
                                                     holding("acct-1", "Brokerage", "VTI", "Total")});
      inputs.links = reactive::create_signal(std::vector<NoteLinkTarget>());
      picker = make_link_picker(inputs);
      // Counts how often the result list is published. Tests compare the count before and after a
      // step, so the starting value doesn't matter.
      reactive::create_effect([this] {
        picker.results.track();
        ++publications;
      });
    });
  }
  // A test may have disposed the scope already, hence the check. The hook is cleared before the
  // clock moves, because a job released by that move would otherwise call back into a test whose
  // locals are gone.
  ~PickerWorld() {
    if (scope.is_alive()) scope.dispose();
    // Jobs still waiting on the clock hold the cache, which holds the clock: let them end.
    remote->during = nullptr;
    clock->advance(window::kRemoteSearchPause);
    runtime_owner->shutdown();
  }
  void type(const std::string& text) { picker.search.query.set(text); }
  // Lets a full search pause elapse, then runs the callback if a wake was counted. The exchange
  // resets the count, so a later pause() doesn't deliver the same wake again.
  void pause() {
    clock->advance(window::kRemoteSearchPause);
    if (waker->wakes.exchange(0) > 0 && deliver) deliver();
  }
  // Reads the labels untracked, so looking at the list subscribes nothing to it.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const LinkCandidate& c : picker.results.get_untracked()) out.push_back(c.label);
    return out;
  }

  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::unique_ptr<data::Runtime> runtime_owner;
  std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
  std::shared_ptr<app::testing::CountingWaker> waker = std::make_shared<app::testing::CountingWaker>();
  // Empty until a picker asks for its waker, which is why pause() tests it before calling.
  std::function<void()> deliver;
  LinkPickerInputs inputs;
  std::vector<std::string> events;
  reactive::Scope scope;
  LinkPicker picker;
  int publications = 0;
};

TEST(LinkPickerSearch, OneRequestPerPauseAndTheCacheAnswersAtOnce) {
  PickerWorld w;
  EXPECT_EQ(w.shown(),
            (std::vector<std::string>{"Portfolio", "Brokerage", "MSFT \u2014 Microsoft", "VTI \u2014 Total"}))
      << "computed when the picker is built";
  // Each keystroke comes 150 ms after the last and nothing is asked, so a new text replaces the
  // waiting request. This holds only while kRemoteSearchPause is longer than 150 ms.
  for (const char* q : {"n", "nv", "nvd"}) {
    w.type(q);
    w.clock->advance(150ms);
  }
  w.type("nvda");
  EXPECT_TRUE(w.remote->asked.empty());
  w.pause();
  EXPECT_EQ(w.remote->asked, std::vector<std::string>{"nvda"});
  EXPECT_EQ(w.remote->limits, std::vector<size_t>{kLinkSearchLimit});
  EXPECT_EQ(w.shown(), std::vector<std::string>{"NVDAX \u2014 Remote nvda"}) << "trimmed and upper-cased";

  // "ms" matches MSFT locally and MSX remotely, so this shows the order of the two parts; "nvda"
  // had no local match.
  w.type("ms");
  w.pause();
  EXPECT_EQ(w.remote->asked.size(), 2u);
  EXPECT_EQ(w.shown(), (std::vector<std::string>{"MSFT \u2014 Microsoft", "MSX \u2014 Remote ms"}))
      << "the remote hit after the held security";
  // Case and outer spaces don't count in the cache lookup. The rows are checked before the clock
  // moves, so the answer can't come from a new request.
  for (const char* again : {"NVDA", "  nvda "}) {
    w.type(again);
    EXPECT_EQ(w.shown(), std::vector<std::string>{"NVDAX \u2014 Remote nvda"}) << "from the cache: " << again;
  }
  w.pause();
  EXPECT_EQ(w.remote->asked.size(), 2u) << "nothing was asked again";
  w.type("   ");
  w.pause();
  EXPECT_EQ(w.remote->asked.size(), 2u) << "a blank query asks nothing";
  EXPECT_EQ(w.shown().size(), 4u);
}

// Every block builds its own PickerWorld, so no cached answer or remote setting carries over from
// one case to the next.
TEST(LinkPickerSearch, StaleAnswersFailuresAndClosing) {
  {
    // The query changes while the request is out: the answer is cached, never shown.
    PickerWorld w;
    // "msfx" matches no holding, while the answer to "msft" would show as MSFTX. An empty list
    // therefore proves that the late hit was dropped.
    w.remote->during = [&] { w.type("msfx"); };
    w.type("msft");
    w.pause();
    EXPECT_TRUE(w.inputs.services.cache->get("msft").has_value());
    EXPECT_TRUE(w.picker.search.remote_hits.get_untracked().empty());
    EXPECT_EQ(w.shown(), std::vector<std::string>{}) << "no local match, no stale hit";
  }
  {
    // A failure: one warning, an empty remote part, the local candidates kept, nothing cached.
    PickerWorld w;
    // A successful search first leaves MSX among the hits. It would also match "m", so seeing MSFT
    // alone after the failure shows that the old remote part was cleared.
    w.type("ms");
    w.pause();
    ASSERT_EQ(w.shown().size(), 2u);
    w.remote->fail = true;
    log::Capture logs;
    w.type("m");
    w.pause();
    int warnings = 0;
    for (const log::Record& r : logs.records())
      if (r.message == kLinkSearchFailure) {
        ++warnings;
        EXPECT_EQ(r.target, kLinkSearchLogTarget);
        EXPECT_EQ(r.fields.at(0), (std::pair<std::string, std::string>{"query", "m"}));
        EXPECT_EQ(r.fields.at(1).first, "error");
      }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(w.shown(), std::vector<std::string>{"MSFT \u2014 Microsoft"});
    EXPECT_FALSE(w.inputs.services.cache->get("m").has_value());
  }
  {
    // Closed within the pause: the request still goes out and is cached; nothing is shown.
    PickerWorld w;
    w.type("amd");
    // 50 ms is less than the pause, so the request is still waiting when the scope goes away.
    w.clock->advance(50ms);
    w.scope.dispose();
    w.pause();
    EXPECT_EQ(w.remote->asked, std::vector<std::string>{"amd"});
    // Typed as "amd" and looked up as "AMD": the cache ignores case here too.
    EXPECT_TRUE(w.inputs.services.cache->get("AMD").has_value());
  }
  {
    // Without a remote service: local candidates only, nothing logged.
    PickerWorld w;
    // The picker built in the constructor had a remote, so a second one is made from the changed
    // inputs and takes its place in w.picker.
    w.inputs.services.remote.reset();
    w.scope.run([&] { w.picker = make_link_picker(w.inputs); });
    log::Capture logs;
    w.type("ms");
    w.pause();
    EXPECT_EQ(w.shown(), std::vector<std::string>{"MSFT \u2014 Microsoft"});
    EXPECT_EQ(logs.count("link picker"), 0u);
  }
}

TEST(LinkPickerState, TypingSelectsTheFirstRowAndAnEqualListIsNotPublished) {
  PickerWorld w;
  // Setting the query resets the highlight even when the text is equal, so the reset hangs on the
  // act of typing and not on a changed value.
  w.picker.selected.set(3);
  w.type("");  // the same text
  EXPECT_EQ(w.picker.selected.get_untracked(), 0u);
  w.picker.selected.set(2);
  w.picker.results.set(w.picker.results.get_untracked());
  EXPECT_EQ(w.picker.selected.get_untracked(), 2u) << "new results alone keep the highlight";
  // Taken after the direct set of results above, so whatever that published is not counted.
  const int before = w.publications;
  w.inputs.tags.set({});  // recomputed, the same list
  EXPECT_EQ(w.publications, before);
  core::Tag t;
  t.id = core::TagId("t1");
  t.name = "Growth";
  w.inputs.tags.set({t});
  EXPECT_EQ(w.publications, before + 1);
  EXPECT_EQ(w.shown()[1], "Growth");
  // With the portfolio and the tag already linked, the first two rows fall away and the account
  // moves to the front.
  w.inputs.links.set({NoteLinkTarget::portfolio(), NoteLinkTarget::tag(core::TagId("t1"))});
  EXPECT_EQ(w.shown().front(), "Brokerage") << "present links are not offered";
}

// Leaves the event kind at its default; the key release case sets Up itself.
keymap::KeyPress key(keymap::ToolkitKey k, bool shift = false) {
  keymap::KeyPress p;
  p.key = k;
  p.shift = shift;
  return p;
}

TEST(LinkPickerState, KeysMoveRoundPickAndClose) {
  using keymap::ToolkitKey;
  PickerWorld w;  // four rows
  const auto press = [&](keymap::KeyPress p) { return link_picker_key_down(w.picker, w.inputs, p); };
  EXPECT_EQ(press(key(ToolkitKey::ArrowUp)), EventFlow::Stop);
  EXPECT_EQ(w.picker.selected.get_untracked(), 3u) << "up from the first row wraps to the last";
  EXPECT_EQ(press(key(ToolkitKey::ArrowDown)), EventFlow::Stop);
  EXPECT_EQ(w.picker.selected.get_untracked(), 0u) << "down from the last row wraps to the first";
  // From row 0 down to row 1, the Brokerage account, which gives "pick account:acct-1". The pick
  // is reported before the close.
  press(key(ToolkitKey::ArrowDown));
  EXPECT_EQ(press(key(ToolkitKey::Enter, true)), EventFlow::Stop);
  EXPECT_EQ(w.events, (std::vector<std::string>{"pick account:acct-1", "close"})) << "Shift+Enter picks";

  w.events.clear();
  // The four rows have indexes 0 to 3, so 4 is one past the end. Enter is still consumed, but it
  // neither picks nor closes.
  w.picker.selected.set(4);
  EXPECT_EQ(press(key(ToolkitKey::Enter)), EventFlow::Stop);
  EXPECT_TRUE(w.events.empty()) << "past the end nothing is picked and the picker stays";
  keymap::KeyPress letter;
  letter.key = std::string("a");
  EXPECT_EQ(press(letter), EventFlow::Continue);
  EXPECT_EQ(press(key(ToolkitKey::Tab)), EventFlow::Continue);
  // Releasing Escape must pass through; if it counted like the press, one keystroke would close
  // twice.
  keymap::KeyPress up = key(ToolkitKey::Escape);
  up.kind = keymap::KeyEventKind::Up;
  EXPECT_EQ(press(up), EventFlow::Continue);
  EXPECT_EQ(press(key(ToolkitKey::Escape)), EventFlow::Stop);
  EXPECT_EQ(w.events, std::vector<std::string>{"close"});

  w.type("zzzz-nothing");
  w.events.clear();
  EXPECT_EQ(press(key(ToolkitKey::ArrowDown)), EventFlow::Stop);
  EXPECT_EQ(w.picker.selected.get_untracked(), 0u) << "no rows: the arrows do nothing";
  press(key(ToolkitKey::Enter));
  EXPECT_TRUE(w.events.empty());

  // The row handlers: hovering moves the highlight; a click picks and closes.
  EXPECT_EQ(link_row_hover(w.picker.selected, 2), EventFlow::Continue);
  // The list is still empty from the last query, so hovering stores the index it is given without
  // checking it against the rows.
  EXPECT_EQ(w.picker.selected.get_untracked(), 2u);
}

TEST(LinkPickerState, RowKeysAndFieldFocus) {
  const LinkCandidate a{NoteLinkTarget::tag(core::TagId("t1")), "Growth", "Tag"};
  const LinkCandidate b{NoteLinkTarget::tag(core::TagId("t2")), "Growth", "Tag"};
  // The two candidates point at different tags yet share a key, so the target is no part of it: a
  // row whose target alone changes keeps its key.
  EXPECT_EQ(link_row_key(0, a), link_row_key(0, b)) << "the key is position, label and caption";
  EXPECT_NE(link_row_key(0, a), link_row_key(1, a));
  EXPECT_NE(link_row_key(0, a), link_row_key(0, LinkCandidate{a.target, "Growth", "Account"}));

  auto scheduler = std::make_shared<app::testing::FakeScheduler>();
  int focused = 0;
  schedule_field_focus(scheduler, [&] { ++focused; });
  ASSERT_EQ(scheduler->pending.size(), 1u);
  EXPECT_EQ(scheduler->pending[0].delay, kFieldFocusDelay);
  // Scheduling must not run the callback at once; it runs when the scheduler fires.
  EXPECT_EQ(focused, 0);
  scheduler->fire();
  EXPECT_EQ(focused, 1);
}

TEST(LinkPickerState, DotColours) {
  using core::TagColor;
  using T = core::theme::ThemeToken;
  core::Tag own;
  own.id = core::TagId("t1");
  own.name = "Income";
  own.color = TagColor::Teal;
  core::Tag automatic;
  automatic.id = core::TagId("t2");
  automatic.name = "Growth";
  const std::vector<core::Tag> tags{own, automatic};
  EXPECT_EQ(tag_dot_color(tags, core::TagId("t1")), theme::tag_color(TagColor::Teal));
  EXPECT_EQ(tag_dot_color(tags, core::TagId("t2")), theme::tag_color(window::automatic_tag_color("growth")))
      << "the automatic colour goes by the lower-cased name";
  // Tag ids are matched by exact case, so "T2" finds no tag and falls back to the accent colour.
  EXPECT_EQ(tag_dot_color(tags, core::TagId("T2")), theme::color(T::TextAccent));

  // Account a1 also has a later row without a colour, and the purple from this one still decides
  // its dot.
  state::HoldingRow keyed = holding("a1", "A", "X", "");
  keyed.account_color = "purple";
  // "mauve" is no known colour key, so a2 is coloured as if it had none, by the hash of its id: 97
  // × 31 + 50 = 3057, and 3057 mod 5 = 2.
  state::HoldingRow unknown_key = holding("a2", "B", "X", "");
  unknown_key.account_color = "mauve";
  const std::vector<state::HoldingRow> rows{keyed, unknown_key, holding("a1", "A", "Y", "")};
  struct Case {
    std::string id;
    core::theme::Color color;
  };
  // h = h × 31 + byte: "a" gives 97 (97 mod 5 = 2, fixed income), "" gives 0 (equity).
  const std::vector<Case> cases{
      {"a1", theme::tag_color(TagColor::Purple)},
      {"a2", theme::color(accounts::account_hash_token("a2"))},
      {"a", theme::color(T::ChartCategoryFixedIncome)},
      {"", theme::color(T::ChartCategoryEquity)},
  };
  for (const Case& c : cases) EXPECT_EQ(account_dot_color(rows, c.id), c.color) << c.id;
}

}  // namespace link_picker_test
}  // namespace vek::app::notes
