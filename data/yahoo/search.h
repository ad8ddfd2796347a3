#pragma once
// The service's symbol search, and the lookup and classification of one ticker built on
// it. Options and the over-the-counter listings (PNK, OBB, OPR) never become hits and do
// not use up the limit.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "core/result.h"
#include "data/error.h"
#include "data/yahoo/client.h"

namespace vek::data::yahoo {

// The texts as the service sent them.
struct SymbolHit {
  std::string symbol;
  std::string name;  // the long name; empty without one (the short name is not used)
  std::string exchange;
  std::string quote_type;
  friend bool operator==(const SymbolHit&, const SymbolHit&) = default;
};

bool is_excluded_hit(std::string_view quote_type, std::string_view exchange);

// At most `limit` hits in the service's order, after a permit of the client's limiter (a
// limit of 0 still asks). Errors: Other("yahoo symbol search: {}").
vek::Result<std::vector<SymbolHit>, DataError> search_symbols(const YahooClient& client,
                                                              std::string_view query, size_t limit);

// The first of five hits whose symbol equals the trimmed ticker, ASCII case ignored; none
// (after a warning when the search failed) otherwise. A blank ticker sends nothing.
std::optional<SymbolHit> lookup_symbol(const YahooClient& client, std::string_view ticker);
// The type of that hit, or none.
std::optional<core::SecurityType> classify_security(const YahooClient& client, std::string_view ticker);

// The search as the window's symbol pickers reach it.
class SymbolSearchSource {
 public:
  virtual ~SymbolSearchSource() = default;
  virtual vek::Result<std::vector<SymbolHit>, DataError> search(std::string_view query, size_t limit) = 0;
};

std::shared_ptr<SymbolSearchSource> symbol_search_source(std::shared_ptr<const YahooClient> client);

}  // namespace vek::data::yahoo
