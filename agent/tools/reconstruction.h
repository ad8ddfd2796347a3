#pragma once
// The scope's valuation history, rebuilt from what is stored: today's holdings replayed
// back through every transaction over the newest 2,000 bars of every security, with the
// buys and sells between valuation days as flows and the time-weighted growth index they
// give. Cash takes no part.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "agent/readonly/access.h"
#include "agent/readonly/fx.h"
#include "agent/reply.h"
#include "agent/writers.h"
#include "core/cost_basis.h"
#include "core/returns.h"

namespace vek::agent::tools {

struct PerformanceScope {
  enum class Kind { Portfolio, Account, Security };
  Kind kind = Kind::Portfolio;
  std::string id;  // the stored account or security id; empty for the portfolio
};

// The most bars of one security the reconstruction reads, newest first.
inline constexpr uint32_t kBarsPerSecurity = 2000;

struct Reconstruction {
  std::vector<vek::core::ValuePoint> values;  // ascending, in the base currency
  std::vector<vek::core::DatedFlow> flows;    // ascending
  std::vector<vek::core::ValuePoint> growth;  // one point per value, starting at 1
  // Worked out beside the portfolio's kept history only, so that its money-weighted rate
  // need not read the ledger: the whole ledger's transfers as flows (transfer_flows). None:
  // the views work them out themselves.
  std::optional<std::vector<vek::core::DatedFlow>> transfers;
  friend bool operator==(const Reconstruction&, const Reconstruction&) = default;
};

// Each transfer of the ledger on its day's start, money in negative, in `base` over the
// rates, in time order; a transfer without a rate or a day start is left out.
std::vector<vek::core::DatedFlow> transfer_flows(std::span<const vek::core::Transaction> ledger,
                                                 const vek::core::FxRates& rates, vek::core::Currency base);

// Blocks its thread on the read-only pool; nothing to value is no error.
AgentResult<Reconstruction> reconstruct_performance(const readonly::ReadOnlyPool& pool,
                                                    const PerformanceScope& scope,
                                                    const readonly::FxContext& fx);

// The same in `base` over the stored rates. The portfolio's is kept by the read cache,
// and taken again after a commit that changed none of what it is built from (a quote,
// say), so the calls after the first take it as it is. It is also kept in the database
// through `keep` once worked out, under the file's change stamp read before any of its
// inputs, and a later start takes it from there while the stamp is the same.
AgentResult<std::shared_ptr<const Reconstruction>> kept_performance(const readonly::ReadOnlyPool& pool,
                                                                    const PerformanceScope& scope,
                                                                    vek::core::Currency base,
                                                                    const KeepAnswerHook& keep = {});

// The whole ledger's cost-basis history (position_lots) in `base` over the stored rates,
// kept the same way while the ledger and the rates stay, and in the database under their
// change counts alone.
AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> kept_lots(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base, const KeepAnswerHook& keep = {});

// The points kept_lots has for the listed securities (and maybe others'): each security's
// basis follows its own transactions alone. The kept history once the whole ledger is at
// hand; before, those securities' rows read through their index, so that a call during
// the warm-up's whole-ledger read does not wait for it.
AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> lots_of_securities(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base,
    std::span<const vek::core::SecurityId> security_ids, const KeepAnswerHook& keep = {});

// The accounts with the cash the window counts: one whose cash no balance states takes it
// from its own rows (core::ledger_cash), walked over the whole ledger the read cache holds.
// Kept by the read cache for the file's version, and in the database through `keep` under
// the ledger's and the securities' change counts and the list of the walked accounts with
// their cash currencies, so that a later start takes it while they all stay.
AgentResult<std::vector<vek::core::Account>> kept_accounts_with_cash(const readonly::ReadOnlyPool& pool,
                                                                     const KeepAnswerHook& keep = {});

// Reads what the portfolio's history is built from into the read cache (holdings, the
// ledger, securities, every security's bars), for the calls of other scopes after a start
// that took the history as kept.
AgentResult<Unit> warm_history_inputs(const readonly::ReadOnlyPool& pool);

}  // namespace vek::agent::tools
