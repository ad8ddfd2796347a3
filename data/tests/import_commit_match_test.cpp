// Account matching and the small text rules under it, as tables of cases.
#include <gtest/gtest.h>

#include <vector>

#include "data/import_commit/match.h"

namespace vek::data::import_commit {
namespace {

// Runs match_account over small lists of stored accounts built by stored(), then checks on their
// own the text predicates it depends on. An account is looked for by id, then by number, last four
// digits, and the words or masked digits of its nickname or institution; the result names the rule
// that found it. Two accounts meeting the same rule give no match instead of a choice between
// them. The last test covers two neighbouring helpers, the id given to a cash security and the
// currency recorded for each symbol of a statement.
core::Account stored(const char* id, std::optional<std::string> number = std::nullopt,
                     std::optional<std::string> nickname = std::nullopt, const char* institution = "Broker") {
  core::Account a;
  a.id = core::AccountId(id);
  a.account_number = std::move(number);
  a.nickname = std::move(nickname);
  a.institution = institution;
  return a;
}

TEST(ImportMatch, AccountByRules) {
  struct Case {
    const char* name;
    std::vector<core::Account> accounts;
    const char* reference;
    // Empty both when nothing fits and when several accounts fit equally well.
    std::optional<AccountMatch> want;
  };
  // The reason is compared along with the id, so reaching the right account by the wrong rule
  // still fails the case.
  auto m = [](const char* id, const char* reason) { return AccountMatch{core::AccountId(id), reason}; };
  // Each list holds what the rule under test must tell apart. For "Brokerage ...5678" the last
  // four are 5678, which account b's X-99-5678 shares and a's 4444 does not. For "acct 5678" the
  // account has no number to compare, so the match comes from "*5678," in its nickname.
  const std::vector<Case> cases = {
      {"no stored accounts", {}, "U1234567", std::nullopt},
      {"blank reference", {stored("a", "   ")}, "   ", std::nullopt},
      {"id first, reference trimmed",
       {stored("other", "U1234567"), stored("U1234567")},
       "  U1234567 ",
       m("U1234567", "id")},
      {"number, trimmed", {stored("a"), stored("b", " 998877 ")}, "998877", m("b", "number")},
      {"two equal numbers stop the match; last four not tried",
       {stored("a", "12345678"), stored("b", "12345678"), stored("c", "99995678")},
       "12345678",
       std::nullopt},
      {"last four of a described reference",
       {stored("a", "4444"), stored("b", "X-99-5678")},
       "Brokerage ...5678",
       m("b", "last4")},
      {"two accounts ending alike", {stored("a", "115678"), stored("b", "225678")}, "335678", std::nullopt},
      {"token of a nickname",
       {stored("a", std::nullopt, "Roth IRA (U1234567)"), stored("b")},
       "U1234567",
       m("a", "nickname")},
      {"token of an institution",
       {stored("a"), stored("b", std::nullopt, std::nullopt, "Bank/X-998")},
       "X-998",
       m("b", "nickname")},
      {"token in two accounts",
       {stored("a", std::nullopt, "U1234567"), stored("b", std::nullopt, "old U1234567")},
       "U1234567",
       std::nullopt},
      {"a reference with a space is no account number",
       {stored("a", std::nullopt, "my acct")},
       "my acct",
       std::nullopt},
      {"masked number in an institution",
       {stored("a"), stored("b", std::nullopt, std::nullopt, "Brokerage ****5678")},
       "5678",
       m("b", "nickname")},
      {"masked number followed by a comma",
       {stored("a", std::nullopt, "Joint *5678, taxable")},
       "acct 5678",
       m("a", "nickname")},
      {"four digits alone skip the token rule but meet the mask rule",
       {stored("a", std::nullopt, "5678 savings")},
       "5678",
       m("a", "nickname")},
      {"two masked matches",
       {stored("a", std::nullopt, "xx5678"), stored("b", std::nullopt, "XX5678")},
       "5678",
       std::nullopt},
      {"mask of other letters is no mask", {stored("a", std::nullopt, "ab5678")}, "5678", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(match_account(c.reference, c.accounts), c.want) << c.name;
}

TEST(ImportMatch, TextRules) {
  struct Last4 {
    const char* text;
    std::optional<std::string> want;
  };
  // The text is trimmed and its last four characters must all be digits: " 9876 " gives 9876,
  // while "12 34" ends in "2 34" and gives nothing. The accented case is written as two literals
  // because a hex escape takes every hex digit after it, so the final 1 would otherwise become
  // part of \xA9.
  for (const Last4& c : std::vector<Last4>{{"ABC12345", "2345"},
                                           {" 9876 ", "9876"},
                                           {"12 34", std::nullopt},
                                           {"123", std::nullopt},
                                           {"12\xC3\xA9"
                                            "1",
                                            std::nullopt},
                                           {"", std::nullopt}})
    EXPECT_EQ(last4_digits(c.text), c.want) << c.text;

  struct Number {
    const char* text;
    bool want;
  };
  // Five characters are enough and four are not: X-998 passes with its dash counted, A123 fails.
  // At least one digit is needed, which rules out ABCDE, and a space, dot or slash inside
  // disqualifies the text.
  for (const Number& c : std::vector<Number>{{"X-998", true},
                                             {"A1234", true},
                                             {"A123", false},
                                             {"ABCDE", false},
                                             {"U12 34567", false},
                                             {"U123.4567", false},
                                             {"U123/4567", false},
                                             {"12345", true}})
    EXPECT_EQ(looks_like_account_number(c.text), c.want) << c.text;

  struct Token {
    const char* word;
    const char* text;
    bool want;
  };
  // The word must equal a whole piece of the text, so U1 is found inside brackets but not in U12.
  // The empty word has its own case because the double space in "a  b" could otherwise yield an
  // empty piece equal to it.
  for (const Token& c : std::vector<Token>{{"U1", "Roth IRA (U1)", true},
                                           {"U1", "[U1]", true},
                                           {"U1", "U12", false},
                                           {"U1", "a\xE2\x80\x83U1", true},  // an em space splits too
                                           {"", "a  b", false}})
    EXPECT_EQ(has_token(c.word, c.text), c.want) << c.text;

  struct Mask {
    const char* text;
    bool want;
  };
  // The digits must stand at the end of their piece, with nothing before them but mask characters
  // such as * or x, or nothing at all. In "*56789" another digit follows, and the dash of "-5678"
  // is no mask.
  for (const Mask& c : std::vector<Mask>{{"Broker ****5678", true},
                                         {"xx5678", true},
                                         {"5678", true},
                                         {"*5678,", true},
                                         {"*56789", false},
                                         {"-5678", false}})
    EXPECT_EQ(has_masked_last4(c.text, "5678"), c.want) << c.text;
}

TEST(ImportMatch, CashIdsAndSymbolCurrencies) {
  // The flag chooses between the bare id CASH and one that carries the currency code.
  EXPECT_EQ(cash_security_id(core::Currency::USD, true).str(), "CASH");
  EXPECT_EQ(cash_security_id(core::Currency::GBX, false).str(), "CASH-GBX");

  core::ParsedStatement st;
  // Appends a row holding a symbol and a currency and nothing else, the two fields the map is
  // built from.
  auto add_row = [&](const char* symbol, core::Currency c) {
    st.rows.emplace_back().symbol = symbol;
    st.rows.back().currency = c;
  };
  auto add_holding = [&](const char* symbol, core::Currency c) {
    st.holdings.emplace_back().symbol = symbol;
    st.holdings.back().currency = c;
  };
  // SAP is EUR in a row and USD in a holding, and the map keeps the row's EUR. VOD appears in a
  // holding alone and still gets its entry.
  add_row("SAP", core::Currency::EUR);
  add_row("AAPL", core::Currency::USD);
  add_holding("SAP", core::Currency::USD);
  add_holding("VOD", core::Currency::GBX);
  const std::map<std::string, core::Currency> want = {
      {"AAPL", core::Currency::USD}, {"SAP", core::Currency::EUR}, {"VOD", core::Currency::GBX}};
  EXPECT_EQ(symbol_currency_map(st), want);
}

}  // namespace
}  // namespace vek::data::import_commit
