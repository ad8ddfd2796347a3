#pragma once
// What get_performance measures over. For the portfolio and its accounts: the window's own
// value history, the series the Performance page reads (data/history/return_series.h:
// cash and dated positions included) with the rows its flows read, built from the stored
// tables as the window's snapshot reads them. For one security: its rows walked as the
// window walks a total (data/history/value_series.h) over every bar its history needs:
// positions sold out by today while they were held, its trades and the shares moved in or
// out as flows, and the time-weighted growth index they give, cash taking no part.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "agent/readonly/access.h"
#include "agent/readonly/fx.h"
#include "agent/reply.h"
#include "agent/writers.h"
#include "core/cost_basis.h"
#include "core/perf_flows.h"
#include "core/returns.h"

namespace vek::agent::tools {

struct PerformanceScope {
  enum class Kind { Portfolio, Account, Security };
  Kind kind = Kind::Portfolio;
  std::string id;  // the stored security id, or the first account's; empty for the portfolio
  std::vector<std::string> account_ids;                     // an account scope's, one or more
  vek::core::Currency currency = vek::core::Currency::USD;  // a security scope's security's
};

// How many of each security's newest bars the history reads on `today`: those from the
// first transaction or dated position on, as the window reads them (history_bar_limit).
AgentResult<uint32_t> history_bars(const readonly::ReadOnlyPool& pool, vek::core::Date today);

struct Reconstruction {
  std::vector<vek::core::ValuePoint> values;  // ascending, in the base currency
  std::vector<vek::core::DatedFlow> flows;    // ascending
  std::vector<vek::core::ValuePoint> growth;  // one point per value, starting at 1
  friend bool operator==(const Reconstruction&, const Reconstruction&) = default;
};

// The scope's holdings replayed over `bars` newest bars of every security. Blocks its
// thread on the read-only pool; nothing to value is no error.
AgentResult<Reconstruction> reconstruct_performance(const readonly::ReadOnlyPool& pool,
                                                    const PerformanceScope& scope,
                                                    const readonly::FxContext& fx, uint32_t bars);

// The window's value history in one base currency: the value history's series by name
// and the accounts that have them (the Performance page's table), each account's first
// activity, and the rows the window's flows read, all as the window's snapshot gives them.
struct PerformanceHistory {
  vek::core::performance::SeriesTable series;
  std::vector<std::pair<std::string, std::string>> accounts;
  vek::core::performance::FirstActivityDates first;
  std::vector<vek::core::performance::FlowRow> flow_rows;
  friend bool operator==(const PerformanceHistory&, const PerformanceHistory&) = default;
};

// The history in `base` over the stored rates on `today` (which dates the dated positions
// and how far back the bars are read). Kept by the read cache for the file's version and the
// day, and in the database through `keep` once worked out, under the file's change counts
// read before any of its inputs with the accounts, the dated positions and the day, so that
// a later start takes it from there while they all stay.
AgentResult<std::shared_ptr<const PerformanceHistory>> kept_performance_history(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base, vek::core::Date today,
    const KeepAnswerHook& keep = {});

// The part of that history the portfolio's own figures read: its series ("total",
// "__investment__"), the accounts that have series (without theirs), each account's first
// activity and the flows' rows, each as the whole history gives it. The whole history when
// it is at hand at the stamp (kept, or in the database); else built without valuing the
// accounts' series and kept by the read cache alone.
AgentResult<std::shared_ptr<const PerformanceHistory>> kept_portfolio_history(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base, vek::core::Date today);

// The whole ledger's cost-basis history (position_lots) in `base` over the stored rates,
// kept the same way while the ledger and the rates stay, and in the database under their
// change counts alone.
AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> kept_lots(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base, const KeepAnswerHook& keep = {});

// The cost-basis history of the accounts listed (one or more), summed from the changes of
// their positions that the whole ledger's lots above are summed from: kept with them, and
// for each set of accounts under the same stamp, so that a call reads no ledger and walks no
// lots while the ledger and the rates stay. Equal to the lots of those accounts' rows alone.
AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> kept_account_lots(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base, std::span<const std::string> account_ids);

// Each account's position in `base` as the whole ledger leaves it (position_costs): what a
// holding's cost was paid in the base. Worked out, kept and stored with kept_lots.
AgentResult<std::shared_ptr<const vek::core::cost_basis::PositionCosts>> kept_position_costs(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base, const KeepAnswerHook& keep = {});

// The points kept_lots has for the listed securities (and maybe others'): each security's
// basis follows its own transactions alone. The kept history once the whole ledger is at
// hand; before, those securities' rows read through their index, so that a call during
// the warm-up's whole-ledger read does not wait for it.
AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> lots_of_securities(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base,
    std::span<const vek::core::SecurityId> security_ids, const KeepAnswerHook& keep = {});
// The same of kept_position_costs: every position in the listed securities, maybe others.
AgentResult<std::shared_ptr<const vek::core::cost_basis::PositionCosts>> position_costs_of_securities(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base,
    std::span<const vek::core::SecurityId> security_ids, const KeepAnswerHook& keep = {});

// The accounts with the cash the window counts: one whose cash no balance states takes it
// from its own rows (core::ledger_cash), walked over the whole ledger the read cache holds.
// Kept by the read cache for the file's version, and in the database through `keep` under
// the ledger's and the securities' change counts and the list of the walked accounts with
// their cash currencies, so that a later start takes it while they all stay.
AgentResult<std::vector<vek::core::Account>> kept_accounts_with_cash(const readonly::ReadOnlyPool& pool,
                                                                     const KeepAnswerHook& keep = {});

// Whether the history in `base` on `today` is kept, by the read cache or in the database, at
// the stamp it would be built at now: else it is built from every bar.
AgentResult<bool> performance_history_kept(const readonly::ReadOnlyPool& pool, vek::core::Currency base,
                                           vek::core::Date today);

// Reads every stored security's bars as the portfolio's history reads them on `today`: the
// longest of its reads, and one that needs no ledger. Ends unkept between securities (or a
// few thousand rows) once `stop` says so.
AgentResult<Unit> warm_history_bars(const readonly::ReadOnlyPool& pool, vek::core::Date today,
                                    const std::function<bool()>& stop = {});

// Reads what the histories are built from into the read cache (holdings, the ledger,
// securities, every security's bars on `today`), for a security's call after a start that
// took the portfolio's history as kept.
AgentResult<Unit> warm_history_inputs(const readonly::ReadOnlyPool& pool, vek::core::Date today);

}  // namespace vek::agent::tools
