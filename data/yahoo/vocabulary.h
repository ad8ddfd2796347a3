#pragma once
// The service's short codes and free texts in the application's own terms: exchange code
// to market group and display name, exchange code or name to the stored region text,
// instrument type to SecurityType, currency text to Currency.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/currency.h"
#include "core/records.h"

namespace vek::data::yahoo {

enum class ExchangeMarket : uint8_t { Us, International };

struct ExchangeInfo {
  std::optional<ExchangeMarket> market;  // none for commodity and index codes and unknown ones
  std::string name;                      // display name; for an unknown code the trimmed code itself
  friend bool operator==(const ExchangeInfo&, const ExchangeInfo&) = default;
};

inline constexpr std::string_view kRegionUnitedStates = "United States";
inline constexpr std::string_view kRegionInternational = "International";

// Codes match after ASCII upper-casing, whole text only.
ExchangeInfo exchange_info(std::string_view code);
// "United States" or "International" from the table, else from keywords of the name
// (the United States ones first); none when blank or unknown.
std::optional<std::string_view> exchange_region(std::string_view exchange);
// EQUITY, ETF, MUTUALFUND / MUTUAL FUND and BOND, trimmed and case-blind; else none.
std::optional<core::SecurityType> security_type_from_quote_type(std::string_view quote_type);
// "GBp" is pence; an unknown code is logged at debug level and gives none.
std::optional<core::Currency> quote_currency(std::string_view text);

}  // namespace vek::data::yahoo
