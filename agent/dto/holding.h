#pragma once
// The records of list_holdings: positions with their quote data in the position's own
// currency and in the base currency, and the per-security cost-basis entry.

#include <optional>
#include <string>
#include <vector>

#include "agent/cursor/cursor.h"
#include "agent/tools/record.h"
#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::agent::dto {

struct CostBasisEntryDto {
  std::string ticker;
  vek::core::Decimal quantity;
  vek::core::Decimal cost_basis;
  std::optional<vek::core::Decimal> basis_reported;
  std::optional<vek::core::Decimal> computed_basis_at;

  friend bool operator==(const CostBasisEntryDto&, const CostBasisEntryDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "CostBasisEntryDto", "vek_agent::dto::CostBasisEntryDto",
      "Cost basis for one security: the ledger-derived running total\n(`cost_basis`), the broker-reported "
      "figure when available\n(`basis_reported`), and the historical value as of a specific date\n"
      "(`computed_basis_at`), independent of current holdings."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker);
    v.field("quantity", s.quantity);
    v.field("cost_basis", s.cost_basis);
    v.field("basis_reported", s.basis_reported);
    v.field("computed_basis_at", s.computed_basis_at);
  }
};

struct HoldingDto {
  std::string account_id;  // the alias
  std::optional<std::string> ticker;
  std::string security_id;
  std::string name;
  std::string currency;
  vek::core::Decimal quantity;
  vek::core::Decimal cost_basis;
  std::optional<vek::core::Decimal> cost_basis_base;
  std::optional<vek::core::Decimal> last_price;
  std::optional<vek::core::Decimal> market_value;
  std::optional<vek::core::Decimal> market_value_base;
  std::optional<vek::core::Decimal> day_change;
  std::optional<vek::core::Decimal> day_change_base;
  vek::core::Instant as_of{};
  std::optional<CostBasisEntryDto> lots;

  static constexpr record::RecordInfo kRecord{
      "HoldingDto", "vek_agent::dto::HoldingDto",
      "Holding data transfer object with optional quote data and, when\n`include_lots` was requested, its "
      "cost-basis detail.\n\n`quantity`, `cost_basis`, `last_price`, `market_value`, and `day_change`\nare "
      "in `currency` (the security's native currency, as traded). The\n`_base` siblings restate "
      "`cost_basis`/`market_value`/`day_change` in the\nportfolio's base currency (see "
      "`HoldingListDto::base_currency`) at the\nmost recent stored FX rate; a `None` `_base` field means the "
      "native\ncurrency has no stored rate yet."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("account_id", s.account_id);
    v.field("ticker", s.ticker);
    v.field("security_id", s.security_id);
    v.field("name", s.name);
    v.field("currency", s.currency, "ISO 4217 code the security trades in.");
    v.field("quantity", s.quantity);
    v.field("cost_basis", s.cost_basis);
    v.field("cost_basis_base", s.cost_basis_base);
    v.field("last_price", s.last_price);
    v.field("market_value", s.market_value);
    v.field("market_value_base", s.market_value_base);
    v.field("day_change", s.day_change);
    v.field("day_change_base", s.day_change_base);
    v.field("as_of", s.as_of);
    v.field("lots", s.lots,
            "Ledger-derived and broker-reported cost basis for this security,\npresent only when "
            "`include_lots` was requested.",
            record::Absent::Omit);
  }
};

struct HoldingListDto {
  std::vector<HoldingDto> holdings;
  std::string base_currency;
  cursor::PageMeta page;

  static constexpr record::RecordInfo kRecord{
      "HoldingListDto", "vek_agent::dto::HoldingListDto",
      "`list_holdings` tool output; see [`AccountListDto`] for why this envelope\nexists."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("holdings", s.holdings);
    v.field("base_currency", s.base_currency, "ISO 4217 code every `_base` holding field is expressed in.");
    v.field("page", s.page);
  }
};

}  // namespace vek::agent::dto
