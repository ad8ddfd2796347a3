/*
 * Builds throwaway SQLite databases in temporary folders and fills them with a generated
 * portfolio. Each factory takes a fresh folder and hands it at once to a new TempDatabase, whose
 * destructor then cleans up if a later step fails, before it opens vek.db there. Writing a
 * portfolio is slow, so one written database per size is kept for the process and handed out as
 * copies, or a file prepared on disk is copied instead. write_portfolio ends in write_research,
 * which may swap one symbol's periods for those of a facts document. The set of open folders is
 * shared under a mutex and emptied at exit.
 */
#include "bench/support/store.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "core/datetime.h"
#include "core/fundamentals/xbrl.h"
#include "data/db/db.h"
#include "data/edgar/company_facts.h"
#include "data/repo/accounts.h"
#include "data/repo/fundamentals.h"
#include "data/repo/holdings.h"
#include "data/repo/notes.h"
#include "data/repo/overviews.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/securities.h"
#include "data/repo/tags.h"
#include "data/repo/transactions.h"
#include "data/stored/values.h"
#include "data/sync_fundamentals/refresh.h"

namespace vek::bench {

namespace {
namespace store_detail {

// The document's annual and quarterly periods for `symbol`; none when it does not open or read.
std::optional<std::vector<core::FundamentalPeriod>> facts_periods(const std::string& path,
                                                                  const std::string& symbol) {
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. The whole file is read in binary, so the reader gets its bytes unchanged.
  const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto facts = data::edgar::read_company_facts(body);
  if (!facts) return std::nullopt;
  return core::xbrl::fundamental_periods(symbol, data::edgar::index_company_facts(*facts));
}

// Folders of databases still open. A benchmark's server often lives until the process
// ends and is never destroyed, so what is left is removed at exit.
struct OpenFolders {
  std::mutex mu;
  std::set<std::filesystem::path> folders;
};

// The set is allocated once and never freed: a TempDatabase held in a static, like those seeded
// keeps, can be destroyed after the exit handler has run, and its destructor still locks and
// erases here.
OpenFolders& open_folders() {
  static OpenFolders* folders = [] {
    auto* f = new OpenFolders;
    // Registered inside the static's initializer, so it is registered once and before the first
    // folder is inserted. Removal errors go into ec, so one folder that cannot be removed does not
    // stop the loop.
    std::atexit([] {
      OpenFolders& all = open_folders();
      std::lock_guard lock(all.mu);
      std::error_code ec;
      for (const auto& folder : all.folders) std::filesystem::remove_all(folder, ec);
      all.folders.clear();
    });
    return f;
  }();
  return *folders;
}

// A fresh folder under the temporary directory, removed at exit if still there.
vek::Result<std::filesystem::path, data::DataError> temporary_folder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vek-bench-XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in place with the name it chose, so tmpl holds the real path
  // only after this call and must not be recorded earlier.
  if (!mkdtemp(tmpl.data())) return Err(data::DataError::io("cannot make a temporary folder"));
  auto& open = open_folders();
  std::lock_guard lock(open.mu);
  open.folders.insert(tmpl);
  return std::filesystem::path(tmpl);
}

}  // namespace store_detail
}  // namespace

std::string facts_fixture_path() {
#ifdef VEK_EDGAR_FACTS_FIXTURE
  return VEK_EDGAR_FACTS_FIXTURE;
#else
  return {};
#endif
}

vek::Result<std::unique_ptr<TempDatabase>, data::DataError> TempDatabase::open() {
  VEK_TRY(auto folder, store_detail::temporary_folder());
  std::unique_ptr<TempDatabase> db(new TempDatabase());
  db->folder_ = std::move(folder);
  VEK_TRY(auto pool, data::db::open(db->folder_ / "vek.db", data::sql::OpenMode::ReadWriteCreate));
  db->repo_ = std::make_unique<data::SqliteRepository>(std::move(pool));
  return db;
}

// The lock is held through generating, writing and copying, so callers of different sizes wait for
// each other too. The kept databases stay in the static map until the process ends and are never
// handed out themselves.
vek::Result<std::unique_ptr<TempDatabase>, data::DataError> TempDatabase::seeded(Size size) {
  static std::mutex mu;
  static std::map<Size, std::unique_ptr<TempDatabase>> written;
  std::lock_guard lock(mu);
  auto& slot = written[size];
  // The slot is filled only after the write has succeeded. A failure returns with it still null,
  // so the next caller of that size generates and writes again instead of copying half a
  // portfolio.
  if (!slot) {
    VEK_TRY(auto db, open());
    if (auto w = write_portfolio(db->repo(), generate(size)); !w)
      return Err(data::DataError::io(std::string("cannot write the ") + size_name(size) +
                                     " portfolio: " + w.error().fmt()));
    slot = std::move(db);
  }
  return slot->copy();
}

vek::Result<std::unique_ptr<TempDatabase>, data::DataError> TempDatabase::built(Size size) {
#ifdef VEK_SEEDED_DIR
  // tools/seed renames a whole folder into place, so a vek.db there is complete and closed.
  const std::filesystem::path from = std::filesystem::path(VEK_SEEDED_DIR) / size_name(size) / "vek.db";
  std::error_code ec;
  // A missing file is no error here: control falls through to seeded. Once the file exists,
  // though, a failed copy or open is returned and not covered up by writing a new portfolio.
  if (std::filesystem::exists(from, ec)) {
    VEK_TRY(auto folder, store_detail::temporary_folder());
    std::unique_ptr<TempDatabase> db(new TempDatabase());
    db->folder_ = std::move(folder);
    std::filesystem::copy_file(from, db->folder_ / "vek.db", ec);
    if (ec) return Err(data::DataError::io("cannot copy the seeded database: " + ec.message()));
    VEK_TRY(auto pool, data::db::open(db->folder_ / "vek.db", data::sql::OpenMode::ReadWrite));
    db->repo_ = std::make_unique<data::SqliteRepository>(std::move(pool));
    return db;
  }
#endif
  return seeded(size);
}

vek::Result<vek::Unit, data::DataError> TempDatabase::copy_into(const std::filesystem::path& folder) const {
  {
    VEK_TRY(auto conn, repo_->connection());
    if (auto done = conn->execute_batch("PRAGMA wal_checkpoint(TRUNCATE)"); !done)
      return Err(data::DataError::db("cannot checkpoint the database to copy: " + done.error().message));
  }
  // The log too, should a reader have kept the checkpoint from emptying it.
  std::error_code ec;
  // The log may be absent, hence the check for each name. The -shm file is left out because SQLite
  // rebuilds that index from the log when the copy is opened.
  for (const char* name : {"vek.db", "vek.db-wal"})
    if (std::filesystem::exists(folder_ / name, ec))
      std::filesystem::copy_file(folder_ / name, folder / name, ec);
  if (ec) return Err(data::DataError::io("cannot copy the database: " + ec.message()));
  return vek::Unit{};
}

vek::Result<std::unique_ptr<TempDatabase>, data::DataError> TempDatabase::copy() const {
  VEK_TRY(auto folder, store_detail::temporary_folder());
  std::unique_ptr<TempDatabase> db(new TempDatabase());
  db->folder_ = std::move(folder);
  VEK_TRY(copy_into(db->folder_));
  // The mode without Create is enough, since copy_into has just put vek.db in the folder.
  VEK_TRY(auto pool, data::db::open(db->folder_ / "vek.db", data::sql::OpenMode::ReadWrite));
  db->repo_ = std::make_unique<data::SqliteRepository>(std::move(pool));
  return db;
}

TempDatabase::~TempDatabase() {
  // The repository goes first, so its connections are closed before their files are deleted. As a
  // member it would otherwise outlive this whole body.
  repo_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  auto& open = store_detail::open_folders();
  std::lock_guard lock(open.mu);
  open.folders.erase(folder_);
}

data::stored::Result<vek::Unit> write_portfolio(data::SqliteRepository& repo, const Portfolio& p) {
  auto written = repo.with_transaction([&](data::sql::Connection& conn) -> data::repo::RepoResult<vek::Unit> {
    // Accounts and securities come first because transactions and holdings carry their ids. The
    // first row that fails ends the lambda with its error.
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
  // From here on each store call gets the repository and not the connection above, so these writes
  // are not part of that transaction. A failure among them leaves the earlier rows in the
  // database.
  for (const auto& [id, bars] : p.bars) VEK_TRY(data::repo::store_bars(repo, bars));
  for (const auto& q : p.quotes) VEK_TRY(data::repo::upsert_quote(repo, q));
  for (const auto& t : p.tags) VEK_TRY(data::repo::create_tag(repo, t, data::stored::AuditActor::User));
  for (const auto& m : p.tag_members)
    VEK_TRY(data::repo::add_tag_member(repo, m.tag, m.security, data::stored::AuditActor::User));
  for (const auto& n : p.notes)
    VEK_TRY(data::repo::save_note(repo, n, data::stored::AuditActor::User, false));
  return write_research(repo, p.research, facts_fixture_path());
}

data::stored::Result<vek::Unit> write_research(data::SqliteRepository& repo, const Research& r,
                                               const std::string& facts_path) {
  for (const auto& o : r.earlier) VEK_TRY(data::repo::store_overview(repo, o, {}));
  for (const auto& o : r.overviews) VEK_TRY(data::repo::store_overview(repo, o, {}));

  std::map<std::string, std::vector<core::FundamentalPeriod>> periods;
  // Grouping by symbol gives write_periods one company's list at a time; appending keeps the
  // generated order within it.
  for (const auto& fp : r.periods) periods[fp.symbol].push_back(fp);
  // The real periods replace the synthetic list and are not merged with it, so the company never
  // mixes both. An empty path or an unreadable document gives no value and leaves the synthetic
  // list in place.
  if (!r.facts_symbol.empty())
    if (auto real = store_detail::facts_periods(facts_path, r.facts_symbol))
      periods[r.facts_symbol] = std::move(*real);
  const std::string fetched_at = data::stored::timestamp_text(r.fetched_at);
  for (const auto& [symbol, list] : periods) {
    VEK_TRY(data::sync_fundamentals::write_periods(repo, symbol, list, fetched_at));
    VEK_TRY(data::repo::upsert_fundamentals_meta(repo, symbol, "full", r.fetched_at));
  }

  std::map<std::string, std::vector<data::repo::Filing>> filings;
  for (const FilingRow& f : r.filings) {
    // Filled by position, so this list must follow the order in which Filing declares its fields.
    // The rows come from the generated index for the facts symbol too; only its periods are
    // replaced.
    data::repo::Filing row{f.symbol,      f.accession,        f.cik,        f.form, f.filing_date,
                           f.report_date, f.primary_document, f.description};
    filings[f.symbol].push_back(std::move(row));
  }
  for (const auto& [symbol, list] : filings)
    VEK_TRY(data::sync_fundamentals::write_filings(repo, symbol, list));
  return vek::Unit{};
}

}  // namespace vek::bench
