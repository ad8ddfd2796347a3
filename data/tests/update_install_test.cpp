// The package download, the install folder's checks, its swap and the relaunch, against
// packages the tests sign themselves and a loopback TLS server.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "data/net/environment.h"
#include "data/net/host_budget.h"
#include "data/sha256.h"
#include "data/tests/fake_http_server.h"
#include "data/tests/temp_dir.h"
#include "data/tests/update_package.h"
#include "data/update/download.h"
#include "data/update/self_update.h"
#include "log/log.h"

// Install folders are built, signed with keys made for the case, spoiled in one chosen way and
// handed to the updater, whose refusals are compared by wording and kind. In the package tests the
// order is write, sign, change, pack, then extract_and_verify, so a change made after signing
// contradicts the MANIFEST unless the case signs again. Other tests take unpacked folders through
// install_bundle and relaunch, judging them by what is left on disk and by real child processes.
// The download tests share a fixture that keeps the TLS server, the network environment, the
// target file and the recorded progress posts together.
extern char** environ;  // NOLINT: handed to the short-lived child

namespace vek::data {
namespace {

namespace fs = std::filesystem;
using testing::ReleaseKey;
using update::UpdateError;
using update::UpdateManifest;

std::string text_of(const fs::path& p) { return testing::file_bytes(p); }

// The temporary stream closes at the end of the statement, so the bytes can be read back or packed
// at once. Missing parent folders are not created and a failed write is not reported, so the
// caller makes the folder first.
void write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// The kind a refusal's words belong to: the signature's, an unreadable package's, or a
// check of its contents.
self_update::BundleErrorKind kind_of(const std::string& words) {
  // Prefixes are enough here, because a detail such as a file name or a mode follows these words.
  if (words.starts_with("code signature invalid") || words.starts_with("signer mismatch"))
    return self_update::BundleErrorKind::Signature;
  // This compares the whole text, not a prefix: "tar failed: " alone is what the case with a
  // broken gzip file expects, while "tar failed: archive holds a link or special file" goes on to
  // Refused.
  if (words == "tar failed: ") return self_update::BundleErrorKind::Unreadable;
  return self_update::BundleErrorKind::Refused;
}

// One package: a folder made, signed, changed by the case, packed, then unpacked and checked.
struct Package {
  // The paths below are initialised from dir, so it has to be declared before them. The staging
  // folder is only named here, not created, which lets a test tell whether extraction made it.
  testing::TempDir dir;
  ReleaseKey key;
  fs::path folder = dir / "vek";
  fs::path archive = dir / "vek-0.4.0.tar.gz";
  fs::path staging = dir / "updates";
};

TEST(SelfUpdate, ChecksEveryPackageBeforeAnythingIsInstalled) {
  struct Case {
    std::string name;
    std::function<void(Package&)> change;  // after signing, before packing
    std::string want;                      // the start of the message; empty: accepted
    // False passes no key at all to extract_and_verify, as in a build without one.
    bool pinned = true;
    // When set, this runs in place of testing::pack and has to produce p.archive itself.
    std::function<void(Package&)> instead_of_pack = nullptr;
  };
  // Signs with the same key that is later pinned, so the signature over the new MANIFEST verifies
  // and the check under test is the one that refuses.
  const auto signed_again = [](Package& p, const std::string& signer) {
    testing::sign_install_folder(p.folder, p.key, signer);
  };
  const std::vector<Case> cases = {
      {"signed and whole", [](Package&) {}, ""},
      {"no pinned key", [](Package&) {}, "code signature invalid: this build has no release signing key",
       false},
      {"signed by another key",
       [](Package& p) {
         ReleaseKey other;
         // A genuine signature over the unchanged MANIFEST, so the key is the only thing that
         // differs.
         write(p.folder / "MANIFEST.sig", other.sign(text_of(p.folder / "MANIFEST")));
       },
       "code signature invalid: MANIFEST.sig does not verify"},
      {"one byte changed",
       [](Package& p) {
         std::string s = text_of(p.folder / "bin/vek");
         // Flips the lowest bit of the fourth byte. The length stays the same, so comparing sizes
         // would not reveal the change.
         s[3] ^= 1;
         write(p.folder / "bin/vek", s);
       },
       "code signature invalid: bin/vek does not match the manifest"},
      {"one mode changed",
       [](Package& p) { fs::permissions(p.folder / "bin/vek-mcp", fs::perms::owner_all); },
       "code signature invalid: bin/vek-mcp has mode 700, the manifest says 755"},
      {"an extra file", [](Package& p) { write(p.folder / "bin/extra", "x"); },
       "code signature invalid: bin/extra is not in the manifest"},
      {"a missing file", [](Package& p) { fs::remove(p.folder / "bin/vek-mcp"); },
       "code signature invalid: bin/vek-mcp is missing"},
      {"a link", [](Package& p) { fs::create_symlink("/etc/passwd", p.folder / "bin/link"); },
       "tar failed: archive holds a link or special file"},
      {"another signer", [&](Package& p) { signed_again(p, "signer: 00ff"); },
       "signer mismatch: expected team "},
      {"no signer line", [&](Package& p) { signed_again(p, "owner: someone"); },
       "signer mismatch: expected team "},
      {"empty VERSION",
       [&](Package& p) {
         // A version of nothing but white space counts as empty. Signing again afterwards is
         // needed, since otherwise the file would contradict the MANIFEST and the refusal would be
         // about the signature.
         write(p.folder / "VERSION", " \n");
         signed_again(p, "");
       },
       "staged bundle's version string is empty"},
      {"another VERSION",
       [&](Package& p) {
         // The version is compared as text: the line end is dropped, but the leading "v" is kept
         // and makes it differ from 0.4.0.
         write(p.folder / "VERSION", "v0.4.0\n");
         signed_again(p, "");
       },
       "staged bundle reports version `v0.4.0`, manifest promised `0.4.0`"},
      {"no folder", [](Package&) {}, "archive contained no install folder", true,
       [](Package& p) {
         write(p.dir / "loose", "x");
         testing::pack(p.dir / "loose", p.archive);
       }},
      {"a name outside", [](Package&) {}, "tar failed: archive entry escapes the staging folder: ../", true,
       [](Package& p) {
         // The command runs in src/in, so ../evil names src/evil, and -P keeps tar from stripping
         // the "../" off the stored name. Unpacked carelessly into updates, that entry would land
         // at evil directly under p.dir, which is the path the loop checks after each case.
         fs::create_directories(p.dir / "src/in");
         write(p.dir / "src/evil", "x");
         const std::string command = "/usr/bin/tar -czPf '" + p.archive.string() + "' -C '" +
                                     (p.dir / "src/in").string() + "' ../evil 2>/dev/null";
         // A failed ASSERT inside a lambda returns from the lambda only; the loop still goes on to
         // extract_and_verify.
         ASSERT_EQ(std::system(command.c_str()), 0);
       }},
      {"not an archive", [](Package&) {}, "tar failed: ", true,
       [](Package& p) { write(p.archive, "not gzip"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own temporary folder and key, so nothing left by one case can decide the
    // next.
    Package p;
    testing::write_install_folder(p.folder, "0.4.0");
    testing::sign_install_folder(p.folder, p.key);
    c.change(p);
    if (c.instead_of_pack)
      c.instead_of_pack(p);
    else
      testing::pack(p.folder, p.archive);
    auto got = self_update::extract_and_verify(p.archive, p.staging, "0.4.0",
                                               c.pinned ? std::optional(p.key.public_key()) : std::nullopt);
    // Acceptance has three visible effects: the returned path is the folder inside staging, the
    // archive is gone, and install_folder_of recognises the unpacked program's folder.
    if (c.want.empty()) {
      ASSERT_TRUE(got.ok()) << got.error().message;
      EXPECT_EQ(*got, p.staging / "vek");
      EXPECT_FALSE(fs::exists(p.archive));
      EXPECT_EQ(self_update::install_folder_of(*got / "bin" / "vek"), *got);
    } else {
      ASSERT_FALSE(got.ok());
      // rfind with position 0 can match only at the very start, so this is a prefix test; the full
      // message is printed when it fails.
      EXPECT_EQ(got.error().message.rfind(c.want, 0), 0u) << got.error().message;
      EXPECT_EQ(got.error().kind, kind_of(c.want)) << got.error().message;
    }
    EXPECT_FALSE(fs::exists(p.dir / "evil"));  // nothing landed outside the staging folder
  }
}

// A package that would fill the disk, or is not signed by the pinned key, is refused from
// its listing and its MANIFEST read out of the archive: not one member reaches the disk.
TEST(SelfUpdate, RefusesBeforeAnyMemberIsWritten) {
  struct Case {
    std::string name;
    std::function<void(Package&)> change;  // after signing, before packing
    std::string want;
    bool pinned = true;
    std::function<void(Package&)> instead_of_pack = nullptr;
  };
  // std::system returns a wait status and not an exit code, hence the two macros: the shell must
  // have ended normally and with 0.
  const auto shell = [](const std::string& command) {
    const int rc = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << command;
  };
  const std::vector<Case> cases = {
      {"files above the cap",
       [](Package& p) {
         // 300 * 1024 is 307200 bytes, above the cap of 262144, yet zeros compress to very little,
         // so the archive's own size gives no hint. Signing again lists the file in the MANIFEST
         // and leaves the cap as the reason for refusal.
         write(p.folder / "bin/zeros", std::string(300 * 1024, '\0'));
         testing::sign_install_folder(p.folder, p.key);
       },
       "update package refused: its files add up to more than 262144 bytes"},
      {"signed by another key",
       [](Package& p) {
         ReleaseKey other;
         write(p.folder / "MANIFEST.sig", other.sign(text_of(p.folder / "MANIFEST")));
       },
       "code signature invalid: MANIFEST.sig does not verify"},
      {"no signature", [](Package& p) { write(p.folder / "MANIFEST.sig", ""); },
       "code signature invalid: MANIFEST.sig does not verify"},
      {"no MANIFEST", [](Package& p) { fs::remove(p.folder / "MANIFEST"); },
       "code signature invalid: MANIFEST is missing"},
      {"another signer", [](Package& p) { testing::sign_install_folder(p.folder, p.key, "signer: 00ff"); },
       "signer mismatch: expected team "},
      {"no pinned key", [](Package&) {}, "code signature invalid: this build has no release signing key",
       false},
      {"a member listed twice", [](Package&) {}, "tar failed: archive lists vek/VERSION twice", true,
       [&](Package& p) {
         // tar can append only to an uncompressed archive, so the second vek/VERSION is added
         // first and gzip runs last. Both copies hold the same bytes, which makes the repeated
         // name itself the ground for refusal.
         const std::string tar = (p.dir / "vek.tar").string();
         shell("/usr/bin/tar -cf '" + tar + "' -C '" + p.dir.path().string() + "' vek");
         shell("/usr/bin/tar -rf '" + tar + "' -C '" + p.dir.path().string() + "' vek/VERSION");
         shell("/usr/bin/gzip -c '" + tar + "' > '" + p.archive.string() + "'");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Package p;
    testing::write_install_folder(p.folder, "0.4.0");
    testing::sign_install_folder(p.folder, p.key);
    c.change(p);
    if (c.instead_of_pack)
      c.instead_of_pack(p);
    else
      testing::pack(p.folder, p.archive);
    auto got = self_update::extract_and_verify(p.archive, p.staging, "0.4.0",
                                               c.pinned ? std::optional(p.key.public_key()) : std::nullopt,
                                               self_update::ExtractLimits{256 * 1024});
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message.rfind(c.want, 0), 0u) << got.error().message;
    EXPECT_EQ(got.error().kind, kind_of(c.want)) << got.error().message;
    // Package never creates this folder, so its absence shows that extraction stopped before
    // making it.
    EXPECT_FALSE(fs::exists(p.staging)) << "nothing written";
    EXPECT_TRUE(fs::exists(p.archive)) << "the refused package is left for the caller to remove";
  }

  // Under the cap the same package installs.
  Package p;
  // 200 * 1024 is 204800 bytes, which leaves room below 262144 for the small files. The zeros are
  // written before signing, because a file not in the MANIFEST would be refused.
  testing::write_install_folder(p.folder, "0.4.0");
  write(p.folder / "bin/zeros", std::string(200 * 1024, '\0'));
  testing::sign_install_folder(p.folder, p.key);
  testing::pack(p.folder, p.archive);
  auto got = self_update::extract_and_verify(p.archive, p.staging, "0.4.0", p.key.public_key(),
                                             self_update::ExtractLimits{256 * 1024});
  ASSERT_TRUE(got.ok()) << got.error().message;
  EXPECT_EQ(fs::file_size(*got / "bin/zeros"), 200u * 1024);
}

// The staging name is a dot, the folder's name and ".update", in the same parent, which normally
// means the same file system, as a rename requires. The second path matters because
// std::filesystem gives an empty filename for a path ending in a slash.
TEST(SelfUpdate, StagesBesideTheInstallFolder) {
  EXPECT_EQ(self_update::staging_beside("/home/me/opt/vek"), fs::path("/home/me/opt/.vek.update"));
  EXPECT_EQ(self_update::staging_beside("/home/me/opt/vek/"), fs::path("/home/me/opt/.vek.update"));
}

TEST(SelfUpdate, TheReleaseKeySettingAndTheRunningFolder) {
  EXPECT_FALSE(self_update::pinned_release_key());  // a development build updates nothing
  // 32 bytes take 43 base64 characters and one "=" of padding. The setting is accepted with or
  // without that padding, but the four characters of the short example give only 3 bytes and are
  // refused.
  const std::vector<uint8_t> raw(32, 7);
  const std::string b64 = "BwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwc";
  EXPECT_EQ(self_update::parse_release_key(b64), raw);
  EXPECT_EQ(self_update::parse_release_key(b64 + "="), raw);
  EXPECT_FALSE(self_update::parse_release_key("BwcH"));
  // The fingerprint is the SHA-256 of the raw key bytes, not of their base64 text.
  EXPECT_EQ(self_update::key_fingerprint(raw), sha256_hex(std::string(32, '\7')));

  testing::TempDir dir;
  // This folder has no MANIFEST.sig yet, so a program inside it is not taken to run from an
  // install folder.
  testing::write_install_folder(dir / "opt/vek", "0.3.0");
  EXPECT_FALSE(self_update::install_folder_of(dir / "opt/vek/bin/vek"));
  // An empty file is enough: install_folder_of looks for the file's presence and does not verify a
  // signature.
  write(dir / "opt/vek/MANIFEST.sig", "");
  EXPECT_EQ(self_update::install_folder_of(dir / "opt/vek/bin/vek"), dir / "opt/vek");
  fs::remove(dir / "opt/vek/MANIFEST.sig");
  fs::create_directory(dir / "opt/vek/MANIFEST.sig");  // a folder of that name does not count
  EXPECT_FALSE(self_update::install_folder_of(dir / "opt/vek/bin/vek"));
}

TEST(SelfUpdate, InstallsInPlaceAndPutsTheOldFolderBackWhenItCannot) {
  testing::TempDir dir;
  testing::write_install_folder(dir / "vek", "0.3.0");
  testing::write_install_folder(dir / "updates/vek", "0.4.0");
  // The first argument is the folder in use, the second the staged one, which is moved and not
  // copied: afterwards its old path is gone.
  ASSERT_TRUE(self_update::install_bundle(dir / "vek", dir / "updates/vek").ok());
  EXPECT_EQ(text_of(dir / "vek/VERSION"), "0.4.0\n");
  EXPECT_FALSE(fs::exists(dir / "updates/vek"));
  // The two entries left are vek and updates; a backup that was not removed would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);  // no backup

  // The staged folder was used up by the first call, so this one moves the installed folder aside,
  // finds nothing to put in its place and moves it back. The error's path is the install path, not
  // the missing source.
  auto gone = self_update::install_bundle(dir / "vek", dir / "updates/vek");
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().message, "cannot install new bundle: No such file or directory");
  EXPECT_EQ(gone.error().kind, self_update::BundleErrorKind::FileSystem);
  EXPECT_EQ(gone.error().path, dir / "vek");
  EXPECT_EQ(gone.error().os_error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(text_of(dir / "vek/VERSION"), "0.4.0\n");  // restored

  // Here the first move already fails, so there is nothing to restore and the error names the
  // folder that could not be moved.
  auto missing = self_update::install_bundle(dir / "nothing", dir / "vek");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "cannot move old bundle: No such file or directory");
  EXPECT_EQ(missing.error().path, dir / "nothing");
  // The last component is "..", which is no usable name for a folder. The refusal comes before any
  // move, as the check below confirms.
  EXPECT_EQ(self_update::install_bundle(dir / "vek/..", dir / "vek").error().message,
            "bundle path has no name");
  EXPECT_TRUE(fs::exists(dir / "vek/VERSION"));
}

// Root passes every permission check, so the restore is made to fail by the path itself: the
// folder's parent is reached through a link inside the folder, which resolves no more once
// the folder has moved aside, and neither the new folder nor the old one can go back there.
TEST(SelfUpdate, AFailedRestoreNamesWhereThePreviousFolderIs) {
  testing::TempDir dir;
  testing::write_install_folder(dir / "vek", "0.3.0");
  testing::write_install_folder(dir / "updates/vek", "0.4.0");
  // The link leads from inside vek back to its parent, so vek/up/vek is vek itself. The first
  // rename still resolves the link and works; after it there is no vek to pass through, and both
  // later renames end with "No such file or directory".
  fs::create_directory_symlink(dir.path(), dir / "vek/up");
  const fs::path current = dir / "vek/up/vek";
  // The backup takes the folder's name, ".old-" and this process's id, and stands beside the
  // folder as current spells it, link included.
  const std::string backup = (dir / "vek/up").string() + "/vek.old-" + std::to_string(::getpid());

  auto failed = self_update::install_bundle(current, dir / "updates/vek");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message,
            "cannot install new bundle: No such file or directory; restoring the previous bundle also failed "
            "(No such file or directory); the previous version remains at " +
                backup);
  EXPECT_EQ(failed.error().path, fs::path(backup));
  EXPECT_FALSE(fs::exists(dir / "vek"));  // nothing at the path
  // The same backup under its direct path, which does not pass through the link.
  EXPECT_EQ(text_of(dir / ("vek.old-" + std::to_string(::getpid())) / "VERSION"), "0.3.0\n");
  EXPECT_EQ(text_of(dir / "updates/vek/VERSION"), "0.4.0\n");  // the staged folder is kept
}

// Starts a real process that ends after 0.2 seconds and returns its id. The caller must reap it
// with waitpid, since an ended child keeps its id until then. posix_spawn returns the error number
// itself, so 0 means success.
pid_t short_lived_child() {
  const char* argv[] = {"/bin/sleep", "0.2", nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  return pid;
}

TEST(SelfUpdate, TheRelauncherWaitsForTheProcessThenStartsTheNewProgramOnce) {
  // The second name holds spaces, both kinds of quotes, a variable and backticks. A shell would
  // alter each of these if the path were pasted into a command unquoted.
  for (const std::string name : {"vek", "in \"st\" $HOME 'x' `y`"}) {
    SCOPED_TRACE(name);
    testing::TempDir dir;
    const fs::path install = dir / name;
    testing::write_install_folder(install, "0.4.0");
    const pid_t child = short_lived_child();
    int quits = 0;
    // The braces give the shell to run and the process to wait for. The call returns the shell's
    // id while that shell is still waiting, and the quit callback has already run by then.
    auto shell = self_update::relaunch(install, [&] { ++quits; }, {"/bin/sh", child});
    ASSERT_TRUE(shell);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(fs::exists(dir / "launched"));  // still waiting: the child runs or is unreaped
    int status = 0;
    // The child is reaped before the shell is waited for. In the opposite order the child's id
    // would stay in use and the wait for the shell could block.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(waitpid(*shell, &status, 0), *shell);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The recorded path has to match character for character, which shows that the awkward name
    // reached the program unaltered.
    EXPECT_EQ(text_of(dir / "launched"), "launched " + (install / "bin" / "vek").string() + "\n");
  }

  log::Capture cap;
  int quits = 0;
  // When the shell cannot be started, no id comes back and the quit callback is not called, so the
  // running program stays up instead of leaving the user with nothing.
  EXPECT_FALSE(self_update::relaunch("/opt/vek", [&] { ++quits; }, {"/nonexistent/sh", 0}));
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(cap.count("failed to spawn relauncher, not quitting: No such file or directory"), 1u);
}

// Members are initialised in the order they are declared, and env reads the server's port and
// certificate, so server has to stay first.
struct Download : ::testing::Test {
  testing::FakeHttpServer server{testing::FakeHttpServer::Tls::On};
  net::NetEnvironment env = environment(SystemClock::shared());

  // Trusts the test server's own certificate, without which the TLS handshake would fail, and
  // makes new HostBudgets on each call. The clock is a parameter so that a test can put in one it
  // moves by hand.
  net::NetEnvironment environment(std::shared_ptr<const Clock> clock) {
    net::NetEnvironment e = net::NetEnvironment::loopback(server.port(), std::move(clock));
    e.trusted_pem = server.certificate_pem();
    e.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1000, 1000});
    return e;
  }
  testing::TempDir dir;
  fs::path file = dir / "package.tar.gz";
  // Every progress call is appended as bytes done and bytes expected. Nothing empties the list
  // between downloads, so a test that counts posts twice clears it itself.
  std::vector<std::pair<uint64_t, uint64_t>> posts;

  // Each download within a test writes to the same file.
  vek::Result<vek::Unit, UpdateError> get(const UpdateManifest& m) {
    return update::download_package(m, file, env.allowlist, env, [this](uint64_t done, uint64_t total) {
      posts.emplace_back(done, total);
    });
  }
  // Registers the body at the path and returns a manifest that fits it, unless a digest is given,
  // which is used as it stands even when wrong. Manifests built ahead of their downloads need
  // paths of their own, or a later body would take the place of an earlier one.
  UpdateManifest serving(const std::string& body, std::optional<std::string> digest = std::nullopt,
                         const std::string& path = "/p.tar.gz") {
    server.on(path, testing::answer_text(body));
    return {"0.4.0", server.url(path), body.size(), digest ? digest : sha256_hex(body), "p.tar.gz"};
  }
};

TEST_F(Download, StreamsTheBodyCheckingSizeAndDigest) {
  // The body is 307200 bytes and yields two posts: one once at least kProgressStep bytes have
  // arrived, and a final one with both numbers at 307200.
  const std::string body(300 * 1024, 'v');
  ASSERT_TRUE(get(serving(body)).ok());
  EXPECT_EQ(text_of(file), body);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_GE(posts[0].first, update::kProgressStep);
  EXPECT_EQ(posts[1], std::make_pair(uint64_t{body.size()}, uint64_t{body.size()}));

  posts.clear();
  // An empty package is valid when size and digest agree, and it causes no progress post.
  ASSERT_TRUE(get(serving("", sha256_hex(""))).ok());
  EXPECT_TRUE(posts.empty());
  std::string upper = sha256_hex("abc");
  // The cast to unsigned char is needed because std::toupper is undefined for negative values. The
  // loop gives an upper-case digest, which must be accepted like a lower-case one.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_TRUE(get(serving("abc", upper)).ok());

  struct Case {
    std::string name;
    UpdateManifest manifest;
    std::string want;
  };
  const std::string origin = server.base();
  // The server sends 6 bytes where the manifest now allows 3, and for the next manifest 3 where it
  // promises 10. Both digests still fit the served bodies, so only the size can cause the refusal.
  UpdateManifest surplus = serving("abcdef", std::nullopt, "/surplus.tar.gz");
  surplus.size = 3;
  UpdateManifest shorter = serving("abc", std::nullopt, "/short.tar.gz");
  shorter.size = 10;
  // The digest with spaces around it is right apart from them, which shows that it is not trimmed
  // before the comparison.
  const std::vector<Case> cases = {
      {"digest with spaces", serving("abc", " " + sha256_hex("abc") + " ", "/spaces.tar.gz"),
       "update digest mismatch"},
      {"another digest", serving("abc", sha256_hex("abd"), "/other.tar.gz"), "update digest mismatch"},
      {"surplus", surplus, "update transport error: size exceeded: got 6, expected 3"},
      {"short", shorter, "update transport error: size mismatch: got 3, expected 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = get(c.manifest);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().fmt(), c.want);
  }
}

TEST_F(Download, RefusesBeforeSendingAndNeverFollowsARedirect) {
  UpdateManifest m = serving("abc");
  // Taken before the refusals and compared after the loop, so a single request sent by any of them
  // would show.
  const size_t before = server.request_count();
  struct Case {
    std::string name;
    UpdateManifest manifest;
    std::string want;
  };
  UpdateManifest no_digest = m;
  // The digest is removed by hand because serving fills one in whenever none is given.
  no_digest.sha256.reset();
  UpdateManifest plain = m;
  plain.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/p.tar.gz";
  UpdateManifest upper = m;
  // The scheme is compared as written, so capitals are refused although the address is otherwise
  // the one that works.
  upper.url = "HTTPS://127.0.0.1:" + std::to_string(server.port()) + "/p.tar.gz";
  UpdateManifest unlisted = m;
  unlisted.url = "https://localhost:" + std::to_string(server.port()) + "/p.tar.gz";
  UpdateManifest no_scheme = m;
  no_scheme.url = "127.0.0.1/p.tar.gz";
  for (const Case& c : std::vector<Case>{
           {"no digest", no_digest, "update manifest has no sha256 digest"},
           {"plain http", plain,
            "update transport error: asset url rejected: https required, got http://127.0.0.1:" +
                std::to_string(server.port())},
           {"upper-case scheme", upper,
            "update transport error: asset url rejected: https required, got HTTPS://"},
           {"unlisted host", unlisted,
            "update transport error: asset host rejected: host not in network allowlist: localhost"},
           {"no scheme", no_scheme, "update transport error: malformed asset url"},
       }) {
    SCOPED_TRACE(c.name);
    auto got = get(c.manifest);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().fmt().rfind(c.want, 0), 0u) << got.error().fmt();
  }
  EXPECT_EQ(server.request_count(), before);

  // The target still serves a body that fits the manifest, so following the redirect would
  // succeed. The failure and the last path requested show together that it was not followed.
  server.on("/moved.tar.gz", testing::answer_redirect(server.url("/p.tar.gz"), 301));
  m.url = server.url("/moved.tar.gz");
  auto moved = get(m);
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().fmt(), "update transport error: asset HTTP 301 Moved Permanently");
  EXPECT_EQ(server.requests().back().path, "/moved.tar.gz");

  // Size and digest in m still describe "abc", so the address without a path is the only thing
  // tried here.
  m.url = server.base();
  server.on("/", testing::answer_text("abc"));
  EXPECT_TRUE(get(m).ok());  // a URL without a path asks for "/"
}

TEST_F(Download, AStallEndsTheDownloadAfterAMinuteWithoutData) {
  auto clock = std::make_shared<ManualClock>();
  // The environment has to be replaced before get runs, since get hands env to the download, and
  // the idle time must be measured on the clock moved below.
  env = environment(clock);
  testing::FakeAnswer held = testing::answer_text("abc");
  held.delay = std::chrono::minutes(10);
  server.on("/p.tar.gz", held);
  UpdateManifest m{"0.4.0", server.url("/p.tar.gz"), 3, sha256_hex("abc"), "p.tar.gz"};
  // get blocks this thread until the download ends, so another one moves the clock. It waits for
  // the request first: time advanced before the download began waiting might not count as idle
  // time, and the stall might never be noticed.
  std::thread mover([&] {
    ASSERT_TRUE(server.wait_for_requests(1));
    clock->advance(update::kDownloadIdleLimit);
  });
  auto got = get(m);
  // The join comes before the assertions because a failed ASSERT returns at once, and destroying a
  // thread that is still joinable ends the whole program.
  mover.join();
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().fmt(), "update transport error: download interrupted: no data received for 60 s");
}

}  // namespace
}  // namespace vek::data
