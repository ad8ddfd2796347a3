/*
 * Checks the rules for stored records: typed names, storage keys, transaction signatures, cash
 * detection, filters, listed amounts and the CSV column map. Most tests are tables that give an
 * input and the exact message or value expected. Account and tag names are also run against the
 * shared name rule, so the three cannot drift apart unnoticed. Several key readers answer unknown
 * text with a default and not an error, and the tests fix which default that is.
 */
#include <gtest/gtest.h>

#include "core/records.h"

namespace vek::core {
namespace {

using namespace std::chrono_literals;
using std::chrono::March;

// Turns a result into text that a table can compare: "<ok>" for success, or the bare message for
// invalid input. An error of another kind gives its debug text, so it shows up in the failure
// output.
std::string invalid_message(const Result<Unit, CoreError>& r) {
  if (r.ok()) return "<ok>";
  auto e = r.error().as<CoreError::InvalidInput>();
  return e ? e->message : r.error().debug();
}

AccountInput named(std::string name) {
  AccountInput in;
  in.name = std::move(name);
  in.institution = "Bank";
  return in;
}

TEST(AccountValidate, RulesInOrder) {
  // Exactly the longest name allowed, so one more character goes over the limit.
  const std::string a120(120, 'a');
  struct Case {
    std::string name;
    // Limited to 120 characters after trimming, like the name, with the same refusal of control
    // and direction characters.
    std::string institution;
    // Matched as it stands, without trimming or change of case: "teal" passes, "Teal" and " teal"
    // do not.
    std::optional<std::string> color;
    std::string expected;
    // Placed last with a default, so rows about other fields can leave it out. The limit is 34
    // characters: 34 pass and 35 fail.
    std::optional<std::string> number = std::nullopt;
  };
  // U+200B takes no visible space, and U+202E makes the text after it run from right to left.
  const std::string zwsp = "\u200b", rlo = "\u202e";
  // Characters are counted, not bytes: 119 letters and one é are 121 bytes but 120 characters, and
  // pass. A name made of invisible characters alone gets a different message from one that hides
  // them between visible letters. With two direction characters the first, U+2066, is the one
  // named. Some literals are split after \x7F and \x85 because the "a" that follows is a hex digit
  // and would be read as part of the escape.
  const Case cases[] = {
      {a120, "", std::nullopt, "<ok>"},
      {"  " + a120 + "\t", "", std::nullopt, "<ok>"},           // counted after trimming
      {std::string(119, 'a') + "é", "", std::nullopt, "<ok>"},  // scalars, not bytes
      {a120 + "a", "", std::nullopt, "account name is longer than 120 characters"},
      {"   ", "", std::nullopt, "account name is required"},
      {"", "", std::nullopt, "account name is required"},
      {"my\taccount", "", std::nullopt, "account name contains control characters (U+0009)"},
      {"my\x7F"
       "acct",
       "", std::nullopt, "account name contains control characters (U+007F)"},
      {"my\xC2\x85"
       "acct",
       "", std::nullopt, "account name contains control characters (U+0085)"},  // U+0085
      {"caf\xC3\xA9", "", std::nullopt, "<ok>"},
      // Length is checked before control characters.
      {a120 + "\t" + "b", "", std::nullopt, "account name is longer than 120 characters"},
      {"ok", std::string(121, 'i'), std::nullopt, "institution is longer than 120 characters"},
      {"ok", " " + std::string(120, 'i') + " ", std::nullopt, "<ok>"},
      {"ok", "", std::string("Teal"), "unknown color key: Teal"},
      {"ok", "", std::string(" teal"), "unknown color key:  teal"},
      {"ok", "", std::string("teal"), "<ok>"},
      // What the list would show empty or reversed.
      {zwsp + zwsp + zwsp, "", std::nullopt, "account name has no visible characters"},
      {zwsp + " \u2060\ufeff", "", std::nullopt, "account name has no visible characters"},
      {"Roth" + zwsp + "IRA", "", std::nullopt, "account name contains invisible characters (U+200B)"},
      {rlo + "ARI htoR", "", std::nullopt, "account name contains text direction characters (U+202E)"},
      {"Roth \u2066IRA\u2069", "", std::nullopt, "account name contains text direction characters (U+2066)"},
      {"\u05e8\u05d5\u05ea", "", std::nullopt, "<ok>"},  // a right-to-left script is a name
      // Institution and account number: no control characters, nothing reversed, no absurd length.
      {"ok", "Fidelity\x07", std::nullopt, "institution contains control characters (U+0007)"},
      {"ok", rlo + "ytiledif", std::nullopt, "institution contains text direction characters (U+202E)"},
      {"ok", std::string(5000, '9'), std::nullopt, "institution is longer than 120 characters"},
      {"ok", "", std::nullopt, "<ok>", std::string("DE89 3704 0044 0532 0130 00")},
      {"ok", "", std::nullopt, "<ok>", std::string(34, '1')},
      {"ok", "", std::nullopt, "account number is longer than 34 characters", std::string(35, '1')},
      {"ok", "", std::nullopt, "account number is longer than 34 characters", std::string(5000, '9')},
      {"ok", "", std::nullopt, "account number contains control characters (U+000A)",
       std::string("1234\n5678")},
      {"ok", "", std::nullopt, "account number contains text direction characters (U+202E)", rlo + "4321"},
  };
  for (const Case& c : cases) {
    AccountInput in = named(c.name);
    in.institution = c.institution;
    in.color = c.color;
    in.account_number = c.number;
    // Validation trims in order to count but must leave the input as typed. Comparing with this
    // copy shows that nothing was written back, on success or on refusal.
    const AccountInput before = in;
    EXPECT_EQ(invalid_message(account::validate(in)), c.expected) << c.name;
    EXPECT_EQ(in, before);
  }
}

TEST(AccountInputOfImport, NameBecomesNameAndNumber) {
  // The text argument fills both the name and the account number, and the currency is the one
  // passed in. Institution, type and tracking start from fixed values.
  AccountInput in = Account::new_imported("", Currency::EUR);
  EXPECT_EQ(in.name, "");
  EXPECT_EQ(in.account_number, std::optional<std::string>(""));
  EXPECT_EQ(in.institution, "Imported");
  EXPECT_EQ(in.color, std::nullopt);
  EXPECT_EQ(in.account_type, AccountType(AccountType::Brokerage));
  EXPECT_EQ(in.tracking, Tracking::Ledger);
  EXPECT_EQ(in.cash_currency, Currency::EUR);
}

TEST(TagName, Normalize) {
  // Outer spaces go first, then one leading #, then the spaces behind it: "# Big Tech " gives "Big
  // Tech". A second # stays, so "##x" gives "#x", and one inside the name is untouched.
  struct Case {
    std::string in;
    // Unset means refused. " # " is such a case, since nothing is left once the spaces and the #
    // are gone.
    std::optional<std::string> out;
  } cases[] = {
      {"  #growth  ", "growth"},
      {"##x", "#x"},
      {"#", std::nullopt},
      {" # ", std::nullopt},
      {"", std::nullopt},
      {"# Big Tech ", "Big Tech"},
      {"a#b", "a#b"},
  };
  for (const Case& c : cases) {
    auto r = tag::normalize_name(c.in);
    if (c.out) {
      ASSERT_TRUE(r.ok()) << c.in;
      EXPECT_EQ(*r, *c.out);
    } else {
      ASSERT_FALSE(r.ok()) << c.in;
      EXPECT_EQ(r.error().fmt(), "tag name must not be empty");
    }
  }
}

// One rule for every typed name: what the account form refuses, a tag (and every other name)
// refuses too, each message naming its kind.
TEST(NameRule, EveryKindOfNameRefusesWhatTheAccountFormRefuses) {
  const std::string ten_thousand(10000, 'x');
  // The refusal is stored without the kind in front, so one row serves the account, the tag and
  // the four kinds passed by name.
  const struct {
    std::string name;
    const char* refusal;  // after the kind; null: accepted
  } cases[] = {
      {"Growth", nullptr},
      {"  Big Tech  ", nullptr},
      {"Caf\u00e9 \u65e5\u672c", nullptr},
      {std::string(120, 'a'), nullptr},
      {"\u200b\u200b", " has no visible characters"},
      {"Tag\u202eevil", " contains text direction characters (U+202E)"},
      {"Tag\u2067evil", " contains text direction characters (U+2067)"},
      {"Tag\u200fevil", " contains text direction characters (U+200F)"},
      {"\u200e(1-2)", " contains text direction characters (U+200E)"},
      {"ring\a", " contains control characters (U+0007)"},
      {"two\nlines", " contains control characters (U+000A)"},
      {ten_thousand, " is longer than 120 characters"},
      {std::string(121, 'a'), " is longer than 120 characters"},
  };
  // Each name takes three routes: the account check, the tag normaliser and the shared rule
  // itself. All must agree on acceptance and differ in nothing but the first words of the message.
  for (const auto& c : cases) {
    const auto account = account::check_name(c.name);
    const auto tag = tag::normalize_name(c.name);
    // The kind is plain text that goes in front of the refusal, so "view name" gives "view name is
    // longer than 120 characters".
    for (const char* what : {"tag name", "workspace name", "view name", "note title"}) {
      const auto r = name_rule::check(c.name, what);
      // The name is cut to 40 bytes in the output, because one row holds ten thousand characters.
      EXPECT_EQ(r.ok(), c.refusal == nullptr) << what << ": " << c.name.substr(0, 40);
      // The error may be read only if there is one. A wrongly accepted name has been reported by
      // the line above, and the loop goes on to the other kinds.
      if (c.refusal && !r.ok()) {
        EXPECT_EQ(r.error().fmt(), std::string(what) + c.refusal);
      }
    }
    EXPECT_EQ(account.ok(), c.refusal == nullptr) << c.name.substr(0, 40);
    if (c.refusal && !account.ok()) {
      EXPECT_EQ(account.error().fmt(), std::string("account name") + c.refusal);
    }
    EXPECT_EQ(tag.ok(), c.refusal == nullptr) << c.name.substr(0, 40);
    if (c.refusal && !tag.ok()) {
      EXPECT_EQ(tag.error().fmt(), std::string("tag name") + c.refusal);
    }
  }
  // A blank name is worded differently by account and tag, which is why it is checked apart from
  // the shared table.
  EXPECT_EQ(account::check_name("  ").error().fmt(), "account name is required");
  EXPECT_EQ(tag::normalize_name("  ").error().fmt(), "tag name must not be empty");
  EXPECT_TRUE(name_rule::check("", "view name").ok()) << "each kind words an empty name itself";
}

TEST(TagColorKeys, ExactLowerCaseOnly) {
  // Walks the list of colors itself, so a color added to all() is covered without a change here.
  for (TagColor c : TagColor::all()) EXPECT_EQ(TagColor::parse(c.key()), c);
  EXPECT_EQ(TagColor::parse("pink"), TagColor::Pink);
  // Neither case nor spaces are forgiven, and an unknown key gives no value, leaving the choice of
  // a default to the caller.
  EXPECT_EQ(TagColor::parse("Red"), std::nullopt);
  EXPECT_EQ(TagColor::parse(" red"), std::nullopt);
  EXPECT_EQ(TagColor::parse(""), std::nullopt);
}

TEST(StoredKeys, ReadBack) {
  // Writing and reading must be inverse for every listed kind, or a stored transaction would come
  // back as a different one.
  for (TransactionKind k : all_transaction_kinds()) EXPECT_EQ(transaction_kind_from_key(key(k)), k);
  // The match is exact in case, and an unknown kind becomes Other where a color key would give
  // nothing.
  EXPECT_EQ(transaction_kind_from_key("Buy"), TransactionKind::Other);
  EXPECT_EQ(transaction_kind_from_key(""), TransactionKind::Other);
  EXPECT_EQ(signature_name(TransactionKind::Interest), "Interest");

  EXPECT_EQ(AccountType::from_key("401k"), AccountType(AccountType::Plan401k));
  EXPECT_EQ(AccountType::from_key("custom:"), AccountType::custom(""));
  // Text that matches no key is kept whole as a custom type, so the wording is not lost on
  // reading.
  EXPECT_EQ(AccountType::from_key("Individual 401(k)"), AccountType::custom("Individual 401(k)"));
  EXPECT_EQ(AccountType::from_key(""), AccountType::custom(""));
  // The prefix marks a custom type in storage: "HSA" is written as "custom:HSA", which keeps it
  // apart from the built-in keys.
  EXPECT_EQ(AccountType::custom("HSA").key(), "custom:HSA");
  EXPECT_EQ(AccountType(AccountType::RothIra).key(), "roth_ira");

  EXPECT_EQ(security_type_from_key("etf"), SecurityType::Etf);
  // A difference in case is enough to miss the key, and the security type then falls back to
  // Stock.
  EXPECT_EQ(security_type_from_key("ETF"), SecurityType::Stock);
  EXPECT_EQ(key(SecurityType::MutualFund), "mutual_fund");
  // The remaining readers do the same with their own defaults: Ledger for tracking, Held for the
  // security kind and Manual for the link source.
  EXPECT_EQ(tracking_from_key("Snapshot"), Tracking::Ledger);
  EXPECT_EQ(tracking_from_key("snapshot"), Tracking::Snapshot);
  EXPECT_EQ(security_kind_from_key("chart_only"), SecurityKind::ChartOnly);
  EXPECT_EQ(security_kind_from_key("chart-only"), SecurityKind::Held);
  EXPECT_EQ(link_source_from_key("ofx"), LinkSource::Ofx);
  EXPECT_EQ(link_source_from_key("SnapTrade"), LinkSource::Manual);
  EXPECT_EQ(link_source_from_key(""), LinkSource::Manual);
}

TEST(TransactionSignature, RoundsAndKeepsSigns) {
  const Date d = 2024y / March / 5d;
  // Quantities are rounded to five decimals and amounts to whole cents, with ties going to the
  // even digit. So 2.000005 gives 2 but 2.0000051 gives 2.00001, and 1234.565, which is 123456.5
  // cents, gives 123456 while 0.015, or 1.5 cents, gives 2.
  struct Case {
    TransactionKind kind;
    // Trailing zeros are dropped, so 3.10 signs as 3.1. A small negative that rounds to nothing is
    // written 0 and not -0, or it would differ from a plain zero.
    const char* quantity;
    // The largest amount here gets two more digits once counted in cents, more than a decimal can
    // hold, so the cents cannot come from a plain multiplication in that type.
    const char* amount;
    const char* tail;  // quantity|cents
  } cases[] = {
      {TransactionKind::Sell, "-10.500000", "1234.565", "-10.5|123456"},
      {TransactionKind::Transfer, "-5", "-100", "-5|-10000"},
      // A buy and its reversal keep apart.
      {TransactionKind::Buy, "5", "100", "5|10000"},
      {TransactionKind::Buy, "-5", "-100", "-5|-10000"},
      {TransactionKind::Sell, "-0.000001", "-0.004", "0|0"},
      {TransactionKind::Buy, "2.000005", "0", "2|0"},
      {TransactionKind::Buy, "2.0000051", "0", "2.00001|0"},
      {TransactionKind::Buy, "2.0000049", "0", "2|0"},
      {TransactionKind::Buy, "3.10", "0.005", "3.1|0"},
      {TransactionKind::Buy, "0.000", "0.015", "0|2"},
      {TransactionKind::Transfer, "-0.000001", "-0.004", "0|0"},
      {TransactionKind::Dividend, "0", "12", "0|1200"},
      // Amounts whose cents do not fit the decimal range still sign.
      {TransactionKind::Buy, "1", "79228162514264337593543950335", "1|7922816251426433759354395033500"},
  };
  for (const Case& c : cases) {
    std::string sig =
        transaction::signature(AccountId("A1"), d, c.kind, SecurityId("S"), dec(c.quantity), dec(c.amount));
    // The whole text is compared: account, year-month-day date, kind name, security, quantity and
    // cents, joined by bars in that order.
    EXPECT_EQ(sig, "A1|2024-03-05|" + std::string(signature_name(c.kind)) + "|S|" + c.tail);
  }
}

TEST(CashLike, ByTypeTickerOrName) {
  auto sec = [](SecurityType t, std::optional<std::string> ticker, std::string name) {
    Security s;
    s.security_type = t;
    s.ticker = std::move(ticker);
    s.name = std::move(name);
    return s;
  };
  struct Case {
    Security s;
    // Type, ticker or name is enough on its own. Names are searched for parts of words in any
    // case, so "Cashmere Inc" counts through its first four letters. The ticker matches in lower
    // case, but a trailing space prevents the match.
    bool cash_like;
  } cases[] = {
      {sec(SecurityType::Cash, "X", "X"), true},
      {sec(SecurityType::Stock, "X", "Vanguard Federal Money Market Fund"), true},
      {sec(SecurityType::Stock, "vmfxx", "Vanguard"), true},
      {sec(SecurityType::Stock, "VMFXX ", "Vanguard"), false},
      {sec(SecurityType::Stock, "AAPL", "Cashmere Inc"), true},
      {sec(SecurityType::Stock, "AAPL", "CASH MANAGEMENT"), true},
      {sec(SecurityType::Etf, "SPY", "SPDR S&P 500"), false},
      {sec(SecurityType::Stock, std::nullopt, "Brokerage Sweep Program"), true},
      {sec(SecurityType::Stock, std::nullopt, "Settlement fund"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(sweep::is_cash_like_security(c.s), c.cash_like) << c.s.name;

  // Two conditions must hold together: the kind is Other and the text contains "sweep". The same
  // text on a transfer does not count, and neither does "swept".
  EXPECT_TRUE(sweep::is_sweep_transaction(TransactionKind::Other, std::string("Cash sweep in")));
  EXPECT_FALSE(sweep::is_sweep_transaction(TransactionKind::Transfer, std::string("Cash sweep in")));
  EXPECT_FALSE(sweep::is_sweep_transaction(TransactionKind::Other, std::nullopt));
  EXPECT_FALSE(sweep::is_sweep_transaction(TransactionKind::Other, std::string("swept")));
}

// A ledger row's memo and subtype take a word each and read as the optional texts they
// were: an empty text is a text, a copy stands apart from what it copied.
TEST(OptionalText, ReadsAsTheOptionalTextItHolds) {
  const OptionalText none;
  const OptionalText empty = std::string();
  const OptionalText memo = std::optional<std::string>("Opening deposit");
  EXPECT_FALSE(none.has_value());
  EXPECT_EQ(none, std::nullopt);
  EXPECT_EQ(none.optional(), std::nullopt);
  EXPECT_EQ(none.value_or("-"), "-");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "");
  EXPECT_NE(empty, none);
  EXPECT_EQ(memo, "Opening deposit");
  // The arrow reaches the held string itself, here the 15 characters of "Opening deposit".
  EXPECT_EQ(memo->size(), 15u);
  EXPECT_EQ(memo.optional(), std::optional<std::string>("Opening deposit"));

  Transaction a;
  a.memo = memo;
  a.subtype = "SWEEP IN";
  Transaction b = a;
  EXPECT_EQ(a, b);
  // Compares the addresses of the two texts, not their contents: the copy has storage of its own,
  // so clearing it below leaves the source as it was.
  EXPECT_NE(&*a.memo, &*b.memo);
  b.memo.reset();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.memo, "Opening deposit");
  // The target's memo was just cleared, so the move has to bring the text back. From here on the
  // source is no longer read.
  b = std::move(a);
  EXPECT_EQ(b.memo, "Opening deposit");
  // The subtype came through both the copy and the move, and is accepted where an optional text is
  // expected. "SWEEP IN" also shows that case does not matter.
  EXPECT_TRUE(sweep::is_sweep_transaction(TransactionKind::Other, b.subtype));
}

TEST(TransactionFilterEmpty, EveryCriterionCounts) {
  EXPECT_TRUE(TransactionFilter{}.is_empty());
  // Being set is what counts, not the value: a bound of 0 or a set but empty security list makes
  // the filter non-empty. A criterion added to the filter needs an entry here, as nothing else in
  // this test would notice it.
  std::vector<void (*)(TransactionFilter&)> setters = {
      [](TransactionFilter& f) { f.account_ids.push_back(AccountId("a")); },
      [](TransactionFilter& f) { f.kinds.push_back(TransactionKind::Buy); },
      [](TransactionFilter& f) { f.search = ""; },
      [](TransactionFilter& f) { f.security_ids = std::vector<SecurityId>{}; },
      [](TransactionFilter& f) { f.amount_min = dec("0"); },
      [](TransactionFilter& f) { f.amount_max = dec("0"); },
      [](TransactionFilter& f) { f.quantity_min = dec("0"); },
      [](TransactionFilter& f) { f.quantity_max = dec("0"); },
      [](TransactionFilter& f) { f.date_from = 2024y / 1 / 1; },
      [](TransactionFilter& f) { f.date_to = 2024y / 1 / 1; },
      [](TransactionFilter& f) { f.hide_sweeps = true; },
  };
  for (size_t i = 0; i < setters.size(); ++i) {
    // A fresh filter for each setter, so that a criterion set earlier cannot hide one that
    // is_empty() overlooks.
    TransactionFilter f;
    setters[i](f);
    EXPECT_FALSE(f.is_empty()) << i;
  }
}

TEST(ListingAmount, SignByKind) {
  // Buys and fees are listed as money going out and sales as money coming in, whatever the stored
  // sign: 10 becomes -10, -3 stays -3 and a sale of -10 becomes 10. A split moves no cash and is
  // listed as 0.
  EXPECT_EQ(transaction::listing_amount(TransactionKind::Buy, dec("10")), dec("-10"));
  EXPECT_EQ(transaction::listing_amount(TransactionKind::Fee, dec("-3")), dec("-3"));
  EXPECT_EQ(transaction::listing_amount(TransactionKind::Sell, dec("-10")), dec("10"));
  EXPECT_EQ(transaction::listing_amount(TransactionKind::Split, dec("7")), dec("0"));
  // A stored amount is positive when cash leaves: a stored -7 transfer is a deposit.
  EXPECT_EQ(transaction::listing_amount(TransactionKind::Transfer, dec("-7")), dec("7"));
  // Other follows the stored sign as the transfer above does, so 500 leaving is listed as -500.
  EXPECT_EQ(transaction::listing_amount(TransactionKind::Other, dec("500")), dec("-500"));
}

TEST(CsvColumnMapJson, DefaultsAndRoundTrip) {
  const std::string text = csv_column_map_to_json(CsvColumnMap::defaults());
  // The exact text fixes the member order and shows that unmapped columns are written as null, not
  // left out.
  EXPECT_EQ(text,
            R"({"ticker":"ticker","kind":"type","quantity":"quantity","price":"price","amount":"amount",)"
            R"("date":"date","date_format":"%Y-%m-%d","currency":null,"account":null,"settle_date":null,)"
            R"("memo":null,"reviewed":false})");
  CsvColumnMap m;
  m.ticker = "Symbol";
  m.account = "Account #";
  m.memo = "Notes";
  m.reviewed = true;
  // The parse result is used without a check, so the texts in this test must be valid JSON. A
  // rejected column map is reported through the second result.
  auto back = read_csv_column_map(*json::parse(csv_column_map_to_json(m)));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, m);
  // The older text below has no reviewed member either, so the expected map must hold the false
  // that its absence reads as.
  m.reviewed = false;
  // A map stored before the memo column was kept reads with none.
  auto older = read_csv_column_map(*json::parse(
      R"({"ticker":"Symbol","kind":"type","quantity":"quantity","price":"price","amount":"amount",)"
      R"("date":"date","date_format":"%Y-%m-%d","currency":null,"account":"Account #","settle_date":null})"));
  ASSERT_TRUE(older.ok());
  m.memo.reset();
  EXPECT_EQ(*older, m);
  auto missing = read_csv_column_map(*json::parse(R"({"ticker":"t"})"));
  ASSERT_FALSE(missing.ok());
  // Several members are missing, but the message names one: kind, the first after ticker in the
  // written order.
  EXPECT_EQ(missing.error().message, "missing field `kind`");
}

}  // namespace
}  // namespace vek::core
