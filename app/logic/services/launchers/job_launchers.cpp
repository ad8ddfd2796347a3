#include "app/logic/services/launchers/job_launchers.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/services/jobs/preference_jobs.h"
#include "app/logic/services/jobs/record_jobs.h"
#include "app/logic/services/jobs/setting_jobs.h"
#include "app/logic/services/launchers/key_strand.h"
#include "app/logic/services/launchers/launcher.h"
#include "app/logic/window/notes/deleted_here.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::services {

namespace {

using data::config::MetricPref;

// A list saver: the list as its JSON text under a fixed key.
state::Launcher<void(const std::vector<MetricPref>&)> list_saver(const std::shared_ptr<KeyStrands>& strands,
                                                                 const jobs::JobEnv& env,
                                                                 std::string_view key,
                                                                 std::string_view failure) {
  return launcher<void(const std::vector<MetricPref>&)>([strands, env, key = std::string(key),
                                                         failure](const std::vector<MetricPref>& list) {
    jobs::SettingWrite write{key, MetricPref::write_list(list), failure};
    strands->post(key, env.write([env, write = std::move(write)] { jobs::ui_pref_save_job(env, write); }));
  });
}

// A saver of rows whose key the caller names.
state::SettingSaver setting_saver(const std::shared_ptr<KeyStrands>& strands, const jobs::JobEnv& env,
                                  std::string_view failure) {
  return launcher<void(const std::string&, const std::string&)>(
      [strands, env, failure](const std::string& key, const std::string& value) {
        strands->post(key, env.write([env, write = jobs::SettingWrite{key, value, failure}] {
          jobs::ui_pref_save_job(env, write);
        }));
      });
}

void install_preference_savers(state::CallbackSlots& c, const data::RuntimeHandle& rt,
                               const jobs::JobEnv& env) {
  // One key's writes in order: a quick second choice (another tab, another list) is the one
  // stored, whichever worker takes which write.
  auto strands = std::make_shared<KeyStrands>([rt](KeyStrands::Work work) { rt.spawn(std::move(work)); });
  state::ListSaverSlots lists;
  lists.save_overview_metric_prefs =
      list_saver(strands, env, data::config::kOverviewMetricPrefsKey, jobs::kOverviewMetricPrefsFailure);
  lists.save_performance_metric_prefs = list_saver(strands, env, data::config::kPerformanceMetricPrefsKey,
                                                   jobs::kPerformanceMetricPrefsFailure);
  lists.save_security_modules = list_saver(strands, env, "security.modules", jobs::kSecurityModulesFailure);
  lists.save_security_header_stats =
      list_saver(strands, env, "security.header_stats", jobs::kSecurityHeaderStatsFailure);
  state::install(c, std::move(lists));
  state::PreferenceSlots p;
  p.save_tag_detail_modules = list_saver(strands, env, "tag_detail.modules", jobs::kTagDetailModulesFailure);
  p.save_overview_ui_pref = setting_saver(strands, env, jobs::kOverviewUiPrefFailure);
  p.save_performance_ui_pref = setting_saver(strands, env, jobs::kPerformanceUiPrefFailure);
  p.save_chart_ui_pref = setting_saver(strands, env, jobs::kChartUiPrefFailure);
  p.save_allocation_ui_pref = setting_saver(strands, env, jobs::kAllocationUiPrefFailure);
  p.save_research_controls = setting_saver(strands, env, jobs::kResearchControlsFailure);
  p.forget_column_mappings =
      launcher<void()>([rt, env] { rt.spawn(env.write([env] { jobs::forget_column_mappings_job(env); })); });
  state::install(c, std::move(p));
}

void install_setting_launchers(state::CallbackSlots& c, const JobLauncherInputs& in) {
  const data::RuntimeHandle rt = in.runtime;
  const jobs::JobEnv env = in.env;
  state::SettingSlots j;
  // One key's writes in order: two quick flips of a switch store the last one, also while a
  // hold on the database is waited out.
  auto strands = std::make_shared<KeyStrands>([rt](KeyStrands::Work work) { rt.spawn(std::move(work)); });
  j.save_encryption_toggle = launcher<void(bool)>([strands, env](bool enabled) {
    strands->post(std::string(jobs::kEncryptionEnabledKey),
                  env.write([env, enabled] { jobs::encryption_toggle_job(env, enabled); }));
  });
  if (in.usage) {
    j.measure_usage = launcher<void()>([rt, env, usage = in.usage] {
      rt.spawn([env, usage] {
        measure_usage(usage, env.mailbox.waker, *env.repo, env.env);
        env.mailbox.write([&](window::UiMailbox& m) { m.usage_report.put(current_usage(usage)); });
      });
    });
  }
  j.persist_agent_setting = launcher<void(const std::string&, const std::string&)>(
      [strands, env, own = in.own_agent_writes](const std::string& key, const std::string& value) {
        auto ticket = own ? own->enter(key) : nullptr;
        strands->post(
            key, env.write([env, key, value, ticket] { jobs::agent_setting_save_job(env, key, value); }));
      });
  j.persist_onboarding_progress =
      launcher<void(const std::string&, bool)>([rt, env](const std::string& step, bool completed) {
        if (completed) {
          // The flow goes on only once the completion is stored.
          rt.block_on([&env] { jobs::onboarding_completed_job(env); });
          return;
        }
        rt.spawn(env.write([env, step] { jobs::onboarding_step_job(env, step); }));
      });
  state::install(c, std::move(j));
  if (!in.startup_tasks) {
    state::declare_absent(c, state::Provider::StartupTasks, "no start-up tasks");
    return;
  }
  state::install(c, state::StartupTaskSlots{launcher<void()>([rt, tasks = in.startup_tasks] {
                   rt.spawn([tasks, start = rt.clock().now()] { tasks(start); });
                 })});
}

void install_record_launchers(state::CallbackSlots& c, const data::RuntimeHandle& rt, const jobs::JobEnv& env,
                              const state::NotesState& shown) {
  state::SavedViewSlots views;
  views.save_saved_view =
      launcher<void(const data::views::SavedView&)>([rt, env](const data::views::SavedView& v) {
        rt.spawn(env.write([env, v] { jobs::saved_view_upsert_job(env, v); }));
      });
  views.delete_saved_view = launcher<void(const std::string&)>([rt, env](const std::string& id) {
    rt.spawn(env.write([env, id] { jobs::saved_view_delete_job(env, id); }));
  });
  views.star_saved_view = launcher<void(const std::string&)>([rt, env](const std::string& id) {
    rt.spawn(env.write([env, id] { jobs::saved_view_star_job(env, id); }));
  });
  state::install(c, std::move(views));
  // One note's saves and its delete in the order asked for: two saves a moment apart (the
  // first one, then the keys typed since, under another title) must not reach the file and
  // the database the other way round.
  // A stopped runtime would keep a queued worker (and the state it holds) to its own end.
  auto notes = std::make_shared<KeyStrands>([rt](KeyStrands::Work work) {
    if (!rt.stopped()) rt.spawn(std::move(work));
  });
  state::NoteSlots j;
  j.save_note = launcher<void(const core::UserEvent&)>([notes, env](const core::UserEvent& note) {
    if (env.failed_notes) env.failed_notes->handed(note, env.clock_ref().now());
    notes->post(note.id.str(), env.write([env, note] { jobs::note_save_job(env, note); }));
  });
  j.save_edited_note = launcher<void(const core::UserEvent&, const std::vector<core::UserEvent>&)>(
      [notes, env](const core::UserEvent& note, const std::vector<core::UserEvent>& read) {
        if (env.failed_notes) {
          env.failed_notes->read_before_save(read);
          env.failed_notes->handed(note, env.clock_ref().now());
        }
        notes->post(note.id.str(), env.write([env, note] { jobs::note_save_job(env, note, true); }));
      });
  if (env.failed_notes) {
    // A failed save whose editor went (another note opened) is tried again from here, in the
    // note's own order, until it is stored.
    rt.run_every(jobs::kUnattendedRetryTick, [notes, env] {
      for (core::UserEvent& note : env.failed_notes->due(env.clock_ref().now()))
        notes->post(note.id.str(),
                    env.write([env, note = std::move(note)] { jobs::note_save_job(env, note, true); }));
    });
  }
  j.discard_note_save = launcher<void(const core::UserEventId&)>(
      [env](const core::UserEventId& id) { jobs::note_save_given_up_job(env, id); });
  // Every door of the window deletes through here: the note closes where it is open first.
  j.delete_note = launcher<void(const core::UserEventId&)>([notes, env, shown](const core::UserEventId& id) {
    app::notes::close_deleted_note(shown, id);
    notes->post(id.str(), env.write([env, id] { jobs::note_delete_job(env, id); }));
  });
  state::install(c, std::move(j));
}

}  // namespace

void install_job_launchers(const state::AppState& s, const JobLauncherInputs& in) {
  state::CallbackSlots& c = s.shared->callbacks;
  install_preference_savers(c, in.runtime, in.env);
  install_setting_launchers(c, in);
  install_record_launchers(c, in.runtime, in.env, s.notes);
}

std::function<void(core::Currency)> base_currency_snapshot_launcher(
    data::RuntimeHandle runtime, jobs::JobEnv env, SnapshotRebuild rebuild,
    std::optional<jobs::RecomputingSignal> recomputing) {
  return [runtime = std::move(runtime), env = std::move(env), rebuild = std::move(rebuild),
          recomputing](core::Currency base) {
    env.mailbox.follow_base(base);
    runtime.spawn(env.write([env, rebuild, base, recomputing] {
      jobs::base_currency_snapshot_job(env, rebuild, base, recomputing);
    }));
  };
}

}  // namespace vek::app::services
