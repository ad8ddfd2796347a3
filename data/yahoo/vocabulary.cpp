/*
 * Translates the service's words into the program's own: exchange codes into a name and market,
 * exchange texts into a region, quote types into security types and currency texts into
 * currencies. Input is trimmed first, and blank input gives an empty answer. The region lookup
 * goes through the code table and falls back to searching for keywords. The tables are constant
 * and no state is kept between calls, so the functions can be called in any order.
 */
#include "data/yahoo/vocabulary.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/ascii.h"
#include "log/log.h"

namespace vek::data::yahoo {

namespace {
namespace vocabulary_detail {

constexpr std::string_view kLogTarget = "vek_data::yahoo";

// A row without a market still supplies a name, which may be empty.
struct ExchangeRow {
  std::string_view code;
  std::string_view name;
  std::optional<ExchangeMarket> market;
};

constexpr auto kUs = ExchangeMarket::Us;
constexpr auto kIntl = ExchangeMarket::International;
constexpr std::optional<ExchangeMarket> kNone = std::nullopt;

// Codes must be upper case, since the input is raised to upper case before the comparison. Each
// code appears once, so the order of rows does not affect the result.
constexpr ExchangeRow kExchanges[] = {
    {"NMS", "NASDAQ", kUs},
    {"NGM", "NASDAQ", kUs},
    {"NCM", "NASDAQ", kUs},
    {"NYQ", "NYSE", kUs},
    {"ASE", "AMEX", kUs},
    {"BTS", "CBOE", kUs},
    {"PCX", "NYSE Arca", kUs},
    {"CMX", "COMEX", kNone},
    {"NYM", "NYMEX", kNone},
    {"CBT", "CBOT", kNone},
    {"CCC", "", kNone},
    {"CCY", "", kNone},
    {"SNP", "", kNone},
    {"DJI", "", kNone},
    {"WCB", "", kNone},
    {"TOR", "Toronto", kIntl},
    {"TSE", "Toronto", kIntl},
    {"CNQ", "Canada (CSE)", kIntl},
    {"VAN", "Vancouver", kIntl},
    {"LSE", "London", kIntl},
    {"EBS", "Swiss", kIntl},
    {"FRA", "Frankfurt", kIntl},
    {"GER", "Frankfurt", kIntl},
    {"STU", "Frankfurt", kIntl},
    {"AMS", "Amsterdam", kIntl},
    {"PAR", "Paris", kIntl},
    {"MIL", "Milan", kIntl},
    {"TLO", "Milan", kIntl},
    {"MAD", "Madrid", kIntl},
    {"MCE", "Madrid", kIntl},
    {"STO", "Stockholm", kIntl},
    {"OSL", "Oslo", kIntl},
    {"HEL", "Helsinki", kIntl},
    {"CPH", "Copenhagen", kIntl},
    {"BRU", "Brussels", kIntl},
    {"VIE", "Vienna", kIntl},
    {"DUB", "Dublin", kIntl},
    {"ATH", "Athens", kIntl},
    {"IST", "Istanbul", kIntl},
    {"TLV", "Tel Aviv", kIntl},
    {"JNB", "Johannesburg", kIntl},
    {"MEX", "Mexico", kIntl},
    {"SAO", "São Paulo", kIntl},
    {"BVMF", "São Paulo", kIntl},
    {"BUE", "Buenos Aires", kIntl},
    {"BCBA", "Buenos Aires", kIntl},
    {"SGO", "Santiago", kIntl},
    {"CCS", "Caracas", kIntl},
    {"HKG", "Hong Kong", kIntl},
    {"HKSE", "Hong Kong", kIntl},
    {"SHH", "Shanghai", kIntl},
    {"SHZ", "Shenzhen", kIntl},
    {"TYO", "Tokyo", kIntl},
    {"JPX", "Tokyo", kIntl},
    {"KSC", "Korea", kIntl},
    {"KOE", "Korea", kIntl},
    {"TAI", "Taiwan", kIntl},
    {"SET", "Bangkok", kIntl},
    {"ASX", "Sydney", kIntl},
    {"NZE", "New Zealand", kIntl},
    {"BSE", "India", kIntl},
    {"NSE", "India", kIntl},
    {"BOM", "India", kIntl},
    {"SES", "Singapore", kIntl},
    {"JKT", "Jakarta", kIntl},
    {"KLS", "Kuala Lumpur", kIntl},
    {"MCX", "Moscow", kIntl},
    {"MISX", "Moscow", kIntl},
    {"WAR", "Warsaw", kIntl},
    {"PRA", "Prague", kIntl},
    {"BUD", "Budapest", kIntl},
};

// Both lists must be written in lower case: they are searched for inside a lowered text.
constexpr std::array<std::string_view, 6> kUsKeywords{"nasdaq", "nyse", "amex", "cboe", "bats", "arca"};
// São Paulo is listed with and without the accent because the search compares bytes.
constexpr std::array<std::string_view, 22> kInternationalKeywords{
    "london", "toronto",   "frankfurt", "xetra",  "tokyo",     "hong kong", "shanghai", "shenzhen",
    "swiss",  "amsterdam", "paris",     "milan",  "madrid",    "stockholm", "sydney",   "korea",
    "taiwan", "india",     "singapore", "mexico", "são paulo", "sao paulo"};

// Works byte by byte through the C library, so in the default "C" locale only the letters a to z
// change and multi-byte characters stay whole.
std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace vocabulary_detail
}  // namespace

ExchangeInfo exchange_info(std::string_view code) {
  using namespace vocabulary_detail;  // NOLINT: function scope
  const std::string_view trimmed = core::ascii::trim(code);
  if (trimmed.empty()) return {};
  const std::string upper = ascii_upper(trimmed);
  // " nms " is found as NMS and gives NASDAQ. A row with an empty name, such as CCC, returns that
  // empty name, not the code.
  for (const ExchangeRow& row : kExchanges) {
    if (row.code == upper) return {row.market, std::string(row.name)};
  }
  // An unknown code comes back as the name, trimmed but in its own case.
  return {std::nullopt, std::string(trimmed)};
}

std::optional<std::string_view> exchange_region(std::string_view exchange) {
  using namespace vocabulary_detail;  // NOLINT: function scope
  const std::string_view trimmed = core::ascii::trim(exchange);
  if (trimmed.empty()) return std::nullopt;
  // Only a row with a market decides here. CMX is in the table without one, so it goes on to the
  // keywords, matches none and ends with no region.
  if (auto market = exchange_info(trimmed).market)
    return *market == ExchangeMarket::Us ? kRegionUnitedStates : kRegionInternational;
  const std::string lower = ascii_lower(trimmed);
  auto any_of = [&lower](const auto& words) {
    return std::any_of(words.begin(), words.end(),
                       [&lower](std::string_view w) { return lower.find(w) != std::string::npos; });
  };
  // Texts such as "NasdaqGS" are not codes and are settled by the word inside them. The United
  // States list is asked first, so it wins when a text holds words of both.
  if (any_of(kUsKeywords)) return kRegionUnitedStates;
  if (any_of(kInternationalKeywords)) return kRegionInternational;
  return std::nullopt;
}

std::optional<core::SecurityType> security_type_from_quote_type(std::string_view quote_type) {
  using namespace vocabulary_detail;  // NOLINT: function scope
  // Only the whole text matches: "etf" gives Etf, while "INDEX" or blank text falls through to
  // none.
  const std::string upper = ascii_upper(core::ascii::trim(quote_type));
  if (upper == "EQUITY") return core::SecurityType::Stock;
  if (upper == "ETF") return core::SecurityType::Etf;
  if (upper == "MUTUALFUND" || upper == "MUTUAL FUND") return core::SecurityType::MutualFund;
  if (upper == "BOND") return core::SecurityType::Bond;
  return std::nullopt;
}

std::optional<core::Currency> quote_currency(std::string_view text) {
  using namespace vocabulary_detail;  // NOLINT: function scope
  const std::string_view trimmed = core::ascii::trim(text);
  if (trimmed.empty()) return std::nullopt;
  // An unsupported currency is no error: the quote is kept, only without a currency.
  if (auto c = core::parse_currency(trimmed)) return c;
  log::debug(kLogTarget, "yahoo quote currency not supported; leaving stored currency",
             {{"code", std::string(trimmed)}});
  return std::nullopt;
}

}  // namespace vek::data::yahoo
