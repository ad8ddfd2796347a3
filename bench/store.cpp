/*
 * Gives a benchmark a database in a temporary folder of its own and fills it with a generated
 * portfolio. `open` makes the folder and the repository, `write_portfolio` stores the rows through
 * that repository, and the destructor removes both. Accounts, securities, transactions, holdings
 * and exchange rates go in as one transaction; the rest follows once that has succeeded, so a
 * later failure leaves the ledger rows in place.
 */
#include "bench/store.h"

#include <stdlib.h>

#include <utility>

#include "core/datetime.h"
#include "data/db/db.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/notes.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/securities.h"
#include "data/repo/tags.h"
#include "data/repo/transactions.h"
#include "data/stored/values.h"

namespace vek::bench {

vek::Result<std::unique_ptr<TempDatabase>, data::DataError> TempDatabase::open() {
  // mkdtemp writes the chosen name into this string, which is then the folder's real path.
  std::string tmpl = (std::filesystem::temp_directory_path() / "vek-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return Err(data::DataError::io("cannot make a temporary folder"));
  // The object exists before the database is opened, so if the open fails and returns early, the
  // destructor still removes the folder.
  std::unique_ptr<TempDatabase> db(new TempDatabase());
  db->folder_ = tmpl;
  VEK_TRY(auto pool, data::db::open(db->folder_ / "vek.db", data::sql::OpenMode::ReadWriteCreate));
  db->repo_ = std::make_unique<data::SqliteRepository>(std::move(pool));
  return db;
}

TempDatabase::~TempDatabase() {
  // The repository is released before its files are deleted. The error_code form of remove_all
  // reports a failure without throwing, which a destructor must not do.
  repo_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

data::stored::Result<vek::Unit> write_portfolio(data::SqliteRepository& repo, const Portfolio& p) {
  auto written = repo.with_transaction([&](data::sql::Connection& conn) -> data::repo::RepoResult<vek::Unit> {
    // Accounts and securities go first because transactions and holdings refer to them by id.
    for (const auto& a : p.accounts) VEK_TRY(data::repo::insert_account(repo, conn, a));
    for (const auto& s : p.securities) VEK_TRY(data::repo::upsert_security_on(repo, conn, s));
    VEK_TRY(data::repo::upsert_transactions_on(conn, p.transactions));
    for (const auto& h : p.holdings) VEK_TRY(data::repo::upsert_holding_on(conn, h));
    // No store writes exchange rates yet: the fetcher will; the rows are the same.
    for (const auto& r : p.fx) {
      auto ok =
          conn.execute("INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES (?, ?, ?, ?)",
                       {std::string(core::code(r.currency)), core::format_date(r.date),
                        r.usd_per_unit.to_string(), data::stored::timestamp_text(r.fetched_at)});
      if (!ok) return Err(data::stored::Error(ok.error()));
    }
    return vek::Unit{};
  });
  if (!written) return Err(std::move(written).error());
  for (const auto& [id, bars] : p.bars) VEK_TRY(data::repo::store_bars(repo, bars));
  for (const auto& q : p.quotes) VEK_TRY(data::repo::upsert_quote(repo, q));
  // Tags come before their members and before the notes, which may link to them.
  for (const auto& t : p.tags) VEK_TRY(data::repo::create_tag(repo, t, data::stored::AuditActor::User));
  for (const auto& m : p.tag_members)
    VEK_TRY(data::repo::add_tag_member(repo, m.tag, m.security, data::stored::AuditActor::User));
  for (const auto& n : p.notes)
    VEK_TRY(data::repo::save_note(repo, n, data::stored::AuditActor::User, false));
  return vek::Unit{};
}

}  // namespace vek::bench
