// The holdings table's description: columns from the configuration, the starting sort, row
// identity and content keys, group headers and cash lines, and the freshness texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/holdings/holdings_table.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/services/workers/snapshot/rows.h"
#include "app/logic/window/display/account_names.h"
#include "core/config/sections.h"
#include "core/datetime.h"
#include "core/tests/time_helpers.h"

namespace vek::app::holdings {
namespace {

using core::config::HoldingsConfig;
using state::HoldingRow;

// Turns the columns back into their configuration ids, so that a whole list, repeats included, can
// be compared in one go.
std::vector<std::string> ids(const std::vector<HoldingsColumnSpec>& columns) {
  std::vector<std::string> out;
  for (const auto& c : columns) out.emplace_back(config::holdings_column_id(c.column));
  return out;
}

TEST(HoldingsTableColumns, OrderTitlesAndStickyFlags) {
  HoldingsConfig h;
  h.columns = {"bogus", "ticker", "ticker", "weight", "sparkline"};
  // The sparkline takes its width from its own setting, while the other columns take theirs from
  // the column table.
  h.sparkline.width_px = 120;
  auto columns = holdings_table_columns(h);
  EXPECT_EQ(ids(columns), (std::vector<std::string>{"ticker", "ticker", "weight", "sparkline"}))
      << "the unknown id dropped, the repeated one kept";
  EXPECT_EQ(columns[3].width, 120);
  const auto width_of = [](config::HoldingsColumn c) { return config::holdings_column_info(c).width; };
  // The width adds 24 to the sum of the columns, and a repeated column counts each time it
  // appears: two tickers, one weight and the sparkline's 120.
  EXPECT_EQ(holdings_initial_width(columns), 24 + 2 * width_of(config::HoldingsColumn::Ticker) +
                                                 width_of(config::HoldingsColumn::Weight) + 120);
  h.columns = {"ticker", "name"};
  EXPECT_EQ(holdings_initial_width(holdings_table_columns(h)),
            24 + width_of(config::HoldingsColumn::Ticker) + kNameLeast)
      << "the name counts at the least it gives way to";

  h = HoldingsConfig{};
  // A sticky column is moved to the front and flagged. The second id names no column, so it must
  // neither add one nor leave another flag set, which the count of 1 below checks.
  h.sticky_columns = {"weight", "not_shown"};
  columns = holdings_table_columns(h);
  EXPECT_EQ(columns.front().column, config::HoldingsColumn::Weight);
  EXPECT_TRUE(columns.front().sticky);
  EXPECT_EQ(std::count_if(columns.begin(), columns.end(), [](const auto& c) { return c.sticky; }), 1);
  EXPECT_EQ(columns.front().title, "Weight");

  // In account mode the first weight column shows the weight within the account and says so in its
  // title. A second one keeps the plain title, which lets both weights stand side by side.
  h.allocation_mode = core::config::AllocationMode::Account;
  h.columns = {"weight", "weight"};
  h.sticky_columns = {};
  columns = holdings_table_columns(h);
  EXPECT_EQ(columns[0].title, "Weight (Acct)");
  EXPECT_EQ(columns[1].title, "Weight");

  h = HoldingsConfig{};
  h.sparkline.enabled = false;
  // Checks first that the defaults do list the sparkline. Otherwise the count of 0 below would
  // prove nothing about the switch.
  EXPECT_EQ(std::count(h.columns.begin(), h.columns.end(), "sparkline"), 1);
  columns = holdings_table_columns(h);
  EXPECT_EQ(std::count_if(columns.begin(), columns.end(),
                          [](const auto& c) { return c.column == config::HoldingsColumn::Sparkline; }),
            0);
}

TEST(HoldingsTableColumns, TheStartingSort) {
  struct Case {
    std::vector<std::string> columns;
    std::string default_sort;
    std::optional<components::table::TableSort> sort;
  };
  const std::vector<std::string> defaults = HoldingsConfig{}.columns;
  // The configured column is used if it is shown, after blanks round its id are trimmed. Failing
  // that, market value descending is taken, then the ticker ascending, and with neither shown
  // there is no sort. In the fourth case "nothing" matches no column and market value is absent,
  // so the ticker at index 1 wins, although quantity stands before it.
  const Case cases[] = {
      {defaults, "quantity", components::table::TableSort{2, true}},  // not clickable, still sorts
      {defaults, " name ", components::table::TableSort{1, false}},
      {defaults, "nothing", components::table::TableSort{4, true}},  // market value
      {{"quantity", "ticker", "price"}, "nothing", components::table::TableSort{1, false}},
      {{"quantity", "source", "tags"}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    HoldingsConfig h;
    h.columns = c.columns;
    h.default_sort = c.default_sort;
    EXPECT_EQ(holdings_default_sort(h, holdings_table_columns(h)), c.sort) << c.default_sort;
  }
}

// The price text is the same in all these rows, so two of them differ just in what a test passes
// or changes afterwards.
HoldingRow row(std::string security, std::string account, std::string label) {
  HoldingRow r;
  r.security_id = std::move(security);
  r.account_id = std::move(account);
  r.account_label = std::move(label);
  r.price = "$10.00";
  return r;
}

TEST(HoldingsTableRows, KeysAndContentKeys) {
  // Two manual accounts both called "Brokerage" holding VTI stay two rows.
  EXPECT_NE(holding_row_key(row("VTI", "manual-a", "Brokerage")),
            holding_row_key(row("VTI", "manual-b", "Brokerage")));

  const HoldingRow base = row("VTI", "a", "Brokerage");
  // Three fields are changed together because none of them may count; a single one that did would
  // make the keys differ. The cases after this start again from the base and change one field
  // each.
  HoldingRow r = base;
  r.day_change_pct = core::dec("1.5");
  r.ticker = "vti";
  r.account_label = "Renamed";
  EXPECT_EQ(holding_row_content_key(r), holding_row_content_key(base))
      << "day percent, ticker, account left out";
  r = base;
  r.day_change = "+$1.00";
  EXPECT_NE(holding_row_content_key(r), holding_row_content_key(base));
  r = base;
  r.fx_missing = true;
  EXPECT_NE(holding_row_content_key(r), holding_row_content_key(base));
  r = base;
  // The currency counts by itself, even though the texts on the row stay as they were.
  r.currency = core::Currency::EUR;
  EXPECT_NE(holding_row_content_key(r), holding_row_content_key(base));
}

TEST(HoldingsTableRows, GroupHeadersAndCashLines) {
  state::AccountSummary summary;
  summary.account_id = "acct-1";
  summary.display_name = "Alpha Securities Roth IRA - ****5678";
  summary.kind_label = "Roth IRA";
  summary.color = "blue";
  summary.cash_text = "$1,200.00";
  // A copy under another id without a cash text, so the absent cash line further down can come
  // from nothing else.
  state::AccountSummary no_cash = summary;
  no_cash.account_id = "acct-2";
  no_cash.cash_text = std::nullopt;
  core::Account snapshot_account;
  snapshot_account.id = core::AccountId("acct-1");
  snapshot_account.tracking = core::Tracking::Snapshot;

  HoldingRow first = row("VTI", "acct-1", "Alpha Securities Roth IRA - ****5678");
  // The summary is found by the row's account id and supplies the name, kind and colour. The badge
  // comes from the account's tracking, through the second list.
  auto info = group_header_info(first, {summary, no_cash}, {snapshot_account});
  EXPECT_EQ(info.label, accounts::short_account_name(summary.display_name));
  EXPECT_EQ(info.value_text, "Roth IRA");
  EXPECT_EQ(info.dot.kind, components::table::GroupDot::Kind::ColorKey);
  EXPECT_EQ(info.dot.color_key, "blue");
  EXPECT_EQ(info.badge, "Snapshot");

  // No summary has this account's id, so the header falls back on the label and colour the row
  // itself carries. It then shows neither a kind nor a badge.
  HoldingRow gone = row("VTI", "acct-9", "Deleted Brokerage - ****1111");
  gone.account_color = "green";
  info = group_header_info(gone, {summary}, {});
  EXPECT_EQ(info.label, accounts::short_account_name(gone.account_label));
  EXPECT_FALSE(info.value_text);
  EXPECT_EQ(info.dot.color_key, "green");
  EXPECT_FALSE(info.badge);

  const auto cash = cash_rows_for_account("acct-1", {summary, no_cash});
  ASSERT_EQ(cash.size(), 1u);
  EXPECT_EQ(std::get<components::table::Cash>(cash[0]).id, "cash-acct-1");
  EXPECT_EQ(std::get<components::table::Cash>(cash[0]).value_text, "$1,200.00");
  EXPECT_TRUE(cash_rows_for_account("acct-2", {summary, no_cash}).empty());
  EXPECT_TRUE(cash_rows_for_account("acct-3", {summary, no_cash}).empty());
}

TEST(HoldingsTableRows, CashAmountsStandUnderMktValueWhereverItIs) {
  HoldingsConfig h;
  const auto columns = holdings_table_columns(h);
  const auto at = holdings_value_column(columns);
  ASSERT_TRUE(at);
  EXPECT_EQ(columns[*at].title, "Mkt Value");
  h.columns = {"market_value", "ticker"};
  // Index 0 is a valid answer and must stay distinct from no column at all, so callers have to
  // test the optional and not the number.
  EXPECT_EQ(holdings_value_column(holdings_table_columns(h)), 0u);
  h.columns = {"ticker", "weight"};
  EXPECT_EQ(holdings_value_column(holdings_table_columns(h)), std::nullopt) << "hidden";
}

TEST(HoldingsFreshness, AgesAndTheRefreshLabel) {
  using namespace std::chrono;
  // Fixes the local zone for the test, so that ages counted in days do not depend on the machine's
  // own zone.
  const core::time_testing::ZoneForTest utc("UTC");
  const system_clock::time_point now = sys_days{year{2026} / 3 / 5} + hours{12};
  // Writes the time `ago` before now as the text the labels read. A negative value gives a time in
  // the future.
  auto at = [&](seconds ago) {
    const auto t = floor<seconds>(now - ago);
    return std::optional<std::string>(core::format_rfc3339_z(core::Instant(t)));
  };
  // Below 5 seconds the age reads "just now". Larger ages are cut down to whole units: 3599 s is
  // 59 minutes and 59 seconds and reads 59m.
  EXPECT_EQ(relative_age(at(4s), now), "just now");
  EXPECT_EQ(relative_age(at(5s), now), "5s ago");
  EXPECT_EQ(relative_age(at(59s), now), "59s ago");
  EXPECT_EQ(relative_age(at(3599s), now), "59m ago");
  EXPECT_EQ(relative_age(at(3600s), now), "1h ago");
  EXPECT_EQ(relative_age(at(hours{53}), now), "2d ago");
  EXPECT_EQ(relative_age(at(-60s), now), "just now") << "a time in the future";
  // A text that does not parse gives a dash, while no time at all reads "never".
  EXPECT_EQ(relative_age(std::string("yesterday"), now), "—");
  EXPECT_EQ(relative_age(std::nullopt, now), "never");
  EXPECT_EQ(quotes_age_label(at(120s), now), "Quotes: 2m ago");
  EXPECT_EQ(holdings_age_label(std::nullopt, now), "Holdings: never");

  EXPECT_EQ(refresh_button_label(7, false), "↻ Refresh prices");
  // Counts 1 and 11 show the same glyph, so the spinner repeats over ten steps. Without a refresh
  // the count has no effect.
  EXPECT_EQ(refresh_button_label(1, true), "⠙ Refreshing…");
  EXPECT_EQ(refresh_button_label(11, true), "⠙ Refreshing…");
}

// Freshness is the age of the newest stored market quote: a dated value-only position's
// quote ("snapshot") is not one, and quotes stored months ago read their months however
// lately a refresh was tried.
TEST(HoldingsTableFreshness, TheAgeOfTheNewestStoredQuote) {
  using namespace std::chrono;
  const core::time_testing::ZoneForTest utc("UTC");
  const system_clock::time_point now = sys_days{year{2026} / 12 / 29} + hours{9};
  auto quote = [](const char* source, sys_days day) {
    core::Quote q;
    q.ts = core::Instant(day + hours{20});
    q.source = source;
    return q;
  };
  const sys_days june30 = year{2026} / 6 / 30, dec28 = year{2026} / 12 / 28;
  struct Case {
    std::vector<core::Quote> stored;
    const char* holdings;
    const char* overview_suffix;
  };
  // In the last case the snapshot quote is later than `now`. If it counted, the label would read
  // "just now" and not 13h, which is the time from 20:00 on the 28th to 09:00 on the 29th.
  const Case cases[] = {
      {{}, "Quotes: never", ""},
      {{quote("snapshot", dec28)}, "Quotes: never", ""},
      // Taken June 30th: 182 calendar days, as a rate of that day reads (181 days and 13 hours).
      {{quote("yahoo", june30)}, "Quotes: 182d ago", " · quotes as of 182d ago"},
      {{quote("yahoo", june30), quote("snaptrade", dec28), quote("snapshot", dec28 + days{1})},
       "Quotes: 13h ago",
       " · quotes as of 13h ago"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holdings);
    state::PortfolioSnapshot snapshot;
    // The same stamp goes through both labels, so the holdings page and the overview's date line
    // cannot disagree about the age.
    snapshot.quotes_as_of = services::snapshot::newest_quote_time(c.stored);
    const auto stamp = state::quotes_as_of_text(snapshot);
    EXPECT_EQ(quotes_age_label(stamp, now), c.holdings);
    const std::string line = overview_grid::date_line_text(now, stamp);
    EXPECT_TRUE(line.ends_with(c.overview_suffix)) << line;
    // Every string ends with the empty suffix, so the check above says nothing in these cases. The
    // absence of the phrase has to be looked for separately.
    if (!*c.overview_suffix) {
      EXPECT_EQ(line.find("quotes as of"), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace vek::app::holdings
