/*
 * Answers market and ledger questions over the agent's read-only pool. The queries make a
 * repository for the call, run either a shared repository query or a statement of their own, and
 * turn storage failures into agent errors. The limited ledger reads run newest first by trade date
 * and then id, and that pair is also the position from which ledger_stretch goes on. Kept bars and
 * the whole ledger are handed out as shared const data, so a caller must copy them before changing
 * anything.
 */
#include "agent/readonly/market.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "data/repo/overviews.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/prices.h"
#include "data/repo/query_builder.h"
#include "data/repo/quotes.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/repo/transaction_listing.h"
#include "data/repo/transactions.h"

namespace vek::agent::readonly {

namespace {

namespace repo = vek::data::repo;

// A bound at most the signed 64-bit range SQLite binds.
int64_t bound_of(uint64_t n) {
  // The cap comes before the cast: the largest unsigned value cast directly would become -1, and
  // SQLite reads a negative LIMIT as no limit and a negative OFFSET as zero.
  return static_cast<int64_t>(std::min<uint64_t>(n, std::numeric_limits<int64_t>::max()));
}

// " AND (t.trade_date, t.id) {op} (?, ?)": the ledger's order, read along its indexes.
void push_key_bound(repo::QueryBuilder& q, std::string_view op,
                    const std::pair<std::string, std::string>& key) {
  // Compares date and id as one pair. With < and the key (2024-03-05, b), the rows (2024-03-05, a)
  // and (2024-03-04, z) pass and (2024-03-05, c) does not. The operator becomes part of the SQL
  // text, so callers must pass a fixed one; the key's values are bound.
  q.push(" AND (t.trade_date, t.id) ").push(op).push(" (").push_bind(key.first).push(", ");
  q.push_bind(key.second).push(")");
}

}  // namespace

ReadResult<std::vector<Filing>> list_filings(const ReadOnlyPool& pool, std::string_view symbol) {
  auto r = repository_over(pool);
  return to_agent(repo::list_filings(r, symbol));
}

ReadResult<std::vector<vek::core::FundamentalPeriod>> fundamental_periods(const ReadOnlyPool& pool,
                                                                          std::string_view symbol,
                                                                          vek::core::PeriodFreq freq) {
  auto r = repository_over(pool);
  return to_agent(repo::list_fundamental_periods(r, symbol, freq));
}

// Annual periods come first and quarterly ones after them, with no sorting across the two. If
// either read fails the whole call fails, so a caller never takes one half for everything.
ReadResult<std::vector<vek::core::FundamentalPeriod>> all_fundamental_periods(const ReadOnlyPool& pool,
                                                                              std::string_view symbol) {
  VEK_TRY(auto periods, fundamental_periods(pool, symbol, vek::core::PeriodFreq::Annual));
  VEK_TRY(auto quarterly, fundamental_periods(pool, symbol, vek::core::PeriodFreq::Quarterly));
  periods.insert(periods.end(), std::make_move_iterator(quarterly.begin()),
                 std::make_move_iterator(quarterly.end()));
  return periods;
}

ReadResult<std::vector<vek::core::PriceBar>> price_bars(const ReadOnlyPool& pool,
                                                        std::string_view security_id, uint32_t limit) {
  auto r = repository_over(pool);
  return to_agent(repo::load_recent_prices(r, vek::core::SecurityId(std::string(security_id)), limit));
}

// Keeps the result of price_bars in the read cache. The builder already answers with agent errors,
// so the result does not go through to_agent again.
ReadResult<std::shared_ptr<const std::vector<vek::core::PriceBar>>> kept_price_bars(
    const ReadOnlyPool& pool, std::string_view security_id, uint32_t limit) {
  auto r = repository_over(pool);
  // The limit is part of the key because the same security read at another limit is another list.
  // It stands before the id: its digits end at the colon, so no id can make two different requests
  // share a key.
  return r.read_cache().get<std::vector<vek::core::PriceBar>>(
      "agent_bars:" + std::to_string(limit) + ":" + std::string(security_id),
      [&]() -> ReadResult<std::vector<vek::core::PriceBar>> {
        VEK_TRY(auto bars, price_bars(pool, security_id, limit));
        // Sorted oldest first before the list is kept, so its readers need not sort it; bars of
        // equal time keep the order in which they were read.
        std::stable_sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.ts < b.ts; });
        return bars;
      });
}

ReadResult<std::vector<vek::core::Quote>> list_live_quotes(const ReadOnlyPool& pool) {
  auto r = repository_over(pool);
  return to_agent(repo::list_live_quotes(r));
}

ReadResult<std::optional<vek::core::Quote>> live_quote(const ReadOnlyPool& pool,
                                                       std::string_view security_id) {
  auto r = repository_over(pool);
  auto rows = repo::pooled_query(r,
                                 "SELECT security_id, ts, last, bid, ask, day_change, source, previous_close "
                                 "FROM quotes_live WHERE security_id = ? AND ts != '' LIMIT 1",
                                 {std::string(security_id)});
  if (!rows) return Err(storage_error(rows.error()));
  // Having no quote is a successful answer, kept apart from a failed read. Returning here also
  // spares the read of the split days.
  if (rows->empty()) return std::optional<vek::core::Quote>{};
  VEK_TRY(auto quote, to_agent(repo::quote_from_row(rows->front())));
  VEK_TRY(const auto splits, to_agent(repo::list_split_days(r)));
  return std::optional<vek::core::Quote>(vek::core::split_day::on_split_day(std::move(quote), splits));
}

// The split days are read for the securities together and one entry is picked out. A security
// without an entry gets an empty Splits, so having no splits is not mistaken for a failed read.
ReadResult<vek::core::split_adjust::Splits> security_splits(const ReadOnlyPool& pool,
                                                            std::string_view security_id) {
  VEK_TRY(auto days, to_agent(repo::list_split_days(repository_over(pool))));
  auto found = days.find(vek::core::SecurityId(std::string(security_id)));
  if (found == days.end()) return vek::core::split_adjust::Splits{};
  return std::move(found->second);
}

ReadResult<std::vector<vek::core::Transaction>> list_transactions(const ReadOnlyPool& pool, uint64_t limit) {
  // SQLite binds signed 64-bit values; a larger limit means every row anyway.
  const auto bound = bound_of(limit);
  auto r = repository_over(pool);
  // The connection is held here until the rows are decoded, because decode_transactions_on works
  // directly on it.
  auto conn = r.connection();
  if (!conn) return Err(storage_error(conn.error()));
  // The id settles the order of rows with the same trade date, so the limit cuts the same rows at
  // the same place each time.
  return to_agent(repo::decode_transactions_on(**conn,
                                               "SELECT id, account_id, security_id, kind, quantity, price, "
                                               "amount, trade_date, settle_date, source, fees, subtype, "
                                               "iso_currency_code FROM transactions "
                                               "ORDER BY trade_date DESC, id DESC LIMIT ?",
                                               {bound}));
}

// Pages by transactions walked, not by transactions matched. The first query finds where a window
// of rows ends, looking at dates only; the second reads what the full filter matches between after
// and that end. A filter that matches little therefore still advances by a whole window, and kept
// can be empty while walked_to is set.
ReadResult<LedgerStretch> ledger_stretch(const ReadOnlyPool& pool, const vek::core::TransactionFilter& filter,
                                         const std::optional<std::pair<std::string, std::string>>& after,
                                         uint64_t most, uint64_t window) {
  auto r = repository_over(pool);
  // The stretch's last transaction and the one after it, if any, within the filter's
  // dates: read along the date index alone, whatever else the filter asks.
  vek::core::TransactionFilter dates;
  dates.date_from = filter.date_from;
  dates.date_to = filter.date_to;
  repo::QueryBuilder edge("SELECT t.trade_date, t.id FROM transactions t");
  repo::push_transaction_filters(edge, dates, {});
  if (after) push_key_bound(edge, "<", *after);
  // Skipping window - 1 rows lands on the last row of the window: for 100, OFFSET 99 gives the
  // 100th row and, if there is one, the 101st. A window of 0 counts as 1, since 0 - 1 would wrap
  // to the largest unsigned value.
  edge.push(" ORDER BY t.trade_date DESC, t.id DESC LIMIT 2 OFFSET ")
      .push_bind(bound_of(std::max<uint64_t>(window, 1) - 1));
  auto edges = repo::pooled_query(r, edge.sql(), edge.params());
  if (!edges) return Err(storage_error(edges.error()));
  std::optional<std::pair<std::string, std::string>> last;
  // No row means that fewer transactions than the window are left. Then last stays empty and the
  // page below has no lower end but the filter's own dates.
  if (!edges->empty()) {
    repo::RowReader row(edges->front(), "transactions");
    last.emplace(row.text("trade_date"), row.text("id"));
    if (auto bad = row.status(); !bad) return Err(storage_error(bad.error()));
  }

  repo::QueryBuilder page(
      "SELECT t.id, t.account_id, t.security_id, t.kind, t.quantity, t.price, t.amount, t.trade_date, "
      "t.settle_date, t.source, t.fees, t.subtype, t.iso_currency_code FROM transactions t");
  // list_transactions sets no amount bound, so no security's units need telling apart.
  repo::push_transaction_filters(page, filter, {});
  // The bounds are open at after and closed at last, so a stretch that starts where this one ended
  // does not repeat the row they share.
  if (after) push_key_bound(page, "<", *after);
  if (last) push_key_bound(page, ">=", *last);
  page.push(" ORDER BY t.trade_date DESC, t.id DESC LIMIT ").push_bind(bound_of(most));
  auto conn = r.connection();
  if (!conn) return Err(storage_error(conn.error()));
  LedgerStretch out;
  VEK_TRY(out.kept, to_agent(repo::decode_transactions_on(**conn, page.sql(), page.params())));
  // The second row only proves that there is more to walk. With one row the window ends exactly at
  // the last transaction, and with none it reaches past it, so walked_to stays empty in both
  // cases. The position comes from the window, so neither the other filters nor the cap on kept
  // rows moves it.
  if (edges->size() == 2) out.walked_to = std::move(last);
  return out;
}

// Both parts must match: an id now stored under another trade date answers false, because the pair
// no longer marks a place in the ledger's order.
ReadResult<bool> transaction_stored(const ReadOnlyPool& pool, std::string_view trade_date,
                                    std::string_view id) {
  auto r = repository_over(pool);
  auto rows = repo::pooled_query(r, "SELECT 1 FROM transactions WHERE id = ? AND trade_date = ? LIMIT 1",
                                 {std::string(id), std::string(trade_date)});
  if (!rows) return Err(storage_error(rows.error()));
  return !rows->empty();
}

ReadResult<std::shared_ptr<const vek::data::repo::Ledger>> whole_ledger(const ReadOnlyPool& pool) {
  auto r = repository_over(pool);
  return to_agent(repo::whole_ledger(r));
}

ReadResult<std::vector<vek::core::Transaction>> transactions_of_securities(
    const ReadOnlyPool& pool, std::span<const vek::core::SecurityId> security_ids) {
  auto r = repository_over(pool);
  return to_agent(repo::list_transactions_for_securities(r, security_ids));
}

ReadResult<std::optional<vek::core::CompanyOverview>> get_overview(const ReadOnlyPool& pool,
                                                                   std::string_view symbol) {
  auto r = repository_over(pool);
  return to_agent(repo::get_overview(r, symbol));
}

}  // namespace vek::agent::readonly
