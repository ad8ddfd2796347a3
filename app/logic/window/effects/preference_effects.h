#pragma once
// Writing the window's preferences back when they change: the ui, palette, sidebar,
// motion and search tables of user.toml, the allocation page's session filter, the
// sidebar's recent securities kept in step with the security page, the security page's
// research controls as one settings row and the allocation page's chart kinds.
//
// A table written whole is compared with its last-written copy first, so only a real
// change writes, and a change writes the whole table from the copy. With a poster the
// writes leave the window's thread: each takes the copy as it is when it runs, so quick
// changes in a row make one write.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/state/layout_state.h"
#include "app/logic/window/state/records.h"
#include "core/config/config.h"
#include "core/config/sections.h"
#include "core/result.h"

namespace vek::app::state {
struct AppState;
struct SharedHandles;
}  // namespace vek::app::state

namespace vek::app::window {

// Every failed configuration write shares this toast key, so a burst of failures of
// different settings shows one toast per 10 s.
inline constexpr std::string_view kConfigWriteToastKey = "config-write";
inline constexpr uint64_t kConfigWriteToastSeconds = 10;

// Where preference writes go and who hears of their failures.
struct ConfigWriteTarget {
  std::filesystem::path folder;              // the configuration folder
  std::shared_ptr<toast::ToastSink> toasts;  // null: the process-wide sink
  // Runs each write away from the window's thread, one after another in the order posted,
  // and a quit waits for them; null: a write runs at once on the caller's thread.
  std::function<void(std::function<void()>)> post = nullptr;
};

// A table as last changed (or as loaded), shared by the effects that write it; `changes`
// counts its changes, `written` the count its last write took.
template <class T>
struct Persisted {
  explicit Persisted(T v) : value(std::move(v)) {}
  std::mutex mu;
  T value;
  uint64_t changes = 0;
  uint64_t written = 0;
};

// The tables as start-up loaded them.
struct LoadedPreferences {
  core::config::UiConfig ui{};
  core::config::PaletteConfig palette{};
  core::config::SidebarConfig sidebar{};
  core::config::MotionConfig motion{};
  core::config::SearchConfig search{};
};

// The run's configuration folder and the window's config writer, which `shared` holds (none:
// writes run at once).
ConfigWriteTarget window_config_target(const state::SharedHandles* shared);

// The same in `folder` when one is given; none without a folder (nothing is written).
std::optional<ConfigWriteTarget> config_target_in(const std::optional<std::filesystem::path>& folder,
                                                  const state::SharedHandles* shared);

// One setting at a dotted key written (none: removed) where the target runs its writes, after
// those posted before it. A failure is logged "failed to persist <key>: <error>" and raises the
// throttled "Couldn't save setting" toast; the change stays in force for the run.
void persist_setting(const ConfigWriteTarget& target, std::string key,
                     std::optional<core::config::ConfigValue> value);

// The whole `ui` table into user.toml; a failure is logged and raises the throttled toast.
void persist_ui_config(const ConfigWriteTarget& target, const core::config::UiConfig& ui);
// The whole `palette` table, with the same failure handling.
void persist_palette_config(const ConfigWriteTarget& target, const core::config::PaletteConfig& palette);

// The `search` table as written: index_path as text, the cache settings as integers (a
// value TOML cannot hold fails the build with "u64 value was too large").
Result<core::config::ConfigValue, core::config::TomlError> search_table(
    const core::config::SearchConfig& search);

// "asset_class", "sector", "region", "account_type", "custom", "currency".
std::string_view session_dimension_name(state::SessionDimension dimension);
// "<dimension>|<first>|<second>"; the empty text for no filter.
std::string session_filter_text(const std::optional<state::SessionFilter>& filter);

// Installs the write-back effects in their start-up order; each runs once now, which
// writes only a signal that already differs from its loaded table.
void install_preference_effects(const state::AppState& s, const ConfigWriteTarget& target,
                                const LoadedPreferences& loaded);

// The security page's research controls as the JSON text of "security.module_state"
// (reads, and so subscribes to, the eight signals).
std::string research_controls_json(const state::LayoutState& layout);
// Hands the research controls to `save_setting` now and on every change.
void install_research_controls_effect(const state::LayoutState& layout,
                                      std::function<void(std::string key, std::string value)> save_setting);
// Hands each allocation chart kind to `save_setting` as it changes (not the kind it holds
// now, which is what was read or the default).
void install_allocation_chart_kind_effects(
    const state::LayoutState& layout, std::function<void(std::string key, std::string value)> save_setting);

}  // namespace vek::app::window
