// The first phase: the process environment, logging, the crash log and the application
// object. Nothing here reads files of the data or configuration directory.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/logic/flows/brokerage/brokerage_launchers.h"
#include "app/logic/flows/brokerage/credentials.h"
#include "app/logic/flows/update/check.h"
#include "app/logic/flows/update/update.h"
#include "app/logic/startup/quit_signals.h"
#include "app/logic/startup/startup.h"
#include "app/logic/startup/startup_tasks.h"
#include "app/logic/startup/test_hooks.h"
#include "app/logic/support/logging.h"
#include "app/logic/support/panic_hook.h"
#include "data/dirs.h"
#include "data/encrypt.h"
#include "data/env.h"
#include "data/keychain.h"
#include "data/secret.h"
#include "data/secrets.h"
#include "data/update/self_update.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::startup {

// Binds the start-up hooks to the real process. Apart from reading the working directory, it only
// stores values and callables; the effects happen when a step calls a hook. The alerts and host
// are borrowed as raw pointers and must outlive the returned Platform.
Platform Platform::process(Alerts& alerts, WindowHost& host) {
  Platform p;
  p.alerts = &alerts;
  p.host = &host;
  std::error_code ec;
  // The error_code overload does not throw: if the directory cannot be read, for instance because
  // it was deleted, the path is empty.
  p.working_dir = std::filesystem::current_path(ec);
  p.catch_quit_signals = quit_signals::install;
  p.probe_session_bus = [] {
    namespace kc = data::keychain;
    const kc::BusProbe probe = kc::probe_session_bus(kc::kBusProbeWait, quit_signals::fd());
    // Only silence changes the environment; with any other answer the bus address stays as it was.
    if (probe.answer != kc::BusAnswer::Silent) return;
    vek::log::warn(kLogTarget,
                   "the session bus did not answer; this run does without it (the desktop keyring, the file "
                   "manager and accessibility)",
                   {{"waited_ms", std::to_string(kc::kBusProbeWait.count())}});
    // An address that fails at once: neither the toolkit, the keychain nor a child process
    // waits on the silent one again.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  };
  // Returns whether the sink was installed, which the install_logging step checks. Complaints
  // about the filter go straight to stderr because no sink exists yet at that point.
  p.install_logging = [](bool colour, const char* filter_value) {
    std::string complaints;
    auto filter = logging::filter_from(filter_value, &complaints);
    if (!complaints.empty()) std::fprintf(stderr, "%s\n", complaints.c_str());
    // A release build carries on past a disposed value's use (reactive.h): a line for whoever
    // reads the debug log, not a message for the person at the window.
    reactive::set_misuse_reporter([](const char* what) { vek::log::debug("vek::reactive", what); });
    return vek::log::install_stderr_sink(std::move(filter), colour);
  };
  p.install_panic_hook = [](std::optional<std::filesystem::path> crash_dir) {
    panic_hook::install(std::move(crash_dir));
  };
  p.key_source = [] { return data::at_rest::default_key_source(); };
  p.capture_passphrase = [] {
    test_hooks::pin_scrypt_work_factor();
    data::at_rest::capture_passphrase_from_environment();
  };
  p.open_secrets = [](const std::filesystem::path& path, data::at_rest::KeyResolver make_key,
                      std::shared_ptr<data::keychain::KeyStore> legacy) {
    return data::secrets_store::open(path, std::move(make_key), std::move(legacy));
  };
  p.startup_tasks = [](const services::StartupTaskContext& task) { run_startup_tasks(task); };
  p.start_brokerage = [](const services::BrokerageInputs& in) { return snaptrade_flow::start_brokerage(in); };
  // The spawned job outlives this call, so it owns its task and shares the flag instead of
  // referring to the inputs.
  p.start_update_install = [](const services::UpdateInstallInputs& in) {
    update_flow::UpdateTaskContext task{in.staging,
                                        in.mailbox,
                                        in.repo,
                                        in.version,
                                        std::nullopt,
                                        data::net::NetEnvironment::production(),
                                        data::self_update::pinned_release_key()};
    std::error_code ec;
    // The link names the running executable whatever the working directory or argv[0]. If it
    // cannot be read, the executable stays nullopt and the task is started all the same.
    if (auto exe = std::filesystem::read_symlink("/proc/self/exe", ec); !ec) task.executable = exe;
    // A caller that passes no flag gets a fresh one that already reads true. The job's own shared
    // pointer keeps it alive while update_task holds a reference to it.
    auto flag = in.in_progress ? in.in_progress : std::make_shared<std::atomic<bool>>(true);
    in.runtime.spawn([task = std::move(task), flag] { update_flow::update_task(task, *flag); });
  };
  p.start_release_check = [](const services::ReleaseCheckInputs& in) {
    return update_flow::check_loop({in.runtime, in.client, in.wake, in.mailbox, in.offline, in.repo,
                                    std::string(services::kAppVersion), nullptr});
  };
#ifdef VEK_SNAPTRADE_CLIENT_ID
  // Compiled in only when the build defines the macro. default_brokerage_credentials treats an
  // empty value as absent.
  p.build_snaptrade_client_id = VEK_SNAPTRADE_CLIENT_ID;
#endif
#ifdef VEK_SNAPTRADE_CONSUMER_KEY
  p.build_snaptrade_consumer_key = VEK_SNAPTRADE_CONSUMER_KEY;
#endif
  return p;
}

namespace steps_impl {

void take_start_instant(StartupContext& ctx, const Platform&) {
  // A steady clock, so time measured from here is not bent by changes to the wall clock.
  ctx.start = std::chrono::steady_clock::now();
}

void catch_quit_signals(StartupContext&, const Platform& p) {
  // Hooks may be left empty, here and in most steps below; the step then does nothing for them.
  if (p.catch_quit_signals) p.catch_quit_signals();
}

// Belongs before the steps that read the environment, such as default_brokerage_credentials and
// install_logging. Logging is not up yet, so the result is kept in the context and install_logging
// reports a refused file.
void load_dotenv(StartupContext& ctx, const Platform& p) {
  ctx.dotenv = dotenv::load(p.working_dir);
  // The environment is final now: the passphrase may leave it.
  if (p.capture_passphrase) p.capture_passphrase();
  test_hooks::pin_save_waits();
}

// Moves the two credentials from the environment or the build into the holder that
// brokerage_credentials_flag asks later. With a built value of "abc", an unset variable yields
// "abc" and a variable set to "" yields ""; with neither, the result is nullopt.
void default_brokerage_credentials(StartupContext&, const Platform& p) {
  // The shell's values win, an empty one included; the build's fill only what is absent.
  // Both then leave the environment, so no child process inherits the signing key.
  auto take = [](const char* name, const std::string& built) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    std::optional<std::string> out;
    if (v) {
      // Copied before unsetenv, since the pointer from getenv is not to be used once the variable
      // is removed.
      out = std::string(v);
    } else if (!built.empty()) {
      out = built;
    }
    ::unsetenv(name);
    return out;
  };
  std::optional<std::string> id = take(snaptrade_flow::kClientIdVariable, p.build_snaptrade_client_id);
  std::optional<std::string> key = take(snaptrade_flow::kConsumerKeyVariable, p.build_snaptrade_consumer_key);
  snaptrade_flow::hold_credentials(id, key);
  // Destroying a string frees its memory without overwriting it, so these local copies are wiped
  // explicitly, after they have been handed over.
  if (id) data::wipe(*id);
  if (key) data::wipe(*key);
}

void install_logging(StartupContext& ctx, const Platform& p) {
  // An empty hook skips installation and is no failure; a hook that returns false ends in a panic.
  // Either variable may be unset, and null is then passed on.
  if (p.install_logging && !p.install_logging(logging::colour_wanted(std::getenv("NO_COLOR")),
                                              std::getenv(logging::kFilterVariable))) {
    panic_hook::panic("Unable to install global subscriber");
  }
  // Said only now that there is somewhere to say it.
  if (ctx.dotenv.file && ctx.dotenv.refusal != dotenv::Refusal::None) {
    vek::log::warn(kLogTarget, "ignored .env file: " + std::string(dotenv::refusal_text(ctx.dotenv.refusal)),
                   {{"path", ctx.dotenv.file->string()}});
  }
}

void install_panic_hook(StartupContext&, const Platform& p) {
  // Done even when there is no hook to install.
  panic_hook::set_main_thread();
  if (!p.install_panic_hook) return;
  auto base = data::paths::platform_data_dir(p.env);
  // With a base of /data the crash folder is /data/crashes. Without a base the hook is still
  // installed, with no folder.
  p.install_panic_hook(base ? std::optional(*base / "crashes") : std::nullopt);
}

// Has to come before create_application and before anything else that connects to the bus, since
// the replaced address only helps those who read it afterwards. It may also change the
// process-wide environment, which other threads must not be reading meanwhile.
void probe_session_bus(StartupContext&, const Platform& p) {
  if (p.probe_session_bus) p.probe_session_bus();
}

void create_application(StartupContext&, const Platform& p) { p.host->create_application(); }

void brokerage_credentials_flag(StartupContext& ctx, const Platform&) {
  // Asks the holder, not the environment: default_brokerage_credentials has removed the variables
  // by then, so this step must follow it.
  ctx.brokerage_credentials = snaptrade_flow::credentials_held();
  if (ctx.brokerage_credentials) vek::log::info(kLogTarget, "snaptrade credentials detected");
}

}  // namespace steps_impl

}  // namespace vek::app::startup
