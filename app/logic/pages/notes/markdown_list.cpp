/*
 * Indents or outdents whole lines by up to two spaces and carries the selection along. line_starts
 * finds the lines a selection touches, plan_shift records per line what is removed and the running
 * change in length, and shift_lines builds one replacement from that plan and maps both selection
 * ends through map_offset. Line starts must be ascending, since the mapping searches them by
 * bisection.
 */
#include "app/logic/pages/notes/markdown_list.h"

#include <algorithm>
#include <string>

#include "app/logic/kit/notes/markdown_spans.h"

namespace vek::app::notes {
namespace {

size_t line_end(std::string_view text, size_t from) {
  const size_t lf = text.find('\n', std::min(from, text.size()));
  return lf == std::string_view::npos ? text.size() : lf;
}

}  // namespace

std::vector<size_t> line_starts(std::string_view text, size_t start, size_t end) {
  const size_t s0 = std::min({start, end, text.size()});
  const size_t s1 = std::min(std::max(start, end), text.size());
  // At offset 0 there is nothing before to search, and `s0 - 1` would wrap around.
  const size_t lf = s0 == 0 ? std::string_view::npos : text.rfind('\n', s0 - 1);
  std::vector<size_t> out{lf == std::string_view::npos ? 0 : lf + 1};
  if (s0 == s1) return out;
  // A line whose start is the selection's end is left out: 1 to 6 in "ab\ncd\nef" gives the starts
  // 0 and 3, not 6.
  for (size_t q = text.find('\n', s0); q != std::string_view::npos && q + 1 < s1; q = text.find('\n', q + 1))
    out.push_back(q + 1);
  return out;
}

bool is_list_line(std::string_view text, size_t line_start) {
  if (line_start > text.size()) return false;
  const size_t end = line_end(text, line_start);
  return is_list_kind(analyze_line(text.substr(line_start, end - line_start)).kind);
}

LineShift plan_shift(std::string_view text, const std::vector<size_t>& starts, ShiftDirection direction) {
  LineShift out;
  out.starts = starts;
  out.direction = direction;
  int64_t total = 0;
  for (size_t l : starts) {
    size_t removed = 0;
    if (direction == ShiftDirection::Outdent)
      while (removed < 2 && l + removed < text.size() && text[l + removed] == ' ') ++removed;
    out.removed.push_back(removed);
    total += direction == ShiftDirection::Indent ? 2 : -static_cast<int64_t>(removed);
    // Includes this line's own change. Outdenting "  a\n b" removes 2 and 1, so the totals are -2
    // and -3.
    out.total.push_back(total);
  }
  return out;
}

size_t map_offset(const LineShift& shift, size_t p) {
  if (shift.starts.empty() || p < shift.starts.front()) return p;
  const auto after = std::upper_bound(shift.starts.begin(), shift.starts.end(), p);
  const size_t i = static_cast<size_t>(after - shift.starts.begin()) - 1;
  const auto moved = [](size_t x, int64_t by) { return static_cast<size_t>(static_cast<int64_t>(x) + by); };
  // An offset within the removed spaces goes to the line's new start, which only earlier lines
  // have moved. In that example offset 4 becomes 4 - 2 = 2; using the line's own total would land
  // on the line before.
  if (shift.direction == ShiftDirection::Outdent && p < shift.starts[i] + shift.removed[i])
    return moved(shift.starts[i], i == 0 ? 0 : shift.total[i - 1]);
  return moved(p, shift.total[i]);
}

MarkdownEdit shift_lines(std::string_view text, const std::vector<size_t>& starts, size_t a, size_t b,
                         ShiftDirection direction) {
  if (starts.empty()) return MarkdownEdit{"", a, a, a, b};
  const LineShift plan = plan_shift(text, starts, direction);
  const size_t range_start = starts.front();
  const size_t range_end = line_end(text, starts.back());
  std::string out;
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t from = starts[k];
    // Stops before the newline ahead of the next start; the loop puts that newline back itself.
    const size_t to = k + 1 < starts.size() ? starts[k + 1] - 1 : range_end;
    if (k > 0) out += '\n';
    if (direction == ShiftDirection::Indent) out += "  ";
    out.append(text.substr(from + plan.removed[k], to - from - plan.removed[k]));
  }
  return MarkdownEdit{std::move(out), range_start, range_end, map_offset(plan, a), map_offset(plan, b)};
}

}  // namespace vek::app::notes
