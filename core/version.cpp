/*
 * Parses version strings into their numbers and identifier lists, orders them, and prints them
 * back. Parsing peels the text from the right: build part, then pre-release, then exactly three
 * numbers, and a malformed piece anywhere makes the whole parse give none. The ordering works on
 * parsed versions, going through the numbers, the pre-release list and the build list, and the
 * update comparison parses its inputs and rests on that ordering.
 */
#include "core/version.h"

#include <charconv>

namespace vek::core {

namespace version_detail {
namespace {

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_ident_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A lone "0" passes and "01" does not. from_chars reports a value past 64 bits as out of range, so
// such a number is refused rather than wrapped.
std::optional<uint64_t> numeric(std::string_view s) {
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]; pre-release numbers take no
// leading zeros, build identifiers may.
std::optional<std::vector<std::string>> identifiers(std::string_view s, bool pre_release) {
  std::vector<std::string> out;
  for (;;) {
    const size_t dot = s.find('.');
    const std::string_view id = s.substr(0, dot);
    // An empty piece comes from empty text, two dots in a row or a dot at the end, so "1.2.3-" and
    // "1.2.3-a..b" both fail here.
    if (id.empty()) return std::nullopt;
    for (char c : id) {
      if (!is_ident_char(c)) return std::nullopt;
    }
    if (pre_release && is_digits(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
    out.emplace_back(id);
    if (dot == std::string_view::npos) break;
    s.remove_prefix(dot + 1);
  }
  return out;
}

std::string_view strip_zeros(std::string_view s) {
  while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
  return s;
}

// Numeric identifiers rank below alphanumeric ones and compare by value (of any
// length); alphanumeric ones compare in ASCII order.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool an = is_digits(a), bn = is_digits(b);
  if (an && bn) {
    const auto sa = strip_zeros(a), sb = strip_zeros(b);
    // With leading zeros gone, the longer run of digits is the larger number: "10" beats "9"
    // without converting either, and digits too long for 64 bits still compare.
    if (auto c = sa.size() <=> sb.size(); c != 0) return c;
    if (auto c = sa.compare(sb) <=> 0; c != 0) return c;
    return a.compare(b) <=> 0;  // same value, different zero padding (build only)
  }
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  // Lists equal up to the shorter one's end are ranked by length: "alpha" comes before "alpha.1".
  return a.size() <=> b.size();
}

std::string join(const std::vector<std::string>& ids) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out += '.';
    out += ids[i];
  }
  return out;
}

}  // namespace
}  // namespace version_detail

std::strong_ordering operator<=>(const Version& a, const Version& b) {
  namespace vd = version_detail;
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  if (a.pre.empty() != b.pre.empty())
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (auto c = vd::compare_lists(a.pre, b.pre); c != 0) return c;
  return vd::compare_lists(a.build, b.build);
}

namespace version {

std::optional<Version> parse(std::string_view text) {
  namespace vd = version_detail;
  Version v;
  // The build part is cut off before the dash is looked for, since build identifiers may contain a
  // dash: "1.2.3+a-b" has no pre-release.
  const size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    auto build = vd::identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    v.build = std::move(*build);
    text = text.substr(0, plus);
  }
  const size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    auto pre = vd::identifiers(text.substr(dash + 1), true);
    if (!pre) return std::nullopt;
    v.pre = std::move(*pre);
    text = text.substr(0, dash);
  }
  uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (size_t i = 0; i < 3; ++i) {
    const size_t dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto n = vd::numeric(text.substr(0, dot));
    if (!n) return std::nullopt;
    *parts[i] = *n;
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  }
  return v;
}

std::string to_string(const Version& v) {
  std::string out = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  if (!v.pre.empty()) out += "-" + version_detail::join(v.pre);
  if (!v.build.empty()) out += "+" + version_detail::join(v.build);
  return out;
}

std::optional<VersionCheck> compare(std::string_view running, std::string_view offered,
                                    std::optional<std::string_view> minimum) {
  const auto run = parse(running);
  const auto off = parse(offered);
  if (!run || !off) return std::nullopt;
  if (minimum) {
    // A minimum that does not parse is passed over, and the answer then depends on the offered
    // version alone.
    if (auto min = parse(*minimum); min && *run < *min) return VersionCheck::BelowMinimum;
  }
  return *off > *run ? VersionCheck::Newer : VersionCheck::NotNewer;
}

}  // namespace version
}  // namespace vek::core
