/*
 * Turns what start-up read into window state: which encryption status to show, where the key lies,
 * and the signals for onboarding, past syncs and the agent switches. The decision functions return
 * plain values and write no signal, while the two apply functions write signals, each inside one
 * reactive batch. The caller passes the key check in as a function, so the key source is consulted
 * only on the paths that need its answer.
 */
#include "app/logic/startup/startup_state.h"

#include "app/logic/pages/onboarding/overlay.h"
#include "app/logic/services/background/background_filters.h"
#include "app/logic/startup/startup.h"
#include "data/clock.h"
#include "data/encrypt.h"
#include "data/keychain.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::startup {

state::EncryptionStatus decide_encryption_status(data::at_rest::EncryptionOverride override, bool preference,
                                                 bool startup_switch,
                                                 const std::function<state::EncryptionStatus()>& key_check) {
  using Kind = state::EncryptionStatus::Kind;
  using data::at_rest::EncryptionOverride;
  // The override is settled before the preference: ForceOn runs the key check even with the
  // preference off, and ForceOff never runs it. Without an override, preference true and start-up
  // switch false gives OffByOverride, which keeps "wanted but held off" apart from plain Off.
  switch (override) {
    case EncryptionOverride::ForceOn: return key_check();
    case EncryptionOverride::ForceOff: return {preference ? Kind::OffByOverride : Kind::Off, {}};
    case EncryptionOverride::None: break;
  }
  if (!preference) return {Kind::Off, {}};
  if (!startup_switch) return {Kind::OffByOverride, {}};
  return key_check();
}

state::EncryptionStatus encryption_key_check(bool blob_present, const data::at_rest::KeySource& source) {
  using Kind = state::EncryptionStatus::Kind;
  // The copy on disk answers first and load_or_create_key comes last, because that call can make a
  // new key and must not do so when the answer is already known.
  if (blob_present) return {Kind::On, {}};
  // The passphrase's value is not needed to know that a key exists.
  if (source.passphrase && source.passphrase()) return {Kind::On, {}};
  auto key = data::at_rest::load_or_create_key(source);
  if (key) return {Kind::On, {}};
  vek::log::warn(kLogTarget, services::key_unavailable_error(key.error()));
  return {Kind::Unavailable, services::data_error_text(key.error())};
}

KeyLocation key_location(const data::at_rest::KeySource& source,
                         const std::optional<std::filesystem::path>& data_dir) {
  using Place = state::EncryptionStatus::KeyPlace;
  if (source.passphrase && source.passphrase()) return {Place::Passphrase, {}};
  if (source.store && source.store->backend() == "file" && data_dir)
    return {Place::KeyFile, *data_dir / "keyring"};
  return {Place::Keychain, {}};
}

void apply_startup_state(const state::AppState& s, const jobs::StartupState& st, bool auto_show_first_run) {
  reactive::batch([&] {
    s.portfolio.demo.set(st.demo());
    // Until the first snapshot a stored portfolio reads as empty: the pages show it loading.
    if (st.holds_portfolio && s.portfolio.total_value_text.get_untracked().empty())
      s.portfolio.portfolio_not_ready.set(true);
    const bool first = st.first_start();
    s.status.first_start.set(first);
    // A first start raises onboarding_deferred, and a later start with onboarding unfinished
    // raises onboarding_open. A resumed step that matches no page is still stored, and the page
    // signal then keeps its value.
    if (auto_show_first_run && !st.onboarding_done()) {
      if (auto step = st.resumed_onboarding_step(auto_show_first_run)) {
        if (auto page = onboarding::page_from_step(*step)) s.status.onboarding_page.set(*page);
        s.status.onboarding_step.set(step);
      }
      (first ? s.status.onboarding_deferred : s.status.onboarding_open).set(true);
    }
    // From here on a row that gives no value leaves its signal as it stood.
    if (auto t = jobs::setting_text(st.last_yahoo_at)) s.status.last_market_sync_at.set(t);
    if (auto t = jobs::setting_text(st.last_snaptrade_at)) s.status.last_brokerage_sync_at.set(t);
    if (auto text = st.last_sync_text(data::local_today())) s.status.last_sync_label.set(text);
    // The sidebar reads the instant, as it does after a sync.
    if (auto at = st.last_sync_instant()) s.status.last_sync_at.set(core::format_rfc3339_offset(*at));
    if (auto line = st.last_startup_line()) s.status.startup_time_line.set(line);
  });
}

void apply_agent_settings(const state::AppState& s, const jobs::AgentSwitches& switches,
                          const std::pair<jobs::SettingRead, jobs::SettingRead>& skills_export) {
  reactive::batch([&] {
    s.agent.enabled.set(switches.enabled);
    s.agent.cap_read_portfolio.set(switches.read_portfolio);
    s.agent.cap_research.set(switches.research);
    s.agent.cap_notes.set(switches.notes);
    s.agent.cap_tags.set(switches.tags);
    s.agent.cap_app.set(switches.app);
    auto folder = jobs::setting_text(skills_export.first);
    auto version = jobs::setting_text(skills_export.second);
    if (folder && version) s.agent.skills_export.set(state::SkillsExport{*folder, *version});
  });
}

}  // namespace vek::app::startup
