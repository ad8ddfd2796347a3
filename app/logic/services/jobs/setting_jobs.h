#pragma once
// Switches of the window kept in the settings table: encryption at rest (applied when the
// application quits), one agent setting, and the onboarding step and its completion.
// Failures are logged; for the encryption and agent switches another program's hold on the
// database is waited out, and the person hears of it (see write_setting_through_holds).

#include <string>
#include <string_view>

#include "app/logic/services/jobs/job_env.h"

namespace vek::app::jobs {

inline constexpr std::string_view kEncryptionEnabledKey = "encryption_enabled";
inline constexpr std::string_view kOnboardingStepKey = "onboarding_step";
inline constexpr std::string_view kEncryptionSettingLabel = "Encryption setting";
inline constexpr std::string_view kAgentSettingLabel = "AI agent setting";

// "encryption_enabled" as "true" or "false", then the audit entry "custom:encryption"
// ("encryption at rest enabled (applies at quit)"); no entry when the row failed.
void encryption_toggle_job(const JobEnv& env, bool enabled);

// One agent setting; a failure is logged at error level.
void agent_setting_save_job(const JobEnv& env, std::string_view key, std::string_view value);

// "onboarding_step"; a failure is a warning under "vek::onboarding".
void onboarding_step_job(const JobEnv& env, std::string_view step);

// "onboarding_completed" and its audit row together; a failure is a warning and writes
// neither.
void onboarding_completed_job(const JobEnv& env);

}  // namespace vek::app::jobs
