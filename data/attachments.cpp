/*
 * Turns outside names into single path components for the attachments folder. The name is cut to
 * its last usable piece, cleaned of controls and colons, trimmed, shortened by scalar count and,
 * when nothing remains, replaced by a fixed word. A note's folder comes from its id by the same
 * route, and the disk is never touched.
 */
#include "data/attachments.h"

#include <unicode/utf8.h>

#include <vector>

#include "core/unicode.h"

namespace vek::data::attachments {

namespace {

constexpr size_t kMaxChars = 96;
constexpr size_t kMaxExtension = 15;

// Replaces U+0000–U+001F, U+007F–U+009F and ":" by "_"; malformed bytes pass unchanged.
std::string replace_controls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    UChar32 c;
    U8_NEXT(s.data(), i, s.size(), c);
    // U8_NEXT gives a negative value for malformed bytes, so the lower bounds let them through to
    // the copying branch.
    if ((c >= 0 && c <= 0x1F) || (c >= 0x7F && c <= 0x9F) || c == ':')
      out += '_';
    else
      out.append(s.substr(start, i - start));
  }
  return out;
}

std::string_view strip_dots(std::string_view s) {
  while (!s.empty() && s.front() == '.') s.remove_prefix(1);
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string sanitize_file_name(std::string_view name) {
  namespace uni = core::unicode;
  std::string slashed(name);
  for (char& c : slashed)
    if (c == '\\') c = '/';

  std::string_view last;
  std::string_view rest = slashed;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view piece = rest.substr(0, slash);
    // Keeping the last piece that qualifies means "a/b/.." and "a/b/" both give "b".
    if (!piece.empty() && piece != "." && piece != "..") last = piece;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }

  const std::string cleaned = replace_controls(last);
  // The second trim removes spaces that the dots had shielded: "x ." becomes "x " and then "x".
  std::string result(uni::trim(strip_dots(uni::trim(cleaned))));

  if (uni::count_scalars(result) > kMaxChars) {
    const size_t dot = result.rfind('.');
    const std::string_view stem = dot == std::string::npos || dot == 0
                                      ? std::string_view(result)
                                      : std::string_view(result).substr(0, dot);
    const std::string_view ext =
        dot == std::string::npos || dot == 0 ? std::string_view() : std::string_view(result).substr(dot + 1);
    const size_t ext_len = uni::count_scalars(ext);
    // A 100-letter stem with ".pdf" keeps 96 - 1 - 3 = 92 letters, so stem, dot and extension fill
    // the limit exactly.
    if (ext_len >= 1 && ext_len <= kMaxExtension)
      result = std::string(uni::take_scalars(stem, kMaxChars - 1 - ext_len)) + "." + std::string(ext);
    else
      result = std::string(uni::take_scalars(stem, kMaxChars - 1));
  }
  if (result.empty()) return "attachment";
  return result;
}

std::filesystem::path note_dir(const std::filesystem::path& data_dir, std::string_view note_id) {
  return data_dir / "attachments" / sanitize_file_name(note_id);
}

}  // namespace vek::data::attachments
