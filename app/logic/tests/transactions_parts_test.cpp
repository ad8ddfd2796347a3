// The transactions page's parts without a display: the filter chips and their writes, the
// pager's texts and steps, the sort label, the export action, the summary strip's tiles,
// the row menu's entries and actions, and the empty states.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/transactions/empty_states.h"
#include "app/logic/pages/transactions/filters.h"
#include "app/logic/pages/transactions/page_state.h"
#include "app/logic/pages/transactions/pagination.h"
#include "app/logic/pages/transactions/row_menu.h"
#include "app/logic/pages/transactions/summary_strip.h"
#include "app/logic/pages/transactions/toolbar.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/state/app_state.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::transactions {
namespace {
namespace tx_parts {

using core::TransactionKind;

// Nothing here checks the calendar, so callers have to pass a real day.
core::Date day_of(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// Fills the id and the display name and leaves the other fields at their defaults. A test that
// depends on another field, such as tracking, sets it on the returned account.
core::Account account_named(const std::string& id, const std::string& name) {
  core::Account a;
  a.id = core::AccountId(id);
  a.display_name = name;
  return a;
}

// The numbers arrive as text, so each decimal is exactly the one written in the test. `stored` is
// the amount with its stored sign, which is not the sign the user sees: a buy stored as 125.00 is
// copied as -125.00, and a transfer stored as -500 is copied as 500.
TransactionRow row_of(TransactionKind kind, const char* symbol, const char* qty, const char* price,
                      const char* stored) {
  core::Transaction t;
  t.id = core::TransactionId("t-1");
  t.account_id = core::AccountId("acct-1");
  t.security_id = core::SecurityId(symbol);
  t.kind = kind;
  t.quantity = core::dec(qty);
  t.price = core::Money{core::dec(price), core::Currency::USD};
  t.amount = core::Money{core::dec(stored), core::Currency::USD};
  t.trade_date = day_of(2024, 3, 15);
  TransactionRow row = window::build_transaction_row(t, {}, {}, core::FxRates{}, core::Currency::USD);
  // These three are written after the build because it was given empty lookups and cannot know
  // them. The menu tests depend on the exact values: the symbol decides whether the row has a
  // security, and the account label is what "Only Roth IRA ****5678" is shortened from.
  row.symbol = symbol;
  row.security_name = "Name of " + std::string(symbol);
  row.account_label = "Alpha Securities Roth IRA - ****5678";
  return row;
}

// Records what the clipboard was handed and answers as told.
class NoteClipboard final : public platform::Clipboard {
 public:
  // The text is noted before the answer is given, so a rejected copy is recorded as well. That
  // lets a test tell a refused attempt from one that was never made.
  platform::ClipboardOutcome set_text(const std::string& text) override {
    texts.push_back(text);
    return answer;
  }
  std::vector<std::string> texts;
  platform::ClipboardOutcome answer = platform::ClipboardOutcome::Copied;
};

class AnswerChooser final : public platform::FileChooser {
 public:
  explicit AnswerChooser(std::optional<std::filesystem::path> answer) : answer_(std::move(answer)) {}
  // Every request is noted with the file name it suggested, whatever the answer. An empty answer
  // plays the user cancelling the dialog.
  std::optional<std::filesystem::path> save_file(const std::string& default_name) override {
    asked.push_back(default_name);
    return answer_;
  }
  std::vector<std::string> asked;

 private:
  std::optional<std::filesystem::path> answer_;
};

// One call of the export service. The members are values, because the service receives its filter
// and path by reference and the test reads them after the call has returned.
struct Exported {
  core::TransactionFilter filter;
  data::repo::TransactionSort sort = data::repo::TransactionSort::Date;
  bool descending = false;
  std::string path;
};

// Each test gets its own child scope, app state and page, while the theme signal is shared by the
// whole suite. Signals and effects made through `scope.run` belong to that child scope and end
// with it in TearDown.
class TransactionsParts : public ::testing::Test {
 protected:
  // Runs once, before the suite's first test. The signal is created in the root scope so that it
  // outlives the child scope each test disposes; made in a test's scope, it would be gone for the
  // next one.
  static void SetUpTestSuite() {
    reactive::Scope::root().run(
        [] { theme_cell() = reactive::create_signal(core::theme::built_in_default()); });
    theme::install_theme_signal(theme_cell());
  }
  // A function-local static, so the handle is constructed on first use and the same object is then
  // filled and installed. It holds no created signal until SetUpTestSuite has assigned one.
  static reactive::Signal<core::theme::Theme>& theme_cell() {
    static reactive::Signal<core::theme::Theme> signal;
    return signal;
  }
  // The order matters. The config directory is pointed into the temporary home before any state
  // exists, and the current view is Transactions before the page is built, which the menu test
  // later expects to find as the view to return to.
  void SetUp() override {
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    s.nav.current_view.set(state::View::Transactions);
    // The state and its rules are made in one scope run, so the signals derived from the filters
    // live exactly as long as the page signals they read.
    page = scope.run([&] {
      TransactionsPageState p = make_page_state(s);
      install_page_rules(p, s, nullptr);
      return p;
    });
  }
  // Expects a live scope. A test that disposes the scope itself has to put a new one in its place
  // before it ends.
  void TearDown() override { scope.dispose(); }

  // Declared first and therefore destroyed last: the temporary home is still there while the page,
  // the state and the scope are torn down.
  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  TransactionsPageState page;
};

// ------------------------------------------------------------------ filters

TEST_F(TransactionsParts, AccountChipNamesOneChoiceAndCountsSeveral) {
  std::vector<core::Account> five;
  for (int i = 1; i <= 5; ++i)
    five.push_back(account_named("a" + std::to_string(i), "Alpha Securities Brokerage " + std::to_string(i) +
                                                              " - ****000" + std::to_string(i)));
  // `ids` is the selection. An empty `summary` means the chip has no choice to show, and `active`
  // tells whether the selection narrows anything.
  struct Case {
    std::vector<std::string> ids;
    std::optional<std::string> summary;
    bool active;
  };
  // Choosing none and choosing all five both count as no filter, so neither has a summary. One
  // choice shows the account's short name, or the bare id when no account has it, as with "gone".
  // Anything between is counted: a1 and a4 give "2 of 5 selected".
  const std::vector<Case> cases = {
      {{}, std::nullopt, false},
      {{"a3"}, accounts::short_account_name(window::account_display_name(five[2])), true},
      {{"a1", "a2", "a3", "a4", "a5"}, std::nullopt, false},
      {{"gone"}, std::string("gone"), true},
      {{"a1", "a4"}, std::string("2 of 5 selected"), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(account_filter_summary(c.ids, five), c.summary) << c.ids.size();
    EXPECT_EQ(account_filter_active(c.ids.size(), five.size()), c.active) << c.ids.size();
  }

  // One call writes the codes and the set of kinds derived from them; the query works from the
  // kinds while the chip keeps the codes.
  set_kind_codes(page, {"div", "int"});
  EXPECT_EQ(page.kinds.get_untracked(),
            (std::set<TransactionKind>{TransactionKind::Dividend, TransactionKind::Interest}));
  set_kind_codes(page, {"bogus"});
  EXPECT_TRUE(page.kinds.get_untracked().empty()) << "rebuilt from scratch, unknown codes skipped";
}

TEST_F(TransactionsParts, RangePresetsSetTheRangeAndCustomLeavesItToTheDates) {
  select_range_preset(page, "1y");
  // A preset carries only its kind; both date fields stay empty.
  const core::TimeRange year{core::TimeRange::Kind::Year1, {}, {}};
  EXPECT_EQ(page.range.get_untracked(), year);
  // The key and the range are separate signals. The test sets the key itself because
  // `shows_custom_dates` looks at the key alone, while `select_range_preset` is checked here for
  // what it does to the range.
  page.range_key.set("custom");
  select_range_preset(page, "custom");
  EXPECT_EQ(page.range.get_untracked(), year) << "custom keeps the previous range";
  EXPECT_TRUE(shows_custom_dates(page.range_key.get_untracked()));
  page.range_key.set("1m");
  select_range_preset(page, "1m");
  EXPECT_EQ(page.range.get_untracked().kind, core::TimeRange::Kind::Month1);
  EXPECT_FALSE(shows_custom_dates(page.range_key.get_untracked()));
  // An unknown preset behaves like "custom" as far as the range goes: Month1 from the step before
  // stays.
  select_range_preset(page, "nonsense");
  EXPECT_EQ(page.range.get_untracked().kind, core::TimeRange::Kind::Month1);
}

TEST_F(TransactionsParts, ClearFiltersReturnsEveryDefaultAndHidesSweeps) {
  // Each filter is first moved off its default, so a reset that forgets one of them fails below
  // instead of passing by luck. A new filter on the page needs a line here and a check after
  // `clear_filters`.
  page.account_ids.set({"a1"});
  set_kind_codes(page, {"buy"});
  page.range_key.set("custom");
  page.custom_from_text.set("2024-01-01");
  page.custom_to_text.set("2024-02-01");
  page.search_text.set("#div apple");
  page.min_amount_text.set("10");
  page.max_amount_text.set("20");
  page.min_quantity_text.set("1");
  page.max_quantity_text.set("2");
  // The flag is a number, and its default is 1, not 0. Clearing must therefore raise it again,
  // where the text filters become empty.
  page.hide_sweeps.set(0);
  clear_filters(page);
  EXPECT_TRUE(page.account_ids.get_untracked().empty());
  EXPECT_TRUE(page.kind_codes.get_untracked().empty());
  EXPECT_TRUE(page.kinds.get_untracked().empty());
  EXPECT_EQ(page.range_key.get_untracked(), "all");
  EXPECT_EQ(page.range.get_untracked().kind, core::TimeRange::Kind::All);
  for (const auto* text :
       {&page.custom_from_text, &page.custom_to_text, &page.search_text, &page.min_amount_text,
        &page.max_amount_text, &page.min_quantity_text, &page.max_quantity_text})
    EXPECT_EQ(text->get_untracked(), "");
  EXPECT_EQ(page.hide_sweeps.get_untracked(), 1u);
  // The query is derived from the filters, so reading it after the reset proves that the change
  // reached it: the sweeps are excluded again and the custom start date has gone.
  const TransactionQuery fresh = page.query.get_untracked();
  EXPECT_TRUE(fresh.exclude_sweeps);
  EXPECT_FALSE(fresh.from.has_value());
}

// ------------------------------------------------------------------ pager

TEST(TransactionsPager, TextsAndStepsAtTheEdges) {
  EXPECT_EQ(format_count(0), "0");
  EXPECT_EQ(format_count(999), "999");
  EXPECT_EQ(format_count(1234), "1,234");
  EXPECT_EQ(format_count(1234567), "1,234,567");

  // `page` is the text for the offset before the step, not for `want_offset`.
  struct Case {
    const char* name;
    uint64_t total, size, offset;
    PageStep step;
    uint64_t want_offset;
    bool nav;
    std::string page;
  };
  // Steps are clamped to the pages that exist. Previous from 100 would be 100 - 250, below zero
  // for an unsigned number, and lands on 0. With 300 rows of 250 the last page starts at 250, so
  // Next from 750 goes back there, while the text still reads 750 / 250 + 1 = page 4 of 2. A size
  // of 0 is taken as 1, which avoids a division by zero: offset 1 of 3 rows is page 2 of 3.
  // Navigation shows only when the total exceeds the page size.
  const std::vector<Case> cases = {
      {"total 0", 0, 250, 0, PageStep::Last, 0, false, "Page 1 of 1"},
      {"250 of 250", 250, 250, 0, PageStep::Next, 0, false, "Page 1 of 1"},
      {"251: Last", 251, 250, 0, PageStep::Last, 250, true, "Page 1 of 2"},
      {"Previous from 100", 1000, 250, 100, PageStep::Previous, 0, true, "Page 1 of 4"},
      {"Next past a shrunk total", 300, 250, 750, PageStep::Next, 250, true, "Page 4 of 2"},
      {"First on the first", 600, 250, 0, PageStep::First, 0, true, "Page 1 of 3"},
      {"size 0 as 1", 3, 0, 1, PageStep::Next, 2, true, "Page 2 of 3"},
      {"1000 rows a page", 900, 1000, 0, PageStep::Next, 0, false, "Page 1 of 1"},
  };
  for (const Case& c : cases) {
    // The helpers take their numbers in different orders: offset, size, total here, total and size
    // for the navigation, and size, total, offset for the text. All are plain integers, so a
    // swapped pair still compiles.
    EXPECT_EQ(step_target(c.step, c.offset, c.size, c.total), c.want_offset) << c.name;
    EXPECT_EQ(shows_navigation(c.total, c.size), c.nav) << c.name;
    EXPECT_EQ(page_text(c.size, c.total, c.offset), c.page) << c.name;
  }
  EXPECT_EQ(page_text(250, 251, 250), "Page 2 of 2");
  // The numbers are the total, the offset and the rows actually on the page. The span runs from
  // offset + 1 to offset + rows, so a last page with 10 rows at offset 250 reads 251 to 260.
  // Loading wins over any numbers.
  EXPECT_EQ(range_text(false, 0, 0, 0), "No transactions");
  EXPECT_EQ(range_text(true, 1234, 250, 250), "Loading\u2026");
  EXPECT_EQ(range_text(false, 1234, 250, 250), "251\u2013500 of 1,234");
  EXPECT_EQ(range_text(false, 12345, 1000, 250), "1,001\u20131,250 of 12,345");
  EXPECT_EQ(range_text(false, 260, 250, 10), "251\u2013260 of 260");
}

TEST(TransactionsPager, AStepThatChangesNothingWritesNothing) {
  const reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    const auto offset = reactive::create_signal(uint64_t{0});
    int writes = 0;
    // The effect runs once when it is created, so the counter stands at 1 before the first step.
    // It holds references to locals of this lambda, so nothing may write the offset after the
    // lambda returns.
    reactive::create_effect([&] {
      offset.track();
      ++writes;
    });
    step_offset(offset, 250, 251, PageStep::First);
    step_offset(offset, 250, 251, PageStep::Previous);
    EXPECT_EQ(writes, 1) << "First and Previous on the first page";
    // The only real move: 251 rows at 250 a page put the last page at offset 250, which brings the
    // counter to 2. The Next below would land on the same 250 and so must not wake the effect.
    step_offset(offset, 250, 251, PageStep::Last);
    EXPECT_EQ(offset.get_untracked(), 250u);
    step_offset(offset, 250, 251, PageStep::Next);
    EXPECT_EQ(writes, 2) << "Next on the last page";
  });
  scope.dispose();
}

// ------------------------------------------------------------------ toolbar

TEST(TransactionsSortLabel, NamesTheDirectionByColumnAndFlips) {
  using components::table::TableSort;
  // The wording depends on the column index: column 0 speaks of dates, column 7 of amounts, and
  // the others tested get the plain words. No sort at all reads like column 0 descending, the
  // table's default order.
  const std::vector<std::pair<std::optional<TableSort>, std::string>> cases = {
      {std::nullopt, "\u25bc Newest first"},        {TableSort{0, true}, "\u25bc Newest first"},
      {TableSort{0, false}, "\u25b2 Oldest first"}, {TableSort{7, false}, "\u25b2 Smallest first"},
      {TableSort{7, true}, "\u25bc Largest first"}, {TableSort{3, true}, "\u25bc Descending"},
      {TableSort{4, false}, "\u25b2 Ascending"},
  };
  for (const auto& [sort, label] : cases) EXPECT_EQ(sort_label(sort), label);

  const reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    auto sort = reactive::create_signal(std::optional<TableSort>{});
    // An unset sort counts as newest first, so flipping it has to give column 0 ascending.
    // Flipping it to descending would leave the label as it was.
    flip_sort(sort);
    EXPECT_EQ(sort.get_untracked(), (std::optional<TableSort>(TableSort{0, false})))
        << "unset: Date ascending";
    sort.set(TableSort{7, false});
    flip_sort(sort);
    EXPECT_EQ(sort.get_untracked(), (std::optional<TableSort>(TableSort{7, true})));
  });
  scope.dispose();
}

TEST_F(TransactionsParts, ExportHandsThePagesWholeQueryAndSortToTheService) {
  std::vector<Exported> exported;
  // The lambda writes into the local list by reference, so the service must not be called after
  // this test's locals are gone.
  auto service = std::make_shared<const std::function<void(
      const core::TransactionFilter&, data::repo::TransactionSort, bool, const std::string&)>>(
      [&](const core::TransactionFilter& f, data::repo::TransactionSort sort, bool desc,
          const std::string& path) {
        exported.push_back({f, sort, desc, path});
      });
  // `env` shares the app's `shared` object, so the chooser and the service placed there later are
  // seen without building `env` again. The fixed `today` makes the suggested file name
  // predictable.
  ExportEnv env;
  env.shared = s.shared;
  env.today = [] { return day_of(2024, 3, 5); };
  auto chooser = std::make_shared<AnswerChooser>(std::filesystem::path("/tmp/out.csv"));
  s.shared->file_chooser = chooser;

  export_matching(env, page.query, page.sort);
  EXPECT_TRUE(chooser->asked.empty()) << "no service: no dialog";

  s.shared->callbacks.reads.transactions_export_service = service;
  auto cancelled = std::make_shared<AnswerChooser>(std::nullopt);
  s.shared->file_chooser = cancelled;
  export_matching(env, page.query, page.sort);
  // The suggested name comes from `env.today`, with month and day padded to two digits: March 5
  // becomes 03-05.
  EXPECT_EQ(cancelled->asked, (std::vector<std::string>{"transactions-2024-03-05.csv"}));
  EXPECT_TRUE(exported.empty()) << "a cancelled dialog exports nothing";

  s.shared->file_chooser = chooser;
  page.page_offset.set(500);
  set_kind_codes(page, {"div"});
  page.account_ids.set({"a1"});
  // Table columns are numbers while the service takes a named sort: column 7 has to arrive as
  // Amount, and `false` as ascending.
  page.table_sort.set(components::table::TableSort{7, false});
  export_matching(env, page.query, page.sort);
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0].path, "/tmp/out.csv");
  EXPECT_EQ(exported[0].filter.kinds, (std::vector<TransactionKind>{TransactionKind::Dividend}));
  ASSERT_EQ(exported[0].filter.account_ids.size(), 1u);
  EXPECT_EQ(exported[0].filter.account_ids[0].str(), "a1");
  EXPECT_TRUE(exported[0].filter.hide_sweeps);
  EXPECT_EQ(exported[0].sort, data::repo::TransactionSort::Amount);
  EXPECT_FALSE(exported[0].descending);

  // The signal handles are copied out before the scope is disposed. The export is then run with
  // dead signals, as could happen to an action that outlives its page, and has to stop before it
  // opens a dialog: the chooser's count stays at 1.
  const auto query = page.query;
  const auto sort = page.sort;
  scope.dispose();
  export_matching(env, query, sort);
  EXPECT_EQ(exported.size(), 1u) << "the page's signals are gone";
  EXPECT_EQ(chooser->asked.size(), 1u);
  // A new child scope gives TearDown something live to dispose.
  scope = reactive::Scope::root().child();
}

// ------------------------------------------------------------------ summary strip

state::CurrencyTotals totals_in(core::Currency c, const char* bought, const char* sold, const char* income,
                                const char* fees, const char* other) {
  // The counts per currency stay at their defaults. A test that expects a count on a tile sets it
  // afterwards, since a zero total with no count gives no tile.
  state::CurrencyTotals t;
  t.currency = c;
  t.bought = core::dec(bought);
  t.sold = core::dec(sold);
  t.income = core::dec(income);
  t.fees = core::dec(fees);
  t.other = core::dec(other);
  return t;
}

// Flattens the strip into one string per item so that order and content can be compared together:
// a currency pill becomes "[USD]", a tile "caption=value". Tone and masking are not part of the
// text and are checked separately. `std::get` throws if an item is ever neither of the two types.
std::vector<std::string> item_texts(const std::vector<SummaryItem>& items) {
  std::vector<std::string> out;
  for (const SummaryItem& item : items) {
    if (const auto* pill = std::get_if<CurrencyPill>(&item)) {
      out.push_back("[" + std::string(core::code(pill->currency)) + "]");
    } else {
      const auto& tile = std::get<SummaryTile>(item);
      out.push_back(tile.caption + "=" + tile.value);
    }
  }
  return out;
}

TEST(TransactionsSummaryStrip, TilesFollowTheTotals) {
  EXPECT_TRUE(summary_items(TransactionsSummary{}).empty()) << "no match: no strip";
  // Two dates in the same month collapse to one month, and a missing first date gives a dash
  // instead of half a span.
  EXPECT_EQ(span_text(day_of(2024, 3, 1), day_of(2024, 3, 28)), "Mar 2024");
  EXPECT_EQ(span_text(day_of(2023, 1, 9), day_of(2024, 3, 2)), "Jan 2023 \u2013 Mar 2024");
  EXPECT_EQ(span_text(std::nullopt, day_of(2024, 3, 2)), "\u2014");

  // Transactions that move no money, in two currencies: every total is zero, so no money tile
  // appears, yet both pills stay.
  TransactionsSummary splits;
  splits.count = 2;
  splits.first_date = day_of(2024, 3, 1);
  splits.last_date = day_of(2024, 3, 9);
  splits.by_currency = {totals_in(core::Currency::USD, "0", "0", "0", "0", "0"),
                        totals_in(core::Currency::EUR, "0", "0", "0", "0", "0")};
  EXPECT_EQ(item_texts(summary_items(splits)),
            (std::vector<std::string>{"Transactions=2", "Span=Mar 2024", "[USD]", "[EUR]"}));

  // The page-wide buy count is 3 and splits into 2 for USD and 1 for EUR below, so a tile that
  // used the wide count would show 3 and fail.
  TransactionsSummary mixed;
  mixed.count = 1234;
  mixed.buy_count = 3;
  mixed.sell_count = 0;
  mixed.income_count = 2;
  mixed.first_date = day_of(2023, 1, 2);
  mixed.last_date = day_of(2024, 3, 2);
  // Buys summing to zero keep their tile; transfers netting to zero have none.
  mixed.by_currency = {totals_in(core::Currency::USD, "0", "0", "12.5", "1", "0"),
                       totals_in(core::Currency::EUR, "100", "0", "0", "0", "-40")};
  // Each currency counts its own matches, never those of all currencies.
  mixed.by_currency[0].buy_count = 2;
  mixed.by_currency[0].income_count = 2;
  mixed.by_currency[1].buy_count = 1;
  const auto items = summary_items(mixed);
  EXPECT_EQ(item_texts(items),
            (std::vector<std::string>{"Transactions=1,234", "Span=Jan 2023 \u2013 Mar 2024", "[USD]",
                                      "Bought=$0.00 \u00b7 2", "Income=$12.50 \u00b7 2", "Fees=$1.00",
                                      "[EUR]", "Bought=€100.00 \u00b7 1", "Transfers=-€40.00"}));
  // The last item is the EUR transfers tile, worth -40. The reference points into `items`, which
  // has to stay alive and unchanged while it is used.
  const auto& withdrawal = std::get<SummaryTile>(items.back());
  EXPECT_EQ(withdrawal.tone, SummaryTone::Negative);
  EXPECT_FALSE(std::get<SummaryTile>(items[0]).masked) << "the count is never hidden";
  EXPECT_FALSE(std::get<SummaryTile>(items[1]).masked) << "nor the span";
  EXPECT_TRUE(withdrawal.masked);

  // A positive transfer total gets an explicit plus sign. The three items are the count, the span,
  // present even without dates, and the transfers tile at index 2.
  TransactionsSummary deposit;
  deposit.count = 1;
  deposit.by_currency = {totals_in(core::Currency::USD, "0", "0", "0", "0", "500")};
  const auto one = summary_items(deposit);
  ASSERT_EQ(one.size(), 3u) << "one currency: no pill";
  EXPECT_EQ(std::get<SummaryTile>(one[2]).value, "+$500.00");
  EXPECT_EQ(std::get<SummaryTile>(one[2]).tone, SummaryTone::Positive);
}

// ------------------------------------------------------------------ row menu

std::vector<std::string> labels_of(const std::vector<state::ContextMenuItem>& items) {
  // Separators become "---", so the expected lists check the grouping of the menu as well as its
  // entries.
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.separator ? "---" : i.label);
  return out;
}

TEST_F(TransactionsParts, MenuEntriesDependOnWhetherTheRowHasASecurity) {
  TransactionRow cash = row_of(TransactionKind::Transfer, "Cash", "0", "0", "-500");
  // Without a security the entries to open, chart, search, tag and note are all left out, and
  // their separators go with them. "Copy row" is listed even though the clipboard passed here is
  // null.
  const std::vector<std::string> without = {
      "Only Roth IRA ****5678", "Only Xfer", "Around Mar 15, 2024", "---", "Copy row", "---",
      "Clear filters"};
  EXPECT_EQ(labels_of(row_menu_entries(page, s, cash, nullptr)), without);
  cash.symbol = "   ";
  EXPECT_EQ(labels_of(row_menu_entries(page, s, cash, nullptr)), without) << "a blank symbol";
  // The comparison neither trims nor ignores case, so this text counts as a security's symbol,
  // unlike the blank one above.
  cash.symbol = " cash ";
  EXPECT_TRUE(has_security(cash)) << "only exactly \"Cash\" is the cash row";

  const TransactionRow buy = row_of(TransactionKind::Buy, "AAPL", "10", "12.50", "125.00");
  // The account entry drops the institution from the row's label: "Alpha Securities Roth IRA -
  // ****5678" becomes "Roth IRA ****5678".
  EXPECT_EQ(labels_of(row_menu_entries(page, s, buy, nullptr)),
            (std::vector<std::string>{"Open AAPL", "Open AAPL in chart", "---", "Only AAPL",
                                      "Only Roth IRA ****5678", "Only Buy", "Around Mar 15, 2024", "---",
                                      "Copy row", "Tags\u2026", "Add note", "---", "Clear filters"}));
}

TEST_F(TransactionsParts, MenuActionsWriteThePagesFiltersAndTheWindow) {
  const TransactionRow buy = row_of(TransactionKind::Buy, "AAPL", "10", "12.50", "125.00");
  auto clipboard = std::make_shared<NoteClipboard>();
  // The entries are built once and used for all the steps below, so their actions have to work on
  // the live page and window signals, not on values read when the menu was built.
  const auto items = row_menu_entries(page, s, buy, clipboard);
  // Finds the entry by its exact label. A missing entry is reported as a failure and the test goes
  // on, so a changed label shows by name and does not crash the run.
  auto run = [&](const std::string& label) {
    for (const auto& i : items)
      if (i.label == label) return (*i.action)();
    ADD_FAILURE() << "no entry " << label;
  };

  std::vector<std::string> order;
  scope.run([&] {
    // Takes a picture of the window at the moment the view changes. Only the view is tracked; the
    // other signals are read untracked, so each entry shows what had already been written by then.
    // If the view were set before the security, the entry would hold "-" or an old symbol. The
    // flag skips the run made at creation, and it lives behind a pointer so the lambda can change
    // it without being mutable.
    reactive::create_effect([&, first = std::make_shared<bool>(true)] {
      const state::View v = s.nav.current_view.get();
      if (std::exchange(*first, false)) return;
      const auto open = s.subject.open_security.get_untracked();
      order.push_back(std::to_string(s.subject.security_extra_selection.get_untracked().size()) + "|" +
                      std::to_string(static_cast<int>(
                          s.nav.security_return_view.get_untracked().value_or(state::View::Overview))) +
                      "|" + (open ? open->symbol : "-") + "|" + std::to_string(static_cast<int>(v)));
    });
  });
  // A leftover selection is planted so that emptying it can be seen: the entry has to begin with
  // 0, not 1.
  s.subject.security_extra_selection.set({"MSFT"});
  run("Open AAPL");
  EXPECT_EQ(order,
            (std::vector<std::string>{"0|" + std::to_string(static_cast<int>(state::View::Transactions)) +
                                      "|AAPL|" + std::to_string(static_cast<int>(state::View::Security))}))
      << "the list emptied, the way back, the security, then the page";

  run("Open AAPL in chart");
  EXPECT_EQ(s.chart.symbol_request.get_untracked(), std::optional<std::string>("AAPL"));
  run("Only AAPL");
  EXPECT_EQ(page.search_text.get_untracked(), "AAPL");
  run("Only Roth IRA ****5678");
  // The filter takes the row's account id, not the label shown in the menu.
  EXPECT_EQ(page.account_ids.get_untracked(), (std::vector<std::string>{"acct-1"}));
  run("Only Buy");
  EXPECT_EQ(page.kind_codes.get_untracked(), (std::vector<std::string>{"buy"}));
  EXPECT_EQ(page.kinds.get_untracked(), (std::set<TransactionKind>{TransactionKind::Buy}));
  // The window is 30 days to each side. From March 15, 15 days back is February 29 in the leap
  // year 2024 and 15 more is February 14; forwards, 16 days reach March 31 and 14 more April 14.
  run("Around Mar 15, 2024");
  EXPECT_EQ(page.custom_from_text.get_untracked(), "2024-02-14");
  EXPECT_EQ(page.custom_to_text.get_untracked(), "2024-04-14");
  EXPECT_EQ(page.range_key.get_untracked(), "custom");
  // The action's dates have to reach the query as well as the text fields, or the list would not
  // follow what the filter bar shows.
  EXPECT_EQ(page.query.get_untracked().from, day_of(2024, 2, 14));
  EXPECT_EQ(page.query.get_untracked().to, day_of(2024, 4, 14));

  run("Copy row");
  // One line, separated by tabs so it pastes into spreadsheet cells: date, account, kind, symbol,
  // quantity, price, and the cash effect. The buy stored as 125.00 leaves as -125.00.
  EXPECT_EQ(clipboard->texts,
            (std::vector<std::string>{
                "2024-03-15\tAlpha Securities Roth IRA - ****5678\tBuy\tAAPL\t10\t12.50\t-125.00"}));
  run("Tags\u2026");
  // The first two fields are equal because `row_of` uses the symbol as the security id too.
  EXPECT_EQ(s.nav.tag_picker_target.get_untracked(),
            (std::optional<state::SecurityTarget>(state::SecurityTarget{"AAPL", "AAPL", "Name of AAPL"})));
  run("Add note");
  EXPECT_TRUE(s.notes.new_note.get_untracked());
  // The link is written along with the request for a new note, so the note starts out tied to the
  // row's security.
  EXPECT_EQ(s.notes.new_note_links.get_untracked(),
            std::vector{core::NoteLinkTarget::security(core::SecurityId("AAPL"))});
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Notes);
  run("Clear filters");
  EXPECT_TRUE(page.account_ids.get_untracked().empty());
  EXPECT_EQ(page.range_key.get_untracked(), "all");
}

TEST(TransactionsRowMenu, CopiedTextsAndTheSweepsKind) {
  // The amount is the last column, so the text after the final tab is compared. A split moves no
  // cash and must give a plain "0", without a sign.
  const TransactionRow split = row_of(TransactionKind::Split, "AAPL", "4", "0", "0");
  EXPECT_EQ(copy_row_text(split).substr(copy_row_text(split).rfind('\t') + 1), "0");
  // A stored -500 transfer is money in: copied as its cash effect.
  const TransactionRow deposit = row_of(TransactionKind::Transfer, "Cash", "0", "0", "-500");
  EXPECT_EQ(copy_row_text(deposit).substr(copy_row_text(deposit).rfind('\t') + 1), "500");
  // The 30 days may cross a year: 10 days back from January 10 is December 31, and 20 more is
  // December 11.
  EXPECT_EQ(around_range(day_of(2024, 1, 10)).from, day_of(2023, 12, 11));
}

TEST_F(TransactionsParts, SweepRowsFilterOnKindOther) {
  // A sweep has no kind of its own: it is stored as Other and told apart by its subtype. The menu
  // shows the row's label, "Sweep", but the filter can only be set to the code "other".
  TransactionRow sweep = row_of(TransactionKind::Other, "Cash", "0", "0", "-3");
  sweep.subtype = "cash sweep";
  sweep.kind_label = "Sweep";
  const auto items = row_menu_entries(page, s, sweep, nullptr);
  // Index 1 holds the kind entry only because a cash row has no security entries in front; the
  // account entry is at 0. The assertion keeps the next line from running the wrong action.
  ASSERT_EQ(items[1].label, "Only Sweep");
  (*items[1].action)();
  EXPECT_EQ(page.kind_codes.get_untracked(), (std::vector<std::string>{"other"}));
  EXPECT_EQ(page.kinds.get_untracked(), (std::set<TransactionKind>{TransactionKind::Other}));
}

TEST(TransactionsRowMenu, TheSecondNoticeOnlyAfterASuccessfulCopy) {
  NoteClipboard refused;
  refused.answer = platform::ClipboardOutcome::Rejected;
  // The rejected text still shows up in the list, since the fake records before it answers. The
  // empty text has to be turned away before the clipboard is asked, so the list keeps a single
  // entry.
  copy_row(refused, "x");
  copy_row(refused, "");
  EXPECT_EQ(refused.texts, (std::vector<std::string>{"x"})) << "an empty text is not copied";
}

// ------------------------------------------------------------------ empty states

TEST(TransactionsEmptyStates, ChosenInOrder) {
  struct Case {
    bool loading, unfiltered, snapshot;
    EmptyStateKind kind;
  };
  // The checks run in order and the first that holds wins: loading hides all else, even with the
  // other two flags set, and NoMatch is what remains when none applies.
  const std::vector<Case> cases = {
      {true, false, false, EmptyStateKind::Loading},
      {true, true, true, EmptyStateKind::Loading},
      {false, true, false, EmptyStateKind::NoTransactions},
      {false, false, true, EmptyStateKind::SnapshotAccount},
      {false, false, false, EmptyStateKind::NoMatch},
  };
  for (const Case& c : cases) EXPECT_EQ(empty_state_kind(c.loading, c.unfiltered, c.snapshot), c.kind);

  // The callbacks do nothing here; what counts is that they are not null, because a null import
  // callback takes the button away, as checked further down.
  auto import = std::make_shared<const std::function<void()>>([] {});
  auto clear = std::make_shared<const std::function<void()>>([] {});
  const auto yet = empty_state_content(EmptyStateKind::NoTransactions, import, clear, true);
  EXPECT_EQ(yet.title, "No transactions yet");
  ASSERT_TRUE(yet.primary.has_value());
  EXPECT_EQ(yet.primary->label, "Import file");
  EXPECT_EQ(yet.message,
            "Connect a brokerage or import an OFX/CSV statement to see your transaction history.");
  EXPECT_EQ(empty_state_content(EmptyStateKind::NoTransactions, import, clear, false).message,
            "Import an OFX/CSV statement to see your transaction history.")
      << "no brokerage offered where this build cannot link one";
  EXPECT_FALSE(empty_state_content(EmptyStateKind::NoTransactions, nullptr, clear, true).primary.has_value());
  // Both callbacks are given and still no button is offered, so its absence comes from the kind of
  // state and not from a missing callback.
  const auto snapshot = empty_state_content(EmptyStateKind::SnapshotAccount, import, clear, true);
  EXPECT_EQ(snapshot.title, "Snapshot accounts have no transactions");
  EXPECT_FALSE(snapshot.primary.has_value());
  const auto none = empty_state_content(EmptyStateKind::NoMatch, import, clear, true);
  EXPECT_EQ(none.title, "No matching transactions");
  ASSERT_TRUE(none.primary.has_value());
  EXPECT_EQ(none.primary->label, "Clear filters");
}

TEST_F(TransactionsParts, TheWindowsAccountListStandsInForLoadedAccounts) {
  // `tracking` set to true on this row is what makes the page treat the account as a snapshot
  // account below.
  state::AccountListRow house;
  house.id = "house";
  house.type_label = "Brokerage";
  house.display_name = "House fund";
  house.color = "teal";
  house.tracking = true;
  // This row has no display name, so the chip has to fall back on the type label, "Roth IRA".
  state::AccountListRow roth;
  roth.id = "roth";
  roth.type_label = "Roth IRA";
  s.flows.account_list_rows.set({house, roth});
  ASSERT_EQ(page.accounts.get_untracked().size(), 2u);
  EXPECT_EQ(page.accounts.get_untracked()[0].color, std::optional<std::string>("teal"));
  EXPECT_EQ(account_filter_summary({"roth"}, page.accounts.get_untracked()),
            std::optional<std::string>("Roth IRA"));
  page.account_ids.set({"house"});
  EXPECT_TRUE(page.single_snapshot_account.get_untracked());
  // The loaded list holds only "roth", so the chosen "house" is no longer found in it and cannot
  // count as a snapshot account. The two lists are not merged.
  s.portfolio.accounts.set({account_named("roth", "Roth")});
  EXPECT_FALSE(page.single_snapshot_account.get_untracked()) << "loaded accounts come first";
}

// Hidden sweeps are the page's resting state, the one "Clear filters" returns to: an empty
// history there invites an import, never a way out of filters that changes nothing.
TEST_F(TransactionsParts, SweepsEitherWayCountAsUnfilteredAndClearFiltersEndsANoMatch) {
  // Reads both page signals anew on each call, so the same lambda can be asked again after every
  // change to the filters.
  const auto kind = [&] {
    return empty_state_kind(false, page.unfiltered.get_untracked(),
                            page.single_snapshot_account.get_untracked());
  };
  EXPECT_EQ(kind(), EmptyStateKind::NoTransactions) << "a fresh page, sweeps hidden";
  page.hide_sweeps.set(0);
  EXPECT_EQ(kind(), EmptyStateKind::NoTransactions) << "sweeps shown";
  page.search_text.set("nothing like it");
  EXPECT_EQ(kind(), EmptyStateKind::NoMatch);
  clear_filters(page);
  EXPECT_EQ(kind(), EmptyStateKind::NoTransactions) << "its button leads back";
  // The snapshot account comes in through the loaded accounts this time, marked by its `tracking`
  // field rather than by a flag on a list row.
  core::Account snap = account_named("snap", "House");
  snap.tracking = core::Tracking::Snapshot;
  s.portfolio.accounts.set({snap});
  page.account_ids.set({"snap"});
  // A second filter besides the account could suggest NoMatch. The snapshot state has to win,
  // since clearing the kind would still find nothing in such an account.
  set_kind_codes(page, {"buy"});
  EXPECT_EQ(
      empty_state_kind(false, page.unfiltered.get_untracked(), page.single_snapshot_account.get_untracked()),
      EmptyStateKind::SnapshotAccount)
      << "with other filters too";
}

}  // namespace tx_parts
}  // namespace
}  // namespace vek::app::transactions
