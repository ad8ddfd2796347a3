#pragma once
// The end of first-run onboarding: the "onboarding_completed" row and its audit row,
// written together or not at all.

#include <string_view>

#include "data/repo/repository.h"

namespace vek::data::repo {

inline constexpr std::string_view kOnboardingCompletedKey = "onboarding_completed";

// "onboarding_completed" = "true" and the audit row "onboarding.completed" / "first-run
// onboarding completed" (actor user, now) in one transaction.
RepoResult<vek::Unit> record_onboarding_completed(const SqliteRepository& repo);

}  // namespace vek::data::repo
