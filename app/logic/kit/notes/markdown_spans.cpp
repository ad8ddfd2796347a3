/*
 * Analyses one line in two stages: analyze_line settles the block kind and where the content
 * starts, then read_inline looks for code, emphasis and links in that content. Code spans go
 * first, because the bytes they consume are closed to the later passes. Styles gather as bits per
 * byte and become runs once the marker bytes are known. Inside read_inline offsets count from the
 * content; the base is added at the end, and analyze_line then sorts the spans, which were
 * collected pass by pass.
 */
#include "app/logic/kit/notes/markdown_spans.h"

#include <algorithm>
#include <array>

#include "core/unicode.h"

namespace vek::app::notes {
namespace {

// One bit per style, joined per byte with OR, so overlapping elements can both mark the same text.
// kind_of later reduces the bits to a single kind.
constexpr uint8_t kBold = 1;
constexpr uint8_t kItalic = 2;
constexpr uint8_t kCode = 4;
constexpr uint8_t kStrike = 8;
constexpr uint8_t kLinkText = 16;
constexpr uint8_t kLinkUrl = 32;

// One inline element's delimiters with the content range they enclose (content offsets).
struct Element {
  std::vector<MdSpan> delimiters;
  // For a link this range covers its text only, not the destination.
  size_t content_start = 0;
  size_t content_end = 0;
};

// The first match wins: bold link text has bits 1 | 16 = 17 and becomes LinkText. Bits must not be
// 0, which would fall to the default and come out as BoldItalic; read_inline skips such bytes.
StyleKind kind_of(uint8_t bits) {
  if (bits & kCode) return StyleKind::Code;
  if (bits & kLinkUrl) return StyleKind::LinkUrl;
  if (bits & kLinkText) return StyleKind::LinkText;
  if (bits & kStrike) return StyleKind::Strike;
  switch (bits & (kBold | kItalic)) {
    case kBold: return StyleKind::Bold;
    case kItalic: return StyleKind::Italic;
    default: return StyleKind::BoldItalic;
  }
}

bool is_separator_byte(char c) { return c == ' ' || c == '-' || c == ':' || c == '|'; }

// Sets kind, level, content start and the block spans; false when the line is plain.
bool read_block_marker(std::string_view line, size_t i, LineSpans& out) {
  const size_t n = line.size();
  // i must lie inside the line; analyze_line has already returned for empty and all-space lines.
  // Each branch makes its checks before writing, so a false result leaves out untouched.
  const char c = line[i];
  if (c == '#') {
    size_t run = 0;
    while (i + run < n && line[i + run] == '#') ++run;
    // "## Plan" gives level 2 and content at 3. Seven signs, or "#tag" without the space, are no
    // heading.
    if (run > 6 || i + run >= n || line[i + run] != ' ') return false;
    out.kind = LineKind::Heading;
    out.level = static_cast<uint8_t>(run);
    out.spans.push_back({std::nullopt, i, i + run + 1, MdSpanKind::BlockMarker});
    out.content_start = i + run + 1;
    return true;
  }
  if (c == '-' || c == '*' || c == '+') {
    // The space is required, which leaves "*word*" at the start of a line to the emphasis pass.
    if (i + 1 >= n || line[i + 1] != ' ') return false;
    out.spans.push_back({std::nullopt, i, i + 2, MdSpanKind::BlockMarker});
    // The length test comes first and covers the reads after it. "- [x] buy" is a task with
    // content at 6; "- [ ]" with nothing after the bracket stays a bullet.
    const bool box = i + 5 < n && line[i + 2] == '[' &&
                     (line[i + 3] == ' ' || line[i + 3] == 'x' || line[i + 3] == 'X') && line[i + 4] == ']' &&
                     line[i + 5] == ' ';
    if (box) {
      out.kind = LineKind::Task;
      out.level = line[i + 3] == ' ' ? 0 : 1;
      out.spans.push_back({std::nullopt, i + 2, i + 5, MdSpanKind::TaskBox});
      out.content_start = i + 6;
    } else {
      out.kind = LineKind::Bullet;
      out.content_start = i + 2;
    }
    return true;
  }
  if (c >= '0' && c <= '9') {
    size_t digits = 0;
    while (i + digits < n && line[i + digits] >= '0' && line[i + digits] <= '9') ++digits;
    // For "12. x" d is 2 and the content starts at 4. The number itself is not kept.
    const size_t d = i + digits;
    if (d + 1 >= n || (line[d] != '.' && line[d] != ')') || line[d + 1] != ' ') return false;
    out.kind = LineKind::Ordered;
    out.spans.push_back({std::nullopt, i, d + 2, MdSpanKind::BlockMarker});
    out.content_start = d + 2;
    return true;
  }
  if (c == '>') {
    if (i + 1 >= n || line[i + 1] != ' ') return false;
    out.kind = LineKind::Quote;
    out.spans.push_back({std::nullopt, i, i + 2, MdSpanKind::BlockMarker});
    out.content_start = i + 2;
    return true;
  }
  return false;
}

// The inline analysis of the content; `pipes` are content offsets of a table row's pipes.
void read_inline(std::string_view content, size_t base, const std::vector<size_t>& pipes, LineSpans& out) {
  const size_t n = content.size();
  std::vector<uint8_t> bits(n, 0);
  std::vector<uint8_t> consumed(n, 0);
  std::vector<uint8_t> reset(n, 0);
  // Pipes count as consumed, so they cannot be part of an emphasis run, and as reset, so they end
  // open emphasis.
  for (size_t p : pipes) consumed[p] = reset[p] = 1;
  std::vector<Element> elements;

  // Code spans: a run of n backticks closes only at the next run of exactly n.
  for (size_t j = 0; j < n;) {
    if (content[j] != '`') {
      ++j;
      continue;
    }
    size_t len = 0;
    while (j + len < n && content[j + len] == '`') ++len;
    size_t k = j + len;
    std::optional<size_t> close;
    while (k < n) {
      if (content[k] != '`') {
        ++k;
        continue;
      }
      size_t run = 0;
      while (k + run < n && content[k + run] == '`') ++run;
      // In "``a`b``" the single backtick at 3 is a run of 1 and is passed over; the run at 5
      // closes the span.
      if (run == len) {
        close = k;
        break;
      }
      k += run;
    }
    if (!close) {
      // Skips the whole unclosed run, so it is not tried again as a shorter one. Its backticks
      // stay ordinary text.
      j += len;
      continue;
    }
    for (size_t b = j + len; b < *close; ++b) bits[b] |= kCode;
    // Covers the delimiters and the text between them, so a star or bracket inside code starts
    // nothing.
    for (size_t b = j; b < *close + len; ++b) consumed[b] = 1;
    elements.push_back({{{std::nullopt, j, j + len, MdSpanKind::CodeMarker},
                         {std::nullopt, *close, *close + len, MdSpanKind::CodeMarker}},
                        j + len,
                        *close});
    j = *close + len;
  }

  // Emphasis and strike: one stack of openers per character and run length, no flanking
  // rules; a reset byte (a table pipe) empties them all so cells never pair.
  std::array<std::vector<size_t>, 9> stacks;  // '*', '_', '~' × lengths 1 to 3
  // len must be 1 to 3, which the valid test below ensures before the call. "__" maps to 1 * 3 + 1
  // = 4.
  auto stack_of = [&](char c, size_t len) -> std::vector<size_t>& {
    const size_t ci = c == '*' ? 0 : c == '_' ? 1 : 2;
    return stacks[ci * 3 + (len - 1)];
  };
  for (size_t j = 0; j < n;) {
    // Has to come before the consumed test, since pipes are consumed too and would be skipped
    // without clearing the stacks.
    if (reset[j])
      for (auto& s : stacks) s.clear();
    if (consumed[j]) {
      ++j;
      continue;
    }
    const char c = content[j];
    if (c != '*' && c != '_' && c != '~') {
      ++j;
      continue;
    }
    size_t len = 0;
    while (j + len < n && content[j + len] == c && !consumed[j + len]) ++len;
    // "~~" is the one accepted tilde run. A run of another length, such as "****", is skipped
    // whole and stays text.
    const bool valid = c == '~' ? len == 2 : len <= 3;
    if (!valid) {
      j += len;
      continue;
    }
    const uint8_t run_bits = c == '~' ? kStrike : len == 1 ? kItalic : len == 2 ? kBold : (kBold | kItalic);
    auto& stack = stack_of(c, len);
    // A run closes an opener of the same character and length, else it becomes one. In "*a*b*" the
    // first two stars pair and the third is left open, styling nothing. Different stacks do not
    // affect each other, so elements may overlap without nesting.
    if (stack.empty()) {
      stack.push_back(j);
    } else {
      const size_t open = stack.back();
      stack.pop_back();
      for (size_t b = open + len; b < j; ++b) bits[b] |= run_bits;
      const MdSpanKind kind = c == '~' ? MdSpanKind::StrikeMarker : MdSpanKind::EmphasisMarker;
      elements.push_back(
          {{{std::nullopt, open, open + len, kind}, {std::nullopt, j, j + len, kind}}, open + len, j});
    }
    j += len;
  }

  // Links: the first ']' after a '[' decides; "](" must be adjacent and followed by a byte.
  for (size_t j = 0; j < n;) {
    if (content[j] != '[' || consumed[j]) {
      ++j;
      continue;
    }
    size_t k = j + 1;
    while (k < n && (content[k] != ']' || consumed[k])) ++k;
    // On failure the scan moves on by one byte, so a later bracket gets its chance: in "[a]
    // [b](c)" the first pair has no "(" directly after it and the second becomes the link.
    if (k >= n || k + 2 >= n || content[k + 1] != '(') {
      ++j;
      continue;
    }
    size_t m = k + 2;
    while (m < n && (content[m] != ')' || consumed[m])) ++m;
    if (m >= n) {
      ++j;
      continue;
    }
    for (size_t b = j + 1; b < k; ++b) bits[b] |= kLinkText;
    for (size_t b = k + 2; b < m; ++b) bits[b] |= kLinkUrl;
    elements.push_back({{{std::nullopt, j, j + 1, MdSpanKind::LinkMarker},
                         {std::nullopt, k, k + 2, MdSpanKind::LinkMarker},
                         {std::nullopt, m, m + 1, MdSpanKind::LinkMarker}},
                        j + 1,
                        k});
    j = m + 1;
  }

  // Kept apart from consumed, which also covers the text inside code; that text must still form a
  // run.
  std::vector<uint8_t> marker(n, 0);
  for (size_t p : pipes) marker[p] = 1;
  for (const Element& e : elements)
    for (const MdSpan& d : e.delimiters)
      for (size_t b = d.start; b < d.end; ++b) marker[b] = 1;

  std::vector<StyleRun> runs;  // content offsets until the end
  for (size_t j = 0; j < n;) {
    if (marker[j] || bits[j] == 0) {
      ++j;
      continue;
    }
    // A run ends at a marker byte or where the bits change, so "**a *b* c**" gives the runs 2–4,
    // 5–6 and 7–9.
    size_t k = j + 1;
    while (k < n && !marker[k] && bits[k] == bits[j]) ++k;
    runs.push_back({j, k, kind_of(bits[j])});
    j = k;
  }

  for (Element& e : elements) {
    std::optional<size_t> run;
    // Both ranges are still content offsets here, so this has to precede the shift of the runs
    // below. In "**a *b* c**" the outer markers get run 0 and the inner ones run 1. An element
    // with empty content, such as the link "[](x)", keeps no run.
    for (size_t r = 0; r < runs.size(); ++r)
      if (runs[r].start >= e.content_start && runs[r].end <= e.content_end) {
        run = r;
        break;
      }
    for (MdSpan d : e.delimiters) {
      d.run = run;
      d.start += base;
      d.end += base;
      out.spans.push_back(d);
    }
  }
  for (StyleRun& r : runs) {
    r.start += base;
    r.end += base;
  }
  out.runs = std::move(runs);
}

}  // namespace

std::string_view without_line_ending(std::string_view line) {
  // Tested before the lone LF, which would otherwise leave the CR behind.
  if (line.size() >= 2 && line.ends_with("\r\n")) return line.substr(0, line.size() - 2);
  if (line.ends_with('\n')) return line.substr(0, line.size() - 1);
  return line;
}

bool is_list_kind(LineKind kind) {
  return kind == LineKind::Bullet || kind == LineKind::Ordered || kind == LineKind::Quote ||
         kind == LineKind::Task;
}

std::vector<size_t> table_pipes(std::string_view text) {
  std::vector<size_t> out;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '|' && (i == 0 || text[i - 1] != '\\')) out.push_back(i);
  return out;
}

std::vector<std::pair<size_t, size_t>> table_cells(const std::vector<MdSpan>& spans) {
  std::vector<size_t> starts;
  for (const MdSpan& s : spans)
    if (s.kind == MdSpanKind::TablePipe) starts.push_back(s.start);
  std::vector<std::pair<size_t, size_t>> out;
  // Pairs neighbours, so the spans must be in line order, as analyze_line returns them. "|a|b|"
  // has pipes at 0, 2 and 4 and gives (1, 2) and (3, 4); text after the last pipe is in no cell.
  for (size_t i = 1; i < starts.size(); ++i) out.emplace_back(starts[i - 1] + 1, starts[i]);
  return out;
}

LineSpans analyze_line(std::string_view text) {
  LineSpans out;
  const std::string_view line = without_line_ending(text);
  const size_t n = line.size();
  if (n == 0) return out;
  size_t indent = 0;
  while (indent < n && line[indent] == ' ') ++indent;
  out.indent = indent;
  // A line of spaces stays Plain with content at 0; only its indent is recorded.
  if (indent == n) return out;

  std::vector<size_t> content_pipes;
  if (line[indent] == '|') {
    const std::string_view rest = line.substr(indent);
    // Decided before the pipes are counted, because "|---|---|" would also pass as a row. One pipe
    // and a dash are enough here.
    const bool separator = rest.find('-') != std::string_view::npos &&
                           std::all_of(rest.begin(), rest.end(), is_separator_byte) &&
                           core::unicode::trim(rest).size() >= 2;
    if (separator) {
      out.kind = LineKind::TableSeparator;
      out.content_start = indent;
      // Leaves trailing spaces out of the span. A pipe is present, so there is a last non-space
      // byte.
      const size_t last = line.find_last_not_of(' ');
      out.spans.push_back({std::nullopt, indent, last + 1, MdSpanKind::BlockMarker});
      return out;
    }
    const std::vector<size_t> pipes = table_pipes(line);
    if (pipes.size() >= 2) {
      out.kind = LineKind::TableRow;
      out.content_start = indent;
      for (size_t p : pipes) {
        out.spans.push_back({std::nullopt, p, p + 1, MdSpanKind::TablePipe});
        // Pipe spans use line offsets while read_inline expects content offsets. Bytes before the
        // indent are spaces, so the difference cannot go below 0.
        content_pipes.push_back(p - indent);
      }
    }
  }
  if (out.kind != LineKind::TableRow && !read_block_marker(line, indent, out)) {
    out.kind = LineKind::Plain;
    // Plain content includes the indentation. A line that opens with its only pipe ends up here
    // too.
    out.content_start = 0;
  }
  read_inline(line.substr(out.content_start), out.content_start, content_pipes, out);
  // Needed because read_inline appends by pass: in "*a* `b`" the code markers arrive before the
  // earlier stars.
  std::stable_sort(out.spans.begin(), out.spans.end(),
                   [](const MdSpan& a, const MdSpan& b) { return a.start < b.start; });
  return out;
}

}  // namespace vek::app::notes
