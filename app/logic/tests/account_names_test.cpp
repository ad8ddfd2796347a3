#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/display/account_names.h"

namespace vek::app::accounts {
namespace {

// Each brokerage name through all three functions: the short name, the first masked word
// and the account type.
TEST(AccountNameShortening, BrokerageNamesShortenAsAPersonReadsThem) {
  struct Case {
    std::string name;
    std::string short_name;
    std::optional<std::string> masked;
    std::string type;
  };
  const std::vector<Case> cases = {
      // The whole capitalised prefix goes, only the mask is left.
      {"Alpha Securities - Individual - ****1234", "****1234", "****1234", "****1234"},
      // An account-type word stops the prefix.
      {"Alpha Roth IRA - ****5678", "Roth IRA ****5678", "****5678", "Roth IRA"},
      // "Account" goes after the prefix step, wherever it stands.
      {"Alpha Brokerage Account ****9999", "Brokerage ****9999", "****9999", "Brokerage"},
      {"Individual - ****1111", "****1111", "****1111", "****1111"},
      // Neither a mask nor a spaced hyphen: as stored.
      {"Joint Account", "Joint Account", std::nullopt, "Joint Account"},
      // A lower-case first word drops nothing; a 9-digit run is an unmasked number.
      {"alpha individual - 123456789", "alpha individual", std::nullopt, "alpha individual"},
      // A 4-digit word stays.
      {"alpha plan - 2024", "alpha plan 2024", std::nullopt, "alpha plan 2024"},
      // Dashes alone do not start shortening; with a hyphen separator they separate too.
      {"Alpha \u2014 Brokerage", "Alpha \u2014 Brokerage", std::nullopt, "Brokerage"},
      {"Alpha \u2014 Brokerage - ****12", "Brokerage ****12", "****12", "Brokerage"},
      {"Alpha \u2013 Beta - ****3", "****3", "****3", "****3"},
      // Nothing would be left: the name as stored.
      {"Account - 12345678", "Account - 12345678", std::nullopt, "Account - 12345678"},
      // 21 characters is no institution word.
      {"AlphaInvestmentsGroup Traditional - ****42", "AlphaInvestmentsGroup Traditional ****42", "****42",
       "AlphaInvestmentsGroup Traditional ****42"},
      // 12 characters still is.
      {"AlphaCapital Traditional IRA ****7", "Traditional IRA ****7", "****7", "Traditional IRA"},
      // The first mask for the masked part, the last for the short name.
      {"A - ****1 - ****2", "****2", "****1", "****2"},
      // A capital beyond ASCII counts; at most three words go.
      {"\u00c4lpha Bank Group Holdings - ****9", "Holdings ****9", "****9", "Holdings ****9"},
      {"\u00c4 - ****5", "****5", "****5", "****5"},
      // A hyphen inside a word separates nothing.
      {"Alpha Self-Directed - ****8", "Self-Directed ****8", "****8", "Self-Directed ****8"},
      // Type words compare without ASCII case; IRA beats Brokerage, 401k gives 401(k).
      {"Alpha ROTH ira", "Alpha ROTH ira", std::nullopt, "Roth IRA"},
      {"Brokerage IRA - ****1", "Brokerage IRA ****1", "****1", "IRA"},
      {"Roth 401k - ****4", "Roth 401k ****4", "****4", "401(k)"},
      {"Alpha 401(K) Plan", "Alpha 401(K) Plan", std::nullopt, "401(k)"},
      {"Alpha Traditional Ira - ****6", "Traditional Ira ****6", "****6", "Traditional IRA"},
      {"Alpha hsa - ****3", "hsa ****3", "****3", "HSA"},
      {"Alpha checking - ****77", "checking ****77", "****77", "checking ****77"},
      {"Alpha Checking - ****77", "****77", "****77", "****77"},
      // A bare mask is a mask; "***1" is not.
      {"Alpha **** - Cash", "****", "****", "****"},
      {"Alpha ***1 - Cash", "***1 Cash", std::nullopt, "***1 Cash"},
      // White space of any kind splits; runs of it leave no empty words.
      {"alpha\u00a0cash\t -  ****2", "alpha cash ****2", "****2", "alpha cash ****2"},
      {"", "", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(short_account_name(c.name), c.short_name) << c.name;
    EXPECT_EQ(masked_number_part(c.name), c.masked) << c.name;
    EXPECT_EQ(account_type_part(c.name), c.type) << c.name;
  }
}

}  // namespace
}  // namespace vek::app::accounts

namespace vek::app::window {
namespace {

core::Account listed(std::string id, std::string institution,
                     std::optional<std::string> number = std::nullopt,
                     std::optional<std::string> display = std::nullopt, int opened_day = 0) {
  core::Account a;
  a.id = core::AccountId(std::move(id));
  a.institution = std::move(institution);
  a.account_type = core::AccountType(core::AccountType::Brokerage);
  a.account_number = std::move(number);
  a.display_name = std::move(display);
  a.created_at =
      core::Instant(std::chrono::sys_days(std::chrono::year(2024) / 1 / 1) + std::chrono::days(opened_day));
  return a;
}

// Alike names take what tells them apart, and nothing is added where the name alone does.
TEST(DistinctAccountNames, AlikeAccountsTakeTheirInstitutionTheirDigitsAndThenANumber) {
  const std::vector<core::Account> accounts = {
      listed("b", "Broker 1", std::nullopt, std::nullopt, 1),
      listed("a", "Broker 1", std::nullopt, std::nullopt, 0),
      listed("c", "Broker 2"),
      listed("d", "Broker 3", "X-99-1234"),
      listed("e", "Broker 3", "X-99-5678"),
      listed("f", "Broker 1", std::nullopt, "Savings"),
      listed("g", "Broker 4", "12"),
  };
  const std::map<std::string, std::string> expected = {
      {"a", "Brokerage \u00b7 Broker 1"},
      {"b", "Brokerage \u00b7 Broker 1 (2)"},  // opened later
      {"c", "Brokerage \u00b7 Broker 2"},
      {"d", "Brokerage \u00b7 Broker 3 \u00b7\u00b71234"},
      {"e", "Brokerage \u00b7 Broker 3 \u00b7\u00b75678"},
      {"f", "Savings"},
      {"g", "Brokerage \u00b7 Broker 4"},  // too few digits to show
  };
  EXPECT_EQ(distinct_account_names(accounts), expected);

  // One institution for all: its name adds nothing, the digits or a number do.
  const std::vector<core::Account> one_house = {listed("x", "Broker 1", "0001"), listed("y", "Broker 1"),
                                                listed("z", "Broker 1")};
  EXPECT_EQ(distinct_account_names(one_house),
            (std::map<std::string, std::string>{
                {"x", "Brokerage \u00b7\u00b70001"}, {"y", "Brokerage"}, {"z", "Brokerage (2)"}}));
  EXPECT_TRUE(distinct_account_names(std::vector<core::Account>{}).empty());
}

}  // namespace
}  // namespace vek::app::window
