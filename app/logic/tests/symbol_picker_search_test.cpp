/*
 * Tests the symbol picker from its list building up to its live search and its keys. The first
 * tests hand plain inputs to build_entries and list_lines and check the order, grouping and texts
 * that come back. The search tests drive a PickerState with its effects installed: a new query
 * asks the local index at once, while the remote request waits for a pause on a manual clock and
 * its answer lands when the test delivers it. A generation counter in the shared slot decides
 * whether that answer is still wanted. The first key test installs no effects, so it sets the row
 * count and selection by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/logic/pages/symbol_picker/entries.h"
#include "app/logic/pages/symbol_picker/result_list.h"
#include "app/logic/pages/symbol_picker/search.h"
#include "app/logic/tests/counting_waker.h"
#include "app/logic/tests/toast_fixture.h"
#include "data/runtime.h"
#include "data/yahoo/search.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::symbol_picker {
namespace {

using namespace std::chrono_literals;
using core::SecurityType;

HeldRow held(const std::string& ticker, const std::string& name, SecurityType type = SecurityType::Stock) {
  return {ticker, name, type};
}

// The rank comes from the kind through core::hit_rank, so a case cannot pair a kind with a rank
// that does not belong to it. The portfolio hit is made with an empty ticker.
core::SearchHit index_hit(core::SearchTarget target, const std::string& ticker, const std::string& name,
                          core::HitKind kind) {
  core::SearchHit h;
  h.target = std::move(target);
  h.ticker = ticker;
  h.name = name;
  h.kind = kind;
  h.rank = core::hit_rank(kind);
  return h;
}

// Reduces entries to their titles in list order, so one comparison checks which rows are there,
// their order and that no duplicate slipped in.
std::vector<std::string> titles(const std::vector<SearchEntry>& entries) {
  std::vector<std::string> out;
  for (const SearchEntry& e : entries) out.push_back(e.title);
  return out;
}

TEST(SymbolPickerEntries, BuildEntriesOverTheEdgeCases) {
  // The tickers run from T100 to T129. Starting at 100 keeps the digits equally long, so text
  // order and insertion order agree and the expected first 25 are T100 to T124.
  std::vector<HeldRow> thirty;
  for (int i = 0; i < 30; ++i)
    thirty.push_back(held("T" + std::to_string(100 + i), "Company " + std::to_string(i)));
  std::vector<std::string> first25;
  for (int i = 0; i < 25; ++i) first25.push_back("T" + std::to_string(100 + i));

  // The last row repeats the ticker AAPL under another name; the expected lists hold that ticker
  // once.
  const std::vector<HeldRow> three = {held("AAPL", "Apple Inc."), held("MSFT", "Microsoft"),
                                      held("AAPL", "Dup")};
  // The name is printed when a case fails. The inputs use designated initialisers, so what a case
  // leaves out keeps its default, such as an empty query or no favourites.
  struct Case {
    std::string name;
    PickerInputs in;
    std::vector<std::string> want;
  };
  // The blank query also carries the remote hit ZZZ, which must not show: remote hits count for a
  // real query. The portfolio is a row like the others under the cap, so thirty held rows push it
  // out. For "aapl" the index offers the portfolio too, yet it is dropped because the query does
  // not match it. Tickers compare without regard to case: "aapl" merges with AAPL, and the
  // favourite "mu" lifts MU above the held MSFT.
  const std::vector<Case> cases = {
      {"an empty query lists the held rows once each, then the portfolio",
       {.query = "  ", .held = three, .remote_hits = {{"ZZZ", "Remote", "NMS", "EQUITY"}}},
       {"AAPL", "MSFT", "Portfolio"}},
      {"thirty held rows keep the first 25 and lose the portfolio", {.held = thirty}, first25},
      {"port keeps the portfolio", {.query = "port", .held = three}, {"Portfolio"}},
      {"xyz drops it", {.query = "xyz", .held = three}, {}},
      {"a held ticker from the index and the remote search shows once",
       {.query = "aapl",
        .held = three,
        .remote_hits = {{"aapl", "Apple", "NMS", "EQUITY"}, {"AAPL.L", "Apple London", "LSE", "EQUITY"}},
        .local_entries = {index_hit(core::SecurityId("AAPL"), "AAPL", "Apple Inc.", core::HitKind::Held),
                          index_hit(core::PortfolioTarget{}, "", "Portfolio", core::HitKind::Portfolio)}},
       {"AAPL", "AAPL.L"}},
      {"London sorts after the US and an empty exchange",
       {.query = "x",
        .remote_hits = {{"XL.L", "X London", "LSE", "EQUITY"},
                        {"XE", "X Empty", "", "EQUITY"},
                        {"XU", "X US", "NYQ", "EQUITY"}}},
       {"XU", "XE", "XL.L"}},
      {"a favourite comes first whatever its rank",
       {.query = "m",
        .held = {held("MSFT", "Microsoft")},
        .remote_hits = {{"MU", "Micron", "NMS", "EQUITY"}},
        .favorites = {"mu"}},
       {"MU", "MSFT"}},
      {"tags and accounts from the index stay, ranked among the rest",
       {.query = "tech",
        .held = {held("TECH", "Bio-Techne")},
        .local_entries = {index_hit(core::TagId("t1"), "tech", "Tech", core::HitKind::Tagged),
                          index_hit(core::AccountId("a1"), "Tech Fund IRA", "Tech Fund IRA",
                                    core::HitKind::Account)}},
       {"TECH", "Tech", "Tech Fund IRA"}},
  };
  for (const Case& c : cases) EXPECT_EQ(titles(build_entries(c.in)), c.want) << c.name;

  // Badges: "mutual fund" in any case is a fund, a warrant has none; only London has an
  // exchange badge.
  const std::vector<SearchEntry> badges =
      build_entries({.query = "zq",
                     .remote_hits = {{"FMF", "F Fund", "NMS", "Mutual Fund"},
                                     {"FW", "F Warrant", "NYQ", "warrant"},
                                     {"FL.L", "F London", "LSE", "equity"}}});
  // Stops here on a wrong count, since the checks below index into the vector. The two US listings
  // come first in the order given and London last, so badges[2] is FL.L.
  ASSERT_EQ(badges.size(), 3u);
  EXPECT_EQ(badges[0].kind, "Fund");
  // An unknown security type leaves the badge empty instead of showing the raw word from the
  // search.
  EXPECT_EQ(badges[1].kind, std::nullopt);
  EXPECT_EQ(badges[0].exchange, std::nullopt);
  EXPECT_EQ(badges[2].exchange, "London");
  EXPECT_EQ(badges[2].rank, 70);
  EXPECT_EQ(badges[2].target, (SymbolPick{PickKind::Symbol, "FL.L"}));
}

TEST(SymbolPickerList, GroupsHeadersTextsAndTheFavoriteMenu) {
  const std::vector<HeldRow> four = {held("AAPL", "Apple"), held("MSFT", "Microsoft"), held("NVDA", "NVDA"),
                                     held("TSLA", "Tesla")};
  {
    const std::vector<SearchEntry> entries = build_entries({.held = four});
    // The last argument is the selected entry, counted without headers. Five entries in two groups
    // make seven lines: a header, four held rows, a header and the portfolio.
    const std::vector<ListLine> lines = list_lines(entries, {}, 0);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(lines[0].header);
    EXPECT_EQ(lines[0].group, ResultGroup::Held);
    EXPECT_EQ(lines[0].count, 4u);
    EXPECT_TRUE(lines[1].selected);
    EXPECT_TRUE(lines[5].header);
    EXPECT_EQ(lines[5].group, ResultGroup::Portfolio);
    EXPECT_EQ(lines[5].count, 1u);
    EXPECT_EQ(lines[6].index, 4u);
    EXPECT_EQ(shown_subtitle(entries[2]), std::nullopt) << "a name equal to the ticker is hidden";
    EXPECT_EQ(shown_subtitle(entries[0]), "Apple");
  }
  {
    // A favourite held ticker is listed once, under Favorites, with its star.
    const std::vector<std::string> favorites = {"msft"};
    const std::vector<SearchEntry> entries = build_entries({.held = four, .favorites = favorites});
    // The lower-case favourite matches the held MSFT and moves it to the top. It leaves the held
    // group, whose count falls from four to three.
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"MSFT", "AAPL", "NVDA", "TSLA", "Portfolio"}));
    const std::vector<ListLine> lines = list_lines(entries, favorites, 0);
    EXPECT_EQ(lines[0].group, ResultGroup::Favorites);
    EXPECT_EQ(lines[0].count, 1u);
    EXPECT_TRUE(lines[1].favorite);
    EXPECT_EQ(lines[2].group, ResultGroup::Held);
    EXPECT_EQ(lines[2].count, 3u);
    EXPECT_FALSE(lines[3].favorite);
  }
  {
    // Toronto carries its badge beside the kind; a US listing only the kind.
    const std::vector<SearchEntry> entries = build_entries(
        {.query = "sh",
         .remote_hits = {{"SHOP.TO", "Shopify", "TOR", "EQUITY"}, {"SHOP", "Shopify", "NYQ", "EQUITY"}}});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, "SHOP");
    EXPECT_EQ(entries[0].exchange, std::nullopt);
    EXPECT_EQ(entries[1].exchange, "Toronto");
    EXPECT_EQ(entries[1].kind, "Stock");
    // With no favourites passed and no held row behind it, a remote hit falls into the search
    // results group.
    EXPECT_EQ(group_of(entries[1], {}), ResultGroup::SearchResults);
  }
  // The query is trimmed before it is quoted, so " zz " is shown as zz. The three checks cover a
  // running search, a failed one and one that finished without a match.
  EXPECT_EQ(empty_text({.query = " zz ", .searching = true}).title, "Searching for \u201czz\u201d\u2026");
  EXPECT_EQ(
      empty_text({.query = "zz", .failed = true}),
      (EmptyText{"Search unavailable", "Couldn\u2019t reach Yahoo Finance. Showing local matches only."}));
  EXPECT_EQ(empty_text({.query = "zz"}).title, "No matches for \u201czz\u201d");

  // Signals are created inside a scope, which is disposed at the end of the test so that nothing
  // reactive outlives it.
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    auto favorites = reactive::create_signal(std::vector<std::string>{"AAPL"});
    // The key is lower case on purpose: the action must store it as NVDA, and the next menu must
    // recognise the stored ticker as the same one.
    SearchEntry nvda{{PickKind::Symbol, "nvda"}, "nvda", "NVIDIA", {}, {}, EntrySource::Remote, 50};
    std::vector<state::ContextMenuItem> menu = favorite_menu(nvda, favorites);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].label, "Add to favorites");
    EXPECT_EQ(menu[0].icon, "\u2606");
    (*menu[0].action)();
    EXPECT_EQ(favorites.get_untracked(), (std::vector<std::string>{"AAPL", "NVDA"}));
    // The menu is asked for again after the toggle, since its label and star follow the favourites
    // as they stand at that moment.
    menu = favorite_menu(nvda, favorites);
    EXPECT_EQ(menu[0].label, "Remove from favorites");
    EXPECT_EQ(menu[0].icon, "\u2605");
    (*menu[0].action)();
    EXPECT_EQ(favorites.get_untracked(), std::vector<std::string>{"AAPL"});
    // The portfolio is no symbol and cannot be a favourite, so its menu has no items.
    EXPECT_TRUE(favorite_menu({{PickKind::Portfolio, {}}, "Portfolio", "", {}, {}, EntrySource::Portfolio, 5},
                              favorites)
                    .empty());
  });
  scope.dispose();
  const auto hints = footer_hints();
  ASSERT_EQ(hints.size(), 4u);
  EXPECT_EQ(hints[2], (std::pair<std::string, std::string>{"Ctrl+\u21b5", "new pane"}));
}

// Stands in for the remote search and records what it was asked. The answer to "app" is the single
// symbol "app-R", so a test can tell which query a result belongs to.
class FakeRemote final : public data::yahoo::SymbolSearchSource {
 public:
  vek::Result<std::vector<data::yahoo::SymbolHit>, data::DataError> search(std::string_view query,
                                                                           size_t limit) override {
    std::lock_guard lock(mu);
    // Recorded before the failure check, so a request that fails is still counted.
    asked.emplace_back(query);
    limits.push_back(limit);
    // Runs while the request is under way, which lets a test make it outdated before its answer is
    // returned. The mutex is held here, so the callback must not call search or lock mu itself.
    if (during) during(query);
    if (fail) return vek::Err(data::DataError::other("yahoo symbol search: offline"));
    return std::vector<data::yahoo::SymbolHit>{{std::string(query) + "-R", "Remote", "NMS", "EQUITY"}};
  }
  std::mutex mu;
  std::vector<std::string> asked;
  std::vector<size_t> limits;
  bool fail = false;
  std::function<void(std::string_view)> during;
};

// A picker that starts open, with no query, no rows and both search flags down. The initialisers
// follow the field order of PickerState, so a field added there needs its value at the same place
// here. The slot is new for each state, so generations are not shared between tests.
PickerState test_state() {
  return PickerState{reactive::create_signal(true),
                     reactive::create_signal(std::vector<core::Security>()),
                     reactive::create_signal(std::vector<std::string>()),
                     reactive::create_signal(state::SymbolTagMap()),
                     reactive::create_signal(std::optional<std::string>()),
                     reactive::create_signal(std::string()),
                     reactive::create_signal(std::vector<core::SearchHit>()),
                     reactive::create_signal(size_t{0}),
                     reactive::create_signal(size_t{0}),
                     reactive::create_signal(800.0),
                     reactive::create_signal(std::vector<state::RemoteQuote>()),
                     reactive::create_signal(false),
                     reactive::create_signal(false),
                     reactive::create_trigger(),
                     std::make_shared<window::RemoteSearchSlot>()};
}

// The search on a manual clock: the index answers nothing, the remote `{query}-R`.
struct SearchWorld {
  // Without a remote, services.remote stays null while the fake still exists, so a test can check
  // that it was not asked. The callbacks capture this, so the object has to stay where it was
  // built.
  explicit SearchWorld(bool with_remote = true) {
    // The runtime and the cache share one manual clock: for both, time passes when a test advances
    // it and not with the wall clock.
    runtime_owner = std::move(data::Runtime::create({1, clock, nullptr}).value());
    services.runtime = std::make_shared<data::RuntimeHandle>(runtime_owner->handle());
    if (with_remote) services.remote = remote;
    services.cache = std::make_shared<state::SharedPrefixCache>(state::PrefixCache(50, 300, clock));
    // Counts the questions to the index and keeps the last limit. Its empty answer means that rows
    // in these tests come from the remote or the cache.
    services.local = [this](std::string_view, size_t limit) {
      ++local_asks;
      local_limit = limit;
      return std::vector<core::SearchHit>{};
    };
    // Keeps the main-thread callback instead of scheduling it, and hands back a waker that counts.
    // Nothing is delivered until pause() calls the callback.
    services.main_thread_waker = [this](std::function<void()> on_main) {
      deliver = std::move(on_main);
      return waker;
    };
    scope = reactive::Scope::root().child();
    // The signals must exist before the effects that read them are installed, and both are made
    // inside the scope so that disposing it ends them.
    scope.run([&] {
      picker = test_state();
      install_search_effects(picker, services);
    });
    (void)app::testing::drain_toasts();
  }
  ~SearchWorld() {
    // The effects end first, so the steps below cannot start another search. After this the picker
    // is used just for its slot, which is a shared pointer and not a signal.
    scope.dispose();
    // Jobs still waiting for their pause run (and end, stale) rather than stay queued.
    picker.slot->generation.fetch_add(1);
    clock->advance(window::kRemoteSearchPause);
    // Shut down last, after the advance has released the waiting jobs.
    runtime_owner->shutdown();
  }
  // Lets the wait before a remote request run out, then delivers the answer on the test's own
  // thread. The wake count is reset to zero as it is read, so a later pause does not deliver again
  // for an old wake. With no wake, as after a cached or blank query, nothing is delivered.
  void pause() {
    clock->advance(window::kRemoteSearchPause);
    if (waker->wakes.exchange(0) > 0 && deliver) deliver();
  }
  // Reads without tracking, since it is called from plain test code and not from an effect.
  std::vector<std::string> remote_symbols() const {
    std::vector<std::string> out;
    for (const state::RemoteQuote& q : picker.remote.get_untracked()) out.push_back(q.symbol);
    return out;
  }

  // The clock, the fake and the waker are built by their initialisers, so they exist when the
  // constructor body passes them on. The clock is declared before the runtime that uses it and is
  // therefore destroyed after it.
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::unique_ptr<data::Runtime> runtime_owner;
  std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
  std::shared_ptr<app::testing::CountingWaker> waker = std::make_shared<app::testing::CountingWaker>();
  std::function<void()> deliver;
  window::SymbolSearchServices services;
  size_t local_limit = 0;
  int local_asks = 0;
  reactive::Scope scope;
  PickerState picker;
};

TEST(SymbolPickerSearch, OneRequestPerPauseAndTheCacheAnswersAtOnce) {
  SearchWorld w;
  // Three queries come before the wait of the first has led to a request. By the end of the pause
  // below the waits of "a" and "ap" have run out too, but both are outdated, so "app" alone is
  // sent.
  w.picker.query.set("a");
  w.clock->advance(100ms);
  w.picker.query.set("ap");
  w.clock->advance(99ms);
  // Moved off the first row so that the next query change has something to reset; a selection kept
  // from the old list could point at an unrelated row.
  w.picker.selected.set(3);
  w.picker.query.set("app");
  EXPECT_EQ(w.picker.selected.get_untracked(), 0u);
  // Checked before the pause: the index is asked as soon as the query changes, without waiting for
  // the clock.
  EXPECT_EQ(w.local_limit, kIndexHits);
  EXPECT_TRUE(w.picker.searching.get_untracked());
  w.pause();
  EXPECT_EQ(w.remote->asked, std::vector<std::string>{"app"});
  EXPECT_EQ(w.remote->limits, std::vector<size_t>{10});
  EXPECT_EQ(w.remote_symbols(), std::vector<std::string>{"app-R"});
  EXPECT_FALSE(w.picker.searching.get_untracked());

  // A cached query answers at once and sends nothing.
  w.picker.query.set("");
  EXPECT_TRUE(w.picker.remote.get_untracked().empty());
  // The capitals and the trailing space do not matter to the cache: this finds the answer stored
  // for "app", and the hits are there before the clock moves.
  w.picker.query.set("APP ");
  EXPECT_EQ(w.remote_symbols(), std::vector<std::string>{"app-R"});
  EXPECT_FALSE(w.picker.searching.get_untracked());
  w.pause();
  // Still the one request from the start, even after a full pause.
  EXPECT_EQ(w.remote->asked.size(), 1u);

  // A blank query empties the hits and asks nobody.
  const int asks = w.local_asks;
  w.picker.query.set("   ");
  w.pause();
  EXPECT_EQ(w.local_asks, asks) << "the index is not asked for blanks";
  EXPECT_TRUE(w.picker.index_hits.get_untracked().empty());
  EXPECT_EQ(w.remote->asked.size(), 1u);

  // The index status re-runs the search.
  w.picker.query.set("zz");
  // Counted after the query has run its own search, so the one further question comes from the
  // status change.
  const int before = w.local_asks;
  w.picker.index_status->set(std::string("building"));
  EXPECT_EQ(w.local_asks, before + 1);
}

// Offline the list says so under the local rows, in the palette's words, and only for a
// finished search of a real query.
TEST(SymbolPickerSearch, AFailedSearchAddsTheOfflineNoteUnderTheLocalRows) {
  struct Case {
    const char* query;
    bool searching, failed;
    bool noted;
  };
  // The first case meets the three conditions for the note: a real query, a finished search and a
  // failure. Each of the others breaks exactly one of them.
  for (const Case c : {Case{"msft", false, true, true}, Case{"msft", false, false, false},
                       Case{"msft", true, true, false}, Case{"  ", false, true, false}}) {
    SCOPED_TRACE(c.query + std::string(c.searching ? " searching" : "") + (c.failed ? " failed" : ""));
    PickerInputs in;
    in.query = c.query;
    in.searching = c.searching;
    in.failed = c.failed;
    EXPECT_EQ(offline_note(in).has_value(), c.noted);
    if (c.noted) {
      EXPECT_EQ(*offline_note(in), "Search unavailable offline \u2014 showing local results");
    }
  }
}

TEST(SymbolPickerSearch, FailuresStaleAnswersAndNoService) {
  {
    // Two failures: two warnings, no toast (the list says it); the flags say unavailable.
    SearchWorld w;
    app::testing::drain_toasts();
    w.remote->fail = true;
    // The capture starts after the world is set up, and the two queries differ, so neither failure
    // can be answered from an earlier one.
    log::Capture logs;
    w.picker.query.set("msft");
    w.pause();
    w.picker.query.set("msfx");
    w.pause();
    int warnings = 0;
    for (const log::Record& r : logs.records())
      if (r.message == kFailureLog) ++warnings;
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(app::testing::drain_toasts().empty());
    EXPECT_TRUE(w.picker.failed.get_untracked());
    EXPECT_FALSE(w.picker.searching.get_untracked());
    EXPECT_TRUE(w.picker.remote.get_untracked().empty());
  }
  {
    // An outdated failure leaves the slot and the flags alone.
    SearchWorld w;
    w.remote->fail = true;
    // Raises the generation during the request, as a newer search would, but without changing the
    // query. No newer search runs to settle the flags, which is why searching is still true at the
    // end.
    w.remote->during = [&](std::string_view) { w.picker.slot->generation.fetch_add(1); };
    w.picker.query.set("nvda");
    w.pause();
    EXPECT_FALSE(w.picker.slot->pending.has_value());
    EXPECT_FALSE(w.picker.failed.get_untracked());
    EXPECT_TRUE(w.picker.searching.get_untracked());
  }
  {
    // An outdated success still fills the cache, and a later equal query is served from it.
    SearchWorld w;
    w.remote->during = [&](std::string_view) { w.picker.slot->generation.fetch_add(1); };
    w.picker.query.set("tsla");
    w.pause();
    EXPECT_TRUE(w.picker.remote.get_untracked().empty());
    w.remote->during = nullptr;
    // Moving to "x" and back makes the query change again and re-runs the search. There is no
    // pause afterwards, so the hit can come from the cache alone.
    w.picker.query.set("x");
    w.picker.query.set("tsla");
    EXPECT_EQ(w.remote_symbols(), std::vector<std::string>{"tsla-R"});
    EXPECT_FALSE(w.picker.searching.get_untracked());
  }
  {
    // Without a remote service: nothing is asked, the flags stay down.
    SearchWorld w(false);
    w.picker.query.set("amzn");
    w.pause();
    EXPECT_TRUE(w.remote->asked.empty());
    EXPECT_FALSE(w.picker.searching.get_untracked());
    EXPECT_FALSE(w.picker.failed.get_untracked());
  }
}

// Builds a key press with Control as the one modifier a test can set; the other fields keep their
// defaults.
keymap::KeyPress key(keymap::ToolkitKey k, bool control = false) {
  keymap::KeyPress p;
  p.key = k;
  p.control = control;
  return p;
}

// Builds the map from a security to its tags. The rows read {"AAPL", {"t2", "t1"}}, and a security
// listed twice keeps its last row.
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

// Uses the ticker as the id as well, so a picked key can be compared with the ticker directly.
core::Security security(const std::string& ticker, const std::string& name) {
  core::Security s;
  s.id = core::SecurityId(ticker);
  s.ticker = ticker;
  s.name = name;
  return s;
}

TEST(SymbolPickerKeys, ArrowsEnterEscapeAndTheRoutes) {
  (void)app::testing::drain_toasts();
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    PickerState p = test_state();
    std::vector<std::string> added, opened;
    // The first callback is the plain pick and the second opens a new pane. Each records into its
    // own list, so a pick sent the wrong way shows up.
    const PickRoutes routes{[&](const SymbolPick& s) { added.push_back(s.key); },
                            [&](const SymbolPick& s) { opened.push_back(s.key); }};
    using K = keymap::ToolkitKey;

    // Arrows do nothing without rows (and still count as handled), and wrap with three.
    EXPECT_TRUE(search_keys(routes, p, key(K::ArrowDown)));
    EXPECT_EQ(p.selected.get_untracked(), 0u);
    p.result_count.set(3);
    struct Step {
      K key;
      size_t from;
      size_t to;
    };
    // With three rows, Down from 2 wraps to 0 and Up from 0 wraps to 2; the other two steps move
    // by one inside the list.
    for (const Step& s : {Step{K::ArrowDown, 2, 0}, Step{K::ArrowUp, 0, 2}, Step{K::ArrowDown, 0, 1},
                          Step{K::ArrowUp, 2, 1}}) {
      p.selected.set(s.from);
      EXPECT_TRUE(search_keys(routes, p, key(s.key)));
      EXPECT_EQ(p.selected.get_untracked(), s.to);
    }
    // False means the key was not handled, so the text field still gets it to move its cursor.
    EXPECT_FALSE(search_keys(routes, p, key(K::ArrowLeft))) << "the field's";
    EXPECT_FALSE(search_keys(routes, p, key(K::Tab)));

    // Enter with nothing to pick: the warning quotes the query and the popover stays open.
    p.query.set(" zzzz ");
    EXPECT_TRUE(search_keys(routes, p, key(K::Enter)));
    std::vector<toast::Toast> toasts = app::testing::drain_toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].kind, toast::ToastKind::Warning);
    EXPECT_EQ(toasts[0].title, "No matching symbol");
    EXPECT_EQ(toasts[0].body, "\u201czzzz\u201d isn\u2019t a known ticker.");
    EXPECT_TRUE(p.open.get_untracked());
    EXPECT_EQ(p.query.get_untracked(), " zzzz ");
    // Nothing while the remote search still runs.
    p.searching.set(true);
    EXPECT_TRUE(search_keys(routes, p, key(K::Enter)));
    EXPECT_TRUE(app::testing::drain_toasts().empty());
    p.searching.set(false);

    // Enter picks the selected row and closes with the query emptied; Ctrl opens it apart.
    p.securities.set({security("AAPL", "Apple"), security("AMZN", "Amazon")});
    p.query.set("a");
    // Both securities match "a", so row 1 is AMZN. The row count of 3 set earlier is out of date
    // by now, and the pick does not depend on it.
    p.selected.set(1);
    EXPECT_TRUE(search_keys(routes, p, key(K::Enter)));
    EXPECT_EQ(added, std::vector<std::string>{"AMZN"});
    EXPECT_FALSE(p.open.get_untracked());
    EXPECT_EQ(p.query.get_untracked(), "");
    p.open.set(true);
    p.query.set("a");
    p.selected.set(0);
    EXPECT_TRUE(search_keys(routes, p, key(K::Enter, true)));
    EXPECT_EQ(opened, std::vector<std::string>{"AAPL"});

    // A tag goes the plain way even with Ctrl: its members, sorted.
    p.memberships.set(memberships({{"MSFT", {"t1"}}, {"AAPL", {"t2", "t1"}}, {"NVDA", {"t2"}}}));
    added.clear();
    opened.clear();
    // MSFT and AAPL carry t1, while NVDA has t2 alone. The members sit in an unordered map, so
    // without sorting the order of the added symbols would not be fixed.
    route_new_pane(routes, p, {PickKind::Tag, "t1"});
    EXPECT_EQ(added, (std::vector<std::string>{"AAPL", "MSFT"}));
    EXPECT_TRUE(opened.empty());
    added.clear();
    route_plain(routes, p, {PickKind::Tag, "none"});
    EXPECT_TRUE(added.empty()) << "a tag without members adds nothing";

    // Escape, a row click and closing all leave the query empty.
    p.open.set(true);
    p.query.set("ms");
    EXPECT_TRUE(search_keys(routes, p, key(K::Escape)));
    EXPECT_FALSE(p.open.get_untracked());
    EXPECT_EQ(p.query.get_untracked(), "");
    p.open.set(true);
    p.query.set("ms");
    // The list was cleared above and the empty tag added nothing, so this click accounts for the
    // single MSFT below.
    pick_row(routes, p, {PickKind::Symbol, "MSFT"});
    EXPECT_EQ(added, std::vector<std::string>{"MSFT"});
    EXPECT_FALSE(p.open.get_untracked());
    EXPECT_EQ(p.query.get_untracked(), "");
  });
  scope.dispose();
}

TEST(SymbolPickerKeys, OpeningSelectsTheFirstRowAndClosingEmptiesTheQuery) {
  SearchWorld w(false);
  // The state starts open, so it is closed first to make the next line a real opening.
  w.picker.open.set(false);
  w.picker.open.set(true);
  w.picker.query.set("msft");
  // Set after the query, because a query change puts the selection back to the first row.
  w.picker.selected.set(2);
  w.picker.open.set(false);
  EXPECT_EQ(w.picker.query.get_untracked(), "");
  // Set again after closing, so that the return to 0 below comes from the opening and not from the
  // emptied query.
  w.picker.selected.set(2);
  w.picker.open.set(true);
  EXPECT_EQ(w.picker.selected.get_untracked(), 0u);
}

}  // namespace
}  // namespace vek::app::symbol_picker
