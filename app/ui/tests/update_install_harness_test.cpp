// The in-app update in the real window, as a new user meets it: Vek runs from an install
// folder signed with the test's key, a loopback service offers a signed 0.4.0 package, and
// the About card's "Update to 0.4.0" walks the phases to Ready, leaving the new folder in
// place, no backup beside it and the audit row; "Restart to update" starts the relauncher
// for that folder and quits. The relauncher waits for this process, so the test checks
// what it was started with and ends it. Below it, the version banner of a build the feed no
// longer supports: its "Re-check now" asks the feed again and reads "Checking…" meanwhile.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/flows/update/check.h"
#include "app/logic/flows/update/update.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/main_window.h"
#include "data/net/environment.h"
#include "data/net/host_budget.h"
#include "data/repo/repository.h"
#include "data/sha256.h"
#include "data/tests/fake_http_server.h"
#include "data/tests/temp_dir.h"
#include "data/tests/update_package.h"

namespace vek::app::testing {
namespace {
namespace update_install_harness {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

template <class W = QWidget>
W* shown(QWidget& window, const char* name) {
  for (W* w : window.findChildren<W*>(QString::fromUtf8(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

std::string text_of(QWidget* w) {
  auto* l = qobject_cast<ui::toolkit::TextLabel*>(w);
  if (!l && w) l = w->findChild<ui::toolkit::TextLabel*>();
  return l ? l->text().toStdString() : std::string();
}

bool click(QWidget* w) {
  if (!w) return false;
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(p)) {
      area->ensureWidgetVisible(w);
      QCoreApplication::processEvents();
      break;
    }
  }
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  return true;
}

// Sees the application's quit as it is asked for.
struct QuitSeen : QObject {
  bool seen = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Quit) seen = true;
    return false;
  }
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// This process's children and their arguments.
std::vector<std::pair<pid_t, std::vector<std::string>>> children() {
  std::vector<std::pair<pid_t, std::vector<std::string>>> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    // The parent is the fourth field, after the command in parentheses.
    const std::string stat = read_file(e.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    pid_t ppid = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || ppid != ::getpid()) continue;
    std::vector<std::string> args;
    const std::string cmdline = read_file(e.path() / "cmdline");
    for (size_t at = 0; at < cmdline.size();) {
      const size_t end = cmdline.find('\0', at);
      args.push_back(cmdline.substr(at, end - at));
      at = end == std::string::npos ? cmdline.size() : end + 1;
    }
    out.emplace_back(static_cast<pid_t>(std::stoi(name)), std::move(args));
  }
  return out;
}

// The order the card's status line may go through once the update starts.
int rank(const std::string& status) {
  if (status == "Vek 0.4.0 is available.") return 0;
  if (status == "Preparing update") return 1;
  if (status.starts_with("Downloading update ")) return 2;
  if (status == "Verifying update") return 3;
  if (status == "Restart to update") return 4;
  return -1;
}

}  // namespace update_install_harness
using namespace update_install_harness;

TEST(UpdateInstallEndToEnd, UpdateToTheOfferedVersionInstallsItAndRestartStartsTheRelauncher) {
  data::testing::FakeHttpServer server{data::testing::FakeHttpServer::Tls::On};
  data::testing::ReleaseKey key;
  data::testing::TempDir made;

  // The package: a signed 0.4.0 install folder, packed.
  data::testing::write_install_folder(made / "vek", "0.4.0");
  data::testing::sign_install_folder(made / "vek", key);
  data::testing::pack(made / "vek", made / "vek.tar.gz");
  const std::string package = data::testing::file_bytes(made / "vek.tar.gz");
  server.on("/api/release", data::testing::answer_text(R"({"version":"0.4.0"})"));
  // The manifest waits until the test has seen the run begin.
  auto manifest_open = std::make_shared<std::atomic<bool>>(false);
  const std::string manifest = "{\"version\":\"0.4.0\",\"url\":\"" + server.url("/pkg") +
                               "\",\"size\":" + std::to_string(package.size()) + ",\"sha256\":\"" +
                               data::sha256_hex(package) + "\",\"filename\":\"vek-0.4.0.tar.gz\"}";
  server.on("/api/update", [manifest_open, manifest](const data::testing::SeenRequest&) {
    for (int i = 0; i < 600 && !manifest_open->load(); ++i) std::this_thread::sleep_for(100ms);
    return data::testing::answer_text(manifest);
  });
  server.on("/pkg", data::testing::answer_text(package));

  data::net::NetEnvironment net = data::net::NetEnvironment::loopback(server.port());
  net.bases.release_feed = server.base();
  net.trusted_pem = server.certificate_pem();
  net.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1000, 1000});

  HarnessOptions options;
  options.seed = Seed::S;
  options.env = {{"VEK_LOG", "warn"}};
  Harness* harness_of = nullptr;
  options.platform = [net, &key, &harness_of](startup::Platform& p) {
    p.net_environment = [net] { return net; };
    p.start_release_check = [](const services::ReleaseCheckInputs& in) {
      update_flow::UpdateCheckContext c{in.runtime, in.client, in.wake, in.mailbox,
                                        in.offline, in.repo,   "0.3.0", nullptr};
      c.first_delay = 0s;  // the first check at once, not a minute in
      return update_flow::check_loop(c);
    };
    // The installation as start-up starts it, with the running program inside the test's
    // install folder, the loopback service and the test's key pinned.
    p.start_update_install = [net, &key, &harness_of](const services::UpdateInstallInputs& in) {
      update_flow::UpdateTaskContext task{in.staging,   in.mailbox, in.repo,         in.version,
                                          std::nullopt, net,        key.public_key()};
      task.executable = harness_of->sandbox().home() / "opt/vek/bin/vek";
      auto flag = in.in_progress ? in.in_progress : std::make_shared<std::atomic<bool>>(true);
      in.runtime.spawn([task = std::move(task), flag] { update_flow::update_task(task, *flag); });
    };
    p.update_started = std::make_shared<std::atomic<bool>>(false);
  };
  Harness harness(std::move(options));
  harness_of = &harness;
  // The running 0.3.0, beside the data folder so the swap is a rename on one file system.
  const fs::path install = harness.sandbox().home() / "opt/vek";
  data::testing::write_install_folder(install, "0.3.0");
  data::testing::sign_install_folder(install, key);

  std::optional<pid_t> relauncher;
  std::vector<std::string> relauncher_args;
  QuitSeen quit;
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    QWidget& window = app.window();
    window.resize(1280, 820);
    app.state().nav.settings_section.set(std::string("About"));
    app.open(state::View::Settings);
    ASSERT_TRUE(app.wait_until([&] { return shown(window, "settings-update-button") != nullptr; }));
    auto* status = shown<ui::toolkit::TextLabel>(window, "settings-update-status");
    ASSERT_NE(status, nullptr);
    const auto button = [&] { return shown(window, "settings-update-button"); };
    ASSERT_TRUE(app.wait_until([&] { return text_of(button()) == "Update to 0.4.0"; })) << text_of(button());
    EXPECT_EQ(text_of(status), "Vek 0.4.0 is available.");

    // Every status the line shows, in order, until the folder is ready.
    std::vector<std::string> statuses{text_of(status)};
    const auto follow = [&] {
      if (text_of(status) != statuses.back()) statuses.push_back(text_of(status));
    };
    ASSERT_TRUE(click(button()));
    ASSERT_TRUE(app.wait_until([&] {
      follow();
      return statuses.back() == "Preparing update";
    })) << statuses.back();
    EXPECT_EQ(text_of(button()), "Preparing update");
    ASSERT_TRUE(click(button()));  // busy: a second click starts nothing
    manifest_open->store(true);
    ASSERT_TRUE(app.wait_until([&] {
      follow();
      return statuses.back() == "Restart to update" || rank(statuses.back()) < 0;
    })) << statuses.back();
    for (size_t i = 1; i < statuses.size(); ++i) {
      EXPECT_GE(rank(statuses[i]), 1) << statuses[i];
      EXPECT_GE(rank(statuses[i]), rank(statuses[i - 1])) << statuses[i - 1] << " then " << statuses[i];
    }
    ASSERT_EQ(statuses.back(), "Restart to update");
    EXPECT_EQ(text_of(button()), "Restart to update");
    const auto asked = [&](const std::string& path) {
      const auto seen = server.requests();
      return std::count_if(seen.begin(), seen.end(), [&](const auto& r) { return r.path == path; });
    };
    EXPECT_EQ(asked("/api/update"), 1) << "one manifest";
    EXPECT_EQ(asked("/pkg"), 1) << "one download";

    EXPECT_EQ(data::testing::file_bytes(install / "VERSION"), "0.4.0\n");
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(install.parent_path())) beside.push_back(e.path().filename());
    EXPECT_EQ(beside, std::vector<std::string>{"vek"}) << "no backup left";
    auto conn = app.repository().connection();
    ASSERT_TRUE(conn);
    auto rows = (*conn)->query("SELECT detail FROM audit_log WHERE action = 'custom:update_staged'");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].get<std::string>("detail").value_or(""), "Vek 0.4.0 staged over 0.3.0");

    QCoreApplication::instance()->installEventFilter(&quit);
    ASSERT_TRUE(click(button()));
    for (auto& [pid, args] : children())
      if (args.size() == 5 && args[3] == "relaunch") {
        relauncher = pid;
        relauncher_args = args;
      }
    EXPECT_TRUE(app.wait_until([&] { return quit.seen; })) << "the window quits";
  });
  QCoreApplication::instance()->removeEventFilter(&quit);
  // The relauncher waits for this process, which goes on: it is ended here, unrun.
  if (relauncher) {
    ::kill(*relauncher, SIGTERM);
    int wstatus = 0;
    ::waitpid(*relauncher, &wstatus, 0);
  }
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
  ASSERT_TRUE(relauncher) << "no relauncher started";
  EXPECT_EQ(relauncher_args[0], "/bin/sh");
  EXPECT_EQ(relauncher_args[1], "-c");
  EXPECT_EQ(relauncher_args[2], "while kill -0 " + std::to_string(::getpid()) +
                                    " 2>/dev/null; do /bin/sleep 0.2; done; exec \"$1\"");
  EXPECT_EQ(relauncher_args[4], (install / "bin/vek").string());
  EXPECT_FALSE(fs::exists(install.parent_path() / "launched")) << "the new program waits for this one";
}

TEST(UpdateInstallEndToEnd, TheVersionBannersRecheckAsksTheFeedAgain) {
  data::testing::FakeHttpServer server{data::testing::FakeHttpServer::Tls::On};
  // The first answer says this build is too old; the second, held until the test has seen
  // "Checking…", that it is the latest.
  auto answers = std::make_shared<std::atomic<int>>(0);
  auto second_open = std::make_shared<std::atomic<bool>>(false);
  server.on("/api/release", [answers, second_open](const data::testing::SeenRequest&) {
    if (answers->fetch_add(1) == 0)
      return data::testing::answer_text(R"({"version":"0.4.0","minSupportedVersion":"0.4.0"})");
    for (int i = 0; i < 600 && !second_open->load(); ++i) std::this_thread::sleep_for(100ms);
    return data::testing::answer_text(R"({"version":"0.3.0"})");
  });
  data::net::NetEnvironment net = data::net::NetEnvironment::loopback(server.port());
  net.bases.release_feed = server.base();
  net.trusted_pem = server.certificate_pem();
  net.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1000, 1000});

  HarnessOptions options;
  options.seed = Seed::S;
  options.env = {{"VEK_LOG", "warn"}};
  options.platform = [net](startup::Platform& p) {
    p.net_environment = [net] { return net; };
    p.start_release_check = [](const services::ReleaseCheckInputs& in) {
      update_flow::UpdateCheckContext c{in.runtime, in.client, in.wake, in.mailbox,
                                        in.offline, in.repo,   "0.3.0", nullptr};
      c.first_delay = 0s;
      return update_flow::check_loop(c);
    };
  };
  Harness harness(std::move(options));
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    QWidget& window = app.window();
    ASSERT_TRUE(app.wait_until([&] { return shown(window, "version-banner") != nullptr; }));
    const auto recheck = [&] { return shown(window, "version-banner-recheck"); };
    ASSERT_NE(recheck(), nullptr);
    EXPECT_EQ(text_of(shown(window, "version-banner-link")), "Update now");
    EXPECT_EQ(text_of(recheck()), "Re-check now");

    ASSERT_TRUE(click(recheck()));
    ASSERT_TRUE(app.wait_until([&] { return text_of(recheck()) == "Checking\u2026"; })) << text_of(recheck());
    EXPECT_EQ(app.state().nav.current_view.get_untracked(), state::View::Overview) << "the page stays";
    ASSERT_TRUE(click(recheck()));  // a check runs: the second click asks nothing more
    ASSERT_TRUE(app.wait_until([&] { return answers->load() == 2; }));
    second_open->store(true);
    // Up to date now: the banner goes.
    ASSERT_TRUE(app.wait_until([&] { return shown(window, "version-banner") == nullptr; }));
    EXPECT_FALSE(app.state().flows.update_checking.get_untracked());
    EXPECT_EQ(answers->load(), 2);
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
