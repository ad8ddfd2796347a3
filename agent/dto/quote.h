/*
 * Carries prices and times as text that is already formatted, so a visitor gets them ready to
 * write. QuoteDto and PriceBarDto are built from core records by their static factories, which
 * decide what becomes null; the list and page records only group them. Currency sits on the quote
 * itself but, for bars, once on the history around them.
 */
#pragma once
// The records of the three research tools: quotes, one page of price bars, and symbol
// search hits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agent/cursor/cursor.h"
#include "agent/tools/record.h"
#include "core/records.h"

namespace vek::agent::dto {

struct QuoteDto {
  std::string ticker;  // the quote's security id, unchanged
  std::optional<std::string> last;
  // Zero and null differ: a zero change beside a `previous_close` of 50 is a flat day and is
  // stated, while a zero change with no previous close is null.
  std::optional<std::string> day_change;
  std::optional<std::string> previous_close;
  std::optional<std::string> bid;
  std::optional<std::string> ask;
  // The quote's own currency, else that of the first security with the quote's id.
  std::optional<std::string> currency;
  std::string as_of;  // RFC 3339 in UTC with "+00:00"
  std::string source;

  // `securities` serves only as the fallback for the currency, so an empty list is accepted: a
  // quote that names its own currency loses nothing, and another gets a null `currency`.
  static QuoteDto from_quote(const vek::core::Quote& quote,
                             const std::vector<vek::core::Security>& securities);
  friend bool operator==(const QuoteDto&, const QuoteDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "QuoteDto", "vek_agent::dto::QuoteDto",
      "Quote snapshot data transfer object. `last`, `day_change`,\n`previous_close`, `bid`, and `ask` are in "
      "`currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker);
    v.field("last", s.last,
            "The last price; null at a price of zero or below, which Vek takes for no price\n(the window "
            "shows none and values no holding at it).");
    v.field("day_change", s.day_change,
            "The day's move; null when the quote states none: a zero change without\na previous close (a "
            "statement's price, an account's dated value) is no move,\nnot a flat day; null without a "
            "`last`.");
    v.field("previous_close", s.previous_close);
    v.field("bid", s.bid);
    v.field("ask", s.ask);
    v.field(
        "currency", s.currency,
        "ISO 4217 code the quote is denominated in. `None` only when the\nquote predates currency capture "
        "and the security's own currency is\nalso unknown.");
    v.field("as_of", s.as_of);
    v.field("source", s.source);
  }
};

// Wraps the list so that the tool's output is a record with a named field, not a bare array.
struct QuoteListDto {
  std::vector<QuoteDto> quotes;

  static constexpr record::RecordInfo kRecord{
      "QuoteListDto", "vek_agent::dto::QuoteListDto",
      "`get_quote` tool output; see [`AccountListDto`] for why this envelope\nexists."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("quotes", s.quotes);
  }
};

struct PriceBarDto {
  std::string ts;  // RFC 3339 in UTC with "+00:00"
  std::string open;
  std::string high;
  std::string low;
  std::string close;
  std::optional<std::string> adjclose;
  // Zero stands both for no trades and for a negative count, which `from_bar` maps to 0. A plain
  // cast would turn -1 into 18446744073709551615.
  uint64_t volume = 0;

  // Formats the prices as the bar holds them and applies no split ratio; `split_adjusted` belongs
  // to the page and is not set here.
  static PriceBarDto from_bar(const vek::core::PriceBar& bar);
  friend bool operator==(const PriceBarDto&, const PriceBarDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "PriceBarDto", "vek_agent::dto::PriceBarDto",
      "Price bar (OHLCV) data transfer object; prices in the history's `currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ts", s.ts);
    v.field("open", s.open);
    v.field("high", s.high);
    v.field("low", s.low);
    v.field("close", s.close);
    v.field("adjclose", s.adjclose);
    v.field("volume", s.volume);
  }
};

struct PriceHistoryDto {
  std::vector<PriceBarDto> bars;
  std::optional<std::string> currency;  // the stored security's; none for an unknown ticker
  // After a 2-for-1 split, an older bar with a close of 100 and a volume of 1000 reads 50 and
  // 2000. The flag speaks for the bars of this page only, so two pages of one history can differ.
  bool split_adjusted = false;
  cursor::PageMeta page;

  static constexpr record::RecordInfo kRecord{
      "PriceHistoryDto", "vek_agent::dto::PriceHistoryDto",
      "One page of OHLCV price history for a ticker. Every bar in `bars` is in\n`currency`, the security's "
      "native currency; the code is carried once here\nrather than repeated per bar."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("bars", s.bars);
    v.field(
        "currency", s.currency,
        "ISO 4217 code every bar's OHLC values are denominated in. `None` when\nthe ticker is not a known "
        "security.");
    v.field(
        "split_adjusted", s.split_adjusted,
        "True when some bar in `bars` was stored before a split the ledger holds\nand divided by its ratio "
        "(its volume multiplied) because it carries no\nadjusted close: every bar is then in the shares of "
        "the newest stored one,\nas the window's charts draw them. False when no bar here needed it.");
    v.field("page", s.page);
  }
};

struct SymbolHitDto {
  std::string symbol;
  std::string display;
  std::string subtext;
  // Plain text, so the type admits any word; code that sets it has to keep to this list.
  std::string kind;  // held, tagged, chart_only, portfolio, account, remote
  friend bool operator==(const SymbolHitDto&, const SymbolHitDto&) = default;

  static constexpr record::RecordInfo kRecord{"SymbolHitDto", "vek_agent::dto::SymbolHitDto",
                                              "Symbol search result data transfer object."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("symbol", s.symbol);
    v.field("display", s.display);
    v.field("subtext", s.subtext);
    v.field("kind", s.kind);
  }
};

struct SymbolSearchResultDto {
  std::vector<SymbolHitDto> results;

  static constexpr record::RecordInfo kRecord{
      "SymbolSearchResultDto", "vek_agent::dto::SymbolSearchResultDto",
      "`search_symbols` tool output; see [`AccountListDto`] for why this\nenvelope exists."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("results", s.results);
  }
};

}  // namespace vek::agent::dto
