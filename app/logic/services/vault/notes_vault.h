#pragma once
// Where the notes vault lives.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "data/env.h"
#include "data/notes_vault/disk_vault.h"
#include "data/runtime.h"

namespace vek::app::services {

// `notes.vault_dir` trimmed, used as written (no "~" expansion, a relative path stays
// relative); else the data directory's "notes" folder. None without a data directory,
// whatever the setting says. Creates and checks nothing.
std::optional<std::filesystem::path> notes_vault_dir(const data::Env& env = data::Env::process());
// The same rule under a known data directory.
std::filesystem::path notes_vault_dir_in(const std::filesystem::path& data_dir);

// Writes the vaults' records left for later (DiskVault::RecordWrite::Later), in this order, on a
// worker of `runtime`, else at once: a vault of thousands of notes takes a while, and a save
// meanwhile takes the same lock before it writes one.
void write_vault_records(const data::RuntimeHandle& runtime,
                         std::vector<std::shared_ptr<data::notes_vault::DiskVault>> vaults);

}  // namespace vek::app::services
