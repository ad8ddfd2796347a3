/*
 * Turns the palette's results into what is drawn, and key presses and pointer moves into changes
 * of the session. The highlight is an ordinal among the rows that can be chosen, not an index into
 * all rows, so headers and the like are skipped by lookups rather than by the movement arithmetic.
 * Moving the highlight writes the ordinal, the key of its entry and a scroll request in one batch;
 * Enter then looks the ordinal up again and runs the entry, opens the security or answers the open
 * step. The remaining functions work out row keys, texts, glyphs and style records from their
 * arguments, the theme and fixed tables, and leave the session alone.
 */
#include "app/logic/pages/palette/view.h"

#include "app/logic/window/keymap/view_lookups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/display/tag_helpers.h"
#include "core/tag_colors.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
// Expects an index below `selectable`, which also means the results are there to read; the callers
// return early when that count is 0. The three writes share a batch so that an effect never sees
// the new highlight with the old pinned key. The pinned key is empty on a choice row, since
// `entry_key_at` has none for it.
void move_to(const PaletteSession& session, size_t index) {
  const SharedResults results = session.results.get_untracked();
  reactive::batch([&] {
    session.highlight.set(index);
    session.pinned.set(entry_key_at(*results, index));
    session.scroll_request.set(index);
  });
}

// Read untracked, so asking for the count in a handler subscribes nothing. Results that are not
// there yet count as 0, which stops the movement functions before they read through the pointer.
size_t selectable(const PaletteSession& session) {
  return session.results.with_untracked([](const SharedResults& r) { return r ? r->selectable : 0; });
}

using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// The base of the small texts and chips below, which add their own padding, weight and overflow to
// it.
theme::StyleRecord caption(T token) {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::color(token);
  return s;
}

// Never shrinks: in a tight row the title beside it gives way instead, so a shortcut or ticker
// label stays whole.
theme::StyleRecord chip(T token) {
  StyleRecord s = caption(token);
  s.set_padding(6, 2);
  s.background = theme::color(T::BgHover);
  s.radius = 4;
  s.flex_shrink = 0;
  return s;
}

// The fixed size of icons and dots; without the zero shrink a long title in the same row could
// squeeze them out of shape.
theme::StyleRecord square(double side) {
  StyleRecord s;
  s.width = Length::px(side);
  s.height = Length::px(side);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord full_row() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  return s;
}

// Icons on a 24-unit box, stroked in the current colour.
#define VEK_PALETTE_OUTLINE(body)                                                                  \
  "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='currentColor' " \
  "stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>" body "</svg>"

constexpr std::string_view kGrid = VEK_PALETTE_OUTLINE(
    "<rect x='3' y='3' width='7' height='7' rx='1.5'/><rect x='14' y='3' width='7' height='7' rx='1.5'/>"
    "<rect x='3' y='14' width='7' height='7' rx='1.5'/><rect x='14' y='14' width='7' height='7' rx='1.5'/>");
constexpr std::string_view kChevron = VEK_PALETTE_OUTLINE("<path d='M9 6l6 6-6 6'/>");
constexpr std::string_view kTrash = VEK_PALETTE_OUTLINE(
    "<path d='M4 7h16'/><path d='M10 11v6M14 11v6'/><path d='M6 7l1 13h10l1-13'/><path d='M9 7V4h6v3'/>");
constexpr std::string_view kTag =
    VEK_PALETTE_OUTLINE("<path d='M3 12l8.5-8.5H20v8.5L11.5 20.5z'/><circle cx='16' cy='8' r='1.5'/>");
// The same outline as `kTag` with a thinner stroke, 1.8 instead of 2, so it is spelled out rather
// than built by the macro.
constexpr std::string_view kTagGlyph =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='currentColor' "
    "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'>"
    "<path d='M3 12l8.5-8.5H20v8.5L11.5 20.5z'/><circle cx='16' cy='8' r='1.5'/></svg>";
constexpr std::string_view kDocument =
    VEK_PALETTE_OUTLINE("<path d='M14 3H6v18h12V7z'/><path d='M14 3v4h4'/><path d='M9 12h6M9 15h6M9 18h4'/>");
constexpr std::string_view kEye = VEK_PALETTE_OUTLINE(
    "<path d='M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z'/><circle cx='12' cy='12' r='3'/>");
constexpr std::string_view kTrend =
    VEK_PALETTE_OUTLINE("<polyline points='3,17 9,11 13,15 20,8'/><polyline points='14,8 20,8 20,14'/>");
constexpr std::string_view kSliders = VEK_PALETTE_OUTLINE(
    "<path d='M4 6h10M18 6h2M4 12h4M12 12h8M4 18h12M20 18h0'/><circle cx='16' cy='6' r='2'/>"
    "<circle cx='10' cy='12' r='2'/><circle cx='18' cy='18' r='2'/>");
constexpr std::string_view kPen =
    VEK_PALETTE_OUTLINE("<path d='M4 20l4-1 11-11-3-3L5 16z'/><path d='M14 6l3 3'/>");
constexpr std::string_view kGear = VEK_PALETTE_OUTLINE(
    "<circle cx='12' cy='12' r='3'/><path d='M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1"
    "M4.9 19.1L7 17M17 7l2.1-2.1'/>");
constexpr std::string_view kLayers = VEK_PALETTE_OUTLINE(
    "<path d='M12 3l9 5-9 5-9-5z'/><path d='M3 13l9 5 9-5'/><path d='M3 17.5l9 5 9-5' opacity='0.6'/>");
constexpr std::string_view kPlus = VEK_PALETTE_OUTLINE("<path d='M12 5v14M5 12h14'/>");
constexpr std::string_view kList = VEK_PALETTE_OUTLINE(
    "<path d='M9 6h11M9 12h11M9 18h11'/><circle cx='4.5' cy='6' r='0.8'/><circle cx='4.5' cy='12' r='0.8'/>"
    "<circle cx='4.5' cy='18' r='0.8'/>");
constexpr std::string_view kFlag = VEK_PALETTE_OUTLINE("<path d='M5 21V4'/><path d='M5 4h12l-2 4 2 4H5'/>");
constexpr std::string_view kCalendar =
    VEK_PALETTE_OUTLINE("<rect x='3' y='5' width='18' height='16' rx='2'/><path d='M3 10h18M8 3v4M16 3v4'/>");
constexpr std::string_view kCross = VEK_PALETTE_OUTLINE("<path d='M6 6l12 12M18 6L6 18'/>");
constexpr std::string_view kBriefcase = VEK_PALETTE_OUTLINE(
    "<rect x='3' y='7' width='18' height='13' rx='2'/><path d='M9 7V5h6v2'/><path d='M3 13h18'/>");
constexpr std::string_view kClock =
    VEK_PALETTE_OUTLINE("<circle cx='12' cy='12' r='9'/><path d='M12 7v5l4 3'/>");
// Filled with the current colour instead of stroked, so the outline macro does not fit it.
constexpr std::string_view kStarFilled =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='currentColor'>"
    "<path d='M12 2.5l2.9 6.1 6.6.8-4.9 4.6 1.3 6.6L12 17.3l-5.9 3.3 1.3-6.6-4.9-4.6 6.6-.8z'/></svg>";
constexpr std::string_view kChart =
    VEK_PALETTE_OUTLINE("<path d='M3 3v18h18'/><polyline points='7,15 11,10 14,13 19,6'/>");
constexpr std::string_view kDownload =
    VEK_PALETTE_OUTLINE("<path d='M12 3v12M7 10l5 5 5-5'/><path d='M4 21h16'/>");
constexpr std::string_view kBook = VEK_PALETTE_OUTLINE(
    "<path d='M2 5c3-1.5 7-1.5 10 1 3-2.5 7-2.5 10-1v14c-3-1.5-7-1.5-10 1-3-2.5-7-2.5-10-1z'/><path d='M12 "
    "6v14'/>");
constexpr std::string_view kMagnifier =
    VEK_PALETTE_OUTLINE("<circle cx='11' cy='11' r='7'/><path d='M20 20l-4-4'/>");
constexpr std::string_view kHome = VEK_PALETTE_OUTLINE("<path d='M3 11l9-8 9 8'/><path d='M5 10v10h14V10'/>");
constexpr std::string_view kPie =
    VEK_PALETTE_OUTLINE("<path d='M12 3a9 9 0 1 0 9 9h-9z'/><path d='M15 3.5A9 9 0 0 1 20.5 9H15z'/>");
constexpr std::string_view kArrows = VEK_PALETTE_OUTLINE("<path d='M4 8h14l-3-3M20 16H6l3 3'/>");
constexpr std::string_view kBank =
    VEK_PALETTE_OUTLINE("<path d='M3 10l9-6 9 6'/><path d='M5 10v8M10 10v8M14 10v8M19 10v8M3 21h18'/>");
constexpr std::string_view kUpload =
    VEK_PALETTE_OUTLINE("<path d='M12 15V3M7 8l5-5 5 5'/><path d='M4 21h16'/>");
#undef VEK_PALETTE_OUTLINE

// Sets the kind and the drawing only; tone, text and colour keep their defaults until the caller
// fills in those its kind needs.
Glyph glyph_of(Glyph::Kind kind, std::string_view svg) {
  Glyph g;
  g.kind = kind;
  g.svg = svg;
  return g;
}

// `tone` is a position in the table of `tone_token`, not a colour: 0 gives the accent, 5 the
// negative colour.
Glyph icon_glyph(std::string_view svg, uint8_t tone) {
  Glyph g = glyph_of(Glyph::Kind::Icon, svg);
  g.tone = tone;
  return g;
}

std::string_view icon_svg(PaletteIcon icon) {
  switch (icon) {
    case PaletteIcon::Grid: return kGrid;
    case PaletteIcon::Chevron: return kChevron;
    case PaletteIcon::Trash: return kTrash;
    case PaletteIcon::Tag: return kTag;
    case PaletteIcon::Document: return kDocument;
    case PaletteIcon::Eye: return kEye;
    case PaletteIcon::Trend: return kTrend;
    case PaletteIcon::Sliders: return kSliders;
    case PaletteIcon::Pen: return kPen;
    case PaletteIcon::Gear: return kGear;
    case PaletteIcon::Layers: return kLayers;
  }
  // Each case above returns, so this is reached only by a value outside those listed. The switch
  // has no default so that a compiler can warn when a new icon is left out.
  return kChevron;
}

// These numbers are positions in the table of `tone_token`, so the two must change together: a
// trend icon's 3 is the positive text colour, a trash icon's 5 the negative one.
uint8_t icon_tone(PaletteIcon icon) {
  switch (icon) {
    case PaletteIcon::Chevron:
    case PaletteIcon::Pen:
    case PaletteIcon::Gear: return 1;
    case PaletteIcon::Document: return 4;
    case PaletteIcon::Trend: return 3;
    case PaletteIcon::Trash: return 5;
    default: return 0;
  }
}

// `entry_glyph` gives these drawings the accent tone, whatever icon the entry itself names.
std::string_view view_svg(state::View view) {
  using V = state::View;
  switch (view) {
    case V::Overview: return kHome;
    case V::Holdings: return kList;
    case V::Allocation: return kPie;
    case V::Performance: return kTrend;
    case V::Chart: return kChart;
    case V::Transactions: return kArrows;
    case V::Accounts: return kBank;
    case V::Settings: return kGear;
    case V::Security: return kTrend;
    case V::Tag:
    case V::Tags: return kTag;
    case V::Notes: return kDocument;
    case V::ImportReview: return kUpload;
  }
  return kGrid;
}

// A search rather than an index, as ordinals leave out the rows that cannot be chosen. The pointer
// leads into `results`, so the caller must keep them alive while using it; null when no row has
// the ordinal.
const PaletteRow* row_with_ordinal(const PaletteResults& results, size_t ordinal) {
  for (const PaletteRow& r : results.rows)
    if (ordinal_of(r) == ordinal) return &r;
  return nullptr;
}
}  // namespace

// One key per row, in row order and unique within the list. A key is made of the row's kind and
// what identifies it. Ordinal, match positions and counts are left out on purpose: they change
// while one types, and `row_live` carries them, so a row can keep its key while they move.
std::vector<std::string> row_keys(const PaletteResults& results) {
  // Keeps joined fields apart: without it the title \"ab\" with subtitle \"c\" would give the same
  // key as \"a\" with \"bc\".
  constexpr char kSep = '\x01';
  std::vector<std::string> keys;
  keys.reserve(results.rows.size());
  std::string group;  // the section a more row follows
  std::unordered_map<std::string, size_t> seen;
  for (const PaletteRow& r : results.rows) {
    std::string key = std::visit(
        [&]<class R>(const R& row) -> std::string {
          if constexpr (std::is_same_v<R, row::Header>) {
            // Remembered for a more row further down, which has no group of its own in its key.
            // This relies on the rows being visited in order, the header before its more row.
            group = std::to_string(static_cast<int>(row.group));
            return "h" + group + kSep + row.title;
          } else if constexpr (std::is_same_v<R, row::Item>) {
            const PaletteEntry& e = row.scored.entry;
            return "i" + e.id + kSep + e.title + kSep + e.subtitle.value_or("");
          } else if constexpr (std::is_same_v<R, row::Symbol>) {
            const SymbolRow& h = row.symbol;
            return "s" + h.symbol + kSep + h.name + kSep + h.detail.value_or("") + kSep +
                   h.second_label.value_or("");
          } else if constexpr (std::is_same_v<R, row::Choice>) {
            // The kind of answer and its label, not the value itself; two choices of one kind with
            // the same label are told apart by the suffix below.
            return "c" + std::to_string(row.value.v.index()) + kSep + row.label;
          } else if constexpr (std::is_same_v<R, row::More>) {
            return "m" + group;
          } else {
            return "t" + row.text;
          }
        },
        r);
    // The count is taken under the plain key before the suffix is added, so three equal rows get
    // the key as it is, then the key with 1, then with 2. Which of the equal rows gets which
    // suffix depends on their order.
    if (const size_t n = seen[key]++; n > 0) key += '\x02' + std::to_string(n);
    keys.push_back(std::move(key));
  }
  return keys;
}

// The counterpart of `row_keys`: the parts of a row that may change under an unchanged key. Only
// items have positions, only headers and more rows have a count; for other rows these fields stay
// at their defaults.
RowLive row_live(const PaletteRow& row) {
  RowLive out;
  out.ordinal = ordinal_of(row);
  if (const auto* item = std::get_if<row::Item>(&row)) out.positions = item->scored.positions;
  if (const auto* header = std::get_if<row::Header>(&row)) {
    out.count = header->matches;
    out.at_least = header->at_least;
  }
  if (const auto* more = std::get_if<row::More>(&row)) {
    out.count = more->count;
    out.at_least = more->at_least;
  }
  return out;
}

// A count that is only a floor gets a plus: 12 with `at_least` set reads \"12+\", without it
// \"12\".
std::string count_text(const RowLive& live) {
  return std::to_string(live.count) + (live.at_least ? "+" : "");
}

// The number of rows from the top up to and including the one with this ordinal, headers counted
// too. With a header followed by items 0 and 1, ordinal 1 gives 3. As a found row gives at least
// 1, 0 can only mean that there is none.
size_t rows_through(const PaletteResults& results, size_t ordinal) {
  for (size_t i = 0; i < results.rows.size(); ++i)
    if (ordinal_of(results.rows[i]) == ordinal) return i + 1;
  return 0;
}

// The identity `pinned` holds for a highlighted row: an entry's id or a symbol's ticker. Empty
// both for a choice, which has no such key, and for an ordinal that no row has.
std::optional<std::string> entry_key_at(const PaletteResults& results, size_t ordinal) {
  for (const PaletteRow& r : results.rows) {
    if (const auto* item = std::get_if<row::Item>(&r); item && item->ordinal == ordinal)
      return item->scored.entry.id;
    if (const auto* symbol = std::get_if<row::Symbol>(&r); symbol && symbol->ordinal == ordinal)
      return symbol->symbol.symbol;
    if (const auto* choice = std::get_if<row::Choice>(&r); choice && choice->ordinal == ordinal)
      return std::nullopt;
  }
  return std::nullopt;
}

// Signed numbers throughout, as a step up from row 0 goes below zero, where a `size_t` would jump
// to a huge value.
void select_wrapping(const PaletteSession& session, int64_t distance) {
  const auto n = static_cast<int64_t>(selectable(session));
  if (n == 0) return;
  const auto c = static_cast<int64_t>(session.highlight.get_untracked());
  // The remainder keeps the sign of its left side, so n is added and the remainder taken again.
  // With 5 rows, one up from row 0 is -1, then 4, the last row; one down from row 4 is 5, then 0.
  move_to(session, static_cast<size_t>(((c + distance) % n + n) % n));
}

// Stops at the ends instead of going round, so paging past the last row lands on it. With 5 rows
// and the highlight on 2, a distance of 8 gives 10, cut to 4, and -8 gives -6, cut to 0.
void select_clamped(const PaletteSession& session, int64_t distance) {
  const auto n = static_cast<int64_t>(selectable(session));
  if (n == 0) return;
  const int64_t next = static_cast<int64_t>(session.highlight.get_untracked()) + distance;
  move_to(session, static_cast<size_t>(next < 0 ? 0 : std::min(next, n - 1)));
}

// A target past the end takes the last row; with nothing to choose the highlight is left as it
// was.
void select_index(const PaletteSession& session, size_t target) {
  const size_t n = selectable(session);
  if (n == 0) return;
  move_to(session, std::min(target, n - 1));
}

void select_on_hover(const PaletteSession& session, size_t ordinal) {
  // Drops a hover on a row that the current results no longer have, and any hover while there are
  // no results, before they are read below.
  if (ordinal >= selectable(session)) return;
  const SharedResults results = session.results.get_untracked();
  // Raised before the highlight changes, so that whatever runs on the change can already tell it
  // came from the pointer. It is left alone when the pointer moves within the row already
  // highlighted.
  if (session.highlight.get_untracked() != ordinal) *session.hover_move = true;
  reactive::batch([&] {
    session.highlight.set(ordinal);
    session.pinned.set(entry_key_at(*results, ordinal));
    // Clears the scroll request, where `move_to` sets one: the row is under the pointer already,
    // and scrolling would slide another one beneath it.
    session.scroll_request.set(std::nullopt);
  });
}

// Opens the security through the same dispatch as other commands and closes the palette after it.
// The name and id go along with the ticker, as found in the row.
void open_symbol(const PaletteRuntime& rt, const SymbolRow& symbol) {
  dispatch(DispatchContext{rt.app, rt.session.palette, rt.config_folder, rt.clock, rt.clipboard},
           command::OpenSecurity{symbol.symbol, symbol.name, symbol.security_id});
  close_palette(rt);
}

void activate_row(const PaletteRuntime& rt, size_t ordinal) {
  // This shared pointer keeps the results alive until the function ends, so `row` stays good even
  // if the action below puts new results in the session.
  const SharedResults results = rt.session.results.get_untracked();
  const PaletteRow* row = row_with_ordinal(*results, ordinal);
  // Happens when the list is empty or the ordinal belongs to no row; the palette then stays open
  // and unchanged.
  if (!row) return;
  if (const auto* item = std::get_if<row::Item>(row)) {
    run_entry(rt, item->scored.entry);
  } else if (const auto* symbol = std::get_if<row::Symbol>(row)) {
    open_symbol(rt, symbol->symbol);
  } else if (const auto* choice = std::get_if<row::Choice>(row)) {
    const StepValue value = choice->value;
    answer_step(rt, value, rt.app.nav.palette_query.get_untracked());
  }
}

// Returns true when the key is used up here and false when it is left to the text field. Only
// presses of named keys are looked at, so key releases and typed characters pass through.
bool on_key(const PaletteRuntime& rt, const keymap::KeyPress& press) {
  using keymap::ToolkitKey;
  if (press.kind != keymap::KeyEventKind::Down) return false;
  const auto* named = std::get_if<ToolkitKey>(&press.key);
  if (!named) return false;
  const PaletteSession& s = rt.session;
  const bool flow = s.steps.with_untracked([](const auto& steps) { return !steps.empty(); });
  switch (*named) {
    case ToolkitKey::Enter: {
      // Copies the step out of the signal, so the code below does not depend on a reference into
      // the list that answering may change. Only the last step counts, as it is the one open now.
      const auto text_step = s.steps.with_untracked([](const auto& steps) -> std::optional<PaletteStep> {
        if (steps.empty() || !std::holds_alternative<StepKind::EnterText>(steps.back().kind.v))
          return std::nullopt;
        return steps.back();
      });
      if (text_step) {
        const std::string query = rt.app.nav.palette_query.get_untracked();
        const std::string text(core::unicode::trim(query));
        const auto& kind = std::get<StepKind::EnterText>(text_step->kind.v);
        // A refused text stays in the field, its reason on the line below it.
        const bool refused = kind.validator && rt.app.subject.tags.with_untracked([&](const auto& tags) {
          // The validator returns a reason when it refuses, so having a value means no. It judges
          // the trimmed text, the same text that would be sent as the answer.
          return kind.validator(text, TextCheck{text_step->choices, tags}).has_value();
        });
        // The answer is the trimmed text, while the query goes along as typed. Empty or refused
        // text gives no answer, yet the key still counts as used, so Enter never falls through to
        // the highlighted row in a text step.
        if (!text.empty() && !refused) answer_step(rt, StepValue{StepValue::Text{text}}, query);
        return true;
      }
      activate_row(rt, s.highlight.get_untracked());
      return true;
    }
    case ToolkitKey::ArrowDown: select_wrapping(s, 1); return true;
    case ToolkitKey::ArrowUp: select_wrapping(s, -1); return true;
    // Pages go 8 rows and stop at the ends; the arrows above go one row and wrap round.
    case ToolkitKey::PageDown: select_clamped(s, 8); return true;
    case ToolkitKey::PageUp: select_clamped(s, -8); return true;
    case ToolkitKey::Home: select_index(s, 0); return true;
    case ToolkitKey::End: {
      const size_t n = selectable(s);
      // On an empty list `n - 1` would wrap to the largest `size_t`.
      if (n > 0) select_index(s, n - 1);
      return true;
    }
    case ToolkitKey::Backspace:
      // While the field has text, or no step is open, the key is the field's own and deletes a
      // character. Only in an empty field of an open step does it go back a step.
      if (!flow || !rt.app.nav.palette_query.get_untracked().empty()) return false;
      go_back(rt);
      return true;
    case ToolkitKey::Escape:
      // Leaves one step at a time and closes the palette only when no step is open.
      if (flow) {
        go_back(rt);
      } else {
        close_palette(rt);
      }
      return true;
    default: return false;
  }
}

// Follows what `on_key` does: Escape goes back in a step and closes otherwise, and Backspace is
// mentioned only where it can go back. The scope signs are listed only outside a step.
FooterHints footer_hints(bool step_open) {
  FooterHints out;
  out.keys.push_back({"\u2191\u2193", "navigate"});
  out.keys.push_back({"\u21b5", step_open ? "select" : "use"});
  if (step_open) out.keys.push_back({"\u232b", "back"});
  out.keys.push_back({"esc", step_open ? "back" : "dismiss"});
  if (!step_open) out.prefixes = {{">", "commands"}, {"@", "tickers"}, {"#", "tags"}, {"/", "notes"}};
  return out;
}

// 18 percent of the height, but at least 48: a window 800 high gives 144, while one 200 high would
// give 36 and gets 48.
double panel_top_margin(double window_height) { return std::max(0.18 * window_height, 48.0); }

// At progress 0 the panel sits 8 higher at a scale of 0.97, at 0.5 it sits 4 higher at 0.985, and
// it would reach 0 and 1 at the end. Once settled there is no transform at all, so `panel_style`
// leaves both fields unset.
std::optional<PanelTransform> panel_transform(double progress) {
  if (progress >= kPanelSettled) return std::nullopt;
  return PanelTransform{(1.0 - progress) * -8.0, (97.0 + 3.0 * progress) / 100.0};
}

// The binding in force, or, when the action has none, the text for K with the meta modifier, so
// the trigger always has something to show.
std::string trigger_shortcut(std::span<const core::keymap::KeyBinding> bindings) {
  using core::keymap::KeymapAction;
  if (auto bound =
          keymap::shortcut_for_action(KeymapAction::plain(KeymapAction::Kind::TogglePalette), bindings))
    return *bound;
  core::keymap::KeyChord k;
  k.key = core::keymap::Key::character(U'k');
  k.meta = true;
  return keymap::format_key_sequence(std::span<const core::keymap::KeyChord>(&k, 1));
}

// Only the text shown is upper-cased; `row_keys` uses the title as it came. The context section
// keeps its own case.
std::string header_text(const row::Header& header) {
  if (header.group == PaletteGroup::Context) return header.title;
  return core::unicode::to_upper(header.title);
}

std::optional<state::View> opened_view(const PaletteEntry& entry) {
  if (const auto* open = std::get_if<command::OpenView>(&entry.command)) return open->view;
  return std::nullopt;
}

std::string entry_title(const PaletteEntry& entry, bool amounts_hidden,
                        const std::optional<state::SecurityTarget>& selected) {
  if (std::holds_alternative<command::TogglePrivacy>(entry.command))
    return amounts_hidden ? "Toggle Privacy (currently on)" : "Toggle Privacy";
  if (std::holds_alternative<command::OpenTagPicker>(entry.command))
    return selected ? "Tag " + selected->symbol + "\u2026" : "Tag Selected Security";
  return entry.title;
}

// With a view given, the lookup is made for that page, otherwise for the action alone. Empty when
// the entry has no action or the action no binding.
std::string shortcut_hint(const PaletteEntry& entry, std::span<const core::keymap::KeyBinding> bindings,
                          std::optional<state::View> view) {
  if (!entry.shortcut_action) return {};
  const auto bound = view ? keymap::page_shortcut(*entry.shortcut_action, bindings, *view)
                          : keymap::shortcut_for_action(*entry.shortcut_action, bindings);
  return bound.value_or(std::string());
}

// Cuts a title into the longest stretches that are all matched or all unmatched; joined again they
// give the whole title. Positions count characters, not bytes. For \"Gold\" with positions 0 and 1
// the runs are \"Go\", matched, and \"ld\", not.
std::vector<TitleRun> title_runs(std::string_view title, std::span<const size_t> positions) {
  std::vector<TitleRun> out;
  size_t i = 0;
  size_t index = 0;
  while (i < title.size()) {
    const size_t begin = i;
    // Moves `i` past one character, which may be several bytes, so `piece` never cuts one in half
    // and `index` rises by one for each.
    core::unicode::next_scalar(title, i);
    const bool matched = std::find(positions.begin(), positions.end(), index) != positions.end();
    const std::string_view piece = title.substr(begin, i - begin);
    if (out.empty() || out.back().matched != matched) {
      out.push_back({std::string(piece), matched});
    } else {
      out.back().text += piece;
    }
    ++index;
  }
  return out;
}

// The order of the table gives meaning to the tone numbers used by the glyph functions. A number
// past the end takes the last entry, so 9 reads as 5, the negative colour.
core::theme::ThemeToken tone_token(uint8_t tone) {
  static constexpr std::array<T, 6> kTones = {T::TextAccent,   T::TextSecondary, T::TextTertiary,
                                              T::TextPositive, T::TextWarning,   T::TextNegative};
  return kTones[std::min<size_t>(tone, kTones.size() - 1)];
}

// What the command does comes before the entry's own icon: opening a view shows that view's
// drawing, opening a tag the tag glyph, and only the rest use `icon`.
Glyph entry_glyph(const PaletteEntry& entry) {
  if (const auto view = opened_view(entry)) return icon_glyph(view_svg(*view), 0);
  if (std::holds_alternative<command::OpenTag>(entry.command)) {
    Glyph g = glyph_of(Glyph::Kind::TagIcon, kTagGlyph);
    // The tag's name without its sign, \"#growth\" giving \"growth\". A title without the sign
    // leaves the text at its default.
    if (entry.title.starts_with('#')) g.text = entry.title.substr(1);
    return g;
  }
  return icon_glyph(icon_svg(entry.icon), icon_tone(entry.icon));
}

// The kind of answer picks the glyph, decided at compile time for each alternative. A new
// alternative still compiles without a branch of its own and gets the chevron at the end.
Glyph choice_glyph(const row::Choice& choice) {
  using V = StepValue;
  return std::visit(
      [&](const auto& v) -> Glyph {
        using X = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<X, V::Tag>) {
          Glyph g = glyph_of(Glyph::Kind::TagIcon, kTagGlyph);
          g.text = v.name;
          return g;
        } else if constexpr (std::is_same_v<X, V::NewTag>) {
          return icon_glyph(kPlus, 0);
        } else if constexpr (std::is_same_v<X, V::Security>) {
          return icon_glyph(kTrend, 3);
        } else if constexpr (std::is_same_v<X, V::Note>) {
          return icon_glyph(kDocument, 4);
        } else if constexpr (std::is_same_v<X, V::Indicator> || std::is_same_v<X, V::PaneIndicator>) {
          return icon_glyph(kList, 0);
        } else if constexpr (std::is_same_v<X, V::DrawingTool> || std::is_same_v<X, V::Drawing> ||
                             std::is_same_v<X, V::Text>) {
          return icon_glyph(kPen, 1);
        } else if constexpr (std::is_same_v<X, V::EventCategory>) {
          return icon_glyph(kFlag, 1);
        } else if constexpr (std::is_same_v<X, V::LinkTarget>) {
          // A dot with no drawing: the label is kept as text, from which `name_dot_token` can work
          // out a colour.
          Glyph g = glyph_of(Glyph::Kind::NameDot, {});
          g.text = choice.label;
          return g;
        } else if constexpr (std::is_same_v<X, V::Workspace>) {
          return icon_glyph(kLayers, 0);
        } else if constexpr (std::is_same_v<X, V::Color>) {
          // Unlike the name dot, this one carries its colour itself, as the colour is the very
          // answer offered.
          Glyph g = glyph_of(Glyph::Kind::TagDot, {});
          g.color = v.color;
          return g;
        } else if constexpr (std::is_same_v<X, V::Date>) {
          return icon_glyph(kCalendar, 1);
        } else if constexpr (std::is_same_v<X, V::Confirm>) {
          // Yes is a trash can in the negative tone and no a quiet cross, so the two answers
          // differ in shape as well as colour.
          return v.yes ? icon_glyph(kTrash, 5) : icon_glyph(kCross, 1);
        } else {
          return icon_glyph(kChevron, 1);
        }
      },
      choice.value.v);
}

std::string_view section_icon_svg(PaletteGroup group) {
  switch (group) {
    case PaletteGroup::Recent: return kClock;
    case PaletteGroup::Context: return kEye;
    case PaletteGroup::Favorites: return kStarFilled;
    case PaletteGroup::GoTo: return kGrid;
    case PaletteGroup::Securities: return kTrend;
    case PaletteGroup::Tags: return kTag;
    case PaletteGroup::Notes: return kDocument;
    case PaletteGroup::Chart: return kChart;
    case PaletteGroup::Data: return kDownload;
    case PaletteGroup::Workspaces: return kLayers;
    case PaletteGroup::Preferences: return kGear;
    case PaletteGroup::App: return kBook;
  }
  return kGrid;
}

// Context, go to, tags, chart and workspaces have no case of their own and take the accent, as
// would a group added later.
core::theme::ThemeToken section_tone(PaletteGroup group) {
  switch (group) {
    case PaletteGroup::Recent:
    case PaletteGroup::Data:
    case PaletteGroup::Preferences:
    case PaletteGroup::App: return T::TextSecondary;
    case PaletteGroup::Favorites:
    case PaletteGroup::Notes: return T::TextWarning;
    case PaletteGroup::Securities: return T::TextPositive;
    default: return T::TextAccent;
  }
}

std::string_view symbol_icon_svg() { return kTrend; }
std::string_view star_svg() { return kStarFilled; }
std::string_view magnifier_svg() { return kMagnifier; }
std::string_view clear_svg() { return kCross; }

// A stored tag found by its id comes first, with the colour it is shown in. An id that is not
// among `tags` does not end the search: the name then gives the automatic colour. Only with an
// empty name as well is there no swatch.
std::optional<core::TagColor> tag_swatch(const std::optional<core::TagId>& id, std::string_view name,
                                         std::span<const core::Tag> tags) {
  if (id)
    for (const core::Tag& t : tags)
      if (t.id == *id) return core::shown_tag_color(t);
  if (!name.empty()) return window::automatic_tag_color(name);
  return std::nullopt;
}

// Uses the accounts' own hash, so a name here gets the same token as an account text of the same
// spelling.
core::theme::ThemeToken name_dot_token(std::string_view text) { return accounts::account_hash_token(text); }

// Styles.

theme::StyleRecord panel_style(double window_height, double progress) {
  StyleRecord s;
  s.width = Length::px(kPanelWidth);
  s.max_width = Length::px(kPanelWidth);
  s.margin.top = panel_top_margin(window_height);
  s.background = theme::color(T::BgOverlay);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 10;
  s.flex_shrink = 0;
  // Only while the panel is still opening; afterwards the record carries no transform.
  if (const auto t = panel_transform(progress)) {
    s.translate_y = t->translate_y;
    s.scale = t->scale;
  }
  return s;
}

theme::StyleRecord field_row_style() {
  StyleRecord s = full_row();
  s.padding.right = 8;
  s.border_bottom = {1.0, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord input_style() {
  // Read once, so sizes and colours all come from the same theme.
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.flex_grow = 1;
  // Lets the field become narrower than its content; a flex item otherwise stops at its content's
  // least width.
  s.min_width = Length::px(0);
  s.padding = theme::Edges{12, 12, 12, 12};
  s.font_size = theme::scaled_size(t, t.fonts.size_subtitle);
  s.background = theme::color(t, T::BgSurface);
  s.color = theme::color(t, T::TextPrimary);
  s.set_border(0, theme::color(t, T::BgSurface));
  s.radius = 0;
  s.outline_width = 0;
  // The field's own frame shows in no state.
  for (theme::Nested<theme::StyleRecord>* state : {&s.hover, &s.focus, &s.focus_visible}) {
    state->edit().background = s.background;
    // The border has no width and also takes the field's own background. That background is read
    // through here, so it has to be set before this loop.
    state->edit().set_border(0, *s.background);
    state->edit().outline_width = 0;
  }
  return s;
}

theme::StyleRecord results_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  // A greatest height, not a fixed one, so a short list leaves the panel short.
  s.max_height = Length::px(kResultsMaxHeight);
  return s;
}

theme::StyleRecord list_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = theme::Edges{6, 6, 6, 6};
  s.row_gap = 2;
  return s;
}

// Same width and padding as `list_style`, so the edges stay put when one takes the other's place.
theme::StyleRecord loading_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = theme::Edges{6, 6, 6, 6};
  return s;
}

theme::StyleRecord row_style(bool selected) {
  StyleRecord s = full_row();
  s.set_padding(10, 7);
  s.column_gap = 8;
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  theme::mark_walked_row(s, selected);
  // Comes after the selection mark, so an unselected row gets a clear background and a hover
  // colour of its own. A selected row keeps what the mark gave it, and no hover colour is set over
  // it here.
  if (!selected) {
    s.background = core::theme::Color{0, 0, 0, 0};
    s.hover.edit().background = theme::color(T::BgHover);
  }
  return s;
}

theme::StyleRecord icon_style(uint8_t tone) {
  StyleRecord s = square(14);
  s.color = theme::color(tone_token(tone));
  return s;
}

theme::StyleRecord item_title_style(bool accent) {
  StyleRecord s = theme::body_primary_style();
  if (accent) s.color = theme::color(T::TextAccent);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  // Without this the title would not go below its text's width, and the ellipsis would have no
  // chance to show.
  s.min_width = Length::px(0);
  return s;
}

// For the matched runs of `title_runs`. They take the accent colour whatever `accent` says and do
// not shrink, so in a narrow row the unmatched runs are shortened first.
theme::StyleRecord matched_title_style(bool accent) {
  StyleRecord s = item_title_style(accent);
  s.color = theme::color(T::TextAccent);
  s.font_weight = theme::current().fonts.weight_strong;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord secondary_text_style(bool selected) {
  StyleRecord s = caption(selected ? T::TextAccent : T::TextSecondary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.min_width = Length::px(0);
  s.flex_shrink = 1;
  return s;
}

theme::StyleRecord shortcut_chip_style() { return chip(core::theme::ThemeToken::TextSecondary); }

theme::StyleRecord star_style() {
  StyleRecord s = square(11);
  s.color = theme::color(T::TextWarning);
  return s;
}

theme::StyleRecord header_row_style() {
  StyleRecord s = full_row();
  s.column_gap = 7;
  s.padding = theme::Edges{12, 12, 4, 12};
  return s;
}

theme::StyleRecord header_icon_style(PaletteGroup group) {
  StyleRecord s = square(13);
  s.color = theme::color(section_tone(group));
  return s;
}

theme::StyleRecord header_title_style(PaletteGroup group) {
  StyleRecord s = caption(group == PaletteGroup::Context ? T::TextAccent : T::TextSecondary);
  s.font_weight = theme::current().fonts.weight_emphasis;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord count_chip_style() {
  StyleRecord s = caption(T::TextSecondary);
  s.padding = theme::Edges{1, 6, 1, 6};
  s.background = theme::color(T::BgHover);
  s.radius = 7;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord more_row_style() {
  StyleRecord s = caption(T::TextSecondary);
  s.width = Length::percent(100);
  s.set_padding(12, 4);
  return s;
}

// Wraps where other rows cut their text with an ellipsis, so a message can be read to its end.
theme::StyleRecord message_row_style() {
  StyleRecord s = caption(T::TextWarning);
  s.width = Length::percent(100);
  s.set_padding(10, 6);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord answer_label_style() {
  StyleRecord s = theme::body_primary_style();
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.min_width = Length::px(0);
  return s;
}

// A radius of half the side makes the square a circle. With 2 on each side the 10 wide dot takes
// up 14, the width of `icon_style`, so titles start at the same place after a dot as after an
// icon.
theme::StyleRecord tag_dot_style(core::TagColor color) {
  StyleRecord s = square(10);
  s.radius = 5;
  s.background = theme::tag_color(color);
  s.margin.left = 2;
  s.margin.right = 2;
  return s;
}

// Shaped and spaced like the tag dot, but coloured from the text, so one name keeps one colour
// within a theme.
theme::StyleRecord name_dot_style(std::string_view text) {
  StyleRecord s = square(10);
  s.radius = 5;
  s.background = theme::color(name_dot_token(text));
  s.margin.left = 2;
  s.margin.right = 2;
  return s;
}

// Does not shrink, so the ticker stays whole and the name beside it gives way.
theme::StyleRecord symbol_label_style() {
  StyleRecord s = theme::body_primary_style();
  s.font_weight = theme::current().fonts.weight_emphasis;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord symbol_chip_style() { return chip(core::theme::ThemeToken::TextSecondary); }

// An outline in place of the filled background of `chip`, which tells the second label from the
// first at the same size.
theme::StyleRecord symbol_second_chip_style() {
  StyleRecord s = caption(T::TextSecondary);
  s.set_padding(6, 2);
  s.radius = 4;
  s.set_border(1, theme::color(T::BorderSubtle));
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord breadcrumb_style() {
  StyleRecord s = full_row();
  s.set_padding(12, 6);
  s.column_gap = 4;
  s.border_bottom = {1.0, theme::color(T::BorderSubtle)};
  return s;
}

// Built on `chip`, so it does not shrink; in a long trail only the last crumb, styled below, is
// cut short. The pointer marks it as something to click, which the last crumb does not have.
theme::StyleRecord crumb_chip_style() {
  StyleRecord s = chip(core::theme::ThemeToken::TextSecondary);
  s.cursor = theme::Cursor::Pointer;
  return s;
}

theme::StyleRecord crumb_last_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord crumb_separator_style() { return theme::caption_tertiary_style(); }

theme::StyleRecord footer_style() {
  StyleRecord s = full_row();
  s.set_padding(10, 8);
  s.column_gap = 8;
  s.border_top = {1.0, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord footer_group_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 8;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord hint_chip_style() {
  // Takes over the chip's colours and then narrows its padding from 6 and 2 to 4 and 1, so the
  // order of the two calls matters.
  StyleRecord s = chip(T::TextSecondary);
  s.set_padding(4, 1);
  return s;
}

theme::StyleRecord hint_label_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.margin.left = 4;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord trigger_style() {
  StyleRecord s;
  // 420 while the bar has room; a narrow window takes it down to where the magnifier, a few
  // letters of the prompt and the shortcut still read.
  s.width = Length::px(kTriggerWidth);
  s.min_width = Length::px(kTriggerLeastWidth);
  // Allows the bar to narrow the trigger from its full width; the least width above is where that
  // ends.
  s.flex_shrink = 1;
  s.height = Length::px(30);
  s.padding.left = 10;
  s.padding.right = 6;
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  s.background = theme::color(T::BgSurface);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 7;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

// Takes the spare width, which pushes the shortcut to the far edge, and is also the part that is
// cut when the trigger narrows, as the icon beside it has a fixed size.
theme::StyleRecord trigger_label_style() {
  StyleRecord s = theme::caption_tertiary_style();
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord trigger_icon_style() {
  StyleRecord s = square(14);
  s.color = theme::color(T::TextTertiary);
  return s;
}

}  // namespace vek::app::palette
