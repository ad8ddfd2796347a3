#include "data/config/config_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <vector>

#include <toml++/toml.h>

#include "data/dirs.h"
#include "data/env.h"
#include "data/private_file.h"

namespace vek::data::config {

namespace fs = std::filesystem;
using core::config::ConfigTable;
using core::config::ConfigValue;
using core::config::LayeredConfig;

namespace {
namespace config_store_detail {

// ---- Edits of the text as written ----
// A change to user.toml is made in its text where the file's layout allows, so every byte
// outside the changed keys (comments, order, spacing) stays; the result is read back and
// must give the edited table, else the file is written whole in the pretty form.

struct TextEdit {
  size_t begin = 0;
  size_t end = 0;  // the bytes [begin, end) become `text`
  std::string text;
};

struct Layout {
  std::string_view text;
  toml::table doc;
  std::vector<size_t> starts;  // byte offset of each line, 1-based; then the end
};

std::vector<size_t> line_starts(std::string_view text) {
  std::vector<size_t> starts{0, 0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  starts.push_back(text.size());
  return starts;
}

// The byte offset of a (line, column) position; columns count code points.
std::optional<size_t> offset_of(const Layout& l, toml::source_position at) {
  if (at.line == 0 || at.line + 1 >= l.starts.size() || at.column == 0) return std::nullopt;
  size_t pos = l.starts[at.line];
  const size_t line_end = l.starts[at.line + 1];
  for (uint32_t col = 1; col < at.column; ++col) {
    if (pos >= line_end) return std::nullopt;
    ++pos;
    while (pos < line_end && (static_cast<unsigned char>(l.text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return pos;
}

bool is_header_line(const Layout& l, uint32_t line) {
  if (line == 0 || line + 1 >= l.starts.size()) return false;
  std::string_view text = l.text.substr(l.starts[line], l.starts[line + 1] - l.starts[line]);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return !text.empty() && text.front() == '[';
}

// A table the file opens with its own [header] line.
bool has_header(const Layout& l, const toml::table& t) {
  return !t.is_inline() && is_header_line(l, t.source().begin.line);
}

// The last line a node's own text reaches; tables under their own headers are not its text.
uint32_t last_own_line(const Layout& l, const toml::node& n) {
  uint32_t line = n.source().end.line;
  if (const toml::table* t = n.as_table()) {
    for (const auto& [k, v] : *t) {
      if (const toml::table* sub = v.as_table(); sub && has_header(l, *sub)) continue;
      if (const toml::array* a = v.as_array();
          a && a->is_array_of_tables() && !a->empty() && has_header(l, *a->get(0)->as_table()))
        continue;
      line = std::max({line, k.source().end.line, last_own_line(l, v)});
    }
  } else if (const toml::array* a = n.as_array()) {
    for (const toml::node& item : *a) line = std::max(line, last_own_line(l, item));
  }
  return line;
}

const toml::node* node_at(const toml::table& root, const std::vector<std::string>& path) {
  const toml::node* n = &root;
  for (const std::string& key : path) {
    const toml::table* t = n->as_table();
    if (!t) return nullptr;
    n = t->get(key);
    if (!n) return nullptr;
  }
  return n;
}

// `value` as it stands after "key = ".
std::optional<std::string> inline_text(const ConfigValue& value) {
  ConfigTable one;
  one.emplace("x", value);
  auto text = core::config::write_pretty(one);
  if (!text || !text->starts_with("x = ") || !text->ends_with("\n")) return std::nullopt;
  return text->substr(4, text->size() - 5);
}

struct Planner {
  const Layout& l;
  std::vector<TextEdit> edits;
  ConfigTable appended;  // new tables, written at the end in the pretty form

  bool replace_value(const std::vector<std::string>& path, const ConfigValue& value) {
    const toml::node* n = node_at(l.doc, path);
    if (!n || n->is_table() || (n->is_array() && n->as_array()->is_array_of_tables())) return false;
    const auto begin = offset_of(l, n->source().begin);
    const auto end = offset_of(l, n->source().end);
    auto text = inline_text(value);
    if (!begin || !end || *end < *begin || !text) return false;
    edits.push_back({*begin, *end, *text});
    return true;
  }

  bool remove_key(const std::vector<std::string>& path) {
    const toml::node* n = node_at(l.doc, path);
    if (!n || n->is_table()) return false;
    const uint32_t first = n->source().begin.line;
    const uint32_t last = last_own_line(l, *n);
    if (first == 0 || last + 1 >= l.starts.size()) return false;
    edits.push_back({l.starts[first], l.starts[last + 1], std::string()});
    return true;
  }

  bool add(const std::vector<std::string>& parent, const std::string& key, const ConfigValue& value) {
    const toml::node* at = node_at(l.doc, parent);
    if (!at) {
      ConfigTable* slot = &appended;
      for (const std::string& step : parent) {
        ConfigValue& next = (*slot)[step];
        if (!next.is_table()) next = ConfigValue{ConfigTable{}};
        slot = next.as_table();
      }
      (*slot)[key] = value;
      return true;
    }
    const toml::table* table = at->as_table();
    if (!table || table->is_inline()) return false;
    if (value.is_table()) {
      if (!parent.empty() && !has_header(l, *table)) return false;
      std::vector<std::string> path = parent;
      path.push_back(key);
      ConfigTable* slot = &appended;
      for (const std::string& step : path) {
        ConfigValue& next = (*slot)[step];
        if (!next.is_table()) next = ConfigValue{ConfigTable{}};
        slot = next.as_table();
      }
      *slot = *value.as_table();
      return true;
    }
    auto text = inline_text(value);
    if (!text) return false;
    std::string line = core::config::toml_key(key) + " = " + *text + "\n";
    size_t where = 0;
    if (parent.empty()) {
      // Before the first table header, else at the end.
      where = l.text.size();
      for (uint32_t n = 1; n + 1 < l.starts.size(); ++n) {
        if (!is_header_line(l, n)) continue;
        // The comment lines right above a header belong to it.
        while (n > 1 && l.text.substr(l.starts[n - 1], 1) == "#") --n;
        where = l.starts[n];
        break;
      }
    } else {
      if (!has_header(l, *table)) return false;
      where = l.starts[std::min<size_t>(last_own_line(l, *table) + 1, l.starts.size() - 1)];
    }
    if (where == l.text.size() && !l.text.empty() && l.text.back() != '\n') line.insert(0, "\n");
    edits.push_back({where, where, std::move(line)});
    return true;
  }

  bool diff(const ConfigTable& before, const ConfigTable& after, std::vector<std::string>& path) {
    for (const auto& [key, old_value] : before) {
      if (after.contains(key)) continue;
      path.push_back(key);
      const bool ok = remove_key(path);
      path.pop_back();
      if (!ok) return false;
    }
    for (const auto& [key, value] : after) {
      auto old = before.find(key);
      if (old == before.end()) {
        if (!add(path, key, value)) return false;
        continue;
      }
      if (old->second == value) continue;
      path.push_back(key);
      bool ok = false;
      if (old->second.is_table() && value.is_table())
        ok = diff(*old->second.as_table(), *value.as_table(), path);
      else if (!old->second.is_table() && !value.is_table())
        ok = replace_value(path, value);
      path.pop_back();
      if (!ok) return false;
    }
    return true;
  }
};

// The file's text with the change from `before` to `after` made in place; none when the
// layout does not allow it.
std::optional<std::string> edited_in_place(std::string_view text, const ConfigTable& before,
                                           const ConfigTable& after) {
  Layout l{text, {}, line_starts(text)};
  try {
    l.doc = toml::parse(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  Planner plan{l, {}, {}};
  std::vector<std::string> path;
  if (!plan.diff(before, after, path)) return std::nullopt;
  std::stable_sort(plan.edits.begin(), plan.edits.end(),
                   [](const TextEdit& a, const TextEdit& b) { return a.begin < b.begin; });
  std::string out;
  size_t pos = 0;
  for (const TextEdit& e : plan.edits) {
    if (e.begin < pos) return std::nullopt;  // overlapping edits: leave it to the pretty form
    out.append(text.substr(pos, e.begin - pos));
    out += e.text;
    pos = e.end;
  }
  out.append(text.substr(pos));
  if (!plan.appended.empty()) {
    auto tail = core::config::write_pretty(plan.appended);
    if (!tail) return std::nullopt;
    if (!out.empty() && out.back() != '\n') out += '\n';
    if (!out.empty()) out += '\n';
    out += *tail;
  }
  auto reread = core::config::parse_toml(out);
  if (!reread || *reread != after) return std::nullopt;
  return out;
}

}  // namespace config_store_detail

// Reads user.toml of the folder, applies the edit and, when the edit reports a change,
// writes it back: edited in place where its layout allows, else whole in the pretty form.
// One rewrite at a time in the process: the window's thread and a worker each writing a
// key of their own would otherwise read the same text and the later rename lose the other.
// The lock is one for every edit: a static inside this template would be one per kind of edit.
namespace {
std::mutex user_toml_rewriting;
}  // namespace

template <class Edit>
Result<Unit, DataError> rewrite_user_toml(const fs::path& folder, Edit&& edit) {
  std::lock_guard lock(user_toml_rewriting);
  std::error_code ec;
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) return Err(DataError::io(private_file::os_error(ec.value())));
  }
  const fs::path path = folder / kUserConfigFile;
  VEK_TRY(auto current, read_toml_file(path));
  ConfigTable table = current.value_or(ConfigTable{});
  const ConfigTable before = table;
  if (!edit(table)) return Unit{};
  if (current) {
    if (auto bytes = private_file::read_all(path))
      if (auto edited = config_store_detail::edited_in_place(*bytes, before, table))
        return replace_file_text(path, *edited);
  }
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
  if (st.type() == fs::file_type::regular) {
    const uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kMaxConfigBytes)
      return Err(DataError::io(where + "the file is " + std::to_string(size) +
                               " bytes, larger than the 1 MB a configuration file may be; it was not read"));
  }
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

LayersRead read_layers_each(const fs::path& folder) {
  LayersRead out;
  ConfigTable* slots[] = {&out.layers.defaults, &out.layers.user, &out.layers.local};
  const std::string_view names[] = {kDefaultsFile, kUserConfigFile, kLocalFile};
  for (size_t i = 0; i < 3; ++i) {
    auto t = read_toml_file(folder / names[i]);
    if (!t)
      out.problems.push_back(t.error().fmt());
    else if (*t)
      *slots[i] = std::move(**t);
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
  return rewrite_user_toml(folder, [&](ConfigTable& t) { return core::config::remove_dotted(t, key); });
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
