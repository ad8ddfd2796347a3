#pragma once
// The closed model between the parse events and the reading view: six block kinds and five
// inline kinds. Every other construct is dropped and its text kept where it can be (a block
// quote's blocks stand in its place, an image's alt text stays in its run). Plain data: the
// reading view parses a note on a worker and renders the blocks on the UI thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/kit/markdown/events.h"

namespace vek::app::markdown {

struct MdInline;
using MdInlines = std::vector<MdInline>;

struct MdText {
  std::string text;
  friend bool operator==(const MdText&, const MdText&) = default;
};
struct MdCode {
  std::string text;
  friend bool operator==(const MdCode&, const MdCode&) = default;
};
struct MdStrong {
  MdInlines children;
  friend bool operator==(const MdStrong&, const MdStrong&) = default;
};
struct MdEmphasis {
  MdInlines children;
  friend bool operator==(const MdEmphasis&, const MdEmphasis&) = default;
};
struct MdLink {
  std::string destination;
  MdInlines children;
  friend bool operator==(const MdLink&, const MdLink&) = default;
};
struct MdInline {
  std::variant<MdText, MdCode, MdStrong, MdEmphasis, MdLink> v;
  friend bool operator==(const MdInline&, const MdInline&) = default;
};

struct MdBlock;
using MdBlocks = std::vector<MdBlock>;

struct MdHeading {
  uint8_t level = 1;
  MdInlines run;
  friend bool operator==(const MdHeading&, const MdHeading&) = default;
};
struct MdParagraph {
  MdInlines run;
  friend bool operator==(const MdParagraph&, const MdParagraph&) = default;
};
struct MdList {
  std::vector<MdBlocks> items;
  bool ordered = false;
  uint32_t start = 1;  // an ordered list counts from its own first number
  friend bool operator==(const MdList&, const MdList&) = default;
};
struct MdCodeBlock {
  std::string text;  // trailing line feeds removed
  friend bool operator==(const MdCodeBlock&, const MdCodeBlock&) = default;
};
struct MdTable {
  std::vector<MdInlines> head;
  std::vector<std::vector<MdInlines>> rows;
  friend bool operator==(const MdTable&, const MdTable&) = default;
};
struct MdRule {
  friend bool operator==(const MdRule&, const MdRule&) = default;
};
struct MdBlock {
  std::variant<MdHeading, MdParagraph, MdList, MdCodeBlock, MdTable, MdRule> v;
  friend bool operator==(const MdBlock&, const MdBlock&) = default;
};

// The blocks from `cursor` on: to the end at the top level, or up to (and leaving the
// cursor on) the end of the list item whose content it reads.
MdBlocks parse_blocks(const std::vector<MdEvent>& events, size_t& cursor, bool in_item = false);

// A run from `cursor`; stops without consuming at an end marker or at the start of
// anything but emphasis, strong or a link. An image's markers are passed over, its alt
// text read in place.
MdInlines parse_inlines(const std::vector<MdEvent>& events, size_t& cursor);

// The cells of a table head or row; the cursor stands just after its start marker.
std::vector<MdInlines> parse_table_row(const std::vector<MdEvent>& events, size_t& cursor);

// The note's blocks: its events parsed and read.
MdBlocks parse_markdown(std::string_view markdown);

}  // namespace vek::app::markdown
