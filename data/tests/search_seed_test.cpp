#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/clock.h"
#include "data/db/db.h"
#include "data/repo/accounts.h"
#include "data/repo/repository.h"
#include "data/repo/securities.h"
#include "data/repo/tags.h"
#include "data/runtime.h"
#include "data/search/index.h"
#include "data/search/seed.h"
#include "db_fixture.h"
#include "file_size_limit.h"
#include "log/log.h"
#include "temp_dir.h"

namespace vek::data::search {
namespace {

core::Security security(const std::string& id, std::optional<std::string> ticker, const std::string& name,
                        core::SecurityKind kind = core::SecurityKind::Held) {
  core::Security s;
  s.id = core::SecurityId(id);
  s.ticker = std::move(ticker);
  s.name = name;
  s.kind = kind;
  s.source = "manual";
  return s;
}

core::Account account(const std::string& id, std::optional<std::string> nickname) {
  core::Account a;
  a.id = core::AccountId(id);
  a.institution = "Broker";
  a.account_type = core::AccountType::Brokerage;
  a.nickname = std::move(nickname);
  a.source = "manual";
  return a;
}

struct SearchSeed : ::testing::Test {
  testing::TempDir dir;
  std::shared_ptr<Index> index;
  void SetUp() override {
    auto opened = Index::open(dir.path());
    ASSERT_TRUE(opened.ok()) << opened.error().fmt();
    index = opened->index;
  }
  std::vector<core::SearchHit> find(const std::string& q) { return index->search(q, 10); }
};

TEST_F(SearchSeed, EverySecurityAndAccountGoesInUnderItsLabelAndTheCountsGivenAreLogged) {
  log::Capture logs;
  seed_symbol_index(
      {{security("AAPL", "AAPL", "Apple Inc."), security("XNOTICK", std::nullopt, "Private Fund"),
        security("TSLA", "TSLA", "Tesla", core::SecurityKind::ChartOnly)},
       {account("acc-1", "Main"), account("ACC-2", std::nullopt)},
       {{core::TagId("tag-cloud"), "Cloud", {"AAPL"}}}},
      *index);
  EXPECT_EQ(logs.count("symbol index seeded (3 securities, 2 accounts, 1 tags)"), 1u);
  EXPECT_EQ(find("cloud").size(), 1u);
  auto hits = find("xnotick");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].ticker, "XNOTICK");
  hits = find("tesla");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].kind, core::HitKind::ChartOnly);
  hits = find("main");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].target, core::SearchTarget(core::AccountId("acc-1")));
  hits = find("acc 2");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].name, "ACC-2");
}

TEST_F(SearchSeed, NothingToSeedStillCommitsAndReportsZero) {
  log::Capture logs;
  seed_symbol_index({}, *index);
  EXPECT_EQ(logs.count("symbol index seeded (0 securities, 0 accounts, 0 tags)"), 1u);
  EXPECT_FALSE(index->dirty());
}

TEST_F(SearchSeed, AFailedCommitIsLoggedAndTheCountsStillAre) {
  log::Capture logs;
  // The folder goes away under the writer: its commit cannot write the new revision.
  std::filesystem::rename(Index::folder(dir.path()), dir / "moved");
  std::ofstream(Index::folder(dir.path())) << "not a folder";
  seed_symbol_index({{security("AAPL", "AAPL", "Apple Inc.")}, {account("acc-1", "Main")}, {}}, *index);
  EXPECT_EQ(logs.count("symbol index commit failed: search index error: "), 1u);
  EXPECT_EQ(logs.count("symbol index seeded (1 securities, 1 accounts, 0 tags)"), 1u);
}

// The largest file the engine keeps in the folder: a limit at it leaves no room to grow.
uintmax_t largest_file(const std::filesystem::path& folder) {
  uintmax_t largest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) largest = std::max(largest, entry.file_size());
  return largest;
}

// What the commit loop told: one entry per call, the error's text or "in step".
struct Told {
  std::vector<std::string> calls;
  BehindListener listener() {
    return [this](const std::optional<DataError>& behind) {
      calls.push_back(behind ? behind->fmt() : "in step");
      return true;
    };
  }
};

struct ManualRuntime {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<Runtime> runtime;
  ManualRuntime() {
    RuntimeOptions opts;
    opts.workers = 1;
    opts.clock = clock;
    auto rt = Runtime::create(opts);
    EXPECT_TRUE(rt.ok());
    if (rt.ok()) runtime = std::move(*rt);
  }
  ~ManualRuntime() {
    if (runtime) runtime->shutdown();
  }
};

TEST_F(SearchSeed, AFullDiskLeavesTheIndexBehindAndTheLoopRefillsItOnceThereIsRoom) {
  SeedLists held{{security("AAPL", "AAPL", "Apple Inc.")}, {account("acc-1", "Main")}, {}};
  ASSERT_TRUE(refill(*index, held));
  ManualRuntime rt;
  ASSERT_TRUE(rt.runtime);
  Told told;
  size_t refills = 0;
  run_commit_loop(rt.runtime->handle(), index,
                  {[&](Index& i) {
                     ++refills;
                     return refill(i, held);
                   },
                   told.listener()});
  ASSERT_TRUE(rt.clock->wait_for_sleepers(1));
  {
    testing::FileSizeLimit full(largest_file(Index::folder(dir.path())));
    // A burst the database took (a sync's securities) and the index has no room for.
    for (int i = 0; i < 3000; ++i) {
      held.securities.push_back(security("B" + std::to_string(i), "B" + std::to_string(i),
                                         "Burst Holdings Incorporated number " + std::to_string(i)));
      (void)index->upsert_security(held.securities.back().id.str(), *held.securities.back().ticker,
                                   held.securities.back().name, "held");
    }
    rt.clock->advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(index->behind());
    EXPECT_TRUE(index->behind()->is<DataError::Search>()) << index->behind()->debug();
    ASSERT_EQ(told.calls.size(), 1u);
    EXPECT_EQ(told.calls[0].rfind("search index error: ", 0), 0u) << told.calls[0];
    // What was committed before stays searchable.
    EXPECT_EQ(find("apple").size(), 1u);

    // Still full at the first retry: told once, and the next retry waits twice as long.
    rt.clock->advance(kRefillRetryFirst - std::chrono::milliseconds(200));
    EXPECT_EQ(refills, 0u);
    rt.clock->advance(std::chrono::milliseconds(200));
    EXPECT_EQ(refills, 1u);
    EXPECT_TRUE(index->behind());
    EXPECT_EQ(told.calls.size(), 1u);
  }
  rt.clock->advance(kRefillRetryFirst);
  EXPECT_EQ(refills, 1u);
  rt.clock->advance(kRefillRetryFirst);
  EXPECT_EQ(refills, 2u);
  EXPECT_FALSE(index->behind());
  EXPECT_EQ(told.calls, (std::vector<std::string>{told.calls[0], "in step"}));
  EXPECT_EQ(find("b2999").size(), 1u);
  EXPECT_EQ(find("apple").size(), 1u);
  EXPECT_EQ(index->document_count(), 1u + 2u + 3000u);  // the marker too
}

TEST(SearchRefillWaits, EachMissDoublesTheWaitUpToTheLongest) {
  EXPECT_EQ(refill_retry_wait(1), kRefillRetryFirst);
  EXPECT_EQ(refill_retry_wait(2), 2 * kRefillRetryFirst);
  EXPECT_EQ(refill_retry_wait(4), 8 * kRefillRetryFirst);
  EXPECT_EQ(refill_retry_wait(7), kRefillRetryLongest);
  EXPECT_EQ(refill_retry_wait(200), kRefillRetryLongest);
}

// The seed leaves the schema marker, so the next open keeps the index and what it holds
// instead of emptying the folder and starting anew.
TEST_F(SearchSeed, TheNextOpenKeepsASeededIndex) {
  seed_symbol_index({{security("AAPL", "AAPL", "Apple Inc.")}, {account("acc-1", "Main")}, {}}, *index);
  index.reset();
  const auto kept = Index::folder(dir.path()) / "kept-by-the-next-open";
  std::ofstream(kept) << "x";
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    auto opened = Index::open(dir.path());
    ASSERT_TRUE(opened.ok()) << opened.error().fmt();
    EXPECT_FALSE(opened->created);
    EXPECT_EQ(opened->index->search("apple", 10).size(), 1u);
    seed_symbol_index({{security("AAPL", "AAPL", "Apple Inc.")}, {account("acc-1", "Main")}, {}},
                      *opened->index);
  }
  EXPECT_TRUE(std::filesystem::exists(kept));
}

// A repository over a fresh database in the same data folder as the index.
struct SearchWithRepository : SearchSeed {
  std::unique_ptr<Runtime> runtime;
  std::shared_ptr<SqliteRepository> repo;
  void SetUp() override {
    SearchSeed::SetUp();
    RuntimeOptions opts;
    opts.workers = 2;
    auto rt = Runtime::create(opts);
    ASSERT_TRUE(rt.ok());
    runtime = std::move(*rt);
    auto pool = db::open(dir / "vek.db", sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_shared<SqliteRepository>(std::move(*pool), index);
  }
  void exec(const std::string& sql) {
    auto c = repo->connection();
    ASSERT_TRUE(c.ok());
    db_testing::exec(**c, sql, {});
  }
};

TEST_F(SearchWithRepository, TheSeedJobReadsTheRepository) {
  ASSERT_TRUE(repo::upsert_security(*repo, security("AAPL", "AAPL", "Apple Inc.")));
  {
    auto c = repo->connection();
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(repo::insert_account(*repo, **c, account("acc-1", "Main")));
  }
  exec("DELETE FROM accounts WHERE id != 'acc-1'");
  index->clear();  // the writes above refreshed it already
  ASSERT_TRUE(index->commit());
  log::Capture logs;
  seed_from_repository(*repo, runtime->handle(), *index);
  EXPECT_EQ(logs.count("symbol index seeded (1 securities, 1 accounts, 1 tags)"), 1u);
  EXPECT_EQ(find("apple").size(), 1u);
  EXPECT_EQ(find("main").size(), 1u);
}

// A list the database will not give (a table another program took, a file it cannot read)
// is no empty list: the index keeps what it holds, falls behind with the reason, the commit
// loop tells the person, and its refill puts the index back once the read goes through.
TEST_F(SearchWithRepository, AFailedReadKeepsTheIndexAndIsToldUntilARefillReadsAgain) {
  ASSERT_TRUE(repo::upsert_security(*repo, security("AAPL", "AAPL", "Apple Inc.")));
  {
    auto c = repo->connection();
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(repo::insert_account(*repo, **c, account("acc-1", "Main")));
  }
  seed_from_repository(*repo, runtime->handle(), *index);
  ASSERT_EQ(find("main").size(), 1u);
  const uint64_t held = index->document_count();

  const auto read = read_seed_lists(*repo);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->accounts.size(), 1u);
  exec("ALTER TABLE accounts RENAME TO accounts_gone");
  const auto failed = read_seed_lists(*repo);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().fmt().find("accounts"), std::string::npos) << failed.error().fmt();
  {
    log::Capture logs;
    seed_from_repository(*repo, runtime->handle(), *index);
    EXPECT_EQ(logs.count("symbol index seeded (1 securities, 0 accounts, 1 tags)"), 0u);
    EXPECT_EQ(logs.count("symbol index seed could not read the database: " + failed.error().fmt()), 1u);
  }
  EXPECT_EQ(find("main").size(), 1u) << "what the index held is still found";
  EXPECT_EQ(find("apple").size(), 1u);
  EXPECT_EQ(index->document_count(), held);
  ASSERT_TRUE(index->behind());
  EXPECT_EQ(index->behind()->fmt(), failed.error().fmt());

  ManualRuntime rt;
  ASSERT_TRUE(rt.runtime);
  Told told;
  run_commit_loop(rt.runtime->handle(), index, {refill_from(repo), told.listener()});
  ASSERT_TRUE(rt.clock->wait_for_sleepers(1));
  ASSERT_EQ(told.calls.size(), 1u);
  EXPECT_EQ(told.calls[0], failed.error().fmt());
  // Still unreadable at the first retry: the index stays as it was, told once.
  rt.clock->advance(kRefillRetryFirst);
  EXPECT_EQ(find("main").size(), 1u);
  EXPECT_EQ(told.calls.size(), 1u);
  exec("ALTER TABLE accounts_gone RENAME TO accounts");
  rt.clock->advance(2 * kRefillRetryFirst);
  EXPECT_FALSE(index->behind());
  EXPECT_EQ(told.calls, (std::vector<std::string>{failed.error().fmt(), "in step"}));
  EXPECT_EQ(find("main").size(), 1u);
}

TEST_F(SearchWithRepository, RepositoryWritesRefreshTheIndexAtTheNextCommit) {
  ASSERT_TRUE(repo::upsert_security(*repo, security("MSFT", "MSFT", "Microsoft Corp")));
  {
    auto c = repo->connection();
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(repo::insert_account(*repo, **c, account("acc-9", "Retirement")));
  }
  core::Tag tag;
  tag.id = core::TagId("tag-cloud");
  tag.name = "Cloud";
  ASSERT_TRUE(repo::create_tag(*repo, tag, stored::AuditActor::User));
  EXPECT_TRUE(index->dirty());
  EXPECT_TRUE(find("msft").empty());
  ASSERT_TRUE(index->commit());
  EXPECT_EQ(find("retirement").size(), 1u);
  auto hits = find("cloud");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].ticker, "");

  ASSERT_TRUE(repo::add_tag_member(*repo, tag.id, core::SecurityId("MSFT"), stored::AuditActor::User));
  ASSERT_TRUE(repo::rename_tag(*repo, tag.id, "Hyperscalers", stored::AuditActor::User));
  ASSERT_TRUE(index->commit());
  hits = find("msft");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].target, core::SearchTarget(tag.id));
  EXPECT_EQ(hits[1].ticker, "MSFT");
  EXPECT_TRUE(find("cloud").empty());

  ASSERT_TRUE(repo::delete_tag(*repo, tag.id, stored::AuditActor::User));
  ASSERT_TRUE(index->commit());
  EXPECT_TRUE(find("hyperscalers").empty());
}

// The folder went (a cleaner, a sync client) while the window ran: the database keeps the
// person's write, the person is told, and the next refill puts a new folder in its place.
TEST_F(SearchWithRepository, AWriteTheIndexCannotTakeStaysInTheDatabaseAndTheIndexIsRefilledLater) {
  ASSERT_TRUE(repo::upsert_security(*repo, security("AAPL", "AAPL", "Apple Inc.")));
  ASSERT_TRUE(index->commit());
  {
    ManualRuntime rt;
    ASSERT_TRUE(rt.runtime);
    Told told;
    run_commit_loop(rt.runtime->handle(), index, {refill_from(repo), told.listener()});
    ASSERT_TRUE(rt.clock->wait_for_sleepers(1));

    std::filesystem::remove_all(Index::folder(dir.path()));
    ASSERT_TRUE(repo::upsert_security(*repo, security("MSFT", "MSFT", "Microsoft Corp")));
    rt.clock->advance(std::chrono::milliseconds(200));
    EXPECT_TRUE(index->behind());
    EXPECT_EQ(told.calls.size(), 1u);
    auto stored = repo::list_securities(*repo);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->size(), 2u);

    rt.clock->advance(kRefillRetryFirst);
    EXPECT_FALSE(index->behind());
    ASSERT_EQ(told.calls.size(), 2u);
    EXPECT_EQ(told.calls[1], "in step");
    EXPECT_TRUE(std::filesystem::is_directory(Index::folder(dir.path())));
    EXPECT_EQ(find("msft").size(), 1u);
    EXPECT_EQ(find("apple").size(), 1u);
  }
  // The next start keeps the refilled index: it has its marker.
  index.reset();
  repo->set_search_index(nullptr);
  auto again = Index::open(dir.path());
  ASSERT_TRUE(again.ok()) << again.error().fmt();
  EXPECT_FALSE(again->created);
}

// A write the repository makes after a refill has read the database, before its commit:
// a sync storing a new security, the person renaming one and deleting a tag.
TEST_F(SearchWithRepository, AWriteLandingBetweenTheRefillsReadAndItsCommitIsKept) {
  ASSERT_TRUE(repo::upsert_security(*repo, security("AAPL", "AAPL", "Apple Inc.")));
  core::Tag tag;
  tag.id = core::TagId("tag-cloud");
  tag.name = "Cloud";
  ASSERT_TRUE(repo::create_tag(*repo, tag, stored::AuditActor::User));
  ASSERT_TRUE(index->commit());

  auto read_then_write = [&] {
    auto lists = read_seed_lists(*repo);
    EXPECT_TRUE(repo::upsert_security(*repo, security("MSFT", "MSFT", "Microsoft Corp")));
    EXPECT_TRUE(repo::upsert_security(*repo, security("AAPL", "AAPL", "Apple Renamed")));
    EXPECT_TRUE(repo::delete_tag(*repo, tag.id, stored::AuditActor::User));
    return lists;
  };
  ASSERT_TRUE(refill_reading(*index, read_then_write));
  EXPECT_EQ(find("msft").size(), 1u);
  auto apple = find("aapl");
  ASSERT_EQ(apple.size(), 1u);
  EXPECT_EQ(apple[0].name, "Apple Renamed");
  EXPECT_TRUE(find("cloud").empty());
  // One document each, the marker too: none of the replayed ones doubled.
  const SeedLists now = read_seed_lists(*repo).value();
  const uint64_t stored = 1u + now.securities.size() + now.accounts.size() + now.tags.size();
  EXPECT_EQ(now.securities.size(), 2u);
  EXPECT_EQ(index->document_count(), stored);

  // The kept writes end with the refill: the next one starts with none.
  ASSERT_TRUE(refill_reading(*index, reading(*repo)));
  EXPECT_EQ(index->document_count(), stored);
  EXPECT_EQ(find("aapl")[0].name, "Apple Renamed");
}

// A sync or an import stores its securities in one transaction: their documents follow
// its commit, so a refill reading the database before that cannot wipe them, and a
// transaction that fails leaves none behind.
TEST_F(SearchWithRepository, AWriteInATransactionReachesTheIndexOnceCommittedAndNotAfterARollback) {
  auto synced = repo->with_transaction([&](sql::Connection& tx) -> repo::RepoResult<vek::Unit> {
    VEK_TRY(repo::upsert_security_on(*repo, tx, security("MSFT", "MSFT", "Microsoft Corp")));
    // The commit loop's refill, between this write and its commit.
    EXPECT_TRUE(refill_reading(*index, reading(*repo)));
    EXPECT_TRUE(find("msft").empty());
    return vek::Unit{};
  });
  ASSERT_TRUE(synced);
  ASSERT_TRUE(index->commit());
  EXPECT_EQ(find("msft").size(), 1u);

  auto failed = repo->with_transaction([&](sql::Connection& tx) -> repo::RepoResult<vek::Unit> {
    VEK_TRY(repo::upsert_security_on(*repo, tx, security("NVDA", "NVDA", "Nvidia Corp")));
    return Err(stored::Error(core::CoreError::invalid_input("the sync stopped")));
  });
  ASSERT_FALSE(failed);
  ASSERT_TRUE(index->commit());
  EXPECT_TRUE(find("nvda").empty());
  EXPECT_FALSE(index->dirty());
}

// Another Vek, or a script, holds the index's write lock when this one starts: told, the
// database keeps every write, searches read what the holder committed, and once it lets go
// the refill opens the folder and puts the index in step.
TEST(SearchIndexUnopened, AnIndexAnotherWriterHoldsIsBehindAndTakenOnceItIsFree) {
  testing::TempDir dir;
  std::shared_ptr<Index> holder;
  {
    auto opened = Index::open(dir.path());
    ASSERT_TRUE(opened.ok()) << opened.error().fmt();
    holder = opened->index;
  }
  ASSERT_TRUE(
      holder->add_security_doc(core::SecurityId("AAPL"), "AAPL", "Apple Inc.", core::SecurityKind::Held));
  ASSERT_TRUE(holder->commit());

  auto opened = Index::open(dir.path());
  ASSERT_FALSE(opened.ok());
  std::shared_ptr<Index> index = Index::unopened(dir.path(), opened.error());
  ASSERT_TRUE(index->behind());
  EXPECT_EQ(index->behind()->fmt().rfind("search index error: another program is writing the index", 0), 0u)
      << index->behind()->fmt();
  EXPECT_EQ(index->search("apple", 5).size(), 1u);

  auto pool = db::open(dir / "vek.db", sql::OpenMode::ReadWriteCreate);
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  auto repo = std::make_shared<SqliteRepository>(std::move(*pool), index);
  ASSERT_TRUE(repo::upsert_security(*repo, security("MSFT", "MSFT", "Microsoft Corp")));
  EXPECT_EQ(repo::list_securities(*repo)->size(), 1u);
  EXPECT_FALSE(index->commit());
  index->clear();  // no engine to clear: it stays behind
  EXPECT_TRUE(index->behind());

  ManualRuntime rt;
  ASSERT_TRUE(rt.runtime);
  Told told;
  run_commit_loop(rt.runtime->handle(), index, {refill_from(repo), told.listener()});
  ASSERT_TRUE(rt.clock->wait_for_sleepers(1));
  ASSERT_EQ(told.calls.size(), 1u);
  EXPECT_EQ(told.calls[0], index->behind()->fmt());

  // Still held at the first retry: not told again.
  rt.clock->advance(kRefillRetryFirst);
  EXPECT_TRUE(index->behind());
  EXPECT_EQ(told.calls.size(), 1u);

  holder.reset();
  rt.clock->advance(2 * kRefillRetryFirst);
  EXPECT_FALSE(index->behind());
  EXPECT_EQ(told.calls, (std::vector<std::string>{told.calls[0], "in step"}));
  EXPECT_EQ(index->search("msft", 5).size(), 1u);
  // The refill holds what the database holds, not what the other writer left.
  EXPECT_TRUE(index->search("apple", 5).empty());

  // From here on writes reach it as usual.
  ASSERT_TRUE(repo::upsert_security(*repo, security("NVDA", "NVDA", "Nvidia Corp")));
  rt.clock->advance(std::chrono::milliseconds(200));
  EXPECT_EQ(index->search("nvda", 5).size(), 1u);
  repo->set_search_index(nullptr);
}

// A folder the index cannot be made in (a file in its place) at start: behind and told, and
// in step once the file is gone.
TEST(SearchIndexUnopened, AFolderThatCannotBeMadeIsRetriedUntilItCanBe) {
  testing::TempDir dir;
  std::ofstream(Index::folder(dir.path())) << "a file where the folder goes";
  auto opened = Index::open(dir.path());
  ASSERT_FALSE(opened.ok());
  std::shared_ptr<Index> index = Index::unopened(dir.path(), opened.error());
  EXPECT_TRUE(index->search("apple", 5).empty());
  EXPECT_EQ(index->document_count(), 0u);
  const SeedLists lists{{security("AAPL", "AAPL", "Apple Inc.")}, {}, {}};
  auto failed = refill(*index, lists);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().is<DataError::Io>()) << failed.error().debug();
  EXPECT_TRUE(index->behind());

  std::filesystem::remove(Index::folder(dir.path()));
  ASSERT_TRUE(refill(*index, lists));
  EXPECT_FALSE(index->behind());
  EXPECT_EQ(index->search("apple", 5).size(), 1u);
}

}  // namespace
}  // namespace vek::data::search
