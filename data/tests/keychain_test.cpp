/*
 * Exercises the stores that hold the encryption key, and the choice between them, inside temporary
 * folders. FileKeyStore maps a service and an account to folder/service/account and checks names,
 * modes and owner around each access. The function choose takes an environment and a probe for the
 * desktop keyring, and weighs the probe against a back end recorded in a file under HOME. Storing
 * an item through the chosen file store writes that record, so a later choose has to come after
 * the first set to see it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/keychain.h"
#include "data/tests/fake_env.h"
#include "data/tests/temp_dir.h"

namespace vek::data::keychain {
namespace {

using testing::TempDir;

// Only the permission bits, without the file type. EXPECT is used because ASSERT cannot stand in a
// function that returns a value; if stat fails, the test is already marked failed.
mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

TEST(Keychain, ClassifiesRefusals) {
  // Matching ignores case and takes both spellings of "cancelled". A missing item or a missing
  // service is not a refusal, nor is an empty text.
  const std::pair<std::string_view, bool> cases[] = {
      {"Access DENIED by user", true},
      {"User Canceled the operation", true},
      {"Prompt was cancelled", true},
      {"Cannot create an item in a locked collection", true},
      {"OSStatus -25308", true},
      {"errSecInteractionNotAllowed", true},
      {"The specified item could not be found in the keychain", false},
      {"The name org.freedesktop.secrets was not provided", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_access_denied(text), expected) << text;
}

TEST(Keychain, FileStoreKeepsItemsOwnerOnly) {
  TempDir dir;
  FileKeyStore store(dir / "keyring");
  // The keyring folder does not exist yet; that too reads as no entry rather than as a failure.
  auto missing = store.get("com.vek.encryption", "db_key");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, KeyError::Kind::NoEntry);

  ASSERT_TRUE(store.set("com.vek.encryption", "db_key", Secret("AGE-SECRET-KEY-1X")).ok());
  // A second set under the same names replaces the value without an error.
  ASSERT_TRUE(store.set("com.vek.encryption", "db_key", Secret("AGE-SECRET-KEY-1Y")).ok());
  EXPECT_EQ(store.get("com.vek.encryption", "db_key").value().view(), "AGE-SECRET-KEY-1Y");
  EXPECT_EQ(mode_of(dir / "keyring"), 0700u);
  EXPECT_EQ(mode_of(dir / "keyring/com.vek.encryption"), 0700u);
  EXPECT_EQ(mode_of(dir / "keyring/com.vek.encryption/db_key"), 0600u);
  // Only the item is left in the folder: the temporary file was renamed over it.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e :
       std::filesystem::directory_iterator(dir / "keyring/com.vek.encryption"))
    ++entries;
  EXPECT_EQ(entries, 1u);

  ASSERT_TRUE(store.remove("com.vek.encryption", "db_key").ok());
  // Removing what is already gone is reported, not passed over.
  EXPECT_EQ(store.remove("com.vek.encryption", "db_key").error().kind, KeyError::Kind::NoEntry);

  // Names become parts of a path, so one that is empty, climbs out, holds a slash or starts with a
  // dot is refused. The bad name stands as the account in get and as the service in set, so both
  // positions are covered; dots inside a name, as in "com.vek.encryption", are fine.
  for (std::string_view bad : {"", "..", "../x", "a/b", ".hidden"}) {
    EXPECT_EQ(store.get("com.vek.encryption", bad).error().kind, KeyError::Kind::BadEntry) << bad;
    EXPECT_EQ(store.set(bad, "db_key", Secret("x")).error().kind, KeyError::Kind::BadEntry) << bad;
  }
}

TEST(Keychain, FileStoreRefusesFilesOthersCouldReadOrOwn) {
  TempDir dir;
  FileKeyStore store(dir / "keyring");
  const auto item = dir / "keyring/svc/acct";
  ASSERT_TRUE(store.set("svc", "acct", Secret("secret")).ok());

  ASSERT_EQ(::chmod(item.c_str(), 0644), 0);
  auto readable = store.get("svc", "acct");
  ASSERT_FALSE(readable.ok());
  // Failure, not NoEntry: a caller told there was no entry might create a new key over an existing
  // one.
  EXPECT_EQ(readable.error().kind, KeyError::Kind::Failure);
  EXPECT_NE(readable.error().message.find("readable by other users"), std::string::npos);
  // Each fault is undone before the next, so every refusal has a single cause.
  ASSERT_EQ(::chmod(item.c_str(), 0600), 0);

  // The item itself is back at 0600; the folder's mode alone must cause the refusal, since whoever
  // can write to a folder can swap the files in it.
  ASSERT_EQ(::chmod((dir / "keyring/svc").c_str(), 0777), 0);
  EXPECT_EQ(store.get("svc", "acct").error().kind, KeyError::Kind::Failure);
  ASSERT_EQ(::chmod((dir / "keyring/svc").c_str(), 0700), 0);
  EXPECT_TRUE(store.get("svc", "acct").ok());

  if (::geteuid() == 0) {  // only the superuser can hand a file to someone else
    // The superuser can read the file whoever owns it, so the refusal has to come from the store's
    // own check of the owner.
    ASSERT_EQ(::chown(item.c_str(), 4242, 4242), 0);
    auto foreign = store.get("svc", "acct");
    ASSERT_FALSE(foreign.ok());
    EXPECT_NE(foreign.error().message.find("not owned by the current user"), std::string::npos);
  }
}

TEST(Keychain, ChoiceFollowsTheRecordedBackEnd) {
  struct Case {
    const char* name;
    std::optional<std::string> recorded;
    // What the probe answers when choose asks whether the desktop keyring can be reached.
    bool reachable;
    std::string_view backend;
  };
  const Case cases[] = {
      {"desktop session, nothing recorded", std::nullopt, true, "secret-service"},
      {"no desktop, nothing recorded", std::nullopt, false, "file"},
      {"file recorded, desktop session", "file", true, "file"},
      {"keyring recorded, desktop session", "secret-service", true, "secret-service"},
      {"keyring recorded, no desktop: never a second key", "secret-service", false, "unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    const auto folder = home / ".local/share/vek/keyring";
    if (c.recorded) {
      std::filesystem::create_directories(folder);
      // The record ends in a newline, which must not become part of the name compared.
      testing::write_bytes(folder / "backend", *c.recorded + "\n");
    }
    Choice choice = choose(testing::fake_env({{"HOME", home.path().string()}}), [&] { return c.reachable; });
    ASSERT_TRUE(choice.store);
    EXPECT_EQ(choice.store->backend(), c.backend);
    EXPECT_EQ(choice.creation_lock, folder / "create.lock");
    // The store is an object even when nothing can be used, and its get fails with Failure.
    // NoEntry would look like a first start and invite a second key.
    if (c.backend == "unavailable") {
      auto r = choice.store->get("com.vek.encryption", "db_key");
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().kind, KeyError::Kind::Failure);
    }
  }
}

TEST(Keychain, FirstStoredItemRecordsTheFileBackEnd) {
  TempDir home;
  const Env env = testing::fake_env({{"HOME", home.path().string()}});
  Choice first = choose(env, [] { return false; });
  ASSERT_TRUE(first.store->set("com.vek.encryption", "db_key", Secret("AGE-SECRET-KEY-1Z")).ok());
  EXPECT_EQ(testing::read_text(home / ".local/share/vek/keyring/backend"), "file\n");
  // A later desktop session keeps reading the same file.
  Choice later = choose(env, [] { return true; });
  // With nothing recorded, a reachable desktop would give "secret-service", as the table above
  // shows; the record written by the first set is what holds the choice to the file.
  EXPECT_EQ(later.store->backend(), "file");
  EXPECT_EQ(later.store->get("com.vek.encryption", "db_key").value().view(), "AGE-SECRET-KEY-1Z");
}

TEST(Keychain, NoHomeAndNoDesktopLeavesNoStore) {
  // Without HOME there is no folder for the file store or for the lock, so the lock's path is
  // empty and callers must allow for that.
  Choice c = choose(testing::fake_env({}), [] { return false; });
  EXPECT_EQ(c.store->backend(), "unavailable");
  EXPECT_TRUE(c.creation_lock.empty());
}

}  // namespace
}  // namespace vek::data::keychain
