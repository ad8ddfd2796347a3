/*
 * Turns a .env file into environment variables in stages: find climbs to the nearest file, check
 * refuses it by type, owner or mode, parse splits its text into entries and bad line numbers, and
 * load sets the entries the environment lacks. Only load touches the environment. It drops the bad
 * line numbers, so a caller that wants them must use parse directly.
 */
#include "app/logic/support/dotenv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "data/env.h"

namespace vek::app::dotenv {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A carriage return is cut only from the end, which makes CR LF lines read like plain ones.
std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A letter or underscore first, then also digits and dots: app.key2 passes, 2key and .key do not.
bool valid_name(std::string_view n) {
  if (n.empty()) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(n.front())) return false;
  for (char c : n) {
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '.') return false;
  }
  return true;
}

// After a closing quote only blanks or a comment may follow.
bool only_comment_left(std::string_view rest) {
  rest = trim_blanks(rest);
  return rest.empty() || rest.front() == '#';
}

std::optional<std::string> parse_value(std::string_view v) {
  v = trim_blanks(v);
  if (v.empty()) return std::string();
  std::string out;
  if (v.front() == '\'') {
    size_t close = v.find('\'', 1);
    // There are no escapes here: the next single quote ends the value, so the value cannot contain
    // one.
    if (close == std::string_view::npos || !only_comment_left(v.substr(close + 1))) return std::nullopt;
    out = std::string(v.substr(1, close - 1));
  } else if (v.front() == '"') {
    size_t i = 1;
    bool closed = false;
    for (; i < v.size(); ++i) {
      char c = v[i];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c == '\\' && i + 1 < v.size()) {
        // Steps over the escaped character, so an escaped quote never reaches the closing test
        // above. A backslash with nothing after it takes the other branch, and the line then fails
        // as unclosed.
        char e = v[++i];
        switch (e) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          default:
            // An unknown escape keeps its backslash: \d stays two characters.
            out += '\\';
            out += e;
            break;
        }
      } else {
        out += c;
      }
    }
    // closed is tested first: with no closing quote i equals v.size(), and substr(i + 1) would
    // throw.
    if (!closed || !only_comment_left(v.substr(i + 1))) return std::nullopt;
  } else {
    for (size_t i = 0; i < v.size(); ++i) {
      // a#b #c gives a#b. The value is already trimmed, so a # in first place is kept as text.
      if (v[i] == '#' && i > 0 && is_blank(v[i - 1])) {
        v = v.substr(0, i);
        break;
      }
    }
    out = std::string(trim_blanks(v));
  }
  // The environment cannot hold a NUL.
  if (out.find('\0') != std::string::npos) return std::nullopt;
  return out;
}
}  // namespace

Parsed parse(std::string_view text) {
  Parsed parsed;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  size_t pos = 0;
  size_t line_no = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = trim_blanks(text.substr(pos, end - pos));
    ++line_no;
    if (!line.empty() && line.front() != '#') {
      // The blank is required, so export=1 and exported=1 name ordinary variables.
      if (line.starts_with("export") && line.size() > 6 && is_blank(line[6]))
        line = trim_blanks(line.substr(7));
      // The first = splits the line: URL=a=b has the value a=b.
      size_t eq = line.find('=');
      std::optional<std::string> value;
      std::string_view name;
      if (eq != std::string_view::npos) {
        name = trim_blanks(line.substr(0, eq));
        if (valid_name(name)) value = parse_value(line.substr(eq + 1));
      }
      if (value)
        parsed.entries.push_back({std::string(name), std::move(*value)});
      else
        parsed.bad_lines.push_back(line_no);
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return parsed;
}

// The climb is textual: no links are resolved, and each step drops the last path part until the
// root, which is its own parent. A folder called .env ends the search too, and check then refuses
// it.
std::optional<std::filesystem::path> find(const std::filesystem::path& start) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(start, ec);
  if (ec) return std::nullopt;
  while (true) {
    auto candidate = dir / ".env";
    if (std::filesystem::exists(candidate, ec)) return candidate;
    if (!dir.has_parent_path() || dir.parent_path() == dir) return std::nullopt;
    dir = dir.parent_path();
  }
}

// stat follows links, so the target's type, owner and mode count. Mode 0644 passes, 0664 does not.
// A file that has vanished reports NotRegular.
Refusal check(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Refusal::NotRegular;
  if (st.st_uid != ::geteuid()) return Refusal::NotOwned;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return Refusal::WritableByOthers;
  return Refusal::None;
}

std::string_view refusal_text(Refusal r) {
  switch (r) {
    case Refusal::None: return "";
    case Refusal::NotRegular: return "not a regular file";
    case Refusal::NotOwned: return "not owned by the current user";
    case Refusal::WritableByOthers: return "writable by other users";
  }
  return "";
}

Outcome load(const std::filesystem::path& start) {
  Outcome outcome;
  outcome.file = find(start);
  if (!outcome.file) return outcome;
  outcome.refusal = check(*outcome.file);
  if (outcome.refusal != Refusal::None) return outcome;
  std::ifstream in(*outcome.file, std::ios::binary);
  // A file that cannot be opened leaves refusal at None and applied at 0.
  if (!in) return outcome;
  std::ostringstream buf;
  buf << in.rdbuf();
  for (const auto& e : parse(buf.str()).entries) {
    // Looked up afresh for each entry, so with A=1 and then A=2 the first wins.
    const char* existing = std::getenv(e.name.c_str());
    if (existing && data::is_valid_utf8(existing)) continue;
    // Overwrites, because a variable whose value is not valid UTF-8 gets this far while still set.
    if (::setenv(e.name.c_str(), e.value.c_str(), 1) == 0) ++outcome.applied;
  }
  return outcome;
}

}  // namespace vek::app::dotenv
