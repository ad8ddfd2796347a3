/*
 * Checks where the key for files at rest comes from, and how files sealed with it open or fail. A
 * KeySource offers a passphrase first and then a keychain store, and resolve_key turns it into an
 * AtRestKey that encrypt and decrypt accept. Failures are checked by the prefix of their text,
 * which tells the stage that failed. The scrypt work factor is pinned for the whole process, so a
 * pin made in one test stays until another replaces it, and tests that depend on it set it first.
 * Tests that change other process-wide state run in a child process.
 */
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdlib>
#include <thread>

#include "data/age/age.h"
#include "data/encrypt.h"
#include "data/tests/fake_env.h"
#include "data/tests/temp_dir.h"
#include "test_data_dir.h"

namespace vek::data::at_rest {
namespace {

using testing::read_bytes;
using testing::read_text;
using testing::TempDir;

// A view, not a copy: the text has to outlive the span.
std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// With no passphrase the source falls through to the store, and a null store stands for a machine
// without a keychain. The lock path is empty unless a test needs creation to be guarded.
KeySource source_with(std::shared_ptr<keychain::KeyStore> store, std::optional<std::string> passphrase = {},
                      std::filesystem::path lock = {}) {
  // The passphrase is captured by value and a new Secret is built on each call, so the source can
  // be asked more than once and after the caller's string is gone.
  return KeySource{[passphrase]() -> std::optional<Secret> {
                     if (!passphrase) return std::nullopt;
                     return Secret(*passphrase);
                   },
                   std::move(store), std::move(lock)};
}

TEST(AtRestKey, PassphraseVariableWinsEvenWhenEmpty) {
  auto store = std::make_shared<keychain::MemoryKeyStore>();
  // An empty string is a passphrase, while an empty optional is none. Mixing the two up would move
  // such a user to a keychain key that cannot open the existing file.
  auto key = resolve_key(source_with(store, ""));
  ASSERT_TRUE(key.ok());
  ASSERT_TRUE(key->is_passphrase());
  EXPECT_EQ(std::get<PassphraseKey>(key->v).passphrase.view(), "");
  EXPECT_EQ(store->size(), 0u);  // the keychain was not touched

  // Read from an environment: present (even empty) counts, absent does not.
  EXPECT_EQ(passphrase_from_environment(testing::fake_env({{"VEK_ENCRYPTION_PASSPHRASE", ""}}))->view(), "");
  EXPECT_FALSE(passphrase_from_environment(testing::fake_env({})).has_value());
}

TEST(AtRestKey, FirstRunCreatesTheIdentitySecondRunReadsIt) {
  TempDir dir;
  auto store = std::make_shared<keychain::MemoryKeyStore>();
  auto first = resolve_key(source_with(store, std::nullopt, dir / "create.lock"));
  ASSERT_TRUE(first.ok()) << first.error().fmt();
  const std::string text(std::get<IdentityKey>(first->v).identity.view());
  EXPECT_TRUE(text.starts_with("AGE-SECRET-KEY-1"));
  for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'z');
  // The stored text must match the returned key exactly, or files sealed in this run would not
  // open in the next.
  EXPECT_EQ(store->get("com.vek.encryption", "db_key").value().view(), text);

  auto second = resolve_key(source_with(store));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(std::get<IdentityKey>(second->v).identity.view(), text);

  // The key of either run opens the other's files, also when read from the keychain at use.
  auto file = encrypt(bytes_of("portfolio"), *first);
  ASSERT_TRUE(file.ok());
  // This key holds only the names and the store, so the identity is looked up when decrypt needs
  // it.
  AtRestKey via_keychain{KeychainKey{"com.vek.encryption", "db_key", store}};
  EXPECT_EQ(decrypt(*file, via_keychain).value().view(), "portfolio");
}

TEST(AtRestKey, TwoFirstLaunchesEndUpWithOneKey) {
  TempDir dir;
  auto store = std::make_shared<keychain::MemoryKeyStore>();
  // Both launches look before either stores: the window in which two keys could be minted.
  store->on_get([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
  std::string a, b;
  std::thread t1([&] {
    // Both threads name the same lock file, in a folder the test itself does not make. The lock
    // has to cover the look-up as well as the store, or the slower thread would replace the key
    // the faster one already returned.
    a = std::get<IdentityKey>(load_or_create_key(source_with(store, {}, dir / "k/create.lock")).value().v)
            .identity.view();
  });
  std::thread t2([&] {
    b = std::get<IdentityKey>(load_or_create_key(source_with(store, {}, dir / "k/create.lock")).value().v)
            .identity.view();
  });
  t1.join();
  t2.join();
  // The strings are written by the threads, so they are read only after both joins. Equal strings
  // alone would not show which key was kept, hence the look at the store as well.
  EXPECT_EQ(a, b);
  EXPECT_EQ(store->get("com.vek.encryption", "db_key").value().view(), a);
}

TEST(AtRestKey, KeychainFailuresKeepTheirTexts) {
  struct Case {
    const char* name;
    std::function<void(keychain::MemoryKeyStore&)> setup;
    std::string expected;
  };
  // In the second case the read finds nothing, which is no failure for load_or_create_key, so it
  // goes on to create a key and fails on storing it.
  const std::vector<Case> cases = {
      {"read refused", [](auto& s) { s.fail_get("User canceled the operation"); },
       "keyring get error: User canceled the operation"},
      {"store refused", [](auto& s) { s.fail_set("keyring is locked"); },
       "keyring set error: keyring is locked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = std::make_shared<keychain::MemoryKeyStore>();
    c.setup(*store);
    auto r = load_or_create_key(source_with(store));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().fmt(), c.expected);
  }
  EXPECT_EQ(load_or_create_key(source_with(nullptr)).error().fmt(),
            "keyring error: no keychain is available");
  keychain::MemoryKeyStore empty;
  // Unlike load_or_create_key, a plain read treats a missing entry as an error.
  EXPECT_EQ(keychain_get(&empty, "com.vek.encryption", "db_key").error().fmt(),
            "keyring get error: no matching entry found in secure storage");
  EXPECT_EQ(empty.size(), 0u);  // never creates
}

TEST(AtRestKey, DecryptionFailuresCarryTheirPrefixes) {
  const Secret id = age::generate_identity().value();
  const Secret other = age::generate_identity().value();
  // Age seals the payload in chunks of 64 KiB, so 150000 bytes make two full chunks and a third of
  // 18928. Damage to the last one shows up only after the header and the earlier chunks have been
  // accepted.
  std::string plain(150000, 'p');
  const auto good = encrypt_to_identity(bytes_of(plain), id.view()).value();
  const std::string text(good.begin(), good.end());
  // The 5 is the length of the newline, three dashes and space, so this is the index of the first
  // character of the MAC.
  const size_t mac_at = text.find("\n--- ") + 5;

  // Edits a copy, so each case starts from the intact file.
  auto edited = [&](auto edit) {
    auto b = good;
    edit(b);
    return b;
  };
  // The identity and prefix are views, so the secrets they point into have to outlive the cases.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string_view identity;
    std::string_view prefix;
  };
  // The prefix follows the stage: init for a header that cannot be read, plain decryption for a
  // header no key opens or whose MAC does not match, and read for the payload. The MAC edit swaps
  // in another valid base64 letter, so the header still parses. The last chunk ends in a 16-byte
  // tag, so the byte 20 from the end is ciphertext.
  const std::vector<Case> cases = {
      {"truncated header", edited([&](auto& b) { b.resize(mac_at - 10); }), id.view(),
       "decryption init error: "},
      {"flipped MAC", edited([&](auto& b) { b[mac_at] = b[mac_at] == 'A' ? 'B' : 'A'; }), id.view(),
       "decryption error: "},
      {"truncated last chunk", edited([](auto& b) { b.resize(b.size() - 1); }), id.view(),
       "decryption read error: "},
      {"flipped last chunk", edited([](auto& b) { b[b.size() - 20] ^= 1; }), id.view(),
       "decryption read error: "},
      {"wrong key", good, other.view(), "decryption error: "},
      {"identity that does not parse", good, "AGE-SECRET-KEY-1QQQ", "identity parse error: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = decrypt_with_identity(c.file, c.identity);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().fmt().starts_with(c.prefix)) << r.error().fmt();
  }
  EXPECT_TRUE(encrypt_to_identity(bytes_of("x"), "not an identity")
                  .error()
                  .fmt()
                  .starts_with("identity parse error: "));
}

TEST(AtRestKey, PassphraseFilesAreWrittenAtOneWorkFactorAndReadUpToTheCap) {
  // 2^18 whatever the machine's load: a start's memory never doubles with timing noise.
  pin_scrypt_work_factor(0);
  // Zero removes the pin, so this is the factor used by default.
  EXPECT_EQ(scrypt_work_factor(), 18);
  auto file = encrypt_with_passphrase(bytes_of("at rest"), "pass phrase");
  ASSERT_TRUE(file.ok());
  const std::string text(file->begin(), file->end());
  EXPECT_NE(text.find(" 18\n"), std::string::npos);
  EXPECT_EQ(decrypt_with_passphrase(*file, "pass phrase").value().view(), "at rest");
  pin_scrypt_work_factor(10);

  // A stanza above the highest work factor an earlier version wrote is refused before any
  // scrypt work, so a forged header cannot ask for more memory than that.
  const auto cheap = age::encrypt_with_passphrase(bytes_of("x"), "pw", 10).value();
  // The first value is just past the cap, so it catches a limit that is off by one.
  for (const int above : {age::kMaxScryptLogN + 1, 40, 62}) {
    SCOPED_TRACE(above);
    std::string raised(cheap.begin(), cheap.end());
    // Swaps the four characters " 10\n" for, say, " 40\n". This also breaks the header's MAC, but
    // checking that needs the file key, which only scrypt can unwrap, so the work factor is what
    // gets reported.
    raised.replace(raised.find(" 10\n"), 4, " " + std::to_string(above) + "\n");
    auto opened = decrypt_with_passphrase(bytes_of(raised), "pw");
    auto checked = check_key(bytes_of(raised), AtRestKey{PassphraseKey{Secret("pw")}});
    ASSERT_FALSE(opened.ok());
    ASSERT_FALSE(checked.ok());
    EXPECT_TRUE(opened.error().fmt().starts_with("decryption error: scrypt work factor too large"))
        << opened.error().fmt();
    // The unlock names it apart from a wrong passphrase.
    const auto* unopened = checked.error().as<DataError::EncryptedDbUnreadable>();
    // The cast gives null for another kind of error, so the test stops here before reading its
    // fields.
    ASSERT_NE(unopened, nullptr) << checked.error().debug();
    EXPECT_EQ(unopened->why, DataError::Unopened::TooMuchWork);
    EXPECT_TRUE(unopened->message.starts_with("decryption error: scrypt work factor too large"))
        << unopened->message;
  }
}

TEST(AtRestKey, AFileWrittenAtAHigherWorkFactorOpensWhateverThisRunWrites) {
  // Earlier versions timed the machine and wrote up to the cap; the reader takes every
  // factor up to it, not the one this run writes.
  pin_scrypt_work_factor(10);
  const auto file = read_bytes(std::string(VEK_TEST_DATA_DIR) + "/passphrase.age");  // work factor 18
  auto plain = decrypt_with_passphrase(file, "correct horse battery staple");
  ASSERT_TRUE(plain.ok()) << plain.error().fmt();
  EXPECT_EQ(plain->view(), read_text(std::string(VEK_TEST_DATA_DIR) + "/passphrase.txt"));
  EXPECT_TRUE(check_key(file, AtRestKey{PassphraseKey{Secret("correct horse battery staple")}}).ok());
}

// The stanza line of a passphrase file: "-> scrypt <salt> <work factor>".
std::string scrypt_stanza(const std::vector<uint8_t>& file) {
  // Gives the line without its newline, or an empty string when the file has no scrypt stanza. As
  // the salt is part of it, comparing two stanzas compares their salts.
  const std::string text(file.begin(), file.end());
  const size_t at = text.find("-> scrypt ");
  if (at == std::string::npos) return "";
  return text.substr(at, text.find('\n', at) - at);
}

// Seals the text under the key, taking what `ahead` prepared when it fits.
std::vector<uint8_t> seal(std::string_view text, const AtRestKey& key, SealAhead* ahead) {
  size_t at = 0;
  auto source = [&](std::span<uint8_t> into) -> age::AgeResult<size_t> {
    // Copies as much as fits and moves on; once the text is used up this is 0, which tells encrypt
    // that the input has ended.
    const size_t n = std::min(into.size(), text.size() - at);
    std::copy_n(text.data() + at, n, into.data());
    at += n;
    return n;
  };
  std::vector<uint8_t> file;
  auto sink = [&](std::span<const uint8_t> piece) -> age::AgeResult<Unit> {
    file.insert(file.end(), piece.begin(), piece.end());
    return Unit{};
  };
  // A failure is recorded but does not stop the caller, who then gets whatever pieces had reached
  // the sink.
  auto sealed = encrypt(source, key, sink, ahead);
  EXPECT_TRUE(sealed.ok()) << sealed.error().fmt();
  return file;
}

TEST(SealAhead, APreparedWrapSealsOneFileAndTheNextDerivesItsOwn) {
  pin_scrypt_work_factor(10);
  const AtRestKey key{PassphraseKey{Secret("quit pass")}};
  SealAhead ahead;
  ahead.start(key);
  ahead.start(key);  // a second start (a reload of the start-up tasks) does nothing
  const auto first = seal("first", key, &ahead);
  const auto second = seal("second", key, &ahead);
  EXPECT_EQ(ahead.used(), 1);
  // Without this, the inequality below would pass if the first file had no stanza at all.
  EXPECT_NE(scrypt_stanza(first), "");
  EXPECT_NE(scrypt_stanza(first), scrypt_stanza(second));  // never one salt for two files
  EXPECT_EQ(decrypt_with_passphrase(first, "quit pass").value().view(), "first");
  EXPECT_EQ(decrypt_with_passphrase(second, "quit pass").value().view(), "second");
  // The passphrase and factor both match, so the answer is empty only because the wrap was already
  // taken.
  EXPECT_FALSE(ahead.take("quit pass", 10).has_value());
}

TEST(SealAhead, AWrapMadeForAnotherPassphraseOrWorkFactorIsNotUsed) {
  const AtRestKey key{PassphraseKey{Secret("quit pass")}};
  struct Case {
    const char* name;
    std::string prepared_for;
    int prepared_at, sealed_at;
  };
  const Case cases[] = {
      {"another passphrase", "quit Pass", 10, 10},
      {"another work factor", "quit pass", 10, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pin has to come before start, which prepares the wrap at the factor then in force. The
    // second pin moves only the sealing, so in the last case a wrap made at 10 meets a file that
    // needs 11.
    pin_scrypt_work_factor(c.prepared_at);
    SealAhead stale;
    stale.start(AtRestKey{PassphraseKey{Secret(c.prepared_for)}});
    pin_scrypt_work_factor(c.sealed_at);
    const auto file = seal("plain", key, &stale);
    EXPECT_EQ(stale.used(), 0);
    // The file has to name the factor in force at sealing, which shows that the stale wrap did not
    // leak into it.
    EXPECT_TRUE(scrypt_stanza(file).ends_with(" " + std::to_string(c.sealed_at))) << scrypt_stanza(file);
    EXPECT_EQ(decrypt_with_passphrase(file, "quit pass").value().view(), "plain");
  }
  // The last case leaves the pin at 11, and it outlives this test.
  pin_scrypt_work_factor(10);
}

TEST(SealAhead, NothingStartedOrAnIdentityKeySealsAsBefore) {
  pin_scrypt_work_factor(10);
  const AtRestKey pass{PassphraseKey{Secret("quit pass")}};
  SealAhead idle;
  EXPECT_EQ(decrypt_with_passphrase(seal("a", pass, &idle), "quit pass").value().view(), "a");
  EXPECT_EQ(idle.used(), 0);

  const AtRestKey identity{IdentityKey{age::generate_identity().value()}};
  SealAhead for_identity;
  for_identity.start(identity);
  // An identity needs no scrypt, so start prepares nothing for it and sealing goes the usual way.
  EXPECT_FALSE(for_identity.take("", 10).has_value());
  EXPECT_EQ(decrypt(seal("b", identity, &for_identity), identity).value().view(), "b");
}

// Resolves a key with core dumps on and answers whether they are off afterwards.
bool dumps_off_once_a_key_is_held() {
  ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
  const rlimit some{RLIM_INFINITY, RLIM_INFINITY};
  ::setrlimit(RLIMIT_CORE, &some);
  // The passphrase is found first, so the null store is never needed.
  const KeySource source{[] { return std::optional<Secret>(Secret("pw")); }, nullptr, {}};
  auto key = resolve_key(source);
  rlimit core{};
  ::getrlimit(RLIMIT_CORE, &core);
  // Both limits must be zero: with only the soft one lowered, the process could raise it again up
  // to the hard one.
  return key.ok() && ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 && core.rlim_cur == 0 && core.rlim_max == 0;
}

TEST(AtRestKey, HoldingAKeyKeepsItOutOfCoreDumps) {
  // Runs in a child process: the switches last for the rest of the process.
  EXPECT_EXIT(std::exit(dumps_off_once_a_key_is_held() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(AtRestKey, CapturedPassphraseLeavesTheEnvironment) {
  // Runs in a child process: it changes the process environment and a set-once slot.
  EXPECT_EXIT(
      {
        ::setenv("VEK_ENCRYPTION_PASSPHRASE", "hunter2", 1);
        capture_passphrase_from_environment();
        const bool gone = std::getenv("VEK_ENCRYPTION_PASSPHRASE") == nullptr;
        auto p = passphrase_from_environment(testing::fake_env({}));
        std::exit(gone && p && p->view() == "hunter2" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vek::data::at_rest
