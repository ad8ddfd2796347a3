/*
 * Runs preference work against the settings store and the snapshot builder, reporting each result
 * by log line, toast or mailbox post.
 */
#include "app/logic/services/jobs/preference_jobs.h"

#include <utility>

#include "app/logic/support/config/config.h"
#include "data/import_csv/column_map.h"
#include "data/repo/settings.h"

namespace vek::app::jobs {

void ui_pref_save_job(const JobEnv& env, const SettingWrite& write) {
  if (auto r = data::repo::set_setting(*env.repo, write.key, write.value); !r)
    log::write(write.level, write.target, std::string(write.failure) + r.error().fmt());
}

void forget_column_mappings_job(const JobEnv& env) {
  constexpr std::string_view title = "Column mappings";
  auto forgotten = data::import_csv::forget_column_maps(*env.repo);
  if (!forgotten) {
    env.toast(toast::ToastKind::Error, title, forgotten.error().fmt());
    return;
  }
  const uint64_t n = *forgotten;
  if (n == 0) {
    env.toast(toast::ToastKind::Info, title, "No remembered mappings to forget.");
    return;
  }
  // One gives "Forgot 1 remembered column mapping.", three give "Forgot 3 remembered column
  // mappings."
  env.toast(toast::ToastKind::Success, title,
            "Forgot " + std::to_string(n) + " remembered column mapping" + (n == 1 ? "" : "s") + ".");
}

void base_currency_snapshot_job(const JobEnv& env, const services::SnapshotRebuild& rebuild,
                                core::Currency base, std::optional<RecomputingSignal> recomputing) {
  auto snapshot = rebuild(config::load_benchmark_symbol(), base);
  if (snapshot) {
    env.mailbox.post_snapshot(std::move(*snapshot));
    return;
  }
  // The pages stop waiting and show the figures there are, in the base they name; the
  // build's own notice says why no others came.
  if (!recomputing) return;
  // The signal belongs to the window's thread, so this job only queues the change in finished_work
  // and does not touch the signal itself.
  env.mailbox.write([waiting = *recomputing, base](window::UiMailbox& m) {
    m.finished_work.push_back([waiting, base] {
      // The signal may be gone by then, or the wait may be for another base: if EUR failed after
      // USD was chosen, the wait for USD must go on.
      if (waiting.is_alive() && waiting.get_untracked() == base) waiting.set(std::nullopt);
    });
  });
}

}  // namespace vek::app::jobs
