/*
 * Pins down how text from the service becomes the program's own currencies, account types,
 * security types and accounts. The first three mappings are checked with tables of input and
 * expected value, where blanks, letter case and missing text are the main edge cases. The last
 * test builds whole accounts through mapping_account and compares the names, numbers and fixed
 * fields that map_account fills in.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/snaptrade/sync/mapping.h"
#include "log/log.h"

namespace vek::data::snaptrade {
namespace {

// Sets just the three fields that decide an account's names and number. The id is fixed because
// the last test expects acc-1 in each mapped account.
Account mapping_account(std::optional<std::string> name, std::optional<std::string> institution,
                        std::optional<std::string> number) {
  Account a;
  a.id = "acc-1";
  a.name = std::move(name);
  a.institution_name = std::move(institution);
  a.number = std::move(number);
  return a;
}

// Missing text means dollars without a warning, while empty or unknown text means dollars with
// one. Outer blanks and lower case are accepted, but GBp and GBP are different currencies, so GBp
// has to be told apart before letter case is ignored.
TEST(SnapTradeMapping, CurrencyCodesFallBackToDollarsWithOneWarning) {
  struct Case {
    std::optional<std::string> code;
    core::Currency currency;
    size_t warnings;
  };
  for (const Case& c : std::vector<Case>{
           {std::nullopt, core::Currency::USD, 0},
           {"usd", core::Currency::USD, 0},
           {" EUR ", core::Currency::EUR, 0},
           {"GBp", core::Currency::GBX, 0},
           {"GBP", core::Currency::GBP, 0},
           {"XYZ", core::Currency::USD, 1},
           {"", core::Currency::USD, 1},
       }) {
    // A new capture for each case keeps a warning from one code out of the next one's count.
    vek::log::Capture cap;
    EXPECT_EQ(sync::map_currency(c.code), c.currency) << c.code.value_or("<none>");
    EXPECT_EQ(cap.count("unrecognized snaptrade currency code; treating as USD"), c.warnings);
    if (c.warnings) {
      // The warning's first field carries the code as it was given, so the odd value can be found
      // in the log.
      EXPECT_EQ(cap.records().at(0).fields.at(0).second, *c.code);
    }
  }
}

// The order of the word checks matters where a text holds two of them: "ROTH 401K" is a Roth
// account and not a 401k, and "Individual IRA" is an IRA and not a brokerage account. Text with no
// known word becomes a custom type with its outer blanks removed, so " TFSA " gives TFSA.
TEST(SnapTradeMapping, AccountTypesTakeTheFirstMatchingWord) {
  using core::AccountType;
  struct Case {
    std::optional<std::string> text;
    AccountType type;
  };
  for (const Case& c : std::vector<Case>{
           {std::nullopt, AccountType::Brokerage},
           {"   ", AccountType::Brokerage},
           {"Roth IRA", AccountType::RothIra},
           {"ROTH 401K", AccountType::RothIra},
           {"401(k)", AccountType::Plan401k},
           {"Traditional IRA", AccountType::TradIra},
           {"RRSP", AccountType::TradIra},
           {"Individual IRA", AccountType::TradIra},
           {"Individual Margin", AccountType::Brokerage},
           {"Joint Taxable", AccountType::Brokerage},
           {" TFSA ", AccountType::custom("TFSA")},
       }) {
    EXPECT_EQ(sync::account_type_from_text(c.text), c.type) << c.text.value_or("<none>");
  }
  // A blank raw_type counts as missing and the type inside meta is used instead. If that is not a
  // string, such as the number 7, there is no type text at all.
  Account blank_raw = mapping_account("x", std::nullopt, std::nullopt);
  blank_raw.raw_type = "  ";
  blank_raw.meta = *core::json::parse(R"({"type":"Margin"})");
  EXPECT_EQ(sync::account_type_text(blank_raw), "Margin");
  blank_raw.meta = *core::json::parse(R"({"type":7})");
  EXPECT_EQ(sync::account_type_text(blank_raw), std::nullopt);
}

// Letter case and outer blanks don't matter, and a missing or empty code is taken as a stock.
TEST(SnapTradeMapping, SecurityTypeCodesCompareWhole) {
  using core::SecurityType;
  struct Case {
    std::optional<std::string> code;
    SecurityType type;
  };
  for (const Case& c : std::vector<Case>{
           {"ETF", SecurityType::Etf},
           {"Et", SecurityType::Etf},
           {" etf ", SecurityType::Etf},
           {"etn", SecurityType::Etf},
           {"cs", SecurityType::Stock},
           {"Common Stock", SecurityType::Stock},
           {"equity", SecurityType::Stock},
           {"", SecurityType::Stock},
           {std::nullopt, SecurityType::Stock},
           {"OPT", SecurityType::Option},
           {"mutual fund", SecurityType::MutualFund},
           {"cef", SecurityType::MutualFund},
           {"Fixed Income", SecurityType::Bond},
           {"cash", SecurityType::Cash},
       }) {
    EXPECT_EQ(sync::security_type_from_code(c.code), c.type) << c.code.value_or("<none>");
  }
}

// The institution falls back to the account's name and the nickname to the institution, both
// ending at "Account". The nickname gains the last four characters of the number unless the name
// already holds them or the number is shorter than four. These are cut before trimming: " 98765 "
// gives "765 " in the nickname, yet is stored as 98765. Five blanks still give a suffix of four
// blanks, but no stored number.
TEST(SnapTradeMapping, LinkedAccountsAreNamedAndNumberedAsTheServiceSaysThem) {
  struct Case {
    std::string what;
    Account account;
    std::string institution;
    std::string nickname;
    std::optional<std::string> number;
  };
  const std::vector<Case> cases{
      {"nothing given", mapping_account(std::nullopt, std::nullopt, std::nullopt), "Account", "Account",
       std::nullopt},
      {"a name and a number", mapping_account("Individual", "Bank", "X1234"), "Bank", "Individual - ****1234",
       "X1234"},
      {"the name holds the digits", mapping_account("Individual 1234", "Bank", "X1234"), "Bank",
       "Individual 1234", "X1234"},
      {"an empty name still counts", mapping_account("", "Bank", std::nullopt), "Bank", "", std::nullopt},
      {"the institution stands in", mapping_account(std::nullopt, "Bank", " 98765 "), "Bank",
       "Bank - ****765 ", "98765"},
      {"three characters", mapping_account("Main", std::nullopt, "123"), "Main", "Main", "123"},
      {"blanks", mapping_account("Main", std::nullopt, "     "), "Main", "Main - ****    ", std::nullopt},
  };
  // A fixed time is passed in, so created_at can be compared exactly.
  const core::Instant now = core::Instant(std::chrono::seconds(1700000000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cash amount and currency come from the arguments, as the accounts in the table have no
    // balance set.
    core::Account a = sync::map_account(c.account, core::Decimal(250), core::Currency::CAD, now);
    EXPECT_EQ(a.id.str(), "acc-1");
    EXPECT_EQ(a.institution, c.institution);
    EXPECT_EQ(a.nickname, c.nickname);
    EXPECT_EQ(a.account_number, c.number);
    EXPECT_EQ(a.linked_via, core::LinkSource::SnapTrade);
    EXPECT_EQ(a.source, "snaptrade");
    EXPECT_EQ(a.tracking, core::Tracking::Ledger);
    EXPECT_EQ(a.cash_balance, core::Decimal(250));
    EXPECT_EQ(a.cash_currency, core::Currency::CAD);
    EXPECT_EQ(a.created_at, now);
    EXPECT_EQ(a.display_name, std::nullopt);
    EXPECT_EQ(a.color, std::nullopt);
  }
}

}  // namespace
}  // namespace vek::data::snaptrade
