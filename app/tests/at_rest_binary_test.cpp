// The data at rest through the real binary: what a crash, a kill in the middle of a
// restore, two launches at once, a wrong key or a damaged database leave behind, and what
// the user is told.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/vek_process.h"
#include "data/encrypt.h"
#include "data/sql.h"
#include "data/tests/temp_dir.h"

namespace vek::app::testing {
namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Every file of the data folder with its size and a digest of its bytes, so a failure
// names the files that changed without printing whole databases.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const std::string bytes = data::testing::read_text(e.path());
    out[e.path().filename().string()] =
        std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
  }
  return out;
}

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void expect_ran_to_the_window(const Outcome& o) {
  EXPECT_EQ(o.exit, (Exit{0, 0})) << describe(o.exit) << "\n" << o.err;
  EXPECT_NE(o.err.find(kWindowShown), std::string::npos) << o.err;
}

// A run that ends as a crash does: killed while its window is up, vek.db left plain.
void crash_with_the_window_up(const Sandbox& box, Env env) {
  VekProcess vek = VekProcess::start(box, {.env = std::move(env), .quit_when_shown = false});
  ASSERT_TRUE(vek.wait_for_stderr(kWindowShown)) << vek.err();
  vek.send(SIGKILL);
  vek.wait();
  ASSERT_TRUE(fs::exists(box.data_dir() / "vek.db"));
}

// The first column of the query's first row in the copy sealed under kPassphrase; none,
// with a failure said, when the copy does not open or the query finds nothing.
std::optional<std::string> sealed_text(const Sandbox& box, const std::string& query) {
  const std::string blob = data::testing::read_text(box.data_dir() / "vek.db.age");
  auto plain = data::at_rest::decrypt_with_passphrase(
      {reinterpret_cast<const uint8_t*>(blob.data()), blob.size()}, *kPassphrase.second);
  if (!plain.ok()) {
    ADD_FAILURE() << plain.error().fmt();
    return std::nullopt;
  }
  data::testing::write_bytes(box.root() / "opened.db", plain->view());
  auto c = data::sql::Connection::open((box.root() / "opened.db").string(), data::sql::OpenMode::ReadOnly);
  if (!c.ok()) {
    ADD_FAILURE() << "the opened copy is no database";
    return std::nullopt;
  }
  auto row = c->query_row(query);
  if (!row.ok() || !row->has_value() || !(*row)->at(0).text()) {
    ADD_FAILURE() << "nothing found by " << query;
    return std::nullopt;
  }
  return *(*row)->at(0).text();
}

size_t count_of(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(BinaryAtRest, AWrongKeyAfterACrashIsRefusedAndTouchesNothing) {
  Sandbox box;
  expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));
  crash_with_the_window_up(box, {kPassphrase});
  {
    // The crashed run's edits exist only in the plain working database.
    auto c =
        data::sql::Connection::open((box.data_dir() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(c->execute("INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
                           "VALUES ('edited', 'Broker', 'brokerage', 'manual', '2026-01-02T03:04:05Z')")
                    .ok());
  }
  const auto before = snapshot(box.data_dir());

  struct Case {
    const char* what;
    Env env;
    std::string_view why;
  };
  const Case cases[] = {
      {"a typo in the passphrase", {{"VEK_ENCRYPTION_PASSPHRASE", "correct hrose"}}, "incorrect passphrase"},
      // No key is made for it: one made now could not open the copy.
      {"started once without the passphrase", {}, "no matching entry found in secure storage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = run_vek(box, {.env = c.env});
    EXPECT_EQ(o.exit, (Exit{1, 0})) << describe(o.exit) << "\n" << o.err;
    EXPECT_NE(o.err.find("Vek cannot unlock your database"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.why), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find(kWindowShown), std::string::npos);
    EXPECT_EQ(snapshot(box.data_dir()), before);
    EXPECT_FALSE(fs::exists(box.platform_data_dir() / "keyring" / "com.vek.encryption" / "db_key"));
  }
  // The right passphrase still opens everything, and the exit rotates as usual.
  Outcome right = run_vek(box, {.env = {kPassphrase}});
  expect_ran_to_the_window(right);
  EXPECT_TRUE(fs::exists(box.data_dir() / "vek.db.age.bak")) << right.err;
  EXPECT_FALSE(fs::exists(box.data_dir() / "vek.db"));
  EXPECT_EQ(sealed_text(box, "SELECT id FROM accounts"), "edited");
}

// What a kill inside the exit's seal leaves: vek.db beside the previous copy as .bak and a
// part of the new one, no vek.db.age. A mistyped passphrase must not open the data (its
// exit would seal it under the typo); the right one is told and seals it again.
TEST(BinaryAtRest, AnExitStoppedWhileItEncryptedIsCheckedAgainstTheBackupAndTold) {
  Sandbox box;
  const auto dir = box.data_dir();
  expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));
  crash_with_the_window_up(box, {kPassphrase});
  fs::rename(dir / "vek.db.age", dir / "vek.db.age.bak");
  {
    const std::string bak = data::testing::read_text(dir / "vek.db.age.bak");
    data::testing::write_bytes(dir / "vek.db.age.tmp", std::string_view(bak).substr(0, bak.size() / 2));
  }
  const auto before = snapshot(dir);

  Outcome typo = run_vek(box, {.env = {{"VEK_ENCRYPTION_PASSPHRASE", "correct hrose"}}});
  EXPECT_EQ(typo.exit, (Exit{1, 0})) << describe(typo.exit) << "\n" << typo.err;
  EXPECT_NE(typo.err.find("Vek cannot unlock your database"), std::string::npos) << typo.err;
  EXPECT_NE(typo.err.find("vek.db.age.bak does not open"), std::string::npos) << typo.err;
  EXPECT_NE(typo.err.find("incorrect passphrase"), std::string::npos) << typo.err;
  EXPECT_EQ(typo.err.find(kWindowShown), std::string::npos);
  EXPECT_EQ(snapshot(dir), before);

  Outcome right = run_vek(box, {.env = {kPassphrase}});
  expect_ran_to_the_window(right);
  EXPECT_EQ(count_of(right.err, "the last exit was stopped while it encrypted the database"), 1u)
      << right.err;
  EXPECT_FALSE(fs::exists(dir / "vek.db"));
  EXPECT_FALSE(fs::exists(dir / "vek.db.age.tmp"));
  for (const char* copy : {"vek.db.age", "vek.db.age.bak"}) {
    const std::string blob = data::testing::read_text(dir / copy);
    EXPECT_TRUE(data::at_rest::decrypt_with_passphrase(
                    {reinterpret_cast<const uint8_t*>(blob.data()), blob.size()}, *kPassphrase.second)
                    .ok())
        << copy;
  }
}

TEST(BinaryAtRest, AQuitInTheMiddleOfARestoreLeavesNoPlaintext) {
  Sandbox box;
  const auto dir = box.data_dir();
  expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));

  // Killed once the decrypted copy is written, before it takes the working name.
  {
    VekProcess vek = VekProcess::start(box, {.env = {kPassphrase}, .hold_before = "restore: written"});
    ASSERT_TRUE(vek.wait_for_stderr("test hold: restore: written")) << vek.err();
    vek.send(SIGKILL);
    EXPECT_EQ(vek.wait().signal, SIGKILL);
  }
  EXPECT_FALSE(fs::exists(dir / "vek.db"));
  EXPECT_TRUE(fs::exists(dir / "vek.db.restoring"));

  // SIGTERM at the same point: the restore finishes, start-up stops, and the shutdown
  // encrypts again, with the next seal's key that was being derived beside the decrypt;
  // the partial copy of the killed run was removed first.
  {
    VekProcess vek = VekProcess::start(box, {.env = {kPassphrase}, .hold_before = "restore: written"});
    ASSERT_TRUE(vek.wait_for_stderr("test hold: restore: written")) << vek.err();
    EXPECT_LT(vek.err().find("preparing the next seal's key"), vek.err().find("test hold: restore: written"))
        << vek.err();
    vek.send(SIGTERM);
    Exit exit = vek.wait();
    EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << vek.err();
    EXPECT_NE(vek.err().find("removed a partial restore left by an interrupted start"), std::string::npos)
        << vek.err();
    EXPECT_NE(vek.err().find("encryption at rest on exit: EncryptedAtRest"), std::string::npos) << vek.err();
  }
  for (const char* gone : {"vek.db", "vek.db-wal", "vek.db-shm", "vek.db.restoring"})
    EXPECT_FALSE(fs::exists(dir / gone)) << gone;
  expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));
}

// Decrypting the copy takes seconds at a large portfolio, whichever key opens it: the
// window says it is unlocking while the decrypt is still held, and a quit there ends
// the start cleanly with the data sealed again.
TEST(BinaryAtRest, TheUnlockingWindowIsUpWhileTheCopyIsDecrypted) {
  const std::pair<const char*, Env> keys[] = {{"the key file", {}}, {"a passphrase", {kPassphrase}}};
  for (const auto& [what, env] : keys) {
    SCOPED_TRACE(what);
    Sandbox box;
    expect_ran_to_the_window(run_vek(box, {.env = env}));
    ASSERT_TRUE(fs::exists(box.data_dir() / "vek.db.age"));
    VekProcess vek = VekProcess::start(box, {.env = env, .hold_before = "restore: decided"});
    ASSERT_TRUE(vek.wait_for_stderr("test hold: restore: decided")) << vek.err();
    EXPECT_TRUE(vek.wait_for_stderr("unlocking window shown")) << vek.err();
    EXPECT_EQ(vek.err().find(kWindowShown), std::string::npos) << vek.err();
    vek.send(SIGTERM);
    const Exit exit = vek.wait();
    EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << vek.err();
    EXPECT_FALSE(fs::exists(box.data_dir() / "vek.db"));
    EXPECT_TRUE(fs::exists(box.data_dir() / "vek.db.age"));
  }
}

// Under a passphrase the window and its data show while the next seal's key is still being
// derived, and a quit then waits for that key and seals everything written meanwhile.
TEST(BinaryAtRest, TheDataShowsWhileTheNextSealsKeyDerivesAndAQuitThenSealsEveryWrite) {
  Sandbox box;
  const auto dir = box.data_dir();
  expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));
  VekProcess vek = VekProcess::start(
      box, {.env = {kPassphrase}, .quit_when_shown = false, .hold_before = "next seal's key"});
  ASSERT_TRUE(vek.wait_for_stderr("test hold: next seal's key")) << vek.err();
  // Well inside the hold's own bound of a minute: the first snapshot and the start's tasks
  // never wait for the key.
  ASSERT_TRUE(vek.wait_for_stderr(kWindowShown, std::chrono::seconds(30))) << vek.err();
  ASSERT_TRUE(vek.wait_for_stderr("deferred startup complete", std::chrono::seconds(30))) << vek.err();
  EXPECT_EQ(vek.err().find("next seal's key is ready"), std::string::npos) << vek.err();
  {
    // A write of the session, landing while the key is still held.
    auto c = data::sql::Connection::open((dir / "vek.db").string(), data::sql::OpenMode::ReadWrite);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(c->execute("INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
                           "VALUES ('late', 'Broker', 'brokerage', 'manual', '2026-01-02T03:04:05Z')")
                    .ok());
  }
  vek.send(SIGTERM);
  const Exit exit = vek.wait();
  EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << vek.err();
  EXPECT_NE(vek.err().find("encryption at rest on exit: EncryptedAtRest"), std::string::npos) << vek.err();
  EXPECT_FALSE(fs::exists(dir / "vek.db"));
  EXPECT_EQ(sealed_text(box, "SELECT institution FROM accounts WHERE id = 'late'"), "Broker");
}

// One Vek per data folder. A second launch while the first is still restoring the database
// (it holds the folder from its first step) is told that Vek already runs there and ends at
// once, changing nothing; a launch while the first shows its window is told the same, and the
// first seals the data at its quit.
TEST(BinaryAtRest, ASecondLaunchOnAFolderInUseIsToldAndChangesNothing) {
  Sandbox box;
  const auto db = box.data_dir() / "vek.db";
  const auto blob = box.data_dir() / "vek.db.age";
  expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));
  const std::string sealed = data::testing::read_text(blob);

  VekProcess first = VekProcess::start(box, {.env = {kPassphrase}, .hold_before = "restore: decided"});
  ASSERT_TRUE(first.wait_for_stderr("test hold: restore: decided")) << first.err();
  VekProcess second = VekProcess::start(box, {.env = {kPassphrase}, .quit_when_shown = false});
  Exit exit = second.wait();
  EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << second.err();
  EXPECT_NE(second.err().find("Vek is already running"), std::string::npos) << second.err();
  EXPECT_NE(second.err().find("Vek is already open on the data folder " + box.data_dir().string()),
            std::string::npos)
      << second.err();
  EXPECT_EQ(second.err().find(kWindowShown), std::string::npos) << second.err();
  EXPECT_FALSE(fs::exists(db)) << "the second launch restored nothing";
  EXPECT_EQ(data::testing::read_text(blob), sealed);

  first.send(SIGTERM);
  exit = first.wait();
  EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << first.err();
  EXPECT_FALSE(fs::exists(db));

  VekProcess shown = VekProcess::start(box, {.env = {kPassphrase}, .quit_when_shown = false});
  ASSERT_TRUE(shown.wait_for_stderr(kWindowShown)) << shown.err();
  VekProcess third = VekProcess::start(box, {.env = {kPassphrase}, .quit_when_shown = false});
  exit = third.wait();
  EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << third.err();
  EXPECT_NE(third.err().find("Vek is already running"), std::string::npos) << third.err();
  EXPECT_TRUE(shown.wait_for_stderr("another start asked for this window")) << shown.err();
  shown.send(SIGTERM);
  exit = shown.wait();
  EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << shown.err();
  EXPECT_NE(shown.err().find("encryption at rest on exit: EncryptedAtRest"), std::string::npos)
      << shown.err();
  EXPECT_FALSE(fs::exists(db));
}

// The data folder moved away while Vek runs, another put at its path: a second launch on the
// path is refused and says where the folder went, the first seals its data there at its
// quit, and a launch after that asks before it opens the folder now at the path. Nothing
// reaches that folder.
TEST(BinaryAtRest, AFolderMovedWhileVekRunsIsSealedWhereItWentAndLaterStartsSayWhere) {
  Sandbox box;
  expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));
  const fs::path moved = box.root() / "moved away";
  VekProcess first = VekProcess::start(box, {.env = {kPassphrase}, .quit_when_shown = false});
  ASSERT_TRUE(first.wait_for_stderr(kWindowShown)) << first.err();
  fs::rename(box.data_dir(), moved);
  fs::create_directory(box.data_dir());
  ASSERT_TRUE(first.wait_for_stderr("the data folder was moved while Vek runs")) << first.err();

  Outcome second = run_vek(box, {.env = {kPassphrase}, .quit_when_shown = false});
  EXPECT_EQ(second.exit, (Exit{0, 0})) << describe(second.exit) << "\n" << second.err;
  EXPECT_NE(second.err.find("Vek is already open on your data folder, which was moved from " +
                            box.data_dir().string() + " to " + moved.string()),
            std::string::npos)
      << second.err;
  EXPECT_EQ(second.err.find(kWindowShown), std::string::npos);
  EXPECT_TRUE(first.wait_for_stderr("another start asked for this window")) << first.err();

  first.send(SIGTERM);
  const Exit exit = first.wait();
  EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << first.err();
  EXPECT_NE(first.err().find("encryption at rest on exit: EncryptedAtRest"), std::string::npos)
      << first.err();
  EXPECT_TRUE(fs::is_empty(box.data_dir())) << "nothing reached the folder put at the path";
  EXPECT_FALSE(fs::exists(moved / "vek.db"));
  const std::string blob = data::testing::read_text(moved / "vek.db.age");
  EXPECT_TRUE(data::at_rest::decrypt_with_passphrase(
                  {reinterpret_cast<const uint8_t*>(blob.data()), blob.size()}, *kPassphrase.second)
                  .ok());

  // Without a display the question is declined: the start ends and changes nothing.
  Outcome third = run_vek(box, {.env = {kPassphrase}});
  EXPECT_EQ(third.exit, (Exit{1, 0})) << describe(third.exit) << "\n" << third.err;
  EXPECT_NE(third.err.find("Your data is in another folder"), std::string::npos) << third.err;
  EXPECT_NE(third.err.find(moved.string()), std::string::npos) << third.err;
  EXPECT_TRUE(fs::is_empty(box.data_dir()));
}

// The data folder in its default place holds the key file too: moved while Vek runs, the key
// goes with it. The quit seals with the key the start found, so the key file in the moved
// folder opens the copy and no key is made at the old place; a start on the moved folder says
// where its key file is.
TEST(BinaryAtRest, ADefaultFolderMovedWithItsKeyFileIsSealedUnderThatKey) {
  Sandbox box;
  const fs::path folder = box.platform_data_dir();
  const fs::path moved = box.root() / "moved away";
  VekProcess vek =
      VekProcess::start(box, {.env = {{"VEK_DATA_DIR", std::nullopt}}, .quit_when_shown = false});
  ASSERT_TRUE(vek.wait_for_stderr(kWindowShown)) << vek.err();
  ASSERT_TRUE(fs::exists(folder / "vek.db"));
  fs::rename(folder, moved);
  ASSERT_TRUE(vek.wait_for_stderr("the data folder was moved while Vek runs")) << vek.err();

  vek.send(SIGTERM);
  const Exit exit = vek.wait();
  EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << vek.err();
  EXPECT_NE(vek.err().find("encryption at rest on exit: EncryptedAtRest"), std::string::npos) << vek.err();
  EXPECT_FALSE(fs::exists(folder)) << "nothing is made at the folder's old place";
  const std::string identity = data::testing::read_text(moved / "keyring" / "com.vek.encryption" / "db_key");
  const std::string blob = data::testing::read_text(moved / "vek.db.age");
  EXPECT_TRUE(data::at_rest::decrypt_with_identity(
                  {reinterpret_cast<const uint8_t*>(blob.data()), blob.size()}, identity)
                  .ok());
  // Started on the moved folder anyway: the key is not where Vek looks, and no key is made
  // there that could not open the copy. The refusal names the key file the folder holds.
  Outcome elsewhere = run_vek(box, {.env = {{"VEK_DATA_DIR", moved.string()}}});
  EXPECT_EQ(elsewhere.exit, (Exit{1, 0})) << describe(elsewhere.exit) << "\n" << elsewhere.err;
  EXPECT_NE(elsewhere.err.find("Vek cannot unlock your database"), std::string::npos) << elsewhere.err;
  EXPECT_NE(
      elsewhere.err.find("This data folder holds a key file of its own, in " + (moved / "keyring").string()),
      std::string::npos)
      << elsewhere.err;
  EXPECT_FALSE(fs::exists(folder)) << "no key is made at the folder's old place";

  // Moved back, it opens.
  fs::rename(moved, folder);
  expect_ran_to_the_window(run_vek(box, {.env = {{"VEK_DATA_DIR", std::nullopt}}}));
}

// The lock file is only the door bell: a script that removes, moves or replaces it while
// Vek runs does not let a second Vek in. The second is told and changes nothing; the first
// still seals every write at its quit.
TEST(BinaryAtRest, ASecondLaunchIsRefusedWhateverHappenedToTheLockFile) {
  struct Case {
    const char* name;
    void (*touch)(const fs::path& lock);
  };
  const Case cases[] = {
      {"deleted", [](const fs::path& lock) { fs::remove(lock); }},
      {"renamed", [](const fs::path& lock) { fs::rename(lock, lock.string() + ".moved"); }},
      {"replaced by another file",
       [](const fs::path& lock) {
         data::testing::write_bytes(lock.string() + ".new", std::string());
         fs::rename(lock.string() + ".new", lock);
       }},
      {"replaced by a folder",
       [](const fs::path& lock) {
         fs::remove(lock);
         fs::create_directory(lock);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    const auto dir = box.data_dir();
    expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));
    VekProcess first = VekProcess::start(box, {.env = {kPassphrase}, .quit_when_shown = false});
    ASSERT_TRUE(first.wait_for_stderr(kWindowShown)) << first.err();
    {
      auto conn = data::sql::Connection::open((dir / "vek.db").string(), data::sql::OpenMode::ReadWrite);
      ASSERT_TRUE(conn.ok());
      ASSERT_TRUE(
          conn->execute("INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
                        "VALUES ('while-running', 'Broker', 'brokerage', 'manual', "
                        "'2026-01-02T03:04:05Z')")
              .ok());
    }
    c.touch(dir / "vek.db.lock");
    const auto copies = [&] {
      auto all = snapshot(dir);
      std::erase_if(all, [](const auto& kv) { return !kv.first.starts_with("vek.db.age"); });
      return all;
    };
    const auto before = copies();

    VekProcess second = VekProcess::start(box, {.env = {kPassphrase}, .quit_when_shown = false});
    Exit exit = second.wait();
    EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << second.err();
    EXPECT_NE(second.err().find("Vek is already running"), std::string::npos) << second.err();
    EXPECT_EQ(second.err().find(kWindowShown), std::string::npos) << second.err();
    EXPECT_EQ(second.err().find("left unencrypted"), std::string::npos) << second.err();
    EXPECT_EQ(copies(), before);
    EXPECT_TRUE(fs::exists(dir / "vek.db"));

    first.send(SIGTERM);
    exit = first.wait();
    EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << first.err();
    EXPECT_NE(first.err().find("encryption at rest on exit: EncryptedAtRest"), std::string::npos)
        << first.err();
    EXPECT_FALSE(fs::exists(dir / "vek.db"));
    EXPECT_EQ(sealed_text(box, "SELECT id FROM accounts WHERE id = 'while-running'"), "while-running");
  }
}

// Neither vek.db nor vek.db.age, only the previous copy and the note of a failed quit: the
// start asks before anything, and without an answer (no display) it ends with every file
// as it was, instead of opening an empty database that its quit would seal over them.
TEST(BinaryAtRest, AStartWithOnlyThePreviousCopyAsksAndChangesNothingUnanswered) {
  Sandbox box;
  const auto dir = box.data_dir();
  for (int run = 0; run < 2; ++run) expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));
  fs::remove(dir / "vek.db.age");
  data::testing::write_bytes(dir / "vek.db.exit-failed", std::string("encrypt on\nthe disk was full"));
  const auto before = snapshot(dir);

  Outcome o = run_vek(box, {.env = {kPassphrase}});
  EXPECT_EQ(o.exit, (Exit{1, 0})) << describe(o.exit) << "\n" << o.err;
  EXPECT_NE(o.err.find("Vek found only the previous copy of your data"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("When Vek last quit: the disk was full"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find(kWindowShown), std::string::npos) << o.err;
  EXPECT_EQ(snapshot(dir), before);
  EXPECT_FALSE(fs::exists(dir / "vek.db"));
}

TEST(BinaryAtRest, WhileItRunsThePlainDatabaseIsTheUsersAloneAndNoCoreIsDumped) {
  Sandbox box;
  const auto dir = box.data_dir();
  fs::create_directories(dir);
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  VekProcess vek = VekProcess::start(box, {.quit_when_shown = false});
  ASSERT_TRUE(vek.wait_for_stderr(kWindowShown)) << vek.err();
  EXPECT_NE(vek.err().find("the data folder was open to other users; it is now private"), std::string::npos)
      << vek.err();
  EXPECT_EQ(mode_of(dir), 0700u);
  for (const char* name : {"vek.db", "vek.db-wal", "vek.db-shm"}) {
    ASSERT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_EQ(mode_of(dir / name), 0600u) << name;
  }
  // A key is held: a crash must not write it to disk.
  const std::string limits = data::testing::read_text("/proc/" + std::to_string(vek.pid()) + "/limits");
  const size_t at = limits.find("Max core file size");
  ASSERT_NE(at, std::string::npos) << limits;
  std::istringstream line(limits.substr(at + std::string_view("Max core file size").size()));
  std::string soft, hard;
  line >> soft >> hard;
  EXPECT_EQ(soft, "0");
  EXPECT_EQ(hard, "0");
  vek.send(SIGTERM);
  EXPECT_EQ(vek.wait(), (Exit{0, 0})) << vek.err();
}

TEST(BinaryAtRest, ADamagedWorkingDatabaseNeverReplacesTheCopy) {
  Sandbox box;
  const auto dir = box.data_dir();
  for (int run = 0; run < 2; ++run) expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));
  {
    std::ofstream damaged(dir / "vek.db", std::ios::binary);
    damaged << std::string("SQLite format 3", 16) << std::string(8192, '\xee');  // malformed pages
  }
  const auto before = snapshot(dir);
  for (int launch = 1; launch <= 2; ++launch) {  // two such launches once rotated the good copy away
    SCOPED_TRACE(launch);
    Outcome o = run_vek(box, {.env = {kPassphrase}});
    expect_ran_to_the_window(o);
    EXPECT_NE(o.err.find("Vek could not open its database"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("encrypted copy left untouched at exit: the working database could not be opened"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(snapshot(dir), before);
  }
}

TEST(BinaryAtRest, WhatTheUserIsTold) {
  Sandbox box;
  const auto dir = box.data_dir();
  // Without a keyring the key is a plain file: the data is still encrypted, the window
  // says so once by a toast, and no alert holds up the start; the log says it every time.
  Outcome first = run_vek(box);
  expect_ran_to_the_window(first);
  Outcome second = run_vek(box);
  expect_ran_to_the_window(second);
  for (const Outcome* o : {&first, &second}) {
    EXPECT_EQ(count_of(o->err, "Your database is not encrypted"), 0u) << o->err;
    EXPECT_EQ(count_of(o->err, "waiting for the alert"), 0u) << o->err;
    EXPECT_NE(o->err.find("the database key is kept in a plain file"), std::string::npos) << o->err;
  }
  EXPECT_TRUE(fs::exists(box.platform_data_dir() / "keyring" / "notice-shown"));

  // An exit that could not write the copy is told at the next start.
  {
    VekProcess vek = VekProcess::start(box, {.quit_when_shown = false});
    ASSERT_TRUE(vek.wait_for_stderr(kWindowShown)) << vek.err();
    fs::create_directories(dir / "vek.db.age.tmp");
    vek.send(SIGTERM);
    EXPECT_EQ(vek.wait(), (Exit{0, 0})) << vek.err();
    EXPECT_TRUE(fs::exists(dir / "vek.db"));
    fs::remove(dir / "vek.db.age.tmp");
  }
  Outcome told = run_vek(box);
  expect_ran_to_the_window(told);
  EXPECT_NE(told.err.find("Vek could not encrypt your database when it last quit"), std::string::npos)
      << told.err;
  EXPECT_NE(told.err.find("failed to create tmp blob"), std::string::npos) << told.err;

  // A copy that cannot be read is a file problem, not a key problem.
  fs::rename(dir / "vek.db.age", box.root() / "kept.age");
  fs::create_directory(dir / "vek.db.age");
  Outcome unreadable = run_vek(box);
  EXPECT_EQ(unreadable.exit, (Exit{1, 0})) << unreadable.err;
  EXPECT_NE(unreadable.err.find("Vek cannot restore your database"), std::string::npos) << unreadable.err;
  EXPECT_NE(unreadable.err.find("failed to read encrypted file"), std::string::npos) << unreadable.err;
  EXPECT_EQ(unreadable.err.find("Restore that keychain item"), std::string::npos) << unreadable.err;
}

TEST(BinaryAtRest, ADeclinedRecoveryKeepsTheOriginalThroughLaterRuns) {
  Sandbox box;
  const auto dir = box.data_dir();
  expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));  // run A
  const std::string original = data::testing::read_text(dir / "vek.db.age");
  std::ofstream(dir / "vek.db").close();  // a launch that failed part-way

  // Run B: without a display nobody can answer, which counts as declined.
  Outcome b = run_vek(box, {.env = {kPassphrase}});
  expect_ran_to_the_window(b);
  EXPECT_NE(b.err.find("blob recovery declined"), std::string::npos) << b.err;
  for (int run = 0; run < 2; ++run) expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase}}));  // C, D

  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with("vek.db.age.declined-")) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(data::testing::read_text(aside[0]), original);
  EXPECT_NE(b.err.find(aside[0].string()), std::string::npos) << b.err;  // the question said where
}

TEST(BinaryAtRest, ARestoreThatStartUpRefusesLeavesNoPlaintext) {
  Sandbox box;
  const auto dir = box.data_dir();
  // A database a newer build wrote, kept encrypted.
  expect_ran_to_the_window(run_vek(box, {.env = {kPassphrase, {"VEK_ENCRYPTION", "off"}}}));
  {
    auto c = data::sql::Connection::open((dir / "vek.db").string(), data::sql::OpenMode::ReadWrite);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(
        c->execute("INSERT INTO schema_migrations (version, description, success, checksum, execution_time) "
                   "VALUES (999, 'from the future', 1, x'00', 1)")
            .ok());
    ASSERT_TRUE(c->execute("PRAGMA wal_checkpoint(TRUNCATE)").ok());
  }
  data::at_rest::pin_scrypt_work_factor(10);  // cheap; the reader takes any factor we write
  const std::string plain = data::testing::read_text(dir / "vek.db");
  auto sealed = data::at_rest::encrypt_with_passphrase(
      {reinterpret_cast<const uint8_t*>(plain.data()), plain.size()}, *kPassphrase.second);
  ASSERT_TRUE(sealed.ok()) << sealed.error().fmt();
  data::testing::write_bytes(dir / "vek.db.age", *sealed);
  for (const char* name : {"vek.db", "vek.db-wal", "vek.db-shm"}) fs::remove(dir / name);
  const auto before = snapshot(dir);

  Outcome o = run_vek(box, {.env = {kPassphrase}});
  EXPECT_EQ(o.exit, (Exit{1, 0})) << o.err;
  EXPECT_NE(o.err.find("This copy of Vek is too old for your data"), std::string::npos) << o.err;
  EXPECT_EQ(snapshot(dir), before);  // what it decrypted is gone; the copy is unchanged
}

}  // namespace
}  // namespace vek::app::testing
