/*
 * Carries changes of settings over to the agent's capability switches and to the shared search
 * prefix cache. Both effects remember the state of their last run and act on a transition, not on
 * a value: access going from off to on, or a changed pair of cache settings. The capability
 * switches and their defaults are matched by index, so the two arrays must keep the same order.
 */
#include "app/logic/window/effects/service_effects.h"

#include <optional>
#include <string>
#include <utility>

#include "app/logic/window/state/app_state.h"
#include "core/config/readers.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"
#include "reactive/reactive.h"

namespace vek::app::window {

void persist_agent_cap_defaults(const data::SqliteRepository& repo) {
  for (const AgentCapDefault& cap : kAgentCapabilityDefaults)
    (void)data::repo::set_setting(repo, cap.key, cap.on ? "true" : "false");
}

std::array<state::Signal<bool>, 5> agent_capability_signals(const state::AgentState& agent) {
  return {agent.cap_read_portfolio, agent.cap_research, agent.cap_notes, agent.cap_tags, agent.cap_app};
}

void install_agent_caps_default_effect(const state::AgentState& agent, AgentCapsDefaults d) {
  struct Memory {
    bool access;
    bool armed;
  };
  // Seeded from start-up, so access that was already on then is no transition in the first run and
  // switches nothing on.
  auto memory = std::make_shared<Memory>(Memory{d.access_at_startup, d.armed_at_startup});
  reactive::create_effect([agent, d = std::move(d), memory] {
    const bool access = agent.enabled.get();
    if (access && !memory->access && memory->armed) {
      // What reads turns on; nothing already on turns off.
      const auto caps = agent_capability_signals(agent);
      reactive::batch([&] {
        for (size_t i = 0; i < caps.size(); ++i)
          if (kAgentCapabilityDefaults[i].on) caps[i].set(true);
      });
      const state::SettingSaver writer = d.writer ? d.writer() : nullptr;
      // Stores what the switches now hold, not the defaults: notes turned on by hand before the
      // grant is written as "true". The untracked read keeps later flips from running this effect
      // again.
      if (writer && *writer)
        for (size_t i = 0; i < caps.size(); ++i)
          (*writer)(std::string(kAgentCapabilityDefaults[i].key), caps[i].get_untracked() ? "true" : "false");
      // Disarmed even when there was no writer, so turning access off and on again leaves the
      // switches as the user set them.
      memory->armed = false;
    }
    memory->access = access;
  });
}

void install_prefix_cache_effect(const state::AppState& s, std::shared_ptr<const data::Clock> clock) {
  using Pair = std::pair<uint64_t, uint64_t>;
  auto last = std::make_shared<std::optional<Pair>>();
  reactive::create_effect(
      [config = s.prefs.config, cache = s.shared->prefix_cache, clock = std::move(clock), last] {
        // Missing and invalid values read as 0, as an explicit 0 does.
        std::optional<state::PrefixCache> fresh;
        config.with([&](const core::config::LayeredConfig& layers) {
          Pair now{core::config::get_search_prefix_cache_size(layers).value_or(0),
                   core::config::get_u64(layers, "search.prefix_cache_ttl_sec").value_or(0)};
          // A reload that changes other settings ends here with `fresh` empty. Going from a
          // missing size to an explicit 0 compares equal too and keeps the cache.
          if (*last == now) return;
          *last = now;
          // Built before the cache's lock is taken.
          fresh.emplace(state::prefix_cache_from_config(layers, clock));
        });
        if (!fresh || !cache) return;
        // The swap drops every cached answer.
        cache->replace(std::move(*fresh));
      });
}

}  // namespace vek::app::window
