/*
 * Exercises the picker that puts securities into a tag, from typing a query to pressing Enter. A
 * query set on the picker is answered by the local index straight away, while a remote job waits
 * on a runtime whose clock the tests move by hand; its answer reaches the picker's signals when
 * the stored main-thread callback is run. Row merging, tag matching, status texts and the
 * open-or-close choice are called as plain functions, mostly over tables of cases. The key tests
 * use a second, smaller world without the search effects, so they set hits, row count and
 * selection themselves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/logic/pages/tags/member_picker/results.h"
#include "app/logic/pages/tags/member_picker/search.h"
#include "app/logic/tests/counting_waker.h"
#include "app/logic/window/tags/picker_styles.h"
#include "data/runtime.h"
#include "data/yahoo/search.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::member_picker {
namespace {

using namespace std::chrono_literals;
using state::SecurityPickerTarget;

// A target has three states in these tests: this one, bound to a tag; a default
// SecurityPickerTarget, where a tag is still to be chosen; and an empty optional, which means the
// picker is closed.
SecurityPickerTarget for_tag(const std::string& id, const std::string& name) {
  return SecurityPickerTarget{SecurityPickerTarget::ForTag{id, name}};
}

core::Tag tag(const std::string& id, const std::string& name) {
  core::Tag t;
  t.id = core::TagId(id);
  t.name = name;
  return t;
}

// The type of id put in `target` marks the hit as a security. The row test puts account and tag
// ids in the same field to get hits that must be left out.
core::SearchHit security_hit(const std::string& id, const std::string& ticker, const std::string& name) {
  core::SearchHit h;
  h.target = core::SecurityId(id);
  h.ticker = ticker;
  h.name = name;
  return h;
}

// Ids are stored exactly as written, so "AAPL" and "aapl" would be two keys. A security listed
// twice keeps the later list, because the entry is assigned and not appended to. No rows give an
// empty map, which is not the same input as the null map that is_in_tag also accepts.
state::SymbolTagMap memberships(const std::vector<std::pair<std::string, std::vector<std::string>>>& rows) {
  auto map = std::make_shared<
      std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
  for (const auto& [security, tags] : rows) {
    auto ids = std::make_shared<std::vector<core::TagId>>();
    for (const std::string& t : tags) ids->push_back(core::TagId(t));
    (*map)[core::SecurityId(security)] = ids;
  }
  return map;
}

// Stands in for the remote symbol search and records each request. The mutex is held for the whole
// call, the `during` hook included, so a hook must not call search again: std::mutex cannot be
// locked twice by one thread.
class FakeRemote final : public data::yahoo::SymbolSearchSource {
 public:
  vek::Result<std::vector<data::yahoo::SymbolHit>, data::DataError> search(std::string_view query,
                                                                           size_t limit) override {
    std::lock_guard lock(mu);
    // Recorded before the failure check, so a request that fails still counts as asked.
    asked.emplace_back(query);
    limits.push_back(limit);
    // Runs after the request is recorded and before its answer is returned, which lets a test
    // change the picker while the request is under way.
    if (during) during(query);
    if (fail) return vek::Err(data::DataError::other("yahoo symbol search: offline"));
    // The symbol carries the query, so "app" gives "app-R" and a test can tell which request an
    // answer came from.
    return std::vector<data::yahoo::SymbolHit>{{std::string(query) + "-R", "Remote", "NMS", "EQUITY"}};
  }
  std::mutex mu;
  std::vector<std::string> asked;
  std::vector<size_t> limits;
  bool fail = false;
  std::function<void(std::string_view)> during;
};

// The picker's search on a manual clock: the local index answers at once with one hit named
// after the query; the remote answers `{query}-R`.
struct SearchWorld {
  // The services are filled in before install_search_effects receives them, and the signals are
  // made inside the scope so that disposing it ends them. Several lambdas capture `this`, so a
  // world must stay where it was built.
  SearchWorld() {
    // The runtime and the prefix cache share one manual clock, so a single advance moves the
    // waiting jobs and the age of cached answers together.
    runtime_owner = std::move(data::Runtime::create({1, clock, nullptr}).value());
    services.runtime = std::make_shared<data::RuntimeHandle>(runtime_owner->handle());
    services.remote = remote;
    services.cache = std::make_shared<state::SharedPrefixCache>(state::PrefixCache(50, 300, clock));
    services.local = [this](std::string_view q, size_t limit) {
      // Keeps the limit that the search passed, for comparison with kLocalHits.
      local_limit = limit;
      return std::vector<core::SearchHit>{security_hit("L-" + std::string(q), "L", std::string(q))};
    };
    // Stores the delivery callback where an app would hand it to its main loop. Nothing posted by
    // a job reaches the picker until pause() calls it.
    services.main_thread_waker = [this](std::function<void()> on_main) {
      deliver = std::move(on_main);
      return waker;
    };
    scope = reactive::Scope::root().child();
    scope.run([&] {
      target = reactive::create_signal(Target(for_tag("t1", "Tech")));
      picker = make_picker_state(target);
      install_search_effects(picker, services);
    });
  }
  // The effects end before the runtime they submit jobs to is shut down.
  ~SearchWorld() {
    scope.dispose();
    runtime_owner->shutdown();
  }
  // Lets one typing pause go by and then plays the main thread. exchange(0) takes the wakes and
  // clears them in one step, so several wakes lead to one delivery and the next pause starts from
  // zero. With no wake nothing is delivered, which is what the stale and closed cases rely on.
  void pause() {
    clock->advance(window::kRemoteSearchPause);
    if (waker->wakes.exchange(0) > 0 && deliver) deliver();
  }
  // Reads without tracking, since no effect should come to depend on a test's look at the signal.
  std::vector<std::string> remote_symbols() const {
    std::vector<std::string> out;
    for (const state::RemoteQuote& q : picker.remote.get_untracked()) out.push_back(q.symbol);
    return out;
  }

  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::unique_ptr<data::Runtime> runtime_owner;
  std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
  std::shared_ptr<app::testing::CountingWaker> waker = std::make_shared<app::testing::CountingWaker>();
  std::function<void()> deliver;
  window::SymbolSearchServices services;
  size_t local_limit = 0;
  reactive::Scope scope;
  reactive::Signal<Target> target;
  PickerState picker;
};

// Types "a", "ap" and "app" 100 ms apart, then returns to "app" by way of "apps". The gaps have to
// stay shorter than kRemoteSearchPause; otherwise "a" would be asked on its own and the list of
// requests would hold more than "app".
TEST(MemberPickerSearch, OneRequestPerPauseAndTheCacheAnswersAtOnce) {
  SearchWorld w;
  w.picker.query.set("a");
  w.clock->advance(100ms);
  w.picker.query.set("ap");
  w.clock->advance(100ms);
  // Moves the selection off the first row, so that the reset to 0 by the next query can be seen.
  w.picker.selected.set(2);
  w.picker.query.set("app");
  EXPECT_EQ(w.picker.selected.get_untracked(), 0u) << "typing selects the first row";
  EXPECT_EQ(w.local_limit, kLocalHits);
  ASSERT_EQ(w.picker.local.get_untracked().size(), 1u);
  // The flag goes up as soon as the query is set, while the job is still waiting and no request
  // has been made.
  EXPECT_TRUE(w.picker.searching.get_untracked());
  w.pause();
  EXPECT_EQ(w.remote->asked, std::vector<std::string>{"app"});
  EXPECT_EQ(w.remote->limits, std::vector<size_t>{window::kRemoteSearchLimit});
  EXPECT_EQ(w.remote_symbols(), std::vector<std::string>{"app-R"});
  EXPECT_FALSE(w.picker.searching.get_untracked());

  // Leaves a job for "apps" waiting, which the next line makes stale before any time passes.
  w.picker.query.set("apps");
  // The spaces show that the query is trimmed before the cache is asked: " app " finds the answer
  // stored for "app". No pause comes between this and the checks, so the rows cannot have come
  // from a delivery.
  w.picker.query.set(" app ");
  EXPECT_EQ(w.remote_symbols(), std::vector<std::string>{"app-R"}) << "from the cache";
  EXPECT_FALSE(w.picker.searching.get_untracked());
  w.pause();
  EXPECT_EQ(w.remote->asked.size(), 1u) << "the job for 'apps' went stale before asking";
}

TEST(MemberPickerSearch, StaleAnswersFailuresAndClosing) {
  {
    // The answer for 'msft' arrives after the query became 'msfx': cached, not shown.
    SearchWorld w;
    // Raises the generation from inside the request, as a newer query would, without touching the
    // query signal. The job then finds its own generation out of date when the answer comes back.
    // The cache is keyed by query text, so the answer is still worth keeping there.
    w.remote->during = [&](std::string_view) { w.picker.slot->generation.fetch_add(1); };
    w.picker.query.set("msft");
    w.pause();
    EXPECT_TRUE(w.services.cache->get("msft").has_value());
    EXPECT_TRUE(w.picker.remote.get_untracked().empty());
    EXPECT_TRUE(w.picker.searching.get_untracked()) << "the flag belongs to the newer run";
  }
  {
    // A failure: one warning, the failed flag, the local rows kept, nothing cached.
    SearchWorld w;
    w.remote->fail = true;
    // Has to exist before the query is set, so that the failure is logged within its lifetime.
    log::Capture logs;
    w.picker.query.set("msft");
    w.pause();
    int warnings = 0;
    // Counts by message, so other records logged in the meantime do not matter. The order of the
    // fields is part of the check: the query first, the error second.
    for (const log::Record& r : logs.records())
      if (r.message == kFailureLog) {
        ++warnings;
        EXPECT_EQ(r.target, kLogTarget);
        EXPECT_EQ(r.fields.at(0), (std::pair<std::string, std::string>{"query", "msft"}));
        EXPECT_EQ(r.fields.at(1).first, "error");
      }
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(w.picker.failed.get_untracked());
    EXPECT_FALSE(w.picker.searching.get_untracked());
    EXPECT_EQ(w.picker.local.get_untracked().size(), 1u);
    EXPECT_FALSE(w.services.cache->get("msft").has_value());
  }
  {
    // Closing while the job waits: no request, nothing delivered; a blank query asks nothing.
    SearchWorld w;
    w.picker.query.set("nvda");
    // Closes the picker before the pause has passed. The local row that "nvda" produced is cleared
    // as well, and the waiting job must find itself out of date.
    w.target.set(std::nullopt);
    w.pause();
    EXPECT_TRUE(w.remote->asked.empty());
    EXPECT_TRUE(w.picker.local.get_untracked().empty());
    EXPECT_FALSE(w.picker.searching.get_untracked());
    w.target.set(for_tag("t1", "Tech"));
    // A query of spaces is blank once trimmed, so no job is started and the searching flag stays
    // down even though the picker is open again.
    w.picker.query.set("   ");
    w.pause();
    EXPECT_TRUE(w.remote->asked.empty());
    EXPECT_FALSE(w.picker.searching.get_untracked());
  }
  {
    // Tag-choice mode searches nothing; without a remote service only local hits come.
    SearchWorld w;
    // With no tag bound yet the query filters tags, so even the local index, which answers any
    // query in this world, adds no hits.
    w.target.set(SecurityPickerTarget{});
    w.picker.query.set("tech");
    w.pause();
    EXPECT_TRUE(w.remote->asked.empty());
    EXPECT_TRUE(w.picker.local.get_untracked().empty());
  }
}

TEST(MemberPickerRows, SecurityRowsMergeLocalAndRemote) {
  // The account has the ticker of a real security on purpose: a hit is left out because of the
  // type of its id, whatever its ticker says.
  core::SearchHit account;
  account.target = core::AccountId("acc-1");
  account.ticker = "AAPL";
  core::SearchHit tag_hit;
  tag_hit.target = core::TagId("t9");
  // BRK.B belongs to t2 alone, so its row is unmarked when the rows are built for t1.
  const auto members = memberships({{"AAPL", {"t1"}}, {"BRK.B", {"t2"}}});
  struct Case {
    const char* what;
    std::vector<core::SearchHit> local;
    std::vector<state::RemoteQuote> remote;
    std::vector<SecurityPickRow> rows;
  };
  // Remote symbols are trimmed and upper-cased to form the id, and the first row with an id wins.
  // So "aapl " becomes "AAPL" and is hidden by the local hit, while "nvda" gives the id "NVDA" but
  // keeps "nvda" as its ticker. Local hits come before remote ones. The last field of a row says
  // whether the security is already in the tag.
  const std::vector<Case> cases{
      {"a local AAPL hides the remote 'aapl '",
       {security_hit("AAPL", "AAPL", "Apple")},
       {{"aapl ", "Apple Inc.", "", ""}},
       {{"AAPL", "AAPL", "Apple", true}}},
      {"BRK.B and brk.b: one row, the first",
       {},
       {{"BRK.B", "Berkshire", "", ""}, {"brk.b", "Berkshire B", "", ""}},
       {{"BRK.B", "BRK.B", "Berkshire", false}}},
      {"a symbol of spaces gives no row", {}, {{"   ", "Nothing", "", ""}}, {}},
      {"account, tag and note hits give no rows; a repeated id counts once",
       {account, tag_hit, security_hit("MSFT", "MSFT", "Microsoft"), security_hit("MSFT", "MSFT", "Again")},
       {{"msft", "Microsoft", "", ""}, {"nvda", "Nvidia", "", ""}},
       {{"MSFT", "MSFT", "Microsoft", false}, {"NVDA", "nvda", "Nvidia", false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(security_rows(c.local, c.remote, "t1", members), c.rows) << c.what;
  // A null map counts as no memberships and must not be dereferenced.
  EXPECT_FALSE(is_in_tag(nullptr, "t1", "AAPL"));
  EXPECT_FALSE(is_in_tag(members, "t1", "aapl")) << "exact ids";
  EXPECT_TRUE(is_in_tag(members, "t2", "BRK.B"));
}

// The query is trimmed and compared without case anywhere in the name, so "  TECH " finds
// "fintech" in the middle as well as "Technology" at the start. The result keeps the order of the
// list and is not ranked; an empty query keeps all four tags.
TEST(MemberPickerRows, MatchingTagsIgnoreCaseAndKeepListOrder) {
  const std::vector<core::Tag> tags{tag("1", "Big Tech"), tag("2", "Energy"), tag("3", "fintech"),
                                    tag("4", "Technology")};
  std::vector<std::string> names;
  for (const core::Tag& t : matching_tags(tags, "  TECH ")) names.push_back(t.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Big Tech", "fintech", "Technology"}));
  EXPECT_EQ(matching_tags(tags, "").size(), 4u);
}

// The cases fix which text wins. Having no tags comes before having no match, so "x" over an empty
// list asks for a tag to be created. A query of spaces gets the prompt to type, and a running
// search is reported in place of "no match". A failure is told when there are no rows; with a
// local hit for "ms" the status stays empty although the search failed.
TEST(MemberPickerResults, StatusTexts) {
  struct Case {
    Target target;
    std::vector<core::Tag> tags;
    std::string query;
    bool searching, failed;
    std::vector<core::SearchHit> local;
    std::optional<std::string> status;
  };
  const std::vector<core::Tag> some{tag("1", "Tech")};
  const std::vector<Case> cases{
      {SecurityPickerTarget{}, {}, "x", false, false, {}, "No tags yet. Create one from the sidebar first."},
      {SecurityPickerTarget{}, some, "zz", false, false, {}, "No tags match. Try a different name."},
      {SecurityPickerTarget{}, some, "", false, false, {}, std::nullopt},
      {for_tag("1", "Tech"),
       some,
       "   ",
       false,
       false,
       {},
       "Type a ticker or name to find a security to add."},
      {for_tag("1", "Tech"), some, "zzzz", true, false, {}, "Searching for \u201czzzz\u201d\u2026"},
      {for_tag("1", "Tech"),
       some,
       "zzzz",
       false,
       true,
       {},
       "Search unavailable \u2014 couldn\u2019t reach Yahoo Finance."},
      {for_tag("1", "Tech"),
       some,
       "zzzz",
       false,
       false,
       {},
       "No securities match. Try a different ticker or name."},
      {for_tag("1", "Tech"),
       some,
       "ms",
       false,
       true,
       {security_hit("MSFT", "MSFT", "Microsoft")},
       std::nullopt},
  };
  for (const Case& c : cases) {
    ResultsState st;
    st.target = c.target;
    st.tags = c.tags;
    st.query = c.query;
    st.searching = c.searching;
    st.failed = c.failed;
    st.local = c.local;
    EXPECT_EQ(search_results(st).status, c.status) << c.query;
  }
  // A default state has no target, meaning a closed picker, and gives no rows.
  EXPECT_EQ(search_results(ResultsState{}).row_count(), 0u);
  EXPECT_EQ(title_text(std::nullopt), "Add to tag");
  EXPECT_EQ(title_text(SecurityPickerTarget{}), "Add to a tag\u2026");
  // An empty tag name leaves the title with its trailing space; no other text is put in its place.
  EXPECT_EQ(title_text(for_tag("1", "")), "Add to ");
}

// Drives picker_keys without the search effects. Setting a query here therefore changes neither
// hits nor selection, and a test sets each signal it needs.
struct KeyWorld {
  KeyWorld() {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      target = reactive::create_signal(Target(for_tag("t1", "Tech")));
      c.picker = make_picker_state(target);
      c.tags = reactive::create_signal(std::vector<core::Tag>{tag("t1", "Tech"), tag("t2", "Energy")});
      c.memberships = reactive::create_signal(memberships({{"MSFT", {"t1"}}}));
      // Collects the mutations in `sent` in place of applying them, so the memberships stay as
      // they were after Enter.
      c.mutate = std::make_shared<const std::function<void(const state::TagMutation&)>>(
          [this](const state::TagMutation& m) { sent.push_back(m); });
    });
  }
  ~KeyWorld() { scope.dispose(); }
  // Returns what picker_keys returns: true when the picker used the key, false when the key should
  // go on to the text field.
  bool press(keymap::ToolkitKey key, bool shift = false) {
    keymap::KeyPress p;
    p.key = key;
    p.shift = shift;
    return picker_keys(c, p);
  }
  reactive::Scope scope;
  reactive::Signal<Target> target;
  KeyContext c;
  std::vector<state::TagMutation> sent;
};

TEST(MemberPickerKeys, ArrowsWrapEnterAppliesEscapeCloses) {
  using keymap::ToolkitKey;
  struct Case {
    size_t rows, from;
    ToolkitKey key;
    bool shift;
    size_t to;
  };
  // Down from the last of three rows goes to 0, and Up from 0 goes to 2. With no rows the
  // selection stays at 1, so wrapping must not divide by the row count. A selection past the end
  // is not clamped first: from 5, Down gives 0 but Up gives 4. Shift makes no difference to an
  // arrow.
  const std::vector<Case> cases{
      {3, 2, ToolkitKey::ArrowDown, false, 0}, {3, 0, ToolkitKey::ArrowUp, false, 2},
      {0, 1, ToolkitKey::ArrowDown, false, 1}, {0, 1, ToolkitKey::ArrowUp, false, 1},
      {3, 5, ToolkitKey::ArrowDown, false, 0}, {3, 5, ToolkitKey::ArrowUp, false, 4},
      {3, 0, ToolkitKey::ArrowDown, true, 1},
  };
  for (const Case& k : cases) {
    KeyWorld w;
    w.c.picker.row_count.set(k.rows);
    w.c.picker.selected.set(k.from);
    // Arrows count as used even when there are no rows to move over.
    EXPECT_TRUE(w.press(k.key, k.shift));
    EXPECT_EQ(w.c.picker.selected.get_untracked(), k.to) << k.rows << " rows from " << k.from;
  }
  {
    KeyWorld w;
    keymap::KeyPress letter;
    // A letter arrives as a string and a named key as a ToolkitKey; both fit in the same field.
    letter.key = std::string("a");
    EXPECT_FALSE(picker_keys(w.c, letter)) << "typing reaches the field";
    keymap::KeyPress up;
    // The release of Enter must be ignored, or one stroke would apply the row twice.
    up.kind = keymap::KeyEventKind::Up;
    up.key = keymap::ToolkitKey::Enter;
    EXPECT_FALSE(picker_keys(w.c, up));
  }
  {
    // Enter on a ✓ row takes the security out; the picker stays open with its query.
    KeyWorld w;
    // Enter builds its rows from the hits. row_count is left alone here, while the arrow cases
    // above set row_count and no hits.
    w.c.picker.local.set({security_hit("MSFT", "MSFT", "Microsoft")});
    w.c.picker.query.set("ms");
    EXPECT_TRUE(w.press(ToolkitKey::Enter));
    ASSERT_EQ(w.sent.size(), 1u);
    // get_if gives null for any other kind of mutation, so the pointer is asserted before it is
    // read.
    const auto* toggle = std::get_if<state::tag_edit::ToggleMember>(&w.sent[0]);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->tag_id, core::TagId("t1"));
    EXPECT_EQ(toggle->security_id, "MSFT");
    EXPECT_EQ(toggle->ticker, "MSFT");
    EXPECT_TRUE(w.target.get_untracked().has_value());
    w.c.picker.selected.set(4);
    EXPECT_TRUE(w.press(ToolkitKey::Enter));
    EXPECT_EQ(w.sent.size(), 1u) << "past the rows Enter does nothing";
    // Enter is still used up without a handler, so it does not fall through to the text field.
    w.c.mutate = nullptr;
    w.c.picker.selected.set(0);
    EXPECT_TRUE(w.press(ToolkitKey::Enter));
    EXPECT_EQ(w.sent.size(), 1u) << "without a handler nothing is sent";
  }
  {
    // Tag-choice mode: Enter picks the filtered tag; Escape closes without a step back.
    KeyWorld w;
    w.target.set(SecurityPickerTarget{});
    // "ener" leaves Energy as the single match, so row 0 is t2 and not the first tag of the full
    // list. Enter then binds the picker to that tag and keeps it open.
    w.c.picker.query.set("ener");
    EXPECT_TRUE(w.press(ToolkitKey::Enter));
    EXPECT_EQ(w.target.get_untracked(), Target(for_tag("t2", "Energy")));
    w.target.set(SecurityPickerTarget{});
    EXPECT_TRUE(w.press(ToolkitKey::Escape));
    EXPECT_EQ(w.target.get_untracked(), std::nullopt);
  }
}

TEST(MemberPickerOverlay, CardMarginTargetChoiceAndHeights) {
  // 144 is 18% of 800. The same share of 200 would be 36, and the margin is 48 instead, so it has
  // a floor.
  EXPECT_DOUBLE_EQ(tags::picker_card_top_margin(800), 144);
  EXPECT_DOUBLE_EQ(tags::picker_card_top_margin(200), 48);
  // A change of 1 px is reported as no change; 1.5 px gives the new height.
  EXPECT_EQ(tags::changed_height(800, 801), std::nullopt);
  EXPECT_EQ(tags::changed_height(800, 801.5), std::optional<double>(801.5));

  const std::vector<core::Tag> tags{tag("t1", "Tech")};
  // The first argument says whether the picker is open already, in which case the choice is to
  // close it. Otherwise a tag's page opens it for that tag, with an empty name if the id is not in
  // the list, and the page of all tags opens it with the choice still to make. A tag page without
  // an id does neither.
  EXPECT_TRUE(symbol_picker_choice(true, state::View::Tags, std::nullopt, tags).close);
  EXPECT_EQ(symbol_picker_choice(false, state::View::Tag, core::TagId("t1"), tags).open,
            std::optional(for_tag("t1", "Tech")));
  EXPECT_EQ(symbol_picker_choice(false, state::View::Tag, core::TagId("gone"), tags).open,
            std::optional(for_tag("gone", "")));
  EXPECT_EQ(symbol_picker_choice(false, state::View::Tags, std::nullopt, tags).open,
            std::optional(SecurityPickerTarget{}));
  const SymbolPickerChoice elsewhere = symbol_picker_choice(false, state::View::Tag, std::nullopt, tags);
  EXPECT_FALSE(elsewhere.close || elsewhere.open);
}

}  // namespace
}  // namespace vek::app::member_picker
