/*
 * Runs whole starts and quits of the application on a temporary home and checks what becomes of
 * the data on disk: vek.db while a run works, and vek.db.age, its encrypted copy, once it has
 * quit. A TempHome holds what lasts between runs, namely the folder, the key store, the
 * environment, the recorded alerts and the host's hooks, while each run gets a fresh
 * StartupContext. Most tests therefore build a situation with one run, change a file or the key,
 * and judge the next run by its status, alerts, log lines and files. The host's during_loop hook
 * is the place to work on the open database, and it stays set for later runs until it is replaced
 * or cleared.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/services/workers/pending_writes.h"
#include "app/logic/startup/startup.h"
#include "app/logic/startup/startup_state.h"
#include "app/logic/tests/startup_fakes.h"
#include "data/at_rest.h"
#include "data/encrypt.h"
#include "data/held_folder.h"
#include "data/secrets.h"
#include "data/sql.h"
#include "data/tests/temp_dir.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

using testing::TempHome;

// Binary mode keeps the bytes exact for before-and-after comparisons. A file that cannot be opened
// reads as an empty string, so tests that need the file to be there check that separately.
std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A run that stores one account, so its database is not empty.
void run_with_an_account(TempHome& home) {
  // The insert has to happen inside the loop, while the pool is open; by the time run returns, the
  // quit has already sealed the database. A failed ASSERT in the hook leaves only the hook: the
  // failure is recorded, and the run still goes on to its quit.
  home.host.during_loop = [](startup::StartupContext& c) {
    ASSERT_NE(c.db_pool, nullptr);
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    auto inserted = (*conn)->execute(
        "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
        "VALUES ('acc-1', 'Broker', 'brokerage', 'manual', '2026-01-02T03:04:05Z')");
    ASSERT_TRUE(inserted.ok());
  };
  startup::StartupContext ctx;
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  // Without this, the next run on the same home would insert acc-1 again.
  home.host.during_loop = nullptr;
}

TEST(DataAtRest, QuittingLeavesACopyThatAgeDecryptsWithTheStoredIdentity) {
  TempHome home;
  run_with_an_account(home);
  auto blob = home.data_dir() / "vek.db.age";
  ASSERT_TRUE(std::filesystem::exists(blob));
  // The quit leaves the data in one form only: once the encrypted copy is in place, the plain
  // working file has to be gone.
  EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "vek.db"));

  auto identity = home.keystore->get(data::at_rest::kKeyService, data::at_rest::kKeyAccount);
  ASSERT_TRUE(identity.ok());
  auto key_file = home.home() / "identity.txt";
  // The stored identity becomes an identity file for the age command line tool. The unnamed stream
  // is destroyed at the end of this statement, which flushes and closes the file before the tool
  // reads it.
  std::ofstream(key_file) << identity->view() << "\n";
  auto plain = home.home() / "decrypted.db";
  // Decrypting with the separate age program, which has to be on the PATH, shows that the copy is
  // an ordinary age file and not just something this code can read back. The single quotes keep a
  // path with spaces in one argument.
  std::string cmd =
      "age -d -i '" + key_file.string() + "' -o '" + plain.string() + "' '" + blob.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // An SQLite file starts with 16 bytes, the 15 characters of the text and a zero byte. The
  // explicit length keeps that zero in the expected string; without it the string would stop at 15
  // characters and could not equal the 16 read.
  EXPECT_EQ(read_bytes(plain).substr(0, 16), std::string("SQLite format 3\0", 16));
  auto c = data::sql::Connection::open(plain.string(), data::sql::OpenMode::ReadOnly);
  ASSERT_TRUE(c.ok());
  auto row = c->query_row("SELECT id FROM accounts WHERE id = 'acc-1'");
  ASSERT_TRUE(row.ok() && row->has_value());

  // The next start restores it without asking anything.
  startup::StartupContext ctx;
  home.host.during_loop = [](startup::StartupContext& c2) { EXPECT_TRUE(c2.at_rest->decrypted_this_run); };
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_TRUE(home.alerts.questions.empty());
}

// A launch that failed part-way: an empty vek.db beside the copy that holds the data.
void leave_empty_working_db(TempHome& home) {
  // The order matters: the quit of this run removes vek.db and leaves acc-1 only in vek.db.age, so
  // the zero-length file made afterwards is what the next start finds beside the copy.
  run_with_an_account(home);
  std::ofstream(home.data_dir() / "vek.db").close();
}

// Counts by prefix, because the rest of the name is chosen by the run that sets the file aside.
size_t damaged_files(const std::filesystem::path& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().starts_with("vek.db.damaged-")) ++n;
  return n;
}

// A directory is listed in no particular order, so callers first assert that there is exactly one
// such file and only then use index 0.
std::vector<std::filesystem::path> declined_copies(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().starts_with("vek.db.age.declined-")) out.push_back(e.path());
  return out;
}

// The accounts of an encrypted copy, opened with the stored identity.
std::vector<std::string> accounts_in_copy(TempHome& home, const std::filesystem::path& copy) {
  // A step that fails before the query turns into a single entry in angle brackets, such as "<no
  // identity>". The caller's comparison with the expected ids then fails and prints the reason,
  // and the helper needs no assertions of its own.
  auto identity = home.keystore->get(data::at_rest::kKeyService, data::at_rest::kKeyAccount);
  if (!identity) return {"<no identity>"};
  auto plain =
      data::at_rest::decrypt(data::testing::read_bytes(copy),
                             data::at_rest::AtRestKey{data::at_rest::IdentityKey{std::move(*identity)}});
  if (!plain) return {"<" + plain.error().fmt() + ">"};
  const auto opened = home.home() / "opened-copy.db";
  // One test calls this twice on the same home, for the copy set aside and for the current one, so
  // the file opened by the earlier call is cleared first. Removing a file that is not there is no
  // error.
  std::filesystem::remove(opened);
  data::testing::write_bytes(opened, plain->view());
  auto c = data::sql::Connection::open(opened.string(), data::sql::OpenMode::ReadOnly);
  if (!c) return {"<" + c.error().message + ">"};
  auto rows = c->query("SELECT id FROM accounts ORDER BY id");
  std::vector<std::string> ids;
  if (rows)
    for (const auto& r : *rows) ids.push_back(*r.at(0).text());
  return ids;
}

// A write the window started just before the quit ends before the database closes, so it is
// in the copy rather than failing on a closed pool.
TEST(DataAtRest, AWriteStillRunningAtTheQuitIsInTheCopy) {
  TempHome home;
  home.host.during_loop = [](startup::StartupContext& c) {
    ASSERT_NE(c.window, nullptr);
    // The hook returns as soon as the write is spawned, and the 300 ms sleep places the insert
    // after that, when the quit is already under way. counted_write ties the task to the window's
    // count of running writes, and the task holds its own copy of the pool handle, so it does not
    // depend on the context reference c.
    c.runtime_handle.spawn(counted_write(c.window->writes, [pool = c.db_pool] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      auto conn = pool->acquire();
      ASSERT_TRUE(conn.ok());
      auto inserted = (*conn)->execute(
          "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
          "VALUES ('acc-late', 'Broker', 'brokerage', 'manual', '2026-01-02T03:04:05Z')");
      ASSERT_TRUE(inserted.ok());
    }));
  };
  startup::StartupContext ctx;
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(accounts_in_copy(home, home.data_dir() / "vek.db.age"), std::vector<std::string>{"acc-late"});
}

TEST(DataAtRest, ADeclinedRecoveryKeepsTheCopyAsideThroughLaterRuns) {
  TempHome home;
  leave_empty_working_db(home);                                 // run A kept acc-1 in the copy
  for (const char* answer : {"Keep the empty database", ""}) {  // the other button, or closing the alert
    SCOPED_TRACE(answer);
    // Each answer gets a home of its own, so "one question" and "one copy set aside" are counted
    // per answer. The outer home is left as it is for runs B to D below.
    TempHome second;
    leave_empty_working_db(second);
    second.alerts.answer = answer;
    startup::StartupContext ctx;
    vek::log::Capture cap;
    EXPECT_EQ(startup::run(second.platform(), ctx), 0);
    ASSERT_EQ(second.alerts.questions.size(), 1u);
    EXPECT_EQ(cap.count("blob recovery declined; continuing with empty working database"), 1u);
    const auto aside = declined_copies(second.data_dir());
    ASSERT_EQ(aside.size(), 1u);
    // The question said where the copy would be kept.
    EXPECT_NE(second.alerts.questions[0].second.find(aside[0].string()), std::string::npos)
        << second.alerts.questions[0].second;
  }

  // Run B declines and adds data; runs C and D are ordinary; A's data is still readable.
  home.alerts.answer = "Keep the empty database";
  // Only run B may insert, since the loop below clears the hook after its first pass. The declined
  // copy and the new one then hold different accounts, acc-1 and acc-B, and cannot be mistaken for
  // each other.
  home.host.during_loop = [](startup::StartupContext& c) {
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE((*conn)
                    ->execute("INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
                              "VALUES ('acc-B', 'Broker', 'brokerage', 'manual', '2026-02-02T03:04:05Z')")
                    .ok());
  };
  // Run B meets the empty vek.db, sets A's copy aside and seals acc-B into a new vek.db.age,
  // removing vek.db. Runs C and D therefore find nothing to ask about, and their own seals must
  // leave the file set aside untouched.
  for (int r = 0; r < 3; ++r) {
    startup::StartupContext ctx;
    EXPECT_EQ(startup::run(home.platform(), ctx), 0);
    home.host.during_loop = nullptr;
  }
  EXPECT_EQ(home.alerts.questions.size(), 1u);  // asked in run B only
  const auto aside = declined_copies(home.data_dir());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(accounts_in_copy(home, aside[0]), (std::vector<std::string>{"acc-1"}));
  EXPECT_EQ(accounts_in_copy(home, home.data_dir() / "vek.db.age"), (std::vector<std::string>{"acc-B"}));
}

TEST(DataAtRest, RecoveringRestoresTheCopyAndKeepsTheEmptyFile) {
  TempHome home;
  leave_empty_working_db(home);
  home.alerts.answer = "Recover my data";
  startup::StartupContext ctx;
  vek::log::Capture cap;
  home.host.during_loop = [](startup::StartupContext& c) {
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    auto row = (*conn)->query_row("SELECT COUNT(*) FROM accounts");
    ASSERT_TRUE(row.ok() && row->has_value());
  };
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(home.alerts.questions.size(), 1u);
  EXPECT_EQ(cap.count("recovered database from encrypted blob; damaged file kept at "), 1u);
  // The empty file is not thrown away when the copy is restored: it is kept under a
  // vek.db.damaged- name, and the zero-length vek.db made above is the only one there can be.
  EXPECT_EQ(damaged_files(home.data_dir()), 1u);
  EXPECT_TRUE(home.alerts.errors.empty());
  // The question told what was found; the data now comes from the copy, not from a plain
  // database a session left.
  EXPECT_FALSE(ctx.plaintext_notice.has_value());
  EXPECT_EQ(cap.count("the last session ended without re-encrypting the database"), 0u);
}

TEST(DataAtRest, ALeftoverDatabaseWithAKeyThatDoesNotOpenTheCopyEndsTheRun) {
  // change_key is applied after the copy was sealed with the stored identity, so both cases end
  // with a key that cannot open it: one by losing the identity, the other by a passphrase that
  // takes the stored key's place.
  struct Case {
    const char* what;
    std::function<void(TempHome&)> change_key;
  };
  const Case cases[] = {
      {"the keychain item was lost: a new identity",
       [](TempHome& h) {
         ASSERT_TRUE(h.keystore->remove(data::at_rest::kKeyService, data::at_rest::kKeyAccount).ok());
       }},
      {"a passphrase the copy was not made with",
       [](TempHome& h) { h.env.set("VEK_ENCRYPTION_PASSPHRASE", "typo"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    leave_empty_working_db(home);
    c.change_key(home);
    // With this answer ready, a run that did ask would go on to recover and change files. The
    // checks below thus show that the key is tried before anything is asked or moved.
    home.alerts.answer = "Recover my data";
    const std::string blob_before = read_bytes(home.data_dir() / "vek.db.age");
    startup::StartupContext ctx;
    EXPECT_EQ(startup::run(home.platform(), ctx), 1);
    ASSERT_EQ(home.alerts.errors.size(), 1u);
    EXPECT_EQ(home.alerts.errors[0].first, "Vek cannot unlock your database");
    EXPECT_TRUE(home.alerts.questions.empty());  // refused before any question
    EXPECT_EQ(damaged_files(home.data_dir()), 0u);
    EXPECT_EQ(read_bytes(home.data_dir() / "vek.db.age"), blob_before);
    EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db"));
    // The home has been sealed once, which leaves no .bak, so one appearing here would mean this
    // run had rotated the copy.
    EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "vek.db.age.bak"));
    EXPECT_EQ(home.host.runs, 1);  // only the first run reached the window
  }
}

TEST(DataAtRest, AnUnreadableCopyEndsTheRunWithoutTouchingAnything) {
  // keystore_failure is the text the key store is made to fail with on reading; left empty, the
  // store works but no longer has the identity. advice says whether the message must mention that
  // the keychain refused access.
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
    // The identity is removed after the copy was sealed with it. Were it removed before the first
    // run, that run would seal under a new identity and the next start would simply open the copy.
    ASSERT_TRUE(home.keystore->remove(data::at_rest::kKeyService, data::at_rest::kKeyAccount).ok());
    if (!c.keystore_failure.empty()) home.keystore->fail_get(c.keystore_failure);
    std::string blob_before = read_bytes(home.data_dir() / "vek.db.age");
    // The preparing run has already counted one window, so the count starts again and the check
    // for 0 below speaks of the failing run alone.
    home.host.runs = 0;
    startup::StartupContext ctx;
    vek::log::Capture cap;
    EXPECT_EQ(startup::run(home.platform(), ctx), 1);
    ASSERT_EQ(home.alerts.errors.size(), 1u);
    const auto& [title, body] = home.alerts.errors[0];
    EXPECT_EQ(title, "Vek cannot unlock your database");
    EXPECT_TRUE(body.starts_with("Your database is encrypted, but it could not be unlocked.\n\n"));
    // Comparing "the text was found" with the flag tests both directions at once: the sentence has
    // to appear when access was denied and has to be absent when the identity was merely missing.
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
  // With both reading and writing set to fail, a run that turned to the key store would either
  // meet the failure or leave an item behind; the normal exit and the size of 0 rule out a key
  // made there.
  home.keystore->fail_get("must not be asked");
  home.keystore->fail_set("must not be asked");
  startup::StartupContext ctx;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(home.keystore->size(), 0u);
  EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db.age"));
  // Reached through the data folder the run holds.
  ASSERT_EQ(home.secrets_opened.size(), 1u);
  EXPECT_EQ(home.secrets_opened[0], startup::data_root(ctx) / "secrets.age");
  // The path the run used goes through its held folder and may be spelled differently from the
  // ordinary one; shown() turns it into the path a person would recognise, which is what is
  // compared here.
  EXPECT_EQ(data::held_folder::shown(home.secrets_opened[0]), (home.data_dir() / "secrets.age").string());
}

// The passphrase's scrypt runs off the window's thread, after the window shows that it is
// unlocking.
TEST(DataAtRest, APassphraseIsDerivedOffTheWindowsThreadAfterTheUnlockingWindowShows) {
  {
    TempHome home;
    home.env.set("VEK_ENCRYPTION_PASSPHRASE", "correct horse");
    // The factor is the power of two scrypt works with, so 10 means 2^10 = 1024 and keeps each
    // derivation short. It is pinned before the first run because the factor is written into the
    // copy, and the later start has to spend what the copy asks for.
    data::at_rest::pin_scrypt_work_factor(10);
    run_with_an_account(home);
    ASSERT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db.age"));
    // The preparing run leaves its own entries in both lists; clearing them makes the exact
    // comparisons below speak of the second run alone.
    home.host.events.clear();
    home.secrets_opened_on.clear();

    startup::StartupContext ctx;
    bool restored = false;
    home.host.during_loop = [&](startup::StartupContext& c) {
      restored = c.at_rest && c.at_rest->decrypted_this_run;
      home.host.events.push_back("main window");
    };
    ASSERT_EQ(startup::run(home.platform(), ctx), 0);
    EXPECT_TRUE(restored) << "the copy was decrypted with the passphrase";
    EXPECT_EQ(home.host.events, (std::vector<std::string>{"unlocking shown", "unlocked", "unlocking shown",
                                                          "unlocked", "main window"}))
        << "the copy's key and the secrets' key are each derived while the window shows it is unlocking";
    ASSERT_EQ(home.secrets_opened_on.size(), 1u);
    // startup::run is called on the test's own thread, which therefore stands for the window's
    // thread. A different id means that the passphrase work for the secrets was done elsewhere.
    EXPECT_NE(home.secrets_opened_on[0], std::this_thread::get_id());
  }
}

// Under a passphrase the next seal's key is derived beside the decrypt of the copy; with a
// secrets file, whose own key is derived before the window shows, it begins once the window
// has the first snapshot; a stored key, or encryption turned off for this run, derives none.
TEST(DataAtRest, TheNextSealsKeyIsDerivedWhileTheCopyIsDecrypted) {
  // events holds the count of derivations as it stood at each unlock, and derivations the total
  // once the run is over. The secrets file case needs both: 0 at each unlock but 1 at the end
  // means the derivation began only after the unlocking was done.
  struct Case {
    const char* name;
    std::optional<std::string> passphrase;
    std::optional<std::string> encryption;
    bool secrets_file;
    std::vector<std::string> events;
    size_t derivations;
  };
  const std::vector<Case> cases = {
      {"a passphrase",
       "correct horse",
       std::nullopt,
       false,
       {"unlocking shown", "unlocked", "derivations 1", "unlocking shown", "unlocked", "derivations 1"},
       1},
      {"a passphrase and a secrets file",
       "correct horse",
       std::nullopt,
       true,
       {"unlocking shown", "unlocked", "derivations 0", "unlocking shown", "unlocked", "derivations 0"},
       1},
      {"a stored key",
       std::nullopt,
       std::nullopt,
       false,
       {"unlocking shown", "unlocked", "derivations 0"},
       0},
      {"a passphrase, encryption off for the run",
       "correct horse",
       "off",
       false,
       {"unlocking shown", "unlocked", "derivations 0", "unlocking shown", "unlocked", "derivations 0"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    if (c.passphrase) home.env.set("VEK_ENCRYPTION_PASSPHRASE", *c.passphrase);
    // Pinned before the run that writes the copy, so that neither this seal nor the unlocking that
    // follows does full-cost scrypt work.
    data::at_rest::pin_scrypt_work_factor(10);
    run_with_an_account(home);
    ASSERT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db.age"));
    // Encryption is turned off only now. Had it been off for the run above, there would be no
    // vek.db.age to unlock and no unlocking events to compare.
    if (c.encryption) home.env.set("VEK_ENCRYPTION", *c.encryption);
    // The text is not a real sealed store; the case turns on the file being present when the run
    // starts.
    if (c.secrets_file) data::testing::write_bytes(home.data_dir() / "secrets.age", "sealed secrets");
    home.host.events.clear();
    // Started after the preparing run, so derivations logged by that run are not counted.
    log::Capture logs;
    // Called when an unlock ends, this notes how many derivations had begun by then. For a
    // passphrase without a secrets file the note already reads 1 after the first unlock, which
    // shows that the derivation started beside the decrypt and not after it.
    home.host.after_unlock = [&] {
      home.host.events.push_back("derivations " +
                                 std::to_string(logs.count("preparing the next seal's key")));
    };
    startup::StartupContext ctx;
    ASSERT_EQ(startup::run(home.platform(), ctx), 0);
    EXPECT_EQ(home.host.events, c.events);
    EXPECT_EQ(logs.count("preparing the next seal's key"), c.derivations);
  }
}

// Under a passphrase the exit seals with the key derived while the start unlocked, before
// the portfolio was read, and the copy it leaves opens with the passphrase.
TEST(DataAtRest, TheExitSealsUnderThePassphraseWithTheKeyDerivedAtTheStart) {
  TempHome home;
  home.env.set("VEK_ENCRYPTION_PASSPHRASE", "correct horse");
  data::at_rest::pin_scrypt_work_factor(10);
  run_with_an_account(home);
  const auto blob = home.data_dir() / "vek.db.age";
  ASSERT_TRUE(std::filesystem::exists(blob));

  // Holding a second shared_ptr outside the hook keeps the prepared key's counter readable after
  // the run has ended; the seal that uses it happens at the quit, later than the hook.
  std::shared_ptr<data::at_rest::SealAhead> ahead;
  home.host.during_loop = [&](startup::StartupContext& c) {
    ASSERT_TRUE(c.at_rest);
    ahead = c.at_rest->seal_ahead;
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE((*conn)
                    ->execute("INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
                              "VALUES ('acc-2', 'Broker', 'brokerage', 'manual', '2026-01-02T03:04:05Z')")
                    .ok());
  };
  startup::StartupContext ctx;
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  ASSERT_TRUE(ahead);
  EXPECT_EQ(ahead->used(), 1) << "the seal took the key prepared at the start";

  // The copy is opened with a key built afresh from the passphrase, not with the one prepared
  // ahead, so a key derived early still has to give a copy that the passphrase alone can open.
  auto plain = data::at_rest::decrypt(
      data::testing::read_bytes(blob),
      data::at_rest::AtRestKey{data::at_rest::PassphraseKey{data::Secret("correct horse")}});
  ASSERT_TRUE(plain.ok()) << plain.error().fmt();
  const auto opened = home.home() / "opened-copy.db";
  data::testing::write_bytes(opened, plain->view());
  auto c = data::sql::Connection::open(opened.string(), data::sql::OpenMode::ReadOnly);
  ASSERT_TRUE(c.ok());
  auto rows = c->query("SELECT id FROM accounts ORDER BY id");
  ASSERT_TRUE(rows.ok());
  // Sorted by id, row 0 is acc-1 from the preparing run and row 1 is acc-2 from this one. Finding
  // both shows that the second run worked on the restored data and that its change reached the
  // copy.
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(*(*rows)[1].at(0).text(), "acc-2");
}

// Decrypting the copy takes seconds at a large portfolio whatever holds the key: the window
// shows it is unlocking first. A start with nothing to decrypt shows no such state, and the
// secrets under a stored key open on the window's thread as before.
TEST(DataAtRest, TheCopyIsDecryptedWhileTheUnlockingWindowShowsWhateverHoldsTheKey) {
  struct Case {
    const char* what;
    bool key_file;
  };
  for (const Case& c : {Case{"the keychain", false}, Case{"a key file", true}}) {
    SCOPED_TRACE(c.what);
    TempHome home;
    // Both runs below use this one platform value. Calling home.platform() again for the second
    // would bring back the default key source and lose the key file chosen here.
    startup::Platform p = home.platform();
    if (c.key_file) {
      // The lambda holds the store by shared_ptr, so each request for a key source reaches the
      // same key folder, and the second run finds the identity that the first one made.
      auto file_store = std::make_shared<data::keychain::FileKeyStore>(home.data_dir() / "keyring");
      p.key_source = [file_store] {
        return data::at_rest::KeySource{
            [] { return data::at_rest::passphrase_from_environment(); }, file_store, {}};
      };
    }
    {
      // The insert is written out here because run_with_an_account starts the application with the
      // home's own platform, which would ignore the key file.
      home.host.during_loop = [](startup::StartupContext& started) {
        auto conn = started.db_pool->acquire();
        ASSERT_TRUE(conn.ok());
        ASSERT_TRUE(
            (*conn)
                ->execute("INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
                          "VALUES ('acc-1', 'Broker', 'brokerage', 'manual', '2026-01-02T03:04:05Z')")
                .ok());
      };
      startup::StartupContext first;
      ASSERT_EQ(startup::run(p, first), 0);
      EXPECT_TRUE(home.host.events.empty()) << "no copy yet: nothing to unlock";
    }
    ASSERT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db.age"));
    home.host.events.clear();
    home.secrets_opened_on.clear();

    startup::StartupContext ctx;
    bool restored = false;
    home.host.during_loop = [&](startup::StartupContext& started) {
      restored = started.at_rest && started.at_rest->decrypted_this_run;
      home.host.events.push_back("main window");
    };
    ASSERT_EQ(startup::run(p, ctx), 0);
    EXPECT_TRUE(restored) << "the copy was decrypted";
    // There is one pair of unlocking events, not the two seen under a passphrase, because with a
    // stored key only the copy is opened behind the unlocking window.
    EXPECT_EQ(home.host.events, (std::vector<std::string>{"unlocking shown", "unlocked", "main window"}));
    ASSERT_EQ(home.secrets_opened_on.size(), 1u);
    EXPECT_EQ(home.secrets_opened_on[0], std::this_thread::get_id());
  }
}

// An empty passphrase keeps opening what it encrypted, but the run says it protects nothing.
TEST(DataAtRest, AnEmptyPassphraseIsWarnedAboutAtStartUp) {
  for (const char* value : {"", "pw"}) {
    TempHome home;
    home.env.set("VEK_ENCRYPTION_PASSPHRASE", value);
    vek::log::Capture log;
    startup::StartupContext ctx;
    EXPECT_EQ(startup::run(home.platform(), ctx), 0);
    // *value is the first character of the string: 'p' for "pw", which expects no warning, and the
    // terminating zero for a string without characters, which expects one.
    EXPECT_EQ(log.count("VEK_ENCRYPTION_PASSPHRASE is set but empty"), *value ? 0u : 1u)
        << '"' << value << '"';
  }
}

TEST(DataAtRest, AKeychainThatRefusesLeavesANoticeAndNoSecretsStore) {
  TempHome home;
  // Failing both calls rules out reading an old identity as well as storing a new one. There is no
  // encrypted copy in this home yet, so the run may go on with a plain database; with a copy
  // present, the same refusal ends the run, as the unreadable copy test shows.
  home.keystore->fail_get("access denied by the user");
  home.keystore->fail_set("access denied by the user");
  startup::StartupContext ctx;
  vek::log::Capture cap;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(cap.count("encryption key unavailable; secrets store offline: "), 1u);
  EXPECT_EQ(cap.count("The keychain refused access."), 1u);
  EXPECT_TRUE(home.secrets_opened.empty());
  // The notice is handed to the window through the context, so it is read from ctx, while the
  // alerts recorder has to stay empty.
  ASSERT_TRUE(ctx.keychain_notice.has_value());
  EXPECT_EQ(ctx.keychain_notice->title, "Your database is not encrypted");
  EXPECT_TRUE(ctx.keychain_notice->body.starts_with("Vek could not reach the system keychain"));
  EXPECT_TRUE(home.alerts.errors.empty()) << "the window tells it; nothing holds up the start";
  EXPECT_EQ(home.host.runs, 1);  // the window still opens
}

// ---- runs that end early or cannot open what they restored ----

TEST(DataAtRest, ARefusedRestoreLeavesNoPlaintext) {
  TempHome home;
  // A newer build wrote the copy.
  home.host.during_loop = [](startup::StartupContext& c) {
    // The row is added in an ordinary run, so its quit seals a database that claims migration
    // version 99 into the copy. The next start can only learn this after it has decrypted the
    // copy.
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE((*conn)
                    ->execute("INSERT INTO schema_migrations (version, description, success, checksum, "
                              "execution_time) VALUES (99, 'from the future', 1, x'00', 1)")
                    .ok());
  };
  startup::StartupContext first;
  ASSERT_EQ(startup::run(home.platform(), first), 0);
  home.host.during_loop = nullptr;
  const std::string blob_before = read_bytes(home.data_dir() / "vek.db.age");

  startup::StartupContext ctx;
  // The refusal comes after the copy was restored, so the run has plain files to clear away before
  // it ends. The -wal and -shm names are checked along with vek.db because a write-ahead log can
  // hold database pages too.
  EXPECT_EQ(startup::run(home.platform(), ctx), 1);
  ASSERT_EQ(home.alerts.errors.size(), 1u);
  EXPECT_EQ(home.alerts.errors[0].first, "This copy of Vek is too old for your data");
  // The decrypted copy is gone; the encrypted one is the only, unchanged copy.
  for (const char* gone : {"vek.db", "vek.db-wal", "vek.db-shm"})
    EXPECT_FALSE(std::filesystem::exists(home.data_dir() / gone)) << gone;
  EXPECT_EQ(read_bytes(home.data_dir() / "vek.db.age"), blob_before);
}

TEST(DataAtRest, ADamagedWorkingDatabaseIsNeverEncryptedOverTheCopy) {
  TempHome home;
  run_with_an_account(home);  // the copy holds acc-1
  const auto dir = home.data_dir();
  const std::string blob_before = read_bytes(dir / "vek.db.age");
  // After a single seal there is no .bak yet, so this reads as empty, and the comparison in the
  // loop then fails if a launch rotates the good copy into that name.
  const std::string bak_before = read_bytes(dir / "vek.db.age.bak");
  {
    // The file gets a correct 16-byte header, 15 characters and the literal's own zero, followed
    // by 8192 bytes of 0xEE, so it passes for SQLite until its pages are read. The inner block
    // closes the stream before the bytes are read back below.
    std::ofstream damaged(dir / "vek.db", std::ios::binary);
    damaged << std::string("SQLite format 3", 16) << std::string(8192, '\xee');  // malformed pages
  }
  const std::string damaged_before = read_bytes(dir / "vek.db");
  for (int launch = 1; launch <= 2; ++launch) {  // two such launches once rotated the good copy away
    SCOPED_TRACE(launch);
    // Alerts pile up in the home from run to run; clearing them lets each launch be checked for
    // exactly one.
    home.alerts.errors.clear();
    startup::StartupContext ctx;
    vek::log::Capture cap;
    // The status is 0 although the database did not open: the person is told, and the run still
    // reaches its ordinary quit. That quit is where the good copy could be overwritten, hence the
    // log line and the byte comparisons.
    EXPECT_EQ(startup::run(home.platform(), ctx), 0);
    ASSERT_EQ(home.alerts.errors.size(), 1u);
    EXPECT_EQ(home.alerts.errors[0].first, "Vek could not open its database");
    EXPECT_EQ(cap.count("encrypted copy left untouched at exit: the working database could not be opened"),
              1u);
    EXPECT_EQ(read_bytes(dir / "vek.db.age"), blob_before);
    EXPECT_EQ(read_bytes(dir / "vek.db.age.bak"), bak_before);
    EXPECT_EQ(read_bytes(dir / "vek.db"), damaged_before);
  }
}

TEST(DataAtRest, AnExitThatFailedIsToldAtTheNextStart) {
  TempHome home;
  // The new copy cannot be written at exit: its temporary name is taken by a folder.
  home.host.during_loop = [&home](startup::StartupContext&) {
    // A file cannot be created under a name that a folder holds, so the seal fails at its first
    // write and the plain vek.db has to stay as the only current data.
    std::filesystem::create_directories(home.data_dir() / "vek.db.age.tmp");
  };
  startup::StartupContext first;
  ASSERT_EQ(startup::run(home.platform(), first), 0);
  home.host.during_loop = nullptr;
  EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db"));  // left plain
  EXPECT_TRUE(home.alerts.errors.empty());
  // The obstacle has to go before the second run, whose own quit would otherwise fail in the same
  // way and give the third start something to tell.
  std::filesystem::remove(home.data_dir() / "vek.db.age.tmp");

  startup::StartupContext second;
  EXPECT_EQ(startup::run(home.platform(), second), 0);
  ASSERT_EQ(home.alerts.errors.size(), 1u);
  EXPECT_EQ(home.alerts.errors[0].first, "Vek could not encrypt your database when it last quit");
  EXPECT_NE(home.alerts.errors[0].second.find("failed to create tmp blob"), std::string::npos)
      << home.alerts.errors[0].second;
  EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db.age"));  // this exit worked

  startup::StartupContext third;
  EXPECT_EQ(startup::run(home.platform(), third), 0);
  // The list was not cleared, so a size that is still 1 means that the third start added nothing:
  // the failure was forgotten once told.
  EXPECT_EQ(home.alerts.errors.size(), 1u);  // told once
}

// The files of the data folder that hold the data or say what became of it.
std::map<std::string, std::string> copies_in(const std::filesystem::path& dir) {
  // Keyed by file name, so comparing two of these maps notices a file that was added, removed,
  // renamed or altered. The lock file is left out because it holds no data, and a start that
  // creates one has not changed the data.
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const auto name = e.path().filename().string();
    if (name.starts_with("vek.db") && name != "vek.db.lock" && e.is_regular_file())
      out[name] = read_bytes(e.path());
  }
  return out;
}

// A quit that lost its way left neither vek.db nor vek.db.age: the start never opens empty
// and seals over what is left. It offers the previous copy, or an empty start when there is
// none, names the folder and what the failed quit said, and quitting changes nothing.
TEST(DataAtRest, AStartWithoutDatabaseOrCopyOffersWhatIsLeft) {
  struct Case {
    const char* name;
    bool bak;
    bool damaged;
    std::string answer;
    int status;
    std::string asked;                  // the question's title
    std::vector<std::string> accounts;  // what the run sees, when it runs
  };
  const std::string only_bak = "Vek found only the previous copy of your data";
  const std::string nothing = "Vek cannot find your database";
  const Case cases[] = {
      {"the previous copy, restored", true, false, "Restore the previous copy", 0, only_bak, {"acc-1"}},
      {"the previous copy, quit", true, false, "Quit", 1, only_bak, {}},
      {"the previous copy, the question closed", true, false, "", 1, only_bak, {}},
      {"a previous copy that does not open", true, true, "Restore the previous copy", 1, only_bak, {}},
      {"no copy at all, started empty", false, false, "Start with an empty database", 0, nothing,
       std::vector<std::string>{}},
      {"no copy at all, quit", false, false, "Quit", 1, nothing, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    run_with_an_account(home);
    {
      // After this run the folder holds vek.db.age and vek.db.age.bak, both with acc-1 in them,
      // and no vek.db. Removing files below then gives each case its starting point.
      startup::StartupContext again;  // its quit keeps the first copy as the .bak
      ASSERT_EQ(startup::run(home.platform(), again), 0);
    }
    const auto dir = home.data_dir();
    std::filesystem::remove(dir / "vek.db.age");
    if (!c.bak) std::filesystem::remove(dir / "vek.db.age.bak");
    if (c.damaged) {
      auto bytes = data::testing::read_bytes(dir / "vek.db.age.bak");
      // The last 16 bytes of an age file are the authentication tag, so the byte 20 from the end
      // is encrypted data just ahead of it. XOR with a value other than zero is sure to change the
      // byte; the header stays whole, and the copy fails only when its content is checked.
      bytes[bytes.size() - 20] ^= 0x55;
      data::testing::write_bytes(dir / "vek.db.age.bak", bytes);
    }
    // The note a failed quit would leave is written by hand: its second line is the reason, which
    // the question has to repeat after "When Vek last quit:".
    data::testing::write_bytes(data::at_rest::exit_failure_path(dir),
                               std::string("encrypt on\nfailed to move blob into place"));
    // Taken after the removals, the damage and the note, so it describes exactly the folder that
    // the start will find.
    const auto before = copies_in(dir);

    home.alerts.answer = c.answer;
    // No value means that the window never opened, while an empty list means that it opened on a
    // database without accounts. The emplace() in the hook is what sets the two apart, and the
    // case that starts empty depends on it.
    std::optional<std::vector<std::string>> seen;
    home.host.during_loop = [&seen](startup::StartupContext& ctx) {
      auto conn = ctx.db_pool->acquire();
      ASSERT_TRUE(conn.ok());
      auto rows = (*conn)->query("SELECT id FROM accounts ORDER BY id");
      ASSERT_TRUE(rows.ok());
      seen.emplace();
      for (const auto& r : *rows) seen->push_back(*r.at(0).text());
    };
    startup::StartupContext ctx;
    EXPECT_EQ(startup::run(home.platform(), ctx), c.status);
    ASSERT_EQ(home.alerts.questions.size(), 1u);
    const auto& [title, body] = home.alerts.questions[0];
    EXPECT_EQ(title, c.asked);
    EXPECT_NE(body.find(dir.string()), std::string::npos) << body;
    EXPECT_NE(body.find("When Vek last quit: failed to move blob into place"), std::string::npos) << body;
    EXPECT_NE(body.find("Quit leaves every file as it is"), std::string::npos) << body;
    if (c.bak) {
      EXPECT_NE(body.find("vek.db.age.bak"), std::string::npos) << body;
    }

    // A status other than 0 covers quitting, closing the question and a previous copy that fails
    // to open. The folder has to be the same in all three; only the damaged copy also brings an
    // error, which says how to get past it.
    if (c.status != 0) {
      EXPECT_FALSE(seen.has_value()) << "the window did not open";
      EXPECT_EQ(copies_in(dir), before) << "nothing in the folder changed";
      if (c.damaged) {
        ASSERT_EQ(home.alerts.errors.size(), 1u);
        EXPECT_EQ(home.alerts.errors[0].first, "Vek cannot restore your database");
        EXPECT_NE(home.alerts.errors[0].second.find("vek.db.age.bak does not open"), std::string::npos)
            << home.alerts.errors[0].second;
        EXPECT_NE(home.alerts.errors[0].second.find("first move vek.db.age.bak out of the folder"),
                  std::string::npos);
      }
      continue;
    }
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(*seen, c.accounts);
    // The streamed text is evaluated only when the check fails, that is, when there is an error to
    // index; with an empty list, errors[0] is not touched.
    EXPECT_TRUE(home.alerts.errors.empty()) << home.alerts.errors[0].second;
    EXPECT_FALSE(std::filesystem::exists(data::at_rest::exit_failure_path(dir))) << "told once, then gone";
    EXPECT_EQ(accounts_in_copy(home, dir / "vek.db.age"), c.accounts);
    if (c.bak) {
      // The quit of the restored run writes a new vek.db.age and has to leave the .bak it came
      // from byte for byte as it was.
      EXPECT_EQ(read_bytes(dir / "vek.db.age.bak"), before.at("vek.db.age.bak"));
    }
  }
}

// With encryption off, a checkpoint a reader keeps busy is what the next start names; it
// says nothing of encryption.
TEST(DataAtRest, AFailedCheckpointWithEncryptionOffIsToldAsTheCheckpoint) {
  TempHome home;
  // Declared outside the hook so that the connection and its open transaction outlast the loop and
  // are still there when the quit tries its checkpoint.
  std::unique_ptr<data::sql::Connection> reader;
  home.host.during_loop = [&home, &reader](startup::StartupContext& c) {
    const auto db = (home.data_dir() / "vek.db").string();
    auto opened = data::sql::Connection::open(db, data::sql::OpenMode::ReadWrite);
    ASSERT_TRUE(opened.ok());
    reader = std::make_unique<data::sql::Connection>(std::move(*opened));
    // In SQLite a plain BEGIN takes no snapshot; the first read does. The query therefore has to
    // follow it, and both have to come before the insert: the log then holds frames newer than the
    // reader's snapshot, which a checkpoint cannot finish with while the reader stays.
    ASSERT_TRUE(reader->execute("BEGIN").ok());
    ASSERT_TRUE(reader->query_row("SELECT COUNT(*) FROM accounts").ok());
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    // This one write does two jobs: it turns encryption off, so the quit has a checkpoint to do
    // but no seal, and it adds the log frames that the reader holds back.
    ASSERT_TRUE(
        (*conn)
            ->execute("INSERT OR REPLACE INTO settings (key, value) VALUES ('encryption_enabled', 'false')")
            .ok());
  };
  startup::StartupContext first;
  ASSERT_EQ(startup::run(home.platform(), first), 0);
  home.host.during_loop = nullptr;
  // The reader is let go before the second run, so that nothing keeps that run's database busy.
  reader.reset();

  startup::StartupContext second;
  EXPECT_EQ(startup::run(home.platform(), second), 0);
  ASSERT_EQ(home.alerts.errors.size(), 1u);
  const auto& [title, body] = home.alerts.errors[0];
  EXPECT_EQ(title, "Vek could not checkpoint your database when it last quit");
  EXPECT_NE(body.find("wal checkpoint stayed busy"), std::string::npos) << body;
  EXPECT_NE(body.find("Nothing was lost"), std::string::npos) << body;
  EXPECT_EQ(body.find("encrypt"), std::string::npos) << body;
}

// A session killed before its exit step leaves vek.db beside the copy: the next start
// uses it, says so once, and its quit encrypts it.
TEST(DataAtRest, APlainDatabaseAKilledSessionLeftIsUsedToldOnceAndEncryptedAtQuit) {
  TempHome home;
  run_with_an_account(home);
  const auto db = home.data_dir() / "vek.db";
  const auto blob = home.data_dir() / "vek.db.age";
  ASSERT_FALSE(std::filesystem::exists(db));
  // What a kill -9 leaves: the working database decrypted at its start, never encrypted back.
  auto key = data::at_rest::resolve_key(home.platform().key_source());
  ASSERT_TRUE(key);
  ASSERT_TRUE(data::at_rest::open_decrypted(blob, db, *key));

  // No count can be -1, so if the hook does not run, or stops at an assertion, the comparison with
  // 1 fails.
  int accounts = -1;
  home.host.during_loop = [&accounts](startup::StartupContext& c) {
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    auto row = (*conn)->query_row("SELECT COUNT(*) FROM accounts");
    ASSERT_TRUE(row.ok() && *row);
    // There are three layers to open: the result of the query, the optional row inside it, and the
    // column's integer. The assertion above checks the first two before they are dereferenced.
    accounts = static_cast<int>(*(*row)->at(0).integer());
  };
  startup::StartupContext second;
  vek::log::Capture cap;
  EXPECT_EQ(startup::run(home.platform(), second), 0);
  home.host.during_loop = nullptr;
  EXPECT_EQ(accounts, 1) << "the plain file left behind is the one used";
  ASSERT_TRUE(second.plaintext_notice.has_value());
  EXPECT_EQ(*second.plaintext_notice,
            toast::plaintext_left_notice(home.data_dir(), data::at_rest::Leftover::Session));
  EXPECT_EQ(cap.count("the last session ended without re-encrypting the database"), 1u);
  EXPECT_TRUE(home.alerts.errors.empty()) << "a notice in the window, not an alert";
  EXPECT_FALSE(std::filesystem::exists(db)) << "encrypted at this quit";
  EXPECT_TRUE(std::filesystem::exists(blob));

  // The second quit sealed the database and removed the plain file, so this start finds only the
  // copy and has nothing left over to speak of.
  startup::StartupContext third;
  EXPECT_EQ(startup::run(home.platform(), third), 0);
  EXPECT_FALSE(third.plaintext_notice.has_value()) << "a clean start says nothing";
}

TEST(DataAtRest, ARestoreThatFailsOnAFileSaysWhatFailed) {
  TempHome home;
  run_with_an_account(home);
  // An encrypted copy that cannot be read: a folder in its place.
  std::filesystem::rename(home.data_dir() / "vek.db.age", home.home() / "kept.age");
  // The name exists, so the start takes the encrypted copy to be there and tries to restore it,
  // but reading a folder as a file fails. The failure then lies with the file and not with the
  // key, which is why the message must not bring up the keychain.
  std::filesystem::create_directory(home.data_dir() / "vek.db.age");
  startup::StartupContext ctx;
  EXPECT_EQ(startup::run(home.platform(), ctx), 1);
  ASSERT_EQ(home.alerts.errors.size(), 1u);
  const auto& [title, body] = home.alerts.errors[0];
  EXPECT_EQ(title, "Vek cannot restore your database");
  EXPECT_NE(body.find("failed to read encrypted file"), std::string::npos) << body;
  EXPECT_EQ(body.find("keychain"), std::string::npos) << body;
  EXPECT_TRUE(body.ends_with("No data was changed and no new database was created."));
  EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "vek.db"));
}

TEST(DataAtRest, AKeyInAPlainFileIsToldOnceByTheWindowWithoutAnAlert) {
  TempHome home;
  // No desktop keyring: the identity lives in a key file of the user's data folder.
  auto file_store = std::make_shared<data::keychain::FileKeyStore>(home.data_dir() / "keyring");
  startup::Platform p = home.platform();
  p.key_source = [file_store] {
    return data::at_rest::KeySource{
        [] { return data::at_rest::passphrase_from_environment(); }, file_store, {}};
  };
  // Both launches share one home, and the context is new each time, so the second can only stay
  // quiet because of something the first left behind on disk.
  for (int launch = 1; launch <= 2; ++launch) {
    SCOPED_TRACE(launch);
    startup::StartupContext ctx;
    vek::log::Capture cap;
    EXPECT_EQ(startup::run(p, ctx), 0);
    EXPECT_EQ(cap.count("the database key is kept in a plain file"), 1u);  // in the log at every start
    EXPECT_EQ(home.host.runs, launch);                                     // the window still opens
    EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db.age")) << "the data is encrypted";
    if (launch == 1) {
      ASSERT_TRUE(ctx.keychain_notice.has_value());
      EXPECT_EQ(*ctx.keychain_notice, toast::key_file_notice(home.data_dir() / "keyring"));
    } else {
      EXPECT_FALSE(ctx.keychain_notice.has_value()) << "told once, not at every launch";
    }
  }
  EXPECT_TRUE(home.alerts.errors.empty()) << "no alert holds up the start";
}

// With encryption forced off no vek.db.age is written, so no key is made and nothing is
// said about backing one up; the secrets store makes the key with the first broker
// credential it seals, and a later start reads it back with that key.
TEST(DataAtRest, EncryptionForcedOffMakesNoKeyUntilACredentialIsSealed) {
  TempHome home;
  home.env.set("VEK_ENCRYPTION", "off");
  // A FileKeyStore keeps an item as a file named after the account, in a folder named after the
  // service. The path is worked out here so that the test can look for the key without asking the
  // store, since asking might make one.
  const auto key_file = home.data_dir() / "keyring" / std::string(data::at_rest::kKeyService) /
                        std::string(data::at_rest::kKeyAccount);
  auto file_store = std::make_shared<data::keychain::FileKeyStore>(home.data_dir() / "keyring");
  startup::Platform p = home.platform();
  p.key_source = [file_store] {
    return data::at_rest::KeySource{
        [] { return data::at_rest::passphrase_from_environment(); }, file_store, {}};
  };
  std::unique_ptr<data::SecretsStore> store;
  p.open_secrets =
      [&store](const std::filesystem::path& path, data::at_rest::KeyResolver make_key,
               std::shared_ptr<data::keychain::KeyStore> legacy) -> vek::Result<vek::Unit, data::DataError> {
    VEK_TRY(store, data::SecretsStore::load(path, std::move(make_key), std::move(legacy)));
    return vek::Unit{};
  };
  {
    startup::StartupContext ctx;
    vek::log::Capture cap;
    EXPECT_EQ(startup::run(p, ctx), 0);
    EXPECT_EQ(home.host.runs, 1);
    EXPECT_FALSE(ctx.keychain_notice.has_value());
    EXPECT_EQ(cap.count("the database key is kept in a plain file"), 0u);
    EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db"));
    EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "vek.db.age"));
  }
  ASSERT_NE(store, nullptr) << "broker credentials still have their sealed store";
  EXPECT_FALSE(std::filesystem::exists(key_file)) << "no key while nothing needs one";
  // Forgetting the broker on an empty store seals nothing either.
  ASSERT_TRUE(store->update_snaptrade());
  EXPECT_FALSE(std::filesystem::exists(key_file));
  EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "secrets.age"));

  auto ref = store->store_snaptrade_secret("user-1", data::Secret(std::string_view("s3cret")));
  ASSERT_TRUE(ref) << ref.error().fmt();
  EXPECT_TRUE(std::filesystem::exists(key_file)) << "the first credential makes the key";
  EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "secrets.age"));

  // Dropping the store first means that the later lookup can only be answered by what the second
  // run loads from secrets.age. The reference from the first store has to stay valid across that
  // reload.
  store.reset();
  startup::StartupContext again;
  EXPECT_EQ(startup::run(p, again), 0);
  ASSERT_NE(store, nullptr);
  auto back = store->lookup(*ref);
  ASSERT_TRUE(back.has_value()) << "the next start opens the sealed credential";
  EXPECT_EQ(back->view(), "s3cret");
}

// Every file of the folder with its bytes, for "nothing changed".
std::map<std::string, std::string> folder_bytes(const std::filesystem::path& dir) {
  // Wider than copies_in: it takes in each regular file directly in the folder, whatever its name,
  // and leaves out only the lock. Subfolders are not entered.
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename() != "vek.db.lock")
      out[e.path().filename().string()] = read_bytes(e.path());
  return out;
}

// A book with an account sealed twice under the passphrase: its copy and the previous one.
void sealed_twice_under(TempHome& home, const std::string& passphrase) {
  // The passphrase stays in the home's environment afterwards, so a later run uses it too unless
  // the caller sets another. The second quit moves the first copy to the .bak name, which leaves
  // two copies that open with the same passphrase.
  home.env.set("VEK_ENCRYPTION_PASSPHRASE", passphrase);
  run_with_an_account(home);
  startup::StartupContext again;
  ASSERT_EQ(startup::run(home.platform(), again), 0);
  ASSERT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db.age.bak"));
}

// Each way the copy fails to open reads as what it is: only a passphrase that opens no copy
// is told to try another passphrase; a damaged copy, or one asking for more work than Vek
// allows, is named so, and the previous copy is offered when it opens. Nothing changes until
// the person chooses.
TEST(DataAtRest, EachUnlockFailureNamesItsCauseAndOffersThePreviousCopy) {
  const auto cut_to_half = [](std::string& b) { b.resize(b.size() / 2); };
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* passphrase;
    std::string alone;  // the error's title without a previous copy
  };
  const Case cases[] = {
      {"a wrong passphrase", [](std::string&) {}, "wrong", "Vek cannot unlock your database"},
      {"cut to one byte", [](std::string& b) { b.resize(1); }, "right",
       "Vek cannot read your encrypted database"},
      {"cut to half", cut_to_half, "right", "Your encrypted database is damaged"},
      {"a bit flipped", [](std::string& b) { b[b.size() * 3 / 4] ^= 0x20; }, "right",
       "Your encrypted database is damaged"},
      {"a work factor over the limit",
       [](std::string& b) {
         // An age file opened by passphrase carries a header line that reads "-> scrypt", a salt
         // and the work factor. The code takes the last space before the line's end and replaces
         // what follows it, here 10, by 30, which asks for 2^30 rounds instead of 2^10. The rest
         // of the file stays as it was.
         const size_t line = b.find("-> scrypt ");
         const size_t end = b.find('\n', line);
         b.replace(b.rfind(' ', end) + 1, end - b.rfind(' ', end) - 1, "30");
       },
       "right", "Vek did not unlock your encrypted database"},
  };
  data::at_rest::pin_scrypt_work_factor(10);
  for (const Case& c : cases) {
    for (const bool with_bak : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (with_bak ? ", with the previous copy" : ", alone"));
      TempHome home;
      sealed_twice_under(home, "right");
      const auto blob = home.data_dir() / "vek.db.age";
      if (!with_bak) std::filesystem::remove(home.data_dir() / "vek.db.age.bak");
      std::string bytes = read_bytes(blob);
      c.damage(bytes);
      data::testing::write_bytes(blob, bytes);
      // Taken after the damage is written, so an equal map at the end means that the start itself
      // changed nothing, not even to set the bad copy aside.
      const auto before = folder_bytes(home.data_dir());
      home.env.set("VEK_ENCRYPTION_PASSPHRASE", c.passphrase);
      // Sealing twice has already opened the window twice, so the count is compared with its
      // present value and not with 0.
      const int runs = home.host.runs;
      startup::StartupContext ctx;
      EXPECT_EQ(startup::run(home.platform(), ctx), 1);
      EXPECT_EQ(home.host.runs, runs);
      EXPECT_EQ(folder_bytes(home.data_dir()), before);
      // The previous copy was sealed under "right" as well. A wrong passphrase opens neither copy,
      // so there is nothing to offer, and that case ends in the error even with the .bak present.
      const bool offered = with_bak && std::string(c.passphrase) == "right";
      if (offered) {
        ASSERT_EQ(home.alerts.questions.size(), 1u);
        EXPECT_EQ(home.alerts.questions[0].first, "Vek can open the previous copy of your data");
        EXPECT_TRUE(home.alerts.errors.empty()) << home.alerts.errors[0].second;
        continue;
      }
      EXPECT_TRUE(home.alerts.questions.empty());
      ASSERT_EQ(home.alerts.errors.size(), 1u);
      const auto& [title, body] = home.alerts.errors[0];
      EXPECT_EQ(title, c.alone);
      const bool advice = body.find("Start Vek again with the passphrase") != std::string::npos;
      // The hint to try another passphrase has to appear for the wrong passphrase and for no other
      // cause, since a damaged copy would not open with a better one.
      EXPECT_EQ(advice, std::string(c.passphrase) == "wrong") << body;
    }
  }
  // Taken, the previous copy opens and the next quit seals it again; the damaged one stays.
  TempHome home;
  sealed_twice_under(home, "right");
  const auto blob = home.data_dir() / "vek.db.age";
  // Keeping only the first 1000 bytes makes a copy that cannot open; the same string is used at
  // the end to recognise the file once it has been renamed.
  const std::string damaged = read_bytes(blob).substr(0, 1000);
  data::testing::write_bytes(blob, damaged);
  home.alerts.answer = "Open the previous copy";
  home.host.during_loop = [](startup::StartupContext& c) {
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    auto row = (*conn)->query_row("SELECT id FROM accounts");
    ASSERT_TRUE(row.ok() && row->has_value());
  };
  startup::StartupContext ctx;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  // The quit has sealed the recovered data under the usual name again, so the path that held the
  // cut-off copy now opens with the passphrase.
  auto plain = data::at_rest::decrypt_with_passphrase(data::testing::read_bytes(blob), "right");
  EXPECT_TRUE(plain.ok()) << plain.error().fmt();
  size_t kept = 0;
  for (const auto& e : std::filesystem::directory_iterator(home.data_dir()))
    if (e.path().filename().string().starts_with("vek.db.age.unopened-")) {
      EXPECT_EQ(read_bytes(e.path()), damaged);
      ++kept;
    }
  EXPECT_EQ(kept, 1u);
}

// The unlock advice speaks of where this run's key is.
TEST(DataAtRest, TheUnlockAdviceNamesWhereTheKeyIs) {
  using Place = state::EncryptionStatus::KeyPlace;
  // says is text the advice must contain for that key location, and never is a word it must not
  // use, so that nobody is sent to a keychain or a passphrase that played no part in the run.
  struct Case {
    startup::KeyLocation key;
    std::string says;
    std::string never;
  };
  const Case cases[] = {
      {{Place::Passphrase, {}}, "Start Vek again with the passphrase the copy was made with", "keychain"},
      {{Place::KeyFile, "/home/me/.local/share/vek/keyring"},
       "a key file in /home/me/.local/share/vek/keyring. Restore that folder",
       "keychain"},
      {{Place::Keychain, {}}, "OS keychain (com.vek.encryption). Restore that keychain item", "passphrase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    testing::FakeAlerts alerts;
    startup::show_unlock_failure(alerts, "decryption error: incorrect passphrase", c.key);
    ASSERT_EQ(alerts.errors.size(), 1u);
    const std::string& body = alerts.errors[0].second;
    EXPECT_NE(body.find(c.says), std::string::npos) << body;
    // The error text itself contains the word "passphrase", which the keychain case forbids in the
    // advice. The inner finds locate that error and then the blank line after it, and the
    // forbidden word is searched for only from there on.
    EXPECT_EQ(body.find(c.never, body.find("\n\n", body.find("incorrect passphrase"))), std::string::npos)
        << body;
    EXPECT_TRUE(body.ends_with("No data was changed and no new database was created."));
  }
}

}  // namespace
}  // namespace vek::app::services
