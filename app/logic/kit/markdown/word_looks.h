#pragma once
// How each word of a paragraph, heading or table cell looks in the note reading view, from
// its run and where the flow stands. The painted flow draws exactly these; nothing here
// needs a display.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/markdown/inline_runs.h"
#include "core/theme/theme.h"

namespace vek::app::markdown {

// Where a flow stands: a heading's level changes its words' size, weight and colour; a
// head cell's words are strong.
struct FlowPlace {
  enum class Kind : uint8_t { Body, Heading, HeadCell, BodyCell };
  Kind kind = Kind::Body;
  uint8_t level = 0;  // headings only
};

struct WordLook {
  double font_size = 15;
  double line_height = 24;  // px
  uint16_t weight = 400;
  bool italic = false;
  core::theme::Color color;
  std::optional<std::string> family;               // the code family; none: the interface family
  bool code_box = false;                           // inline code's filled, bordered box
  core::theme::Color background;                   // code only
  std::optional<core::theme::Color> border;        // a link word's underline, or the code box
  std::optional<core::theme::Color> hover_border;  // a link word's underline under the pointer
  friend bool operator==(const WordLook&, const WordLook&) = default;
};

struct FlowWord {
  std::string text;
  std::optional<std::string> link;  // a click target with this destination
  WordLook look;
  friend bool operator==(const FlowWord&, const FlowWord&) = default;
};

// The words of a run in order: inline code whole, other text split at tabs, line feeds
// and spaces.
std::vector<FlowWord> flow_words(const MdInlines& run, FlowPlace place, const core::theme::Theme& theme);

// The heading's own size (theme sizes times the scale), weight and colour.
WordLook heading_look(uint8_t level, const core::theme::Theme& theme);

}  // namespace vek::app::markdown
