/*
 * Sorts free action text into a transaction kind and a cash direction, and gives a quantity and an
 * amount the signs that fit them. The text is normalised once; then summary lines, reinvestments
 * and an ordered rule table are tried in turn, and the first that applies decides. Those tests are
 * written in lower case, so they rely on normalised text. apply_sign works from the kind and
 * direction alone and returns amounts with money going out as positive and money coming in as
 * negative.
 */
#include "data/import_csv/actions.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace vek::data::import_csv {
namespace {

using core::TransactionKind;

// Plain ASCII ranges, independent of the locale. Every byte of a multi-byte UTF-8 character fails
// the test and so ends a word.
bool is_action_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_action_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Pieces between white space joined by single spaces, ASCII letters lower-cased.
std::string normalize_action(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (char c : text) {
    if (is_action_blank(c)) {
      pending_space = true;
      continue;
    }
    // The space is written only once another character follows, so trailing blanks vanish, and the
    // empty check drops leading ones: "  YOU   Bought " becomes "you bought".
    if (pending_space && !out.empty()) out.push_back(' ');
    pending_space = false;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

// One test of a rule: a phrase anywhere in the text, or a whole word.
struct ActionTest {
  // True asks for a whole word, which short words need: "div" as a phrase would also hit
  // "individual", and "ach" would hit "each".
  bool word;
  // Not owned; the rule table outlives each call, so this has to view text that does too, such as
  // a string literal.
  std::string_view text;
};
constexpr ActionTest contains(std::string_view phrase) { return {false, phrase}; }
constexpr ActionTest word(std::string_view w) { return {true, w}; }

struct ActionRule {
  std::vector<ActionTest> tests;
  TransactionKind kind;
  CashDirection direction;
};

bool action_rule_matches(std::string_view text, const ActionRule& rule) {
  // The tests are alternatives: one hit is enough, and their order within a rule does not affect
  // the result.
  for (const ActionTest& t : rule.tests)
    if (t.word ? has_word(text, t.text) : text.find(t.text) != std::string_view::npos) return true;
  return false;
}

// Expects normalised text. "balance" counts only as a whole word, so "closing balance" is a
// summary and "balances" is not.
bool is_summary_text(std::string_view t) {
  return t == "total" || t.starts_with("transactions total") || t.ends_with(" total") ||
         has_word(t, "balance") || t.starts_with("account total");
}

}  // namespace

// Compares case-sensitively against runs of ASCII letters and digits, so "buy" is found in
// "buy-to-open" but not in "buyer". A word that is empty or holds a space or hyphen never matches.
bool has_word(std::string_view text, std::string_view w) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !is_action_word_char(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && is_action_word_char(text[i])) ++i;
    if (i > start && text.substr(start, i - start) == w) return true;
  }
  return false;
}

// Gives nullopt both for blank text and for text that no rule recognises; a summary line is a
// result of its own, decided before any rule can claim a word in it.
std::optional<ActionMatch> classify_action(std::string_view text) {
  std::string t = normalize_action(text);
  if (t.empty()) return std::nullopt;
  if (is_summary_text(t)) return ActionMatch::summary_row();

  // The purchase made with reinvested cash is a buy, unless the text says the dividend
  // itself was reinvested; this runs before every other rule.
  if (t.find("reinvest") != std::string::npos) {
    for (std::string_view p : {"reinvest dividend", "reinvest div", "pr yr div reinvest"})
      if (t.find(p) != std::string::npos)
        return ActionMatch::known(TransactionKind::Dividend, CashDirection::In);
    // Reached by, for example, "dividend reinvestment", which holds none of the three phrases
    // above; the table's dividend rule would have called it income.
    return ActionMatch::known(TransactionKind::Buy, CashDirection::Out);
  }

  // Order matters: earlier rules shadow later ones ("money market purchase" is no buy,
  // "wire funds received" is an incoming transfer).
  static const ActionRule kRules[] = {
      {{contains("cap gain"), contains("capital gain"), contains("cg lt"), contains("cg st"),
        contains("return of capital"), contains("ret of cap")},
       TransactionKind::Dividend,
       CashDirection::In},
      {{contains("stock dividend"),
        contains("split"),
        contains("spinoff"),
        contains("spin-off"),
        contains("spin off"),
        contains("merger"),
        contains("name change"),
        contains("conversion"),
        contains("reorg"),
        contains("reclass"),
        contains("corporate action"),
        contains("corp action"),
        contains("expired"),
        contains("expiration"),
        contains("assigned"),
        contains("assignment"),
        contains("exercise"),
        contains("cash in lieu"),
        contains("adjustment"),
        contains("exchange"),
        contains("sweep"),
        contains("money market purchase"),
        contains("money market redemption"),
        contains("mm purchase"),
        contains("mm redemption"),
        contains("restorative payment"),
        contains("rebate"),
        contains("misc")},
       TransactionKind::Other,
       CashDirection::Unknown},
      {{contains("bought"), contains("purchase"), word("buy"), contains("buy to"), contains("acquisition")},
       TransactionKind::Buy,
       CashDirection::Out},
      {{contains("sold"), word("sell"), word("sale"), contains("sell to"), contains("redemption"),
        contains("redeem")},
       TransactionKind::Sell,
       CashDirection::In},
      {{contains("margin interest"), contains("debit interest")}, TransactionKind::Fee, CashDirection::Out},
      {{contains("dividend"), word("div"), contains("qualified"), contains("non-qualified")},
       TransactionKind::Dividend,
       CashDirection::In},
      {{contains("interest"), word("int")}, TransactionKind::Interest, CashDirection::In},
      {{contains("fee"), contains("commission"), contains("service charge"), contains("withholding"),
        word("tax"), contains("tax paid"), contains("nra tax"), contains("expense")},
       TransactionKind::Fee,
       CashDirection::Out},
      {{contains("transferred to"), contains("transfer to"), contains("transfer out"), contains("xfer out"),
        contains("outgoing"), contains("funds sent"), word("sent")},
       TransactionKind::Transfer,
       CashDirection::Out},
      {{contains("transferred from"), contains("transfer from"), contains("transfer in"), contains("xfer in"),
        contains("incoming"), contains("funds received"), word("received")},
       TransactionKind::Transfer,
       CashDirection::In},
      {{contains("withdraw"), contains("distribution"), word("rmd"), contains("direct debit"), word("debit")},
       TransactionKind::Transfer,
       CashDirection::Out},
      {{contains("contribution"), contains("deposit"), contains("rollover"), word("credit")},
       TransactionKind::Transfer,
       CashDirection::In},
      {{contains("transfer"), word("xfer"), contains("wire"), contains("moneylink"), word("eft"), word("ach"),
        contains("journal"), contains("electronic funds"), contains("bank"), word("check")},
       TransactionKind::Transfer,
       CashDirection::Unknown},
  };
  // First match wins: "margin interest" stops at the fee rule with cash going out, although the
  // later interest rule would match it too and report cash coming in.
  for (const ActionRule& rule : kRules)
    if (action_rule_matches(t, rule)) return ActionMatch::known(rule.kind, rule.direction);
  return std::nullopt;
}

// The direction matters only for transfers; the other kinds ignore it. The amount passed in is
// read as positive for money received, hence the negation wherever its own sign is kept.
SignedCells apply_sign(core::TransactionKind kind, CashDirection direction, const core::Decimal& quantity,
                       const core::Decimal& amount) {
  switch (kind) {
    case TransactionKind::Buy:
    case TransactionKind::Fee: return {quantity.abs(), amount.abs()};
    // Taking the absolute value first makes the result independent of how the input signs a sale:
    // 10 or -10 shares for 1500 both give -10 and -1500.
    case TransactionKind::Sell: return {-quantity.abs(), -amount.abs()};
    case TransactionKind::Dividend:
    case TransactionKind::Interest: return {quantity.abs(), -amount.abs()};
    case TransactionKind::Transfer:
      if (direction == CashDirection::In) return {quantity, -amount.abs()};
      if (direction == CashDirection::Out) return {quantity, amount.abs()};
      // With no direction from the text, the amount's own sign decides: -500 becomes 500, money
      // out, and 500 becomes -500, money in.
      return {quantity, -amount};
    case TransactionKind::Split:
    case TransactionKind::Other: break;
  }
  // Splits and other actions can go either way, so the quantity keeps its sign and only the amount
  // is turned round.
  return {quantity, -amount};
}

}  // namespace vek::data::import_csv
