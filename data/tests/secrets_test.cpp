/*
 * Checks how a store of brokerage credentials keeps its one sealed file and its memory in step.
 * Tests built on the fixture load a store from a path in a temporary folder, change it, then look
 * from two sides: through the store itself, and through the file, either decrypted with the
 * fixture's key or loaded again into a second store. Failures are provoked by blocking the path,
 * refusing the key or making the in-memory keychain fail, and the stored values must survive them.
 * The remaining tests cover the record's JSON form and the process-wide store, which needs a
 * process of its own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/age/age.h"
#include "data/at_rest.h"
#include "data/secrets.h"
#include "data/tests/temp_dir.h"
#include "log/log.h"

namespace vek::data {
namespace {

using at_rest::AtRestKey;
using at_rest::IdentityKey;
using testing::TempDir;

// Each test gets a new folder, a new key and an empty keychain. The fixture keeps its own key and
// hands out clones, so it can still decrypt or write the file while a store is open.
struct SecretsFixture : ::testing::Test {
  TempDir dir;
  AtRestKey key{IdentityKey{age::generate_identity().value()}};
  std::shared_ptr<keychain::MemoryKeyStore> legacy = std::make_shared<keychain::MemoryKeyStore>();
  std::filesystem::path path() const { return dir / "secrets.age"; }

  // Returns a value, so it can't use ASSERT, which needs a void function: a failed load is
  // recorded by EXPECT and gives nullptr. Each call builds a separate store from the file, so a
  // second call shows what was really saved.
  std::unique_ptr<SecretsStore> open() {
    auto s = SecretsStore::load(path(), key.clone(), legacy);
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().fmt());
    return s.ok() ? std::move(s).value() : nullptr;
  }
  // Writes a plaintext record as the file.
  void write_plain(std::string_view json) {
    // Sealed with the key the stores load with, so a test reaches the parser with any text, even
    // text that is no valid record. A failed ASSERT leaves only this helper, not the test that
    // called it.
    auto sealed = at_rest::encrypt({reinterpret_cast<const uint8_t*>(json.data()), json.size()}, key);
    ASSERT_TRUE(sealed.ok());
    testing::write_bytes(path(), *sealed);
  }
  std::string read_plain() {
    return std::string(at_rest::decrypt(testing::read_bytes(path()), key).value().view());
  }
};

TEST_F(SecretsFixture, FirstStoreCreatesTheFile) {
  auto store = open();
  ASSERT_TRUE(store);
  // Loading without a file succeeds with an empty record at version 1, and the load itself creates
  // nothing on disk.
  EXPECT_EQ(store->snapshot().version, 1u);
  EXPECT_FALSE(at_rest::path_exists(path()));

  vek::log::Capture logs;
  auto ref = store->store_snaptrade_secret("user-1", Secret("s3cret"));
  ASSERT_TRUE(ref.ok()) << ref.error().fmt();
  EXPECT_EQ(ref->size(), 32u);
  EXPECT_EQ(ref->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(logs.count("stored snaptrade user secret in secrets store"), 1u);

  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  // The mask drops the file type bits from st_mode, leaving the permissions: read and write for
  // the owner, nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The minted reference shows up twice, as user_secret_ref and as the key in secrets. The exact
  // text also pins the order of the fields.
  EXPECT_EQ(read_plain(), R"({"version":1,"snaptrade":{"user_id":"user-1","user_secret_ref":")" + *ref +
                              R"(","secrets":{")" + *ref + R"(":"s3cret"}}})");
  // Only the file is left: the temporary file was renamed over it.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);

  auto reopened = open();
  EXPECT_EQ(reopened->lookup(*ref)->view(), "s3cret");
  EXPECT_EQ(reopened->snapshot().snaptrade.user_id->view(), "user-1");
}

// The credentials a run holds are written, sealed as the store's own file, to another folder
// when the store's own file is gone with its folder; a store holding none writes nothing.
TEST_F(SecretsFixture, ACopyElsewhereHoldsTheCredentialsTheStoreHoldsWithItsFileGone) {
  auto store = open();
  ASSERT_TRUE(store);
  const auto elsewhere = dir / "saved" / "secrets.age";
  // The result tells two kinds of success apart: false means there was nothing to copy, true means
  // a file was written.
  auto none = store->copy_to(elsewhere);
  ASSERT_TRUE(none.ok()) << none.error().fmt();
  EXPECT_FALSE(*none);
  EXPECT_FALSE(at_rest::path_exists(elsewhere));

  auto ref = store->store_snaptrade_secret("user-1", Secret("s3cret"));
  ASSERT_TRUE(ref.ok()) << ref.error().fmt();
  // With its own file gone, the store can take the credentials only from memory. The "saved"
  // folder doesn't exist either, so the copy has to create it.
  std::filesystem::remove(path());
  auto copied = store->copy_to(elsewhere);
  ASSERT_TRUE(copied.ok()) << copied.error().fmt();
  EXPECT_TRUE(*copied);
  EXPECT_FALSE(at_rest::path_exists(path())) << "the store's own path gets nothing";
  struct stat st {};
  ASSERT_EQ(::stat(elsewhere.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto reopened = SecretsStore::load(elsewhere, key.clone(), legacy);
  ASSERT_TRUE(reopened.ok()) << reopened.error().fmt();
  EXPECT_EQ((*reopened)->lookup(*ref)->view(), "s3cret");
  EXPECT_EQ((*reopened)->snapshot().snaptrade.user_id->view(), "user-1");
}

TEST_F(SecretsFixture, RecordsThatOpenAndRecordsThatDoNot) {
  struct Case {
    const char* name;
    std::string json;
    std::string error;  // empty: opens
  };
  // Where an error points depends on its kind. A fault in the record's shape (a field missing,
  // repeated or of the wrong type) is placed at the outermost closing brace: {"snaptrade":{}} is
  // 16 characters long, hence column 16. A syntax error is placed at the offending character: on
  // the second line, "snaptrade": fills columns 1 to 12, so the stray brace is at 13.
  const std::vector<Case> cases = {
      {"complete", R"({"version":1,"snaptrade":{"user_id":"u","user_secret_ref":"r","secrets":{"r":"x"}}})",
       ""},
      {"keys in any order, extras ignored",
       R"({"extra":[1,{"a":null}],"snaptrade":{"secrets":{},"more":true},"version":1})", ""},
      {"snaptrade missing", R"({"version":1})", ""},
      {"strings null", R"({"version":1,"snaptrade":{"user_id":null,"user_secret_ref":null}})", ""},
      {"newer version", R"({"version":2,"snaptrade":{}})",
       "secrets file version 2 is newer than supported 1; refusing to open"},
      {"version missing", R"({"snaptrade":{}})", "secrets file parse error at line 1 column 16"},
      {"version given twice", R"({"version":1,"version":1})", "secrets file parse error at line 1 column 25"},
      {"secret not a string", R"({"version":1,"snaptrade":{"secrets":{"r":5}}})",
       "secrets file parse error at line 1 column 45"},
      {"syntax error on line 2", "{\"version\":1,\n\"snaptrade\":}",
       "secrets file parse error at line 2 column 13"},
      {"not JSON at all", "secret", "secrets file parse error at line 1 column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_plain(c.json);
    auto s = SecretsStore::load(path(), key.clone(), legacy);
    if (c.error.empty()) {
      EXPECT_TRUE(s.ok()) << s.error().fmt();
    } else {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error().fmt(), c.error);
    }
  }
}

TEST_F(SecretsFixture, UnknownKeysAreNotWrittenBack) {
  write_plain(R"({"version":1,"future":"x","snaptrade":{"user_id":"u","legacy":1}})");
  auto store = open();
  ASSERT_TRUE(store->put_snaptrade_secret("r", Secret("v")).ok());
  // The file is rewritten from the known fields alone: "future" and "legacy" are gone while
  // user_id stays. Storing under a given reference doesn't make it the user's current one, so
  // user_secret_ref is written as null.
  EXPECT_EQ(read_plain(),
            R"({"version":1,"snaptrade":{"user_id":"u","user_secret_ref":null,"secrets":{"r":"v"}}})");
}

TEST_F(SecretsFixture, LegacyKeychainItemsMoveIntoTheStore) {
  auto store = open();
  ASSERT_TRUE(legacy->set("com.vek.snaptrade", "ref1", Secret("old-secret")).ok());
  // The store doesn't hold ref1, so this read falls back to the keychain and has side effects: the
  // value is saved in the file and the keychain item is removed.
  auto got = store->get_snaptrade_secret("ref1");
  ASSERT_TRUE(got.ok()) << got.error().fmt();
  EXPECT_EQ(got->view(), "old-secret");
  EXPECT_EQ(legacy->size(), 0u);
  EXPECT_EQ(open()->lookup("ref1")->view(), "old-secret");  // on disk, too

  EXPECT_EQ(store->get_snaptrade_secret("nope").error().fmt(), "no stored snaptrade secret for ref nope");
  // lookup never consults the keychain.
  ASSERT_TRUE(legacy->set("com.vek.snaptrade", "ref2", Secret("x")).ok());
  EXPECT_FALSE(store->lookup("ref2").has_value());

  // A keychain item that cannot be deleted is still moved, with a warning.
  legacy->fail_remove("access denied");
  vek::log::Capture logs;
  EXPECT_EQ(store->get_snaptrade_secret("ref2").value().view(), "x");
  EXPECT_EQ(logs.count("legacy snaptrade keychain item not deleted: access denied"), 1u);

  // A keychain that fails must not look like one without the item: this error differs from the "no
  // stored" one above. ref3 is in neither place, so the call has to ask the keychain.
  legacy->fail_get("keychain locked");
  EXPECT_EQ(store->get_snaptrade_secret("ref3").error().fmt(), "keyring load failed: keychain locked");
}

TEST_F(SecretsFixture, DeleteClearsTheUserOnlyForItsOwnReference) {
  auto store = open();
  // This call sets the user and its current reference along with the secret; the put below only
  // adds a second secret. That difference decides what each delete clears.
  const std::string current = store->store_snaptrade_secret("user", Secret("a")).value();
  ASSERT_TRUE(store->put_snaptrade_secret("other", Secret("b")).ok());

  ASSERT_TRUE(store->delete_snaptrade_secret("other").ok());
  auto snap = store->snapshot();
  EXPECT_EQ(snap.snaptrade.user_secret_ref->view(), current);
  EXPECT_EQ(snap.snaptrade.user_id->view(), "user");
  EXPECT_FALSE(store->lookup("other").has_value());

  ASSERT_TRUE(store->delete_snaptrade_secret(current).ok());
  // Read through a newly loaded store, so the cleared user is checked in the file and not just in
  // memory.
  snap = open()->snapshot();
  EXPECT_FALSE(snap.snaptrade.user_id.has_value());
  EXPECT_FALSE(snap.snaptrade.user_secret_ref.has_value());
  EXPECT_TRUE(snap.snaptrade.secrets.empty());
}

TEST_F(SecretsFixture, FailedWriteChangesNothing) {
  auto store = open();
  ASSERT_TRUE(store->put_snaptrade_secret("r", Secret("kept")).ok());
  const auto before = testing::read_bytes(path());
  // Must match the temporary name the store builds from its path and the process id, such as
  // secrets.age.tmp.4321. With another name the directory would block nothing and the write would
  // succeed.
  const auto tmp = dir / ("secrets.age.tmp." + std::to_string(::getpid()));
  std::filesystem::create_directory(tmp);  // the temporary file cannot be created

  auto r = store->put_snaptrade_secret("r", Secret("lost"));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().fmt().starts_with("create " + tmp.string() + ": ")) << r.error().fmt();
  // The new value may reach memory only after the write succeeds; otherwise the store would answer
  // "lost" while the file still held "kept".
  EXPECT_EQ(store->lookup("r")->view(), "kept");
  EXPECT_EQ(testing::read_bytes(path()), before);
}

TEST_F(SecretsFixture, WrongKeyIsADecryptionError) {
  open()->put_snaptrade_secret("r", Secret("v")).value();
  auto other = SecretsStore::load(path(), AtRestKey{IdentityKey{age::generate_identity().value()}}, legacy);
  ASSERT_FALSE(other.ok());
  EXPECT_TRUE(other.error().fmt().starts_with("decryption error: ")) << other.error().fmt();
}

// A store given a way to make its key asks for it only to read a file or seal a credential;
// a key that cannot be made fails that write and changes nothing.
TEST_F(SecretsFixture, TheKeyIsMadeOnlyWhenACredentialIsSealed) {
  int asked = 0;
  bool refuse = true;
  // Captures by reference, so the test can flip refuse and read asked after the store has taken
  // the function.
  auto make_key = [&]() -> Result<AtRestKey, DataError> {
    ++asked;
    if (refuse) return Err(DataError::other("keyring error: locked"));
    return key.clone();
  };
  auto loaded = SecretsStore::load(path(), make_key, legacy);
  ASSERT_TRUE(loaded.ok()) << loaded.error().fmt();
  auto store = std::move(loaded).value();
  EXPECT_FALSE(store->has_key());
  ASSERT_TRUE(store->update_snaptrade().ok());
  ASSERT_TRUE(store->delete_snaptrade_secret("nothing").ok());
  EXPECT_EQ(asked, 0) << "an empty store needs no key";
  EXPECT_FALSE(at_rest::path_exists(path()));

  auto failed = store->put_snaptrade_secret("r", Secret("v"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().fmt(), "keyring error: locked");
  EXPECT_FALSE(store->lookup("r").has_value());
  EXPECT_FALSE(at_rest::path_exists(path()));

  refuse = false;
  ASSERT_TRUE(store->put_snaptrade_secret("r", Secret("v")).ok());
  ASSERT_TRUE(store->put_snaptrade_secret("s", Secret("w")).ok());
  // The refused attempt counts as one call and the first successful put as the second; the put of
  // "s" reuses the kept key. A failed attempt is therefore not remembered, and the next write asks
  // again.
  EXPECT_EQ(asked, 2) << "made once, then kept";
  EXPECT_EQ(open()->lookup("s")->view(), "w");

  // A store whose file exists needs its key to open.
  refuse = true;
  EXPECT_FALSE(SecretsStore::load(path(), make_key, legacy).ok());
}

TEST(SecretsRecord, SerializesCompactlyAndEscapes) {
  SecretsData d;
  d.snaptrade.user_id = Secret("u\"1");
  d.snaptrade.secrets.emplace(Secret("r"), Secret("line\nbreak"));
  // In the raw literal, \n is a backslash and an n: the line break is escaped in the file and
  // becomes a real one again when parsed.
  EXPECT_EQ(
      serialize_secrets(d).view(),
      R"({"version":1,"snaptrade":{"user_id":"u\"1","user_secret_ref":null,"secrets":{"r":"line\nbreak"}}})");
  auto back = parse_secrets(serialize_secrets(d).view());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->snaptrade.secrets.begin()->second.view(), "line\nbreak");
  EXPECT_NE(mint_secret_ref(), mint_secret_ref());
}

TEST(SecretsStoreProcess, OpenedOnceNotInitializedBefore) {
  // The store is process-wide: exercise it in a child process.
  EXPECT_EXIT(
      {
        // The folder goes before the exit, which runs no destructor of this scope.
        const bool ok = [] {
          TempDir dir;
          AtRestKey key{IdentityKey{age::generate_identity().value()}};
          // The child reports only through its exit code, so the checks are folded into one flag.
          // Each && stops at the first failure, which keeps value() from being called on a store
          // that didn't open.
          bool ok = secrets_store::get().error().fmt() == "secrets store not initialized";
          ok = ok && !secrets_store::lookup("r").has_value();
          ok = ok && secrets_store::open(dir / "a/secrets.age", key.clone(), nullptr).ok();
          ok = ok && secrets_store::get().value()->put_snaptrade_secret("r", Secret("v")).ok();
          // A second open changes nothing.
          ok = ok && secrets_store::open(dir / "b/secrets.age", key.clone(), nullptr).ok();
          ok = ok && secrets_store::get().value()->path() == dir / "a/secrets.age";
          ok = ok && secrets_store::lookup("r")->view() == "v";
          return ok;
        }();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A folder where the file goes: every later write of the store fails.
void block_writes(const std::filesystem::path& file) {
  // The file has to go first, as a directory can't be created over it. What it held is lost, so
  // after this call the stored values can be read only from the open store's memory.
  std::filesystem::remove(file);
  std::filesystem::create_directories(file / "occupied");
}

TEST_F(SecretsFixture, BrokerageUserIsReadSetOnceAndForgottenOnlyWhenWritten) {
  auto store = open();
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->update([](SecretsData& d) { d.snaptrade.user_id = Secret("user-1"); }).ok());
  EXPECT_FALSE(store->snaptrade_credentials()) << "a user without a secret reference is no pair";

  ASSERT_TRUE(store->set_snaptrade_user("user-1", "ref-1").ok());
  auto pair = store->snaptrade_credentials();
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->first.view(), "user-1");
  EXPECT_EQ(pair->second.view(), "ref-1");

  // The same pair again writes nothing, so it succeeds even where a write could not.
  block_writes(path());
  EXPECT_TRUE(store->set_snaptrade_user("user-1", "ref-1").ok());
  EXPECT_FALSE(store->set_snaptrade_user("user-2", "ref-2").ok());
  // The same call succeeded on an empty store without a key or a file. Here the store holds a
  // pair, so it has to write, and fails.
  EXPECT_FALSE(store->update_snaptrade().ok());
  pair = store->snaptrade_credentials();
  ASSERT_TRUE(pair) << "a failed write keeps the stored pair";
  EXPECT_EQ(pair->first.view(), "user-1");
  EXPECT_EQ(pair->second.view(), "ref-1");
}

TEST_F(SecretsFixture, ClearingBrokerageSecretsReportsEachFailureAndGoesOn) {
  auto store = open();
  ASSERT_TRUE(store);
  auto ref = store->store_snaptrade_secret("user-1", Secret("s3cret"));
  ASSERT_TRUE(ref.ok());
  ASSERT_TRUE(store->put_snaptrade_secret("other", Secret("x")).ok());

  auto none = reset::clear_snaptrade_secrets({}, nullptr);
  EXPECT_TRUE(none.ok()) << "no store and nothing to remove";
  auto unopened = reset::clear_snaptrade_secrets({"a", "b"}, nullptr);
  ASSERT_FALSE(unopened.ok());
  // Without a store each reference gets its own line, and there is no clear_snaptrade line.
  EXPECT_EQ(unopened.error().lines(), (std::vector<std::string>{"a: secrets store not initialized",
                                                                "b: secrets store not initialized"}));

  auto cleared = reset::clear_snaptrade_secrets({*ref, "other"}, store.get());
  ASSERT_TRUE(cleared.ok());
  EXPECT_EQ(*cleared, 2u);
  EXPECT_FALSE(store->snaptrade_credentials());
  EXPECT_TRUE(store->snapshot().snaptrade.secrets.empty());

  ASSERT_TRUE(store->put_snaptrade_secret("left", Secret("y")).ok());
  block_writes(path());
  auto failed = reset::clear_snaptrade_secrets({"left"}, store.get());
  ASSERT_FALSE(failed.ok());
  const std::vector<std::string> lines = failed.error().lines();
  // One line for the single reference and one for clearing the user, which is still tried after
  // the reference has failed.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("left: ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("clear_snaptrade: ")) << lines[1];
}

}  // namespace
}  // namespace vek::data
