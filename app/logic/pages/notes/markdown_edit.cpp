/*
 * Computes single text replacements for list continuation, task boxes, emphasis and links. The
 * list and task commands lean on analyze_line for the line's kind and the offset where its content
 * starts, and add `line_start` to turn line offsets into document offsets. The selection commands
 * accept their ends in either order and clamp them to the text.
 */
#include "app/logic/pages/notes/markdown_edit.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "app/logic/kit/notes/markdown_spans.h"

namespace vek::app::notes {
namespace {

// Reads the digits between the indent and the two bytes before the content, which are the
// delimiter and a space. "  9. milk" has its content at 5 and its digits at 2, and yields "  10.
// ".
std::string ordered_prefix(std::string_view line, const LineSpans& s) {
  const size_t digits_end = s.content_start - 2;
  const std::string_view digits = line.substr(s.indent, digits_end - s.indent);
  uint64_t number = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // A number that does not fit, or cannot grow, is copied as it stands.
  if (ec != std::errc{} || ptr != digits.data() + digits.size() ||
      number == std::numeric_limits<uint64_t>::max())
    return std::string(line.substr(0, s.content_start));
  std::string out(line.substr(0, s.indent));
  out += std::to_string(number + 1);
  out += line.substr(digits_end, 2);
  return out;
}

}  // namespace

std::optional<MarkdownEdit> continue_list(std::string_view text, size_t line_start, size_t caret) {
  std::string_view line = text;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  const LineSpans s = analyze_line(line);
  if (!is_list_kind(s.kind)) return std::nullopt;
  const size_t len = line.size();
  const size_t c = s.content_start;
  if (caret < line_start + c) return std::nullopt;
  // Nothing follows the marker. An item indented by two or more moves out one step and keeps its
  // marker; otherwise the whole line is cleared. For "  - " starting at 10, bytes 10 to 12 go and
  // the caret lands at 12.
  if (c == len) {
    if (s.indent >= 2)
      return MarkdownEdit{"", line_start, line_start + 2, line_start + len - 2, line_start + len - 2};
    return MarkdownEdit{"", line_start, line_start + len, line_start, line_start};
  }
  std::string prefix;
  switch (s.kind) {
    case LineKind::Ordered: prefix = ordered_prefix(line, s); break;
    // The last four bytes before the content are the box and its space; replacing them makes the
    // new task start unticked even after a ticked one.
    case LineKind::Task: prefix = std::string(line.substr(0, c - 4)) + "[ ] "; break;
    default: prefix = std::string(line.substr(0, c)); break;
  }
  // The caret passes the newline and the prefix: from 3 in "- a" it goes to 3 + 1 + 2 = 6.
  const size_t after = caret + 1 + prefix.size();
  return MarkdownEdit{"\n" + prefix, caret, caret, after, after};
}

std::optional<MarkdownEdit> toggle_task(std::string_view line, size_t line_start, size_t selection_start) {
  const LineSpans s = analyze_line(line);
  if (s.kind != LineKind::Task) return std::nullopt;
  const auto box = std::find_if(s.spans.begin(), s.spans.end(),
                                [](const MdSpan& m) { return m.kind == MdSpanKind::TaskBox; });
  if (box == s.spans.end()) return std::nullopt;
  // Skips the opening bracket to reach the mark. One byte replaces one byte, so later offsets stay
  // valid.
  const size_t at = line_start + box->start + 1;
  return MarkdownEdit{s.level == 0 ? "x" : " ", at, at + 1, selection_start, selection_start};
}

MarkdownEdit toggle_wrap(std::string_view text, size_t a, size_t b, std::string_view marker) {
  const size_t s0 = std::min({a, b, text.size()});
  const size_t s1 = std::min(std::max(a, b), text.size());
  const size_t m = marker.size();
  const std::string_view sel = text.substr(s0, s1 - s0);
  // The length test stops a selection of just "**" from serving as both opening and closing
  // marker.
  if (sel.size() >= 2 * m && sel.starts_with(marker) && sel.ends_with(marker))
    return MarkdownEdit{std::string(sel.substr(m, sel.size() - 2 * m)), s0, s1, s0, s1 - 2 * m};
  const bool outside =
      s0 >= m && s1 + m <= text.size() && text.substr(s0 - m, m) == marker && text.substr(s1, m) == marker;
  if (outside && m > 0) {
    const char first = marker.front();
    // A marker that is part of a longer run is not taken as its own. With 2 to 6 selected in
    // "**bold**", the marker "*" finds another star on each side, so it wraps instead of splitting
    // the bold.
    const bool before_clear = s0 - m == 0 || text[s0 - m - 1] != first;
    const bool after_clear = s1 + m == text.size() || text[s1 + m] != first;
    if (before_clear && after_clear) return MarkdownEdit{std::string(sel), s0 - m, s1 + m, s0 - m, s1 - m};
  }
  std::string wrapped;
  wrapped.reserve(sel.size() + 2 * m);
  wrapped.append(marker).append(sel).append(marker);
  return MarkdownEdit{std::move(wrapped), s0, s1, s0 + m, s1 + m};
}

MarkdownEdit insert_link_markup(std::string_view text, size_t a, size_t b) {
  const size_t s0 = std::min({a, b, text.size()});
  const size_t s1 = std::min(std::max(a, b), text.size());
  const std::string_view sel = text.substr(s0, s1 - s0);
  std::string out = "[";
  out.append(sel).append("]()");
  // With no selection the caret goes between the brackets for the link's text; otherwise into the
  // parentheses. Selecting 4 to 8 puts it at 11.
  const size_t caret = s0 == s1 ? s0 + 1 : s1 + 3;
  return MarkdownEdit{std::move(out), s0, s1, caret, caret};
}

}  // namespace vek::app::notes
