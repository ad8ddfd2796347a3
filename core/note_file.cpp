/*
 * Reads a note from text that may open with a header between "---" lines, writes it back in that
 * form, and makes file names from titles. Reading goes from lines to entries to fields:
 * read_entries groups the header lines, accept puts an entry into the NoteFile, and an entry it
 * refuses goes into extra_lines, which serialize writes out again. The header is a small part of
 * YAML, read by hand. The quoting on the writing side leans on what the readers here undo, so a
 * change to one side must be matched on the other.
 */
#include "core/note_file.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <optional>
#include <utility>

#include "core/name_rule.h"
#include "core/unicode.h"

namespace vek::core {

namespace {

using std::string;
using std::string_view;

// Decodes the scalar at byte offset i; malformed bytes give a negative value.
UChar32 note_file_scalar(string_view s, size_t& i) {
  // `i` must be below the size, and the size must fit an int32_t, the offset type used with
  // U8_NEXT. The macro steps over at least one byte even when the bytes are malformed, so loops
  // built on this function end.
  UChar32 c;
  int32_t pos = static_cast<int32_t>(i);
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), pos, static_cast<int32_t>(s.size()), c);
  i = static_cast<size_t>(pos);
  return c;
}

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }
bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

string_view trim_end_ascii(string_view s) {
  while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
  return s;
}
string_view trim_start_ascii(string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  return s;
}

// The key of a key line and its raw value (everything after the colon), or none.
struct KeyLine {
  string key;
  string_view raw;
};
std::optional<KeyLine> key_line(string_view line) {
  const size_t colon = line.find(':');
  if (colon == string_view::npos) return std::nullopt;
  if (colon + 1 < line.size() && !is_blank_or_tab(line[colon + 1])) return std::nullopt;
  const string_view key = unicode::trim(line.substr(0, colon));
  if (key.empty()) return std::nullopt;
  return KeyLine{string(key), line.substr(colon + 1)};
}

// Expects the opening quote at index 0. A doubled quote stands for one, so 'it''s' reads as it's.
// Text after the closing quote is ignored, and a missing closing quote takes the rest of the line.
string read_single_quoted(string_view s) {
  string out;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '\'') {
      if (i + 1 < s.size() && s[i + 1] == '\'') {
        out.push_back('\'');
        ++i;
        continue;
      }
      return out;
    }
    out.push_back(s[i]);
  }
  return out;
}

// Also expects the opening quote at index 0. Besides n, r and t, an escaped character stands for
// itself, which covers \" and \\. A backslash at the very end is dropped.
string read_double_quoted(string_view s) {
  string out;
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') return out;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i == s.size()) break;
    switch (s[i]) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      default: out.push_back(s[i]);
    }
  }
  return out;
}

// Quoted text keeps its inner white space; plain text is trimmed and loses a trailing comment. A
// "#" opens a comment at the start or after white space, so "a#b # c" reads as "a#b".
string read_scalar(string_view raw) {
  const string_view s = trim_start_ascii(raw);
  if (s.starts_with('\'')) return read_single_quoted(s);
  if (s.starts_with('"')) return read_double_quoted(s);
  size_t cut = s.size();
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '#' && (i == 0 || is_ascii_space(s[i - 1]))) {
      cut = i;
      break;
    }
  return string(unicode::trim(s.substr(0, cut)));
}

// Splits at commas first and unquotes later. The quote characters stay in each piece, because
// read_scalar needs them to see that the piece is quoted: [a, 'b, c'] gives "a" and "b, c".
// Without a "]" the list runs to the end of the line, and empty items are dropped.
std::vector<string> read_inline_list(string_view s) {
  std::vector<string> items;
  string current;
  char quote = 0;
  bool closed = false;
  for (size_t i = 1; i < s.size() && !closed; ++i) {
    const char c = s[i];
    if (quote) {
      // A doubled quote closes the stretch and opens it again at once, so 'it''s' stays in one
      // piece.
      if (c == quote) quote = 0;
      current.push_back(c);
    } else if (c == '\'' || c == '"') {
      quote = c;
      current.push_back(c);
    } else if (c == ',') {
      items.push_back(std::exchange(current, {}));
    } else if (c == ']') {
      closed = true;
    } else {
      current.push_back(c);
    }
  }
  items.push_back(std::move(current));
  std::vector<string> out;
  for (const string& item : items)
    if (string v = read_scalar(item); !v.empty()) out.push_back(std::move(v));
  return out;
}

enum class Form { Scalar, List, Maps };
using Map = std::vector<std::pair<string, string>>;

// One key with its value lines, or one line that is no key line. first_line and line_count point
// into the header lines, so that parse can keep exactly those lines when the entry is refused.
struct Entry {
  size_t first_line = 0;
  size_t line_count = 1;
  std::optional<Form> form;  // none: left over whatever its key
  string key;
  string scalar;
  std::vector<string> items;
  std::vector<Map> maps;
};

// Reads a block's lines into a list or a list of maps; false when it is neither.
bool read_block(const std::vector<string_view>& lines, Entry& entry) {
  bool plain = false;
  bool mapped = false;
  for (size_t i = entry.first_line + 1; i < entry.first_line + entry.line_count; ++i) {
    // Trimming means the depth of the indent does not count. "- url: x" starts a new map, a
    // following "title: y" joins the last map, and "- x" is a plain item.
    const string_view line = unicode::trim(lines[i]);
    if (line.size() >= 2 && line[0] == '-' && line[1] == ' ') {
      const string_view rest = line.substr(2);
      if (auto kl = key_line(rest)) {
        entry.maps.push_back({{kl->key, read_scalar(kl->raw)}});
        mapped = true;
      } else {
        entry.items.push_back(read_scalar(rest));
        plain = true;
      }
    } else if (auto kl = key_line(line); kl && !entry.maps.empty()) {
      entry.maps.back().emplace_back(kl->key, read_scalar(kl->raw));
    } else {
      return false;
    }
  }
  if (plain == mapped) return false;  // a mix, or no block lines at all
  entry.form = plain ? Form::List : Form::Maps;
  if (plain) std::erase_if(entry.items, [](const string& s) { return s.empty(); });
  return true;
}

// Each pass takes at least one line, and the entries cover the lines without gap or overlap, so no
// header line is lost.
std::vector<Entry> read_entries(const std::vector<string_view>& lines) {
  std::vector<Entry> entries;
  size_t i = 0;
  while (i < lines.size()) {
    Entry entry;
    entry.first_line = i;
    const string_view line = lines[i];
    std::optional<KeyLine> kl;
    // A key must start in the first column. Blank lines, and indented lines that belong to no key,
    // become entries without a form and are left over.
    if (!unicode::trim(line).empty() && !is_blank_or_tab(line.front())) kl = key_line(line);
    if (!kl) {
      entries.push_back(std::move(entry));
      ++i;
      continue;
    }
    entry.key = kl->key;
    const string_view value = trim_start_ascii(kl->raw);
    if (value.starts_with('[')) {
      entry.form = Form::List;
      entry.items = read_inline_list(value);
    } else if (!value.empty()) {
      entry.form = Form::Scalar;
      entry.scalar = read_scalar(value);
    } else {
      size_t end = i + 1;
      // The block ends at the first blank or unindented line, so list items written without an
      // indent do not belong to the key above them.
      while (end < lines.size() && !lines[end].empty() && is_blank_or_tab(lines[end].front()) &&
             !unicode::trim(lines[end]).empty())
        ++end;
      entry.line_count = end - i;
      // A failed read may have filled items or maps in part; with no form, accept refuses the
      // entry before looking at them.
      if (!read_block(lines, entry)) entry.form.reset();
    }
    i += entry.line_count;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// A bare date counts as midnight UTC of that day.
std::optional<Instant> read_instant(string_view text) {
  if (auto d = parse_date(text)) return std::chrono::sys_days(*d);
  if (auto t = parse_rfc3339(text)) return *t;
  return std::nullopt;
}

// "2024-03-05T23:30:00-05:00" gives 5 March, although it is already 6 March in UTC.
std::optional<Date> read_date(string_view text) {
  if (auto d = parse_date(text)) return *d;
  // A timestamp's date in its own offset is its leading date.
  if (parse_rfc3339(text) && text.size() >= 10)
    if (auto d = parse_date(text.substr(0, 10))) return *d;
  return std::nullopt;
}

// When a key is repeated in a map, the first one wins.
std::optional<string> map_value(const Map& map, string_view key) {
  for (const auto& [k, v] : map)
    if (k == key) return string(unicode::trim(v));
  return std::nullopt;
}

// A non-empty url goes before a file, and a map with neither gives none. An added time that can't
// be read is passed over, and parse may fill it in later.
std::optional<NoteFileAttachment> read_attachment(const Map& map) {
  NoteFileAttachment a;
  if (auto url = map_value(map, "url"); url && !url->empty()) {
    a.kind = NoteAttachmentKind::Url;
    a.target = *url;
  } else if (auto file = map_value(map, "file"); file && !file->empty()) {
    a.kind = NoteAttachmentKind::File;
    a.target = *file;
  } else {
    return std::nullopt;
  }
  if (auto title = map_value(map, "title"); title && !title->empty()) a.title = *title;
  if (auto added = map_value(map, "added"))
    if (auto t = read_instant(*added)) a.added = *t;
  auto id = map_value(map, "id");
  // Without an id in the file one is minted here, so reading such a file again does not bring back
  // the same id.
  a.id = id && !id->empty() ? AttachmentId(*id) : AttachmentId::mint();
  return a;
}

// Applies the entry to its field; false when it is left over.
bool accept(const Entry& e, NoteFile& note, std::vector<string>& seen, bool& attachments_unset) {
  // The first entry taken for a key wins, and later ones are left over. A refused entry does not
  // use up its key: after "date: soon", a line "date: 2024-01-02" is still taken.
  if (!e.form || std::ranges::find(seen, e.key) != seen.end()) return false;
  const string_view trimmed = unicode::trim(e.scalar);
  const bool scalar = e.form == Form::Scalar;
  const bool list = e.form == Form::List;
  bool taken = false;
  if (e.key == "vek_id" && scalar && !e.scalar.empty()) {
    note.id = e.scalar;
    taken = true;
  } else if (e.key == "title" && scalar && !trimmed.empty()) {
    note.title = string(trimmed);
    taken = true;
  } else if ((e.key == "date" || e.key == "end_date") && scalar) {
    // The emplace below runs only for the key "end_date", so reading a plain date does not create
    // an end date.
    if (auto d = read_date(trimmed)) {
      (e.key == "date" ? note.date : note.end_date.emplace()) = *d;
      taken = true;
    }
  } else if (e.key == "tickers" && list) {
    // Tickers are stored in upper case, as serialize also writes them. The list form is needed:
    // "tickers: ABC" without brackets is left over.
    for (const string& item : e.items)
      if (auto t = unicode::trim(item); !t.empty()) note.tickers.push_back(unicode::to_upper(t));
    taken = true;
  } else if (e.key == "accounts" && list) {
    for (const string& item : e.items)
      if (auto t = unicode::trim(item); !t.empty()) note.accounts.emplace_back(t);
    taken = true;
  } else if (e.key == "tags" && list) {
    for (const string& item : e.items) {
      // A quoted "##growth" becomes "growth". An unquoted "#growth" does not get this far, since
      // read_scalar takes it for a comment.
      string_view t = unicode::trim(item);
      while (t.starts_with('#')) t.remove_prefix(1);
      if (t = unicode::trim(t); !t.empty()) note.tags.emplace_back(t);
    }
    taken = true;
  } else if (e.key == "portfolio" && scalar) {
    const string v = unicode::ascii_lower(trimmed);
    // Any other word means false and still counts as taken, so the line does not go to
    // extra_lines.
    note.portfolio = v == "true" || v == "yes" || v == "on" || v == "1";
    taken = true;
  } else if (e.key == "color" && scalar) {
    note.color = trimmed.empty() ? std::nullopt : std::optional<string>(trimmed);
    taken = true;
  } else if (e.key == "author" && scalar) {
    note.author_agent = unicode::ascii_lower(trimmed) == "agent";
    taken = true;
  } else if ((e.key == "created" || e.key == "updated") && scalar) {
    if (auto t = read_instant(trimmed)) {
      (e.key == "created" ? note.created : note.updated) = *t;
      taken = true;
    }
  } else if (e.key == "attachments" && e.form == Form::Maps) {
    for (const Map& map : e.maps)
      if (auto a = read_attachment(map)) {
        // Instant{} stands for "no added time read". The flag tells parse that there is something
        // to fill in once the whole header is known.
        attachments_unset = attachments_unset || a->added == Instant{};
        note.attachments.push_back(std::move(*a));
      }
    taken = true;
  }
  if (taken) seen.push_back(e.key);
  return taken;
}

// Quoting ----------------------------------------------------------------------------

bool is_number(string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  const string lower = unicode::ascii_lower(s);
  if (lower == "inf" || lower == "infinity" || lower == "nan") return true;
  size_t i = 0;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == start) return false;
  }
  return i == s.size();
}

bool has_control(string_view s) {
  for (size_t i = 0; i < s.size();) {
    // Scalars are decoded, not bytes, because the bytes 0x80 to 0x9F also occur inside ordinary
    // multi-byte characters. Malformed bytes come back negative and do not count as controls.
    const UChar32 c = note_file_scalar(s, i);
    if ((c >= 0 && c <= 0x1F) || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

// True for text that would not come back the same when written plain, and for text that another
// YAML reader would take for a number, a boolean, null or a date. The readers here keep such words
// as text.
bool needs_quoting(string_view v) {
  // read_scalar trims plain text, so white space at either end survives only inside quotes.
  if (v.empty() || unicode::trim(v).size() != v.size()) return true;
  if (has_control(v)) return true;
  if (v.find(": ") != string_view::npos || v.ends_with(':') || v.starts_with("- ")) return true;
  // The same test by which read_scalar finds a comment; the two must stay alike, or text after a
  // "#" would be cut off on reading.
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == '#' && (i == 0 || is_ascii_space(v[i - 1]))) return true;
  static constexpr string_view kIndicators = "!\"#%&'*>@[`{|}";
  // Among these, "[" would make read_entries see a list, and a leading quote would make
  // read_scalar see a quoted value.
  if (kIndicators.find(v.front()) != string_view::npos) return true;
  if (is_number(v)) return true;
  static constexpr std::array<string_view, 8> kWords = {"~",   "null", "true", "false",
                                                        "yes", "no",   "on",   "off"};
  if (std::ranges::find(kWords, unicode::ascii_lower(v)) != kWords.end()) return true;
  return parse_date(v).ok();
}

// Writes the escapes read_double_quoted turns back. Line breaks must be escaped, since a header
// value has to stay on one line.
string double_quoted(string_view v) {
  string out = "\"";
  for (char c : v) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out.push_back(c);
    }
  }
  return out + "\"";
}

string scalar_text(string_view v) { return needs_quoting(v) ? double_quoted(v) : string(v); }

// The inline list reader knows quote stretches but no escapes, so an item holding a
// quote character is always quoted, and one holding a double quote is single-quoted
// (quotes doubled) unless it needs the escapes only double quotes have.
string list_item_text(string_view v) {
  // For example, say "hi" is written as 'say "hi"', which the list reader passes over as one quote
  // stretch.
  const bool dq = v.find('"') != string_view::npos;
  if (dq && !has_control(v)) {
    string out = "'";
    for (char c : v) out += c == '\'' ? string("''") : string(1, c);
    return out + "'";
  }
  // A comma or "]" would end the item, and a quote character would open a stretch, so these need
  // quotes in a list though not in a plain value.
  if (needs_quoting(v) || v.find_first_of(",[] '\"") != string_view::npos) return double_quoted(v);
  return string(v);
}

void write_list(string& out, string_view key, const std::vector<string>& items, bool upper) {
  out.append(key).append(": [");
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += list_item_text(upper ? unicode::to_upper(items[i]) : items[i]);
  }
  out += "]\n";
}

// Rounds down to whole seconds: 12:00:00.9 is written as 12:00:00, so stamps with fractions change
// on a round trip.
string timestamp_text(Instant t) { return format_rfc3339_z(std::chrono::floor<std::chrono::seconds>(t)); }

// File names -------------------------------------------------------------------------

bool is_reserved_device_name(string_view stem) {
  // These names are reserved on Windows in any letter case. COM1 to COM9 and LPT1 to LPT9 match;
  // "COM10" does not, being five characters long.
  const string upper = unicode::ascii_upper(stem);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

string_view trim_dots_and_space_end(string_view s) {
  // Trimmed before the dots go and again after, so "Plan ... " becomes "Plan".
  s = unicode::trim(s);
  while (s.ends_with('.')) s.remove_suffix(1);
  return unicode::trim(s);
}

}  // namespace

namespace note_file {

// Does not fail: text without a complete header becomes the body as a whole, with the fallback
// title and default date. Those two also stand when the header lacks a usable title or date.
NoteFile parse(string_view raw, string_view fallback_title, Date default_date) {
  string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // Turns CRLF into LF before anything is split, so the header test and the body see one kind of
    // line end. A lone CR stays.
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }

  NoteFile note;
  note.title = string(fallback_title);
  note.date = default_date;

  // These are views into `text`, which must not change or move until the leftover lines have been
  // copied into extra_lines.
  std::vector<string_view> lines;
  size_t body_start = string::npos;
  // The header must open on the very first line, with nothing after the dashes. The closing line
  // may be "---" or "..." and may have trailing white space.
  if (string_view(text).starts_with("---\n")) {
    size_t pos = 4;
    while (pos < text.size()) {
      const size_t nl = text.find('\n', pos);
      const string_view line = string_view(text).substr(pos, nl == string::npos ? string::npos : nl - pos);
      const string_view bare = trim_end_ascii(line);
      if (bare == "---" || bare == "...") {
        // When the closing line ends the text without a line break, the body is empty, which
        // differs from npos, the mark for no header.
        body_start = nl == string::npos ? text.size() : nl + 1;
        break;
      }
      lines.push_back(line);
      if (nl == string::npos) break;
      pos = nl + 1;
    }
  }
  if (body_start == string::npos) {
    note.body = std::move(text);
    return note;
  }

  std::vector<string> seen;
  bool attachments_unset = false;
  for (const Entry& e : read_entries(lines)) {
    if (accept(e, note, seen, attachments_unset)) continue;
    for (size_t i = 0; i < e.line_count; ++i) note.extra_lines.emplace_back(lines[e.first_line + i]);
  }
  // Done after the loop because "created" may stand below the attachments, which is also the order
  // serialize writes.
  if (note.created && attachments_unset)
    for (NoteFileAttachment& a : note.attachments)
      if (a.added == Instant{}) a.added = *note.created;
  note.body = text.substr(body_start);
  return note;
}

// Optional fields are written only when set, and a false portfolio or author flag is left out. The
// body follows the closing line unchanged, with no line break added.
string serialize(const NoteFile& note) {
  string out = "---\n";
  auto scalar_line = [&](string_view key, string_view value) {
    out.append(key).append(": ").append(scalar_text(value)).push_back('\n');
  };
  if (note.id) scalar_line("vek_id", *note.id);
  scalar_line("title", note.title);
  out.append("date: ").append(format_date(note.date)).push_back('\n');
  if (note.end_date) out.append("end_date: ").append(format_date(*note.end_date)).push_back('\n');
  if (!note.tickers.empty()) write_list(out, "tickers", note.tickers, true);
  if (!note.accounts.empty()) write_list(out, "accounts", note.accounts, false);
  if (!note.tags.empty()) write_list(out, "tags", note.tags, false);
  if (note.portfolio) out += "portfolio: true\n";
  if (note.color && !unicode::trim(*note.color).empty()) scalar_line("color", unicode::trim(*note.color));
  if (!note.attachments.empty()) {
    out += "attachments:\n";
    for (const NoteFileAttachment& a : note.attachments) {
      // The target comes first, on the "- " line, since read_block starts a new map there. The
      // indent is needed too: read_entries gathers only indented lines under a key.
      out.append("  - ").append(key(a.kind)).append(": ").append(scalar_text(a.target)).push_back('\n');
      if (a.title && !unicode::trim(*a.title).empty())
        out.append("    title: ").append(scalar_text(*a.title)).push_back('\n');
      out.append("    added: ").append(timestamp_text(a.added)).push_back('\n');
      out.append("    id: ").append(scalar_text(a.id.str())).push_back('\n');
    }
  }
  if (note.author_agent) out += "author: agent\n";
  if (note.created) out.append("created: ").append(timestamp_text(*note.created)).push_back('\n');
  if (note.updated) out.append("updated: ").append(timestamp_text(*note.updated)).push_back('\n');
  // Leftover lines come after the known keys, so on the next reading a kept second "title" line
  // again loses to the real one.
  for (const string& line : note.extra_lines) out.append(line).push_back('\n');
  out += "---\n";
  out += note.body;
  return out;
}

// Returns a name without an extension. A title with nothing left to show gives "Untitled", so the
// result is not empty.
string file_name_for_title(string_view typed) {
  // The title's own rule first, so the name reads as the title does; then what a file
  // system cannot hold.
  const std::optional<string> named = name_rule::clean(typed, std::numeric_limits<size_t>::max());
  if (!named) return "Untitled";
  const string_view title = *named;
  string cleaned;
  cleaned.reserve(title.size());
  bool in_space = false;
  for (size_t i = 0; i < title.size();) {
    const size_t start = i;
    const UChar32 c = note_file_scalar(title, i);
    // Skipping leaves in_space as it was, so "a / b" becomes "a b" with one space: the slash goes,
    // and the second space is still seen as part of the same run.
    if (c >= 0 && c < 0x80 && string_view("\"\\*/:<>?|").find(static_cast<char>(c)) != string_view::npos)
      continue;
    const bool control = c >= 0 && (c <= 0x1F || (c >= 0x7F && c <= 0x9F));
    const bool space = c >= 0 && unicode::is_white_space(static_cast<char32_t>(c));
    if (control && !space) continue;
    if (space) {
      if (!in_space) cleaned.push_back(' ');
      in_space = true;
      continue;
    }
    in_space = false;
    cleaned.append(title.substr(start, i - start));
  }
  string_view s = unicode::trim(cleaned);
  while (s.starts_with('.')) s.remove_prefix(1);
  while (s.ends_with('.')) s.remove_suffix(1);
  // The cut can leave a space or dot at the new end, so the end is tidied again after it.
  s = trim_dots_and_space_end(truncate_chars(unicode::trim(s), kMaxStemChars));
  string stem = s.empty() ? string("Untitled") : string(s);
  // "con" becomes "con_". This comes last, because trimming and dropping characters can produce a
  // reserved name: "con?" also ends up as "con_".
  if (is_reserved_device_name(stem)) stem.push_back('_');
  return stem;
}

string_view truncate_chars(string_view text, size_t max_chars) {
  return unicode::take_scalars(text, max_chars);
}

}  // namespace note_file

}  // namespace vek::core
