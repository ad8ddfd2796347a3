#include "data/repo/onboarding.h"

#include "data/repo/settings.h"
#include "data/stored/values.h"

namespace vek::data::repo {

RepoResult<vek::Unit> record_onboarding_completed(const SqliteRepository& repo) {
  return repo.with_transaction([](sql::Connection& tx) -> RepoResult<vek::Unit> {
    VEK_TRY(set_setting_on(tx, kOnboardingCompletedKey, "true"));
    // The action is stored as it is, not in the "custom:" form.
    VEK_TRY(tx.execute(
        "INSERT INTO audit_log (action, detail, created_at, actor) VALUES (?, ?, ?, ?)",
        {"onboarding.completed", "first-run onboarding completed", stored::now_rfc3339(), "user"}));
    return vek::Unit{};
  });
}

}  // namespace vek::data::repo
