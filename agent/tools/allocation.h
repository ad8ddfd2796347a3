#pragma once
// One allocation breakdown of the user's holdings for get_portfolio: weights and
// base-currency values by security, account, asset class, sector or region. Every
// dimension reads its tables afresh; its failure is its own.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "agent/dto/portfolio.h"
#include "agent/readonly/access.h"
#include "agent/readonly/fx.h"
#include "agent/reply.h"
#include "agent/writers.h"
#include "core/allocation.h"
#include "core/records.h"

namespace vek::agent::tools {

// What the portfolio tools read: the read-only pool, the folder whose settings name the
// base currency, the wall clock that stamps their answers, and where what they work out
// from the whole ledger and every bar is kept across starts.
struct PortfolioSource {
  readonly::ReadOnlyPool pool;
  std::filesystem::path config_folder;
  std::function<vek::core::Instant()> now;
  KeepAnswerHook keep;  // empty: nothing is kept across starts
};

// Holdings, securities, accounts (with the cash the window counts), live quotes and exchange
// rates, read in that order, with the securities and the quotes' last prices indexed by
// security id.
struct PortfolioBook {
  std::vector<vek::core::Account> accounts;
  std::vector<vek::core::Holding> holdings;
  std::vector<vek::core::Security> securities;
  std::vector<vek::core::Quote> quotes;
  readonly::FxContext fx;
  vek::core::allocation::SecurityMap securities_by_id;
  std::unordered_map<vek::core::SecurityId, const vek::core::Quote*> quotes_by_id;
};
AgentResult<PortfolioBook> load_book(const PortfolioSource& source);

// The error of a sum or product beyond the decimal range, naming what could not be
// computed.
AgentError value_out_of_range(std::string_view what);

// An amount in `from` in the base currency: unchanged for the same currency, none without
// a rate; throws core::checked::Overflow beyond the decimal range.
std::optional<vek::core::Decimal> in_base(const readonly::FxContext& fx, const vek::core::Decimal& amount,
                                          vek::core::Currency from);

// What no stored rate brings into the base currency, valued as the window values it: the
// currencies of the amounts held in the accounts named (every account when none is named)
// that do not convert, in table order, and whether any amount does.
struct Convertible {
  std::vector<vek::core::Currency> left_out;
  bool any = false;
};
Convertible convertible(const PortfolioBook& book, std::span<const std::string> account_ids = {});
// Why their figures are unknown, not zero, in the window's words ("No USD→JPY rate stored
// yet; figures show once rates arrive"): none while anything converts.
std::optional<std::string> values_unknown(const PortfolioBook& book,
                                          std::span<const std::string> account_ids = {});
// The codes of `left_out`, for the answers' `fx_missing`.
std::vector<std::string> currency_codes(std::span<const vek::core::Currency> currencies);

// Each account's name by its id as the window shows it (tells alike accounts apart),
// digit runs masked.
std::map<std::string, std::string> account_names(std::span<const vek::core::Account> accounts);

// A region label's key: trimmed, lower-cased, each character other than an ASCII letter or
// digit written as "_".
std::string region_slug(std::string_view label);

// Blocks its thread on the read-only pool. Every position is valued and placed as the
// window's allocation values and places it (core::allocation): a cash-like holding at its
// cost and the accounts' cash above zero in Cash; the asset classes take every converted
// position, the other dimensions those above zero; regions follow the user's
// classification rules, then the built-in data. An unknown dimension (compared exactly), a
// zero total or a value beyond the decimal range fails this dimension alone. While nothing
// held converts into the base currency it has no slice and says why in `values_unknown`;
// amounts that do not convert are in no slice, their currencies named in `fx_missing`, and
// holdings without a quote are in none, their tickers named in `unpriced`.
AgentResult<dto::AllocationDto> compute_allocation(const PortfolioSource& source, std::string_view dimension);

}  // namespace vek::agent::tools
