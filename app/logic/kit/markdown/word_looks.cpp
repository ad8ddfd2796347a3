/*
 * Turns a block's inline tree into a flat list of words that carry complete looks, so drawing
 * needs no further lookup. flow_words flattens the tree into runs; a code run gets a look that
 * ignores its place, while text_look combines the other runs' flags with the place and takes a
 * heading's base from heading_look.
 */
#include "app/logic/kit/markdown/word_looks.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"

namespace vek::app::markdown {
namespace {

using core::theme::ThemeToken;

// The size stays 13 (line height 20.8) even inside a heading. A link on the run travels in the
// FlowWord and does not change this look.
WordLook code_look(const MdRun& run, const core::theme::Theme& theme) {
  WordLook l;
  l.font_size = 13;
  l.line_height = 13 * 1.6;
  l.weight = theme.fonts.weight_normal;
  l.color = theme::color(theme, ThemeToken::TextPrimary);
  l.family = theme::resolve_font_family(theme.fonts.mono, "monospace");
  l.code_box = true;
  l.background = theme::color(theme, ThemeToken::BgSurface);
  l.border = theme::color(theme, ThemeToken::BorderSubtle);
  (void)run;  // bold and italic leave inline code as it is
  return l;
}

WordLook text_look(const MdRun& run, FlowPlace place, const core::theme::Theme& theme) {
  WordLook l;
  l.weight = run.bold ? theme.fonts.weight_strong : theme.fonts.weight_normal;
  l.italic = run.italic;
  l.color = theme::color(theme, run.link ? ThemeToken::TextAccent : ThemeToken::TextPrimary);
  if (run.link) {
    l.border = theme::color(theme, ThemeToken::BorderSubtle);
    l.hover_border = theme::color(theme, ThemeToken::TextAccent);
  }
  if (place.kind == FlowPlace::Kind::Heading) {
    // The run's own marks win over the heading: a link keeps its accent colour and a bold run
    // weight_strong, even at level 1 where the heading itself uses weight_title.
    const WordLook h = heading_look(place.level, theme);
    l.font_size = h.font_size;
    if (!run.link) l.color = h.color;
    if (!run.bold) l.weight = h.weight;
  } else if (place.kind == FlowPlace::Kind::HeadCell && !run.bold) {
    l.weight = theme.fonts.weight_strong;
  }
  // Must follow the heading branch, which may replace the default size: 15 gives 24, a 20 px
  // heading 32.
  l.line_height = l.font_size * 1.6;
  return l;
}

}  // namespace

WordLook heading_look(uint8_t level, const core::theme::Theme& theme) {
  WordLook l;
  const double scale = theme.fonts.scale;
  // Level 0 counts as 1, and levels from 3 up share the last branch.
  if (level <= 1) {
    l.font_size = theme.fonts.size_page_title * scale;
    l.weight = theme.fonts.weight_title;
    l.color = theme::color(theme, ThemeToken::TextPrimary);
  } else if (level == 2) {
    l.font_size = theme.fonts.size_large * scale;
    l.weight = theme.fonts.weight_strong;
    l.color = theme::color(theme, ThemeToken::TextPrimary);
  } else {
    l.font_size = theme.fonts.size_subtitle * scale;
    l.weight = theme.fonts.weight_strong;
    l.color = theme::color(theme, ThemeToken::TextSecondary);
  }
  l.line_height = l.font_size * 1.6;
  return l;
}

std::vector<FlowWord> flow_words(const MdInlines& run, FlowPlace place, const core::theme::Theme& theme) {
  std::vector<FlowWord> out;
  for (const MdRun& r : flatten_inlines(run)) {
    if (r.code) {
      // Not split, so code with spaces inside stays one box and one hover target.
      out.push_back({r.text, r.link, code_look(r, theme)});
      continue;
    }
    const WordLook look = text_look(r, place, theme);
    for (std::string& w : split_words(r.text)) out.push_back({std::move(w), r.link, look});
  }
  return out;
}

}  // namespace vek::app::markdown
