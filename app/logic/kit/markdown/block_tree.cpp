/*
 * Reads the flat event list into nested blocks by recursive descent, all functions moving one
 * cursor passed by reference. parse_blocks picks a reader by the event under the cursor, and the
 * list, table and code block readers also take their own end marker. Runs, table rows and list
 * items stop on the closing marker instead, and the caller steps over it. Loops and steps check
 * the cursor against the size, so an event list that ends early gives what was read so far.
 */
#include "app/logic/kit/markdown/block_tree.h"

#include <utility>

namespace vek::app::markdown {
namespace {

bool is_start(const MdEvent& e, MdTag tag) { return e.kind == MdEventKind::Start && e.tag == tag; }
bool is_end(const MdEvent& e, MdTag tag) { return e.kind == MdEventKind::End && e.tag == tag; }

// The events that open a paragraph without a Paragraph marker, as the text of a tight list item
// does. An image's start is tested separately in parse_blocks.
bool starts_inline(const MdEvent& e) {
  switch (e.kind) {
    case MdEventKind::Text:
    case MdEventKind::Code:
    case MdEventKind::SoftBreak:
    case MdEventKind::HardBreak: return true;
    case MdEventKind::Start:
      return e.tag == MdTag::Emphasis || e.tag == MdTag::Strong || e.tag == MdTag::Link;
    default: return false;
  }
}

// Expects the cursor on the block's start marker and leaves it after the end marker.
MdCodeBlock read_code_block(const std::vector<MdEvent>& events, size_t& cursor) {
  MdCodeBlock out;
  ++cursor;
  while (cursor < events.size() && !is_end(events[cursor], MdTag::CodeBlock)) {
    if (events[cursor].kind == MdEventKind::Text) out.text += events[cursor].text;
    ++cursor;
  }
  if (cursor < events.size()) ++cursor;
  while (!out.text.empty() && out.text.back() == '\n') out.text.pop_back();
  return out;
}

MdList read_list(const std::vector<MdEvent>& events, size_t& cursor) {
  MdList out;
  // Only an ordered list's start event carries a number, so its presence decides the kind; a list
  // starting at 0 is still ordered.
  out.ordered = events[cursor].start_number.has_value();
  out.start = events[cursor].start_number.value_or(1);
  ++cursor;
  while (cursor < events.size() && is_start(events[cursor], MdTag::Item)) {
    ++cursor;
    // The nested call stops on this item's own end: a list inside the item is consumed whole by
    // its own read_list, so inner item ends are never mistaken for this one.
    out.items.push_back(parse_blocks(events, cursor, true));
    if (cursor < events.size()) ++cursor;
  }
  if (cursor < events.size()) ++cursor;
  return out;
}

MdTable read_table(const std::vector<MdEvent>& events, size_t& cursor) {
  MdTable out;
  ++cursor;
  while (cursor < events.size() && !is_end(events[cursor], MdTag::Table)) {
    const MdEvent& e = events[cursor];
    if (is_start(e, MdTag::TableHead) || is_start(e, MdTag::TableRow)) {
      const bool head = e.tag == MdTag::TableHead;
      ++cursor;
      std::vector<MdInlines> cells = parse_table_row(events, cursor);
      // Steps over the end marker of the head or row, where parse_table_row stopped.
      if (cursor < events.size()) ++cursor;
      if (head)
        out.head = std::move(cells);
      else
        out.rows.push_back(std::move(cells));
      continue;
    }
    ++cursor;
  }
  if (cursor < events.size()) ++cursor;
  return out;
}

}  // namespace

// Nested spans recurse: "a **b**" gives the text "a ", then a strong holding "b", whose end marker
// stops the inner call and is stepped over by the outer one.
MdInlines parse_inlines(const std::vector<MdEvent>& events, size_t& cursor) {
  MdInlines out;
  while (cursor < events.size()) {
    const MdEvent& e = events[cursor];
    switch (e.kind) {
      case MdEventKind::Text:
        out.push_back({MdText{e.text}});
        ++cursor;
        continue;
      case MdEventKind::Code:
        out.push_back({MdCode{e.text}});
        ++cursor;
        continue;
      case MdEventKind::SoftBreak:
      case MdEventKind::HardBreak:
        out.push_back({MdText{" "}});
        ++cursor;
        continue;
      // Leaves only the switch; the markers are handled below, while the other cases go on to the
      // next event.
      case MdEventKind::Start:
      case MdEventKind::End: break;
      default:  // HTML, rules and the like have no place in a run
        ++cursor;
        continue;
    }
    // An image is transparent: its alt text reads as text of the run around it.
    if (e.tag == MdTag::Image) {
      ++cursor;
      continue;
    }
    // Comes after the image test, or an image's end would cut the run short, and before the tag
    // tests, or the end of an emphasis would be read as a new one.
    if (e.kind == MdEventKind::End) return out;
    if (e.tag == MdTag::Emphasis || e.tag == MdTag::Strong) {
      const bool strong = e.tag == MdTag::Strong;
      ++cursor;
      MdInlines children = parse_inlines(events, cursor);
      if (cursor < events.size()) ++cursor;
      if (strong)
        out.push_back({MdStrong{std::move(children)}});
      else
        out.push_back({MdEmphasis{std::move(children)}});
      continue;
    }
    if (e.tag == MdTag::Link) {
      std::string destination = e.text;
      ++cursor;
      MdInlines children = parse_inlines(events, cursor);
      if (cursor < events.size()) ++cursor;
      out.push_back({MdLink{std::move(destination), std::move(children)}});
      continue;
    }
    // A block starts here. In a tight item with a list under its text, the text's run ends at the
    // inner list's start and parse_blocks reads that list next.
    return out;
  }
  return out;
}

std::vector<MdInlines> parse_table_row(const std::vector<MdEvent>& events, size_t& cursor) {
  std::vector<MdInlines> cells;
  while (cursor < events.size() && is_start(events[cursor], MdTag::TableCell)) {
    ++cursor;
    // An empty cell still adds an empty run, so later cells keep their column.
    cells.push_back(parse_inlines(events, cursor));
    if (cursor < events.size()) ++cursor;
  }
  return cells;
}

MdBlocks parse_blocks(const std::vector<MdEvent>& events, size_t& cursor, bool in_item) {
  MdBlocks out;
  while (cursor < events.size()) {
    const MdEvent& e = events[cursor];
    // parse_inlines consumes at least the event that passed this test; the loop relies on that to
    // move on.
    if (starts_inline(e) || (e.kind == MdEventKind::Start && e.tag == MdTag::Image)) {
      out.push_back({MdParagraph{parse_inlines(events, cursor)}});
      continue;
    }
    if (e.kind == MdEventKind::Rule) {
      out.push_back({MdRule{}});
      ++cursor;
      continue;
    }
    if (e.kind == MdEventKind::End) {
      // Left for read_list to step over. Other ends met here, such as a quote's, belong to
      // constructs read in place and are passed over.
      if (in_item && e.tag == MdTag::Item) return out;
      ++cursor;
      continue;
    }
    // Only HTML events reach this point, and their text is dropped.
    if (e.kind != MdEventKind::Start) {
      ++cursor;
      continue;
    }
    switch (e.tag) {
      case MdTag::Paragraph:
      case MdTag::Heading: {
        const uint8_t level = e.level;
        const bool heading = e.tag == MdTag::Heading;
        ++cursor;
        MdInlines run = parse_inlines(events, cursor);
        if (cursor < events.size()) ++cursor;
        if (heading)
          out.push_back({MdHeading{level, std::move(run)}});
        else
          out.push_back({MdParagraph{std::move(run)}});
        break;
      }
      case MdTag::CodeBlock: out.push_back({read_code_block(events, cursor)}); break;
      case MdTag::List: out.push_back({read_list(events, cursor)}); break;
      case MdTag::Table: out.push_back({read_table(events, cursor)}); break;
      default:  // a quote, an HTML block: its content is read in place
        ++cursor;
        break;
    }
  }
  return out;
}

MdBlocks parse_markdown(std::string_view markdown) {
  const std::vector<MdEvent> events = parse_events(markdown);
  size_t cursor = 0;
  return parse_blocks(events, cursor);
}

}  // namespace vek::app::markdown
