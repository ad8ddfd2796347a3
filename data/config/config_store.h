#pragma once
// The configuration layer files: defaults.toml < user.toml < local.toml directly in the
// configuration folder. Only user.toml is ever written, through a temporary file renamed
// over it: edited in its own text where its layout allows (comments and every byte outside
// the changed keys kept), else whole in the pretty form.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/config.h"
#include "core/result.h"
#include "data/error.h"

namespace vek::data::config {

inline constexpr std::string_view kDefaultsFile = "defaults.toml";
inline constexpr std::string_view kUserConfigFile = "user.toml";
inline constexpr std::string_view kLocalFile = "local.toml";

// The configuration directory of the run, or "." when there is none.
std::filesystem::path config_folder();

// A configuration file is a few kilobytes; a larger one than this is not read at all.
inline constexpr uintmax_t kMaxConfigBytes = 1024 * 1024;

// Reads one TOML file: none when it does not exist; an unreadable file (permission, a
// folder in its place, text that is not UTF-8, more than kMaxConfigBytes) is an I/O error,
// bad TOML a TOML error naming the line. Messages start with the file's path.
Result<std::optional<core::config::ConfigTable>, DataError> read_toml_file(const std::filesystem::path& path);

// The three layers of the folder; a missing file is an empty layer. The first failure
// wins and no layers are returned.
Result<core::config::LayeredConfig, DataError> read_layers(const std::filesystem::path& folder);
// The three layers, each file read on its own: one that cannot be read is an empty layer
// and its message is kept, in layer order; the other layers stand.
struct LayersRead {
  core::config::LayeredConfig layers;
  std::vector<std::string> problems;
};
LayersRead read_layers_each(const std::filesystem::path& folder);
// read_layers of config_folder(). Creates nothing.
Result<core::config::LayeredConfig, DataError> load();

// Writes one setting at a dotted key into user.toml. Empty segments are dropped; a key
// with none left fails with "empty config path: <key>" and touches nothing. An unreadable
// or invalid user.toml is left as it is and its error returned. The folder is created
// when missing.
Result<Unit, DataError> set_user_value(const std::filesystem::path& folder, std::string_view key,
                                       core::config::ConfigValue value);
Result<Unit, DataError> set_user_value(std::string_view key, core::config::ConfigValue value);

// Removes the setting at a dotted key from user.toml. A key with an empty segment fails
// with "empty config path: <key>"; a key that is not there (a step missing, or passing
// through a value that is no table) is removed already, and nothing is written. An
// unreadable or invalid user.toml is left as it is and its error returned. Comments and
// the order of keys are not kept: the file is written whole in the pretty form.
Result<Unit, DataError> remove_user_value(const std::filesystem::path& folder, std::string_view key);
Result<Unit, DataError> remove_user_value(std::string_view key);

// Replaces one top-level entry of user.toml (usually a whole section); the name is used
// as it is, dots included.
Result<Unit, DataError> write_user_value(const std::filesystem::path& folder, std::string_view name,
                                         core::config::ConfigValue value);
Result<Unit, DataError> write_user_value(std::string_view name, core::config::ConfigValue value);

// Text written through a temporary file beside the target, flushed and renamed over it,
// so a crash never leaves half a file. A symbolic link is followed and its target
// replaced. Errors are the operating system's text.
Result<Unit, DataError> replace_file_text(const std::filesystem::path& target, std::string_view text);

}  // namespace vek::data::config
