#pragma once
// The launchers of the account edits, the dated-position writes and the tag edits. Each
// returns at once; the tag edit first changes the window's own tag state.

#include <functional>
#include <optional>

#include "app/logic/services/background/background_filters.h"
#include "app/logic/services/jobs/account_jobs.h"
#include "app/logic/window/state/callback_slots.h"
#include "app/logic/window/state/subject_state.h"
#include "app/logic/window/state/tag_mutation.h"
#include "data/runtime.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::services {

void install_account_launchers(state::CallbackSlots& c, const jobs::AccountJobEnv& env);

// Applies an edit to the window's tag signals, given when it was made (the creation time of
// a tag it makes). The tag pages provide it.
using TagStateEdit =
    std::function<void(const state::SubjectState&, const state::TagMutation&, core::Instant)>;

struct TagMutationInputs {
  data::RuntimeHandle runtime;
  jobs::JobEnv env;
  std::optional<HistoryRequestSender> history;  // none: new members ask for no history
  TagStateEdit apply;                           // empty: the window's tags change on the next reload
  // On the worker, once the last edit asked has landed after a failed write, a merge, or a
  // snapshot whose tags the window held back: brings the stored tags to the window. Empty:
  // the window keeps what it shows until the next reload.
  std::function<void()> resync;
};

void install_tag_mutation_launcher(const state::AppState& s, TagMutationInputs in);

}  // namespace vek::app::services
