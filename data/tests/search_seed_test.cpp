#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/db/db.h"
#include "data/repo/accounts.h"
#include "data/repo/repository.h"
#include "data/repo/securities.h"
#include "data/repo/tags.h"
#include "data/runtime.h"
#include "data/search/index.h"
#include "data/search/seed.h"
#include "db_fixture.h"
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

TEST_F(SearchWithRepository, TheSeedJobReadsTheRepositoryAndAFailedReadCountsAsEmpty) {
  ASSERT_TRUE(repo::upsert_security(*repo, security("AAPL", "AAPL", "Apple Inc.")));
  {
    auto c = repo->connection();
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(repo::insert_account(*repo, **c, account("acc-1", "Main")));
  }
  exec("DELETE FROM accounts WHERE id != 'acc-1'");
  index->clear();  // the writes above refreshed it already
  ASSERT_TRUE(index->commit());
  {
    log::Capture logs;
    seed_from_repository(*repo, runtime->handle(), *index);
    EXPECT_EQ(logs.count("symbol index seeded (1 securities, 1 accounts, 1 tags)"), 1u);
    EXPECT_EQ(find("apple").size(), 1u);
    EXPECT_EQ(find("main").size(), 1u);
  }
  index->clear();
  ASSERT_TRUE(index->commit());
  exec("ALTER TABLE accounts RENAME TO accounts_gone");
  log::Capture logs;
  seed_from_repository(*repo, runtime->handle(), *index);
  EXPECT_EQ(logs.count("symbol index seeded (1 securities, 0 accounts, 1 tags)"), 1u);
  EXPECT_EQ(find("apple").size(), 1u);
  EXPECT_TRUE(find("main").empty());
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

}  // namespace
}  // namespace vek::data::search
