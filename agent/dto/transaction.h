/*
 * Carries ledger rows to an agent as records whose members are listed in a fields template. A
 * visitor walks that list and is handed a wire name, the member and in places a description, so a
 * member missing from the list never reaches it. The page record nests the rows beside the paging
 * record that serves to continue the scan.
 */
#pragma once
// The records of list_transactions: one page of the ledger and its paging record.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/cursor/cursor.h"
#include "agent/tools/record.h"

namespace vek::agent::dto {

// The kind words, in the ledger's order of kinds.
inline constexpr std::array<std::string_view, 8> kTransactionKindWords = {
    "buy", "sell", "dividend", "split", "interest", "fee", "transfer", "other"};

// Quantities, prices and money travel as text, so nothing in the record rounds them. An optional
// left empty means that the row states no such value, which is not the same as zero.
struct TransactionDto {
  std::string id;
  std::string account_id;  // the account's alias
  std::string security_id;
  std::optional<std::string> ticker;
  record::OneOf<kTransactionKindWords> kind;
  std::optional<std::string> quantity;
  std::optional<std::string> price;
  std::optional<std::string> amount;
  std::optional<std::string> fees;
  // Goes with fees: both are set or both are null. It can differ from currency, so fees must not
  // be added to amount without a conversion.
  std::optional<std::string> fees_currency;
  std::string currency;
  std::string trade_date;
  std::optional<std::string> settle_date;
  std::string source;

  static constexpr record::RecordInfo kRecord{
      "TransactionDto", "vek_agent::dto::TransactionDto",
      "Transaction data transfer object. `price` and `amount` are in `currency`,\nthe security's "
      "native currency at the time of the trade; `fees` in `fees_currency`,\nthe one they were charged in. "
      "`amount` is the\ncash effect: positive when money comes in "
      "(sell, dividend, interest,\na deposit), negative when it goes out (buy, fee, a withdrawal), null "
      "for\na "
      "split or a transfer of shares, which moves no cash (`quantity` and\n`price` say what moved)."};
  // Self is deduced, so one list serves a const record as well as one being filled. The order of
  // the calls is the order in which a visitor meets the fields.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id);
    v.field("account_id", s.account_id);
    v.field("security_id", s.security_id);
    v.field("ticker", s.ticker);
    v.field("kind", s.kind);
    // The sign alone does not give the direction: a sell of 10 shares is mostly stored as 10 and
    // told apart by kind, while 10 shares transferred out read -10.
    v.field("quantity", s.quantity,
            "Shares moved, as the ledger stores them and the Transactions page lists them:\nfor a buy or "
            "a sell `kind` says which way, whatever the sign (a sell is\nmostly stored positive); a "
            "transfer's are negative when they leave. Null\nwhen the row moves none (a dividend, interest, a "
            "fee, a cash transfer).");
    v.field("price", s.price, "Price per share in `currency`; null when the row states none.");
    v.field("amount", s.amount,
            "Cash effect in `currency`: positive when money comes in, negative when\nit goes out. Null for a "
            "split or a transfer of shares, which moves no cash.");
    v.field("fees", s.fees, "The fees charged on the row, in `fees_currency`; null when none is stored.");
    v.field("fees_currency", s.fees_currency,
            "ISO 4217 code `fees` is in: the currency the fees were charged in, which need not be\n"
            "`currency` (a broker that charges in the account's currency). Null with `fees`.");
    v.field("currency", s.currency, "ISO 4217 code `price` and `amount` are denominated in.");
    v.field("trade_date", s.trade_date);
    v.field("settle_date", s.settle_date);
    v.field("source", s.source);
  }
};

// Whether the scan goes on is for page to say; the number of transactions does not tell it.
struct TransactionsPageDto {
  std::vector<TransactionDto> transactions;
  cursor::PageMeta page;

  static constexpr record::RecordInfo kRecord{
      "TransactionsPageDto", "vek_agent::dto::TransactionsPageDto",
      "One page of transactions plus cursor metadata for continuing the scan."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("transactions", s.transactions);
    v.field("page", s.page);
  }
};

}  // namespace vek::agent::dto
