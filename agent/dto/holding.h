/*
 * Describes positions at two scopes: a HoldingDto is one account's position, while the
 * CostBasisEntryDto it may carry in `lots` covers the same security over all accounts.
 * HoldingListDto wraps a page of them and names the base currency for the `_base` fields. One
 * holding can involve three currencies, that of its price, that of its cost and the base, so an
 * amount has to be read with the code that belongs to it. Empty optionals mean unknown or not
 * applicable, which is not the same as zero.
 */
#pragma once
// The records of list_holdings: positions with their quote data in the position's own
// currency and in the base currency, and the per-security cost-basis entry.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/cursor/cursor.h"
#include "agent/tools/record.h"
#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::agent::dto {

// How `cost_basis_base` came into the base currency, in core::CostRate's order.
inline constexpr std::array<std::string_view, 4> kCostRateWords = {"trade_date", "earliest_rate", "today",
                                                                   "as_of"};

struct CostBasisEntryDto {
  std::string ticker;
  vek::core::Decimal quantity;
  // Filled and emptied together with `currency`. Holdings that cost 1000 USD in one account and
  // 800 EUR in another leave both empty, while `cost_basis_base` can still give the sum once each
  // cost is converted.
  std::optional<vek::core::Decimal> cost_basis;
  // Has its own currency field, as brokers may report in another currency than the stored costs
  // are in; one of the two sums can be present without the other.
  std::optional<vek::core::Decimal> basis_reported;
  std::optional<std::string> currency;
  std::optional<std::string> basis_reported_currency;
  std::optional<vek::core::Decimal> cost_basis_base;
  // Can differ from `cost_basis_base` though both are in the base currency: this one comes from
  // the ledger's lots, the other takes the broker's basis first where there is one.
  std::optional<vek::core::Decimal> computed_basis_at;
  std::string base_currency;

  // Compares member by member, so a member added later is taken in without a change here. Its type
  // needs an operator== too, or this one becomes deleted.
  friend bool operator==(const CostBasisEntryDto&, const CostBasisEntryDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "CostBasisEntryDto", "vek_agent::dto::CostBasisEntryDto",
      "Cost basis of one security over its holdings in every account, whatever\n"
      "`account_id` or `tag` the call named, so each holding of the security\n"
      "carries the same entry."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker, "The security's ticker, else its id.");
    v.field("quantity", s.quantity, "The quantity held across all accounts.");
    v.field("cost_basis", s.cost_basis,
            "The stored cost bases of those holdings added up, in `currency`\n"
            "without conversion; null when they are in more than one currency (amounts in\n"
            "two add up to no figure: `cost_basis_base` is their sum as paid).");
    v.field("basis_reported", s.basis_reported,
            "The brokers' reported cost bases of those holdings added up, in\n"
            "`basis_reported_currency`; null when none reports one or they are in more\n"
            "than one currency.");
    v.field("currency", s.currency, "ISO 4217 code `cost_basis` is in: the holdings' own; null with it.");
    v.field("basis_reported_currency", s.basis_reported_currency,
            "ISO 4217 code `basis_reported` is in; null with it.");
    v.field("cost_basis_base", s.cost_basis_base,
            "The position's Cost as the security's page shows it, in `base_currency`:\n"
            "each holding's `cost_basis_base` (the broker's basis when reported, else the\n"
            "stored cost, each lot at its trade date's rate) added up; null when some\n"
            "holding's cost has no rate, no share has a known cost, or the security is\n"
            "cash-like.");
    v.field("computed_basis_at", s.computed_basis_at,
            "The cost basis the ledger's lots give today across all accounts, in\n"
            "`base_currency`: each lot at its trade date's rate, what was paid; null\n"
            "when the ledger gives none.");
    v.field("base_currency", s.base_currency,
            "ISO 4217 code `cost_basis_base` and `computed_basis_at` are in.");
  }
};

struct HoldingDto {
  std::string account_id;  // the alias
  // Can be empty, unlike `security_id`, so the id is the one to match holdings by. A security
  // without a ticker also gets no `lots`.
  std::optional<std::string> ticker;
  std::string security_id;
  std::string name;
  std::string currency;
  vek::core::Decimal quantity;
  std::optional<vek::core::Decimal> cost_basis;
  // Check this against `currency` before setting cost against value: a `market_value` of 1200 USD
  // less a `cost_basis` of 900 GBP is no gain. The `_base` pair shares one currency and can be
  // subtracted.
  std::optional<std::string> cost_currency;
  std::optional<vek::core::Decimal> cost_basis_base;
  // Goes with `cost_basis_base`, both set or both empty. Unlike that field it is left out of the
  // answer when empty, not sent as null.
  std::optional<record::OneOf<kCostRateWords>> cost_basis_base_rate;
  // With a `quantity` of 100 and 30 here, `cost_basis` pays for 70 shares, so a cost per share
  // divides by 70. Dividing by 100 would understate it.
  std::optional<vek::core::Decimal> shares_without_basis;
  std::optional<vek::core::Decimal> last_price;
  std::optional<vek::core::Decimal> market_value;
  // Can be empty while `market_value` is filled, when no FX rate is stored. A total over holdings
  // that skips such a position is too low, not complete.
  std::optional<vek::core::Decimal> market_value_base;
  // Zero is a flat day and empty is an unknown move, so the two must not be folded together.
  std::optional<vek::core::Decimal> day_change;
  std::optional<vek::core::Decimal> day_change_base;
  vek::core::Instant as_of{};
  // The holdings of one security repeat the same entry, so it must not be added up over the list.
  // With 40 shares in one account and 60 in another, both holdings carry an entry with a
  // `quantity` of 100.
  std::optional<CostBasisEntryDto> lots;

  static constexpr record::RecordInfo kRecord{
      "HoldingDto", "vek_agent::dto::HoldingDto",
      "Holding data transfer object with optional quote data and, when\n`include_lots` was requested, its "
      "cost-basis detail.\n\n`last_price`, `market_value`, and `day_change` are in `currency` (the\n"
      "security's native currency, as traded); `cost_basis` in `cost_currency`. The\n`_base` siblings "
      "restate "
      "`cost_basis`/`market_value`/`day_change` in the\nportfolio's base currency (see "
      "`HoldingListDto::base_currency`): the cost at\nits lots' trade-date rates, the others at the most "
      "recent stored FX rate;\na `None` `_base` field means the native currency has no stored rate yet (or, "
      "for\n"
      "the cost, that no share has a known cost). A "
      "cash-like\nholding (a money-market fund) is cash, as the portfolio's totals count it:\nits "
      "`market_value` is its cost, in the cost's currency, with no `day_change`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("account_id", s.account_id);
    v.field("ticker", s.ticker);
    v.field("security_id", s.security_id);
    v.field("name", s.name);
    v.field("currency", s.currency, "ISO 4217 code the security trades in.");
    v.field("quantity", s.quantity);
    v.field("cost_basis", s.cost_basis,
            "The holding's cost, the Holdings page's: the broker's reported basis when it reports\n"
            "one, else the ledger's (`lots` gives both apart), in `cost_currency`. Null when no\n"
            "share has a known cost (all of `quantity` is `shares_without_basis`), as the page\n"
            "shows \"No cost basis\".");
    v.field("cost_currency", s.cost_currency,
            "ISO 4217 code `cost_basis` is in: the currency it was paid in, which need not be\n"
            "`currency` (a share priced in pence bought in pounds, a cost a broker reports in\n"
            "the account's currency). Null with `cost_basis`.");
    v.field("cost_basis_base", s.cost_basis_base,
            "`cost_basis` in the base currency as paid: each lot at its trade date's rate (the\n"
            "nearest earlier stored one); null without any rate, and with `cost_basis`. `market_value_base` "
            "is at the\n"
            "latest rate, so the gain between them takes in the currency's move.");
    v.field("cost_basis_base_rate", s.cost_basis_base_rate,
            "How `cost_basis_base` was converted: `trade_date` (each lot at its trade date's rate, or\n"
            "no conversion), `earliest_rate` (so, but some lot predates every stored rate and is at\n"
            "the earliest), `as_of` (no transactions give its trade dates: at the rate of its `as_of` day,\n"
            "the date its statement or dated position gives), `today` (so, but no stored rate\n"
            "reaches back to that day: at the latest rate).\n"
            "Absent with `cost_basis_base`.",
            record::Absent::Omit);
    v.field("shares_without_basis", s.shares_without_basis,
            "Of `quantity`, the shares whose cost is not known (moved in without one); `cost_basis` is the "
            "other shares' alone. Absent when every share has its cost.");
    v.field("last_price", s.last_price,
            "The latest stored price; null without a quote or at a price of zero or\nbelow, which Vek "
            "takes for no price (the window shows none, values the\nholding at nothing and leaves it out of "
            "the gain), and then `market_value`\nand `day_change` are null too.");
    v.field("market_value", s.market_value);
    v.field("market_value_base", s.market_value_base);
    v.field("day_change", s.day_change,
            "The day's move of the holding; null when the quote states no move: a zero\nchange without a "
            "previous close (a statement's price, an account's dated\nvalue) is no move, not a flat day.");
    v.field("day_change_base", s.day_change_base);
    v.field("as_of", s.as_of);
    v.field("lots", s.lots,
            "The cost basis of this holding's security across all accounts (not\n"
            "this holding's alone), present only when `include_lots` was requested\n"
            "and the security has a ticker.",
            record::Absent::Omit);
  }
};

struct HoldingListDto {
  std::vector<HoldingDto> holdings;
  // Required even when the page has no holdings; the `_base` fields carry no currency code of
  // their own and depend on it.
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
