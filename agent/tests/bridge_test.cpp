// The pieces the supervisor is built from: the agent folder, the read-only pool on a real
// database and the capability check.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "agent/bridge/agent_dir.h"
#include "agent/bridge/supervisor.h"
#include "agent/capabilities.h"
#include "data/db/db.h"
#include "data/repo/repository.h"
#include "data/sql.h"
#include "data/tests/temp_dir.h"

namespace vek::agent::testing {
namespace {

namespace fs = std::filesystem;
using vek::data::testing::TempDir;

// Uses lstat, so a link would report its own mode and not that of its target. The mask keeps the
// setuid, setgid and sticky bits, so an exact match with 0700 also rules those out.
mode_t perms_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(AgentDir, IsMadeWithItsParentsAndLeftOwnerOnly) {
  TempDir t;
  // Neither "data" nor "agent" exists yet, so preparing the folder has to create both levels.
  const auto paths = bridge::agent_paths(t / "data");
  EXPECT_EQ(paths.socket, t / "data" / "agent" / "agent.sock");
  EXPECT_EQ(paths.database, t / "data" / "vek.db");
  ASSERT_TRUE(bridge::prepare_agent_dir(paths.folder).ok());
  EXPECT_EQ(perms_of(paths.folder), 0700u);
  EXPECT_TRUE(bridge::check_agent_dir(paths.folder).ok());

  // A folder left open by an earlier run is closed again.
  fs::permissions(paths.folder, fs::perms(0755));
  // The check only reports the wrong mode; it takes another prepare call to put it right.
  EXPECT_FALSE(bridge::check_agent_dir(paths.folder).ok());
  ASSERT_TRUE(bridge::prepare_agent_dir(paths.folder).ok());
  EXPECT_EQ(perms_of(paths.folder), 0700u);
}

TEST(AgentDir, ALinkOrAFileIsRefusedAndLeftAsItWas) {
  TempDir t;
  fs::create_directory(t / "elsewhere");
  // Set explicitly so the umask plays no part. If prepare followed the link, this mode would turn
  // into 0700 and the check below would show it.
  fs::permissions(t / "elsewhere", fs::perms(0755));
  fs::create_directory_symlink(t / "elsewhere", t / "agent");
  auto linked = bridge::prepare_agent_dir(t / "agent");
  ASSERT_FALSE(linked.ok());
  EXPECT_EQ(linked.error().message, "agent folder " + (t / "agent").string() + " is not a real directory");
  EXPECT_EQ(perms_of(t / "elsewhere"), 0755u);

  vek::data::testing::write_bytes(t / "file", "x");
  EXPECT_FALSE(bridge::prepare_agent_dir(t / "file").ok());
  // Here the parent is a regular file, so the folder cannot be created beneath it.
  EXPECT_FALSE(bridge::prepare_agent_dir(t / "file" / "agent").ok());
}

TEST(ReadOnlyPool, NeverCreatesTheFile) {
  TempDir t;
  auto pool = bridge::open_read_only_pool(t / "vek.db");
  ASSERT_FALSE(pool.ok());
  EXPECT_NE(pool.error().fmt().find("unable to open database file"), std::string::npos) << pool.error().fmt();
  EXPECT_FALSE(fs::exists(t / "vek.db"));
}

TEST(ReadOnlyPool, ReadsButNeverWritesAndWaitsForLocks) {
  TempDir t;
  {
    // A read-only pool cannot create the database, so a read-write open makes it first, with its
    // settings table, and is closed before the pool opens.
    auto rw = vek::data::db::open(t / "vek.db", vek::data::sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(rw.ok()) << rw.error().fmt();
    (*rw)->close();
  }
  auto pool = bridge::open_read_only_pool(t / "vek.db");
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  EXPECT_EQ((*pool)->options().max_connections, 2u);
  auto conn = (*pool)->acquire();
  ASSERT_TRUE(conn.ok());
  // SQLite keeps this setting per connection and in milliseconds, so it is asked of a pooled
  // connection; 5000 means waiting up to five seconds for a lock.
  auto timeout = (*conn)->query_row("PRAGMA busy_timeout");
  ASSERT_TRUE(timeout.ok() && *timeout);
  EXPECT_EQ(*(**timeout).at(0).integer(), 5000);
  // Shows that the table exists and the connection works, so the failed insert below comes from
  // read-only mode alone.
  auto count = (*conn)->query_row("SELECT COUNT(*) FROM settings");
  EXPECT_TRUE(count.ok());
  auto write = (*conn)->execute("INSERT INTO settings (key, value) VALUES ('agent.test', 'x')");
  ASSERT_FALSE(write.ok());
  EXPECT_NE(write.error().message.find("readonly"), std::string::npos) << write.error().message;
}

TEST(Capabilities, AToolIsRefusedUntilItsSwitchIsOn) {
  // The settings object holds the receiving end, so a set sent later through tx takes effect
  // without building it again.
  auto [tx, rx] = AgentCapabilities::make(CapabilitySet{});
  AgentSettings settings(rx);
  auto refused = settings.require_capability(Capability::Research);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(
      to_data_json(refused.error()),
      R"({"code":"capability_disabled","message":"the 'research' capability is disabled in Vek Settings -> )"
      R"(AI Agents; ask the user to enable it","retryable":false})");
  CapabilitySet caps;
  caps.set(Capability::Research, true);
  tx.send(caps);
  EXPECT_TRUE(settings.require_capability(Capability::Research).ok());
  // Switching on one capability leaves the others off.
  EXPECT_FALSE(settings.require_capability(Capability::Notes).ok());
  // Each name must parse back to the capability it came from, so a new one needs both directions.
  for (Capability c : kCapabilities) EXPECT_EQ(parse_capability(as_str(c)), c);
  EXPECT_EQ(setting_key(Capability::ReadPortfolio), "agent.cap.read_portfolio");
  EXPECT_FALSE(parse_capability("ui"));
}

}  // namespace
}  // namespace vek::agent::testing
