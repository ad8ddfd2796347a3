#pragma once
// The two folders every file of the application lives under: the data directory
// (database, encrypted copies, secrets, attachments, notes, agent socket) and the
// configuration directory (TOML layers, keymaps, themes, classifications). Resolution
// only reads the environment and the user database; callers create the folders.

#include <filesystem>
#include <optional>

#include "data/env.h"

namespace vek::data::paths {

// `HOME` when set and not empty, else the user database's entry; none when neither.
std::optional<std::filesystem::path> home_dir(const Env& env = Env::process());

// The per-user folders of the platform, ignoring the application's own variables:
// $XDG_DATA_HOME/vek (default ~/.local/share/vek) and $XDG_CONFIG_HOME/vek (default
// ~/.config/vek). None when there is no home directory.
std::optional<std::filesystem::path> platform_data_dir(const Env& env = Env::process());
std::optional<std::filesystem::path> platform_config_dir(const Env& env = Env::process());

// `VEK_DATA_DIR` as given (even empty), else the platform data folder.
std::optional<std::filesystem::path> data_dir(const Env& env = Env::process());

// `VEK_CONFIG_DIR` when not empty, else `VEK_DATA_DIR`/config when that is not empty,
// else the platform configuration folder.
std::optional<std::filesystem::path> config_dir(const Env& env = Env::process());

}  // namespace vek::data::paths
