#pragma once
// The two folders every file of the application lives under: the data directory
// (database, encrypted copies, secrets, attachments, notes, agent socket) and the
// configuration directory (TOML layers, keymaps, themes, classifications). Resolution
// only reads the environment and the user database; callers create the folders.

#include <filesystem>
#include <memory>
#include <optional>

#include "data/env.h"
#include "data/held_folder.h"

namespace vek::data::paths {

// `HOME` when set and not empty, else the user database's entry; none when neither.
std::optional<std::filesystem::path> home_dir(const Env& env = Env::process());

// The per-user folders of the platform, ignoring the application's own variables:
// $XDG_DATA_HOME/vek (default ~/.local/share/vek) and $XDG_CONFIG_HOME/vek (default
// ~/.config/vek). None when there is no home directory.
std::optional<std::filesystem::path> platform_data_dir(const Env& env = Env::process());
std::optional<std::filesystem::path> platform_config_dir(const Env& env = Env::process());
// $XDG_STATE_HOME/vek (default ~/.local/state/vek): what the application keeps about its
// folders outside them.
std::optional<std::filesystem::path> platform_state_dir(const Env& env = Env::process());

// While a run holds its data folder, the data folder the environment names is reached
// through it: data_dir and config_dir give paths through the held folder until the hold
// ends, so a folder put at the path meanwhile is never written.
class DataDirHold {
 public:
  DataDirHold() = default;
  explicit DataDirHold(std::shared_ptr<const held_folder::HeldFolder> folder);
  DataDirHold(DataDirHold&& other) noexcept;
  DataDirHold& operator=(DataDirHold&& other) noexcept;
  DataDirHold(const DataDirHold&) = delete;
  DataDirHold& operator=(const DataDirHold&) = delete;
  ~DataDirHold();

 private:
  void release();
  std::shared_ptr<const held_folder::HeldFolder> folder_;
};

// `VEK_DATA_DIR` as given (even empty), else the platform data folder; through the held
// folder while a hold of it lasts.
std::optional<std::filesystem::path> data_dir(const Env& env = Env::process());

// `VEK_CONFIG_DIR` when not empty, else `VEK_DATA_DIR`/config when that is not empty,
// else the platform configuration folder.
std::optional<std::filesystem::path> config_dir(const Env& env = Env::process());

}  // namespace vek::data::paths
