#pragma once
// Fakes for the entry's platform: alerts that answer as told, a window host that records
// and quits at once, and a temporary home with the environment pointing into it.

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/startup/startup.h"
#include "app/logic/tests/temp_dir.h"
#include "data/encrypt.h"
#include "data/error.h"
#include "data/keychain.h"

namespace vek::app::testing {

class FakeAlerts : public startup::Alerts {
 public:
  void error(const std::string& title, const std::string& body) override { errors.push_back({title, body}); }
  void notice(const std::string& title, const std::string& body) override {
    notices.push_back({title, body});
  }
  std::string ask(const std::string& title, const std::string& text, const std::string&, const std::string&,
                  startup::AskDefault preset) override {
    questions.push_back({title, text});
    presets.push_back(preset);
    return answer;
  }
  std::vector<std::pair<std::string, std::string>> errors;
  std::vector<std::pair<std::string, std::string>> notices;
  std::vector<std::pair<std::string, std::string>> questions;
  // Per question, the button Return presses.
  std::vector<startup::AskDefault> presets;
  std::string answer;
};

class FakeHost : public startup::WindowHost {
 public:
  void create_application() override { ++created; }
  void run(startup::StartupContext& ctx, const std::function<void()>& will_terminate) override {
    ++runs;
    if (during_loop) during_loop(ctx);
    if (announce_terminate) will_terminate();
  }
  // What a screen would show first: the window's unlocking state, before the work runs.
  void while_unlocking(const std::function<void()>& work) override {
    events.push_back("unlocking shown");
    startup::WindowHost::while_unlocking(work);
    events.push_back("unlocked");
    if (after_unlock) after_unlock();
  }
  int created = 0;
  int runs = 0;
  std::vector<std::string> events;
  bool announce_terminate = true;
  std::function<void(startup::StartupContext&)> during_loop;
  std::function<void()> after_unlock;
};

// Sets variables for the test's lifetime and restores them afterwards.
class EnvGuard {
 public:
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  ~EnvGuard() {
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// The discard port: nothing listens there, so a request fails at once.
inline constexpr uint16_t kNoServerPort = 9;

// A home folder of its own: data in <home>/.local/share/vek, configuration in
// <home>/.config/vek, the working directory <home>/work without a .env.
struct TempHome {
  TempHome() {
    std::filesystem::create_directories(work());
    env.set("HOME", tmp.path().string());
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "VEK_DATA_DIR",
                          "VEK_CONFIG_DIR", "VEK_ENCRYPTION", "VEK_ENCRYPTION_PASSPHRASE", "VEK_LOG"})
      env.set(v, std::nullopt);
  }
  std::filesystem::path home() const { return tmp.path(); }
  std::filesystem::path work() const { return tmp.path() / "work"; }
  std::filesystem::path data_dir() const { return tmp.path() / ".local" / "share" / "vek"; }

  startup::Platform platform() {
    startup::Platform p;
    p.alerts = &alerts;
    p.host = &host;
    p.working_dir = work();
    p.install_logging = [this](bool colour, const char* filter) {
      logging_installs.push_back({colour, filter ? filter : "(unset)"});
      return true;
    };
    p.install_panic_hook = [this](std::optional<std::filesystem::path> dir) { crash_dir = dir; };
    p.runtime_workers = 2;
    // The loop is started but runs no cycle, and every client goes to a local port where
    // nothing listens: nothing goes out to the network.
    p.run_background = false;
    p.net_environment = [] { return data::net::NetEnvironment::loopback(kNoServerPort); };
    p.update_started = std::make_shared<std::atomic<bool>>(false);
    p.key_source = [this] {
      return data::at_rest::KeySource{
          [] { return data::at_rest::passphrase_from_environment(); }, keystore, {}};
    };
    p.open_secrets = [this](const std::filesystem::path& path, data::at_rest::KeyResolver, auto) {
      secrets_opened.push_back(path);
      secrets_opened_on.push_back(std::this_thread::get_id());
      return vek::Result<vek::Unit, data::DataError>(vek::Unit{});
    };
    // No home in the user database either, so unsetting HOME means no home at all.
    p.env = data::Env{data::Env::process().var, [] { return std::optional<std::string>(); }};
    return p;
  }

  TempDir tmp;
  EnvGuard env;
  FakeAlerts alerts;
  FakeHost host;
  std::vector<std::pair<bool, std::string>> logging_installs;
  std::optional<std::filesystem::path> crash_dir;
  std::vector<std::filesystem::path> secrets_opened;
  std::vector<std::thread::id> secrets_opened_on;
  std::shared_ptr<data::keychain::MemoryKeyStore> keystore =
      std::make_shared<data::keychain::MemoryKeyStore>();
};

}  // namespace vek::app::testing
