#pragma once
// How the note body editor lays out each line of markdown: font size, family and line
// height, the live preview (the byte ranges drawn hidden or as other text) and the text
// attributes of the line's parts. The editor widget asks per line and applies the answers;
// everything here is plain data over a document interface, run on the UI thread.
//
// Line analyses and table layouts are cached per document revision. A caret move changes
// only `styling_id`: the look of the caret's line changes, its text does not.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/components/code_text_attrs.h"
#include "app/logic/kit/notes/markdown_spans.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

// The editor's document as the styling reads it.
class StylingDocument {
 public:
  virtual ~StylingDocument() = default;
  virtual uint64_t revision() const = 0;                 // changes with every edit
  virtual std::string line_text(size_t line) const = 0;  // with its line ending
  virtual size_t last_line() const = 0;
  virtual bool has_phantom_text(size_t line) const = 0;  // inline text the editor inserts
};

// [start, end) of the line drawn as `text`, or hidden without one.
struct TextReplacement {
  size_t start = 0;
  size_t end = 0;
  std::optional<std::string> text;
  friend bool operator==(const TextReplacement&, const TextReplacement&) = default;
};

// The column widths of one table block, in characters.
struct TableLayout {
  std::vector<size_t> widths;
  size_t first_line = 0;
  size_t last_line = 0;
  bool has_header = false;  // two lines or more and the second is a separator
  friend bool operator==(const TableLayout&, const TableLayout&) = default;
};

// Attributes of [start, end) of the displayed line. Each span starts from the line's own
// attributes and sets only its fields; where spans overlap, the later one wins whole.
struct TextAttrSpan {
  size_t start = 0;
  size_t end = 0;
  std::optional<uint16_t> weight;
  std::optional<bool> italic;
  std::optional<std::string> family;
  std::optional<uint32_t> color;  // ARGB
  std::optional<uint32_t> size;   // px
  std::optional<float> line_height;
  friend bool operator==(const TextAttrSpan&, const TextAttrSpan&) = default;
};

template <class T>
struct RevisionCache {
  uint64_t revision = 0;
  std::unordered_map<size_t, std::shared_ptr<const T>> lines;
};

struct MarkdownStyling {
  std::shared_ptr<const StylingDocument> document;
  components::CodeTextAttrs attrs;
  size_t cursor_line = 0;
  std::optional<size_t> caret_column;  // bytes from the start of `cursor_line`
  RevisionCache<LineSpans> spans_cache;
  RevisionCache<TableLayout> table_cache;
  uint64_t styling_id = 0;  // the editor keeps laid-out lines while it and the revision hold
};

std::shared_ptr<MarkdownStyling> make_markdown_styling(std::shared_ptr<const StylingDocument> document,
                                                       components::CodeTextAttrs attrs);

// Stores a new caret place; true (and one `styling_id` step) only when it differs.
bool move_caret(MarkdownStyling& styling, size_t line, std::optional<size_t> column);

// Follows the theme: a fresh attribute record that differs replaces the styling's, steps
// `styling_id` once and calls `restyle`. The effect holds the styling weakly.
reactive::Effect watch_theme(const std::shared_ptr<MarkdownStyling>& styling, std::function<void()> restyle);

// The line's analysis, cached until the document's revision changes.
std::shared_ptr<const LineSpans> line_spans(MarkdownStyling& styling, size_t line);

uint32_t line_font_size(MarkdownStyling& styling, size_t line);
components::FontFamilyList line_font_family(MarkdownStyling& styling, size_t line);
std::vector<TextReplacement> replacements_for_line(MarkdownStyling& styling, size_t line);
std::vector<TextAttrSpan> attributes_for_line(MarkdownStyling& styling, size_t line);

// The markers the live preview hides on the line: all away from the caret, on the caret's
// line only those of constructs the caret is not in.
std::vector<TextReplacement> hidden_markers(const MarkdownStyling& styling, size_t line,
                                            const LineSpans& spans);

// The line's finished list: sorted, non-empty, disjoint.
std::vector<TextReplacement> line_replacements(MarkdownStyling& styling, size_t line, const LineSpans& spans);

// The layout of the table block holding `line`, cached for every line of the block.
std::shared_ptr<const TableLayout> table_layout(MarkdownStyling& styling, size_t line);

// Drops empty ranges, sorts by start and merges: hidden ranges that touch or overlap become
// one; of overlapping ranges where one has a text, the later is dropped.
std::vector<TextReplacement> merge_replacements(std::vector<TextReplacement> items);

// An offset of the line's text in the displayed text, after `replacements` (sorted).
size_t display_offset(const std::vector<TextReplacement>& replacements, size_t offset);

}  // namespace vek::app::notes
