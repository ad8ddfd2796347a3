#pragma once
// One stored live quote as an agent reads it.

#include <optional>
#include <string>
#include <vector>

#include "core/records.h"

namespace vek::agent::dto {

struct QuoteDto {
  std::string ticker;  // the quote's security id, unchanged
  std::string last;
  std::string day_change;
  std::optional<std::string> previous_close;
  std::optional<std::string> bid;
  std::optional<std::string> ask;
  // The quote's own currency, else that of the first security with the quote's id.
  std::optional<std::string> currency;
  std::string as_of;  // RFC 3339 in UTC with "+00:00"
  std::string source;

  static QuoteDto from_quote(const vek::core::Quote& quote,
                             const std::vector<vek::core::Security>& securities);
  friend bool operator==(const QuoteDto&, const QuoteDto&) = default;
};

}  // namespace vek::agent::dto
