#pragma once
// The effects the window's root installs once, in order, over the window state: the
// configuration followers and the crash context, the prefix cache, the preference
// write-back, the session-filter audit, the UI mailbox drain, what the window publishes to
// background work, and the agent capability defaults. Start-up calls this once, on the
// main thread, inside the window's reactive scope; the effects live as long as it.

#include <functional>
#include <memory>
#include <optional>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/window/effects/config_followers.h"
#include "app/logic/window/effects/preference_effects.h"
#include "app/logic/window/effects/service_effects.h"
#include "app/logic/window/effects/session_filter_audit.h"
#include "app/logic/window/frame/window_publish.h"
#include "app/logic/window/mailbox/ui_mailbox_effect.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

struct RootEffectsInput {
  ConfigWriteTarget config_writes;
  LoadedPreferences loaded;
  ConfigFollowers followers;
  PublishedWindowState published;
  std::optional<AuditWriter> audit;             // none without a database
  std::optional<AgentCapsDefaults> agent_caps;  // none without a database
  reactive::Trigger mailbox_wake;               // notified on the main thread by the UiWaker
  MailboxDrain drain;
  UiMailboxEffectOptions mailbox;
  std::shared_ptr<const data::Clock> clock;         // null: the system clock
  std::function<void()> clear_focus;                // the window drops its keyboard focus
  std::shared_ptr<animation::Scheduler> scheduler;  // the toolkit's one-shot timers
};

// The preference tables of the configuration as the write-back effects start from.
LoadedPreferences loaded_preferences(const core::config::LayeredConfig& layers);

void install_root_effects(const state::AppState& s, RootEffectsInput input);

}  // namespace vek::app::window
