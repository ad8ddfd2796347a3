#include "app/tests/vek_harness.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/startup/quit_signals.h"
#include "app/logic/startup/tasks/sequence.h"
#include "app/logic/support/panic_hook.h"
#include "app/tests/offscreen_screen.h"
#include "app/ui/kit/theme/native_look.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/startup/qt_host.h"
#include "app/ui/window/main_window.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "data/at_rest.h"
#include "data/db/db.h"
#include "data/encrypt.h"
#include "data/keychain.h"
#include "data/net/environment.h"
#include "data/net/host_budget.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"
#include "data/tests/temp_dir.h"

extern char** environ;

namespace vek::app::testing {

namespace {
namespace fs = std::filesystem;

// The one Qt host of the process. Its application object is made by the first run (unless
// the process made one before, as the gallery does) and lives until the process ends: Qt
// allows one per process.
ui::QtHost& process_host() {
  static int argc = 1;
  static char arg0[] = "vek";
  static char* argv[] = {arg0, nullptr};
  static ui::QtHost* host = new ui::QtHost(argc, argv);
  return *host;
}

// The screen file must outlive the application object, which reads it as it is made.
std::string offscreen_platform() {
  static const data::testing::TempDir folder;
  return offscreen_screen_platform(folder.path());
}

// The process's host, told which test body to run once the window is shown; the
// application object is made only when the process has none yet.
class SharedApplicationHost final : public startup::WindowHost {
 public:
  SharedApplicationHost(ui::QtHost& qt, std::function<void(ui::MainWindow&)> on_shown)
      : qt_(qt), on_shown_(std::move(on_shown)) {}
  void create_application() override {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", offscreen_platform().c_str(), 1);
    qt_.create_application();
    rest_pointer_off_screen();
  }
  void run(startup::StartupContext& ctx, const std::function<void()>& will_terminate) override {
    qt_.on_shown = on_shown_;
    qt_.run(ctx, will_terminate);
    qt_.on_shown = nullptr;
  }

 private:
  ui::QtHost& qt_;
  std::function<void(ui::MainWindow&)> on_shown_;
};

// The process environment replaced by a run's for as long as the run goes, then put back.
class EnvironmentSwap {
 public:
  explicit EnvironmentSwap(const std::map<std::string, std::string>& env) {
    for (char** e = environ; e && *e; ++e) saved_.emplace_back(*e);
    set_all(env);
  }
  ~EnvironmentSwap() {
    std::map<std::string, std::string> env;
    for (const std::string& line : saved_) {
      const size_t eq = line.find('=');
      if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
    }
    set_all(env);
  }
  EnvironmentSwap(const EnvironmentSwap&) = delete;
  EnvironmentSwap& operator=(const EnvironmentSwap&) = delete;

 private:
  static void set_all(const std::map<std::string, std::string>& env) {
    ::clearenv();
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::string> saved_;
};

// The toast sink an earlier test of the process left installed (the toast fixture's stays
// for the whole process): the window installs its own only into an empty slot, so with
// another there it showed no toast at all. A run takes the slot and puts it back.
class ToastSinkSwap {
 public:
  ToastSinkSwap() : saved_(toast::installed()) { toast::release(saved_); }
  ~ToastSinkSwap() {
    if (saved_) toast::install(saved_);
  }
  ToastSinkSwap(const ToastSinkSwap&) = delete;
  ToastSinkSwap& operator=(const ToastSinkSwap&) = delete;

 private:
  std::shared_ptr<toast::ToastSink> saved_;
};

// The application palette and the theme alerts are drawn in, which a run's window sets for
// the whole process (a light theme the test switched to): the look of the theme before the
// run is put back, so a widget test after it paints on the palette it would have had.
class NativeLookSwap {
 public:
  NativeLookSwap() : theme_(ui::theme::native_theme()) {}
  ~NativeLookSwap() { ui::theme::apply_native_look(theme_); }
  NativeLookSwap(const NativeLookSwap&) = delete;
  NativeLookSwap& operator=(const NativeLookSwap&) = delete;

 private:
  core::theme::Theme theme_;
};

bench::Size size_of(Seed seed) {
  switch (seed) {
    case Seed::M: return bench::Size::M;
    case Seed::L: return bench::Size::L;
    default: return bench::Size::S;
  }
}

// vek.db as the generator's writer leaves it, made once per size and copied into each
// sandbox. A test build writes them (tools/seed); elsewhere (the benchmarks) the test
// processes of one executable share one: the first to need a size writes it beside the
// executable (under an exclusive lock, then a rename), the rest copy it. A rebuilt executable
// writes its own and clears its old ones. Empty when it could not be written; `error` then
// says why.
struct SeededDatabase {
  fs::path folder;
  std::unique_ptr<data::testing::TempDir> own;  // when no shared folder could be used
  std::string error;
};

std::string write_seeded_into(const fs::path& folder, bench::Size size) {
  auto pool = data::db::open(folder / "vek.db", data::sql::OpenMode::ReadWriteCreate);
  if (!pool) return "cannot make the seeded database: " + pool.error().fmt();
  data::SqliteRepository repo(std::move(*pool));
  if (auto written = bench::write_portfolio(repo, bench::generate(size)); !written)
    return std::string("cannot write the ") + bench::size_name(size) + " portfolio: " + written.error().fmt();
  // A seeded portfolio is someone's who has started before and finished the onboarding:
  // neither the first-launch screen nor the onboarding shows over it.
  for (const auto& [key, value] :
       {std::pair{"startup.last_at", "2026-01-01T00:00:00Z"}, std::pair{"onboarding_completed", "true"}}) {
    if (auto stored = data::repo::set_setting(repo, key, value); !stored) return stored.error().fmt();
  }
  return {};  // the repository closes here, so the files hold everything
}

// The folder this executable's seeded databases share, named after its size and time, so a
// rebuilt executable never reads what an older one wrote; empty when there is none.
fs::path shared_seed_root() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const auto bytes = fs::file_size(exe, ec);
  if (ec) return {};
  const auto stamp = fs::last_write_time(exe, ec).time_since_epoch().count();
  if (ec) return {};
  const fs::path root = exe.parent_path() / ".seeded";
  const std::string prefix = exe.filename().string() + "-";
  const std::string mine = prefix + std::to_string(bytes) + "-" + std::to_string(stamp);
  fs::create_directories(root, ec);
  if (ec) return {};
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name != mine && name.find(".lock") == std::string::npos)
      fs::remove_all(entry.path(), ec);
  }
  return root / mine;
}

SeededDatabase write_seeded(bench::Size size) {
  SeededDatabase out;
  const fs::path root = shared_seed_root();
  if (!root.empty()) {
    std::error_code ec;
    fs::create_directories(root, ec);
    const fs::path folder = root / bench::size_name(size);
    const std::string lock_path = (root / (std::string(bench::size_name(size)) + ".lock")).string();
    const int lock = ec ? -1 : ::open(lock_path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock >= 0 && ::flock(lock, LOCK_EX) == 0) {
      if (!fs::exists(folder / "vek.db", ec)) {
        const fs::path partial = root / (std::string(bench::size_name(size)) + ".partial");
        fs::remove_all(partial, ec);
        fs::create_directories(partial, ec);
        out.error = ec ? "cannot make the seeded database's folder: " + ec.message()
                       : write_seeded_into(partial, size);
        if (out.error.empty()) fs::rename(partial, folder, ec);
        if (out.error.empty() && ec) out.error = "cannot keep the seeded database: " + ec.message();
      }
      ::close(lock);
      out.folder = folder;
      return out;
    }
    if (lock >= 0) ::close(lock);
  }
  out.own = std::make_unique<data::testing::TempDir>();
  out.folder = out.own->path();
  out.error = write_seeded_into(out.folder, size);
  return out;
}

// The database the build wrote for this size (tools/seed), when there is one; else one
// this executable writes.
SeededDatabase built_or_written(bench::Size size) {
#ifdef VEK_SEEDED_DIR
  const fs::path built = fs::path(VEK_SEEDED_DIR) / bench::size_name(size);
  std::error_code ec;
  if (fs::exists(built / "vek.db", ec)) {
    SeededDatabase out;
    out.folder = built;
    return out;
  }
#endif
  return write_seeded(size);
}

const SeededDatabase& seeded(bench::Size size) {
  static std::map<bench::Size, SeededDatabase> made;
  auto found = made.find(size);
  if (found == made.end()) found = made.emplace(size, built_or_written(size)).first;
  return found->second;
}

std::string seed_into(const Sandbox& box, Seed seed) {
  if (seed == Seed::Empty) return {};
  const SeededDatabase& db = seeded(size_of(seed));
  if (!db.error.empty()) return db.error;
  std::error_code ec;
  fs::create_directories(box.data_dir(), ec);
  for (const auto& entry : fs::directory_iterator(db.folder, ec)) {
    if (!ec) fs::copy_file(entry.path(), box.data_dir() / entry.path().filename(), ec);
    if (ec) break;
  }
  if (ec) return "cannot copy the seeded database: " + ec.message();
  return {};
}

// A sandbox's folders but its runtime folder, from one root to another.
std::string copy_sandbox(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    if (entry.path().filename() == Sandbox::kRuntimeFolder) continue;
    fs::copy(entry.path(), to / entry.path().filename(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) break;
  }
  if (ec) return "cannot copy the started sandbox: " + ec.message();
  return {};
}

// The sequence's process-wide installs, done by the first run of the process only: the
// log subscriber (installed once, as the real program does) and the crash handlers (a
// second install would chain them to themselves); later runs only point the crash log at
// their own sandbox.
startup::Platform with_process_installs_once(startup::Platform p) {
  p.install_logging = [install = p.install_logging](bool colour, const char* filter) {
    static const bool installed = install(colour, filter);
    (void)installed;
    return true;
  };
  p.install_panic_hook = [install = p.install_panic_hook](std::optional<fs::path> crash_dir) {
    static bool installed = false;
    if (!installed) {
      installed = true;
      install(std::move(crash_dir));
    } else {
      panic_hook::set_crash_dir(std::move(crash_dir));
    }
  };
  // The store is opened once and kept: in the first run's sandbox it would write there after
  // that sandbox was removed, and leave a folder behind.
  p.open_secrets = [open = p.open_secrets](const fs::path& path, data::at_rest::KeyResolver make_key,
                                           std::shared_ptr<data::keychain::KeyStore> legacy) {
    static const data::testing::TempDir folder;
    return open(folder.path() / path.filename(), std::move(make_key), std::move(legacy));
  };
  return p;
}

data::net::NetEnvironment unreachable_services() {
  static const auto budgets =
      std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1'000'000, 1'000'000});
  data::net::NetEnvironment env = data::net::NetEnvironment::production();
  env.budgets = budgets;
  env.yahoo_requests_per_second = 1'000'000;
  return env;
}
}  // namespace

const state::AppState& Running::state() const { return *ctx_.window->state; }

data::SqliteRepository& Running::repository() { return *ctx_.repository; }

namespace {

std::chrono::milliseconds process_cpu_time() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::chrono::milliseconds(static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000);
}

}  // namespace

bool Running::wait_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  if (deadline < kWaitDeadline) return QTest::qWaitFor(done, static_cast<int>(deadline.count()));
  const auto began = std::chrono::steady_clock::now();
  const auto worked_from = process_cpu_time();
  bool ok = QTest::qWaitFor(done, static_cast<int>(deadline.count()));
  std::chrono::milliseconds waited{};
  while (!ok) {
    waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    if (process_cpu_time() - worked_from >= kWaitWork || waited >= deadline * kWaitStarvedDeadlines) break;
    ok = QTest::qWaitFor(done, 1000);
  }
  // Said, since a wait that never holds still passes a picture or a lenient check a minute later.
  if (!ok)
    std::fprintf(stderr, "vek harness: a wait gave up after %lld s (%lld s of the process's work)\n",
                 static_cast<long long>(waited.count() / 1000),
                 static_cast<long long>((process_cpu_time() - worked_from).count() / 1000));
  return ok;
}

bool Running::wait_for_startup(std::chrono::milliseconds deadline) {
  using Phase = state::StartupState::Phase;
  return wait_until(
      [this] {
        const Phase phase = state().status.startup_state.get_untracked().phase;
        return phase == Phase::Complete || phase == Phase::Failed;
      },
      deadline);
}

void Running::open(state::View view) {
  state().nav.current_view.set(view);
  QCoreApplication::processEvents();
}

QWidget* find_shown(QWidget& root, const std::function<bool(QWidget&)>& visit) {
  for (QObject* child : root.children()) {
    if (!child->isWidgetType()) continue;
    auto& w = static_cast<QWidget&>(*child);
    if (!w.isVisible()) continue;
    if (visit(w)) return &w;
    if (QWidget* found = find_shown(w, visit)) return found;
  }
  return nullptr;
}

QWidget* Running::find_text(const QString& text) const {
  return find_shown(window_, [&](QWidget& w) {
    if (auto* label = qobject_cast<ui::toolkit::TextLabel*>(&w)) return label->text() == text;
    if (auto* button = qobject_cast<QAbstractButton*>(&w)) return button->text() == text;
    if (auto* plain = qobject_cast<QLabel*>(&w)) return plain->text() == text;
    return false;
  });
}

bool Running::click_text(const QString& text) {
  QWidget* target = find_text(text);
  if (!target) return false;
  QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  return true;
}

QImage Running::grab() {
  QCoreApplication::processEvents();
  return window_.grab().toImage();
}

bool Running::save_png(const std::filesystem::path& file) {
  return grab().save(QString::fromStdString(file.string()), "PNG");
}

void Running::quit() { window_.quit(); }

core::Date seeded_today() {
  return core::Date{std::chrono::sys_days{bench::last_price_day()} + std::chrono::days{30}};
}

Harness::PinnedClock::PinnedClock(core::Date today) : before(core::clock_offset()) {
  const core::Instant noon = core::Instant{std::chrono::sys_days{today}} + std::chrono::hours{12};
  core::set_clock_offset_for_tests(std::chrono::nanoseconds{0});
  core::set_clock_offset_for_tests(noon - core::now_utc());
}

Harness::PinnedClock::~PinnedClock() { core::set_clock_offset_for_tests(before); }

Harness::Harness(Seed seed) : Harness(HarnessOptions{.seed = seed}) {}

Harness::Harness(HarnessOptions options)
    : options_(std::move(options)),
      keychain_(std::make_shared<data::keychain::MemoryKeyStore>()),
      clock_(options_.today) {
  seed_error_ = !options_.start_from.empty() ? copy_sandbox(options_.start_from, box_.root())
                                             : seed_into(box_, options_.seed);
  if (seed_error_.empty() && !options_.user_toml.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(box_.config_dir(), ec);
    std::ofstream(box_.config_dir() / "user.toml") << options_.user_toml;
  }
}

bool Harness::with_repository(const std::function<void(data::SqliteRepository&)>& f) const {
  auto pool = data::db::open(database(), data::sql::OpenMode::ReadWrite);
  if (!pool) return false;
  data::SqliteRepository repo(std::move(*pool));
  f(repo);
  return true;
}

Ended Harness::run(const std::function<void(Running&)>& body) {
  Ended end;
  if (!seed_error_.empty()) {
    end.error = seed_error_;
    return end;
  }
  std::map<std::string, std::string> env = box_.environment();
  env["VEK_ENCRYPTION"] = "off";
  for (const auto& [name, value] : options_.env) {
    if (value)
      env[name] = *value;
    else
      env.erase(name);
  }
  const EnvironmentSwap swap(env);
  const ToastSinkSwap toasts;
  const NativeLookSwap look;
  // Each run starts as a new process would: no quit signal seen, the overview sweep not
  // yet run.
  startup::quit_signals::reset_for_tests();
  startup::process_sweep_flag()->store(false);

  std::exception_ptr failure;
  {
    startup::StartupContext ctx;
    SharedApplicationHost host(process_host(), [&](ui::MainWindow& window) {
      end.shown = true;
      Running running(window, ctx);
      try {
        body(running);
      } catch (...) {
        failure = std::current_exception();
      }
      running.quit();
      // A quit the window held (the body ended with refused typed work on screen) would leave
      // the run waiting for ever: it ends as a signal's quit does, never held.
      if (!ui::toolkit::quit_requested()) ui::toolkit::request_quit();
    });
    startup::Platform platform = with_process_installs_once(ui::desktop_platform(process_host()));
    platform.host = &host;
    // Started from the sandbox's home, as the binary's tests start it: a .env above the
    // test's own folder is not read.
    platform.working_dir = box_.home();
    // A keychain of the harness's own, as a desktop session has: the process's is chosen
    // once (in the first sandbox), and without a session keyring the key would go to a
    // plain file with a notice in every window.
    platform.key_source = [keychain = keychain_] {
      return data::at_rest::KeySource{
          [] { return data::at_rest::passphrase_from_environment(); }, keychain, {}};
    };
    // The production hosts behind the sandbox's proxy to nowhere, without the pace and the
    // host budgets: every request fails at once anyway, and a paced one only holds the run
    // (and its quit) for seconds. A test's own services (its platform change) come first.
    platform.net_environment = [] { return unreachable_services(); };
    if (options_.platform) options_.platform(platform);
    end.status = startup::run(platform, ctx);
    end.missing_callbacks = ctx.missing_callbacks;
    // A quit posted while the run was ending outlives its loop: handled later, it would end
    // the next test's first dialog or loop before it showed.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
  }  // what start-up built goes here: the window's threads, the agent server, the runtime
  // The notes watcher and its context are the process's; they hold this run's database.
  startup::clear_notes_slots();
  startup::quit_signals::reset_for_tests();
  if (failure) std::rethrow_exception(failure);
  return end;
}

NewNoteLinksSeen::NewNoteLinksSeen(const state::AppState& s)
    : scope_(reactive::Scope::root().child()),
      seen_(std::make_shared<std::vector<std::vector<core::NoteLinkTarget>>>()) {
  scope_.run([&] {
    reactive::create_effect([links = s.notes.new_note_links, seen = seen_] {
      std::vector<core::NoteLinkTarget> now = links.get();
      if (!now.empty()) seen->push_back(std::move(now));
    });
  });
}

NewNoteLinksSeen::~NewNoteLinksSeen() { scope_.dispose(); }

std::vector<core::NoteLinkTarget> NewNoteLinksSeen::last() const {
  return seen_->empty() ? std::vector<core::NoteLinkTarget>() : seen_->back();
}

fs::path kept_start(Seed seed, const std::string& name, const std::function<const Sandbox*()>& make) {
  const fs::path root = shared_seed_root();
  if (root.empty()) return {};
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return {};
  // Named after the seeded database too: the build writes it again without relinking the
  // executables that copy it.
  std::string stamp = "start-" + name + "-";
  const std::string prefix = stamp;
  if (seed != Seed::Empty) {
    const SeededDatabase& db = seeded(size_of(seed));
    if (!db.error.empty()) return {};
    const fs::path file = db.folder / "vek.db";
    const auto bytes = fs::file_size(file, ec);
    if (ec) return {};
    const auto written = fs::last_write_time(file, ec).time_since_epoch().count();
    if (ec) return {};
    stamp += std::to_string(bytes) + "-" + std::to_string(written);
  }
  const fs::path folder = root / stamp;
  const std::string lock_path = (root / ("start-" + name + ".lock")).string();
  const int lock = ::open(lock_path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (lock < 0) return {};
  if (::flock(lock, LOCK_EX) != 0) {
    ::close(lock);
    return {};
  }
  // A start kept from an earlier seeded database is of no use any more.
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string entry_name = entry.path().filename().string();
    if (entry_name.starts_with(prefix) && entry.path() != folder) fs::remove_all(entry.path(), ec);
  }
  if (!fs::exists(folder, ec)) {
    const fs::path partial = root / ("start-" + name + ".partial");
    fs::remove_all(partial, ec);
    bool kept = false;
    if (const Sandbox* made = make()) {
      fs::create_directories(partial, ec);
      kept = !ec && copy_sandbox(made->root(), partial).empty();
      if (kept) {
        fs::rename(partial, folder, ec);
        kept = !ec;
      }
    }
    if (!kept) fs::remove_all(partial, ec);
  }
  ::close(lock);
  return fs::exists(folder, ec) ? folder : fs::path();
}

data::net::NetEnvironment loopback_services(uint16_t port) {
  data::net::NetEnvironment env = data::net::NetEnvironment::loopback(port);
  env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1'000'000, 1'000'000});
  env.yahoo_requests_per_second = 1'000'000;
  return env;
}

}  // namespace vek::app::testing
