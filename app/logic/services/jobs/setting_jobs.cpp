/*
 * Writes single settings rows and reports failures to the log, since none of the jobs returns a
 * result. The encryption and agent switches go through the helper that waits out another program's
 * hold, while the onboarding writes go straight to the repository. Only the encryption switch adds
 * an audit entry here, as a second write after its row.
 */
#include "app/logic/services/jobs/setting_jobs.h"

#include "data/repo/audit.h"
#include "data/repo/onboarding.h"
#include "data/repo/settings.h"
#include "log/log.h"

namespace vek::app::jobs {

void encryption_toggle_job(const JobEnv& env, bool enabled) {
  // The quit seals the database as this row says: a hold on it is waited out, never dropped.
  if (auto r = write_setting_through_holds(env, kEncryptionSettingLabel,
                                           [&] {
                                             return data::repo::set_setting(*env.repo, kEncryptionEnabledKey,
                                                                            enabled ? "true" : "false");
                                           });
      !r) {
    // Leaving here keeps the audit log from naming a switch that was not stored.
    log::warn(kLogTarget, "failed to persist encryption toggle: " + r.error().fmt());
    return;
  }
  data::stored::AuditEntry entry;
  entry.action = data::stored::AuditAction::custom("encryption");
  entry.detail =
      std::string("encryption at rest ") + (enabled ? "enabled" : "disabled") + " (applies at quit)";
  entry.created_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(env.clock_ref().wall());
  entry.actor = data::stored::AuditActor::User;
  // The row and its entry are not one transaction: if this append fails, the setting stays as
  // written and only the warning tells of it.
  if (auto r = data::repo::append_audit_entry(*env.repo, entry); !r)
    log::warn(kLogTarget, "failed to audit encryption toggle: " + r.error().fmt());
}

void agent_setting_save_job(const JobEnv& env, std::string_view key, std::string_view value) {
  if (auto r = write_setting_through_holds(env, kAgentSettingLabel,
                                           [&] { return data::repo::set_setting(*env.repo, key, value); });
      !r)
    log::error(kLogTarget, "agent setting save failed: " + r.error().fmt());
}

void onboarding_step_job(const JobEnv& env, std::string_view step) {
  // One attempt, without waiting for a hold: a refused write costs only the remembered step.
  if (auto r = data::repo::set_setting(*env.repo, kOnboardingStepKey, step); !r)
    log::warn("vek::onboarding", "failed to persist onboarding step: " + r.error().fmt());
}

void onboarding_completed_job(const JobEnv& env) {
  if (auto r = data::repo::record_onboarding_completed(*env.repo); !r)
    log::warn(kLogTarget, "failed to persist onboarding completion: " + r.error().fmt());
}

}  // namespace vek::app::jobs
