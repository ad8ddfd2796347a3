#include "app/logic/main/startup.h"

#include "data/encrypt.h"
#include "log/log.h"

namespace vek::app::main {

SetOnce<std::string>& keychain_notice() {
  static SetOnce<std::string> slot;
  return slot;
}

const data::at_rest::KeySource& key_source(StartupContext& ctx, const Platform& platform) {
  if (!ctx.key_source) {
    ctx.key_source = std::make_shared<data::at_rest::KeySource>(
        platform.key_source ? platform.key_source() : data::at_rest::KeySource{});
  }
  return *ctx.key_source;
}

const std::vector<Step>& steps() {
  using A = Applies;
  namespace s = steps_impl;
  static const std::vector<Step> all = {
      // Environment.
      {1, "take the start instant", A::Always, s::take_start_instant, ""},
      {2, "load .env", A::Always, s::load_dotenv, ""},
      {3, "default the brokerage credentials", A::Always, s::default_brokerage_credentials, ""},
      {4, "install logging", A::Always, s::install_logging, ""},
      // The crash log always captures a backtrace, so there is no switch to turn on.
      {5, "backtrace switch", A::Always, nullptr, "nothing: crash records always carry a backtrace"},
      {6, "install the panic hook", A::Always, s::install_panic_hook, ""},
      {7, "create the application object", A::Always, s::create_application, ""},
      {8, "brokerage credentials flag", A::Always, s::brokerage_credentials_flag, ""},
      // Data directory, runtime and configuration.
      {9, "resolve the data directory", A::Always, s::resolve_data_dir, ""},
      {10, "build the async runtime", A::Always, s::build_runtime, ""},
      {11, "load the configuration", A::Always, s::load_configuration, ""},
      {12, "choose the start mode", A::Always, s::choose_mode, ""},
      // Data at rest.
      {13, "prepare the data at rest", A::WithDataDir, s::prepare_at_rest, ""},
      {15, "recovery prompt", A::WithDataDir, s::recovery_prompt, ""},
      {16, "resolve the secrets key", A::WithDataDir, s::resolve_secrets_key, ""},
      {17, "open the secrets store", A::WithDataDir, s::open_secrets_store, ""},
      // Database and network.
      {18, "open the database", A::WithDataDir, s::open_database, ""},
      {19, "degraded start", A::DegradedOnly, s::degraded_start, ""},
      {20, "network settings", A::FullOnly, s::network_settings, ""},
      {21, "market-data client", A::FullOnly, nullptr, "the market-data clients"},
      {22, "filings client", A::FullOnly, nullptr, "the market-data clients"},
      // Background, state and keymap.
      {23, "background services and window state", A::FullOnly, nullptr, "the background sync and the window state"},
      {24, "keymap", A::Always, nullptr, "the window state"},
      {25, "chart workspaces", A::FullOnly, nullptr, "the chart workspaces"},
      {26, "start-up state and agent settings", A::FullOnly, nullptr, "the window state"},
      // Window preparation.
      {27, "theme and interface preferences", A::Always, nullptr, "themes and the window state"},
      {28, "UI mailbox effect", A::Always, nullptr, "the UI mailbox"},
      {29, "agent server", A::FullOnly, nullptr, "the agent server"},
      {30, "release client and update staging", A::Always, nullptr, "self-update"},
      {31, "release the runtime", A::DegradedOnly, s::release_runtime, ""},
      {32, "brokerage registration and base currency", A::FullOnly, nullptr, "brokerage sync"},
      {33, "history requests", A::FullOnly, nullptr, "the UI mailbox"},
      {34, "start-up task and service callbacks", A::FullOnly, nullptr, "the start-up tasks"},
      {35, "saved views and configuration watcher", A::FullOnly, nullptr, "saved views and the configuration watcher"},
      {36, "settings-table preferences", A::FullOnly, nullptr, "the window state"},
      {37, "window services and snapshot worker", A::FullOnly, nullptr, "the window services"},
      {38, "brokerage wiring", A::FullOnly, nullptr, "brokerage sync"},
      // Window and event loop.
      {39, "compose the window", A::Always, nullptr, "the window shell"},
      {40, "open the window and run the event loop", A::Always, s::open_window_and_run, ""},
      {41, "shutdown", A::Always, s::shutdown, ""},
  };
  return all;
}

namespace startup_detail {

bool applies(const Step& step, const StartupContext& ctx) {
  switch (step.applies) {
    case Applies::Always: return true;
    case Applies::WithDataDir: return ctx.data_dir.has_value();
    case Applies::FullOnly: return ctx.mode == Mode::Full;
    case Applies::DegradedOnly: return ctx.mode == Mode::Degraded;
  }
  return false;
}

}  // namespace startup_detail

int run(const Platform& platform, StartupContext& ctx) {
  for (const Step& step : steps()) {
    if (!startup_detail::applies(step, ctx)) continue;
    ctx.ran.push_back(step.number);
    if (step.run) step.run(ctx, platform);
    if (ctx.exit_status) return *ctx.exit_status;
  }
  return 0;
}

}  // namespace vek::app::main
