/*
 * Checks how one activity record becomes a pair: the security it concerns in first, the booked
 * transaction in second. The tests fill an Activity by hand, pass it through sync::map_activity
 * with an account id and a fixed day, and compare both halves. Text helpers from the same header
 * are also called directly. No database or network takes part.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/snaptrade/sync/mapping.h"

namespace vek::data::snaptrade {
namespace {

using core::TransactionKind;

// Passed as the current day, so a record with an unreadable trade date still gives a result the
// test can spell out.
const core::Date kToday{std::chrono::year{2026}, std::chrono::month{7}, std::chrono::day{4}};

core::Decimal activity_decimal(std::string_view text) { return core::Decimal::parse(text).value(); }

core::json::Value activity_json(std::string_view text) { return core::json::parse(text).value(); }

// Sets no symbol, currency or amount, so a test adds just what it is about.
Activity typed_activity(std::optional<std::string> type,
                        std::optional<std::string> description = std::nullopt) {
  Activity a;
  a.id = "act-1";
  a.type = std::move(type);
  a.description = std::move(description);
  a.trade_date = "2024-03-15";
  return a;
}

// The type decides the kind once blanks and case are evened out; text that matches nothing becomes
// Other, not an error. A transfer that reads as a currency conversion, by its type or its
// description, becomes Other as well.
TEST(SnapTradeActivity, KindsComeFromTheTypeAndConversionsAreNeverTransfers) {
  struct Case {
    std::optional<std::string> type;
    std::optional<std::string> description;
    TransactionKind kind;
  };
  for (const Case& c : std::vector<Case>{
           {"  buy ", std::nullopt, TransactionKind::Buy},
           {"Buy", std::nullopt, TransactionKind::Buy},
           {"REI", std::nullopt, TransactionKind::Buy},
           {"PURCHASE", std::nullopt, TransactionKind::Other},
           {"SELL", std::nullopt, TransactionKind::Sell},
           {"DIVIDEND", std::nullopt, TransactionKind::Dividend},
           {"INTEREST", std::nullopt, TransactionKind::Interest},
           {"TAX", std::nullopt, TransactionKind::Fee},
           {"GOV_GRANT", std::nullopt, TransactionKind::Transfer},
           {"EXTERNAL_ASSET_TRANSFER_OUT", std::nullopt, TransactionKind::Transfer},
           {"sweep in", std::nullopt, TransactionKind::Other},
           {"STOCK_DIVIDEND", std::nullopt, TransactionKind::Other},
           {"SPLIT", std::nullopt, TransactionKind::Other},
           {"ACH DEPOSIT", std::nullopt, TransactionKind::Transfer},
           {"WIRE OUT", std::nullopt, TransactionKind::Transfer},
           {"IRA Rollover", std::nullopt, TransactionKind::Transfer},
           {"", std::nullopt, TransactionKind::Other},
           {"   ", std::nullopt, TransactionKind::Other},
           {"TRANSFER", "FOREIGN EXCHANGE CONVERSION", TransactionKind::Other},
           {"TRANSFER", "foreign exchange conversion", TransactionKind::Other},
           {"TRANSFER", "Transfer from savings", TransactionKind::Transfer},
           {"WIRE FX CONVERSION", std::nullopt, TransactionKind::Other},
           {"FX TRANSFER", std::nullopt, TransactionKind::Other},
           {"FOREX TRANSFER", std::nullopt, TransactionKind::Other},
           {"CURRENCY TRANSFER", std::nullopt, TransactionKind::Transfer},
           {"FXY TRANSFER", std::nullopt, TransactionKind::Transfer},
           // A conversion word alone in the description is no currency conversion.
           {"TRANSFER", "EXCHANGE OF SHARES", TransactionKind::Transfer},
           // A conversion word in a non-transfer leaves it alone.
           {"DIVIDEND", "FOREIGN CURRENCY CONVERSION", TransactionKind::Dividend},
       }) {
    const auto mapped = sync::map_activity(typed_activity(c.type, c.description), "acc-1", kToday);
    ASSERT_TRUE(mapped) << *c.type;
    EXPECT_EQ(mapped->second.kind, c.kind) << "'" << *c.type << "' / " << c.description.value_or("<none>");
    // The subtype keeps the type as received: "  buy " stays padded though its kind is Buy.
    EXPECT_EQ(mapped->second.subtype, c.type);
  }
  // A missing type yields no pair at all, unlike an empty or blank one, which the table above maps
  // to Other.
  EXPECT_FALSE(sync::map_activity(typed_activity(std::nullopt), "acc-1", kToday));
}

// A match with a letter or digit beside it is skipped and the search goes on: in "AFXB FX" the
// first FX sits between A and B, the second stands free and counts.
TEST(SnapTradeActivity, FxTokenNeedsNoLetterOrDigitBesideIt) {
  for (std::string_view yes : {"FX", "FX FEE", "CCY-FX", "(FX)", "AFXB FX"})
    EXPECT_TRUE(sync::has_fx_token(yes)) << yes;
  for (std::string_view no : {"FXY", "AFX", "FX1", "2FX", "fx", ""})
    EXPECT_FALSE(sync::has_fx_token(no)) << no;
  // CURRENCY alone is not enough: it takes a word such as CONVERT with it, and TRANSFER is not
  // one.
  EXPECT_TRUE(sync::is_fx_conversion("CURRENCY CONVERT"));
  EXPECT_TRUE(sync::is_fx_conversion("FX EXCHANGE"));
  EXPECT_FALSE(sync::is_fx_conversion("CURRENCY TRANSFER"));
  EXPECT_FALSE(sync::is_fx_conversion("foreign exchange"));  // callers upper-case
}

// The id is the symbol trimmed and upper-cased, while the ticker stays as received: "vti " gives
// id VTI and ticker "vti ". Blanks inside the symbol remain in the id, as the option ticker shows.
TEST(SnapTradeActivity, SymbolsOfEveryShapeAndCashWithout) {
  struct Case {
    std::optional<std::string> symbol;  // JSON
    std::optional<std::string> option_symbol;
    std::string id;
    std::optional<std::string> ticker;
  };
  // The symbol may be a string, an object, or an object within an object. When it holds no text,
  // as with null or the number 5, the option symbol's ticker is used.
  for (const Case& c : std::vector<Case>{
           {R"("aapl")", std::nullopt, "AAPL", "aapl"},
           {R"({"symbol":"MSFT","id":"x"})", std::nullopt, "MSFT", "MSFT"},
           {R"({"symbol":{"symbol":"vti "}})", std::nullopt, "VTI", "vti "},
           {"null", R"({"ticker":" aapl  240119c00150000"})", "AAPL  240119C00150000",
            " aapl  240119c00150000"},
           {R"({"symbol":5})", R"({"ticker":"SPY"})", "SPY", "SPY"},
       }) {
    Activity a = typed_activity("BUY", "  Some \t  fund\n");
    if (c.symbol) a.symbol = activity_json(*c.symbol);
    if (c.option_symbol) a.option_symbol = activity_json(*c.option_symbol);
    const auto mapped = sync::map_activity(a, "acc-1", kToday);
    ASSERT_TRUE(mapped);
    const core::Security& s = mapped->first;
    EXPECT_EQ(s.id.str(), c.id) << *c.symbol;
    EXPECT_EQ(s.ticker, c.ticker);
    EXPECT_EQ(s.name, "Some fund");
    EXPECT_EQ(s.security_type, core::SecurityType::Stock);
    EXPECT_EQ(s.source, "snaptrade");
    EXPECT_EQ(mapped->second.security_id, s.id);
  }

  // No description: the symbol as received names it.
  Activity named = typed_activity("BUY", " \t ");
  named.symbol = activity_json(R"(" vti")");
  EXPECT_EQ(sync::map_activity(named, "acc-1", kToday)->first.name, " vti");

  Activity cash = typed_activity("CONTRIBUTION");
  cash.currency = StCurrency{"eur"};
  // An object whose symbol is null counts as no symbol, so the activity is booked on the cash
  // security of its currency.
  cash.symbol = activity_json(R"({"symbol":null})");
  const auto mapped = sync::map_activity(cash, "acc-1", kToday);
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->first, sync::cash_security(core::Currency::EUR));
  EXPECT_EQ(mapped->first.id.str(), "snaptrade-cash-EUR");
  EXPECT_EQ(mapped->first.name, "Cash (EUR)");
  EXPECT_EQ(mapped->first.security_type, core::SecurityType::Cash);
  EXPECT_FALSE(mapped->first.ticker);
  EXPECT_EQ(mapped->second.amount.currency, core::Currency::EUR);
}

// The amount changes sign on the way in, 12.5 to -12.5, while units, price and fee keep the sign
// they came with. Absent units and fee become zero, an absent currency USD.
TEST(SnapTradeActivity, TransactionKeepsTheServiceSignsButTheAmount) {
  Activity a;
  a.type = "DIVIDEND";
  a.trade_date = "2024-03-15T00:00:00-05:00";
  // The offset moves the day neither way: 23:30 at +14:00 is 09:30 UTC on the same 17th.
  a.settlement_date = "2024-03-17T23:30:00+14:00";
  a.amount = activity_decimal("12.5");
  const auto mapped = sync::map_activity(a, "acc-1", kToday);
  ASSERT_TRUE(mapped);
  const core::Transaction& t = mapped->second;
  // A record without an id gets one built from account, trade date, type and amount. The amount
  // goes in before its sign is turned, hence 12.5.
  EXPECT_EQ(t.id.str(), "snaptrade-acc-1-2024-03-15-DIVIDEND-12.5");
  EXPECT_EQ(t.trade_date, (core::Date{std::chrono::year{2024}, std::chrono::month{3}, std::chrono::day{15}}));
  EXPECT_EQ(t.settle_date,
            (core::Date{std::chrono::year{2024}, std::chrono::month{3}, std::chrono::day{17}}));
  EXPECT_EQ(t.amount, (core::Money{activity_decimal("-12.5"), core::Currency::USD}));
  EXPECT_EQ(t.quantity, core::Decimal());
  EXPECT_EQ(t.fees, (core::Money{core::Decimal(), core::Currency::USD}));
  EXPECT_EQ(t.account_id.str(), "acc-1");
  EXPECT_EQ(t.source, "snaptrade");

  Activity sell = typed_activity(" SELL ");
  sell.id = "";
  // An unreadable trade date falls back to today, whereas the unreadable settlement date below is
  // left out.
  sell.trade_date = "15/03/2024";
  sell.settlement_date = "soon";
  sell.currency = StCurrency{"CAD"};
  sell.symbol = activity_json(R"("SHOP")");
  sell.units = activity_decimal("-3");
  sell.price = activity_decimal("101.25");
  sell.fee = activity_decimal("-0.50");
  sell.amount = activity_decimal("303.25");
  const auto s = sync::map_activity(sell, "acc-2", kToday);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->second.trade_date, kToday);
  EXPECT_FALSE(s->second.settle_date);
  // The type enters the id with its blanks, and the minus before 303.25 is the separator, not a
  // sign.
  EXPECT_EQ(s->second.id.str(), "snaptrade-acc-2-2026-07-04- SELL -303.25");
  EXPECT_EQ(s->second.kind, TransactionKind::Sell);
  EXPECT_EQ(s->second.quantity, activity_decimal("-3"));
  EXPECT_EQ(s->second.price, (core::Money{activity_decimal("101.25"), core::Currency::CAD}));
  EXPECT_EQ(s->second.fees, (core::Money{activity_decimal("-0.50"), core::Currency::CAD}));
  EXPECT_EQ(s->second.amount, (core::Money{activity_decimal("-303.25"), core::Currency::CAD}));
  EXPECT_EQ(s->first.currency, core::Currency::CAD);
}

// Runs of blanks, U+00A0 and U+2003 included, shrink to one space and vanish at the ends. Text of
// blanks alone gives no value rather than an empty string.
TEST(SnapTradeActivity, WhitespaceCollapsesAcrossUnicodeBlanks) {
  EXPECT_EQ(sync::collapse_whitespace("  Vanguard\u00a0 Total\u2003\n Market "), "Vanguard Total Market");
  EXPECT_EQ(sync::collapse_whitespace("one"), "one");
  EXPECT_FALSE(sync::collapse_whitespace(" \t\u3000 "));
  EXPECT_FALSE(sync::collapse_whitespace(""));
}

}  // namespace
}  // namespace vek::data::snaptrade
