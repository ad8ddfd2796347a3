#pragma once
// The built-in association of US-listed tickers with the SEC's company keys (CIK), compiled
// into the program; no request is made for it. The map is built from the text on first use
// and shared read-only afterwards.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vek::data::edgar {

using TickerCikMap = std::unordered_map<std::string, uint64_t>;

// "TICKER<tab>CIK" lines (a CR before the LF is dropped with it): the ticker trimmed and
// upper-cased, the CIK trimmed, decimal, one leading "+" allowed. A line without a tab or
// with a CIK that does not read is passed over; a later line for a ticker replaces an
// earlier one.
TickerCikMap parse_ticker_table(std::string_view text);

// The built-in table, built once by the first caller.
const TickerCikMap& ticker_cik_map();

// The CIK of a ticker: trimmed, ASCII letters upper-cased, "." read as "-" (BRK.B is BRK-B).
std::optional<uint64_t> cik_for_ticker(std::string_view ticker);

}  // namespace vek::data::edgar
