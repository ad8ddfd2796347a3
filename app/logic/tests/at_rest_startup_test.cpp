#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/logic/main/startup.h"
#include "app/logic/tests/startup_fakes.h"
#include "data/at_rest.h"
#include "data/encrypt.h"
#include "log/log.h"
#include "data/sql.h"

namespace vek::app::main {
namespace {

using testing::TempHome;

std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A run that stores one account, so its database is not empty.
void run_with_an_account(TempHome& home) {
  home.host.during_loop = [](StartupContext& c) {
    ASSERT_NE(c.db_pool, nullptr);
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    auto inserted = (*conn)->execute(
        "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
        "VALUES ('acc-1', 'Broker', 'brokerage', 'manual', '2026-01-02T03:04:05Z')");
    ASSERT_TRUE(inserted.ok());
  };
  StartupContext ctx;
  ASSERT_EQ(run(home.platform(), ctx), 0);
  home.host.during_loop = nullptr;
}

TEST(DataAtRest, QuittingLeavesACopyThatAgeDecryptsWithTheStoredIdentity) {
  TempHome home;
  run_with_an_account(home);
  auto blob = home.data_dir() / "vek.db.age";
  ASSERT_TRUE(std::filesystem::exists(blob));
  EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "vek.db"));

  auto identity = home.keystore->get(data::at_rest::kKeyService, data::at_rest::kKeyAccount);
  ASSERT_TRUE(identity.ok());
  auto key_file = home.home() / "identity.txt";
  std::ofstream(key_file) << identity->view() << "\n";
  auto plain = home.home() / "decrypted.db";
  std::string cmd = "age -d -i '" + key_file.string() + "' -o '" + plain.string() + "' '" + blob.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  EXPECT_EQ(read_bytes(plain).substr(0, 16), std::string("SQLite format 3\0", 16));
  auto c = data::sql::Connection::open(plain.string(), data::sql::OpenMode::ReadOnly);
  ASSERT_TRUE(c.ok());
  auto row = c->query_row("SELECT id FROM accounts WHERE id = 'acc-1'");
  ASSERT_TRUE(row.ok() && row->has_value());

  // The next start restores it without asking anything.
  StartupContext ctx;
  home.host.during_loop = [](StartupContext& c2) { EXPECT_TRUE(c2.at_rest->decrypted_this_run); };
  EXPECT_EQ(run(home.platform(), ctx), 0);
  EXPECT_TRUE(home.alerts.questions.empty());
}

// A launch that failed part-way: an empty vek.db beside the copy that holds the data.
void leave_empty_working_db(TempHome& home) {
  run_with_an_account(home);
  std::ofstream(home.data_dir() / "vek.db").close();
}

size_t damaged_files(const std::filesystem::path& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().starts_with("vek.db.damaged-")) ++n;
  return n;
}

TEST(DataAtRest, DecliningRecoveryKeepsBothFilesAndAsksAgain) {
  TempHome home;
  leave_empty_working_db(home);
  std::string blob_before = read_bytes(home.data_dir() / "vek.db.age");
  for (const char* answer : {"Keep the empty database", ""}) {  // the other button, then closing the alert
    SCOPED_TRACE(answer);
    home.alerts.answer = answer;
    home.alerts.questions.clear();
    StartupContext ctx;
    vek::log::Capture cap;
    EXPECT_EQ(run(home.platform(), ctx), 0);
    ASSERT_EQ(home.alerts.questions.size(), 1u);
    EXPECT_EQ(home.alerts.questions[0].first, "Vek found your data in an encrypted backup");
    EXPECT_EQ(cap.count("blob recovery declined; continuing with empty working database"), 1u);
    EXPECT_EQ(damaged_files(home.data_dir()), 0u);
    // The copy that holds the data is not replaced by the empty database at exit.
    EXPECT_EQ(read_bytes(home.data_dir() / "vek.db.age"), blob_before);
    EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db"));
  }
}

TEST(DataAtRest, RecoveringRestoresTheCopyAndKeepsTheEmptyFile) {
  TempHome home;
  leave_empty_working_db(home);
  home.alerts.answer = "Recover my data";
  StartupContext ctx;
  vek::log::Capture cap;
  home.host.during_loop = [](StartupContext& c) {
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    auto row = (*conn)->query_row("SELECT COUNT(*) FROM accounts");
    ASSERT_TRUE(row.ok() && row->has_value());
  };
  EXPECT_EQ(run(home.platform(), ctx), 0);
  EXPECT_EQ(home.alerts.questions.size(), 1u);
  EXPECT_EQ(cap.count("recovered database from encrypted blob; damaged file kept at "), 1u);
  EXPECT_EQ(damaged_files(home.data_dir()), 1u);
  EXPECT_TRUE(home.alerts.errors.empty());
}

TEST(DataAtRest, RecoveryWithALostKeyShowsTheUnlockAlertAndEnds) {
  TempHome home;
  leave_empty_working_db(home);
  ASSERT_TRUE(home.keystore->remove(data::at_rest::kKeyService, data::at_rest::kKeyAccount).ok());
  home.alerts.answer = "Recover my data";
  StartupContext ctx;
  vek::log::Capture cap;
  EXPECT_EQ(run(home.platform(), ctx), 1);
  EXPECT_EQ(cap.count("blob recovery failed: "), 1u);
  ASSERT_EQ(home.alerts.errors.size(), 1u);
  EXPECT_EQ(home.alerts.errors[0].first, "Vek cannot unlock your database");
  EXPECT_EQ(damaged_files(home.data_dir()), 1u);  // the empty file keeps its new name
  EXPECT_EQ(home.host.runs, 1);                   // only the first run reached the window
}

TEST(DataAtRest, AnUnreadableCopyEndsTheRunWithoutTouchingAnything) {
  struct Case {
    const char* what;
    std::string keystore_failure;
    bool advice;
  };
  const Case cases[] = {
      {"identity deleted: a new one does not decrypt", "", false},
      {"keychain access denied", "User canceled the operation", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    run_with_an_account(home);
    ASSERT_TRUE(home.keystore->remove(data::at_rest::kKeyService, data::at_rest::kKeyAccount).ok());
    if (!c.keystore_failure.empty()) home.keystore->fail_get(c.keystore_failure);
    std::string blob_before = read_bytes(home.data_dir() / "vek.db.age");
    home.host.runs = 0;
    StartupContext ctx;
    vek::log::Capture cap;
    EXPECT_EQ(run(home.platform(), ctx), 1);
    ASSERT_EQ(home.alerts.errors.size(), 1u);
    const auto& [title, body] = home.alerts.errors[0];
    EXPECT_EQ(title, "Vek cannot unlock your database");
    EXPECT_TRUE(body.starts_with("Your database is encrypted, but it could not be unlocked.\n\n"));
    EXPECT_EQ(body.find("The keychain refused access.") != std::string::npos, c.advice);
    EXPECT_NE(body.find("(com.vek.encryption)"), std::string::npos);
    EXPECT_TRUE(body.ends_with("No data was changed and no new database was created."));
    EXPECT_EQ(home.host.runs, 0);
    EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "vek.db"));
    EXPECT_EQ(read_bytes(home.data_dir() / "vek.db.age"), blob_before);
  }
}

TEST(DataAtRest, APassphraseKeyLeavesTheKeychainAlone) {
  TempHome home;
  home.env.set("VEK_ENCRYPTION_PASSPHRASE", "");  // present, even empty, counts
  home.keystore->fail_get("must not be asked");
  home.keystore->fail_set("must not be asked");
  StartupContext ctx;
  EXPECT_EQ(run(home.platform(), ctx), 0);
  EXPECT_EQ(home.keystore->size(), 0u);
  EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db.age"));
  EXPECT_EQ(home.secrets_opened, (std::vector<std::filesystem::path>{home.data_dir() / "secrets.age"}));
}

TEST(DataAtRest, AKeychainThatRefusesLeavesANoticeAndNoSecretsStore) {
  TempHome home;
  home.keystore->fail_get("access denied by the user");
  home.keystore->fail_set("access denied by the user");
  StartupContext ctx;
  vek::log::Capture cap;
  EXPECT_EQ(run(home.platform(), ctx), 0);
  EXPECT_EQ(cap.count("encryption key unavailable; secrets store offline: "), 1u);
  EXPECT_EQ(cap.count("The keychain refused access."), 1u);
  EXPECT_TRUE(home.secrets_opened.empty());
  ASSERT_NE(keychain_notice().get(), nullptr);
  EXPECT_TRUE(keychain_notice().get()->starts_with("Vek could not reach the system keychain"));
  EXPECT_EQ(home.host.runs, 1);  // the window still opens
}

}  // namespace
}  // namespace vek::app::main
