// The in-app update's runs against a loopback TLS service and packages signed by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/flows/update/update.h"
#include "data/net/host_budget.h"
#include "data/sha256.h"
#include "data/tests/fake_http_server.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"
#include "data/tests/update_package.h"
#include "data/update/self_update.h"
#include "log/log.h"

namespace vek::app::update_flow {
namespace {

namespace fs = std::filesystem;
using Phase = state::UpdateProgress::Phase;

// Runs the in-app update from manifest to replaced folder, against a TLS loopback server and an
// install folder in a temporary directory. offer builds, signs and packs a 0.4.0 folder, serves it
// at /pkg and publishes a manifest with its true size and digest; calling manifest afterwards
// makes the two disagree. Tests then start update_task or run_update on the shared `ctx` and check
// the phase left in the mailbox and the files on disk. A last test covers how file names are
// quoted in messages.
struct UpdateRun : data::store_testing::StoreFixture {
  data::testing::FakeHttpServer server{data::testing::FakeHttpServer::Tls::On};
  data::testing::TempDir home;
  data::testing::ReleaseKey key;
  UpdateTaskContext ctx;
  // Initialized from `home`, so it must stay declared after it.
  fs::path install = home / "opt/vek";

  void SetUp() override {
    StoreFixture::SetUp();
    // The package is staged beside the install folder instead, so the tests expect this path not
    // to exist after a run.
    ctx.staging = home / "data/updates";
    ctx.repo = std::shared_ptr<data::SqliteRepository>(repo.get(), [](data::SqliteRepository*) {});
    ctx.version = "0.3.0";
    ctx.executable = install / "bin/vek";
    // Assigns the whole environment, so the feed address, certificate and budgets must be set
    // after it or they would be lost.
    ctx.net = data::net::NetEnvironment::loopback(server.port());
    ctx.net.bases.release_feed = server.base();
    ctx.net.trusted_pem = server.certificate_pem();
    ctx.net.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1000, 1000});
    ctx.release_key = key.public_key();
    data::testing::write_install_folder(install, "0.3.0");
    // Sign last: the signature must match the files as written.
    data::testing::sign_install_folder(install, key);
  }

  // Serves a signed 0.4.0 package (changed by `change` before packing) under that name.
  void offer(const std::string& filename, const std::function<void(const fs::path&)>& change = nullptr,
             const std::string& version = "0.4.0") {
    const fs::path made = home / "made" / "vek";
    // One test may call offer several times; files left from an earlier package would otherwise be
    // packed again.
    fs::remove_all(home / "made");
    data::testing::write_install_folder(made, "0.4.0");
    data::testing::sign_install_folder(made, key);
    // Runs after signing, so a change to the contents is not covered by the signature unless the
    // callback signs again.
    if (change) change(made);
    data::testing::pack(made, home / "made.tar.gz");
    const std::string bytes = data::testing::file_bytes(home / "made.tar.gz");
    server.on("/pkg", data::testing::answer_text(bytes));
    // `version` changes only the manifest; the packed folder still says 0.4.0.
    manifest(version, filename, bytes.size(), data::sha256_hex(bytes));
  }
  void manifest(const std::string& version, const std::string& filename, uint64_t size,
                const std::string& sha) {
    std::string body = "{\"version\":\"" + version + "\",\"url\":\"" + server.url("/pkg") +
                       "\",\"size\":" + std::to_string(size) + ",\"sha256\":\"" + sha + "\",\"filename\":";
    std::string name = "\"";
    // Only backslashes are escaped for JSON, so `a\b` is sent as `a\\b`. A name with a double
    // quote would break the manifest.
    for (char c : filename) name += c == '\\' ? std::string("\\\\") : std::string(1, c);
    server.on("/api/update", data::testing::answer_text(body + name + "\"}"));
  }
  std::optional<state::UpdateProgress> last_phase() {
    std::lock_guard lock(ctx.mailbox.ui->mu);
    return ctx.mailbox.ui->value.update_state.take();
  }
};

TEST_F(UpdateRun, EachFailureEndsTheRunWithItsMessage) {
  struct Case {
    std::string name;
    std::function<void(UpdateRun&)> arrange;
    // Compared as a prefix, so it may stop before text that varies, such as the byte count after
    // "got ".
    std::string want;
  };
  const std::vector<Case> cases = {
      {"no install folder", [](UpdateRun& r) { r.ctx.executable = "/usr/bin/vek"; },
       std::string(data::self_update::kNotInstalled)},
      {"no package",
       [](UpdateRun& r) {
         // A 503 means that no package is available; the 500 in the next case is reported as a
         // transport error.
         r.server.on("/api/update", data::testing::FakeAnswer{503, {}, "", "text/plain"});
       },
       "No in-app update package is available yet."},
      {"service error",
       [](UpdateRun& r) {
         r.server.on("/api/update", data::testing::FakeAnswer{500, {}, "", "text/plain"});
       },
       "Update check failed: update transport error: manifest HTTP 500"},
      {"not newer", [](UpdateRun& r) { r.offer("p.tar.gz", nullptr, "0.3.0"); },
       "The update service offered 0.3.0, which is not newer than this build."},
      {"parent name", [](UpdateRun& r) { r.offer("../evil.tar.gz"); },
       "The update service returned an unusable file name (\"../evil.tar.gz\")."},
      {"nested name", [](UpdateRun& r) { r.offer("a/b"); },
       "The update service returned an unusable file name (\"a/b\")."},
      {"backslash", [](UpdateRun& r) { r.offer("a\\b"); },
       "The update service returned an unusable file name (\"a\\\\b\")."},
      {"dot", [](UpdateRun& r) { r.offer("."); },
       "The update service returned an unusable file name (\".\")."},
      {"empty name", [](UpdateRun& r) { r.offer(""); },
       "The update service returned an unusable file name (\"\")."},
      {"digest mismatch",
       [](UpdateRun& r) {
         r.offer("p.tar.gz");
         // The size is right, so the download completes and only the digest check can fail.
         r.manifest("0.4.0", "p.tar.gz", data::testing::file_bytes(r.home / "made.tar.gz").size(),
                    std::string(64, '0'));
       },
       "The downloaded update failed integrity verification."},
      {"surplus",
       [](UpdateRun& r) {
         r.offer("p.tar.gz");
         // The package is longer than the 10 bytes announced, so the run stops on size and never
         // reports the wrong digest.
         r.manifest("0.4.0", "p.tar.gz", 10, std::string(64, '0'));
       },
       "Download failed: update transport error: size exceeded: got "},
      {"bad signature",
       [](UpdateRun& r) {
         r.offer("p.tar.gz", [](const fs::path& made) {
           // The folder is signed correctly but with a key other than the one in `ctx`, so size
           // and digest pass and the signature check fails.
           data::testing::ReleaseKey other;
           data::testing::sign_install_folder(made, other);
         });
       },
       "code signature invalid: MANIFEST.sig does not verify"},
      {"no release key",
       [](UpdateRun& r) {
         r.offer("p.tar.gz");
         // A build without a key refuses the package rather than skipping the signature check.
         r.ctx.release_key.reset();
       },
       "code signature invalid: this build has no release signing key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so undo what an earlier one did to the executable path and key
    // before arranging the next.
    ctx.executable = install / "bin/vek";
    ctx.release_key = key.public_key();
    c.arrange(*this);
    // Starts true, as for a run under way; update_task must clear it on failure too.
    std::atomic<bool> in_progress{true};
    update_task(ctx, in_progress);
    EXPECT_FALSE(in_progress.load());
    auto phase = last_phase();
    ASSERT_TRUE(phase);
    EXPECT_EQ(phase->phase, Phase::Failed);
    EXPECT_EQ(phase->message.rfind(c.want, 0), 0u) << phase->message;
    // A failed run leaves neither staging place behind and the installed version unchanged.
    EXPECT_FALSE(fs::exists(ctx.staging));
    EXPECT_FALSE(fs::exists(data::self_update::staging_beside(install)));
    EXPECT_EQ(data::testing::file_bytes(install / "VERSION"), "0.3.0\n");
  }
}

TEST_F(UpdateRun, ASignedNewerPackageReplacesTheInstallFolder) {
  // A leading dot is allowed in a file name; only names such as "." itself are refused.
  offer(".update.tar.gz");
  auto ran = run_update(ctx);
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_EQ(*ran, install);
  auto phase = last_phase();
  ASSERT_TRUE(phase);
  EXPECT_EQ(phase->phase, Phase::Ready);
  EXPECT_EQ(phase->bundle_path, install.string());
  EXPECT_EQ(data::testing::file_bytes(install / "VERSION"), "0.4.0\n");
  EXPECT_FALSE(fs::exists(ctx.staging)) << "nothing staged in the data folder";
  for (const auto& e : fs::directory_iterator(install.parent_path()))
    EXPECT_EQ(e.path().filename(), "vek");  // no backup and no staging folder left
  EXPECT_EQ(lines("SELECT action, detail FROM audit_log"),
            std::vector<std::string>{"custom:update_staged|Vek 0.4.0 staged over 0.3.0"});
  const auto posts = server.requests();
  // At least two requests: the manifest, asked for first by POST, then the package.
  ASSERT_GE(posts.size(), 2u);
  EXPECT_EQ(posts[0].method, "POST");
  EXPECT_EQ(posts[0].body, "{}");

  // Without an audit log the run still ends ready, with a warning.
  fs::remove_all(install);
  data::testing::write_install_folder(install, "0.3.0");
  data::testing::sign_install_folder(install, key);
  // Makes the audit write fail. That costs only a logged warning, and the run still ends in Ready.
  exec("DROP TABLE audit_log");
  log::Capture cap;
  offer("p.tar.gz");
  ASSERT_TRUE(run_update(ctx).ok());
  EXPECT_EQ(cap.count("failed to audit staged update: "), 1u);
  EXPECT_EQ(last_phase()->phase, Phase::Ready);
}

// The package is staged beside the install folder, so an install folder on another file
// system than the data folder is updated by a rename all the same.
TEST_F(UpdateRun, AFolderOnAnotherFileSystemThanTheDataIsUpdated) {
  data::testing::TempDir other("/dev/shm");
  struct stat a {
  }, b{};
  // Differing st_dev values prove two file systems. Without them a rename from the data folder
  // would succeed too and the test would show nothing, so it is skipped.
  if (::stat(other.path().c_str(), &a) != 0 || ::stat(home.path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system here";
  install = other / "vek";
  // The run finds the install folder from the executable's path, so this must move along with
  // `install`.
  ctx.executable = install / "bin/vek";
  data::testing::write_install_folder(install, "0.3.0");
  data::testing::sign_install_folder(install, key);
  offer("p.tar.gz");
  auto ran = run_update(ctx);
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_EQ(data::testing::file_bytes(install / "VERSION"), "0.4.0\n");
  EXPECT_FALSE(fs::exists(data::self_update::staging_beside(install)));
  EXPECT_FALSE(fs::exists(ctx.staging)) << "nothing staged in the data folder";
}

// The folder reached through a link inside itself: once it has moved aside, neither the new
// folder nor the old one can be put at that path, and the failure says where the old one is.
TEST_F(UpdateRun, AFailedRestoreEndsTheRunWithWhereThePreviousFolderIs) {
  // `up` points to the parent, so install/up/vek is the install folder itself. Renaming it to
  // vek.old-<pid> takes `up` away with it, and every later path through `up` fails with "No such
  // file or directory".
  fs::create_directory_symlink(install.parent_path(), install / "up");
  ctx.executable = install / "up/vek/bin/vek";
  offer("p.tar.gz");
  std::atomic<bool> in_progress{true};
  update_task(ctx, in_progress);
  auto phase = last_phase();
  ASSERT_TRUE(phase);
  EXPECT_EQ(phase->phase, Phase::Failed);
  EXPECT_EQ(phase->message,
            "cannot install new bundle: No such file or directory; restoring the previous "
            "bundle also failed (No such file or directory); the previous version remains at " +
                (install / "up").string() + "/vek.old-" + std::to_string(::getpid()));
  EXPECT_FALSE(fs::exists(ctx.staging));
  // Read through the real parent, as `up` has moved with the folder. The process id matches
  // because the update runs inside the test process.
  EXPECT_EQ(data::testing::file_bytes(install.parent_path() / ("vek.old-" + std::to_string(::getpid())) /
                                      "VERSION"),
            "0.3.0\n");
}

TEST(UpdateQuoting, WritesTheNameAsAQuotedLiteral) {
  EXPECT_EQ(quoted_literal("plain.tar.gz"), "\"plain.tar.gz\"");
  EXPECT_EQ(quoted_literal("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // The explicit length of 6 keeps the bytes after the embedded zero, where a plain C string would
  // end.
  EXPECT_EQ(quoted_literal(std::string("a\0b\t\n\r", 6)), "\"a\\0b\\t\\n\\r\"");
  // A control character without a short escape is written as its hex code in braces; the next line
  // shows that apostrophes and accented letters stay as they are.
  EXPECT_EQ(quoted_literal("\x1b"), "\"\\u{1b}\"");
  EXPECT_EQ(quoted_literal("it's é"), "\"it's é\"");
}

}  // namespace
}  // namespace vek::app::update_flow
