#pragma once
// The remote half of the window's symbol searches (the palette, the security picker, the
// link search): after a pause in typing one job asks the market-data service, fills the
// shared cache and, while its query is still the newest, leaves the outcome in a slot and
// wakes the main thread, whose delivery effect takes it. The job never touches a reactive
// cell; a newer query (a bump of the generation) makes every older job end without effect.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/platform/ui_waker.h"
#include "app/logic/window/state/prefix_cache.h"
#include "core/search_hit.h"

namespace vek::data {
class RuntimeHandle;
}
namespace vek::data::yahoo {
class SymbolSearchSource;
}
namespace vek::app::state {
struct AppState;
struct SharedHandles;
}  // namespace vek::app::state

namespace vek::app::window {

inline constexpr std::chrono::milliseconds kRemoteSearchPause{200};
inline constexpr size_t kRemoteSearchLimit = 10;

// What a symbol search asks: the local index at once, the remote service after the pause.
struct SymbolSearchServices {
  std::function<std::vector<core::SearchHit>(std::string_view, size_t)> local;  // empty: no index
  std::shared_ptr<data::yahoo::SymbolSearchSource> remote;                      // null: none
  std::shared_ptr<data::RuntimeHandle> runtime;                                 // null: none
  std::shared_ptr<state::SharedPrefixCache> cache;                              // null: none
  // A waker whose wake runs the function on the main thread; empty: answers are dropped.
  std::function<std::shared_ptr<platform::UiWaker>(std::function<void()>)> main_thread_waker;
};
// The window state's services.
SymbolSearchServices symbol_search_services(const state::SharedHandles& shared);
SymbolSearchServices symbol_search_services(const state::AppState& s);

// What one answer delivers: the hits, or (none) the failure mark.
struct RemoteSearchOutcome {
  std::optional<std::vector<state::RemoteQuote>> hits;
  bool failed() const { return !hits.has_value(); }
  friend bool operator==(const RemoteSearchOutcome&, const RemoteSearchOutcome&) = default;
};

// What a search's jobs share with the window: the generation (bumped on every new query)
// and the slot of the undelivered outcome.
struct RemoteSearchSlot {
  std::atomic<uint64_t> generation{0};
  std::mutex mu;
  std::optional<RemoteSearchOutcome> pending;
  // The generation of the job that left `pending`: a job may pass its last check just before
  // the window bumps the generation, so the drain compares again.
  uint64_t pending_generation = 0;
};

struct RemoteSearchJob {
  std::string query;  // trimmed
  uint64_t generation = 0;
  std::shared_ptr<data::yahoo::SymbolSearchSource> remote;
  std::shared_ptr<state::SharedPrefixCache> cache;  // null: none
  std::shared_ptr<RemoteSearchSlot> slot;
  std::shared_ptr<platform::UiWaker> waker;  // null: nobody is woken
  size_t limit = kRemoteSearchLimit;
  // A failure is logged once with `query` and `error`; with `deliver_failure` its mark is
  // delivered too, else nothing is.
  bool deliver_failure = true;
  std::string log_target;
  std::string log_message;
  // Run on the worker after a failure is logged (a throttled toast); empty: nothing.
  std::function<void()> on_failure;
};

// The job itself, once its pause is over: stale at the start, nothing is asked; an answer
// fills the cache before the second look at the generation, so a stale one is still kept.
void run_remote_search(const RemoteSearchJob& job);
// Runs the job on the runtime's clock after the pause; nothing when the runtime is gone.
void start_remote_search(const data::RuntimeHandle& runtime, RemoteSearchJob job);

// The delivery effect's step: the outcome waiting in the slot, taken out (none: nothing, or
// an outcome left by a job a newer query made stale, which is dropped).
std::optional<RemoteSearchOutcome> drain_remote_search(RemoteSearchSlot& slot);

}  // namespace vek::app::window
