/*
 * Runs md4c over the text and records what it reports as a flat event list. The block and span
 * callbacks append start and end events, on_text appends the content between them, and all share
 * one Collector through the user pointer. Its counters tell a callback what it is inside of, so
 * enter and leave must change them in pairs. The callbacks return 0, which lets the parse go on.
 */
#include "app/logic/kit/markdown/events.h"

#include <md4c.h>

#include <array>
#include <charconv>
#include <utility>

namespace vek::app::markdown {
namespace {

// The lead byte holds the top bits and each following byte six more: 0xE9 becomes C3 A9, 0x20AC
// becomes E2 82 AC. The caller keeps the code within Unicode, as decode_entity does.
void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

struct Named {
  std::string_view name;
  uint32_t code;
};
// Names stand without "&" and ";" and match by exact case. The array size must follow the entries:
// a larger one leaves blank entries at the end.
constexpr std::array<Named, 34> kNamed{{
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"laquo", 0xAB},   {"raquo", 0xBB},   {"euro", 0x20AC},  {"pound", 0xA3},
    {"yen", 0xA5},     {"cent", 0xA2},    {"deg", 0xB0},     {"plusmn", 0xB1},  {"times", 0xD7},
    {"divide", 0xF7},  {"middot", 0xB7},  {"bull", 0x2022},  {"sect", 0xA7},    {"para", 0xB6},
    {"larr", 0x2190},  {"rarr", 0x2192},  {"uarr", 0x2191},  {"darr", 0x2193},
}};

// The state of one parse: the events so far and what the callbacks are inside of.
struct Collector {
  std::vector<MdEvent> events;
  int table_head = 0;   // inside THEAD: its row marker is not an event of its own
  int inline_code = 0;  // inside a code span: the pieces join into one Code event
  // Inside an HTML block: on_text uses it to tell Html from InlineHtml.
  int html_block = 0;

  void start(MdTag tag) { events.push_back({MdEventKind::Start, tag, {}, 0, std::nullopt}); }
  void end(MdTag tag) { events.push_back({MdEventKind::End, tag, {}, 0, std::nullopt}); }
  // Joins only with the event directly before, so "R&amp;D", handed over as three pieces, becomes
  // one "R&D", while a marker, break or code span between two pieces keeps them apart.
  void text(std::string piece) {
    if (!events.empty() && events.back().kind == MdEventKind::Text) {
      events.back().text += piece;
      return;
    }
    events.push_back({MdEventKind::Text, MdTag::Paragraph, std::move(piece), 0, std::nullopt});
  }
};

// The offsets cut the value into pieces, and the closing offset equals the size, which ends the
// loop and bounds the last piece. For "a&amp;b" they are 0, 1, 6, 7 and the result is "a&b". An
// absent value gives an empty string.
std::string attribute_text(const MD_ATTRIBUTE& a) {
  std::string out;
  if (!a.text) return out;
  for (unsigned i = 0; a.substr_offsets[i] < a.size; ++i) {
    const std::string_view piece(a.text + a.substr_offsets[i], a.substr_offsets[i + 1] - a.substr_offsets[i]);
    if (a.substr_types[i] == MD_TEXT_ENTITY)
      out += decode_entity(piece);
    else if (a.substr_types[i] == MD_TEXT_NULLCHAR)
      out += "\xEF\xBF\xBD";
    else
      out += piece;
  }
  return out;
}

// The type behind `detail` depends on the block type, so it is cast only inside the matching case.
int enter_block(MD_BLOCKTYPE type, void* detail, void* user) {
  auto& c = *static_cast<Collector*>(user);
  switch (type) {
    case MD_BLOCK_DOC:
    case MD_BLOCK_TBODY: break;
    case MD_BLOCK_QUOTE: c.start(MdTag::Quote); break;
    case MD_BLOCK_UL: c.start(MdTag::List); break;
    case MD_BLOCK_OL: {
      c.start(MdTag::List);
      // Set for ordered lists only; read_list tells the two kinds apart by it.
      c.events.back().start_number = static_cast<const MD_BLOCK_OL_DETAIL*>(detail)->start;
      break;
    }
    case MD_BLOCK_LI: c.start(MdTag::Item); break;
    // A rule is one event without an end, so leave_block ignores it.
    case MD_BLOCK_HR: c.events.push_back({MdEventKind::Rule, MdTag::Paragraph, {}, 0, std::nullopt}); break;
    case MD_BLOCK_H:
      c.start(MdTag::Heading);
      c.events.back().level = static_cast<uint8_t>(static_cast<const MD_BLOCK_H_DETAIL*>(detail)->level);
      break;
    case MD_BLOCK_CODE: c.start(MdTag::CodeBlock); break;
    case MD_BLOCK_HTML:
      ++c.html_block;
      c.start(MdTag::HtmlBlock);
      break;
    case MD_BLOCK_P: c.start(MdTag::Paragraph); break;
    case MD_BLOCK_TABLE: c.start(MdTag::Table); break;
    case MD_BLOCK_THEAD:
      ++c.table_head;
      c.start(MdTag::TableHead);
      break;
    case MD_BLOCK_TR:
      // The head's row adds no marker, so the cells follow TableHead directly, where
      // parse_table_row expects them.
      if (c.table_head == 0) c.start(MdTag::TableRow);
      break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD: c.start(MdTag::TableCell); break;
  }
  return 0;
}

int leave_block(MD_BLOCKTYPE type, void*, void* user) {
  auto& c = *static_cast<Collector*>(user);
  switch (type) {
    case MD_BLOCK_DOC:
    case MD_BLOCK_TBODY:
    case MD_BLOCK_HR: break;
    case MD_BLOCK_QUOTE: c.end(MdTag::Quote); break;
    case MD_BLOCK_UL:
    case MD_BLOCK_OL: c.end(MdTag::List); break;
    case MD_BLOCK_LI: c.end(MdTag::Item); break;
    case MD_BLOCK_H: c.end(MdTag::Heading); break;
    case MD_BLOCK_CODE: c.end(MdTag::CodeBlock); break;
    case MD_BLOCK_HTML:
      --c.html_block;
      c.end(MdTag::HtmlBlock);
      break;
    case MD_BLOCK_P: c.end(MdTag::Paragraph); break;
    case MD_BLOCK_TABLE: c.end(MdTag::Table); break;
    case MD_BLOCK_THEAD:
      // The head's row has been left by now, so its end was still suppressed by the count.
      --c.table_head;
      c.end(MdTag::TableHead);
      break;
    case MD_BLOCK_TR:
      if (c.table_head == 0) c.end(MdTag::TableRow);
      break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD: c.end(MdTag::TableCell); break;
  }
  return 0;
}

int enter_span(MD_SPANTYPE type, void* detail, void* user) {
  auto& c = *static_cast<Collector*>(user);
  switch (type) {
    case MD_SPAN_EM: c.start(MdTag::Emphasis); break;
    case MD_SPAN_STRONG: c.start(MdTag::Strong); break;
    case MD_SPAN_A:
      c.start(MdTag::Link);
      // The destination travels in the start event's text, where parse_inlines picks it up.
      c.events.back().text = attribute_text(static_cast<const MD_SPAN_A_DETAIL*>(detail)->href);
      break;
    case MD_SPAN_IMG: c.start(MdTag::Image); break;
    case MD_SPAN_CODE:
      ++c.inline_code;
      // Pushed empty for on_text to fill; it must stay the last event until the span is left.
      c.events.push_back({MdEventKind::Code, MdTag::Paragraph, {}, 0, std::nullopt});
      break;
    default:  // only tables are switched on: nothing else arrives
      break;
  }
  return 0;
}

int leave_span(MD_SPANTYPE type, void*, void* user) {
  auto& c = *static_cast<Collector*>(user);
  switch (type) {
    case MD_SPAN_EM: c.end(MdTag::Emphasis); break;
    case MD_SPAN_STRONG: c.end(MdTag::Strong); break;
    case MD_SPAN_A: c.end(MdTag::Link); break;
    case MD_SPAN_IMG: c.end(MdTag::Image); break;
    // No end event is needed: text that follows finds a Code event last and so starts a new Text
    // event.
    case MD_SPAN_CODE: --c.inline_code; break;
    default: break;
  }
  return 0;
}

// The data is not null-terminated, so its size must be used, and it is copied into the events.
int on_text(MD_TEXTTYPE type, const MD_CHAR* data, MD_SIZE size, void* user) {
  auto& c = *static_cast<Collector*>(user);
  const std::string_view piece(data, size);
  // Must come before the switch, which would send the span's content to a separate Text event.
  if (c.inline_code > 0) {
    // A code span's pieces (and a line end inside it) join into the one Code event.
    c.events.back().text += type == MD_TEXT_SOFTBR || type == MD_TEXT_BR ? std::string_view(" ") : piece;
    return 0;
  }
  switch (type) {
    case MD_TEXT_NORMAL:
    // Only a code block's content gets here, as code spans returned above; its lines join into one
    // Text event.
    case MD_TEXT_CODE:
    case MD_TEXT_LATEXMATH: c.text(std::string(piece)); break;
    // A null character reads as U+FFFD, written here in UTF-8.
    case MD_TEXT_NULLCHAR: c.text("\xEF\xBF\xBD"); break;
    case MD_TEXT_ENTITY: c.text(decode_entity(piece)); break;
    case MD_TEXT_BR:
      c.events.push_back({MdEventKind::HardBreak, MdTag::Paragraph, {}, 0, std::nullopt});
      break;
    case MD_TEXT_SOFTBR:
      c.events.push_back({MdEventKind::SoftBreak, MdTag::Paragraph, {}, 0, std::nullopt});
      break;
    case MD_TEXT_HTML:
      c.events.push_back({c.html_block > 0 ? MdEventKind::Html : MdEventKind::InlineHtml, MdTag::Paragraph,
                          std::string(piece), 0, std::nullopt});
      break;
  }
  return 0;
}

}  // namespace

// Whatever can't be decoded comes back unchanged. The length test keeps the body from being empty,
// which front() below needs.
std::string decode_entity(std::string_view entity) {
  if (entity.size() < 3 || entity.front() != '&' || entity.back() != ';') return std::string(entity);
  const std::string_view body = entity.substr(1, entity.size() - 2);
  if (body.front() == '#') {
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    // "&#233;" leaves "233" and "&#x1F600;" leaves "1F600".
    const std::string_view digits = body.substr(hex ? 2 : 1);
    uint32_t code = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // from_chars stops at the first character that is no digit, so the end must be reached too:
    // "&#12z;" stays as written, as does a number too large for 32 bits.
    if (digits.empty() || ec != std::errc{} || ptr != digits.data() + digits.size())
      return std::string(entity);
    // As the reference parsers do: nothing, surrogates and beyond Unicode read as U+FFFD.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
    std::string out;
    append_utf8(out, code);
    return out;
  }
  for (const Named& n : kNamed)
    if (n.name == body) {
      std::string out;
      append_utf8(out, n.code);
      return out;
    }
  return std::string(entity);
}

std::vector<MdEvent> parse_events(std::string_view markdown) {
  Collector c;
  // The braces zero the callbacks that are not set below.
  MD_PARSER parser{};
  parser.abi_version = 0;
  parser.flags = MD_FLAG_TABLES;
  parser.enter_block = enter_block;
  parser.leave_block = leave_block;
  parser.enter_span = enter_span;
  parser.leave_span = leave_span;
  parser.text = on_text;
  // Runs the callbacks before it returns, so the collector can live on the stack.
  md_parse(markdown.data(), static_cast<MD_SIZE>(markdown.size()), &parser, &c);
  // A member of a local is not moved by itself; without the move the whole list would be copied.
  return std::move(c.events);
}

}  // namespace vek::app::markdown
