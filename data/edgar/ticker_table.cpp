/*
 * Parses tab-separated lines into a map and answers lookups from the one map built over the
 * embedded text. The parser and the lookup both trim and upper-case, so their keys meet; the
 * lookup alone turns dots into dashes, so the table text has to spell such tickers with a dash.
 */
#include "data/edgar/ticker_table.h"

#include <charconv>

#include "core/unicode.h"

namespace vek::data::edgar_embedded {
extern const char kTickerTable[];
extern const std::size_t kTickerTableSize;
}  // namespace vek::data::edgar_embedded

namespace vek::data::edgar {

namespace {
namespace ticker_table_detail {

std::optional<uint64_t> read_cik(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit without an error, so "320x" is refused only by the end
  // check; a number above 64 bits sets ec.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace ticker_table_detail
}  // namespace

TickerCikMap parse_ticker_table(std::string_view text) {
  using namespace ticker_table_detail;  // NOLINT: function scope
  TickerCikMap map;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // A last line without LF takes everything left, which ends the loop.
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    auto cik = read_cik(core::unicode::trim(line.substr(tab + 1)));
    if (!cik) continue;
    map.insert_or_assign(core::unicode::ascii_upper(core::unicode::trim(line.substr(0, tab))), *cik);
  }
  return map;
}

const TickerCikMap& ticker_cik_map() {
  // Initialisation of a local static is thread-safe, so concurrent first callers get one finished
  // map.
  static const TickerCikMap kMap =
      parse_ticker_table({edgar_embedded::kTickerTable, edgar_embedded::kTickerTableSize});
  return kMap;
}

std::optional<uint64_t> cik_for_ticker(std::string_view ticker) {
  std::string key = core::unicode::ascii_upper(core::unicode::trim(ticker));
  for (char& c : key) {
    if (c == '.') c = '-';
  }
  const TickerCikMap& map = ticker_cik_map();
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace vek::data::edgar
