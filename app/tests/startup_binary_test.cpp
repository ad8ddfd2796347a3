// The real binary from start to exit, in a sandbox.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "app/tests/vek_process.h"

namespace vek::app::testing {
namespace {

namespace fs = std::filesystem;

TEST(Binary, EachRunOpensTheWindowAndLeavesOnlyTheEncryptedCopy) {
  struct Case {
    const char* what;
    RunOptions options;
    fs::path (*key_file)(const Sandbox&);  // where the key must be, if in a file
  };
  const Case cases[] = {
      {"passphrase", {.env = {{"VEK_ENCRYPTION_PASSPHRASE", "correct horse"}}}, nullptr},
      {"key file", {}, [](const Sandbox& b) { return b.platform_data_dir() / "keyring"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    for (int run = 1; run <= 2; ++run) {  // the second run restores what the first left
      SCOPED_TRACE(run);
      Outcome o = run_vek(box, c.options);
      EXPECT_EQ(o.exit, (Exit{0, 0})) << describe(o.exit) << "\n" << o.err;
      EXPECT_NE(o.err.find(kWindowShown), std::string::npos) << o.err;
      EXPECT_TRUE(fs::exists(box.data_dir() / "vek.db.age"));
      EXPECT_FALSE(fs::exists(box.data_dir() / "vek.db"));
      EXPECT_FALSE(fs::exists(box.crash_log()));
      if (c.key_file) {
        EXPECT_TRUE(fs::exists(c.key_file(box)));
      }
    }
    EXPECT_TRUE(fs::exists(box.data_dir() / "vek.db.age.bak"));
  }
}

TEST(Binary, WithoutADisplayItSaysSoAndEndsWithoutACrashRecord) {
  struct Case {
    const char* what;
    std::optional<std::string> display;
  };
  const Case cases[] = {
      {"no display variable", std::nullopt},
      {"a display nobody serves", ":987"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    Outcome o = run_vek(box, {.env = {{"QT_QPA_PLATFORM", std::nullopt}, {"DISPLAY", c.display}}});
    EXPECT_EQ(o.exit, (Exit{1, 0})) << describe(o.exit) << "\n" << o.err;
    EXPECT_NE(o.err.find("Vek needs a display to show its window"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("`make run`"), std::string::npos) << o.err;
    if (c.display) {
      EXPECT_NE(o.err.find("DISPLAY=" + *c.display + " could not be opened"), std::string::npos) << o.err;
    }
    EXPECT_EQ(o.err.find("einstall"), std::string::npos) << o.err;  // Qt's advice does not apply
    EXPECT_FALSE(fs::exists(box.crash_log()));
    // Nothing was touched before the window was needed.
    EXPECT_FALSE(fs::exists(box.data_dir()));
  }
}

TEST(Binary, TheFirstWindowFitsTheScreen) {
  struct Case {
    int screen_width, screen_height;
    std::string shown;
  };
  const Case cases[] = {
      {1024, 768, "width=1024 height=768"},
      {1920, 1080, "width=1280 height=820"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    VirtualDisplay display(c.screen_width, c.screen_height);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    Sandbox box;
    // A passphrase key: a first key file is announced by an alert that waits for the user.
    Outcome o = run_vek(box, {.env = {{"VEK_ENCRYPTION_PASSPHRASE", "correct horse"}}, .display = &display});
    EXPECT_EQ(o.exit, (Exit{0, 0})) << describe(o.exit) << "\n" << o.err;
    EXPECT_NE(o.err.find(std::string(kWindowShown) + " " + c.shown), std::string::npos) << o.err;
  }
}

// A session bus that takes connections and never says a word: the kernel queues them on the
// listening socket, nobody reads.
class SilentBus {
 public:
  explicit SilentBus(const fs::path& socket) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 64) != 0)
      ADD_FAILURE() << "no listening socket at " << socket;
    address_ = "unix:path=" + socket.string();
  }
  ~SilentBus() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentBus(const SilentBus&) = delete;
  SilentBus& operator=(const SilentBus&) = delete;
  const std::string& address() const { return address_; }

 private:
  int fd_ = -1;
  std::string address_;
};

TEST(Binary, ASilentSessionBusCostsABoundedWaitThenTheKeyFile) {
  struct Case {
    const char* what;
    bool display;  // the toolkit's own bus use (accessibility) comes with a real display
  };
  for (const Case& c : {Case{"offscreen", false}, Case{"on a display", true}}) {
    SCOPED_TRACE(c.what);
    std::optional<VirtualDisplay> display;
    if (c.display) {
      display.emplace();
      ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
    }
    Sandbox box;
    SilentBus bus(box.root() / "silent-bus");
    RunOptions options{.env = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}};
    // A first key file on a display is announced by an alert that waits for the user.
    if (c.display) options.env.push_back(kPassphrase);
    options.display = display ? &*display : nullptr;
    Outcome o = run_vek(box, options);
    EXPECT_EQ(o.exit, (Exit{0, 0})) << describe(o.exit) << "\n" << o.err;
    EXPECT_NE(o.err.find(kWindowShown), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("the session bus did not answer"), std::string::npos) << o.err;
    if (!c.display) {
      EXPECT_NE(o.err.find("keychain back end chosen backend=file"), std::string::npos) << o.err;
      EXPECT_TRUE(fs::exists(box.platform_data_dir() / "keyring"));
    }
    EXPECT_FALSE(fs::exists(box.crash_log()));
  }
}

// A quit while start-up waits on the silent bus ends the wait: start-up stops there.
TEST(Binary, AQuitSignalEndsTheWaitOnASilentSessionBus) {
  Sandbox box;
  SilentBus bus(box.root() / "silent-bus");
  VekProcess vek = VekProcess::start(box, {.env = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}},
                                           .quit_when_shown = false,
                                           .hold_before = "probe the session bus"});
  ASSERT_TRUE(vek.wait_for_stderr("test hold: probe the session bus")) << vek.err();
  vek.send(SIGTERM);
  Exit exit = vek.wait();
  EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << vek.err();
  EXPECT_NE(vek.err().find("start-up stops here signal=SIGTERM step=probe the session bus"),
            std::string::npos)
      << vek.err();
  EXPECT_EQ(vek.err().find("the session bus did not answer"), std::string::npos) << "the wait ran its course";
  EXPECT_EQ(vek.err().find(kWindowShown), std::string::npos);
  EXPECT_FALSE(fs::exists(box.crash_log()));
}

}  // namespace
}  // namespace vek::app::testing
