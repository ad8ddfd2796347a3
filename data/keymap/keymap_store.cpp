/*
 * Loads keymap layers into one keymap and edits the user's keymap file as text, touching only the
 * lines of the tables concerned. An edit runs read_document, then remove_bindings and a push onto
 * the vector from bind_tables, then write_document; write_user_binding does all of it in one call.
 * KeymapDocument is the state these steps share: its text and read_spans stay as read while its
 * bind list changes, and render finds what to cut from the difference. Before the file is
 * replaced, the new text is parsed and compared with the intended tables.
 */
#include "data/keymap/keymap_store.h"

#include <algorithm>
#include <system_error>

#include <toml++/toml.h>

#include "core/config/config.h"
#include "core/keymap/builtin.h"
#include "data/config/config_store.h"
#include "data/env.h"
#include "data/private_file.h"
#include "log/log.h"

namespace vek::data::keymap {

namespace fs = std::filesystem;
using core::keymap::KeyChord;
using core::keymap::KeyContext;
using core::keymap::Keymap;
using core::keymap::KeymapError;

namespace {

constexpr std::string_view kLogTarget = "vek_data::keymap";

// The file's text; none when it does not exist. Errors are the operating system's text.
Result<std::optional<std::string>, std::string> read_text(const fs::path& path) {
  std::error_code ec;
  // Only a definite "not found" becomes the empty result; any other status problem goes on to
  // read_all, whose error the caller then gets.
  if (fs::status(path, ec).type() == fs::file_type::not_found) return std::optional<std::string>{};
  auto bytes = private_file::read_all(path);
  if (!bytes) return Err(std::move(bytes).error().message);
  if (!is_valid_utf8(*bytes)) return Err(std::string("stream did not contain valid UTF-8"));
  return std::optional<std::string>{std::move(bytes).value()};
}

std::optional<std::string> string_field(const toml::table& t, std::string_view key) {
  if (const toml::node* n = t.get(key); n && n->is_string()) return std::string(n->as_string()->get());
  return std::nullopt;
}

// The last line any part of the node reaches (values, nested headers, array elements).
uint32_t last_line(const toml::node& n) {
  uint32_t line = n.source().end.line;
  if (const toml::table* t = n.as_table()) {
    for (const auto& [k, v] : *t) line = std::max({line, k.source().end.line, last_line(v)});
  } else if (const toml::array* a = n.as_array()) {
    for (const toml::node& item : *a) line = std::max(line, last_line(item));
  }
  return line;
}

// Byte offset of the start of each line (1-based lines; entry 0 unused), plus the end.
std::vector<size_t> line_starts(std::string_view text) {
  std::vector<size_t> starts{0, 0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  starts.push_back(text.size());
  return starts;
}

Result<toml::table, std::string> parse_toml_positions(std::string_view text) {
  // toml::parse reports bad input by throwing; the exception is turned into an error text with
  // line and column here, so callers only deal with a Result.
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& e) {
    return Err(
        core::config::toml_error_text(e.description(), e.source().begin.line, e.source().begin.column));
  }
}

// A table that was read counts as removed when no entry of doc.bind carries its span any more.
// This is why read_spans must keep every span after entries are erased from bind.
std::string render(const KeymapDocument& doc) {
  std::vector<std::pair<size_t, size_t>> cut;
  for (const auto& span : doc.read_spans) {
    bool kept =
        std::any_of(doc.bind.begin(), doc.bind.end(), [&](const BindTable& b) { return b.span == span; });
    if (!kept) cut.push_back(span);
  }
  const bool adds = std::any_of(doc.bind.begin(), doc.bind.end(), [](const BindTable& b) { return !b.span; });
  // TOML does not allow `bind = []` and [[bind]] headers in one document, so the empty array's
  // line goes as soon as a table is added.
  if (adds && doc.empty_bind_line) cut.push_back(*doc.empty_bind_line);
  std::sort(cut.begin(), cut.end());
  std::string out;
  size_t pos = 0;
  // Copies the text between the cuts. For a single cut (40, 60) this appends bytes 0 to 39 and
  // moves pos to 60; the append after the loop takes the rest.
  for (const auto& span : cut) {
    if (span.first < pos) continue;  // overlapping layouts are caught by the read-back check
    out.append(doc.text, pos, span.first - pos);
    pos = span.second;
  }
  out.append(doc.text, pos, std::string::npos);
  if (doc.bind.empty() && !doc.read_spans.empty()) {
    // A keymap file needs `bind`; a top-level key goes before any table header.
    size_t at = out.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // The insertion point is after a UTF-8 byte order mark, if there is one, since the mark must
    // remain the first three bytes.
    out.insert(at, "bind = []\n");
  }
  for (const BindTable& b : doc.bind) {
    if (b.span) continue;
    // Ends an unfinished last line, then leaves a blank line before the table: "x = 1" becomes "x
    // = 1\n\n" first. Empty output gets neither.
    if (!out.empty() && out.back() != '\n') out += '\n';
    if (!out.empty() && !out.ends_with("\n\n")) out += '\n';
    out += b.added_text;
  }
  return out;
}

// Takes the table by value, so the caller's parsed document keeps its `bind` for the later
// comparison.
toml::table without_bind(toml::table t) {
  t.erase("bind");
  return t;
}

// The rendered text must read back as the old document with exactly the intended bind
// tables, and as a valid keymap; otherwise nothing is written.
bool reads_back_as_intended(const KeymapDocument& doc, std::string_view rendered) {
  auto before = parse_toml_positions(doc.text);
  auto after = parse_toml_positions(rendered);
  if (!before || !after) return false;
  // The comparison is on parsed values, so it shows that no setting outside `bind` was lost or
  // changed by the cuts.
  if (without_bind(*before) != without_bind(*after)) return false;
  const toml::array* old_bind = before->get_as<toml::array>("bind");
  const toml::array* new_bind = after->get_as<toml::array>("bind");
  size_t expected = doc.bind.size();
  if (expected == 0) return !new_bind || new_bind->empty();
  if (!new_bind || new_bind->size() != expected) return false;
  // Positions in doc.bind and in the old file differ after a removal, hence b.index. With the
  // first of three tables removed and one added, new entry 0 is compared with old entry 1, and new
  // entry 2 with the added text.
  for (size_t i = 0; i < expected; ++i) {
    const BindTable& b = doc.bind[i];
    const toml::node* want = nullptr;
    // Declared outside the branch because `want` points into it until the comparison at the end of
    // the loop body.
    toml::table added;
    if (b.index) {
      if (!old_bind || *b.index >= old_bind->size()) return false;
      want = old_bind->get(*b.index);
    } else {
      auto parsed = parse_toml_positions(b.added_text);
      if (!parsed) return false;
      added = std::move(*parsed);
      const toml::array* a = added.get_as<toml::array>("bind");
      if (!a || a->size() != 1) return false;
      want = a->get(0);
    }
    const toml::table* w = want ? want->as_table() : nullptr;
    const toml::table* g = new_bind->get(i) ? new_bind->get(i)->as_table() : nullptr;
    if (!w || !g || *w != *g) return false;
  }
  return core::keymap::parse_toml(rendered).ok();
}

}  // namespace

fs::path keymap_path(const fs::path& config_folder, std::string_view layer) {
  fs::path p = config_folder / kKeymapsFolder;
  // The suffix is added to the name as text, so a dot in a layer name survives: "my.keys" becomes
  // "my.keys.toml".
  p /= std::string(layer) + ".toml";
  return p;
}

fs::path keymap_path(std::string_view layer) { return keymap_path(config::config_folder(), layer); }

fs::path user_keymap_path(const fs::path& config_folder) {
  return keymap_path(config_folder, kUserKeymapLayer);
}

Result<Keymap, KeymapError> load(const fs::path& config_folder, const std::vector<std::string>& layers) {
  std::vector<Keymap> parsed;
  for (const std::string& name : layers) {
    std::string text;
    // Built-in names are looked up first, so a file of the same name in the keymaps folder is not
    // read.
    if (auto builtin = core::keymap::builtin_text(name)) {
      text = std::string(*builtin);
    } else {
      fs::path path = keymap_path(config_folder, name);
      auto read = read_text(path);
      if (!read || !*read) {
        // A successful read without a text means the file is missing, which carries no error of
        // its own; the system's ENOENT text stands in for it.
        std::string why = read ? private_file::os_error(ENOENT) : read.error();
        return Err(KeymapError::missing_field("failed to read keymap file " + path.string() + ": " + why));
      }
      text = std::move(**read);
    }
    VEK_TRY(auto km, core::keymap::parse_toml(text));
    parsed.push_back(std::move(km));
  }
  return core::keymap::merge_layers(parsed);
}

Result<Keymap, KeymapError> load(const std::vector<std::string>& layers) {
  return load(config::config_folder(), layers);
}

Keymap load_configured(const fs::path& config_folder, const std::vector<std::string>& configured) {
  // Filtering keeps "default" first and "user" last, once each, whatever the configuration lists.
  // As later layers replace earlier ones, the user's bindings win: {"vim", "user", "default"}
  // gives default, vim, user when the user file exists.
  std::vector<std::string> layers{"default"};
  for (const std::string& name : configured)
    if (name != "default" && name != kUserKeymapLayer) layers.push_back(name);
  std::error_code ec;
  // If the check itself fails, exists() returns false and the user layer is left out.
  if (fs::exists(user_keymap_path(config_folder), ec)) layers.emplace_back(kUserKeymapLayer);
  auto km = load(config_folder, layers);
  if (km) return std::move(km).value();
  std::string names;
  for (const std::string& n : layers) names += (names.empty() ? "" : ", ") + n;
  log::warn(kLogTarget, "configured keymap failed to load, falling back to default",
            {{"layers", names}, {"error", km.error().fmt()}});
  // The built-in text is part of the program: it always parses (a test holds it to that).
  return load(config_folder, {"default"}).value();
}

Result<KeymapDocument, DataError> read_document(const fs::path& path) {
  std::error_code ec;
  // A bare file name has no folder to create.
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) return Err(DataError::io(private_file::os_error(ec.value())));
  }
  auto read = read_text(path);
  if (!read) return Err(DataError::io(read.error()));
  KeymapDocument doc;
  if (!*read) return doc;
  doc.text = std::move(**read);
  auto parsed = parse_toml_positions(doc.text);
  if (!parsed) return Err(DataError::toml(path.string() + ": " + parsed.error()));
  const toml::node* bind = parsed->get("bind");
  if (!bind) return doc;
  const toml::array* arr = bind->as_array();
  if (arr && arr->empty()) {
    std::vector<size_t> starts = line_starts(doc.text);
    size_t line = std::clamp<size_t>(bind->source().begin.line, 1, starts.size() - 2);
    doc.empty_bind_line = std::make_pair(starts[line], starts[line + 1]);
    return doc;
  }
  // Spans are whole lines, which suits [[bind]] tables only: inline tables can share a line, and
  // cutting one would take its neighbours along.
  bool tables = arr != nullptr;
  if (arr)
    for (const toml::node& item : *arr)
      if (!item.is_table() || item.as_table()->is_inline()) tables = false;
  if (!tables)
    return Err(DataError::other("the user keymap " + path.string() +
                                " writes `bind` other than as [[bind]] tables; edit it by hand"));
  // Bindings the keymap loader would refuse are the user's to fix; never rewrite them.
  if (auto km = core::keymap::parse_toml(doc.text); !km)
    return Err(DataError::other("the user keymap " + path.string() + " is not valid (" + km.error().fmt() +
                                "); fix or delete it first"));
  std::vector<size_t> starts = line_starts(doc.text);
  const size_t lines = starts.size() - 2;
  for (size_t i = 0; i < arr->size(); ++i) {
    const toml::table& t = *arr->get(i)->as_table();
    // The range runs from the header's line to the end of the last line holding a value.
    // "[[bind]]\nkey = \"a\"\n" gives (0, 19). Comments inside the range go with the table, while
    // those after its last value stay in the file.
    size_t first = std::clamp<size_t>(t.source().begin.line, 1, lines);
    size_t last = std::clamp<size_t>(std::max<size_t>(first, last_line(t)), 1, lines);
    BindTable b;
    b.span = std::make_pair(starts[first], starts[last + 1]);
    b.index = i;
    b.action = string_field(t, "action");
    b.action_arg = string_field(t, "action_arg");
    b.context = string_field(t, "context");
    doc.read_spans.push_back(*b.span);
    doc.bind.push_back(std::move(b));
  }
  return doc;
}

// Returns a reference into the document, so changes to the vector decide what write_document
// produces.
std::vector<BindTable>& bind_tables(KeymapDocument& doc) { return doc.bind; }

void remove_bindings(std::vector<BindTable>& tables, std::string_view action_name,
                     const std::optional<std::string>& arg, const KeyContext& context) {
  // Every match is erased, not just the first. An absent argument matches only an absent one, not
  // an empty string. Contexts are compared after parsing rather than as text.
  std::erase_if(tables, [&](const BindTable& b) {
    return b.action && *b.action == action_name && b.action_arg == arg &&
           core::keymap::parse_context(b.context) == context;
  });
}

BindTable make_bind_table(std::string_view action_name, const std::optional<std::string>& arg,
                          const std::vector<KeyChord>& chords, const KeyContext& context) {
  auto quoted = [](std::string_view s) {
    std::string out;
    core::config::append_toml_string(out, s);
    return out;
  };
  // Modifiers come out in a fixed order, whatever the chord: ctrl with shift gives ["ctrl",
  // "shift"]. Without modifiers the result is empty and the callers below omit `mods`.
  auto mods = [&](const KeyChord& c) {
    std::vector<std::string> m;
    if (c.meta) m.push_back("meta");
    if (c.ctrl) m.push_back("ctrl");
    if (c.alt) m.push_back("alt");
    if (c.shift) m.push_back("shift");
    std::string out;
    for (const std::string& s : m) out += (out.empty() ? "" : ", ") + quoted(s);
    return m.empty() ? std::string() : "[" + out + "]";
  };
  std::string text = "[[bind]]\n";
  // One chord is written as `key` and `mods` lines, a sequence as a `keys` array of inline tables.
  // An empty list would yield `keys = []`, so write_user_binding refuses it beforehand.
  if (chords.size() == 1) {
    text += "key = " + quoted(core::keymap::key_name(chords[0].key)) + "\n";
    if (std::string m = mods(chords[0]); !m.empty()) text += "mods = " + m + "\n";
  } else {
    text += "keys = [";
    for (size_t i = 0; i < chords.size(); ++i) {
      text += i ? ", " : "";
      text += "{ key = " + quoted(core::keymap::key_name(chords[i].key));
      if (std::string m = mods(chords[i]); !m.empty()) text += ", mods = " + m;
      text += " }";
    }
    text += "]\n";
  }
  text += "context = " + quoted(core::keymap::context_name(context)) + "\n";
  text += "action = " + quoted(action_name) + "\n";
  if (arg) text += "action_arg = " + quoted(*arg) + "\n";
  // span and index stay unset, which marks the table as added for render and the read-back check.
  // The compared fields are filled in so that remove_bindings can also find a table not yet
  // written.
  BindTable b;
  b.added_text = std::move(text);
  b.action = std::string(action_name);
  b.action_arg = arg;
  b.context = core::keymap::context_name(context);
  return b;
}

Result<Unit, DataError> write_document(const fs::path& path, const KeymapDocument& doc) {
  std::string text = render(doc);
  if (!reads_back_as_intended(doc, text))
    return Err(DataError::other("serialize user keymap: the edited keymap " + path.string() +
                                " did not read back as written; nothing was changed"));
  return config::replace_file_text(path, text);
}

Result<Unit, DataError> write_user_binding(const fs::path& config_folder, std::string_view action_name,
                                           const std::optional<std::string>& arg,
                                           const std::vector<KeyChord>& chords, const KeyContext& context) {
  // Checked before read_document, which would already create the keymaps folder.
  if (chords.empty()) return Err(DataError::other("write_user_binding: empty chord list"));
  const fs::path path = user_keymap_path(config_folder);
  VEK_TRY(auto doc, read_document(path));
  std::vector<BindTable>& tables = bind_tables(doc);
  // Removal must come before the push, as the new table has the same action, argument and context
  // and would be open to removal itself.
  remove_bindings(tables, action_name, arg, context);
  tables.push_back(make_bind_table(action_name, arg, chords, context));
  return write_document(path, doc);
}

Result<Unit, DataError> write_user_binding(std::string_view action_name,
                                           const std::optional<std::string>& arg,
                                           const std::vector<KeyChord>& chords, const KeyContext& context) {
  return write_user_binding(config::config_folder(), action_name, arg, chords, context);
}

}  // namespace vek::data::keymap
