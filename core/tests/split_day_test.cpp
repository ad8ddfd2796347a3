// A quote's day change on the day the ledger records a split.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/split_day.h"

namespace vek::core {
namespace {

using namespace std::chrono_literals;
using std::chrono::July;
using std::chrono::June;

Transaction split_row(const char* id, const char* account, const char* security, Date day,
                      const char* ratio) {
  Transaction t;
  t.id = TransactionId(id);
  t.account_id = AccountId(account);
  t.security_id = SecurityId(security);
  t.kind = TransactionKind::Split;
  // A split row keeps its ratio in `quantity`: 2 for 2:1, 0.1 for 1:10.
  t.quantity = dec(ratio);
  t.trade_date = day;
  return t;
}

// Monday 29 June 2026 at the close, after a last session on Friday 26 June.
Quote monday_quote(const char* last, const char* previous) {
  Quote q;
  q.security_id = SecurityId("XAES");
  q.ts = std::chrono::sys_days{2026y / June / 29d} + std::chrono::hours{21};
  q.last = dec(last);
  q.previous_close = dec(previous);
  // The change is the plain difference, as from a source that knows nothing of the split: 34.24 −
  // 68.68 = −34.44.
  q.day_change = dec(last).checked_sub(dec(previous)).value();
  return q;
}

// A split counts when it falls after the last session and no later than the quote's day, here 27
// to 29 June. The previous close is then divided by the ratio and the change taken again: 68.68 /
// 2 = 34.34, and 34.24 − 34.34 = −0.10. The same split in two accounts divides once, or the close
// would fall to 17.17.
TEST(SplitDay, TheDayChangeIsMeasuredFromTheSplitAdjustedPreviousClose) {
  struct Case {
    const char* what;
    std::vector<Transaction> ledger;
    const char* last;
    const char* previous;
    const char* want_previous;
    const char* want_change;
  };
  // The day alone is not enough: a previous close of 34.34 against 34.24 shows no jump and stays.
  // Nor is a jump enough: 68 to 34 looks like a 2:1 split, yet one dated the next day or in
  // another security leaves it.
  const Case cases[] = {
      {"2:1 on the quote's day, recorded in two accounts",
       {split_row("s1", "a", "XAES", 2026y / June / 29d, "2"),
        split_row("s2", "b", "XAES", 2026y / June / 29d, "2")},
       "34.24",
       "68.68",
       "34.34",
       "-0.10"},
      {"3:1 over the weekend before",
       {split_row("s1", "a", "XAES", 2026y / June / 27d, "3")},
       "31",
       "90",
       "30",
       "1"},
      {"1:10 reverse split", {split_row("s1", "a", "XAES", 2026y / June / 29d, "0.1")}, "52", "5", "50", "2"},
      {"a source that adjusted the close already",
       {split_row("s1", "a", "XAES", 2026y / June / 29d, "2")},
       "34.24",
       "34.34",
       "34.34",
       "-0.10"},
      {"split on the last session: the previous close is after it",
       {split_row("s1", "a", "XAES", 2026y / June / 26d, "2")},
       "20",
       "34",
       "34",
       "-14"},
      {"split the next day",
       {split_row("s1", "a", "XAES", 2026y / June / 30d, "2")},
       "34",
       "68",
       "68",
       "-34"},
      {"another security's split",
       {split_row("s1", "a", "XAAU", 2026y / June / 29d, "2")},
       "34",
       "68",
       "68",
       "-34"},
  };
  for (const Case& c : cases) {
    const Quote q =
        split_day::on_split_day(monday_quote(c.last, c.previous), split_day::split_days(c.ledger));
    ASSERT_TRUE(q.previous_close) << c.what;
    EXPECT_EQ(*q.previous_close, dec(c.want_previous)) << c.what;
    EXPECT_EQ(q.day_change, dec(c.want_change)) << c.what;
    EXPECT_EQ(q.last, dec(c.last)) << c.what;
  }
}

TEST(SplitDay, AQuoteWithoutAPreviousCloseStaysAsItIs) {
  const std::vector<Transaction> ledger = {split_row("s1", "a", "XAES", 2026y / June / 29d, "2")};
  Quote q = monday_quote("34", "68");
  // With no previous close there is nothing to divide, so even a split on the quote's day leaves
  // the given change of −1.
  q.previous_close.reset();
  q.day_change = dec("-1");
  EXPECT_EQ(split_day::on_split_day(q, split_day::split_days(ledger)), q);
  // After a holiday (Friday 3 July 2026) the last session is Thursday's.
  Quote after = monday_quote("34", "68");
  // The split of Friday 3 July lies after Thursday's session and so counts on Monday: 68 / 2 = 34,
  // and the change is 0. Were Friday taken for a session, the change would stay at −34.
  after.ts = std::chrono::sys_days{2026y / July / 6d} + std::chrono::hours{21};
  const std::vector<Transaction> holiday = {split_row("s1", "a", "XAES", 2026y / July / 3d, "2")};
  EXPECT_EQ(split_day::on_split_day(after, split_day::split_days(holiday)).day_change, dec("0"));
}

}  // namespace
}  // namespace vek::core
