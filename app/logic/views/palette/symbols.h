#pragma once
// The symbol search behind the palette and the symbol pickers: local index hits at once,
// remote hits after a pause in typing, merged into one short list. The remote job runs on
// the runtime and never touches a reactive cell: it fills an inbox and wakes the main
// thread, where the arrival trigger moves the inbox into the remote rows.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/platform/ui_waker.h"
#include "app/logic/state/app_state.h"
#include "app/logic/views/palette/rows.h"
#include "core/search_hit.h"
#include "data/runtime.h"
#include "data/yahoo/search.h"

namespace vek::app::palette {

inline constexpr size_t kLocalSymbolHits = 12;
inline constexpr size_t kRemoteSymbolHits = 10;
inline constexpr std::chrono::milliseconds kRemoteSearchPause{200};
inline constexpr uint8_t kSymbolSearchOffline = 2;

// What the model and its jobs share.
struct SymbolSearchShared {
  std::atomic<uint64_t> generation{0};
  std::mutex inbox_mu;
  std::vector<SymbolRow> inbox;
};

struct SymbolSearchServices {
  std::function<std::vector<core::SearchHit>(std::string_view, size_t)> local;  // empty: no index
  std::shared_ptr<data::yahoo::SymbolSearchSource> remote;                      // null: none
  std::shared_ptr<data::RuntimeHandle> runtime;                                 // null: none
  std::shared_ptr<state::SharedPrefixCache> cache;                              // null: none
  // A waker whose wake runs the function on the main thread; empty: answers are dropped.
  std::function<std::shared_ptr<platform::UiWaker>(std::function<void()>)> main_thread_waker;
};
// The window state's services.
SymbolSearchServices symbol_search_services(const state::AppState& s);

struct SymbolSearchModel {
  state::Signal<std::vector<SymbolRow>> local;
  state::Signal<std::vector<SymbolRow>> remote;
  state::Signal<std::vector<SymbolRow>> merged;
  state::Signal<uint8_t> status;  // 2 while offline, else 0
  reactive::Trigger arrival;
  std::shared_ptr<SymbolSearchShared> shared;
};

// In the current scope: the rows, the search, inbox and merge effects over the query.
SymbolSearchModel make_symbol_search(const state::AppState& s, state::Signal<std::string> query,
                                     SymbolSearchServices services);
// The merged rows, over the window state's services.
state::Signal<std::vector<SymbolRow>> symbol_search_model(const state::AppState& s,
                                                          state::Signal<std::string> query);

// One remote search, after its pause: nothing when a newer query exists; else at most 10
// hits, cached under the query and, while still the newest, put in the inbox with a wake.
// A failure is logged once and changes nothing.
struct RemoteSearchJob {
  std::string query;
  uint64_t generation = 0;
  std::shared_ptr<data::yahoo::SymbolSearchSource> remote;
  std::shared_ptr<state::SharedPrefixCache> cache;
  std::shared_ptr<SymbolSearchShared> shared;
  std::shared_ptr<platform::UiWaker> waker;
};
void remote_symbol_search_job(const RemoteSearchJob& job);

SymbolRow row_from_hit(const core::SearchHit& hit);
std::vector<SymbolRow> rows_from_cache(const std::vector<state::RemoteQuote>& quotes);

}  // namespace vek::app::palette
