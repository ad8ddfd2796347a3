/*
 * Reads everything a snapshot needs by starting each read as its own asynchronous task and then
 * collecting the results. The bars are the one read that depends on another, waiting for the
 * securities list. Failures stay inside each result; the caller then picks or_empty to go on
 * without a value, or has unread_error word the failure for a person.
 */
#include "app/logic/services/workers/snapshot/inputs.h"

#include <future>

#include "data/repo/accounts.h"
#include "data/repo/fx_rates.h"
#include "data/repo/holdings.h"
#include "data/repo/notes.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/sector_profiles.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"

namespace vek::app::services::snapshot {

namespace {

template <class F>
auto start(F&& read) {
  // The async policy is needed: with the default one a read could be deferred until its get(), and
  // the reads would run one after another. These futures also wait on destruction, so the
  // references the lambdas capture stay valid even if a later step throws.
  return std::async(std::launch::async, std::forward<F>(read));
}

}  // namespace

SnapshotInputs load_snapshot_inputs(const data::SqliteRepository& repo, std::string_view benchmark_symbol,
                                    uint32_t benchmark_bar_limit, const BarsReader& read_bars) {
  namespace r = data::repo;
  const core::SecurityId benchmark = r::benchmark_series_id(benchmark_symbol);
  auto accounts = start([&] { return r::list_accounts(repo); });
  auto holdings = start([&] { return r::list_holdings(repo); });
  // Shared because it is read twice, by the bars task and by the result below.
  auto securities = start([&] { return r::list_securities(repo); }).share();
  // The longest read after the ledger's: it waits only for the list, not for the others.
  std::future<std::shared_ptr<const core::valuation::SeriesMap>> bars;
  if (read_bars)
    bars = start([&] {
      // A failed list becomes an empty span, so the reader still runs. The span points into the
      // shared result, which outlives the task.
      const auto& listed = securities.get();
      return read_bars(listed ? std::span<const core::Security>(*listed) : std::span<const core::Security>());
    });
  auto quotes = start([&] { return r::list_live_quotes(repo); });
  auto transactions = start([&] { return r::whole_ledger(repo); });
  auto sector_profiles = start([&] { return r::load_sector_profiles(repo); });
  auto tags = start([&] { return r::list_tags(repo); });
  auto memberships = start([&] { return r::list_security_tag_memberships(repo); });
  auto benchmark_bars = start([&] { return r::load_recent_prices(repo, benchmark, benchmark_bar_limit); });
  auto notes = start([&] { return r::list_user_events(repo); });
  auto agent_notes = start([&] { return r::agent_note_provenance(repo); });
  auto fx_rates = start([&] { return r::load_fx_rates_since(repo, std::nullopt); });
  auto holding_snapshots = start([&] { return r::list_holding_snapshots(repo); });
  // Waiting in this fixed order costs nothing extra, since all the tasks are already running. The
  // securities are copied out of the shared future; the others are moved.
  return SnapshotInputs{accounts.get(),
                        holdings.get(),
                        securities.get(),
                        quotes.get(),
                        transactions.get(),
                        sector_profiles.get(),
                        tags.get(),
                        memberships.get(),
                        benchmark_bars.get(),
                        notes.get(),
                        agent_notes.get(),
                        fx_rates.get(),
                        holding_snapshots.get(),
                        bars.valid() ? bars.get() : nullptr};
}

std::shared_ptr<const data::repo::Ledger> or_empty(Input<std::shared_ptr<const data::repo::Ledger>>&& input) {
  // A read can succeed and still hold a null pointer; that too becomes the shared empty ledger, so
  // the caller can dereference the result.
  if (input.ok() && *input) return std::move(input).value();
  static const auto empty = std::make_shared<const data::repo::Ledger>();
  return empty;
}

data::history::SnapshotBuildError unread_error(std::string_view what, const data::stored::Error& error) {
  std::string plain = "The " + std::string(what) + " could not be read";
  // The first match words the sentence, so a held database is named even when the error is also an
  // SQL one. For "quotes" and a plain SQL error the result is "The quotes could not be read from
  // the database."
  if (error.held_elsewhere())
    plain += ": another program holds the database";
  else if (error.kind == data::stored::Error::Kind::Sql)
    plain += " from the database";
  else if (!error.row.empty())
    plain += ": the " + error.row + " holds a value Vek cannot read";
  else
    plain += ": a stored value is in a form Vek cannot read";
  // The plain sentence goes to the toast; the repository's own text is the detail beside it.
  return {plain + ".", error.fmt()};
}

}  // namespace vek::app::services::snapshot
