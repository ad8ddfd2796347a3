// Account aliases and digit-run masking: the forms agents see, and the way back from an
// alias to the stored account.
#include <gtest/gtest.h>

#include <string>

#include "agent/alias/alias.h"
#include "agent/mask/mask.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tests/stored_rows.h"

namespace vek::agent::testing {
namespace {

// Forty bits are ten hex digits after the prefix. The values are pinned because an alias is never
// stored in these tests' rows: it is computed again from the id, so a change of digest, length or
// trimming would leave agents holding aliases that match no account.
TEST(AccountAlias, IsTheFirstFortyBitsOfTheDigestOfTheIdAsStored) {
  struct Row {
    const char* id;
    const char* alias;
  };
  // Digests from an independent SHA-256 implementation.
  const Row rows[] = {
      {"A1", "acct-16a36e86f6"},
      {"A1 ", "acct-3cbb161c8d"},  // a trailing blank is part of the id
      {"brokerage-1", "acct-4a7c8e9354"},
      {"", "acct-e3b0c44298"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(alias::account_alias(r.id), r.alias) << r.id;
    EXPECT_EQ(alias::account_alias(r.id), alias::account_alias(std::string(r.id)));
  }
}

// A run of five or more digits becomes four stars and its last four digits; a run of four or fewer
// stays as it is. The number of stars is fixed, so the length of the run is not shown: 20 digits
// and 5 digits both give eight characters.
TEST(DigitMask, KeepsTheLastFourDigitsOfEveryLongRun) {
  struct Row {
    const char* text;
    const char* masked;
  };
  // Any other character ends a run, so each side is judged alone: in "1234.56789" the four digits
  // before the point stay and the five after it become ****6789.
  const Row rows[] = {
      {"Brokerage 123456789", "Brokerage ****6789"},
      {"IRA 2024", "IRA 2024"},
      {"acct 12-3456789", "acct 12-****6789"},
      {"12345 and 678901", "****2345 and ****8901"},
      {"", ""},
      {"12345678901234567890", "****7890"},
      {"1234.56789", "1234.****6789"},
      {"12345", "****2345"},
      {"1234", "1234"},
      {"١٢٣٤٥٦٧ 99999", "١٢٣٤٥٦٧ ****9999"},  // other scripts' digits are not digits
      {"Konto Nr. 98765élan", "Konto Nr. ****8765élan"},
  };
  for (const auto& r : rows) EXPECT_EQ(mask::mask_digit_runs(r.text), r.masked) << r.text;
}

TEST(DigitMask, FlushEmptiesTheRun) {
  std::string out = "x";
  std::string run = "0012345";
  mask::flush_digit_run(out, run);
  EXPECT_EQ(out, "x****2345");
  EXPECT_TRUE(run.empty());
  // Flushing an empty run adds nothing, so a caller may flush at every non-digit and again at the
  // end of the text without checking first.
  mask::flush_digit_run(out, run);
  EXPECT_EQ(out, "x****2345");
}

TEST(ResolveAccount, FindsTheOneAccountWhoseAliasMatchesExactly) {
  ReadOnlyDb db;
  {
    auto none = alias::resolve_account(db.pool(), "acct-4a7c8e9354");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().code, ErrorCode::NotFound);
  }
  db.exec_all({account_row("brokerage-1"), account_row("A1")});
  auto found = alias::resolve_account(db.pool(), "acct-4a7c8e9354");
  ASSERT_TRUE(found.ok()) << found.error().message;
  EXPECT_EQ(found->str(), "brokerage-1");

  // The match is exact, with no change of case and no trimming, and the message repeats the text
  // as it was given.
  struct Miss {
    const char* text;
    const char* message;
  };
  const Miss misses[] = {
      {"ACCT-4A7C8E9354", "no account with id 'ACCT-4A7C8E9354'"},
      {" acct-4a7c8e9354", "no account with id ' acct-4a7c8e9354'"},
      {"acct-4a7c8e9354 ", "no account with id 'acct-4a7c8e9354 '"},
      {"brokerage-1", "no account with id 'brokerage-1'"},  // a stored id is no alias
      {"", "no account with id ''"},
  };
  for (const auto& m : misses) {
    auto r = alias::resolve_account(db.pool(), m.text);
    ASSERT_FALSE(r.ok()) << m.text;
    EXPECT_EQ(r.error(), (AgentError{m.message, false, ErrorCode::NotFound}));
  }
}

TEST(ResolveAccount, TwoAccountsSharingAnAliasAreAConflictEveryTime) {
  ReadOnlyDb db;
  // Found by search: the two digests agree in their first five bytes.
  db.exec_all({account_row("acct-652601"), account_row("acct-1522750"), account_row("A1")});
  ASSERT_EQ(alias::account_alias("acct-652601"), "acct-fd05575a80");
  ASSERT_EQ(alias::account_alias("acct-1522750"), "acct-fd05575a80");
  // Asked twice, because a collision must not settle on whichever account was found first.
  for (int i = 0; i < 2; ++i) {
    auto r = alias::resolve_account(db.pool(), "acct-fd05575a80");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(),
              (AgentError{"account alias collision; contact support", false, ErrorCode::Conflict}));
  }
  // A collision blocks only the alias that is shared; the other account in the same table still
  // resolves.
  EXPECT_TRUE(alias::resolve_account(db.pool(), "acct-16a36e86f6").ok());
}

TEST(ResolveAccount, AFailedAccountReadIsPassedOn) {
  ReadOnlyDb db;
  // The lookup reads the account rows themselves, so a balance that is no decimal fails it even
  // though the alias would have matched. The error comes back as it is and not as NotFound.
  db.exec_all({account_row("A1"), "UPDATE accounts SET cash_balance = '1,5'"});
  auto r = alias::resolve_account(db.pool(), "acct-16a36e86f6");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ErrorCode::InvalidParams);
  EXPECT_EQ(r.error().message.rfind("malformed decimal value", 0), 0u) << r.error().message;
}

}  // namespace
}  // namespace vek::agent::testing
