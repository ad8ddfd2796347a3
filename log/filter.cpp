#include "log/filter.h"

namespace vek::log {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<Level> parse_level(std::string_view s) {
  std::string lower;
  for (char c : s) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "trace") return Level::Trace;
  if (lower == "debug") return Level::Debug;
  if (lower == "info") return Level::Info;
  if (lower == "warn") return Level::Warn;
  if (lower == "error") return Level::Error;
  if (lower == "off") return Level::Off;
  return std::nullopt;
}

// Targets of the program start with "vek" (its libraries "vek_core", "vek_data", ...) or
// "qt" (the toolkit's categories); any other word is a typo that would hide every line.
bool known_family(std::string_view t) {
  const std::string_view head = t.substr(0, t.find("::"));
  return head == "vek" || head == "qt" || (head.starts_with("vek_") && head.size() > 4);
}

bool valid_target(std::string_view t) {
  if (t.empty() || !known_family(t)) return false;
  for (char c : t) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == ':' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::optional<Directive> parse_directive(std::string_view part) {
  const size_t eq = part.find('=');
  if (eq == std::string_view::npos) {
    if (auto level = parse_level(part)) return Directive{"", *level};
    if (valid_target(part)) return Directive{std::string(part), Level::Trace};
    return std::nullopt;
  }
  const std::string_view target = trim(part.substr(0, eq));
  const auto level = parse_level(trim(part.substr(eq + 1)));
  if (!level || !valid_target(target)) return std::nullopt;
  return Directive{std::string(target), *level};
}

}  // namespace

bool covers(std::string_view prefix, std::string_view target) {
  if (!target.starts_with(prefix)) return false;
  const std::string_view rest = target.substr(prefix.size());
  if (rest.empty() || rest.starts_with("::")) return true;
  // A bare family name covers its libraries: "vek" governs "vek_data::repo".
  return prefix.find(':') == std::string_view::npos && prefix.find('_') == std::string_view::npos &&
         rest.starts_with('_');
}

bool Filter::allows(Level level, std::string_view target) const {
  if (level == Level::Off) return false;
  const Directive* best = nullptr;
  const Directive* global = nullptr;
  for (const auto& d : directives) {
    if (d.target.empty()) {
      global = &d;
    } else if (covers(d.target, target) && (!best || d.target.size() >= best->target.size())) {
      best = &d;
    }
  }
  const Directive* rule = best ? best : global;
  const Level threshold = rule ? rule->level : Level::Error;
  return threshold != Level::Off && level >= threshold;
}

Filter default_filter() {
  return Filter{{{"", Level::Warn}, {"vek", Level::Info}, {"qt::text", Level::Error}}};
}

ParsedFilter parse_filter(std::string_view text) {
  ParsedFilter out;
  for (;;) {
    const size_t comma = text.find(',');
    const std::string_view part = trim(text.substr(0, comma));
    if (!part.empty()) {
      if (auto d = parse_directive(part)) {
        out.filter.directives.push_back(std::move(*d));
      } else {
        out.rejected.emplace_back(part);
      }
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

Filter filter_from(const ParsedFilter& parsed) {
  if (parsed.rejected.empty()) return parsed.filter;
  Filter merged = default_filter();
  // Later directives for the same target win in `allows` only by length, so replace.
  for (const auto& d : parsed.filter.directives) {
    std::erase_if(merged.directives, [&](const Directive& m) { return m.target == d.target; });
    merged.directives.push_back(d);
  }
  return merged;
}

}  // namespace vek::log
