/*
 * Finds the includes under app/logic and app/ui that break the wing, page or logic-to-ui rule, and
 * words each as one line of text. Everything rests on path text: wing_rank and page_family read a
 * path's leading folders, and both judge the including file and the include's target alike.
 * wrong_way_includes sorts the files, passes each one's text to includes and tests every result
 * against three independent rules. describe works out wings and families again from the stored
 * paths, so a record needs only paths, line and rule.
 */
#include "tests/wing_order/wing_order.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vek::wing_order {

namespace {

// A wing's position is its rank, which wing_rank returns and describe uses as an index, so
// reordering this list changes the rule itself.
constexpr std::array<std::string_view, 7> kWings = {"support", "kit",   "window", "services",
                                                    "flows",   "pages", "startup"};

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

}  // namespace

// For "app/logic/window/state/app_state.h" the rest is "window/state/app_state.h", the first
// folder "window", and the rank 2.
std::optional<int> wing_rank(std::string_view path) {
  for (std::string_view half : {"app/logic/", "app/ui/"}) {
    if (!path.starts_with(half)) continue;
    const std::string_view rest = path.substr(half.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view first = rest.substr(0, slash);
    for (size_t i = 0; i < kWings.size(); ++i) {
      // Compares the whole folder name, so "pagesx" does not pass for "pages".
      if (kWings[i] == first) return static_cast<int>(i);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> page_family(std::string_view path) {
  for (std::string_view pages : {"app/logic/pages/", "app/ui/pages/"}) {
    if (!path.starts_with(pages)) continue;
    const std::string_view rest = path.substr(pages.size());
    const size_t slash = rest.find('/');
    // A file lying directly in pages/ has no family, so the page rule passes it over, though it
    // still has the rank of pages.
    if (slash == std::string_view::npos) return std::nullopt;
    return std::string(rest.substr(0, slash));
  }
  return std::nullopt;
}

std::vector<Include> includes(std::string_view source) {
  std::vector<Include> out;
  int line = 0;
  bool in_comment = false;
  size_t at = 0;
  // With <= a last line that lacks a newline is read too; at then becomes size + 1, which ends the
  // loop.
  while (at <= source.size()) {
    const size_t end = std::min(source.find('\n', at), source.size());
    std::string_view text = source.substr(at, end - at);
    ++line;
    // Moves on before any continue below, since a skipped line must still advance the scan and the
    // line count.
    at = end + 1;
    if (in_comment) {
      const size_t close = text.find("*/");
      if (close == std::string_view::npos) continue;
      in_comment = false;
      text.remove_prefix(close + 2);
    }
    text = trim_left(text);
    if (text.starts_with("/*") && text.find("*/") == std::string_view::npos) {
      in_comment = true;
      continue;
    }
    if (!text.starts_with("#")) continue;
    text = trim_left(text.substr(1));
    if (!text.starts_with("include")) continue;
    // 7 is the length of "include". What follows must open with a quote, which drops angle-bracket
    // includes.
    text = trim_left(text.substr(7));
    if (!text.starts_with("\"")) continue;
    const size_t close = text.find('"', 1);
    if (close == std::string_view::npos) continue;
    out.push_back({std::string(text.substr(1, close - 1)), line});
  }
  return out;
}

std::vector<WrongWay> wrong_way_includes(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (std::string_view half : {"app/logic", "app/ui"}) {
    const fs::path base = root / half;
    // Iterating a folder that does not exist would throw, so a tree with only one half is still
    // scanned.
    if (!fs::is_directory(base)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
      if (!entry.is_regular_file()) continue;
      const fs::path& p = entry.path();
      if (p.extension() != ".cpp" && p.extension() != ".h") continue;
      // Forward slashes on every platform, because the prefixes compared later are written with
      // them.
      files.push_back(fs::relative(p, root).generic_string());
    }
  }
  // Directory iteration has no fixed order; sorting makes the result the same on every run.
  std::sort(files.begin(), files.end());
  std::vector<WrongWay> out;
  for (const std::string& file : files) {
    const std::optional<int> own = wing_rank(file);
    const std::optional<std::string> family = page_family(file);
    const bool logic = file.starts_with("app/logic/");
    std::ifstream in(root / file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const Include& inc : includes(text)) {
      const std::optional<int> theirs = wing_rank(inc.target);
      // Both sides need a rank, so files outside the wings are exempt. Kit (1) including window
      // (2) is reported; the reverse, or an equal rank, is not.
      if (own && theirs && *theirs > *own) out.push_back({file, inc.line, inc.target, Rule::WingOrder});
      const std::optional<std::string> other = page_family(inc.target);
      if (family && other && *other != *family) out.push_back({file, inc.line, inc.target, Rule::PageToPage});
      // Asks for no rank, so it also holds for app/logic/tests.
      if (logic && inc.target.starts_with("app/ui/"))
        out.push_back({file, inc.line, inc.target, Rule::LogicToUi});
    }
  }
  return out;
}

std::string describe(const WrongWay& w) {
  std::ostringstream s;
  s << w.file << ":" << w.line << " includes " << w.target << " (";
  switch (w.rule) {
    case Rule::WingOrder:
      // Both ranks exist for a record that wrong_way_includes filed under this rule; value_or(0)
      // keeps the index in range for any other.
      s << kWings[static_cast<size_t>(wing_rank(w.file).value_or(0))] << " -> "
        << kWings[static_cast<size_t>(wing_rank(w.target).value_or(0))];
      break;
    case Rule::PageToPage:
      s << "page " << page_family(w.file).value_or("") << " -> page " << page_family(w.target).value_or("");
      break;
    case Rule::LogicToUi: s << "logic -> ui"; break;
  }
  s << ")";
  return s.str();
}

}  // namespace vek::wing_order
