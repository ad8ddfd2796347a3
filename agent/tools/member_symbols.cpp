/*
 * Normalizes and checks the symbols in one pass, giving either the complete list in the order
 * given, repeats kept, or an error for the first bad symbol.
 */
#include "agent/tools/member_symbols.h"

#include <algorithm>

#include "agent/log_text.h"
#include "core/unicode.h"

namespace vek::agent::tools {

namespace {

bool member_symbol_char(char c) {
  // Lower case is absent because the caller upper-cases first.
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '=' || c == '^';
}

}  // namespace

vek::Result<std::vector<std::string>, AgentError> normalize_member(const std::vector<std::string>& symbols) {
  std::vector<std::string> out;
  out.reserve(symbols.size());
  for (const auto& given : symbols) {
    std::string symbol = vek::core::unicode::ascii_upper(vek::core::unicode::trim(given));
    // Length is measured after trimming, so surrounding spaces do not count and a blank symbol is
    // refused as empty.
    if (symbol.empty() || symbol.size() > 15 ||
        !std::all_of(symbol.begin(), symbol.end(), member_symbol_char))
      return Err(AgentError::invalid_params("invalid ticker '" + log_text(given) + "'"));
    out.push_back(std::move(symbol));
  }
  return out;
}

}  // namespace vek::agent::tools
