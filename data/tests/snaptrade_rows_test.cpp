/*
 * Tests the rows that store the SnapTrade user, its connections and the sync state of accounts, on
 * a store supplied by the shared fixture. Rows are written through the upsert or by direct SQL,
 * which can store values such as malformed times, and are then read back through the repository
 * functions. Times of users and connections must parse, while the sync texts are handed back as
 * stored.
 */
#include <gtest/gtest.h>

#include "data/repo/snaptrade_rows.h"
#include "instant_text.h"
#include "store_fixture.h"

namespace vek::data::repo {
namespace {

using testing::instant;
using Fixture = store_testing::StoreFixture;
// TEST_F takes the suite's name from a class, so this gives the shared fixture the name used
// below.
struct SnapTradeRows : Fixture {};

TEST_F(SnapTradeRows, RegisteringAgainKeepsTheFirstTimeAndAuditsEachTime) {
  // With no user stored, the read succeeds and holds no value; it is not an error.
  auto none = get_snaptrade_user(*repo);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, std::nullopt);

  ASSERT_TRUE(upsert_snaptrade_user(*repo, {"u1", "ref-1", instant("2025-01-02T03:04:05Z")}).ok());
  // The second call has the same user id: the reference is replaced by ref-2, but the time stays
  // at 2025 although 2026 was passed.
  ASSERT_TRUE(upsert_snaptrade_user(*repo, {"u1", "ref-2", instant("2026-01-01T00:00:00Z")}).ok());
  auto user = get_snaptrade_user(*repo);
  ASSERT_TRUE(user.ok() && *user);
  EXPECT_EQ(**user, (SnapTradeUser{"u1", "ref-2", instant("2025-01-02T03:04:05Z")}));
  EXPECT_EQ(lines("SELECT registered_at FROM snaptrade_users"),
            std::vector<std::string>{"2025-01-02T03:04:05+00:00"});
  // The detail names the user only, never the reference.
  EXPECT_EQ(audit(),
            (std::vector<std::string>{"custom:snaptrade_register|registered snaptrade user u1|user",
                                      "custom:snaptrade_register|registered snaptrade user u1|user"}));

  // Written by SQL to get past the upsert, which takes a time and not text.
  exec("UPDATE snaptrade_users SET registered_at = 'last week'");
  auto bad = get_snaptrade_user(*repo);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().fmt().starts_with("malformed datetime value \"last week\": ")) << bad.error().fmt();
}

// Any nonzero flag should read as true, which the stored 2 checks. The time 01:06:07 at offset
// -04:00 must come back as 05:06:07 in UTC.
TEST_F(SnapTradeRows, ConnectionsReadFlagsAndOptionalTimes) {
  auto empty = list_snaptrade_connections(*repo);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());

  exec(
      "INSERT INTO snaptrade_connections (authorization_id, user_id, brokerage, disabled, last_synced_at) "
      "VALUES "
      "('a1', 'u1', 'Broker', 2, '2025-03-04T01:06:07-04:00'), ('a2', 'u1', NULL, 0, NULL)");
  auto list = list_snaptrade_connections(*repo);
  ASSERT_TRUE(list.ok()) << list.error().fmt();
  ASSERT_EQ(list->size(), 2u);
  // The rows are matched by id, so the test doesn't depend on the order of the list.
  const auto& a1 = (*list)[0].authorization_id == "a1" ? (*list)[0] : (*list)[1];
  const auto& a2 = (*list)[0].authorization_id == "a1" ? (*list)[1] : (*list)[0];
  EXPECT_EQ(a1, (SnapTradeConnection{"a1", "u1", "Broker", true, instant("2025-03-04T05:06:07Z")}));
  EXPECT_EQ(a2, (SnapTradeConnection{"a2", "u1", std::nullopt, false, std::nullopt}));

  // Row a1 is still readable, but one malformed time makes the whole list fail.
  exec("UPDATE snaptrade_connections SET last_synced_at = 'soon' WHERE authorization_id = 'a2'");
  auto bad = list_snaptrade_connections(*repo);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().fmt().starts_with("malformed datetime value \"soon\": "));
}

TEST_F(SnapTradeRows, AccountSyncKeepsTheServiceTextsAsStored) {
  EXPECT_TRUE(list_snaptrade_account_sync(*repo)->empty());
  for (const char* id : {"acc-null", "acc-0", "acc-1"}) add_account(id);
  // The three rows cover NULL, 0 and 1 for the flag, which must read as no value, false and true.
  // "not a date" and "2019/05/06" must come back unchanged, and the x in updated_at must not
  // disturb the read.
  exec(
      "INSERT INTO snaptrade_account_sync (account_id, transactions_last_successful_sync, "
      "transactions_initial_sync_completed, transactions_first_transaction_date, updated_at) VALUES "
      "('acc-null', NULL, NULL, NULL, 'x'), ('acc-0', 'not a date', 0, '2019/05/06', 'x'), "
      "('acc-1', '2025-06-01', 1, '2020-01-02', 'x')");
  auto list = list_snaptrade_account_sync(*repo);
  ASSERT_TRUE(list.ok()) << list.error().fmt();
  std::map<std::string, SnapTradeAccountSync> by_id;
  // Keyed by account id, so the order in which rows are returned doesn't matter.
  for (const auto& s : *list) by_id[s.account_id.str()] = s;
  EXPECT_EQ(by_id["acc-null"],
            (SnapTradeAccountSync{core::AccountId("acc-null"), std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(by_id["acc-0"],
            (SnapTradeAccountSync{core::AccountId("acc-0"), "not a date", false, "2019/05/06"}));
  EXPECT_EQ(by_id["acc-1"],
            (SnapTradeAccountSync{core::AccountId("acc-1"), "2025-06-01", true, "2020-01-02"}));
}

}  // namespace
}  // namespace vek::data::repo
