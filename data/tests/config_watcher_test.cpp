#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/config/readers.h"
#include "data/config/watcher.h"
#include "log/log.h"

namespace vek::data::config {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(ConfigDebouncer, OneRestartableTimer) {
  Debouncer d(200ms);
  const Clock::time_point t0{};
  EXPECT_FALSE(d.deadline());
  d.add("/c/user.toml", t0);
  d.add("/c/user.toml", t0 + 100ms);  // a second save within 100 ms
  d.add("/c/local.toml", t0 + 100ms);
  EXPECT_TRUE(d.fire(t0 + 150ms).empty());
  // Still pending after the first timeout: a still-changing report, no settled event.
  auto early = d.fire(t0 + 200ms);
  ASSERT_EQ(early.size(), 2u);
  EXPECT_TRUE(early[0].still_changing);
  EXPECT_EQ(*d.deadline(), t0 + 300ms);
  auto settled = d.fire(t0 + 300ms);
  ASSERT_EQ(settled.size(), 2u);
  EXPECT_EQ(settled[0].path, "/c/user.toml");
  EXPECT_FALSE(settled[0].still_changing);
  EXPECT_FALSE(settled[1].still_changing);
  EXPECT_FALSE(d.deadline());
  EXPECT_TRUE(d.fire(t0 + 1s).empty());
}

TEST(ConfigDebouncer, TomlNames) {
  struct Case {
    const char* path;
    bool toml;
  };
  const Case cases[] = {{"/c/user.toml", true},  {"/c/classifications.toml", true},
                        {"/c/USER.TOML", false}, {"/c/user.toml.bak", false},
                        {"/c/.toml", false},     {"/c/notes.md", false},
                        {"/c/a.b.toml", true},   {"/c/toml", false}};
  for (const Case& c : cases) EXPECT_EQ(is_toml_file_name(c.path), c.toml) << c.path;
}

class WatchedFolder : public ::testing::Test {
 protected:
  static constexpr auto kDebounce = 30ms;
  static constexpr auto kSettle = 2000ms;  // generous upper bound for a reload to arrive
  static constexpr auto kQuiet = 200ms;    // how long "no reload" is watched for

  void SetUp() override {
    char tmpl[] = "/tmp/vek-watch-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  void put(const fs::path& rel, std::string_view text) {
    std::ofstream(dir_ / rel, std::ios::binary) << text;
  }
  ConfigWatcher start(std::chrono::milliseconds debounce = kDebounce) {
    auto w = spawn_watcher(dir_, debounce);
    EXPECT_TRUE(w.ok()) << (w.ok() ? "" : w.error().fmt());
    return std::move(w).value();
  }
  fs::path dir_;
};

TEST_F(WatchedFolder, ReloadsOnTomlChangesOnly) {
  put("user.toml", "[ui]\ntheme = \"A\"\n");
  // A longer settle time keeps the two writes below in one burst on a busy machine.
  ConfigWatcher w = start(150ms);
  auto& rx = w.receiver();
  EXPECT_EQ(rx.version(), 0u);
  EXPECT_EQ(core::config::get_string(rx.borrow_and_update(), "ui.theme").value_or(""), "A");

  put("notes.md", "# hi\n");
  put("USER.TOML", "x = 1\n");
  put("user.toml.bak", "x = 1\n");
  fs::create_directory(dir_ / "keymaps");
  put("keymaps/user.toml", "bind = []\n");
  EXPECT_FALSE(rx.wait_changed(kQuiet));

  // Two files in one burst: one reload that reads both.
  put("user.toml", "[ui]\ntheme = \"B\"\n");
  put("local.toml", "[ui]\nfont_family = \"Mono\"\n");
  ASSERT_TRUE(rx.wait_changed(kSettle));
  auto layers = rx.borrow_and_update();
  EXPECT_FALSE(rx.wait_changed(kQuiet));  // no second reload follows
  EXPECT_EQ(rx.version(), 1u);
  EXPECT_EQ(core::config::get_string(layers, "ui.theme").value_or(""), "B");
  EXPECT_EQ(core::config::get_string(layers, "ui.font_family").value_or(""), "Mono");
}

TEST_F(WatchedFolder, RenameOverAndDelete) {
  put("user.toml", "v = 1\n");
  ConfigWatcher w = start();
  auto& rx = w.receiver();
  // An editor's save: write a temporary file, then rename it over the original.
  put(".user.toml.swp", "v = 2\n");
  fs::rename(dir_ / ".user.toml.swp", dir_ / "user.toml");
  ASSERT_TRUE(rx.wait_changed(kSettle));
  EXPECT_EQ(core::config::get_u64(rx.borrow_and_update(), "v").value_or(0), 2u);

  fs::remove(dir_ / "user.toml");
  ASSERT_TRUE(rx.wait_changed(kSettle));
  EXPECT_TRUE(rx.borrow_and_update().user.empty());
}

// A reload that fails keeps every layer as it was and is told once per distinct failure,
// and again after a good reload.
TEST_F(WatchedFolder, BrokenLayerKeepsLastGoodOneAndIsToldOnce) {
  put("local.toml", "v = 1\n");
  std::mutex mu;
  std::vector<std::string> told;
  auto w_or = spawn_watcher(dir_, kDebounce, [&](const DataError& e) {
    std::lock_guard lock(mu);
    told.push_back(e.fmt());
  });
  ASSERT_TRUE(w_or.ok());
  ConfigWatcher w = std::move(w_or).value();
  auto& rx = w.receiver();
  log::Capture capture;
  const auto wait_logged = [&](size_t n) {
    const auto deadline = Clock::now() + kSettle;
    while (capture.count("config reload failed: toml parse error: ") < n && Clock::now() < deadline)
      std::this_thread::yield();
    EXPECT_EQ(capture.count("config reload failed: toml parse error: "), n);
  };
  // Saved whole by a rename, as editors do: a reload never reads a half-written file.
  const auto save = [&](std::string_view text) {
    put("local.toml.part", text);
    fs::rename(dir_ / "local.toml.part", dir_ / "local.toml");
  };
  const auto told_now = [&] {
    std::lock_guard lock(mu);
    return told;
  };
  save("v = [\n");
  wait_logged(1);
  EXPECT_FALSE(rx.has_changed());
  EXPECT_EQ(core::config::get_u64(rx.borrow(), "v").value_or(0), 1u);
  ASSERT_EQ(told_now().size(), 1u);
  EXPECT_NE(told_now()[0].find("local.toml"), std::string::npos) << told_now()[0];
  EXPECT_NE(told_now()[0].find("line 1"), std::string::npos) << told_now()[0];

  save("v = [\n");  // saved again as it was: logged, not told again
  wait_logged(2);
  EXPECT_EQ(told_now().size(), 1u);
  save("v = 2\nw = [\n");  // another fault: told
  wait_logged(3);
  ASSERT_EQ(told_now().size(), 2u);
  EXPECT_NE(told_now()[1].find("line 2"), std::string::npos) << told_now()[1];

  save("v = 3\n");
  ASSERT_TRUE(rx.wait_changed(kSettle));
  EXPECT_EQ(core::config::get_u64(rx.borrow_and_update(), "v").value_or(0), 3u);
  save("v = [\n");  // the first fault again, after a good reload: told again
  wait_logged(4);
  EXPECT_EQ(told_now().size(), 3u);
}

// A file that cannot be read at the start is an empty layer, as start-up reads it, and
// fixing it is picked up; a folder that cannot be watched fails the start.
TEST_F(WatchedFolder, StartFailures) {
  put("defaults.toml", "x = [\n");
  put("user.toml", "y = 1\n");
  auto broken = spawn_watcher(dir_, kDebounce);
  ASSERT_TRUE(broken.ok()) << broken.error().fmt();
  auto& rx = broken->receiver();
  EXPECT_TRUE(rx.borrow().defaults.empty());
  EXPECT_EQ(core::config::get_u64(rx.borrow(), "y").value_or(0), 1u) << "the good layers stand";
  put("defaults.toml", "x = 2\n");
  ASSERT_TRUE(rx.wait_changed(kSettle));
  EXPECT_EQ(core::config::get_u64(rx.borrow_and_update(), "x").value_or(0), 2u);

  auto missing = spawn_watcher(dir_ / "nope", kDebounce);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().fmt().starts_with("notify error: ")) << missing.error().fmt();
}

}  // namespace
}  // namespace vek::data::config
