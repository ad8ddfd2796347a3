/*
 * Checks a typed benchmark symbol against the price service before taking it over.
 * commit_benchmark_symbol settles the simple cases at once and otherwise starts a worker, which
 * leaves its answer in a slot and wakes the main thread. An effect there picks the answer up and
 * hands it to accept, reject or unchecked. Signals are changed only on the main thread; the slot's
 * mutex guards what the worker passes over. A counter shared by all copies of the field lets only
 * the newest check take effect.
 */
#include "app/logic/pages/settings/benchmark.h"

#include <utility>

#include "app/logic/support/config/config.h"
#include "app/logic/window/effects/preference_effects.h"
#include "app/logic/window/state/shared_handles.h"
#include "core/unicode.h"
#include "data/config/config_store.h"
#include "data/yahoo/client.h"
#include "data/yahoo/daily_bars.h"
#include "data/yahoo/error.h"
#include "log/log.h"

namespace vek::app::settings {

namespace {
constexpr std::string_view kBenchmarkLogTarget = "vek::views::settings::benchmark";

void raise(const BenchmarkServices& services, toast::ToastKind kind, std::string_view title,
           std::string_view body) {
  if (services.toasts)
    services.toasts->push(kind, title, body);
  else
    toast::push(kind, title, body);
}

// Goes out under the key and interval of the window's other config writes, so that a run of failed
// saves does not pile up toasts.
void raise_write_failure(const BenchmarkServices& services) {
  constexpr std::string_view title = "Couldn't save setting";
  constexpr std::string_view body = "Your change may not survive a restart.";
  using window::kConfigWriteToastKey;
  using window::kConfigWriteToastSeconds;
  if (services.toasts)
    services.toasts->push_throttled(kConfigWriteToastKey, kConfigWriteToastSeconds, toast::ToastKind::Error,
                                    title, body);
  else
    toast::push_throttled(kConfigWriteToastKey, kConfigWriteToastSeconds, toast::ToastKind::Error, title,
                          body);
}

// An accepted symbol: live at once, in user.toml, and in the background services' copy.
void accept(const BenchmarkField& field, const BenchmarkServices& services, const std::string& symbol) {
  field.config.try_update(
      [&](core::config::LayeredConfig& c) { core::config::set_dotted(c.user, kBenchmarkKey, symbol); });
  // The cell is filled before `changed` is signalled, so a listener that wakes finds the new
  // symbol in it.
  if (services.cell) {
    std::lock_guard lock(services.cell->mu);
    services.cell->value = symbol;
  }
  if (services.changed && services.changed->try_send) services.changed->try_send();
  field.text.try_set(symbol);
  field.refusal.try_set(std::nullopt);
  // The confirmation waits for the file, and is read here, where the commit asked for it.
  const bool confirm = !toast::suppressed();
  // Captures copies, because the write may run after accept has returned and its reference
  // parameters are gone.
  auto write = [services, symbol, confirm] {
    auto written = services.config_folder
                       ? data::config::set_user_value(*services.config_folder, kBenchmarkKey, symbol)
                       : data::config::set_user_value(kBenchmarkKey, symbol);
    if (!written) {
      // The choice holds for this run only; say so rather than claim it was saved.
      log::warn(kBenchmarkLogTarget, "failed to persist setting",
                {{"path", std::string(kBenchmarkKey)}, {"error", written.error().fmt()}});
      raise_write_failure(services);
      return;
    }
    if (confirm)
      raise(services, toast::ToastKind::Success, "Benchmark updated",
            "Now comparing against " + symbol + ".");
  };
  state::post_or_run(services.config_writes, std::move(write));
}

// The typed symbol stays in the field, so it can be mended rather than typed again; the line
// under it is short enough for the field's width, the toast says the rest.
void reject(const BenchmarkField& field, const BenchmarkServices& services, const std::string& symbol,
            const std::string& previous) {
  field.refusal.try_set("No recent prices for " + symbol + "; " + previous + " stays");
  if (!toast::suppressed())
    raise(services, toast::ToastKind::Error, "Unknown symbol", "No recent price data found for that symbol.");
}

// Nothing is known of the symbol: saying it has no data would send the person away from a
// symbol that may be right.
void unchecked(const BenchmarkField& field, const BenchmarkServices& services, const std::string& symbol,
               const std::string& previous) {
  field.refusal.try_set("Couldn't check " + symbol + " offline; " + previous + " stays");
  if (!toast::suppressed())
    raise(services, toast::ToastKind::Error, "Couldn't check " + symbol,
          "The market-data service can't be reached, so the benchmark stays " + previous +
              ". Try again once Vek is online.");
}
}  // namespace

// Asks for daily bars over the recent window and judges the symbol by whether any come back. It
// makes a client of its own and waits for the fetch, so commit_benchmark_symbol calls it on the
// worker.
BenchmarkAnswer check_benchmark_symbol(const data::net::NetEnvironment& env, const std::string& symbol) {
  data::yahoo::YahooClientConfig config;
  config.quote_ttl = std::chrono::seconds(30);
  config.bars_ttl = std::chrono::seconds(3600);
  config.requests_per_second = 2;
  auto client = data::yahoo::YahooClient::create(config, env);
  // Without a client nothing was learned about the symbol, so the answer is not NotFound.
  if (!client) return BenchmarkAnswer::Unreachable;
  const std::shared_ptr<const data::Clock> clock = env.clock ? env.clock : data::SystemClock::shared();
  const core::Instant end = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock->wall());
  const core::Instant start = end - kBenchmarkCheckWindow;
  auto bars = data::yahoo::daily_bar_source(*client)->fetch_daily_bars(symbol, start, end);
  if (!bars) {
    // The error's text separates the cases: only one recognised as a connection failure means
    // Unreachable, and other errors count against the symbol.
    if (data::yahoo::unreachable_text(bars.error().fmt())) return BenchmarkAnswer::Unreachable;
    return BenchmarkAnswer::NotFound;
  }
  return bars->empty() ? BenchmarkAnswer::NotFound : BenchmarkAnswer::Found;
}

// The counter and the waker sit behind shared pointers so that every copy of the field, including
// those captured by effects, sees the same ones. The config is read untracked, so a surrounding
// effect does not rerun when it changes.
BenchmarkField create_benchmark_field(reactive::Signal<core::config::LayeredConfig> config) {
  return BenchmarkField{reactive::create_signal(config::benchmark_symbol(config.get_untracked())),
                        config,
                        std::make_shared<uint64_t>(0),
                        reactive::create_trigger(),
                        std::make_shared<std::shared_ptr<platform::UiWaker>>(),
                        reactive::create_signal(std::optional<std::string>())};
}

BenchmarkCommit commit_benchmark_symbol(const BenchmarkField& field, std::string_view text,
                                        const BenchmarkServices& services) {
  // " spy " becomes "SPY", so a different case or stray spaces around the current symbol do not
  // start a check.
  const std::string symbol = core::unicode::to_upper(core::unicode::trim(text));
  const std::string current = config::benchmark_symbol(field.config.get_untracked());
  if (symbol.empty() || symbol == current) {
    // Puts the stored spelling back in place of what was typed and clears a refusal left by an
    // earlier attempt.
    field.text.set(current);
    field.refusal.set(std::nullopt);
    return BenchmarkCommit::Kept;
  }
  if (!services.runtime || !services.runtime->valid()) {
    field.text.set(current);
    field.refusal.set(std::nullopt);
    raise(services, toast::ToastKind::Error, "Benchmark unavailable", "Background services are not running.");
    return BenchmarkCommit::Unavailable;
  }

  // Each check remembers its own number. If commit 2 starts while 1 is still running, the counter
  // stands at 2 and the answer to 1 is dropped.
  const uint64_t commit = ++*field.newest;
  auto slot = std::make_shared<BenchmarkCheckSlot>();
  const reactive::Scope owner = reactive::Scope::current();
  // The effect gets a child scope so that it can be disposed after one answer without touching the
  // owner.
  const reactive::Scope check_scope = owner.child();
  // Made once and reused by later commits. It notifies the trigger shared by all checks of the
  // field, so each effect has to look in its own slot.
  if (!*field.waker && services.main_thread_waker)
    *field.waker = services.main_thread_waker([answered = field.answered] { answered.try_notify(); });
  check_scope.run([&] {
    reactive::create_effect([=] {
      // Must come before the early return: the first run usually finds the slot empty, and without
      // this the effect would never run again.
      field.answered.track();
      std::optional<BenchmarkAnswer> found;
      {
        std::lock_guard lock(slot->mu);
        // Takes the answer out, so a further notification cannot apply it twice, and releases the
        // lock before any handler runs.
        found = std::exchange(slot->found, std::nullopt);
      }
      if (!found) return;
      // A newer commit of the field decides; this answer is dropped quietly.
      if (*field.newest == commit) {
        // Keeps signals read by the handlers from becoming dependencies of this effect.
        reactive::untrack([&] {
          // Whatever the handlers create belongs to the owner and outlives the check's scope,
          // which is disposed right after.
          owner.run([&] {
            switch (*found) {
              case BenchmarkAnswer::Found: accept(field, services, symbol); break;
              case BenchmarkAnswer::NotFound: reject(field, services, symbol, current); break;
              case BenchmarkAnswer::Unreachable: unchecked(field, services, symbol, current); break;
            }
          });
        });
      }
      // Reached for outdated answers too, so their effects do not linger.
      check_scope.dispose();
    });
  });

  auto check = services.check;
  if (!check) {
    // Copied into the closure below, as the worker uses it after this function has returned.
    const data::net::NetEnvironment env =
        services.net ? *services.net : data::net::NetEnvironment::production();
    check = [env](const std::string& s) { return check_benchmark_symbol(env, s); };
  }
  // The worker only borrows the waker: the field keeps it, on the main thread.
  const std::weak_ptr<platform::UiWaker> waker = *field.waker;
  services.runtime->spawn([check = std::move(check), slot, waker, symbol] {
    const BenchmarkAnswer found = check(symbol);
    {
      // The answer is stored before the wake; the other way round, the effect could find an empty
      // slot and get no second call. If the waker is gone, the answer stays unread.
      std::lock_guard lock(slot->mu);
      slot->found = found;
    }
    if (const auto w = waker.lock()) w->wake();
  });
  return BenchmarkCommit::Checking;
}

}  // namespace vek::app::settings
