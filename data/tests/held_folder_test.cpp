// The data folder reached through the descriptor a run holds: what goes through it follows the
// folder when it is moved, and nothing reaches the folder put at its path.
#include "data/held_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "data/sql.h"
#include "data/tests/temp_dir.h"
#include "data/unique_fd.h"

namespace vek::data::held_folder {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::shared_ptr<const HeldFolder> hold_at(const fs::path& dir) {
  const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_TRUE(fd.is_open());
  auto held = HeldFolder::open(fd.get(), dir);
  EXPECT_TRUE(held.ok()) << held.error().fmt();
  return held ? *held : nullptr;
}

// A data folder held at its path, and where a test moves it.
struct HeldBed : ::testing::Test {
  TempDir tmp;
  fs::path named = tmp / "data";
  fs::path moved = tmp / "moved";
  std::shared_ptr<const HeldFolder> held;
  void SetUp() override {
    fs::create_directory(named);
    held = hold_at(named);
    ASSERT_NE(held, nullptr);
  }
  // Moved away, another folder put at its path.
  void move_away() {
    fs::rename(named, moved);
    fs::create_directory(named);
  }
};

TEST_F(HeldBed, PathsThroughItFollowTheFolderAndShowWhereItIs) {
  ASSERT_TRUE(through_held(held->root().native())) << held->root();
  EXPECT_TRUE(held->at_its_path());

  move_away();
  EXPECT_FALSE(held->at_its_path());
  EXPECT_EQ(held->where_now(), moved);
  testing::write_bytes(held->root() / "written.txt", "after the move");
  EXPECT_TRUE(fs::exists(moved / "written.txt"));
  EXPECT_TRUE(fs::is_empty(named));
  // What a person reads names the place, inside any text.
  EXPECT_EQ(shown(held->root() / "vek.db"), (moved / "vek.db").string());
  EXPECT_EQ(text_as_shown("cannot write " + (held->root() / "a").string() + ": full"),
            "cannot write " + (moved / "a").string() + ": full");
  EXPECT_EQ(text_as_shown("/proc/self/fd/x and /tmp/y"), "/proc/self/fd/x and /tmp/y");
  // Kept as it is: resolved, it would name the place of this moment.
  EXPECT_EQ(resolved(held->root() / "notes"), held->root() / "notes");

  fs::remove(named);
  fs::rename(moved, named);
  EXPECT_TRUE(held->at_its_path());
  // One descriptor per folder for the process, whoever holds it again.
  EXPECT_EQ(hold_at(named)->root(), held->root());
}

// Something removed the folder: a text still names a path a person can look for, the one
// the folder was held at, never the descriptor's.
TEST_F(HeldBed, AFolderRemovedIsShownWhereItWasHeld) {
  fs::remove_all(named);
  EXPECT_EQ(held->where_now(), std::nullopt);
  EXPECT_EQ(shown(held->root() / "agent" / "agent.sock"), (named / "agent" / "agent.sock").string());
  EXPECT_EQ(text_as_shown("The agent socket " + (held->root() / "agent").string() + " was removed"),
            "The agent socket " + (named / "agent").string() + " was removed");
}

// SQLite takes a path through a held folder as it is given: resolved at the open, its log
// would be removed at the last close under the folder's old path, in the folder put there
// since, where another database's log may be.
TEST_F(HeldBed, TheDatabaseAndItsLogStayInTheHeldFolder) {
  {
    auto c = sql::Connection::open((held->root() / "vek.db").string(), sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(c.ok()) << c.error().message;
    ASSERT_TRUE(
        c->execute_batch("PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES (1);").ok());
    move_away();
    testing::write_bytes(named / "vek.db-wal", "another database's log");
    ASSERT_TRUE(c->execute_batch("INSERT INTO t VALUES (2);").ok());
    auto other = sql::Connection::open((held->root() / "vek.db").string(), sql::OpenMode::ReadWrite);
    ASSERT_TRUE(other.ok()) << other.error().message;
    ASSERT_TRUE(other->execute_batch("INSERT INTO t VALUES (3);").ok());
  }
  EXPECT_EQ(testing::read_text(named / "vek.db-wal"), "another database's log");
  EXPECT_FALSE(fs::exists(named / "vek.db"));
  EXPECT_FALSE(fs::exists(moved / "vek.db-wal")) << "the last close folds and removes its own log";
  auto c = sql::Connection::open((moved / "vek.db").string(), sql::OpenMode::ReadOnly);
  ASSERT_TRUE(c.ok());
  auto row = c->query_row("SELECT COUNT(*) FROM t");
  ASSERT_TRUE(row.ok() && row->has_value());
  EXPECT_EQ(*(*row)->at(0).integer(), 3);
}

}  // namespace
}  // namespace vek::data::held_folder
