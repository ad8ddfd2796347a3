#pragma once
// Where the notes vault lives.

#include <filesystem>
#include <optional>

#include "data/env.h"

namespace vek::app::services {

// `notes.vault_dir` trimmed, used as written (no "~" expansion, a relative path stays
// relative); else the data directory's "notes" folder. None without a data directory,
// whatever the setting says. Creates and checks nothing.
std::optional<std::filesystem::path> notes_vault_dir(const data::Env& env = data::Env::process());
// The same rule under a known data directory.
std::filesystem::path notes_vault_dir_in(const std::filesystem::path& data_dir);

}  // namespace vek::app::services
