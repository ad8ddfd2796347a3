#pragma once
// The in-app update: from a published newer version to the new install folder in place,
// with only a restart missing. One run per process; every step posts its phase to the
// window, and a failure posts the reason; the staging folder beside the install folder is
// removed when the run ends either way.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/flow_outcome.h"
#include "core/result.h"
#include "data/net/environment.h"
#include "data/repo/repository.h"

namespace vek::app::update_flow {

struct UpdateTaskContext {
  // Where earlier builds staged (`updates` in the data folder), removed after a failed
  // run; a run stages beside the install folder.
  std::filesystem::path staging;
  window::MailboxHandle mailbox;
  std::shared_ptr<data::SqliteRepository> repo;     // for the audit row; null: none
  std::string version;                              // this build's
  std::optional<std::filesystem::path> executable;  // the running program; none: unknown
  data::net::NetEnvironment net = data::net::NetEnvironment::production();
  std::optional<std::vector<uint8_t>> release_key;  // the pinned key; none: nothing installs
};

// "The update service returned an unusable file name ({})" writes the name this way: in
// double quotes, with backslash escapes for quotes, backslashes and control characters.
std::string quoted_literal(std::string_view text);

// The run; the installed folder on success, else the message shown.
state::Outcome<std::filesystem::path> run_update(const UpdateTaskContext& ctx);

// The run with its ending: Ready, or Failed after the staging folder is removed; then
// clears `in_progress`.
void update_task(const UpdateTaskContext& ctx, std::atomic<bool>& in_progress);

}  // namespace vek::app::update_flow
