#include "data/config/config_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "data/dirs.h"
#include "data/env.h"
#include "data/private_file.h"

namespace vek::data::config {

namespace fs = std::filesystem;
using core::config::ConfigTable;
using core::config::ConfigValue;
using core::config::LayeredConfig;

namespace {

// Reads user.toml of the folder, applies the edit and, when the edit reports a change,
// writes the whole table back.
template <class Edit>
Result<Unit, DataError> rewrite_user_toml(const fs::path& folder, Edit&& edit) {
  std::error_code ec;
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) return Err(DataError::io(private_file::os_error(ec.value())));
  }
  const fs::path path = folder / kUserConfigFile;
  VEK_TRY(auto current, read_toml_file(path));
  ConfigTable table = current.value_or(ConfigTable{});
  if (!edit(table)) return Unit{};
  auto text = core::config::write_pretty(table);
  if (!text) return Err(DataError::other("serialize user.toml: " + text.error().message));
  return replace_file_text(path, *text);
}

fs::path resolve_links(fs::path target) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) break;
    fs::path next = fs::read_symlink(target, ec);
    if (ec) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

}  // namespace

fs::path config_folder() {
  if (auto dir = paths::config_dir()) return *dir;
  return fs::path(".");
}

Result<std::optional<ConfigTable>, DataError> read_toml_file(const fs::path& path) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) return std::optional<ConfigTable>{};
  // Messages start with the file, so a warning says which layer to fix.
  const std::string where = path.string() + ": ";
  auto bytes = private_file::read_all(path);
  if (!bytes) return Err(DataError::io(where + bytes.error().message));
  if (!is_valid_utf8(*bytes)) return Err(DataError::io(where + "stream did not contain valid UTF-8"));
  auto table = core::config::parse_toml(*bytes);
  if (!table) return Err(DataError::toml(where + table.error().message));
  return std::optional<ConfigTable>{std::move(table).value()};
}

Result<LayeredConfig, DataError> read_layers(const fs::path& folder) {
  LayeredConfig out;
  ConfigTable* slots[] = {&out.defaults, &out.user, &out.local};
  const std::string_view names[] = {kDefaultsFile, kUserConfigFile, kLocalFile};
  for (size_t i = 0; i < 3; ++i) {
    VEK_TRY(auto t, read_toml_file(folder / names[i]));
    if (t) *slots[i] = std::move(*t);
  }
  return out;
}

Result<LayeredConfig, DataError> load() { return read_layers(config_folder()); }

Result<Unit, DataError> set_user_value(const fs::path& folder, std::string_view key, ConfigValue value) {
  std::vector<std::string_view> segments;
  for (std::string_view s : core::config::split_dotted(key))
    if (!s.empty()) segments.push_back(s);
  if (segments.empty()) return Err(DataError::other("empty config path: " + std::string(key)));
  std::string joined;
  for (std::string_view s : segments) {
    if (!joined.empty()) joined += '.';
    joined += s;
  }
  return rewrite_user_toml(folder, [&](ConfigTable& t) {
    core::config::set_dotted(t, joined, std::move(value));
    return true;
  });
}

Result<Unit, DataError> set_user_value(std::string_view key, ConfigValue value) {
  return set_user_value(config_folder(), key, std::move(value));
}

Result<Unit, DataError> remove_user_value(const fs::path& folder, std::string_view key) {
  const std::vector<std::string_view> segments = core::config::split_dotted(key);
  for (std::string_view s : segments)
    if (s.empty()) return Err(DataError::other("empty config path: " + std::string(key)));
  return rewrite_user_toml(folder, [&](ConfigTable& t) {
    ConfigTable* table = &t;
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
      auto step = table->find(segments[i]);
      if (step == table->end() || !step->second.as_table()) return false;
      table = step->second.as_table();
    }
    auto last = table->find(segments.back());
    if (last == table->end()) return false;
    table->erase(last);
    return true;
  });
}

Result<Unit, DataError> remove_user_value(std::string_view key) {
  return remove_user_value(config_folder(), key);
}

Result<Unit, DataError> write_user_value(const fs::path& folder, std::string_view name, ConfigValue value) {
  return rewrite_user_toml(folder, [&](ConfigTable& t) {
    t[std::string(name)] = std::move(value);
    return true;
  });
}

Result<Unit, DataError> write_user_value(std::string_view name, ConfigValue value) {
  return write_user_value(config_folder(), name, std::move(value));
}

Result<Unit, DataError> replace_file_text(const fs::path& target_path, std::string_view text) {
  const fs::path target = resolve_links(target_path);
  fs::path tmp = target;
  tmp += ".tmp." + std::to_string(::getpid());
  auto r = private_file::replace(target, tmp, text);
  if (!r) {
    std::error_code ec;
    fs::remove(tmp, ec);
    return Err(DataError::io(std::move(r).error().message));
  }
  return Unit{};
}

}  // namespace vek::data::config
