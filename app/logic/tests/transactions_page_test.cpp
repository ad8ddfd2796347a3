// The transactions page without a display: the filter record its inputs give, when loads are
// sent (debounce, first-page reset, hidden page, published generations), the columns' sort
// keys and the cells' signs and colours, and the bound and CSV texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/components/filter_bar.h"
#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/csv_export/csv_export.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/transactions/columns.h"
#include "app/logic/pages/transactions/filters.h"
#include "app/logic/pages/transactions/page_state.h"
#include "app/logic/pages/transactions/text_utils.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/mailbox/mailbox_drain.h"
#include "app/logic/window/state/app_state.h"
#include "core/num_fmt.h"
#include "core/theme/theme.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::transactions {
namespace {

using core::TransactionKind;
using core::theme::ThemeToken;
using std::chrono::milliseconds;

// Arguments run year, month, day, and nothing is checked here, so callers pass dates that exist.
core::Date ymd(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// Runs callbacks in the order of their due times as a manual clock moves on.
class TxScheduler final : public animation::Scheduler {
 public:
  // The due time is absolute, counted from now_. While advance runs a callback, now_ is that
  // callback's own due time, so a timer it sets is measured from there and not from the end of the
  // step.
  void schedule_once(milliseconds delay, std::function<void()> fn) override {
    pending_.push_back({now_ + delay, seq_++, std::move(fn)});
  }
  // Looks for the earliest timer afresh on each round, because a callback may add timers that also
  // fall due within this step. A callback that kept rescheduling itself with no delay would
  // therefore keep this loop from ending.
  void advance(milliseconds step) {
    const milliseconds end = now_ + step;
    for (;;) {
      // Timers due at the same moment run in the order they were scheduled, which seq records;
      // without it the order of two zero-delay callbacks would depend on where they sit in the
      // vector.
      auto it = std::min_element(pending_.begin(), pending_.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
      });
      // A timer due exactly at the end of the step still runs: one set for 120 ms stays quiet
      // after advance(119) and fires on a further advance(1). This is also what lets a step of
      // zero run zero-delay callbacks.
      if (it == pending_.end() || it->due > end) break;
      now_ = it->due;
      // The callback is moved out and its entry erased before it is called, since it may call
      // schedule_once, and a push into pending_ could invalidate the iterator.
      auto fn = std::move(it->fn);
      pending_.erase(it);
      fn();
    }
    // The clock reaches the end of the step even when no timer was due, so successive steps add up
    // exactly.
    now_ = end;
  }
  // The callbacks due now (a zero-delay tick).
  void tick() { advance(milliseconds(0)); }

 private:
  // due is a point on the manual clock, not a delay; seq grows with each schedule_once and breaks
  // ties between equal due times.
  struct Timer {
    milliseconds due;
    uint64_t seq;
    std::function<void()> fn;
  };
  milliseconds now_{0};
  uint64_t seq_ = 0;
  std::vector<Timer> pending_;
};

// One call to the recording loader. Comparing latest with generation shows whether the shared
// counter had already been raised when the job was started.
struct SentLoad {
  data::repo::TransactionQuery query;
  uint64_t generation = 0;
  uint64_t latest = 0;  // the shared counter when the load was sent
};

// Each test gets its own home, reactive scope, app state, manual clock and list of sent loads. The
// loader set here records requests and returns no rows; a test that wants a result delivers it
// itself, through publish or by writing the page signal.
class TransactionsPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The theme signal is made in the root scope because each test's child scope is disposed in
    // TearDown; made there, it would be gone for the next test. SetUp just sets its value back to
    // the default theme.
    reactive::Scope::root().run(
        [] { theme_signal() = reactive::create_signal(core::theme::built_in_default()); });
    theme::install_theme_signal(theme_signal());
  }
  void SetUp() override {
    // Set before the app state is created, so whatever reads the variable from here on finds the
    // test's temporary home.
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    theme_signal().set(core::theme::built_in_default());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    // The page counts as shown from the start. A test of the hidden page must switch the view
    // before it calls build.
    s.nav.current_view.set(state::View::Transactions);
    install_service();
  }
  // Disposing the child scope ends the page's signals and effects with the test, so they do not
  // react to the next test's reset of the shared theme signal.
  void TearDown() override { scope.dispose(); }
  // Returns a reference to one static signal, empty until SetUpTestSuite assigns it; use it only
  // after that.
  static reactive::Signal<core::theme::Theme>& theme_signal() {
    static reactive::Signal<core::theme::Theme> signal;
    return signal;
  }
  // The securities the rows' cells read: cash, a money market sweep and a stock.
  struct RowSecurities {
    core::Security cash, sweep, acme;
    RowSecurities() {
      cash.id = core::SecurityId("CASH");
      cash.name = "Cash";
      cash.security_type = core::SecurityType::Cash;
      sweep.id = core::SecurityId("SPAXX");
      sweep.ticker = "SPAXX";
      sweep.name = "Government Money Market";
      acme.id = core::SecurityId("ACME");
      acme.ticker = "ACME";
      acme.name = "Acme Corp";
    }
    // by_id hands out pointers to this object's own members, so a copy is ruled out and the object
    // must outlive every map made from it. The tests keep it in a named local for that reason.
    RowSecurities(const RowSecurities&) = delete;
    // with_sweep decides whether SPAXX is a known security; CASH and ACME are in the map either
    // way.
    window::SecuritiesById by_id(bool with_sweep) const {
      window::SecuritiesById out = {{"CASH", &cash}, {"ACME", &acme}};
      if (with_sweep) out.emplace("SPAXX", &sweep);
      return out;
    }
  };

  void install_service() {
    s.shared->callbacks.jobs.transactions.load_transactions_page = std::make_shared<const std::function<void(
        const data::repo::TransactionQuery&, std::shared_ptr<std::atomic<uint64_t>>, uint64_t)>>(
        [this](const data::repo::TransactionQuery& q, std::shared_ptr<std::atomic<uint64_t>> latest,
               uint64_t g) {
          // The counter is read during the call and its value stored. The page keeps raising the
          // shared counter, so a pointer looked at later would show the newest generation and not
          // the one at sending.
          loads.push_back({q, g, latest->load()});
        });
  }
  // Builds the page with its rules, as the page host does.
  TransactionsPageState build(bool with_scheduler = true) {
    // Running in the test's scope makes it the owner of the page's signals and effects, so
    // TearDown ends them. Tests that read derived signals without moving the clock pass false, and
    // the rules then get a null scheduler.
    return scope.run([&] {
      TransactionsPageState p = make_page_state(s);
      install_page_rules(p, s, with_scheduler ? scheduler : nullptr);
      return p;
    });
  }
  // Adds to what earlier calls set: both maps are copied, changed and published as new ones, so
  // tagging KO keeps AAPL's tags. Tagging the same security again replaces its list.
  void tag(const std::string& security, const std::vector<std::pair<std::string, std::string>>& tags) {
    // The signal may still hold null before the first tag is set; the copy then starts from an
    // empty map.
    auto symbols = std::make_shared<
        std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>(
        s.subject.symbol_tags.get_untracked()
            ? *s.subject.symbol_tags.get_untracked()
            : std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>{});
    auto looks = std::make_shared<std::unordered_map<core::TagId, state::TagLook>>(
        s.subject.tag_colors.get_untracked() ? *s.subject.tag_colors.get_untracked()
                                             : std::unordered_map<core::TagId, state::TagLook>{});
    auto ids = std::make_shared<std::vector<core::TagId>>();
    for (const auto& [id, name] : tags) {
      ids->emplace_back(id);
      (*looks)[core::TagId(id)] = state::TagLook{name, core::TagColor{}};
    }
    (*symbols)[core::SecurityId(security)] = ids;
    s.subject.symbol_tags.set(symbols);
    s.subject.tag_colors.set(looks);
  }
  // Delivers a result the way a finished job does, through the mailbox and its drain, so the
  // generation check is exercised too. The total is passed separately, as it may exceed the rows
  // on one page.
  void publish(uint64_t generation, std::vector<TransactionRow> rows, uint64_t total) {
    // Each call has a fresh context and mailbox, so when a later call with an older generation is
    // turned down, the mailbox cannot be the reason: the newest generation is remembered in state
    // that outlasts the call.
    window::DrainContext ctx;
    ctx.app = s;
    ctx.mailbox.write([&](window::UiMailbox& m) {
      m.transactions_page.put(state::TransactionsPageResult{generation, rows, total, {}, 0, {}});
    });
    scope.run([&] { window::drain_ui_mailbox(ctx); });
  }

  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  std::shared_ptr<TxScheduler> scheduler = std::make_shared<TxScheduler>();
  std::vector<SentLoad> loads;
};

// ------------------------------------------------------------------ the filter record

TEST_F(TransactionsPage, TagWordsPickTheSecuritiesWhoseTagsMatchEveryWord) {
  // AAPL holds both tags, KO and MSFT one each, so a search with two tag words can match AAPL
  // alone while a single word matches two securities.
  tag("AAPL", {{"t1", "Dividend Payers"}, {"t2", "Income"}});
  tag("KO", {{"t1", "Dividend Payers"}});
  tag("MSFT", {{"t2", "Income"}});
  const TransactionsPageState page = build(false);
  struct Case {
    std::string search;
    std::optional<std::vector<std::string>> ids;
    std::optional<std::string> text;
  };
  // In the first case "div" matches "Dividend Payers" by part of the name and in any letter case,
  // and "Income" by the whole. KO fails the second word and MSFT the first, so AAPL remains, and
  // the words that are not tags stay as the text search.
  const std::vector<Case> cases = {
      {"#div tag:Income apple pie", std::vector<std::string>{"AAPL"}, "apple pie"},
      {"#div", std::vector<std::string>{"AAPL", "KO"}, std::nullopt},
      {"#zzz", std::vector<std::string>{}, std::nullopt},  // none: present and empty
      {"  apple  ", std::nullopt, "apple"},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    page.search_text.set(c.search);
    // The query follows the search text at once, with no clock involved; the debounce concerns the
    // sending of loads and not the filter record.
    const TransactionQuery q = page.query.get_untracked();
    EXPECT_EQ(q.tag_security_ids, c.ids) << c.search;
    EXPECT_EQ(q.search, c.text) << c.search;
  }
  page.search_text.set("#zzz");
  // The braces give the filter, a default sort, the offset and the limit. An absent id list means
  // no tag filter, so turning the empty list into an absent one here would show every row instead
  // of none.
  const auto listing = listing_query({page.query.get_untracked(), {}, 0, 250});
  ASSERT_TRUE(listing.filter.security_ids.has_value()) << "an empty list matches nothing, so no rows";
  EXPECT_TRUE(listing.filter.security_ids->empty());
}

TEST_F(TransactionsPage, CustomRangeAppliesOnlyOnceBothDatesRead) {
  const TransactionsPageState page = build(false);
  // A range is put in place first, so the test can tell "kept the previous range" from "has no
  // range".
  page.range.set(core::TimeRange{core::TimeRange::Kind::Custom, ymd(2023, 1, 1), ymd(2023, 12, 31)});
  // Switching to custom while both date fields are still blank leaves the 2023 range standing.
  page.range_key.set("custom");
  // The spaces around the date are ignored when it is read.
  page.custom_from_text.set(" 2024-03-01 ");
  EXPECT_EQ(page.query.get_untracked().from, ymd(2023, 1, 1)) << "one date typed keeps the previous range";
  page.custom_to_text.set("2024-02-01");
  EXPECT_EQ(page.query.get_untracked().from, ymd(2024, 3, 1)) << "an end before the start still applies";
  EXPECT_EQ(page.query.get_untracked().to, ymd(2024, 2, 1));
  // February 2024 has 29 days, so this text has the right shape but names no day; the last range
  // that could be read stays in force.
  page.custom_to_text.set("2024-02-30");
  EXPECT_EQ(page.query.get_untracked().to, ymd(2024, 2, 1)) << "not a calendar date: unchanged";
}

// The chip's "×" sets the key back to its default and nothing else: the custom range goes
// with it, whatever the dates typed.
TEST_F(TransactionsPage, RemovingTheRangeChipClearsTheRange) {
  const TransactionsPageState page = build(false);
  page.range_key.set("custom");
  page.custom_from_text.set("2024-03-01");
  page.custom_to_text.set("2024-04-01");
  ASSERT_EQ(page.query.get_untracked().from, ymd(2024, 3, 1));
  // The chip is built over the page's own key signal, so clearing it through the filter bar's
  // function writes range_key just as a click would, and the range and the query have to follow
  // from that write.
  components::ChoiceItem chip{page.range_key, 110, "Range", {}, range_options()};
  components::clear_item<int>(components::FilterBarItem<int>(chip));
  EXPECT_EQ(page.range_key.get_untracked(), "all");
  EXPECT_EQ(page.range.get_untracked().kind, core::TimeRange::Kind::All);
  // Both bounds are gone, not widened: an absent date is what the query holds for the full range.
  EXPECT_EQ(page.query.get_untracked().from, std::nullopt);
  EXPECT_EQ(page.query.get_untracked().to, std::nullopt);
  // A preset key set by itself brings its range too.
  page.range_key.set("1y");
  EXPECT_EQ(page.range.get_untracked().kind, core::TimeRange::Kind::Year1);
}

TEST_F(TransactionsPage, AFreshPageIsUnfilteredWithSweepsEitherWay) {
  const TransactionsPageState page = build(false);
  EXPECT_TRUE(page.query.get_untracked().exclude_sweeps);
  EXPECT_TRUE(page.unfiltered.get_untracked()) << "sweeps start hidden: the resting state";
  // The sweep switch is left out of the unfiltered test in both positions, while a quantity bound
  // counts as a filter. Without this the page would call itself filtered either at rest or after a
  // mere switch of the sweeps.
  page.hide_sweeps.set(0);
  EXPECT_TRUE(page.unfiltered.get_untracked());
  page.min_quantity_text.set("1");
  EXPECT_FALSE(page.unfiltered.get_untracked());
}

TEST_F(TransactionsPage, EquivalentEditsAndUnrelatedSignalsLeaveTheQueryAlone) {
  const TransactionsPageState page = build(false);
  // Set before the counting effect exists, so this first real change is not among the counted
  // writes.
  page.min_amount_text.set("100");
  auto writes = std::make_shared<int>(0);
  scope.run([&] {
    // An effect runs once when it is created. The flag makes that run uncounted, and it is shared
    // because the effect lives on after this lambda has returned.
    auto first = std::make_shared<bool>(true);
    reactive::create_effect([page, writes, first] {
      page.query.track();
      if (!std::exchange(*first, false)) ++*writes;
    });
  });
  // The text changes but the bound does not: "100 " and "100.00" both read as the decimal 100, and
  // "abc" gives no maximum, the same as a blank field. The query compares equal and is not written
  // again, so no load would follow.
  page.min_amount_text.set("100 ");
  page.min_amount_text.set("100.00");
  page.max_amount_text.set("abc");
  page.custom_from_text.set("2024-01-01");  // the range key is not "custom"
  EXPECT_EQ(*writes, 0);
  page.min_amount_text.set("$1,250.50");
  EXPECT_EQ(*writes, 1);
  EXPECT_EQ(page.query.get_untracked().min_amount, core::dec("1250.50"));
}

TEST_F(TransactionsPage, KindsAccountsAndSortReachTheListingQuery) {
  const TransactionsPageState page = build(false);
  // Kinds and accounts are treated differently: Interest then Buy comes out as Buy then Interest,
  // while the accounts keep the order in which they were given, "b" before "a".
  page.kinds.set({TransactionKind::Interest, TransactionKind::Buy});
  page.account_ids.set({"b", "a"});
  // Column 7 is the amount and false means ascending. PageSort holds the same two facts the other
  // way round, direction first and then column.
  page.table_sort.set(components::table::TableSort{7, false});
  auto q = listing_query({page.query.get_untracked(), page.sort.get_untracked(), 500, 250});
  EXPECT_EQ(q.filter.kinds, (std::vector<TransactionKind>{TransactionKind::Buy, TransactionKind::Interest}));
  ASSERT_EQ(q.filter.account_ids.size(), 2u);
  EXPECT_EQ(q.filter.account_ids[0].str(), "b");
  EXPECT_EQ(q.sort, data::repo::TransactionSort::Amount);
  EXPECT_FALSE(q.sort_desc);
  EXPECT_EQ(q.offset, 500u);
  EXPECT_EQ(q.limit, 250u);
  // The table has eight columns, 0 to 7, so 11 falls back to the date column but keeps the
  // ascending direction. With no table sort at all, the page uses its resting order, newest date
  // first.
  page.table_sort.set(components::table::TableSort{11, false});
  EXPECT_EQ(page.sort.get_untracked(), (PageSort{false, 0})) << "a column past the last sorts by date";
  page.table_sort.set(std::nullopt);
  EXPECT_EQ(page.sort.get_untracked(), (PageSort{true, 0}));
}

TEST_F(TransactionsPage, SingleSnapshotAccount) {
  core::Account dated;
  dated.id = core::AccountId("dated");
  dated.tracking = core::Tracking::Snapshot;
  core::Account ledger;
  ledger.id = core::AccountId("ledger");
  // The ledger account keeps its default tracking, so the two accounts differ in the one property
  // the page looks at.
  s.portfolio.accounts.set({dated, ledger});
  const TransactionsPageState page = build(false);
  // True needs three things at once: exactly one account chosen, that account found in the list,
  // and its tracking being Snapshot. An id not in the list, two accounts or no choice each give
  // false.
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {{{"dated"}, true},
                                                                        {{"ledger"}, false},
                                                                        {{"missing"}, false},
                                                                        {{"dated", "ledger"}, false},
                                                                        {{}, false}};
  for (const auto& [ids, want] : cases) {
    page.account_ids.set(ids);
    EXPECT_EQ(page.single_snapshot_account.get_untracked(), want) << (ids.empty() ? "none" : ids.front());
  }
}

// ------------------------------------------------------------------ loading

TEST_F(TransactionsPage, StartLoadsOnTheNextTickAndAgainAfterTheDebounce) {
  const TransactionsPageState page = build();
  EXPECT_TRUE(loads.empty());
  // A tick runs the zero-delay callback without moving the clock, so the debounced load, due 120
  // ms after the start, is still waiting.
  scheduler->tick();
  ASSERT_EQ(loads.size(), 1u);
  // The flag goes up when a load is sent and stays up here, because the recording loader never
  // delivers a result.
  EXPECT_TRUE(s.loaded.transactions_loading.get_untracked());
  EXPECT_FALSE(page.stale.get_untracked());
  scheduler->advance(milliseconds(120));
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].generation, 1u);
  // Each load takes the next generation. When both results come back, the number lets the page
  // tell the newer from the older, whichever arrives first.
  EXPECT_EQ(loads[1].generation, 2u);
  EXPECT_EQ(loads[1].latest, 2u) << "the newest generation is recorded before the job starts";
  EXPECT_TRUE(loads[1].query.filter.hide_sweeps);
}

TEST_F(TransactionsPage, FilterChangeOffTheFirstPageResetsTheOffsetThenLoadsOnce) {
  const TransactionsPageState page = build();
  // Lets both loads of the start go out before anything is measured; the list is cleared after the
  // offset has settled, so what it holds later comes from the filter change alone.
  scheduler->advance(milliseconds(200));
  page.page_offset.set(750);
  scheduler->advance(milliseconds(200));
  loads.clear();

  page.search_text.set("acme");
  EXPECT_EQ(page.page_offset.get_untracked(), 750u) << "not before the next tick";
  // The change and the tick happen at the same clock time. The offset goes back to 0 there, and
  // that second change must not send a load of its own: at 119 ms there is none, at 120 ms exactly
  // one, already with offset 0.
  scheduler->tick();
  EXPECT_EQ(page.page_offset.get_untracked(), 0u);
  scheduler->advance(milliseconds(119));
  EXPECT_TRUE(loads.empty());
  scheduler->advance(milliseconds(1));
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].query.offset, 0u);
  EXPECT_EQ(loads[0].query.filter.search, "acme");

  // A sort change does the same.
  page.page_offset.set(250);
  scheduler->advance(milliseconds(200));
  loads.clear();
  // Under a new order, row 251 is a different row, so staying on the second page would show an
  // arbitrary slice.
  page.table_sort.set(components::table::TableSort{7, true});
  scheduler->advance(milliseconds(200));
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].query.offset, 0u);
  EXPECT_EQ(loads[0].query.sort, data::repo::TransactionSort::Amount);
}

TEST_F(TransactionsPage, KeystrokesWithinTheDebounceSendOneLoad) {
  const TransactionsPageState page = build();
  scheduler->advance(milliseconds(200));
  loads.clear();
  // The keys fall at 0, 25, 50, 75 and 100 ms after the clear, and the clock stands at 125 when
  // the loop ends. The last key's load is due at 220, so 94 ms more reaches 219 and the next
  // millisecond sends it.
  for (const char* text : {"a", "ap", "app", "appl", "apple"}) {
    page.search_text.set(text);
    scheduler->advance(milliseconds(25));
  }
  scheduler->advance(milliseconds(94));
  EXPECT_TRUE(loads.empty()) << "120 ms after the last keystroke, not before";
  scheduler->advance(milliseconds(1));
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].query.filter.search, "apple");
  // The timers of the four earlier keys have come due by now as well, and none of them sent a
  // load.
  scheduler->advance(milliseconds(500));
  EXPECT_EQ(loads.size(), 1u);
}

TEST_F(TransactionsPage, PageSizeChangeKeepsTheOffset) {
  const TransactionsPageState page = build();
  page.page_offset.set(250);
  scheduler->advance(milliseconds(200));
  loads.clear();
  // Unlike a filter or sort change, a new size keeps the first visible row in place. The offset
  // therefore need not be a multiple of the page size: here it is 250 with pages of 100.
  page.page_size.set(100);
  scheduler->advance(milliseconds(200));
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].query.offset, 250u) << "rows 251 to 350";
  EXPECT_EQ(loads[0].query.limit, 100u);
  EXPECT_EQ(page.page_offset.get_untracked(), 250u);
}

TEST_F(TransactionsPage, HiddenPageGoesStaleAndLoadsOnceWhenShown) {
  // Must come before build, so that the page starts hidden and its start timers find it so.
  s.nav.current_view.set(state::View::Overview);
  const TransactionsPageState page = build();
  scheduler->advance(milliseconds(500));
  EXPECT_TRUE(loads.empty());
  // Taken down by hand so the check below proves that the change of the stored rows raised it, and
  // not the start of the page.
  page.stale.set(false);  // as after an earlier load
  s.portfolio.transaction_rows.set({});
  EXPECT_TRUE(page.stale.get_untracked());
  scheduler->advance(milliseconds(500));
  EXPECT_TRUE(loads.empty());

  s.nav.current_view.set(state::View::Transactions);
  EXPECT_TRUE(loads.empty());
  // Showing the page sends its load on the next tick rather than inside the view change. The 500
  // ms that follow show that no debounced second load trails it, as one does after a start in
  // view.
  scheduler->tick();
  EXPECT_EQ(loads.size(), 1u);
  scheduler->advance(milliseconds(500));
  EXPECT_EQ(loads.size(), 1u);

  // The same empty value is written a second time and still counts as a change. The load goes out
  // inside this call, before the clock moves, since a stored change is not typing and has nothing
  // to wait for.
  s.portfolio.transaction_rows.set({});
  EXPECT_EQ(loads.size(), 2u) << "shown: stored changes reload at once";
}

TEST_F(TransactionsPage, OlderGenerationIsNotShown) {
  const TransactionsPageState page = build();
  TransactionRow newer;
  newer.id = "newer";
  TransactionRow older;
  older.id = "older";
  // The clock is never advanced here, so the page sends no load of its own and the two published
  // results are all it sees. The newer one comes first, as when an older, slower job finishes
  // late.
  publish(4, {newer}, 1);
  publish(3, {older}, 1);
  ASSERT_EQ(page.rows.get_untracked()->size(), 1u);
  EXPECT_EQ(page.rows.get_untracked()->front().id, "newer");
  EXPECT_FALSE(s.loaded.transactions_loading.get_untracked());
}

TEST_F(TransactionsPage, SummaryIsReplacedOnlyWhenItChanges) {
  const TransactionsPageState page = build();
  auto writes = std::make_shared<int>(0);
  scope.run([&] {
    auto first = std::make_shared<bool>(true);
    reactive::create_effect([page, writes, first] {
      page.summary.track();
      if (!std::exchange(*first, false)) ++*writes;
    });
  });
  state::TransactionTotals totals;
  totals.count = 3;
  totals.by_currency.push_back({core::Currency::USD, core::dec("10"), {}, {}, {}, {}, core::dec("-10")});
  // Writes the result signal directly, without the mailbox. The totals are taken by value, so the
  // edits between calls do not reach a result already stored.
  auto put = [&](uint64_t g, state::TransactionTotals t) {
    s.loaded.transactions_page.set(state::TransactionsPageResult{g, {}, t.count, t, 0, {}});
  };
  put(1, totals);
  EXPECT_EQ(*writes, 1);
  // Each new result replaces the page signal, but the summary is compared by content first;
  // otherwise everything that reads the totals would run again for each load that changed nothing.
  put(2, totals);
  EXPECT_EQ(*writes, 1) << "the same totals under a newer generation";
  totals.by_currency[0].bought = core::dec("10.00");
  put(3, totals);
  EXPECT_EQ(*writes, 1) << "decimals compare by value";
  totals.by_currency[0].bought = core::dec("11");
  put(4, totals);
  EXPECT_EQ(*writes, 2);
}

TEST_F(TransactionsPage, WithoutTheLoaderNothingIsSent) {
  // Removed after SetUp installed it and before the page is built. With no loader the page must
  // not raise the generation or the loading flag, as no result would come to take the flag down,
  // and it stays stale because nothing was fetched.
  s.shared->callbacks.jobs.transactions.load_transactions_page.reset();
  const TransactionsPageState page = build();
  scheduler->advance(milliseconds(500));
  EXPECT_EQ(page.generation.get_untracked(), 0u);
  EXPECT_FALSE(s.loaded.transactions_loading.get_untracked());
  EXPECT_TRUE(page.stale.get_untracked());
}

TEST_F(TransactionsPage, TimersOfAGonePageDoNothing) {
  // The page gets a child scope of its own, so it can be disposed while the fixture, its state and
  // its scheduler live on. That is why the page is built by hand here and not with build.
  reactive::Scope page_scope = scope.run([] { return reactive::Scope::current().child(); });
  page_scope.run([&] {
    TransactionsPageState p = make_page_state(s);
    install_page_rules(p, s, scheduler);
  });
  // Disposed before the clock has moved, so the timers set at the start are still held by the
  // scheduler. They run in the advance below and must notice that their page is gone instead of
  // touching its signals.
  page_scope.dispose();
  scheduler->advance(milliseconds(500));
  EXPECT_TRUE(loads.empty());
}

// ------------------------------------------------------------------ columns and cells

TransactionRow row_of(TransactionKind kind, const char* stored, core::Currency currency = core::Currency::USD,
                      std::optional<std::string> subtype = std::nullopt) {
  // Quantity and price are fixed at 1 and need not multiply to the stored amount, because the
  // cells and sort keys tested with this row come from the amount and the kind.
  core::Transaction t;
  t.id = core::TransactionId("t");
  t.account_id = core::AccountId("a");
  t.security_id = core::SecurityId("ACME");
  t.kind = kind;
  t.quantity = core::dec("1");
  t.price = core::Money{core::dec("1"), currency};
  t.amount = core::Money{core::dec(stored), currency};
  t.trade_date = ymd(2024, 3, 7);
  t.subtype = std::move(subtype);
  // Both lookup maps are empty, so ACME is an unknown security here. A transfer of one unit is
  // then not taken as shares moved and keeps its amount; with ACME in the map the same kind of row
  // shows no figure.
  return window::build_transaction_row(t, {}, {}, core::FxRates{}, core::Currency::USD);
}

TEST_F(TransactionsPage, AmountTextsAndColoursShowTheCashEffect) {
  struct Case {
    TransactionRow row;
    std::string text;
    ThemeToken colour;
  };
  const std::vector<Case> cases = {
      {row_of(TransactionKind::Buy, "1000"), "-$1,000.00", ThemeToken::TextNegative},
      {row_of(TransactionKind::Dividend, "-12.34"), "+$12.34", ThemeToken::TextPositive},
      // A split stored with an amount moves no cash: no figure, as its sort and the sums read it.
      {row_of(TransactionKind::Split, "3"), "\u2014", ThemeToken::TextPrimary},
      // Stored amounts are positive when cash leaves: a stored -500 transfer is a deposit.
      {row_of(TransactionKind::Transfer, "-500"), "+$500.00", ThemeToken::TextPositive},
      {row_of(TransactionKind::Transfer, "500"), "-$500.00", ThemeToken::TextNegative},
      {row_of(TransactionKind::Transfer, "0"), "$0.00", ThemeToken::TextPrimary},
      {row_of(TransactionKind::Other, "-40", core::Currency::USD, "Cash sWeEp"), "+$40.00",
       ThemeToken::TextPrimary},
      {row_of(TransactionKind::Sell, "-5", core::Currency::EUR), "+€5.00", ThemeToken::TextPositive},
  };
  // The stored sign is turned round for display: a buy stored as 1000 reads "-$1,000.00". Colour
  // follows the shown sign, except that a zero, a split and a sweep use the neutral text colour.
  for (const Case& c : cases) {
    EXPECT_EQ(c.row.amount_text, c.text);
    EXPECT_EQ(amount_color(c.row), theme::color(c.colour)) << c.text;
  }
  // The subtype "Cash sWeEp" is recognised whatever its letter case. The row then takes the Sweep
  // label and a quiet tone, though its kind on record was Other and it shows +$40.00.
  EXPECT_EQ(cases[6].row.kind_label, "Sweep");
  EXPECT_EQ(components::tone_color(kind_tone(cases[6].row.kind)), theme::color(ThemeToken::TextSecondary));
  EXPECT_EQ(components::tone_color(kind_tone(TransactionKind::Buy)), theme::color(ThemeToken::TextAccent));
  EXPECT_EQ(components::tone_color(kind_tone(TransactionKind::Fee)), theme::color(ThemeToken::TextNegative));
  // The pill appears when the amount's currency differs from the one passed in, so the EUR sale
  // has one and the USD purchase does not.
  EXPECT_TRUE(shows_currency_pill(cases[7].row, core::Currency::USD));
  EXPECT_FALSE(shows_currency_pill(cases[0].row, core::Currency::USD));
  EXPECT_FALSE(
      shows_currency_pill(row_of(TransactionKind::Split, "3", core::Currency::EUR), core::Currency::USD))
      << "a split shows no amount, so no currency beside it";
}

// A cash row has no shares and no price and a split no cash: those cells show no figure
// rather than a zero that reads as a trade at $0.00.
TEST_F(TransactionsPage, CellsWithoutAFigureShowADash) {
  struct Case {
    TransactionKind kind;
    const char* quantity;
    const char* price;
    const char* amount;
    std::string quantity_text, price_text, amount_text;
  };
  const std::string none = "\u2014";
  const std::vector<Case> cases = {
      {TransactionKind::Dividend, "0", "0", "-143.21", none, none, "+$143.21"},
      {TransactionKind::Split, "2", "0", "0", "2", none, none},
      {TransactionKind::Transfer, "0", "0", "-500", none, none, "+$500.00"},
      {TransactionKind::Transfer, "-33", "96.32", "0", "-33", "$96.32", "$0.00"},
      {TransactionKind::Buy, "10", "5", "50", "10", "$5.00", "-$50.00"},
  };
  // Zero alone does not decide the dash. The transfer of -33 units shows "$0.00" because ACME is
  // unknown to the empty maps, so the row is read as money of zero, while the split's zero amount
  // is no figure by its kind.
  for (const Case& c : cases) {
    core::Transaction t;
    t.id = core::TransactionId("t");
    t.account_id = core::AccountId("a");
    t.security_id = core::SecurityId("ACME");
    t.kind = c.kind;
    t.quantity = core::dec(c.quantity);
    t.price = core::Money{core::dec(c.price), core::Currency::USD};
    t.amount = core::Money{core::dec(c.amount), core::Currency::USD};
    t.trade_date = ymd(2024, 3, 7);
    const TransactionRow row = window::build_transaction_row(t, {}, {}, core::FxRates{}, core::Currency::USD);
    EXPECT_EQ(row.quantity_text, c.quantity_text) << c.amount;
    EXPECT_EQ(row.price_text, c.price_text) << c.amount;
    EXPECT_EQ(row.amount_text, c.amount_text) << c.amount;
  }
}

// Shares moved in or out read as shares, not as the cost they carry; the units of a
// cash-like holding are cash and keep their amount.
TEST_F(TransactionsPage, SharesMovedShowNoAmountButCashLikeUnitsDo) {
  const RowSecurities known;
  // The map must hold the securities here: whether a transfer moves shares or cash is decided by
  // looking the security up.
  const window::SecuritiesById securities = known.by_id(true);
  struct Case {
    const char* security;
    const char* quantity;
    const char* amount;
    std::string amount_text;
    int8_t direction;
    bool moves_shares;
  };
  // Known ACME with 21 units moves shares, so its 1084.65 of carried cost is not shown; ACME with
  // no units is plain cash and shows +$75.00. SPAXX counts as cash-like although its security type
  // is left at the default, as ACME's is, so its id, ticker or name tells them apart.
  const std::vector<Case> cases = {
      {"ACME", "21", "1084.65", "\u2014", 0, true},  {"ACME", "-4", "0", "\u2014", 0, true},
      {"CASH", "500", "-500", "+$500.00", 1, false}, {"SPAXX", "-250", "250", "-$250.00", -1, false},
      {"ACME", "0", "-75", "+$75.00", 1, false},
  };
  for (const Case& c : cases) {
    core::Transaction t;
    t.id = core::TransactionId("t");
    t.account_id = core::AccountId("a");
    t.security_id = core::SecurityId(c.security);
    t.kind = TransactionKind::Transfer;
    t.quantity = core::dec(c.quantity);
    t.price = core::Money{core::dec("1"), core::Currency::USD};
    t.amount = core::Money{core::dec(c.amount), core::Currency::USD};
    t.trade_date = ymd(2024, 3, 7);
    const TransactionRow row =
        window::build_transaction_row(t, {}, securities, core::FxRates{}, core::Currency::USD);
    EXPECT_EQ(row.amount_text, c.amount_text) << c.security << " " << c.quantity;
    // 1 is cash in, -1 cash out and 0 no cash effect. Shares moved give 0 even when they carry a
    // cost.
    EXPECT_EQ(row.direction, c.direction) << c.security << " " << c.quantity;
    EXPECT_EQ(row.moves_shares, c.moves_shares) << c.security << " " << c.quantity;
    // The currency pill names the amount's currency: no amount, no pill.
    t.amount.currency = core::Currency::EUR;
    const TransactionRow in_euros =
        window::build_transaction_row(t, {}, securities, core::FxRates{}, core::Currency::USD);
    EXPECT_EQ(shows_currency_pill(in_euros, core::Currency::USD), !c.moves_shares)
        << c.security << " " << c.quantity;
  }
}

// The memo a statement gave a row: the Name cell of a row without a security name reads it,
// trimmed; a named row keeps its name and shows the memo in the tooltip.
TEST_F(TransactionsPage, TheNameCellShowsTheMemoWhereTheRowHasNoName) {
  const RowSecurities known;
  const window::SecuritiesById securities = known.by_id(false);
  struct Case {
    const char* security;
    std::optional<std::string> memo;
    std::string text;
    std::optional<std::string> tooltip;
  };
  // The cash security does have a name, "Cash", yet its row counts as unnamed: the cell shows the
  // memo, or stays empty without one. The trimming applies to the tooltip as well as to the cell.
  const std::vector<Case> cases = {
      {"CASH", "  Opening deposit ", "Opening deposit", "Opening deposit"},
      {"CASH", std::nullopt, "", std::nullopt},
      {"ACME", "Bought Acme", "Acme Corp", "Bought Acme"},
      {"ACME", std::nullopt, "Acme Corp", std::nullopt},
  };
  for (const Case& c : cases) {
    core::Transaction t;
    t.id = core::TransactionId("t");
    t.account_id = core::AccountId("a");
    t.security_id = core::SecurityId(c.security);
    t.kind = TransactionKind::Transfer;
    t.amount = core::Money{core::dec("-500"), core::Currency::USD};
    t.trade_date = ymd(2024, 3, 7);
    t.memo = c.memo;
    const TransactionRow row =
        window::build_transaction_row(t, {}, securities, core::FxRates{}, core::Currency::USD);
    EXPECT_EQ(name_cell_text(row), c.text) << c.security;
    EXPECT_EQ(name_cell_tooltip(row), c.tooltip) << c.security;
  }
}

// A narrow window: the account and the name give way, down to their least, before any
// figure would pass the table's edge; the figures keep what their widest text needs.
TEST_F(TransactionsPage, AtANarrowWidthTheTextColumnsGiveWayBeforeTheFigures) {
  const TransactionColumns columns = transaction_columns();
  // A fixed 7 px for each byte stands in for the font, so the expected widths can be worked out
  // without a display.
  const components::table::MeasureWidth seven_a_letter =
      [](std::string_view text, const theme::StyleRecord&) { return 7.0 * static_cast<double>(text.size()); };
  TransactionRow big = row_of(TransactionKind::Buy, "1234567.89");
  big.account_label = "Individual Brokerage Account";
  big.security_name = "Vanguard Total World Stock ETF Admiral Shares";
  // Fourteen characters, so 98 px of text before any padding. The check comes first because the
  // width comparison below means nothing if the text is not this long.
  ASSERT_EQ(big.amount_text, "-$1,234,567.89");
  const auto sizes =
      components::table::column_sizes(columns, std::vector<TransactionRow>{big}, seven_a_letter);
  EXPECT_GT(sizes[7].want, kAmountWidth) << "a seven-figure amount needs more than the least";
  double figures = 0;  // the fixed columns at their widest figure
  // The flexible columns, account and name, add nothing here; each other column counts at the
  // larger of its own width and what its widest text wants.
  for (const auto& col : sizes) figures += col.flex ? 0 : std::max(col.width, col.want);
  const double floors = kAccountLeast + kNameLeast;
  EXPECT_EQ(least_row_width(columns), 630 + floors) << "the row the table scrolls below";
  // Four cases: 60 px too little, exactly enough for the figures and the two floors, some room to
  // spare, and plenty.
  for (const double available : {figures + floors - 60, figures + floors, figures + 250, figures + 900.0}) {
    const std::string where = "at " + std::to_string(available);
    const std::vector<double> widths = components::table::column_widths(sizes, available);
    double sum = 0;
    for (const double w : widths) sum += w;
    // In the first case the columns still add up to figures plus floors, 60 px more than there is,
    // so the table scrolls. In the other three they fill the width exactly.
    EXPECT_EQ(sum, std::max(available, figures + floors)) << where << ": overflows only past the floors";
    // Quantity, price and amount keep their full need at each width, so a figure is not cut to
    // make room for text.
    for (const size_t figure : {5u, 6u, 7u})
      EXPECT_EQ(widths[figure], std::max(sizes[figure].width, sizes[figure].want)) << where << " " << figure;
    EXPECT_GE(widths[1], kAccountLeast) << where;
    EXPECT_GE(widths[4], kNameLeast) << where;
    // 340 is 180 for the account plus 160 for the name, their usual widths. With 250 px to spare
    // the two may still be below those, so of the four cases the widest alone is held to this.
    if (available >= figures + 340) {
      EXPECT_GE(widths[1], columns[1].width) << where << ": with room, their usual widths";
      EXPECT_GE(widths[4], columns[4].width) << where;
    }
  }
}

// The quantity and price columns hold no value exactly where the cell shows no figure ("—":
// a dividend's shares, a split's price), so those rows follow the others in both directions
// within the page, as the listing orders them across pages; a negative figure is a figure.
TEST_F(TransactionsPage, RowsShowingNoQuantityOrPriceSortAfterTheOthersEitherWay) {
  const TransactionColumns columns = transaction_columns();
  // Date and amount are the same for each row, so the quantity or the price is what decides the
  // order.
  const auto row = [](const char* id, TransactionKind kind, const char* quantity, const char* price) {
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId("a");
    t.security_id = core::SecurityId("ACME");
    t.kind = kind;
    t.quantity = core::dec(quantity);
    t.price = core::Money{core::dec(price), core::Currency::USD};
    t.amount = core::Money{core::dec("10"), core::Currency::USD};
    t.trade_date = ymd(2024, 3, 7);
    return window::build_transaction_row(t, {}, {}, core::FxRates{}, core::Currency::USD);
  };
  const std::vector<TransactionRow> rows = {
      row("div", TransactionKind::Dividend, "0", "0"), row("buy", TransactionKind::Buy, "5", "20"),
      row("out", TransactionKind::Transfer, "-3", "7"), row("split", TransactionKind::Split, "2", "0")};
  for (const TransactionRow& r : rows) {
    // The column's own test for "no value" must agree with the cell text row by row; if they
    // parted, a row showing a dash would be ranked as a zero among the figures.
    EXPECT_EQ(columns[5].missing(r), r.quantity_text == core::num_fmt::kNoFigure) << r.id;
    EXPECT_EQ(columns[6].missing(r), r.price_text == core::num_fmt::kNoFigure) << r.id;
  }
  struct Case {
    size_t column;
    bool descending;
    std::vector<std::string> want;
  };
  // By quantity the figures are -3, 2 and 5, with the dividend last in both directions. By price
  // they are 7 and 20; the dividend and the split have none and keep their order from the input,
  // div before split, whichever way the sort runs.
  const Case cases[] = {
      {5, false, {"out", "split", "buy", "div"}},
      {5, true, {"buy", "split", "out", "div"}},
      {6, false, {"out", "buy", "div", "split"}},
      {6, true, {"buy", "out", "div", "split"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> order;
    for (const auto& line : components::table::build_display_rows(
             rows, columns, {}, false, components::table::TableSort{c.column, c.descending}))
      if (const auto* data = std::get_if<components::table::Data<TransactionRow>>(&line))
        order.push_back(data->row().id);
    EXPECT_EQ(order, c.want) << c.column << (c.descending ? " desc" : " asc");
  }
}

// The amount column holds no value exactly where its cell shows "—" (a split; shares of a
// security that is not cash moved in or out): those rows follow the amounts either way, as
// the listing puts them, not ranked by the cost the shares carry. Units of a cash holding
// are money and keep their place.
TEST_F(TransactionsPage, RowsShowingNoAmountSortAfterTheAmountsEitherWay) {
  const TransactionColumns columns = transaction_columns();
  const RowSecurities known;
  // ACME has to be known here, or its transfer would count as cash and be ranked by the 5000 it
  // carries.
  const window::SecuritiesById securities = known.by_id(false);
  const auto row = [&](const char* id, TransactionKind kind, const char* security, const char* quantity,
                       const char* amount) {
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId("a");
    t.security_id = core::SecurityId(security);
    t.kind = kind;
    t.quantity = core::dec(quantity);
    t.amount = core::Money{core::dec(amount), core::Currency::USD};
    t.trade_date = ymd(2024, 3, 7);
    return window::build_transaction_row(t, {}, securities, core::FxRates{}, core::Currency::USD);
  };
  // By cash effect the buy is -100, the sell, stored as a positive 50, is -50, and the cash coming
  // in is +300. The shares and the split carry the largest stored numbers on purpose, so ranking
  // them by those would show at once.
  const std::vector<TransactionRow> rows = {
      row("shares-in", TransactionKind::Transfer, "ACME", "10", "-5000"),
      row("buy", TransactionKind::Buy, "ACME", "1", "100"),
      row("split", TransactionKind::Split, "ACME", "2", "999"),
      row("cash-in", TransactionKind::Transfer, "CASH", "300", "-300"),
      row("sell", TransactionKind::Sell, "ACME", "1", "50")};
  for (const TransactionRow& r : rows)
    EXPECT_EQ(columns[7].missing(r), r.amount_text == core::num_fmt::kNoFigure) << r.id;
  for (const bool descending : {false, true}) {
    std::vector<std::string> order;
    for (const auto& line : components::table::build_display_rows(
             rows, columns, {}, false, components::table::TableSort{7, descending}))
      if (const auto* data = std::get_if<components::table::Data<TransactionRow>>(&line))
        order.push_back(data->row().id);
    // Reversing the direction turns round the three amounts but not the tail: the two rows without
    // a figure stay last and in their input order.
    const std::vector<std::string> want =
        descending ? std::vector<std::string>{"cash-in", "sell", "buy", "shares-in", "split"}
                   : std::vector<std::string>{"buy", "sell", "cash-in", "shares-in", "split"};
    EXPECT_EQ(order, want) << (descending ? "desc" : "asc");
  }
}

TEST_F(TransactionsPage, ColumnsSortByTheirKeys) {
  const TransactionColumns columns = transaction_columns();
  // Stops the test if the count is off, since the loop below indexes ids by column.
  ASSERT_EQ(columns.size(), kColumnCount);
  const std::vector<std::string> ids = {"date", "account", "type",  "symbol",
                                        "name", "qty",     "price", "amount"};
  for (size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].id, ids[i]);
    EXPECT_TRUE(columns[i].sortable);
    // The first click on the date or on a figure puts the newest or largest on top, while the text
    // columns start from the beginning of the alphabet.
    EXPECT_EQ(columns[i].desc_first, i == 0 || i >= 5) << ids[i];
    EXPECT_EQ(columns[i].align_right, i >= 5) << ids[i];
    EXPECT_EQ(columns[i].flex, i == 1 || i == 4) << ids[i];
  }
  EXPECT_EQ(columns[1].width, 180);
  EXPECT_EQ(columns[4].width, 160);
  // The account and the name take the room by what they hold: a long fund name beside short
  // account names gets the room the account column can spare.
  {
    const components::table::MeasureWidth seven_a_letter = [](std::string_view text,
                                                              const theme::StyleRecord&) {
      return 7.0 * static_cast<double>(text.size());
    };
    TransactionRow fund = row_of(TransactionKind::Buy, "-20");
    fund.account_label = "IRA";
    fund.security_name = "Vanguard Total World Stock ETF Admiral Shares";
    const auto sizes =
        components::table::column_sizes(columns, std::vector<TransactionRow>{fund}, seven_a_letter);
    // 53 px for a three-letter label, well under the column's own 180, so the account has nothing
    // to claim beyond its usual width.
    EXPECT_EQ(sizes[1].want, 16 + 8 + 8 + 7 * 3);
    // The name is 45 bytes long, so it wants 16 + 315 = 331 px. With the account's 180 that is 511
    // px for the two, and half of it is the 255.5 px of an even share.
    EXPECT_EQ(sizes[4].want, 16 + 7.0 * static_cast<double>(fund.security_name.size()));
    double fixed = 0;
    for (const auto& col : columns) fixed += col.flex ? 0 : col.width;
    // Room for both in full; an even share would give each 255.5 px and cut the name.
    const std::vector<double> widths = components::table::column_widths(sizes, fixed + 180 + sizes[4].want);
    EXPECT_EQ(widths[1], 180) << "the account keeps its own width";
    EXPECT_EQ(widths[4], sizes[4].want) << "the whole name fits";
  }

  std::vector<TransactionRow> rows = {row_of(TransactionKind::Dividend, "-20"),
                                      row_of(TransactionKind::Split, "9"), row_of(TransactionKind::Fee, "5"),
                                      row_of(TransactionKind::Buy, "1000")};
  // Calls the column's compare directly, without the table. Here a split simply ranks as 0,
  // between -5 and 20; moving rows without a figure to the end is done by build_display_rows
  // through the column's missing test.
  std::stable_sort(rows.begin(), rows.end(), [&](const TransactionRow& a, const TransactionRow& b) {
    return columns[7].compare(a, b) < 0;
  });
  std::vector<core::Decimal> order;
  // The sort key is the cash effect and not the stored number: the dividend stored as -20 gives
  // 20, the fee of 5 gives -5 and the buy of 1000 gives -1000.
  for (const auto& r : rows) order.push_back(signed_amount(r));
  EXPECT_EQ(order, (std::vector<core::Decimal>{core::dec("-1000"), core::dec("-5"), core::dec("0"),
                                               core::dec("20")}));

  TransactionRow roth, brokerage;
  roth.account_label = "Roth IRA";
  brokerage.account_label = "Brokerage";
  EXPECT_TRUE(columns[1].compare(roth, brokerage) > 0) << "Brokerage first on the first click";
  TransactionRow short_name, longer;
  short_name.symbol = "AB";
  longer.symbol = "ABC";
  EXPECT_TRUE(columns[3].compare(short_name, longer) < 0) << "the shorter first on a common prefix";
  TransactionRow lower, upper;
  // In byte order "B" is 66 and "a" is 97, so the capital comes first although the alphabet would
  // put it second.
  lower.symbol = "a";
  upper.symbol = "B";
  EXPECT_TRUE(columns[3].compare(lower, upper) > 0) << "bytes, not letters";
}

TEST_F(TransactionsPage, AccountColourKeyComesFromTheAccountList) {
  core::Account teal;
  teal.id = core::AccountId("teal-acct");
  teal.color = "teal";
  core::Account unknown;
  unknown.id = core::AccountId("auto-acct");
  // "auto" names no colour, so the account's dot falls back to a colour derived from its id.
  unknown.color = "auto";
  const std::vector<core::Account> accounts = {teal, unknown};
  EXPECT_EQ(account_color_key("teal-acct", accounts), "teal");
  EXPECT_EQ(account_color_key("missing", accounts), std::nullopt);
  EXPECT_EQ(account_dot_color("teal-acct", accounts), theme::tag_color(*core::TagColor::parse("teal")));
  // An empty list leaves the id as the one thing to go by, so equal colours show that the listed
  // account with an unreadable key is treated just like an account that is not listed.
  EXPECT_EQ(account_dot_color("auto-acct", accounts), account_dot_color("auto-acct", {}))
      << "an unknown key takes the id's category colour";
}

// ------------------------------------------------------------------ texts

TEST(TransactionsText, ParseBound) {
  // A currency mark or code is dropped in front of the number but refused behind it, as in "100
  // USD", and a minus sign before the mark, "-$50", is refused too. Commas must group thousands,
  // so "1,5" gives nothing rather than 15 or 1.5.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"", std::nullopt},        {"   ", std::nullopt},  {"abc", std::nullopt},
      {" 1,000 ", "1000"},       {"€ 2.5", "2.5"},       {"$1,250.50", "1250.50"},
      {"USD 300", "300"},        {"-75", "-75"},         {"12,000", "12000"},
      {"100 USD", std::nullopt}, {"-$50", std::nullopt}, {"+5", "5"},
      {"1.2.3", std::nullopt},   {"1e3", std::nullopt},  {"-", std::nullopt},
      {"1,5", std::nullopt},     {"1 000", "1000"},      {"-0", "0"},
  };
  for (const auto& [text, want] : cases) {
    const auto got = parse_bound(text);
    if (!want) {
      EXPECT_FALSE(got.has_value()) << text;
    } else {
      // An assertion that ends the test on failure, because the next line reads the value. The
      // comparison is between decimals, so the digits after the point may be written differently.
      ASSERT_TRUE(got.has_value()) << text;
      EXPECT_EQ(*got, core::dec(*want)) << text;
    }
  }
}

// What the Amount and Qty fields and the custom dates say under or beside a text they take
// nothing from; blanks and readable texts say nothing.
TEST(TransactionsText, RefusedBoundsAndDatesSayWhy) {
  // No message does not mean there is a bound: a blank field gives neither. The comma case has its
  // own wording because "1,5" is a likely way to write one and a half, and a well-formed number
  // beyond the storable range is told apart from a text that is no number.
  const std::vector<std::pair<std::string, std::optional<std::string>>> bounds = {
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"$1,250.50", std::nullopt},
      {"abc", "it is not a number"},
      {"100 USD", "it is not a number"},
      {"1,5", "the decimal mark is \u201c.\u201d and \u201c,\u201d only groups thousands (1,500.25)"},
      {"1e3", "it is not a number"},
      {"99999999999999999999999999999999999999999", "it is too large to store"},
  };
  for (const auto& [text, want] : bounds) EXPECT_EQ(bound_refusal(text), want) << text;

  struct DateCase {
    std::string from, to;
    std::optional<std::string> line;
  };
  // From is looked at before To, so the last case, with both unreadable, names From alone. A blank
  // date draws no message, although the range does not apply until both are filled in.
  const std::vector<DateCase> dates = {
      {"", "", std::nullopt},
      {"2026-01-05", "", std::nullopt},
      {" 2026-02-28 ", "2026-06-30", std::nullopt},
      {"2026-02-30", "2026-06-30", "From: no such date, type YYYY-MM-DD"},
      {"2026-01-05", "abc", "To: no such date, type YYYY-MM-DD"},
      {"06/30/2026", "x", "From: no such date, type YYYY-MM-DD"},
  };
  for (const DateCase& c : dates) {
    EXPECT_EQ(custom_range_refusal(c.from, c.to), c.line) << c.from << "|" << c.to;
    // The check runs one way: a message implies no range. The reverse does not hold, since a
    // single typed date gives no range and no message either.
    if (c.line) {
      EXPECT_FALSE(custom_range(c.from, c.to)) << "a refused date keeps the last range";
    }
  }
}

// The page's export quotes its fields through the shared writer.
TEST(TransactionsText, CsvFieldsQuoteOnlyWhatNeedsIt) {
  // Commas, quotes and line breaks put the whole field in quotes, and a quote inside is doubled,
  // so 12" pipe becomes "12"" pipe". Leading and trailing spaces are kept as they are without
  // quotes, and an empty field stays empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Acme, Inc.", "\"Acme, Inc.\""},
      {"12\" pipe", "\"12\"\" pipe\""},
      {"first line\nsecond", "\"first line\nsecond\""},
      {"AAPL", "AAPL"},
      {"", ""},
      {"a\rb", "\"a\rb\""},  // the shared writer quotes a lone carriage return too
      {"  padded ", "  padded "},
  };
  for (const auto& [field, want] : cases) EXPECT_EQ(csv_export::escape_field(field), want) << field;
}

}  // namespace
}  // namespace vek::app::transactions
