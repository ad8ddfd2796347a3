#pragma once
// The Charts section's Benchmark Symbol field without a display. A new symbol is checked
// against the market-data service on the background runtime before it is kept; the answer
// comes back through a slot and a trigger and is applied once on the main thread. Only the
// newest commit of the field applies its answer: an older one is dropped without a toast.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/platform/ui_waker.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/records.h"
#include "core/config/config.h"
#include "data/net/environment.h"
#include "data/runtime.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

inline constexpr std::string_view kBenchmarkKey = "charts.benchmark_symbol";
// Daily bars of the last ten days; one bar or more accepts the symbol.
inline constexpr std::chrono::seconds kBenchmarkCheckWindow{864'000};

// What the check learned of a symbol. A service that was not reached says nothing of the
// symbol, so it is told apart from one that answered without data.
enum class BenchmarkAnswer : uint8_t { Found, NotFound, Unreachable };

// Found when the market-data service has daily bars of the symbol within the window that
// ends now on the environment's clock. Each check builds a client of its own (quotes 30 s,
// bars 3,600 s, two requests a second); a request that never reached the service (a failed
// connection, a time-out, no client) is Unreachable, any other failure NotFound.
BenchmarkAnswer check_benchmark_symbol(const data::net::NetEnvironment& env, const std::string& symbol);

// Filled once by the check, emptied once by the effect.
struct BenchmarkCheckSlot {
  std::mutex mu;
  std::optional<BenchmarkAnswer> found;
};

// What the field's commit reaches besides the page: all optional.
struct BenchmarkServices {
  // Absent: background services are not running, so nothing can be checked.
  std::shared_ptr<const data::RuntimeHandle> runtime;
  // The check run on the runtime; empty: check_benchmark_symbol with `net`.
  std::function<BenchmarkAnswer(const std::string&)> check;
  std::optional<data::net::NetEnvironment> net;
  // A waker that runs a function on the main thread.
  std::function<std::shared_ptr<platform::UiWaker>(std::function<void()>)> main_thread_waker;
  // The background services' copy and their wake-up on a change.
  std::shared_ptr<window::Locked<std::string>> cell;
  std::optional<state::BackgroundSender> changed;
  // Where user.toml is; none: the run's configuration folder.
  std::optional<std::filesystem::path> config_folder;
  // Runs the file's write away from the window's thread, after the writes posted before it;
  // empty: at once.
  std::function<void(std::function<void()>)> config_writes;
  // Null: the process-wide sink.
  std::shared_ptr<toast::ToastSink> toasts;
};

// The field's state, made with the page.
struct BenchmarkField {
  reactive::Signal<std::string> text;
  reactive::Signal<core::config::LayeredConfig> config;
  // Counts the commits that started a check; an answer applies only when its commit is
  // still the newest.
  std::shared_ptr<uint64_t> newest = std::make_shared<uint64_t>(0);
  // Notified on the main thread when a check answers. The waker that does it is made at the
  // first check and kept with the field: a waker drops the calls still queued when it goes,
  // so one released by the finished check on its worker would lose the answer.
  reactive::Trigger answered;
  std::shared_ptr<std::shared_ptr<platform::UiWaker>> waker =
      std::make_shared<std::shared_ptr<platform::UiWaker>>();
  // Why the symbol the field still holds was not taken; said under the field until an edit.
  reactive::Signal<std::optional<std::string>> refusal;
};
// The field in the current scope, showing the configured benchmark.
BenchmarkField create_benchmark_field(reactive::Signal<core::config::LayeredConfig> config);

enum class BenchmarkCommit : uint8_t {
  Kept,         // empty or the current symbol: the field shows the current one again
  Unavailable,  // no runtime: put back, "Benchmark unavailable" raised
  Checking,     // a check runs; the field keeps the typed text, refused or not
};

// Enter and focus-out in the field. The text is trimmed and upper-cased first.
BenchmarkCommit commit_benchmark_symbol(const BenchmarkField& field, std::string_view text,
                                        const BenchmarkServices& services);

}  // namespace vek::app::settings
