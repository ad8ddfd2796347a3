#include "tests/wing_order/wing_order.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vek::wing_order {

namespace {

constexpr std::array<std::string_view, 7> kWings = {"support", "kit",   "window", "services",
                                                    "flows",   "pages", "startup"};

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

}  // namespace

std::optional<int> wing_rank(std::string_view path) {
  for (std::string_view half : {"app/logic/", "app/ui/"}) {
    if (!path.starts_with(half)) continue;
    const std::string_view rest = path.substr(half.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view first = rest.substr(0, slash);
    for (size_t i = 0; i < kWings.size(); ++i) {
      if (kWings[i] == first) return static_cast<int>(i);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<Include> includes(std::string_view source) {
  std::vector<Include> out;
  int line = 0;
  bool in_comment = false;
  size_t at = 0;
  while (at <= source.size()) {
    const size_t end = std::min(source.find('\n', at), source.size());
    std::string_view text = source.substr(at, end - at);
    ++line;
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
    if (!fs::is_directory(base)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
      if (!entry.is_regular_file()) continue;
      const fs::path& p = entry.path();
      if (p.extension() != ".cpp" && p.extension() != ".h") continue;
      files.push_back(fs::relative(p, root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<WrongWay> out;
  for (const std::string& file : files) {
    const std::optional<int> own = wing_rank(file);
    if (!own) continue;
    std::ifstream in(root / file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const Include& inc : includes(text)) {
      const std::optional<int> theirs = wing_rank(inc.target);
      if (theirs && *theirs > *own) out.push_back({file, inc.line, inc.target});
    }
  }
  return out;
}

std::string describe(const WrongWay& w) {
  const int from = wing_rank(w.file).value_or(0);
  const int to = wing_rank(w.target).value_or(0);
  std::ostringstream s;
  s << w.file << ":" << w.line << " includes " << w.target << " (" << kWings[static_cast<size_t>(from)]
    << " -> " << kWings[static_cast<size_t>(to)] << ")";
  return s.str();
}

}  // namespace vek::wing_order
