#pragma once
// The note dialect's analysis of one markdown line: its block kind, the bytes that are
// markup and the stretches of text that are bold, italic, code, struck through or a link.
// The dialect is line-local on purpose (no fences, no escapes but "\|"): the editor styles
// each line as it is typed, and the commands and previews read the same result.
//
// Offsets are UTF-8 byte offsets from the line's first byte, ends exclusive; every marker
// is ASCII, so they fall on character boundaries. The numeric codes are shared with the
// editing commands and the styling, which compare them as numbers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vek::app::notes {

enum class LineKind : uint8_t {
  Plain = 0,
  Heading = 1,
  Bullet = 2,
  Ordered = 3,
  Quote = 4,
  Task = 5,
  TableRow = 6,
  TableSeparator = 7,
};

enum class MdSpanKind : uint8_t {
  EmphasisMarker = 0,
  CodeMarker = 1,
  StrikeMarker = 2,
  LinkMarker = 3,   // "[", "](" and ")": three per link
  BlockMarker = 4,  // with its trailing space; a table separator whole
  TaskBox = 5,
  TablePipe = 6,
};

enum class StyleKind : uint8_t {
  Bold = 0,
  Italic = 1,
  BoldItalic = 2,
  Code = 3,
  Strike = 4,
  LinkText = 5,
  LinkUrl = 6,
};

struct StyleRun {
  size_t start = 0;
  size_t end = 0;
  StyleKind kind = StyleKind::Bold;
  friend bool operator==(const StyleRun&, const StyleRun&) = default;
};

struct MdSpan {
  // For an inline element's delimiters: the first run lying wholly inside its content.
  // Never set for block markers, task boxes and pipes.
  std::optional<size_t> run;
  size_t start = 0;
  size_t end = 0;
  MdSpanKind kind = MdSpanKind::EmphasisMarker;
  friend bool operator==(const MdSpan&, const MdSpan&) = default;
};

struct LineSpans {
  std::vector<StyleRun> runs;  // line order, disjoint, never over a marker byte
  std::vector<MdSpan> spans;   // sorted by start
  size_t indent = 0;           // leading U+0020 only
  size_t content_start = 0;    // after the block marker; the indent for table lines
  LineKind kind = LineKind::Plain;
  uint8_t level = 0;  // heading level, or 1 for a checked task
  friend bool operator==(const LineSpans&, const LineSpans&) = default;
};

// Any text; a trailing CR LF or LF is ignored (a lone CR stays text).
LineSpans analyze_line(std::string_view line);

// Offsets of the pipes not directly after a backslash.
std::vector<size_t> table_pipes(std::string_view text);

// The ranges between consecutive pipe spans, pipes excluded; empty with fewer than two.
std::vector<std::pair<size_t, size_t>> table_cells(const std::vector<MdSpan>& spans);

// Lines of these kinds continue on Enter and shift on Tab.
bool is_list_kind(LineKind kind);

// The line without one trailing CR LF or LF.
std::string_view without_line_ending(std::string_view line);

}  // namespace vek::app::notes
