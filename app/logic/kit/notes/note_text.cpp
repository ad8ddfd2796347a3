/*
 * Derives short display text from notes: a line without its markup, a one-line preview of a body,
 * and labels for attachments. The preview picks its line by simple prefixes and passes it to
 * strip_inline_markup, which relies on analyze_line; attachment labels use url_host or the last
 * path part.
 */
#include "app/logic/kit/notes/note_text.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/logic/kit/notes/markdown_spans.h"
#include "core/unicode.h"

namespace vek::app::notes {

std::string strip_inline_markup(std::string_view line) {
  const LineSpans s = analyze_line(line);
  std::vector<std::pair<size_t, size_t>> cut;
  for (const MdSpan& m : s.spans) cut.emplace_back(m.start, m.end);
  // A destination is a styled run, not a marker, so it has to be added: "[site](x)" becomes
  // "site".
  for (const StyleRun& r : s.runs)
    if (r.kind == StyleKind::LinkUrl) cut.emplace_back(r.start, r.end);
  std::stable_sort(cut.begin(), cut.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::string_view text = without_line_ending(line);
  std::string out;
  size_t at = 0;
  for (const auto& [start, end] : cut) {
    if (start > at) out.append(text.substr(at, start - at));
    // Keeps the position from moving back if ranges overlap, so no text is copied twice.
    at = std::max(at, end);
  }
  if (at < text.size()) out.append(text.substr(at));
  return std::string(core::unicode::trim(out));
}

std::optional<std::string> body_preview_line(const std::optional<std::string>& body) {
  if (!body) return std::nullopt;
  std::string_view rest = *body;
  while (true) {
    const size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view t = core::unicode::trim(line);
    const bool skipped = t.empty() || t.starts_with('#') || t.starts_with('>') || t.starts_with("---") ||
                         t.starts_with("- ") || t.starts_with("* ") || t.starts_with('|');
    if (!skipped) {
      // The first line not skipped decides. If only markup was in it, the result is none and later
      // lines are not tried. "1. Buy" is not skipped and gives "Buy".
      std::string stripped = strip_inline_markup(t);
      if (stripped.empty()) return std::nullopt;
      return stripped;
    }
    if (lf == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(lf + 1);
  }
}

std::optional<std::string> url_host(std::string_view target) {
  std::string_view rest;
  if (target.starts_with("https://"))
    rest = target.substr(8);
  else if (target.starts_with("http://"))
    rest = target.substr(7);
  else
    return std::nullopt;
  // The order matters: "u:p@h:80/a@b" becomes "u:p@h:80", then "h:80", then "h". Cutting at the
  // colon first would leave "u".
  rest = rest.substr(0, rest.find_first_of("#/?"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  rest = rest.substr(0, rest.find(':'));
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

std::string attachment_label(core::NoteAttachmentKind kind, std::string_view target) {
  if (kind == core::NoteAttachmentKind::Url) {
    if (auto host = url_host(target)) return std::move(*host);
    return std::string(target);
  }
  std::string_view t = target;
  while (!t.empty() && t.back() == '/') t.remove_suffix(1);
  // A target of slashes alone has no last part and is shown whole; "/a/b/" gives "b".
  if (t.empty()) return std::string(target);
  const size_t slash = t.rfind('/');
  return std::string(slash == std::string_view::npos ? t : t.substr(slash + 1));
}

}  // namespace vek::app::notes
