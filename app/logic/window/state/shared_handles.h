#pragma once
// The members of the window state other threads may reach, shared by every copy.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/window/state/callback_slots.h"
#include "app/logic/window/state/prefix_cache.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/tag_writes.h"
#include "core/search_hit.h"

namespace vek::data {
class RuntimeHandle;
}
namespace vek::data::net {
struct NetEnvironment;
}
namespace vek::data::yahoo {
class SymbolSearchSource;
}
namespace vek::agent {
class ActivityLog;
}
namespace vek::agent::socket {
class AgentPresence;
}
namespace vek::app::window {
template <class T>
struct Locked;
}  // namespace vek::app::window
namespace vek::app::platform {
class FileChooser;
class UiWaker;
}  // namespace vek::app::platform

namespace vek::app::state {

// Where work is posted (`config_writes`, `window_work`): the work goes there, or runs at once
// where nothing is set.
inline void post_or_run(const std::function<void(std::function<void()>)>& post, std::function<void()> work) {
  if (post)
    post(std::move(work));
  else
    work();
}

// The members other threads may reach, shared by every copy of the state.
struct SharedHandles {
  std::shared_ptr<data::RuntimeHandle> runtime;  // installed by main after construction
  std::shared_ptr<SharedPrefixCache> prefix_cache;
  // The symbol searches of the palette and the pickers: the local index (empty: none), the
  // remote service (null: none), and a waker that runs a function on the main thread
  // (empty: remote answers are never shown).
  std::function<std::vector<core::SearchHit>(std::string_view, size_t)> local_symbol_search;
  std::shared_ptr<data::yahoo::SymbolSearchSource> remote_symbol_search;
  // The committed documents of the local index, its marker included; empty: no index.
  std::function<uint64_t()> search_document_count;
  // Runs the function after each commit of the local index (off the window's thread) while
  // the handle returned is held; empty: no index.
  std::function<std::shared_ptr<void>(std::function<void()>)> watch_search_commits;
  std::function<std::shared_ptr<platform::UiWaker>(std::function<void()>)> main_thread_waker;
  std::optional<BackgroundSender> background;
  // The background services' benchmark and where market data is fetched from; null
  // without background services.
  std::shared_ptr<window::Locked<std::string>> benchmark_cell;
  std::shared_ptr<const data::net::NetEnvironment> market_net;
  bool brokerage_linking_configured = false;
  // The platform's save and open dialogs; null where there are none (tests, no display).
  std::shared_ptr<platform::FileChooser> file_chooser;
  // The agent server's listening state and activity log, read by the AI Agents settings;
  // null while no server runs.
  std::shared_ptr<const agent::socket::AgentPresence> agent_presence;
  std::shared_ptr<const agent::ActivityLog> agent_activity;
  // Runs a write of user.toml away from the window's thread, in order after the preference
  // writes posted before it; empty: the caller writes at once.
  std::function<void(std::function<void()>)> config_writes;
  // Runs a function on the window's thread at its next drain, after the answers posted
  // before it (a write's outcome the window must show); empty: at once.
  std::function<void(std::function<void()>)> window_work;
  CallbackSlots callbacks;
  // The tag edits asked and stored, shared with the workers that write them.
  std::shared_ptr<TagWrites> tag_writes = std::make_shared<TagWrites>();
  std::vector<std::string> member_names;  // creation order
};

}  // namespace vek::app::state
