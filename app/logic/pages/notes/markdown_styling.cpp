/*
 * Turns a line of markdown into what the editor draws, in two steps. The cached analysis from
 * line_spans first yields a sorted list of byte ranges to hide or draw as other text;
 * attributes_for_line then maps font and colour spans through that same list, so its offsets refer
 * to the displayed line. Table rows also need table_layout, which measures the whole block around
 * the line. The shared MarkdownStyling carries the caret, which decides what stays visible, and
 * two caches that are emptied when the document's revision changes.
 */
#include "app/logic/pages/notes/markdown_styling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vek::app::notes {
namespace {

constexpr std::array<double, 6> kHeadingFactors{1.45, 1.28, 1.15, 1.05, 1.05, 1.05};

// Depends on the order of MdSpanKind: values 0 to 3 count as inline markers, so a kind added among
// them moves this boundary.
bool is_inline_marker(const MdSpan& s) { return static_cast<uint8_t>(s.kind) <= 3; }

// UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts a character once, at its
// lead byte.
bool is_continuation_char(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters of [start, end) of the text not covered by any of the ranges.
size_t visible_chars(std::string_view text, size_t start, size_t end,
                     const std::vector<TextReplacement>& ranges) {
  size_t n = 0;
  end = std::min(end, text.size());
  // Bytes of a replaced range count as covered whether it has a text or not. For "**ab**" with
  // [0,2) and [4,6) hidden the result is 2.
  for (size_t b = start; b < end; ++b) {
    if (is_continuation_char(text[b])) continue;
    const bool covered = std::any_of(ranges.begin(), ranges.end(),
                                     [b](const TextReplacement& r) { return r.start <= b && b < r.end; });
    if (!covered) ++n;
  }
  return n;
}

const MdSpan* first_of(const LineSpans& s, MdSpanKind kind) {
  for (const MdSpan& m : s.spans)
    if (m.kind == kind) return &m;
  return nullptr;
}

template <class T>
void check_revision(RevisionCache<T>& cache, uint64_t revision) {
  if (cache.revision == revision) return;
  cache.revision = revision;
  cache.lines.clear();
}

bool is_table_kind(LineKind k) { return k == LineKind::TableRow || k == LineKind::TableSeparator; }

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out.append(s);
  return out;
}

}  // namespace

std::vector<TextReplacement> merge_replacements(std::vector<TextReplacement> items) {
  std::erase_if(items, [](const TextReplacement& r) { return r.start >= r.end; });
  // Stable, so of two ranges with the same start the one added earlier comes first and wins when a
  // text is involved.
  std::stable_sort(items.begin(), items.end(),
                   [](const TextReplacement& a, const TextReplacement& b) { return a.start < b.start; });
  std::vector<TextReplacement> out;
  for (TextReplacement& r : items) {
    if (!out.empty()) {
      TextReplacement& prev = out.back();
      const bool plain = !prev.text && !r.text;
      // Hidden [0,2) and [1,4) become [0,4); a hidden [0,2) and a text on [1,3) leave just the
      // first. The maximum matters when the later range lies inside the earlier one.
      if (r.start < prev.end) {
        if (plain) prev.end = std::max(prev.end, r.end);
        continue;
      }
      // Touching ranges join only when both are hidden; a text beside a hidden range stays an
      // entry of its own.
      if (r.start == prev.end && plain) {
        prev.end = r.end;
        continue;
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

namespace {

TextAttrSpan span_of(size_t start, size_t end) {
  TextAttrSpan s;
  s.start = start;
  s.end = end;
  return s;
}

}  // namespace

std::shared_ptr<MarkdownStyling> make_markdown_styling(std::shared_ptr<const StylingDocument> document,
                                                       components::CodeTextAttrs attrs) {
  auto s = std::make_shared<MarkdownStyling>();
  s->document = std::move(document);
  s->attrs = std::move(attrs);
  return s;
}

bool move_caret(MarkdownStyling& styling, size_t line, std::optional<size_t> column) {
  if (styling.cursor_line == line && styling.caret_column == column) return false;
  styling.cursor_line = line;
  styling.caret_column = column;
  ++styling.styling_id;
  return true;
}

reactive::Effect watch_theme(const std::shared_ptr<MarkdownStyling>& styling, std::function<void()> restyle) {
  std::weak_ptr<MarkdownStyling> weak = styling;
  return reactive::create_effect([weak, restyle = std::move(restyle)] {
    components::CodeTextAttrs fresh = components::code_text_attrs();
    const auto s = weak.lock();
    if (!s || fresh == s->attrs) return;
    s->attrs = std::move(fresh);
    ++s->styling_id;
    if (restyle) restyle();
  });
}

std::shared_ptr<const LineSpans> line_spans(MarkdownStyling& styling, size_t line) {
  check_revision(styling.spans_cache, styling.document->revision());
  // On a miss operator[] makes an empty slot, which is then filled. Callers share ownership, so an
  // analysis in use outlives the clearing of the cache.
  auto& slot = styling.spans_cache.lines[line];
  if (!slot) slot = std::make_shared<const LineSpans>(analyze_line(styling.document->line_text(line)));
  return slot;
}

uint32_t line_font_size(MarkdownStyling& styling, size_t line) {
  const auto s = line_spans(styling, line);
  const uint32_t base = styling.attrs.font_size;
  if (s->kind != LineKind::Heading) return base;
  // The clamp keeps the index inside the table even for level 0 or above 6. With a base of 16,
  // level 1 gives 16 * 1.45 = 23.2, rounded to 23.
  const size_t level = std::clamp<size_t>(s->level, 1, kHeadingFactors.size());
  return static_cast<uint32_t>(std::round(base * kHeadingFactors[level - 1]));
}

components::FontFamilyList line_font_family(MarkdownStyling& styling, size_t line) {
  // Table lines use the monospaced families because line_replacements aligns columns by padding
  // with spaces, which needs characters of equal width.
  return is_table_kind(line_spans(styling, line)->kind) ? styling.attrs.mono_families
                                                        : styling.attrs.ui_families;
}

std::vector<TextReplacement> hidden_markers(const MarkdownStyling& styling, size_t line,
                                            const LineSpans& spans) {
  std::vector<TextReplacement> out;
  const auto hide = [&out](size_t start, size_t end) { out.push_back({start, end, std::nullopt}); };
  if (line != styling.cursor_line) {
    // Plain and heading lines hide their block markers too; on other kinds those are left for
    // line_replacements to deal with.
    const bool all = spans.kind == LineKind::Plain || spans.kind == LineKind::Heading;
    for (const MdSpan& m : spans.spans)
      if (all || is_inline_marker(m)) hide(m.start, m.end);
    for (const StyleRun& r : spans.runs)
      if (r.kind == StyleKind::LinkUrl) hide(r.start, r.end);
    return out;
  }
  // With the caret on this line but its column unknown, no marker is hidden.
  if (!styling.caret_column) return out;
  const size_t caret = *styling.caret_column;
  // A construct reaches from its first marker to its last, its run included.
  std::unordered_map<size_t, std::pair<size_t, size_t>> grouped;
  std::vector<std::pair<size_t, size_t>> extents;
  for (const MdSpan& m : spans.spans) {
    if (!is_inline_marker(m)) continue;
    if (!m.run) {
      extents.emplace_back(m.start, m.end);
      continue;
    }
    // Markers with the same run index collect into one extent, so an opening and a closing one
    // appear or vanish together.
    auto [it, fresh] = grouped.try_emplace(*m.run, m.start, m.end);
    if (!fresh) it->second = {std::min(it->second.first, m.start), std::max(it->second.second, m.end)};
  }
  for (auto& [run, extent] : grouped) {
    if (run < spans.runs.size())
      extent = {std::min(extent.first, spans.runs[run].start), std::max(extent.second, spans.runs[run].end)};
    extents.push_back(extent);
  }
  // Both ends of an extent count as inside. In "a **b** c" it reaches from 2 to 7: a caret at 2 or
  // 7 shows both markers, one at 1 or 8 hides them. Markers nested in a larger construct show
  // while the caret is anywhere in the outer one.
  const auto shown = [&](size_t start, size_t end) {
    return std::any_of(extents.begin(), extents.end(), [&](const auto& e) {
      return e.first <= start && end <= e.second && e.first <= caret && caret <= e.second;
    });
  };
  for (const MdSpan& m : spans.spans)
    if (is_inline_marker(m) && !shown(m.start, m.end)) hide(m.start, m.end);
  for (const StyleRun& r : spans.runs)
    if (r.kind == StyleKind::LinkUrl && !shown(r.start, r.end)) hide(r.start, r.end);
  return out;
}

std::vector<TextReplacement> line_replacements(MarkdownStyling& styling, size_t line,
                                               const LineSpans& spans) {
  std::vector<TextReplacement> out = hidden_markers(styling, line, spans);
  const bool caret_line = line == styling.cursor_line;
  if (spans.kind == LineKind::Bullet && !caret_line) {
    if (const MdSpan* m = first_of(spans, MdSpanKind::BlockMarker))
      out.push_back({m->start, m->end, "\u2022 "});
  }
  if (spans.kind == LineKind::Task && !caret_line) {
    if (const MdSpan* m = first_of(spans, MdSpanKind::BlockMarker))
      out.push_back({m->start, m->end, std::nullopt});
    if (const MdSpan* m = first_of(spans, MdSpanKind::TaskBox))
      out.push_back({m->start, m->end, spans.level != 0 ? "\u2611" : "\u2610"});
  }
  if (spans.kind == LineKind::TableRow) {
    const auto layout = table_layout(styling, line);
    const std::string text = styling.document->line_text(line);
    // When the line is empty or just a line ending, find_last_not_of gives npos, and npos + 1
    // wraps to 0, which leaves an empty view.
    const std::string_view bare = std::string_view(text).substr(0, text.find_last_not_of("\r\n") + 1);
    const auto cells = table_cells(spans.spans);
    size_t i = 0;
    // Kept apart until the loop ends, so `out` holds just the hidden ranges while cells are
    // measured, as in table_layout.
    std::vector<TextReplacement> pipes;
    for (const MdSpan& m : spans.spans) {
      if (m.kind != MdSpanKind::TablePipe) continue;
      std::string glyph = "\u2502";
      // Pipe i closes cell i - 1, so the first pipe gets no padding. A cell showing 3 characters
      // in a column of 5 puts two spaces before its closing pipe; a cell at or beyond the width
      // adds none.
      if (i > 0 && i - 1 < layout->widths.size() && i - 1 < cells.size()) {
        const auto [c0, c1] = cells[i - 1];
        const size_t n = visible_chars(bare, c0, c1, out);
        if (n < layout->widths[i - 1]) glyph = std::string(layout->widths[i - 1] - n, ' ') + glyph;
      }
      pipes.push_back({m.start, m.end, std::move(glyph)});
      ++i;
    }
    out.insert(out.end(), pipes.begin(), pipes.end());
  }
  if (spans.kind == LineKind::TableSeparator && !caret_line) {
    const auto layout = table_layout(styling, line);
    const std::string text = styling.document->line_text(line);
    // A column lies between two pipes, so 3 pipes make 2 columns; with fewer than two pipes one
    // column is still drawn.
    const size_t columns = std::max<size_t>(table_pipes(text).size(), 2) - 1;
    std::string glyphs = "\u251C";
    for (size_t j = 0; j < columns; ++j) {
      if (j > 0) glyphs += "\u253C";
      // Widths 3 and 5 give three and five dashes with a crossing between them. A column that no
      // row has takes 3, and a zero width still draws one.
      const size_t w = j < layout->widths.size() ? layout->widths[j] : 3;
      glyphs += repeat("\u2500", std::max<size_t>(w, 1));
    }
    glyphs += "\u2524";
    if (const MdSpan* m = first_of(spans, MdSpanKind::BlockMarker))
      out.push_back({m->start, m->end, std::move(glyphs)});
  }
  return merge_replacements(std::move(out));
}

std::shared_ptr<const TableLayout> table_layout(MarkdownStyling& styling, size_t line) {
  check_revision(styling.table_cache, styling.document->revision());
  if (auto it = styling.table_cache.lines.find(line); it != styling.table_cache.lines.end())
    return it->second;
  auto layout = std::make_shared<TableLayout>();
  // A line outside any table is a block of its own: taking in the table below it would
  // hand that table a layout whose first line is not its header.
  if (!is_table_kind(line_spans(styling, line)->kind)) {
    layout->first_line = line;
    layout->last_line = line;
    return layout;
  }
  size_t first = line;
  while (first > 0 && is_table_kind(line_spans(styling, first - 1)->kind)) --first;
  const size_t last_doc = styling.document->last_line();
  size_t last = line;
  while (last < last_doc && is_table_kind(line_spans(styling, last + 1)->kind)) ++last;
  for (size_t l = first; l <= last; ++l) {
    const auto s = line_spans(styling, l);
    if (s->kind != LineKind::TableRow) continue;
    const std::string text = styling.document->line_text(l);
    const std::string_view bare = std::string_view(text).substr(0, text.find_last_not_of("\r\n") + 1);
    const std::vector<TextReplacement> hidden = hidden_markers(styling, l, *s);
    const auto cells = table_cells(s->spans);
    for (size_t k = 0; k < cells.size(); ++k) {
      const size_t v = visible_chars(bare, cells[k].first, cells[k].second, hidden);
      // Widths grow to the longest row. Rows showing 3, 5 and then 4, 2, 1 characters give 4, 5,
      // 1.
      if (k < layout->widths.size())
        layout->widths[k] = std::max(layout->widths[k], v);
      else
        layout->widths.push_back(v);
    }
  }
  layout->first_line = first;
  layout->last_line = last;
  layout->has_header = first < last && line_spans(styling, first + 1)->kind == LineKind::TableSeparator;
  std::shared_ptr<const TableLayout> shared = std::move(layout);
  // One shared layout is stored under each line of the block, so drawing its other lines needs no
  // new scan.
  for (size_t l = first; l <= last; ++l) styling.table_cache.lines[l] = shared;
  return shared;
}

// Walks the sorted ranges while summing how many bytes they took away. With [2,4) and [5,7)
// hidden, offset 8 becomes 8 - 4 = 4, and offset 3, inside the first range, falls on its start at
// 2.
size_t display_offset(const std::vector<TextReplacement>& replacements, size_t x) {
  int64_t shift = 0;
  for (const TextReplacement& r : replacements) {
    if (x < r.end) {
      const int64_t at = static_cast<int64_t>(std::min(x, r.start)) - shift;
      return static_cast<size_t>(std::max<int64_t>(at, 0));
    }
    // Signed, because a text may be longer than what it replaces: a one-byte pipe drawn as a
    // three-byte glyph moves later offsets 2 to the right.
    shift += static_cast<int64_t>(r.end - r.start) - static_cast<int64_t>(r.text ? r.text->size() : 0);
  }
  return static_cast<size_t>(std::max<int64_t>(static_cast<int64_t>(x) - shift, 0));
}

std::vector<TextReplacement> replacements_for_line(MarkdownStyling& styling, size_t line) {
  const auto s = line_spans(styling, line);
  return line_replacements(styling, line, *s);
}

std::vector<TextAttrSpan> attributes_for_line(MarkdownStyling& styling, size_t line) {
  std::vector<TextAttrSpan> out;
  // The mapping below knows replacements only; text the editor inserts would shift the offsets, so
  // such a line gets no attributes.
  if (styling.document->has_phantom_text(line)) return out;
  const auto s = line_spans(styling, line);
  const std::vector<TextReplacement> r = line_replacements(styling, line, *s);
  const size_t h = styling.document->line_text(line).size();
  const components::CodeTextAttrs& a = styling.attrs;
  const auto map = [&](size_t x) { return display_offset(r, std::min(x, h)); };
  const auto add = [&](size_t start, size_t end, auto&& set) {
    TextAttrSpan span = span_of(map(start), map(end));
    // A part that is hidden entirely, such as a link address away from the caret, maps to an empty
    // range and is dropped.
    if (span.start >= span.end) return;
    set(span);
    out.push_back(std::move(span));
  };
  const auto bold = [](TextAttrSpan& x) { x.weight = 700; };
  const auto colour = [](uint32_t c) { return [c](TextAttrSpan& x) { x.color = c; }; };

  // Spans are added from the whole line down to runs and then markers, because the later of two
  // overlapping spans wins.
  switch (s->kind) {
    case LineKind::Heading: add(0, h, bold); break;
    case LineKind::TableRow:
      if (const auto t = table_layout(styling, line); t->has_header && t->first_line == line) add(0, h, bold);
      break;
    case LineKind::Quote: add(s->content_start, h, colour(components::argb(a.quote_color))); break;
    case LineKind::Task:
      if (s->level != 0) add(s->content_start, h, colour(components::argb(a.done_color)));
      break;
    default: break;
  }
  for (const StyleRun& run : s->runs) {
    switch (run.kind) {
      case StyleKind::Bold: add(run.start, run.end, bold); break;
      case StyleKind::Italic: add(run.start, run.end, [](TextAttrSpan& x) { x.italic = true; }); break;
      case StyleKind::BoldItalic:
        add(run.start, run.end, [](TextAttrSpan& x) {
          x.weight = 700;
          x.italic = true;
        });
        break;
      case StyleKind::Code:
        // Sets each field, so code keeps its own look inside a heading: normal weight and the base
        // font size, not the enlarged one.
        add(run.start, run.end, [&a](TextAttrSpan& x) {
          x.family = a.mono_families.empty() ? std::string("sans-serif") : a.mono_families.front();
          x.weight = 400;
          x.italic = false;
          x.color = components::argb(a.code_color);
          x.size = a.font_size;
          x.line_height = a.line_height;
        });
        break;
      case StyleKind::Strike: add(run.start, run.end, colour(components::argb(a.done_color))); break;
      case StyleKind::LinkText:
      case StyleKind::LinkUrl: add(run.start, run.end, colour(components::argb(a.link_color))); break;
    }
  }
  const uint32_t marker =
      components::argb(line == styling.cursor_line ? a.cursor_marker_color : a.marker_color);
  for (const MdSpan& m : s->spans) {
    const size_t start = std::min(m.start, h);
    const size_t end = std::min(m.end, h);
    if (start >= end) continue;
    // A marker drawn as a text is coloured over that text's length, not its own: a one-byte pipe
    // drawn as two spaces and a three-byte glyph gets 5 bytes.
    const auto same_start = std::find_if(r.begin(), r.end(), [&](const TextReplacement& x) {
      return x.start == start && x.text && !x.text->empty();
    });
    if (same_start != r.end()) {
      const size_t d = map(start);
      TextAttrSpan span = span_of(d, d + same_start->text->size());
      span.color = marker;
      out.push_back(std::move(span));
      continue;
    }
    const bool hidden = std::any_of(
        r.begin(), r.end(), [&](const TextReplacement& x) { return x.start <= start && start < x.end; });
    if (!hidden) add(start, end, colour(marker));
  }
  return out;
}

}  // namespace vek::app::notes
