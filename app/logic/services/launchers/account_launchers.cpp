#include "app/logic/services/launchers/account_launchers.h"

#include <utility>

#include "app/logic/services/jobs/snapshot_jobs.h"
#include "app/logic/services/jobs/tag_mutation_job.h"
#include "app/logic/services/launchers/key_strand.h"
#include "app/logic/services/launchers/launcher.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/callback_slots.h"

namespace vek::app::services {

namespace {

// A tag the edit makes gets its id here, so the window and the database agree on it.
state::TagMutation with_new_tag_id(state::TagMutation mutation) {
  if (auto* create = std::get_if<state::tag_edit::Create>(&mutation); create && create->id.empty())
    create->id = core::TagId::mint();
  if (auto* tag = std::get_if<state::tag_edit::CreateAndTag>(&mutation); tag && tag->id.empty())
    tag->id = core::TagId::mint();
  return mutation;
}

}  // namespace

void install_account_launchers(state::CallbackSlots& c, const jobs::AccountJobEnv& env) {
  const data::RuntimeHandle rt = env.runtime;
  state::AccountSlots slots;
  slots.update_account_display = launcher<void(const core::AccountId&, const std::optional<std::string>&,
                                               const std::optional<std::string>&, uint64_t)>(
      [rt, env](const core::AccountId& id, const std::optional<std::string>& name,
                const std::optional<std::string>& color, uint64_t ticket) {
        rt.spawn(env.job.write([env, id, name, color, ticket] {
          jobs::account_display_update_job(env, id, name, color, ticket);
        }));
      });
  slots.create_manual_account =
      launcher<void(const core::AccountInput&)>([rt, env](const core::AccountInput& form) {
        rt.spawn(env.job.write([env, form] { jobs::manual_account_create_job(env, form); }));
      });
  slots.set_account_tracking =
      launcher<void(const core::AccountId&, bool)>([rt, env](const core::AccountId& id, bool snapshot) {
        rt.spawn(env.job.write([env, id, snapshot] { jobs::account_tracking_job(env, id, snapshot); }));
      });
  slots.save_positions_snapshot = launcher<void(const std::vector<data::repo::HoldingSnapshot>&, uint64_t)>(
      [rt, env](const std::vector<data::repo::HoldingSnapshot>& rows, uint64_t ticket) {
        rt.spawn(env.job.write([env, rows, ticket] { jobs::snapshot_save_job(env, rows, ticket); }));
      });
  slots.delete_dated_position =
      launcher<void(const core::AccountId&, const core::SecurityId&, core::Date, uint64_t)>(
          [rt, env](const core::AccountId& account, const core::SecurityId& security, core::Date as_of,
                    uint64_t ticket) {
            rt.spawn(env.job.write([env, account, security, as_of, ticket] {
              jobs::snapshot_delete_job(env, account, security, as_of, ticket);
            }));
          });
  state::install(c, std::move(slots));
}

void install_tag_mutation_launcher(const state::AppState& s, TagMutationInputs in) {
  // Every tag edit on one strand, in the order asked: a member added just after its tag is
  // made must not be written first and fail on the tag's reference. A stopped runtime
  // would keep a queued worker (and the state it holds) to its own end.
  auto strand = std::make_shared<KeyStrands>([rt = in.runtime](KeyStrands::Work work) {
    if (!rt.stopped()) rt.spawn(std::move(work));
  });
  // The tag signals only: the whole state would hold the slot that holds this.
  state::install(s.shared->callbacks,
                 state::TagSlots{launcher<void(const state::TagMutation&)>(
                     [subject = s.subject, writes = s.shared->tag_writes, strand,
                      in = std::move(in)](const state::TagMutation& edit) {
                       const core::Instant now =
                           std::chrono::time_point_cast<std::chrono::nanoseconds>(in.env.clock_ref().wall());
                       state::TagMutation mutation = with_new_tag_id(edit);
                       if (in.apply) in.apply(subject, mutation, now);
                       writes->asked();
                       strand->post("tags", in.env.write([env = in.env, history = in.history,
                                                          resync = in.resync, writes, mutation, now] {
                         const bool stale = jobs::tag_mutation_job(env, history, mutation, now);
                         // Counted before the resync reads it, so the fresh snapshot's tags are taken.
                         if (writes->landed(stale) && resync) resync();
                       }));
                     })});
}

}  // namespace vek::app::services
