/*
 * Checks how the text of a statement's action cell becomes a transaction kind with a cash
 * direction, and how that pair then settles the signs of the row's figures. The first two tests
 * are tables fed to classify_action, one broad and one for texts that hold the words of two rules.
 * HasWord covers the whole-word test by itself. The last test runs apply_sign over each kind,
 * direction and input sign, comparing it with a small second statement of the sign rules, and then
 * with a few results written out by hand.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/decimal.h"
#include "data/import_csv/actions.h"

namespace vek::data::import_csv {
namespace {

using core::dec;
using core::TransactionKind;
using D = CashDirection;
using K = TransactionKind;

// Returns the optional type rather than a bare match, so that known matches, the summary row and
// no match fit one table column and compare directly with what classify_action returns.
std::optional<ActionMatch> known(K kind, D direction) { return ActionMatch::known(kind, direction); }
// A summary row and no match are different answers: the first is a recognised line that is no
// transaction, the second is text that no rule claims. "Total" gives the first and "Totals" the
// second.
const std::optional<ActionMatch> kSummary = ActionMatch::summary_row();
const std::optional<ActionMatch> kNone = std::nullopt;

TEST(ImportActions, Classify) {
  struct Case {
    const char* text;
    std::optional<ActionMatch> match;
  };
  // Word order matters in some of these: "Reinvest Dividend" is the dividend coming in, while
  // "Dividend Reinvest" is the purchase made with it. Case and runs of spaces or tabs do not
  // matter, as "REINVEST SHARES" and the spaced-out "cash in lieu" show.
  const Case cases[] = {
      {"Reinvest Dividend", known(K::Dividend, D::In)},
      {"Dividend Reinvest", known(K::Buy, D::Out)},
      {"REINVEST SHARES", known(K::Buy, D::Out)},
      {"PR YR DIV REINVEST", known(K::Dividend, D::In)},
      {"Buy to Open", known(K::Buy, D::Out)},
      {"Sell to Close", known(K::Sell, D::In)},
      {" YOU BOUGHT VANGUARD LARGE-CAP INDEX FUND (VV) (Cash)", known(K::Buy, D::Out)},
      {"Qualified Dividend", known(K::Dividend, D::In)},
      {"Div", known(K::Dividend, D::In)},
      {"Margin Interest", known(K::Fee, D::Out)},
      {"Credit Interest", known(K::Interest, D::In)},
      {"Bank Interest", known(K::Interest, D::In)},
      {"NRA Tax Adj", known(K::Fee, D::Out)},
      {"coffee", known(K::Fee, D::Out)},  // phrases match inside words
      {"Check Paid", known(K::Transfer, D::Unknown)},
      {"Check 1234", known(K::Transfer, D::Unknown)},
      {"Security Transfer", known(K::Transfer, D::Unknown)},
      {"DIRECT DEPOSIT BLAH", known(K::Transfer, D::In)},
      {"DIRECT DEBIT BLAH", known(K::Transfer, D::Out)},
      {"DEBIT CARD PURCHASE", known(K::Buy, D::Out)},
      {"Funds Sent", known(K::Transfer, D::Out)},
      {"Sale", known(K::Sell, D::In)},
      {"Wholesale", kNone},  // "sale" is a word test
      {"cash   in \t lieu", known(K::Other, D::Unknown)},
      {"Stock Split", known(K::Other, D::Unknown)},
      {"Promotional Award", kNone},
      {"Total", kSummary},
      {"Account Total", kSummary},
      {"Transactions Total: USD", kSummary},
      {"Transactions Total", kSummary},
      {"Opening Balance", kSummary},
      {"Cash balance", kSummary},
      {"Balance-Forward", kSummary},
      {"Totals", kNone},
      {"Subtotal", kNone},
      {"", kNone},
      {" \t ", kNone},
  };
  // The quotes around the text keep the empty and the blank case visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(classify_action(c.text), c.match) << '"' << c.text << '"';
}

// Texts where an earlier rule must win over the one its words suggest.
TEST(ImportActions, RuleOrder) {
  struct Case {
    const char* text;
    std::optional<ActionMatch> match;
    // Printed when the case fails, so that whoever reorders the rules sees which precedence was
    // broken.
    const char* why;
  };
  // Moving one rule past another changes the kind, not just the label. "Tax Adjustment" has to
  // give Other although it contains "tax", whereas "NRA Tax Adj" in the table above stays a Fee.
  const Case cases[] = {
      {"LT CAP GAIN REINVEST", known(K::Buy, D::Out), "reinvest before capital gains"},
      {"Reinvest Div Shares", known(K::Dividend, D::In), "reinvested dividend before every word rule"},
      {"Money Market Purchase", known(K::Other, D::Unknown), "corporate actions before buys"},
      {"MM Redemption", known(K::Other, D::Unknown), "corporate actions before sells"},
      {"Tax Adjustment", known(K::Other, D::Unknown), "corporate actions before taxes"},
      {"Wire Funds Received", known(K::Transfer, D::In), "incoming before plain transfers"},
      {"Wire Funds Sent", known(K::Transfer, D::Out), "outgoing before plain transfers"},
      {"Debit Interest", known(K::Fee, D::Out), "margin interest before interest"},
      {"Cap Gain Dividend", known(K::Dividend, D::In), "capital gains before dividends"},
      {"Bought Interest Fee", known(K::Buy, D::Out), "buys before interest and fees"},
      {"Dividend Tax Withheld", known(K::Dividend, D::In), "dividends before taxes"},
      {"Interest Fee", known(K::Interest, D::In), "interest before fees"},
      {"Totals", kNone, "only a lone or trailing word total is a summary"},
      {"Bank Balance Transfer", kSummary, "summary lines before every rule"},
      {"ACH Credit", known(K::Transfer, D::In), "credits before plain transfers"},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_action(c.text), c.match) << c.text << ": " << c.why;
}

// A word ends at the edge of the text or at a character such as a space, hyphen or "#", so
// "tax-adj" holds "tax" and "taxes" does not. Case is not folded here, so the caller has to pass
// text in the same case as the word. Bytes outside ASCII earlier in the text must not hide a later
// word.
TEST(ImportActions, HasWord) {
  EXPECT_TRUE(has_word("nra tax adj", "tax"));
  EXPECT_TRUE(has_word("tax-adj", "tax"));
  EXPECT_TRUE(has_word("check#1234", "1234"));
  EXPECT_FALSE(has_word("taxes", "tax"));
  EXPECT_FALSE(has_word("Tax", "tax"));  // byte for byte
  EXPECT_FALSE(has_word("", "tax"));
  EXPECT_TRUE(has_word("caf\xc3\xa9 div", "div"));
}

TEST(ImportActions, ApplySignOverEveryKindAndDirection) {
  const D directions[] = {D::In, D::Out, D::Unknown};
  // How each figure leaves: 1 its magnitude, -1 its negated magnitude, 0 as read, 2 negated.
  auto rule = [](K kind, D direction) -> std::pair<int, int> {
    // Buys and fees leave with positive figures and sells with negative ones, whatever sign the
    // statement used. Dividends and interest keep a positive quantity but a negative amount, so in
    // this convention money coming in is negative.
    switch (kind) {
      case K::Buy:
      case K::Fee: return {1, 1};
      case K::Sell: return {-1, -1};
      case K::Dividend:
      case K::Interest: return {1, -1};
      // A known direction overrides the sign as read, and an unknown one can only flip it. An
      // amount of -1500 becomes -1500 for In, 1500 for Out and 1500 for Unknown, while 1500
      // becomes -1500, 1500 and -1500.
      case K::Transfer: return {0, direction == D::In ? -1 : direction == D::Out ? 1 : 2};
      case K::Split:
      case K::Other: return {0, 2};
    }
    // A kind without a case above is expected to leave both figures as read, so a newly added kind
    // with a sign rule needs its own case here.
    return {0, 0};
  };
  auto expected = [](int how, const core::Decimal& v) {
    switch (how) {
      case 1: return v.abs();
      case -1: return -v.abs();
      case 2: return -v;
      default: return v;
    }
  };
  // Taking the kinds from core brings a new one into the test without an edit. Each kind meets 3
  // directions, 2 quantities and 3 amounts, which makes 18 combinations.
  for (K kind : core::all_transaction_kinds())
    for (D direction : directions)
      for (const char* q : {"10", "-10"})
        for (const char* a : {"1500", "-1500", "0"}) {
          auto [qh, ah] = rule(kind, direction);
          SignedCells got = apply_sign(kind, direction, dec(q), dec(a));
          EXPECT_EQ(got.quantity, expected(qh, dec(q))) << core::key(kind) << " " << q << " " << a;
          EXPECT_EQ(got.amount, expected(ah, dec(a))) << core::key(kind) << " " << q << " " << a;
        }

  // The statement's own examples, spelled out.
  EXPECT_EQ(apply_sign(K::Sell, D::In, dec("10"), dec("1500")), (SignedCells{dec("-10"), dec("-1500")}));
  EXPECT_EQ(apply_sign(K::Buy, D::Out, dec("-10"), dec("-1500")), (SignedCells{dec("10"), dec("1500")}));
  // Both signs of 100 end as -100, because the incoming direction decides alone. The Other rows
  // below have no direction, so 25 and -25 swap signs.
  EXPECT_EQ(apply_sign(K::Transfer, D::In, dec("0"), dec("100")).amount, dec("-100"));
  EXPECT_EQ(apply_sign(K::Transfer, D::In, dec("0"), dec("-100")).amount, dec("-100"));
  EXPECT_EQ(apply_sign(K::Other, D::Unknown, dec("0"), dec("25")).amount, dec("-25"));
  EXPECT_EQ(apply_sign(K::Other, D::Unknown, dec("0"), dec("-25")).amount, dec("25"));
}

}  // namespace
}  // namespace vek::data::import_csv
