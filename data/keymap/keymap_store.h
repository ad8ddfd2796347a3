#pragma once
// Keymap layers and the user keymap. A running keymap merges named layers: the built-in
// "default" and "vim" texts and files "<name>.toml" in the keymaps folder of the
// configuration directory. The user keymap ("user" layer, keymaps/user.toml) is edited
// in place: a write removes and appends [[bind]] tables and keeps every other byte,
// comments included. A user keymap that is not valid is never rewritten.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/keymap/keymap.h"
#include "core/result.h"
#include "data/error.h"

namespace vek::data::keymap {

inline constexpr std::string_view kKeymapsFolder = "keymaps";
inline constexpr std::string_view kUserKeymapLayer = "user";

// "<config folder>/keymaps/<layer>.toml". Creates nothing.
std::filesystem::path keymap_path(const std::filesystem::path& config_folder, std::string_view layer);
// The same under the configuration directory of the run (or ".").
std::filesystem::path keymap_path(std::string_view layer);
// keymaps/user.toml, the user keymap (not the configuration's user.toml).
std::filesystem::path user_keymap_path(const std::filesystem::path& config_folder);

// Parses every layer, in order, and merges them: a later binding with the same chords
// and context replaces the earlier one in place. A missing or unreadable file fails the
// whole load ("failed to read keymap file <path>: <error>").
Result<core::keymap::Keymap, core::keymap::KeymapError> load(const std::filesystem::path& config_folder,
                                                             const std::vector<std::string>& layers);
Result<core::keymap::Keymap, core::keymap::KeymapError> load(const std::vector<std::string>& layers);

// The keymap the window runs with: "default", the configured layers (without "default"
// and "user"), then "user" when keymaps/user.toml exists. When that fails to load, the
// warning "configured keymap failed to load, falling back to default" is logged and
// "default" alone is loaded.
core::keymap::Keymap load_configured(const std::filesystem::path& config_folder,
                                     const std::vector<std::string>& configured);

// One top-level [[bind]] table of the user keymap.
struct BindTable {
  // Byte range of its lines in the text as read; none for a table added in memory.
  std::optional<std::pair<size_t, size_t>> span;
  // Its index in the file's bind array; none for an added table.
  std::optional<size_t> index;
  // The TOML text of an added table.
  std::string added_text;
  // The fields removal compares; a value that is not a string counts as absent.
  std::optional<std::string> action;
  std::optional<std::string> action_arg;
  std::optional<std::string> context;
};

// The user keymap as text plus its [[bind]] tables.
struct KeymapDocument {
  std::string text;                                   // the file as read (empty for a missing file)
  std::vector<BindTable> bind;                        // in file order; added tables go last
  std::vector<std::pair<size_t, size_t>> read_spans;  // every table as read, in order
  // The line of an empty `bind = []`, dropped once a table is added.
  std::optional<std::pair<size_t, size_t>> empty_bind_line;
};

// Creates the file's folder (and parents), then reads it; a missing file is an empty
// document. Fails when the text is not valid TOML, when `bind` is anything but
// [[bind]] tables, or when the bindings do not form a valid keymap.
Result<KeymapDocument, DataError> read_document(const std::filesystem::path& path);
std::vector<BindTable>& bind_tables(KeymapDocument& doc);
// Removes the tables binding that action with that argument in that context, whatever
// their keys; tables without a string `action` stay.
void remove_bindings(std::vector<BindTable>& tables, std::string_view action_name,
                     const std::optional<std::string>& arg, const core::keymap::KeyContext& context);
// The table a recorded shortcut appends: key (or keys), mods, context, action, action_arg.
BindTable make_bind_table(std::string_view action_name, const std::optional<std::string>& arg,
                          const std::vector<core::keymap::KeyChord>& chords,
                          const core::keymap::KeyContext& context);
// The document's text: the original bytes less the removed tables, then the added ones.
// When the last table goes, `bind = []` is written so the file stays a valid keymap.
// Checked by reading it back before anything is written; written through a temporary
// file renamed over the target.
Result<Unit, DataError> write_document(const std::filesystem::path& path, const KeymapDocument& doc);

// Records a shortcut: removes the user's earlier bindings of the same action, argument
// and context and appends the new one at the end of keymaps/user.toml.
Result<Unit, DataError> write_user_binding(const std::filesystem::path& config_folder,
                                           std::string_view action_name,
                                           const std::optional<std::string>& arg,
                                           const std::vector<core::keymap::KeyChord>& chords,
                                           const core::keymap::KeyContext& context);
Result<Unit, DataError> write_user_binding(std::string_view action_name,
                                           const std::optional<std::string>& arg,
                                           const std::vector<core::keymap::KeyChord>& chords,
                                           const core::keymap::KeyContext& context);

}  // namespace vek::data::keymap
