#pragma once
// A note's markdown as the ordered list of parse events the block tree reads: the start
// and end of each construct, text, inline code, breaks and rules. Only tables are switched
// on, so task boxes, "~~", footnotes and heading attributes stay text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::app::markdown {

enum class MdTag : uint8_t {
  Paragraph,
  Heading,
  Quote,
  CodeBlock,
  HtmlBlock,
  List,
  Item,
  Table,
  TableHead,
  TableRow,
  TableCell,
  Emphasis,
  Strong,
  Link,
  Image,
};

enum class MdEventKind : uint8_t {
  Start,
  End,
  Text,
  Code,  // an inline code span's content
  SoftBreak,
  HardBreak,
  Rule,
  Html,        // a line of an HTML block
  InlineHtml,  // a tag inside a paragraph
};

struct MdEvent {
  MdEventKind kind = MdEventKind::Text;
  MdTag tag = MdTag::Paragraph;          // Start and End
  std::string text;                      // Text, Code, Html, InlineHtml; a link's destination
  uint8_t level = 0;                     // a heading's start
  std::optional<uint32_t> start_number;  // an ordered list's start
  friend bool operator==(const MdEvent&, const MdEvent&) = default;
};

// The parser hands text in pieces; adjacent plain pieces (entities decoded) arrive here as
// one Text event, so a word never splits where an entity stood.
std::vector<MdEvent> parse_events(std::string_view markdown);

// "&amp;", "&#233;", "&#x1F600;" as the characters they name; a named entity outside the
// common set stays as written.
std::string decode_entity(std::string_view entity);

}  // namespace vek::app::markdown
