/*
 * Starts the process by walking one fixed table of named steps, handing each the same
 * StartupContext and Platform. Before each row, the walk tests the row's condition against the
 * context as earlier steps left it, so the table's order is also the order of dependencies. A step
 * that sets an exit status ends the walk at once, while a quit signal before the window opens
 * narrows it to the closing row. Beside the walk stand process-wide slots for window notices, a
 * key source made on first use and the choice of data path.
 */
#include "app/logic/startup/startup.h"

#include <string.h>

#include <string>
#include <thread>

#include "app/logic/startup/quit_signals.h"
#include "app/logic/startup/test_hooks.h"
#include "data/encrypt.h"
#include "log/log.h"

namespace vek::app::startup {

// The slot is a function-local static, so it is built on the first call and shared by every run in
// the process; it does not start afresh with a new StartupContext.
support::SetOnce<toast::KeychainNotice>& keychain_notice() {
  static support::SetOnce<toast::KeychainNotice> slot;
  return slot;
}

// A slot apart from the keychain one despite the same type, so one run can hold both notices.
support::SetOnce<toast::KeychainNotice>& plaintext_notice() {
  static support::SetOnce<toast::KeychainNotice> slot;
  return slot;
}

// Takes the whole list as one value, so notices about several files have to be gathered before it
// is set.
support::SetOnce<std::vector<toast::KeychainNotice>>& config_notices() {
  static support::SetOnce<std::vector<toast::KeychainNotice>> slot;
  return slot;
}

// The context keeps the result: later calls get the same object, and the warning below appears at
// most once per context. The check and the fill take no lock, so a first call must not overlap
// another.
const data::at_rest::KeySource& key_source(StartupContext& ctx, const Platform& platform) {
  if (!ctx.key_source) {
    ctx.key_source = std::make_shared<data::at_rest::KeySource>(
        platform.key_source ? platform.key_source() : data::at_rest::KeySource{});
    // An empty passphrase still opens what it encrypted before, but protects nothing.
    if (ctx.key_source->passphrase) {
      auto passphrase = ctx.key_source->passphrase();
      // No passphrase at all stays silent, "" warns, and "abc" stays silent.
      if (passphrase && passphrase->empty())
        vek::log::warn(
            kLogTarget,
            "VEK_ENCRYPTION_PASSPHRASE is set but empty: the data at rest is encrypted with an empty "
            "passphrase and effectively unprotected; set a passphrase, or unset the variable to use "
            "the keychain");
    }
  }
  return *ctx.key_source;
}

// Joins at once, so the caller blocks and `work` may refer to the caller's locals. An exception
// that leaves `work` ends the process, since it cannot cross the thread.
void WindowHost::while_unlocking(const std::function<void()>& work) { std::thread(work).join(); }

// With neither a held folder nor a data directory the answer is an empty path; a file name
// appended to that would resolve against the working directory.
std::filesystem::path data_root(const StartupContext& ctx) {
  if (ctx.held_folder) return ctx.held_folder->root();
  return ctx.data_dir.value_or(std::filesystem::path());
}

// Names are views of string literals, so the copies kept in `ran` stay valid after the walk. The
// shutdown row must stay last: Finally rows also run on an ordinary start, at their place in the
// table.
const std::vector<Step>& steps() {
  using A = Applies;
  namespace s = steps_impl;
  static const std::vector<Step> all = {
      // Environment.
      {"take the start instant", A::Always, steps_impl::take_start_instant},
      {"catch quit signals", A::Always, steps_impl::catch_quit_signals},
      {"load .env", A::Always, steps_impl::load_dotenv},
      {"default the brokerage credentials", A::Always, steps_impl::default_brokerage_credentials},
      {"install logging", A::Always, steps_impl::install_logging},
      {"install the panic hook", A::Always, steps_impl::install_panic_hook},
      // Before the toolkit, which would wait on a silent bus without a bound.
      {"probe the session bus", A::Always, steps_impl::probe_session_bus},
      {"create the application object", A::Always, steps_impl::create_application},
      {"brokerage credentials flag", A::Always, steps_impl::brokerage_credentials_flag},
      // Data directory, runtime and configuration.
      {"resolve the data directory", A::Always, steps_impl::resolve_data_dir},
      {"build the async runtime", A::Always, steps_impl::build_runtime},
      {"load the configuration", A::Always, steps_impl::load_configuration},
      {"choose the start mode", A::Always, steps_impl::choose_mode},
      // Data at rest.
      {"prepare the data at rest", A::WithDataDir, steps_impl::prepare_at_rest},
      {"recovery prompt", A::WithDataDir, steps_impl::recovery_prompt},
      {"resolve the secrets key", A::WithDataDir, steps_impl::resolve_secrets_key},
      {"open the secrets store", A::WithDataDir, steps_impl::open_secrets_store},
      // Database and network.
      {"open the database", A::WithDataDir, steps_impl::open_database},
      {"degraded start", A::DegradedOnly, steps_impl::degraded_start},
      {"build the empty window state", A::DegradedOnly, steps_impl::build_empty_state},
      {"network settings", A::FullOnly, steps_impl::network_settings},
      {"market-data client", A::FullOnly, steps_impl::market_data_client},
      {"filings client", A::FullOnly, steps_impl::filings_client},
      // Background, window state and keymap.
      {"start the background services and build the window state", A::FullOnly,
       steps_impl::start_background_and_state},
      {"give the window the runtime and the keymap", A::Always, steps_impl::runtime_and_keymap},
      {"load the chart workspaces", A::FullOnly, steps_impl::load_chart_workspaces},
      {"read the start-up state", A::FullOnly, steps_impl::read_startup_state},
      // Window preparation.
      {"apply the preferences, theme and reduce motion", A::Always, steps_impl::apply_preferences},
      {"prepare the agent folder and start the agent server", A::FullOnly, steps_impl::start_agent_server},
      // Once the window's mailbox is the agent server's, which the workspace jobs write to.
      {"install the chart workspace hooks", A::FullOnly, steps_impl::install_workspace_hooks},
      // Before the window effects, which hand the user's check requests to its permit.
      {"build the release client and clean the update staging folder", A::Always,
       steps_impl::release_client_and_staging},
      {"install the window effects and the mailbox effect", A::Always, steps_impl::install_window_effects},
      {"release the runtime", A::DegradedOnly, steps_impl::release_runtime},
      {"load the brokerage registration", A::FullOnly, steps_impl::load_brokerage_registration},
      {"start the start-up tasks", A::FullOnly, steps_impl::start_startup_tasks},
      {"load the saved views and start the configuration watcher", A::FullOnly,
       steps_impl::saved_views_and_config_watcher},
      {"restore the settings-table preferences", A::FullOnly, steps_impl::restore_settings_preferences},
      {"install the window services", A::FullOnly, steps_impl::install_window_services},
      {"demo portfolio and statement import callbacks", A::FullOnly, steps_impl::demo_and_statement_import},
      {"install the account and brokerage actions", A::FullOnly, steps_impl::install_account_actions},
      {"check the installed callbacks", A::FullOnly, steps_impl::check_callbacks},
      // Window and event loop.
      {"open the window and run the event loop", A::Always, steps_impl::open_window_and_run},
      {"shutdown", A::Finally, steps_impl::shutdown},
  };
  return all;
}

namespace {
// Asked as each row is reached, so a step that changes `mode` or `data_dir` decides which of the
// later rows run.
bool applies(const Step& step, const StartupContext& ctx) {
  switch (step.applies) {
    case Applies::Always:
    case Applies::Finally: return true;
    case Applies::WithDataDir: return ctx.data_dir.has_value();
    case Applies::FullOnly: return ctx.mode == Mode::Full;
    case Applies::DegradedOnly: return ctx.mode == Mode::Degraded;
  }
  return false;
}
}  // namespace

int run(const Platform& platform, StartupContext& ctx) {
  bool stopped = false;
  for (const Step& step : steps()) {
    // Once stopped, the step's usual condition no longer counts. A signal during "load .env" lets
    // that step finish, then skips every row up to "shutdown".
    if (stopped ? step.applies != Applies::Finally : !applies(step, ctx)) continue;
    test_hooks::hold_before(step.name);
    // Recorded before the call, so a step that ends the start is still listed.
    ctx.ran.push_back(step.name);
    step.run(ctx, platform);
    // Returns without reaching the shutdown row; end_start_early does the cleanup in its place.
    if (ctx.exit_status) {
      end_start_early(ctx);
      return *ctx.exit_status;
    }
#ifndef NDEBUG
    // A wiring fault ends the start as a quit signal would: the shutdown still runs.
    if (!ctx.missing_callbacks.empty()) stopped = true;
#endif
    int signo = quit_signals::requested();
    // After the event loop has run, a signal changes nothing here, as the remaining rows run
    // anyway. `stopped` keeps the message from being logged twice.
    if (signo && !stopped && !ctx.window_opened) {
      // The abbreviation comes without its prefix: 15 gives "TERM", logged as "SIGTERM". A number
      // without one gives null and is logged as digits.
      const char* abbrev = ::sigabbrev_np(signo);
      vek::log::info(kLogTarget, "quit requested by signal; start-up stops here",
                     {{"signal", abbrev ? std::string("SIG") + abbrev : std::to_string(signo)},
                      {"step", std::string(step.name)}});
      stopped = true;
    }
  }
#ifndef NDEBUG
  // Checked after the loop, so the shutdown has already run when this status is returned.
  if (!ctx.missing_callbacks.empty()) return kMissingCallbacksStatus;
#endif
  // A start that a quit signal cut short also answers 0, as a requested quit is no failure.
  return 0;
}

}  // namespace vek::app::startup
