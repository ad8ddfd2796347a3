/*
 * Fetches one account's balances, positions and options, and only then writes them as the account
 * row and its holdings. split_cash picks the account's main cash currency first, because that cash
 * goes on the account row and decides whether sweep funds are skipped. Inside the transaction a
 * Writer stores each security with its holding and remembers the holding id. The cleanup deletes
 * what is not in that list, so it has to come after the last holding is written.
 */
#include "data/snaptrade/sync/snapshot.h"

#include <map>
#include <utility>

#include "core/unicode.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/securities.h"
#include "data/repo/snaptrade_rows.h"
#include "data/snaptrade/calls.h"
#include "data/snaptrade/sync/adopt.h"
#include "data/snaptrade/sync/mapping.h"
#include "data/stored/audit.h"
#include "log/log.h"

namespace vek::data::snaptrade::sync {
namespace {
namespace snapshot_detail {

constexpr std::string_view kLogTarget = "vek_data::snaptrade::sync";

using core::Currency;
using core::Decimal;

// `cash` is the sum in the account's own currency. `foreign` holds neither that currency nor a
// zero sum, so no money is counted twice.
struct CashSplit {
  Decimal cash;
  Currency currency = Currency::USD;
  std::vector<std::pair<Currency, Decimal>> foreign;  // non-zero sums, in currency order
};

// Adds the balances up per currency, then chooses the main one: the currency of the account's
// reported total, else that of the largest sum, else USD. With USD 100, CAD 250 and no total, CAD
// 250 becomes the account's cash and USD 100 is foreign.
vek::Result<CashSplit, DataError> split_cash(const Account& account, const std::vector<Balance>& balances) {
  std::map<Currency, Decimal> sums;
  for (const Balance& b : balances) {
    if (!b.cash) continue;
    Decimal& sum = sums[map_currency(b.currency ? b.currency->code : std::nullopt)];
    // An overflowing sum fails the account, unlike an overflowing position cost, which is merely
    // left out.
    auto added = sum.checked_add(*b.cash);
    if (!added) return vek::Err(DataError::other("cash balances of account " + account.id + " overflow"));
    sum = *added;
  }

  CashSplit out;
  const AccountBalanceTotal* total =
      account.balance && account.balance->total ? &*account.balance->total : nullptr;
  // A blank currency on the total counts as missing, so the choice falls to the sums instead of to
  // map_currency's USD default.
  if (total && total->currency && !core::unicode::trim(*total->currency).empty()) {
    out.currency = map_currency(total->currency);
  } else if (!sums.empty()) {
    auto largest = sums.begin();
    for (auto it = sums.begin(); it != sums.end(); ++it) {
      if (it->second > largest->second) largest = it;  // equal sums: the earlier currency
    }
    out.currency = largest->first;
  }
  // The main currency may have no balance of its own, for instance a total in EUR with cash only
  // in USD. The account's cash is then zero and the USD sum stays foreign. Erasing the main entry
  // keeps it out of the loop below.
  if (auto own = sums.find(out.currency); own != sums.end()) {
    out.cash = own->second;
    sums.erase(own);
  }
  for (const auto& [currency, sum] : sums) {
    if (!sum.is_zero()) out.foreign.emplace_back(currency, sum);
  }
  return out;
}

// The result becomes the security id. Empty means missing or blank, and callers skip such a
// position.
std::string ticker_of(const std::optional<std::string>& text) {
  if (!text) return {};
  return core::unicode::ascii_upper(core::unicode::trim(*text));
}

// The first descriptive text that is not blank, else the ticker.
std::string name_of(std::initializer_list<const std::optional<std::string>*> texts, const std::string& ticker,
                    std::string_view fallback) {
  for (const std::optional<std::string>* t : texts) {
    if (!*t) continue;
    if (auto name = collapse_whitespace(**t)) return *name;
  }
  return ticker.empty() ? std::string(fallback) : ticker;
}

// Lives for one transaction and borrows everything but the time and the list. `account` is the
// local record with its cash already set, which the sweep fund checks read.
struct Writer {
  sql::Connection& conn;
  const SqliteRepository& repo;
  const core::Account& account;
  core::Instant now;
  std::vector<std::string> written;  // holding ids

  // Quantity times the average price when the broker gave one; a product beyond the
  // decimal range is stored as no basis rather than failing the account.
  void price(core::Holding& h, const std::optional<Decimal>& average) {
    // Without an average the cost basis stays as put set it, and basis_reported stays unset, which
    // lets the later recompute take the basis from the ledger.
    if (!average) return;
    auto cost = h.quantity.checked_mul(*average);
    if (!cost) {
      log::warn(kLogTarget, "snaptrade: position cost beyond the decimal range; stored without a basis",
                {{"account", account.id.str()}, {"security", h.security_id.str()}});
      return;
    }
    // The amount is set before the copy, so basis_reported carries the broker's figure along with
    // the currency that put assigned.
    h.cost_basis.amount = *cost;
    h.basis_reported = h.cost_basis;
  }

  // `cost` is a basis known beforehand, used for foreign cash; an average price, when given,
  // overrides it. Quantity and currency must be set before price() runs, since it multiplies the
  // one and copies the other.
  repo::RepoResult<vek::Unit> put(const core::Security& security, const Decimal& quantity,
                                  const std::optional<Decimal>& average, std::optional<Decimal> cost = {}) {
    core::Holding h;
    h.id = core::holding_id(account.id, security.id);
    h.account_id = account.id;
    h.security_id = security.id;
    h.quantity = quantity;
    h.cost_basis = core::Money{cost.value_or(Decimal()), security.currency};
    h.as_of = now;
    h.source = "snaptrade";
    price(h, average);
    VEK_TRY(repo::upsert_security_on(repo, conn, security));
    VEK_TRY(repo::upsert_holding_on(conn, h));
    // drop_unreported spares only the ids listed here, so a holding written without this step
    // would be deleted in the same transaction.
    written.push_back(h.id.str());
    return vek::Unit{};
  }
};

core::Security listed_security(std::string ticker, std::string name, core::SecurityType type,
                               Currency currency) {
  core::Security s;
  // The id is copied from the ticker before the next line moves it away. The ticker being the id,
  // accounts holding the same ticker share one security.
  s.id = core::SecurityId(ticker);
  s.ticker = std::move(ticker);
  s.name = std::move(name);
  s.security_type = type;
  s.currency = currency;
  s.source = "snaptrade";
  s.kind = core::SecurityKind::Held;
  return s;
}

repo::RepoResult<vek::Unit> write_positions(Writer& w, const std::vector<Position>& positions) {
  for (const Position& p : positions) {
    // Either level of the nested symbol may be absent, and such a position is skipped.
    const UniversalSymbol* symbol = p.symbol && p.symbol->symbol ? &*p.symbol->symbol : nullptr;
    if (symbol == nullptr) continue;
    std::string ticker = ticker_of(symbol->symbol);
    if (ticker.empty()) continue;  // nothing to key the security by
    std::string name = name_of({&symbol->description, &p.symbol->description}, ticker, "Unknown");
    const auto type = security_type_from_code(symbol->type ? symbol->type->code : std::nullopt);
    const auto currency = map_currency(symbol->currency ? symbol->currency->code : std::nullopt);
    core::Security s = listed_security(std::move(ticker), std::move(name), type, currency);
    // The account's cash already counts a sweep fund the broker also lists.
    if (!w.account.cash_balance.is_zero() && core::sweep::is_cash_like_security(s)) continue;
    // Missing units are stored as a quantity of zero; the holding still counts as reported and is
    // not dropped.
    VEK_TRY(w.put(s, p.units.value_or(Decimal()), p.average_purchase_price));
  }
  return vek::Unit{};
}

repo::RepoResult<vek::Unit> write_options(Writer& w, const std::vector<OptionsPosition>& options) {
  for (const OptionsPosition& p : options) {
    const OptionSymbol* symbol = p.symbol && p.symbol->option_symbol ? &*p.symbol->option_symbol : nullptr;
    if (symbol == nullptr) continue;
    std::string ticker = ticker_of(symbol->ticker);
    if (ticker.empty()) continue;
    const UniversalSymbol* underlying = symbol->underlying_symbol ? &*symbol->underlying_symbol : nullptr;
    std::string name = name_of({}, ticker, "Option");
    // An option takes its currency from the underlying symbol, USD when there is none, and its
    // ticker serves as its name.
    core::Security s = listed_security(
        std::move(ticker), std::move(name), core::SecurityType::Option,
        map_currency(underlying && underlying->currency ? underlying->currency->code : std::nullopt));
    if (!w.account.cash_balance.is_zero() && core::sweep::is_cash_like_security(s)) continue;
    VEK_TRY(w.put(s, p.units.value_or(Decimal()), p.average_purchase_price));
  }
  return vek::Unit{};
}

// The account's linked holdings that nothing above wrote.
repo::RepoResult<int64_t> drop_unreported(const Writer& w) {
  // The source filter leaves holdings from other sources in this account alone.
  std::string sql = "DELETE FROM holdings WHERE account_id = ? AND source = ?";
  sql::Params params{w.account.id.str(), "snaptrade"};
  // With nothing written the clause is left out and all the account's snaptrade holdings go. Two
  // written ids give "NOT IN (?,?)", their values following the account and source in the same
  // order as the marks.
  if (!w.written.empty()) {
    sql += " AND id NOT IN (";
    for (size_t i = 0; i < w.written.size(); ++i) {
      sql += i ? ",?" : "?";
      params.emplace_back(w.written[i]);
    }
    sql += ")";
  }
  VEK_TRY(const int64_t removed, w.conn.execute(sql, params));
  return removed;
}

// Runs inside the caller's transaction; the first error returns at once and leaves the rollback to
// with_transaction. The account row goes in before the holdings that name it.
repo::RepoResult<uint64_t> write_snapshot(const SqliteRepository& repo, sql::Connection& conn,
                                          const core::Account& local, const Account& account,
                                          const CashSplit& cash, const std::vector<Position>& positions,
                                          const std::vector<OptionsPosition>& options, core::Instant now) {
  VEK_TRY(repo::upsert_account(repo, conn, local));
  Writer w{conn, repo, local, now, {}};
  VEK_TRY(write_positions(w, positions));
  VEK_TRY(write_options(w, options));
  // One unit of foreign cash costs one unit of its currency, so the sum serves as both quantity
  // and cost basis.
  for (const auto& [currency, sum] : cash.foreign)
    VEK_TRY(w.put(cash_security(currency), sum, std::nullopt, sum));

  // Must follow the foreign cash as well as the positions, or those holdings would count as
  // unreported.
  VEK_TRY(const int64_t removed, drop_unreported(w));
  if (removed > 0) {
    VEK_TRY(stored::insert_audit_on(conn, stored::AuditAction::Kind::Sync,
                                    "removed " + std::to_string(removed) +
                                        " closed holding(s) no longer reported for account " + local.id.str(),
                                    stored::AuditActor::User));
    log::info(kLogTarget, "dropped holdings the broker no longer reports",
              {{"account", local.id.str()}, {"removed", std::to_string(removed)}});
  }

  // Without a transaction status from the service the stored row is not touched.
  if (account.sync_status && account.sync_status->transactions) {
    const SyncStatusTransactions& t = *account.sync_status->transactions;
    const repo::SnapTradeAccountSync row{core::AccountId(account.id), t.last_successful_sync,
                                         t.initial_sync_completed, t.first_transaction_date};
    VEK_TRY(repo::upsert_snaptrade_account_sync_on(conn, row, now));
  }
  return static_cast<uint64_t>(w.written.size());
}

}  // namespace snapshot_detail
}  // namespace

vek::Result<std::vector<Balance>, DataError> ClientFeed::balances(std::string_view account_id) const {
  return account_balances(client_, user_id_, user_secret_, account_id);
}

vek::Result<std::vector<Position>, DataError> ClientFeed::positions(std::string_view account_id) const {
  return account_positions(client_, user_id_, user_secret_, account_id);
}

vek::Result<std::vector<OptionsPosition>, DataError> ClientFeed::options(std::string_view account_id) const {
  return account_options(client_, user_id_, user_secret_, account_id);
}

vek::Result<uint64_t, DataError> snapshot_account(
    const AccountFeed& feed, const SqliteRepository& repo, const Account& account,
    const std::optional<std::span<const std::string>>& reported_ids, core::Instant now) {
  using namespace snapshot_detail;  // NOLINT: function scope
  // One rounded time serves the account, its holdings and the sync status row, so they carry the
  // same stamp.
  const core::Instant stamp = std::chrono::floor<std::chrono::seconds>(now);
  VEK_TRY(auto balances, feed.balances(account.id));
  VEK_TRY(auto positions, feed.positions(account.id));
  VEK_TRY(auto options, feed.options(account.id));
  // An overflow has to surface before the adoption below, which may delete another account.
  VEK_TRY(const CashSplit cash, split_cash(account, balances));

  const core::Account local = map_account(account, cash.cash, cash.currency, stamp);
  // Returns nothing and does not stop the snapshot. It is committed separately, so a later failure
  // of the snapshot does not undo it.
  adopt_predecessor(repo, local, account, reported_ids);

  auto written = repo.with_transaction([&](sql::Connection& conn) {
    return write_snapshot(repo, conn, local, account, cash, positions, options, stamp);
  });
  if (!written) return vek::Err(DataError(written.error()));
  return *written;
}

}  // namespace vek::data::snaptrade::sync
