/*
 * Describes each record once, in a static `fields` template that hands a visitor the name, the
 * member and often a text about it. `Self` is deduced, so the one template serves const and
 * mutable records alike. Amounts stay `Decimal` here, and a null one means the figure is unknown
 * or has no meaning, with a text field beside some of them to say why. PortfolioDto gathers the
 * other records and states once more, for the whole answer, the currency and the currencies left
 * out.
 */
#pragma once
// The records of get_portfolio: totals, accounts, allocation breakdowns and the snapshot
// that carries them with one outcome per part.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/dto/tag.h"
#include "agent/selectors/section_status.h"
#include "agent/tools/record.h"
#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::agent::dto {

// The description of `AccountDto::tracking` spells both words out by hand, so a change here needs
// the same change there.
inline constexpr std::array<std::string_view, 2> kTrackingWords = {"ledger", "snapshot"};
// The size is written out: a seventh word without raising it does not compile, while dropping one
// without lowering it leaves an empty word at the end. The record text of AllocationSliceDto lists
// the same six.
inline constexpr std::array<std::string_view, 6> kAllocationDimensionWords = {
    "security", "account", "asset_class", "sector", "region", "currency"};

// The two reason fields differ in reach: `values_unknown` explains a null in every amount,
// `cash_unknown` in `cash` alone, so the other totals can stand while `cash` is null.
struct PortfolioSummaryDto {
  // Null while `values_unknown` says why: an amount no rate converts is unknown, not zero.
  std::optional<vek::core::Decimal> total_value;
  // Can be null while `total_value` is known, since a statement price gives a value but no move; a
  // zero would claim a flat day.
  std::optional<vek::core::Decimal> day_change;
  // Measured against the value before the move: holdings now worth 1015 after a move of 15 were
  // worth 1000, which gives 1.5 and not 0.015. With a prior value of zero there is nothing to
  // divide by, hence the null.
  std::optional<vek::core::Decimal> day_change_pct;
  std::optional<vek::core::Decimal> cash;
  // Leaves out cash-like holdings, so `total_value` less this is not `unrealized_gain`. With 500
  // of cash and priced holdings worth 1000 that cost 800, the total is 1500 and the gain 200, not
  // 700.
  std::optional<vek::core::Decimal> cost_basis;
  std::optional<vek::core::Decimal> unrealized_gain;
  uint64_t unpriced_holdings = 0;
  std::string base_currency;
  // Marks a partial gap: the totals still stand for the currencies that do convert. When none
  // converts, `values_unknown` takes over and the amounts are null.
  std::vector<std::string> fx_missing;
  std::optional<std::string> values_unknown;
  std::optional<std::string> cash_unknown;
  vek::core::Instant as_of{};

  // Both names are plain strings, and the qualified one begins `vek_agent::dto`, unlike this
  // namespace, so renaming the struct changes neither. The line breaks inside the text are part of
  // its value.
  static constexpr record::RecordInfo kRecord{
      "PortfolioSummaryDto", "vek_agent::dto::PortfolioSummaryDto",
      "Portfolio totals data transfer object. Every amount is formatted at the\nedge as a Decimal string in "
      "`base_currency`; `day_change_pct` is in percent\n(1.5 == 1.5%), as every `_pct` field an agent "
      "reads."};
  // A member added to the struct but not given a call here still compiles, yet no visitor sees it.
  // The calls also fix the order in which a visitor meets the fields.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("total_value", s.total_value, "The Overview's Total Value.");
    v.field("day_change", s.day_change,
            "The day's move of what is held; null while something priced is held and\nnone of it has a "
            "day's move (statement prices alone), as the Overview\nshows none. The Overview's Day Change.");
    v.field(
        "day_change_pct", s.day_change_pct,
        "`day_change` in percent of the value before it (1.5 == 1.5%), the Overview's\nDay Change % at its "
        "two places; null "
        "with `day_change`, and while nothing was worth anything\nbefore today's move.");
    v.field("cash", s.cash,
            "The accounts' cash and the cash-like holdings (money-market funds) at their cost, the\n"
            "Overview's Cash Holdings. Null while `cash_unknown` or `values_unknown` says why.");
    v.field("cost_basis", s.cost_basis,
            "What was paid for the priced holdings that are not cash-like, each lot at its trade\n"
            "date's rate (a holding with no transactions behind it at the latest rate); a holding\n"
            "the broker reports a basis for at that basis. The Overview's Cost Basis.");
    v.field("unrealized_gain", s.unrealized_gain,
            "Those holdings' value at the latest rate less `cost_basis`, shares of no known cost\n"
            "left out of both: it takes in the currencies' moves. The Overview's Unrealized G/L.");
    v.field("unpriced_holdings", s.unpriced_holdings,
            "Holdings without a price above zero: no value, and their cost is in neither\n"
            "`cost_basis` nor `unrealized_gain`.");
    v.field("base_currency", s.base_currency, "ISO 4217 code every amount above is denominated in.");
    v.field("fx_missing", s.fx_missing,
            "Held currencies with no stored FX rate against `base_currency`; the\ntotals above exclude them "
            "rather than reporting a false 1:1 value.");
    // `Omit` goes with the "present while" rule: the field's presence is itself the signal,
    // whereas the amounts above stay in the record as nulls.
    v.field("values_unknown", s.values_unknown,
            "Present while nothing held converts into `base_currency`: then every\namount above is null, "
            "unknown rather than zero, and this says why (the\nwindow's words).",
            record::Absent::Omit);
    v.field("cash_unknown", s.cash_unknown,
            "Present while cash is held that no rate converts into `base_currency` and\nnone "
            "that does: then `cash` is null, unknown rather than zero, and this says\nwhy (the "
            "window's words).",
            record::Absent::Omit);
    v.field("as_of", s.as_of);
  }
};

struct AccountDto {
  std::string id;  // the alias
  std::string name;
  std::string institution;
  std::string account_type;
  std::optional<std::string> number_mask;
  // In the account's own `cash_currency`, not the portfolio's base currency, so the balances of
  // two accounts can't be added without converting them first.
  vek::core::Decimal cash_balance;
  std::string cash_currency;
  vek::core::Instant created_at{};
  // The word alone does not put an account in `excluded_from_return`: a snapshot account is listed
  // there once it has at least one snapshot row.
  record::OneOf<kTrackingWords> tracking;

  static constexpr record::RecordInfo kRecord{"AccountDto", "vek_agent::dto::AccountDto",
                                              "Account data transfer object."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id);
    v.field("name", s.name);
    v.field("institution", s.institution);
    v.field("account_type", s.account_type);
    v.field("number_mask", s.number_mask,
            "Masked account-number reference like `****1234`, when the account\ncarries one. The full number "
            "never crosses the MCP boundary.");
    v.field("cash_balance", s.cash_balance);
    v.field("cash_currency", s.cash_currency);
    v.field("created_at", s.created_at);
    v.field("tracking", s.tracking,
            "`\"ledger\"` (transactions drive positions, cost basis, and return) or\n`\"snapshot\"` (dated "
            "position snapshots drive value; no time-weighted\nreturn \u2014 see "
            "[`PortfolioDto::excluded_from_return`]).");
  }
};

struct AllocationSliceDto {
  std::string key;
  std::string label;
  // Rounded as a set, not slice by slice. Three equal slices at 33.3 would reach only 99.9, so one
  // of them has to carry 33.4; recomputing a single weight on its own can break the sum.
  vek::core::Decimal weight_pct;
  vek::core::Decimal value;

  friend bool operator==(const AllocationSliceDto&, const AllocationSliceDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "AllocationSliceDto", "vek_agent::dto::AllocationSliceDto",
      "One slice of an allocation breakdown under some dimension (security,\naccount, asset_class, sector, "
      "region, currency); `value` in the answer's `base_currency` at its decimal places, as\nthe app writes "
      "it: the "
      "slices' values add up to their total as written."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("key", s.key);
    v.field("label", s.label);
    v.field("weight_pct", s.weight_pct,
            "Share of the total in percent (12.5 == one eighth), at one place as the\n"
            "Allocation page writes its weights: shared so the slices add up to their whole\n"
            "(100.0), each cut toward zero when a slice is below zero.");
    v.field("value", s.value);
  }
};

// `fx_missing` holds currency codes and `unpriced` holds tickers, and what either names is in no
// slice. The weights therefore share out only what could be valued: with holdings of 300 and 100
// and a third without a price, the slices read 75.0 and 25.0.
struct AllocationDto {
  record::OneOf<kAllocationDimensionWords> dimension;
  std::vector<AllocationSliceDto> slices;
  std::string base_currency;
  std::vector<std::string> fx_missing;
  std::vector<std::string> unpriced;
  // Tells a breakdown that is empty because nothing converts from one that is empty for another
  // reason, which `slices` alone can't show.
  std::optional<std::string> values_unknown;
  vek::core::Instant as_of{};

  static constexpr record::RecordInfo kRecord{
      "AllocationDto", "vek_agent::dto::AllocationDto",
      "Full allocation breakdown for one dimension. Every slice's `value` is in\n`base_currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("dimension", s.dimension);
    v.field("slices", s.slices);
    v.field("base_currency", s.base_currency, "ISO 4217 code every slice's `value` is denominated in.");
    v.field("fx_missing", s.fx_missing,
            "Held currencies with no stored FX rate against `base_currency`; their\namounts are in no slice "
            "rather than counted as zero.");
    v.field("unpriced", s.unpriced,
            "Tickers of held securities with no price yet (a new symbol not yet\nquoted): their value "
            "is unknown, so they are in no slice rather than\ncounted as zero, as on the Allocation page.");
    v.field(
        "values_unknown", s.values_unknown,
        "Present while nothing held converts into `base_currency`: then there is\nno slice, and this says "
        "why (the window's words). The values are unknown,\nnot zero.",
        record::Absent::Omit);
    v.field("as_of", s.as_of);
  }
};

struct AccountSummaryRef {
  std::string id;  // the alias
  std::string label;

  friend bool operator==(const AccountSummaryRef&, const AccountSummaryRef&) = default;

  static constexpr record::RecordInfo kRecord{
      "AccountSummaryRef", "vek_agent::dto::AccountSummaryRef",
      "Minimal `(id, label)` reference to an account, used where a full\n[`AccountDto`] is not needed."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id);
    v.field("label", s.label);
  }
};

struct PortfolioDto {
  std::optional<PortfolioSummaryDto> summary;
  // Unset means the caller did not ask for the part, and `Omit` then keeps it out of the answer. A
  // list that is set but empty says the part was served and held nothing, so the two must not be
  // swapped when filling the record.
  std::optional<std::vector<AccountDto>> accounts;
  std::optional<std::vector<TagDto>> tags;
  // Not optional, unlike the parts above: with no dimension requested it is simply an empty list,
  // and `include` shows what was asked for.
  std::vector<AllocationDto> allocation;
  // The summary and each allocation carry a `base_currency` too. Code that fills the record must
  // give them all the same code, since this one speaks for every aggregate in the answer.
  std::string base_currency;
  std::vector<std::string> fx_missing;
  std::vector<AccountSummaryRef> excluded_from_return;
  // Finer than the members above: a request for the sector and region breakdowns gets two entries,
  // `allocation:sector` and `allocation:region`, though both land in `allocation`.
  std::vector<selectors::SectionStatusDto> include;
  vek::core::Instant as_of{};

  static constexpr record::RecordInfo kRecord{
      "PortfolioDto", "vek_agent::dto::PortfolioDto",
      "`get_portfolio` output. Parts the caller did not request are absent;\n`include` reports what was "
      "served, including one entry per requested\nallocation dimension (`allocation:sector`)."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("summary", s.summary, "", record::Absent::Omit);
    v.field("accounts", s.accounts, "", record::Absent::Omit);
    v.field("tags", s.tags, "", record::Absent::Omit);
    v.field("allocation", s.allocation, "One entry per requested allocation dimension, in request order.");
    v.field(
        "base_currency", s.base_currency,
        "ISO 4217 code every aggregate figure in this response (`summary`,\n`allocation` slice values) is "
        "denominated in.");
    v.field("fx_missing", s.fx_missing,
            "Held currencies with no stored FX rate against `base_currency`, so\n`summary` and `allocation` "
            "under-report by excluding them. Empty\nwhen every held currency converts.");
    v.field("excluded_from_return", s.excluded_from_return,
            "Snapshot-tracked accounts (`AccountDto::tracking == \"snapshot\"`)\ncarrying at least one "
            "snapshot row. They contribute to `summary` and\n`allocation` but have no ledger, so a "
            "time-weighted return over them\nhas no meaning; `get_performance` excludes them from any "
            "portfolio-\nor account-scoped TWR. Empty when the portfolio has none.");
    v.field("include", s.include, "Per-part outcome.");
    v.field("as_of", s.as_of);
  }
};

}  // namespace vek::agent::dto
