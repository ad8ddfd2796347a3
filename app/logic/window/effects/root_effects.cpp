#include "app/logic/window/effects/root_effects.h"

#include <utility>

#include "app/logic/support/config/preferences.h"
#include "app/logic/window/effects/drawer_effects.h"
#include "app/logic/window/effects/holdings_settings_sync.h"
#include "app/logic/window/effects/navigation_effects.h"
#include "app/logic/window/effects/security_requests.h"
#include "app/logic/window/effects/tag_requests.h"
#include "app/logic/window/frame/page_requests.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/sections.h"

namespace vek::app::window {

LoadedPreferences loaded_preferences(const core::config::LayeredConfig& layers) {
  return {config::ui_config_from_config(layers), config::palette_config_from_config(layers),
          config::sidebar_config_from_config(layers),
          core::config::get_motion(layers).value_or(core::config::MotionConfig{}),
          config::search_config_from_config(layers)};
}

void install_root_effects(const state::AppState& s, RootEffectsInput in) {
  if (!in.clock) in.clock = data::SystemClock::shared();
  const std::optional<bool> trace = in.mailbox.trace;
  install_config_followers(s, in.followers);
  install_crash_context_effect(s.nav);
  install_prefix_cache_effect(s, in.clock);
  install_preference_effects(s, in.config_writes, in.loaded);
  if (in.audit) {
    if (!in.audit->clock) in.audit->clock = in.clock;
    install_session_filter_audit_effect(s.holdings, std::move(*in.audit));
  }
  if (!in.mailbox.clock) in.mailbox.clock = in.clock;
  install_ui_mailbox_effect(in.mailbox_wake, std::move(in.drain), std::move(in.mailbox));
  install_window_publishing(s, std::move(in.published));
  if (in.agent_caps) install_agent_caps_default_effect(s.agent, std::move(*in.agent_caps));
  install_page_request_effects(s, in.clock);
  install_position_drawer_effect(s);
  install_security_drawer_effect(s);
  install_holdings_settings_sync_effect(s);
  install_security_open_effect(s);
  install_security_research_effect(s);
  install_tag_research_effect(s);
  install_nav_history_effect(s.nav);
  install_page_switch_effect(s.nav, std::move(in.clear_focus), trace);
  install_page_warmup_effect(s, std::move(in.scheduler));
}

}  // namespace vek::app::window
