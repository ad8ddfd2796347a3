// Real OFX statements read, planned and committed into an empty database as a new user
// would, then imported a second time.
#include <gtest/gtest.h>

#include "data/import_commit/commit.h"
#include "data/import_commit/prepare.h"
#include "data/import_ofx/reader.h"
#include "import_commit_fixture.h"

namespace vek::data::import_commit {
namespace {

using namespace import_testing;

struct OfxImportTest : ImportFixture {
  std::shared_ptr<const core::ParsedStatement> read(const std::string& name) {
    auto st = import_ofx::read_statement(std::string(VEK_TEST_DATA_DIR) + "/import/ofx/" + name);
    EXPECT_TRUE(st.ok()) << name;
    return std::make_shared<const core::ParsedStatement>(st.ok() ? std::move(*st) : core::ParsedStatement{});
  }
  CommitSummary import(const std::shared_ptr<const core::ParsedStatement>& st) {
    auto plan = prepare_plan(st, *repo, nullptr, false);
    EXPECT_TRUE(plan.ok()) << (plan.ok() ? "" : plan.error().fmt());
    if (!plan.ok()) return {};
    EXPECT_TRUE(plan->ready);
    auto done = commit_import(*repo, *plan, {}, {});
    EXPECT_TRUE(done.ok()) << (done.ok() ? "" : done.error().fmt());
    return done.ok() ? *done : CommitSummary{};
  }
  int64_t count_rows(const std::string& table) {
    return std::stoll(lines("SELECT COUNT(*) AS n FROM " + table).at(0));
  }
  std::string last_audit() {
    return lines("SELECT detail FROM audit_log WHERE action = 'import' AND actor = 'import' ORDER BY id DESC")
        .at(0);
  }
};

TEST_F(OfxImportTest, EachFileIntoAnEmptyDatabaseThenAgain) {
  struct Case {
    const char* file;
    std::vector<std::string> accounts;    // id|institution|nickname
    std::vector<std::string> securities;  // id|name|type
    std::vector<std::string> holdings;    // id|quantity
    uint64_t transactions;
  };
  const std::vector<Case> cases = {
      {"vanguard.ofx",
       {"01234567890|Imported|Imported - 01234567890"},
       {"VFIAX|VFIAX|stock"},
       // The file lists the fund twice; its later line is the position.
       {"01234567890-VFIAX|142.2"},
       1},
      {"fidelity-brokerage.ofx",
       {"SomeAccountId|Imported|Imported - SomeAccountId"},
       {"CASH|Cash|cash", "FCASH|FCASH|stock"},
       {},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    exec("DELETE FROM holdings");
    exec("DELETE FROM transactions");
    exec("DELETE FROM securities");
    exec("DELETE FROM accounts");
    const auto st = read(c.file);
    const CommitSummary first = import(st);
    EXPECT_EQ(first.inserted, c.transactions);
    EXPECT_EQ(first.accounts_created, c.accounts.size());
    EXPECT_EQ(lines("SELECT id, institution, nickname FROM accounts ORDER BY id"), c.accounts);
    EXPECT_EQ(lines("SELECT id, name, security_type FROM securities ORDER BY id"), c.securities);
    EXPECT_EQ(lines("SELECT id, quantity FROM holdings ORDER BY id"), c.holdings);
    EXPECT_EQ(count_rows("transactions"), static_cast<int64_t>(c.transactions));
    EXPECT_TRUE(last_audit().starts_with("imported ofx from " + std::string(c.file) + " (sha256 " +
                                         st->file_sha256 + "): " + std::to_string(c.transactions) +
                                         " transactions inserted"))
        << last_audit();

    const CommitSummary again = import(st);
    EXPECT_EQ(again.inserted, 0u);
    EXPECT_EQ(again.merged, c.transactions);
    EXPECT_EQ(again.accounts_created, 0u);
    EXPECT_EQ(again.securities_created, 0u);
    EXPECT_EQ(count_rows("transactions"), static_cast<int64_t>(c.transactions));
  }
}

TEST_F(OfxImportTest, AllSharedFilesCommitAndReimportNothing) {
  for (const char* file : {"vanguard.ofx", "fidelity-brokerage.ofx", "investment_medium.ofx", "tiaacref.ofx",
                           "xml-v2-investments.ofx"}) {
    SCOPED_TRACE(file);
    const auto st = read(file);
    const CommitSummary first = import(st);
    EXPECT_EQ(first.inserted + first.merged, st->rows.size());
    const CommitSummary again = import(st);
    EXPECT_EQ(again.inserted, 0u);
    EXPECT_EQ(again.accounts_created + again.securities_created, 0u);
  }
}

}  // namespace
}  // namespace vek::data::import_commit
