/*
 * Adds the positions sold out by today to the holdings, has core::valuation walk their values, and
 * links those values into a growth index using the flows of the trades. Amounts stay decimals
 * until a series becomes chart points, which are doubles. A single series goes through compute;
 * the account batch gives its accounts to one walk and then finds their indexes on several
 * threads. The "since" functions also return the holdings walked and the history, from which a
 * caller can build the earlier result for its next call.
 */
#include "data/history/value_series.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/account_labels.h"
#include "core/position_key.h"
#include "core/processors.h"
#include "core/returns.h"
#include "data/history/value_series_since.h"

namespace vek::data::history {

namespace {
// Floor rounds towards the past on both sides of 1970: half a second before the epoch gives -1,
// not 0.
double point_x(core::LocalDateTime at) {
  return static_cast<double>(std::chrono::floor<std::chrono::seconds>(at.time_since_epoch()).count());
}

// The coefficient over ten to the scale, the sign applied afterwards.
double point_y(const core::Decimal& d) {
  // Coefficient 12345 with scale 2 gives 123.45. A double holds whole numbers exactly up to 2^53,
  // so a longer coefficient loses its last digits here; sums belong in decimals, before this step.
  double v = static_cast<double>(d.coefficient()) / std::pow(10.0, static_cast<double>(d.scale()));
  return d.is_negative() ? -v : v;
}

std::vector<SeriesPoint> to_points(std::span<const core::ValuePoint> values) {
  std::vector<SeriesPoint> out;
  out.reserve(values.size());
  for (const core::ValuePoint& p : values) out.push_back({point_x(p.at), point_y(p.value.amount)});
  return out;
}

// The two overloads let with_past_positions read a list of rows and a list of pointers with the
// same code. A pointer must not be null.
const core::Transaction& row_of(const core::Transaction& t) { return t; }
const core::Transaction& row_of(const core::Transaction* t) { return *t; }

// A position sold out by today had a past: each security an account traded joins at
// quantity 0, and the walk back through its trades gives it its earlier shares. The rows
// held or pointed to.
template <class Row>
std::vector<core::Holding> with_past_positions(std::span<const core::Holding> holdings,
                                               std::span<const Row> transactions) {
  // Today's holdings keep their order at the front; past positions follow in the order the ledger
  // first names them.
  std::vector<core::Holding> out(holdings.begin(), holdings.end());
  // Looked up once a row of the whole ledger on every rebuild.
  std::unordered_set<core::PositionKey, core::PositionKeyHash> held;
  // Seeded with today's positions, so a trade in something still held adds no second holding for
  // it.
  for (const core::Holding& h : holdings) held.insert(core::position_key(h.account_id, h.security_id));
  for (const Row& row : transactions) {
    const core::Transaction& t = row_of(row);
    // A transfer moves shares without a buy or sell, so a position that came and went by transfer
    // must be found too.
    const bool trade = t.kind == core::TransactionKind::Buy || t.kind == core::TransactionKind::Sell ||
                       t.kind == core::TransactionKind::Transfer;
    if (!trade || t.quantity.is_zero() || t.security_id.str().empty()) continue;
    // The insert fails for a position held today and for one added by an earlier row: a buy of 10
    // and a later sell of 10 add one holding, at the buy.
    if (!held.insert(core::position_key(t.account_id, t.security_id)).second) continue;
    core::Holding h;
    h.id = core::holding_id(t.account_id, t.security_id);
    h.account_id = t.account_id;
    h.security_id = t.security_id;
    // No holding is left to give a currency, so the first trade met for the position supplies it.
    h.cost_basis = core::Money{core::Decimal(), t.amount.currency};
    out.push_back(std::move(h));
  }
  return out;
}

// What one walk yields. Entry i of bases and of index belongs to point i of history; flows carry
// their own dates and do not line up with it.
struct Computed {
  std::vector<core::ValuePoint> history;
  std::vector<core::DatedFlow> flows;
  std::vector<core::Decimal> bases;  // each point's step base
  std::vector<core::Decimal> index;
};

// Points at the history's times.
std::vector<SeriesPoint> at_history(std::span<const core::ValuePoint> history,
                                    std::span<const core::Decimal> values) {
  std::vector<SeriesPoint> out;
  out.reserve(values.size());
  // Stops at the shorter list, so an empty index gives no points even when there is a history.
  for (size_t i = 0; i < values.size() && i < history.size(); ++i)
    out.push_back({point_x(history[i].at), point_y(values[i])});
  return out;
}

// The growth index over a history found before, from the flows of the same holdings.
Computed with_index(std::vector<core::ValuePoint> history, std::span<const core::Holding> holdings,
                    std::span<const core::Transaction> transactions,
                    const core::valuation::SecurityMap& securities, const core::valuation::SeriesMap& bars,
                    const core::FxRates& fx, core::Currency base) {
  Computed out;
  out.history = std::move(history);
  std::unordered_set<core::SecurityId> non_cash;
  // The holdings must include the past positions. A security sold out by today would otherwise be
  // absent from non_cash, and trade_flows would not be told that its trades count.
  for (const core::Holding& h : holdings) {
    auto it = securities.find(h.security_id);
    if (it != securities.end() && core::sweep::is_cash_like_security(it->second)) continue;
    non_cash.insert(h.security_id);
  }
  // Several points on one date leave one entry here, since flows are matched by date and not by
  // time.
  std::set<core::Date> dates;
  for (const core::ValuePoint& p : out.history) dates.insert(core::local_date(p.at));
  out.flows = core::valuation::trade_flows(transactions, non_cash, dates, securities, bars, fx, base);
  // The order is fixed: the bases need the flows, and the index needs the bases.
  out.bases = core::twr_step_bases(out.history, out.flows);
  std::vector<core::Decimal> values;
  values.reserve(out.history.size());
  for (const core::ValuePoint& p : out.history) values.push_back(p.value.amount);
  out.index = core::linked_growth(values, out.bases);
  return out;
}

Computed compute(std::span<const core::Holding> today, std::span<const core::Transaction> transactions,
                 const core::valuation::SecurityMap& securities, const core::valuation::SeriesMap& bars,
                 const core::FxRates& fx, core::Currency base, const core::valuation::DateAxis* axis) {
  // One list serves both the walk and the index, so the values and the flows cover the same
  // positions.
  const std::vector<core::Holding> holdings = with_past_positions(today, transactions);
  auto history =
      axis ? core::valuation::portfolio_value_history(holdings, transactions, securities, bars, *axis, fx,
                                                      base)
           : core::valuation::portfolio_value_history(holdings, transactions, securities, bars, fx, base);
  return with_index(std::move(history), holdings, transactions, securities, bars, fx, base);
}

// Copies of one account's rows, in the order they were given.
struct Own {
  std::vector<core::Holding> holdings;
  std::vector<core::Transaction> transactions;
};

Own own_rows(std::span<const core::Holding> holdings, const core::AccountId& account_id,
             std::span<const core::Transaction> transactions) {
  Own own;
  for (const core::Holding& h : holdings)
    if (h.account_id == account_id) own.holdings.push_back(h);
  for (const core::Transaction& t : transactions)
    if (t.account_id == account_id) own.transactions.push_back(t);
  return own;
}

// own_rows of each account, found in one walk of the ledger rather than one walk an account,
// each list sized before it is filled.
std::vector<Own> own_rows_each(std::span<const core::Holding> holdings,
                               std::span<const core::Account* const> accounts,
                               std::span<const core::Transaction> transactions) {
  // One entry per account listed, in the same order. It is never resized below, which keeps the
  // Own pointers taken into it valid.
  std::vector<Own> out(accounts.size());
  std::unordered_map<std::string_view, size_t> place;  // an id to its first account
  place.reserve(accounts.size());
  // try_emplace leaves an existing key alone: ids A, B, A map A to 0 and B to 1, and the third
  // listing is filled at the end.
  for (size_t i = 0; i < accounts.size(); ++i) place.try_emplace(accounts[i]->id.str(), i);
  auto of = [&](const core::AccountId& id) -> Own* {
    const auto it = place.find(id.str());
    return it == place.end() ? nullptr : &out[it->second];
  };
  std::vector<size_t> count(accounts.size(), 0);
  std::vector<Own*> owner(transactions.size());
  // The first pass notes each row's owner and counts rows per account, so the second can fill
  // lists of the right size without another lookup. A row of an account not listed gets a null
  // owner and is left out.
  for (size_t k = 0; k < transactions.size(); ++k)
    if ((owner[k] = of(transactions[k].account_id))) ++count[static_cast<size_t>(owner[k] - out.data())];
  for (size_t i = 0; i < out.size(); ++i) out[i].transactions.reserve(count[i]);
  for (size_t k = 0; k < transactions.size(); ++k)
    if (owner[k]) owner[k]->transactions.push_back(transactions[k]);
  for (const core::Holding& h : holdings)
    if (Own* own = of(h.account_id)) own->holdings.push_back(h);
  // An account listed twice has the rows of its first listing.
  for (size_t i = 0; i < accounts.size(); ++i)
    if (const size_t first = place.at(accounts[i]->id.str()); first != i) out[i] = out[first];
  return out;
}

std::optional<AccountTwrSeries> account_result(const core::Account& account, const Computed& c) {
  // An empty index means no day could be valued, which callers see as no series rather than an
  // empty one.
  if (c.index.empty()) return std::nullopt;
  return AccountTwrSeries{account.id.str(), core::account_display_name(account), to_points(c.history),
                          at_history(c.history, c.index), at_history(c.history, c.bases)};
}
}  // namespace

TwrSeries total_twr_series(std::span<const core::Holding> holdings,
                           std::span<const core::Transaction> transactions,
                           const core::valuation::SecurityMap& securities,
                           const core::valuation::SeriesMap& bars, const core::FxRates& fx,
                           core::Currency base, const core::valuation::DateAxis* axis) {
  Computed c = compute(holdings, transactions, securities, bars, fx, base, axis);
  return TwrSeries{to_points(c.history), at_history(c.history, c.index)};
}

ValueWalk value_walk(std::span<const core::Holding> holdings, std::span<const core::Transaction> transactions,
                     const core::valuation::SecurityMap& securities, const core::valuation::SeriesMap& bars,
                     const core::FxRates& fx, core::Currency base) {
  // Hands back the decimals themselves, not points, so nothing is rounded to a double; the step
  // bases are dropped.
  Computed c = compute(holdings, transactions, securities, bars, fx, base, nullptr);
  return ValueWalk{std::move(c.history), std::move(c.flows), std::move(c.index)};
}

std::optional<AccountTwrSeries> account_twr_series(
    std::span<const core::Holding> holdings, const core::AccountId& account_id,
    std::span<const core::Transaction> transactions, const core::valuation::SecurityMap& securities,
    const core::valuation::SeriesMap& bars, const core::Account& account, const core::FxRates& fx,
    core::Currency base, const core::valuation::DateAxis* axis) {
  const Own own = own_rows(holdings, account_id, transactions);
  // An account with no rows is answered before any walk is made.
  if (own.holdings.empty() && own.transactions.empty()) return std::nullopt;
  Computed c = compute(own.holdings, own.transactions, securities, bars, fx, base, axis);
  if (c.index.empty()) return std::nullopt;
  // The id comes from account_id and the name from account, so the caller must pass two that
  // belong together.
  return AccountTwrSeries{account_id.str(), core::account_display_name(account), to_points(c.history),
                          at_history(c.history, c.index), at_history(c.history, c.bases)};
}

std::vector<std::optional<AccountTwrSeries>> account_twr_series_each(
    std::span<const core::Holding> holdings, std::span<const core::Account* const> accounts,
    std::span<const core::Transaction> transactions, const core::valuation::SecurityMap& securities,
    const core::valuation::SeriesMap& bars, const core::valuation::DateAxis& axis, const core::FxRates& fx,
    core::Currency base) {
  std::vector<std::optional<AccountTwrSeries>> out;
  out.reserve(accounts.size());
  // A null earlier result makes this a full walk. The returned list lives until the loop ends, so
  // each series can be moved out of it; the walked holdings and histories are discarded.
  for (FoundAccountSeries& found :
       account_series_since(holdings, accounts, transactions, securities, bars, axis, fx, base, nullptr))
    out.push_back(std::move(found.series));
  return out;
}

std::vector<bool> account_series_found(std::span<const core::Holding> holdings,
                                       std::span<const core::Account* const> accounts,
                                       std::span<const core::Transaction> transactions,
                                       const core::valuation::SecurityMap& securities,
                                       const core::valuation::SeriesMap& bars,
                                       const core::valuation::DateAxis& axis, const core::FxRates& fx,
                                       core::Currency base) {
  // The accounts and holders account_series_since walks, each account's rows pointed to in
  // ledger order rather than copied; a series is none exactly when its history has no
  // point (the index has one entry a point).
  std::vector<bool> out(accounts.size(), false);
  struct Rows {
    std::vector<core::Holding> holdings;
    std::vector<const core::Transaction*> transactions;
  };
  std::vector<Rows> each(accounts.size());
  std::unordered_map<std::string_view, size_t> place;  // an id to its first account
  for (size_t i = 0; i < accounts.size(); ++i) place.try_emplace(accounts[i]->id.str(), i);
  for (const core::Transaction& t : transactions)
    if (const auto it = place.find(t.account_id.str()); it != place.end())
      each[it->second].transactions.push_back(&t);
  for (const core::Holding& h : holdings)
    if (const auto it = place.find(h.account_id.str()); it != place.end())
      each[it->second].holdings.push_back(h);
  std::vector<size_t> valued;
  for (size_t i = 0; i < accounts.size(); ++i) {
    // Going through place gives a second listing of an account the rows of its first, with no
    // copy.
    Rows& rows = each[place.at(accounts[i]->id.str())];
    // An account without rows is not walked and keeps the false it started with.
    if (rows.holdings.empty() && rows.transactions.empty()) continue;
    valued.push_back(i);
  }
  std::vector<std::vector<core::Holding>> walked(valued.size());
  std::vector<core::valuation::Holder> holders;
  holders.reserve(valued.size());
  for (size_t k = 0; k < valued.size(); ++k) {
    const Rows& rows = each[place.at(accounts[valued[k]]->id.str())];
    walked[k] = with_past_positions(std::span<const core::Holding>(rows.holdings),
                                    std::span<const core::Transaction* const>(rows.transactions));
    // The rows go in the third field as pointers, and the second, which takes plain rows
    // elsewhere, stays empty.
    holders.push_back({walked[k], {}, rows.transactions});
  }
  const std::vector<bool> found =
      core::valuation::have_value_histories(holders, securities, bars, axis, fx, base);
  // Answers come in the order of valued, not of accounts. With three accounts and the middle one
  // empty, valued is 0, 2 and found[1] belongs to out[2].
  for (size_t k = 0; k < valued.size(); ++k) out[valued[k]] = found[k];
  return out;
}

FoundSeries total_series_since(std::span<const core::Holding> holdings,
                               std::span<const core::Transaction> transactions,
                               const core::valuation::SecurityMap& securities,
                               const core::valuation::SeriesMap& bars, const core::valuation::DateAxis& axis,
                               const core::FxRates& fx, core::Currency base,
                               const core::valuation::Earlier* earlier) {
  FoundSeries out;
  // Kept in the result because the caller needs this same list for its next call; the holder below
  // reads it from there.
  out.walked = with_past_positions(holdings, transactions);
  const core::valuation::Holder one[] = {{out.walked, transactions}};
  auto histories =
      earlier ? core::valuation::portfolio_value_histories(one, securities, bars, axis, fx, base, *earlier)
              : core::valuation::portfolio_value_histories(one, securities, bars, axis, fx, base);
  Computed c = with_index(std::move(histories.front()), out.walked, transactions, securities, bars, fx, base);
  out.series = TwrSeries{to_points(c.history), at_history(c.history, c.index)};
  // Moved out last: both lists of points above read the times from c.history.
  out.history = std::move(c.history);
  return out;
}

std::vector<FoundAccountSeries> account_series_since(
    std::span<const core::Holding> holdings, std::span<const core::Account* const> accounts,
    std::span<const core::Transaction> transactions, const core::valuation::SecurityMap& securities,
    const core::valuation::SeriesMap& bars, const core::valuation::DateAxis& axis, const core::FxRates& fx,
    core::Currency base, const core::valuation::Earlier* earlier) {
  std::vector<FoundAccountSeries> out(accounts.size());
  // The accounts that hold or traded anything, each with its past positions.
  std::vector<size_t> valued;
  std::vector<Own> own;
  std::vector<core::valuation::EarlierHolder> then;
  // Each account's rows are taken out of this list by a move in the loop below, so it is not read
  // again afterwards.
  std::vector<Own> each = own_rows_each(holdings, accounts, transactions);
  for (size_t i = 0; i < accounts.size(); ++i) {
    Own rows = std::move(each[i]);
    if (rows.holdings.empty() && rows.transactions.empty()) continue;
    // Row is named because it cannot be deduced from a vector passed where a span is expected. The
    // result is a new list, complete before it replaces the one it was read from.
    rows.holdings = with_past_positions<core::Transaction>(rows.holdings, rows.transactions);
    valued.push_back(i);
    own.push_back(std::move(rows));
    // earlier->holders follows accounts, while the walk sees just those with rows. Picking them
    // here keeps the two in step: if account 1 of 0, 1, 2 is empty, then gets holders 0 and 2.
    if (earlier) then.push_back(earlier->holders[i]);
  }
  std::vector<core::valuation::Holder> holders;
  holders.reserve(own.size());
  // Built once own has stopped growing, since the holders refer to the lists inside it.
  for (const Own& o : own) holders.push_back({o.holdings, o.transactions});
  std::vector<std::vector<core::ValuePoint>> histories =
      earlier ? core::valuation::portfolio_value_histories(holders, securities, bars, axis, fx, base,
                                                           {earlier->bars, earlier->axis, then})
              : core::valuation::portfolio_value_histories(holders, securities, bars, axis, fx, base);
  // Each account's index reads only its own history and rows: the accounts are shared out
  // over the processors as the walk before was, where one after another they were the
  // longest step left on one thread.
  auto index_of = [&](size_t k) {
    FoundAccountSeries& found = out[valued[k]];
    Computed c =
        with_index(std::move(histories[k]), own[k].holdings, own[k].transactions, securities, bars, fx, base);
    found.series = account_result(*accounts[valued[k]], c);
    found.history = std::move(c.history);
    found.walked = std::move(own[k].holdings);
  };
  // Never more lanes than accounts: 8 processors and 3 accounts give 3. The inner max keeps the
  // upper bound at 1 with no accounts, because clamp needs its low bound not to exceed its high
  // one.
  const size_t lanes =
      std::clamp<size_t>(core::available_processors(), 1, std::max<size_t>(valued.size(), 1));
  // One slot per lane, so two lanes never write the same one.
  std::vector<std::exception_ptr> failed(lanes);
  auto lane = [&](size_t l) {
    // An exception that left a thread's function would end the program, so it is stored and thrown
    // again on the calling thread.
    try {
      // Lanes take accounts in strides: with 3 lanes and 7 accounts, lane 0 does 0, 3, 6, lane 1
      // does 1, 4 and lane 2 does 2, 5. A failure ends its own lane while the others carry on.
      for (size_t k = l; k < valued.size(); k += lanes) index_of(k);
    } catch (...) {
      failed[l] = std::current_exception();
    }
  };
  {
    // The jthreads join when this block closes, so out and failed are complete before they are
    // read below.
    std::vector<std::jthread> beside;
    for (size_t l = 1; l < lanes; ++l) beside.emplace_back(lane, l);
    // The calling thread does a share itself, so a single lane starts no thread.
    lane(0);
  }
  // If several lanes failed, the lowest one's exception is thrown and the rest are dropped.
  for (const auto& e : failed)
    if (e) std::rethrow_exception(e);
  return out;
}

}  // namespace vek::data::history
