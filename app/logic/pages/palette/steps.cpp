/*
 * Turns the open step of a flow and the typed query into the rows the palette shows. step_entries
 * picks a helper by the step's kind; the helper filters candidates from the borrowed StepContext,
 * wraps each as a Choice row that carries the StepValue it stands for, and passes the rows through
 * finish_entries. Kinds with nothing to choose from answer with a single message row instead. No
 * state is kept between calls, so the result follows from the step, the query and the context
 * alone. Several tables are read by enum value or variant position, which makes their order part
 * of the behaviour.
 */
#include "app/logic/pages/palette/steps.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "app/logic/kit/notes/link_labels.h"
#include "core/datetime.h"
#include "core/unicode.h"

namespace vek::app::palette {

namespace {
using V = StepValue;
using K = StepKind;

PaletteRow choice(std::string label, StepValue value) {
  return row::Choice{std::move(label), std::move(value), 0};
}

// The score itself is dropped and only its presence counts, so lists filtered this way keep their
// candidate order instead of being ranked.
bool matches(std::string_view label, std::string_view query) {
  return score_entry(label, "", query).has_value();
}

PaletteResults message(std::string text) {
  PaletteResults out;
  out.rows.push_back(row::Message{std::move(text)});
  return out;
}

// Serves both the pick-an-indicator step, which lists it in this order, and indicator_text, which
// looks up the abbreviation by kind.
constexpr std::array<IndicatorChoice, 12> kIndicators{{
    {core::IndicatorKind::Sma, "SMA", "Simple Moving Average"},
    {core::IndicatorKind::Ema, "EMA", "Exponential Moving Average"},
    {core::IndicatorKind::Wma, "WMA", "Weighted Moving Average"},
    {core::IndicatorKind::Vwap, "VWAP", "Volume Weighted Average Price"},
    {core::IndicatorKind::Rsi, "RSI", "Relative Strength Index"},
    {core::IndicatorKind::Macd, "MACD", "Moving Average Convergence Divergence"},
    {core::IndicatorKind::BollingerBands, "BB", "Bollinger Bands"},
    {core::IndicatorKind::Atr, "ATR", "Average True Range"},
    {core::IndicatorKind::VolumeMa, "VOL MA", "Volume Moving Average"},
    {core::IndicatorKind::Obv, "OBV", "On-Balance Volume"},
    {core::IndicatorKind::Drawdown, "DD", "Drawdown"},
    {core::IndicatorKind::RollingCorrelation, "CORR", "Rolling Correlation"},
}};

// Read by the numeric value of core::Drawing::Kind in drawing_key, so the order must follow that
// enum; moving an entry would relabel drawings.
constexpr std::array<std::string_view, 8> kDrawingKeys = {
    "trendline", "horizontal", "vertical", "rect", "parallel_channel", "fib", "text", "measurement"};

struct ToolRow {
  std::string_view label;
  core::keymap::DrawTool tool;
};
constexpr std::array<ToolRow, 8> kTools{{
    {"Trend Line", core::keymap::DrawTool::TrendLine},
    {"Horizontal Line", core::keymap::DrawTool::Horizontal},
    {"Vertical Line", core::keymap::DrawTool::Vertical},
    {"Rectangle", core::keymap::DrawTool::Rect},
    {"Parallel Channel", core::keymap::DrawTool::ParallelChannel},
    {"Fibonacci", core::keymap::DrawTool::Fib},
    {"Text", core::keymap::DrawTool::Text},
    {"Measurement", core::keymap::DrawTool::Measurement},
}};

// The position in this table is the value carried by V::IndicatorAction, and entry 0 is the one
// offered on a pane without indicators. Reordering changes what a chosen row means. kObjectActions
// below follows the same rule for V::ObjectAction and drawings.
constexpr std::array<std::string_view, 3> kIndicatorActions = {
    "Add Indicator\u2026", "Configure Pane Indicator\u2026", "Remove Pane Indicator\u2026"};
constexpr std::array<std::string_view, 2> kObjectActions = {"Use Drawing Tool\u2026", "Remove Drawing\u2026"};

// The result points into the caller's span and lives no longer than that; null when no note has
// the id.
const core::UserEvent* find_note(std::span<const core::UserEvent> notes, const core::UserEventId& id) {
  for (const core::UserEvent& n : notes)
    if (n.id == id) return &n;
  return nullptr;
}

// Looks at the first chosen value alone, so a flow that needs its note here must pick the note
// before anything else. Null when nothing was chosen yet, when the first value is not a note, or
// when that note is no longer among the context's notes.
const core::UserEvent* first_note(const PaletteStep& step, const StepContext& ctx) {
  if (step.choices.empty()) return nullptr;
  const auto* note = std::get_if<V::Note>(&step.choices.front().v);
  return note ? find_note(ctx.notes, note->id) : nullptr;
}

PaletteResults pick_tag(const K::PickTag& kind, std::string_view query, const StepContext& ctx) {
  std::unordered_set<core::TagId> set;
  // Mode All does not filter by membership, so the lookup is skipped and the set stays empty. It
  // also stays empty for a security without an entry in the map: Without then lists all candidate
  // tags and With lists none.
  if (kind.mode != K::PickTag::Mode::All && ctx.tags_of_security && !ctx.tags_of_security->empty())
    if (auto it = ctx.tags_of_security->find(kind.security); it != ctx.tags_of_security->end())
      set.insert(it->second.begin(), it->second.end());
  const std::vector<core::Tag> tags(ctx.tags.begin(), ctx.tags.end());
  const auto candidates = tags::match_tag_text(tags, query, set);
  return finish_entries(tag_items(candidates, kind.mode, set, kind.allow_new));
}

// Lists the window's securities that match the query, then, if the kind asks for them, the search
// hits. A symbol appears once whatever its case, and the window's entry wins over a hit.
PaletteResults pick_security(const K::PickSecurity& kind, std::string_view query, const StepContext& ctx) {
  std::vector<PaletteRow> rows;
  std::set<std::string> seen;
  for (const StepSecurity& s : ctx.securities) {
    // The symbol is marked as seen before it is matched, so a window security that fails the query
    // still keeps out a search hit of the same symbol. The upper-cased form is the key: "abc" and
    // "ABC" count as one.
    if (s.symbol.empty() || !seen.insert(core::unicode::ascii_upper(s.symbol)).second) continue;
    if (score_entry(s.symbol, s.name, query))
      rows.push_back(choice(s.symbol + " \u2014 " + s.name, V{V::Security{s.id, s.symbol}}));
  }
  if (kind.include_search_results)
    for (const SymbolRow& hit : ctx.search_hits) {
      // Hits are not scored against the query again; an empty symbol or one already seen is the
      // sole reason to drop one here.
      if (hit.symbol.empty() || !seen.insert(core::unicode::ascii_upper(hit.symbol)).second) continue;
      rows.push_back(choice(hit.symbol + " \u2014 " + hit.name, V{V::Security{hit.security_id, hit.symbol}}));
    }
  return finish_entries(std::move(rows));
}

PaletteResults pick_note(std::string_view query, const StepContext& ctx) {
  std::vector<PaletteRow> rows;
  // The filter hands back its own copies of the notes, so the title can be moved out of them
  // without touching the context; the id is a separate field and still intact.
  for (core::UserEvent& n : notes::filter_notes(ctx.notes, query))
    rows.push_back(choice(std::move(n.title), V{V::Note{n.id}}));
  return finish_entries(std::move(rows));
}

// Offers tags and securities as link targets. The links the note already has are passed to the
// matcher along with the candidates; if the note cannot be found, that list is empty.
PaletteResults pick_link_target(const PaletteStep& step, std::string_view query, const StepContext& ctx) {
  std::vector<core::NoteLink> existing;
  if (const core::UserEvent* note = first_note(step, ctx)) existing = note->effective_links();
  // (id, name) of each symbol once, the window's securities before the search's hits.
  std::vector<notes::IdName> pairs;
  std::set<std::string> seen;
  for (const StepSecurity& s : ctx.securities)
    if (!s.symbol.empty() && seen.insert(core::unicode::ascii_upper(s.symbol)).second)
      pairs.emplace_back(s.id, s.name);
  // A hit without a security id goes by its upper-cased symbol, so "abc" gets the id "ABC".
  for (const SymbolRow& hit : ctx.search_hits)
    if (!hit.symbol.empty() && seen.insert(core::unicode::ascii_upper(hit.symbol)).second)
      pairs.emplace_back(hit.security_id.value_or(core::unicode::ascii_upper(hit.symbol)), hit.name);
  std::vector<PaletteRow> rows;
  for (notes::LinkCandidate& c : notes::match_link_candidates(query, ctx.tags, {}, pairs, existing)) {
    // The target's type must be read before the next statement moves the target into the row's
    // value.
    std::string label = c.target.is<core::NoteLink::Tag>() ? "#" + c.label : std::move(c.label);
    rows.push_back(choice(std::move(label), V{V::LinkTarget{std::move(c.target)}}));
  }
  return finish_entries(std::move(rows));
}

// The offered date is listed whatever the query says. A second row appears when the query parses
// as a different date: with 5 March offered, typing 5 March gives one row and typing 6 March gives
// two.
PaletteResults pick_date(const K::PickDate& kind, std::string_view query) {
  std::vector<PaletteRow> rows;
  rows.push_back(choice("Use " + catalog::note_date_text(kind.offered), V{V::Date{kind.offered}}));
  if (auto typed = core::parse_date(query); typed.ok() && typed.value() != kind.offered)
    rows.push_back(choice("Use " + catalog::note_date_text(typed.value()), V{V::Date{typed.value()}}));
  return finish_entries(std::move(rows));
}

// Answers with a message and no Choice row, so the typed text itself is the value. Empty text
// returns before the validator, which therefore sees non-empty text here, together with the
// earlier choices and the tags for its checks.
PaletteResults enter_text(const K::EnterText& kind, const PaletteStep& step, std::string_view query,
                          const StepContext& ctx) {
  if (query.empty()) return message("Type a name, then press Enter.");
  if (kind.validator)
    if (auto refusal = kind.validator(query, TextCheck{step.choices, ctx.tags})) return message(*refusal);
  return message("Press Enter to use \u201c" + std::string(query) + "\u201d.");
}

PaletteResults choose_action(const K::ChooseAction& kind, std::string_view query, const StepContext& ctx) {
  const bool objects = kind.set == K::ChooseAction::Set::Object;
  const bool more = objects ? !ctx.pane_drawings.empty() : !ctx.pane_indicators.empty();
  // The two tables differ in length and thus in type; naming the span on one side gives the
  // conditional a common type.
  const std::span<const std::string_view> labels =
      objects ? std::span<const std::string_view>(kObjectActions) : kIndicatorActions;
  std::vector<PaletteRow> rows;
  for (uint8_t a = 0; a < labels.size(); ++a) {
    // Entry 0 adds something and is open to an empty pane, while the later entries act on what the
    // pane already has. Stopping here leaves them out when there is nothing to act on.
    if (a > 0 && !more) break;
    if (!matches(labels[a], query)) continue;
    rows.push_back(
        choice(std::string(labels[a]), objects ? V{V::ObjectAction{a}} : V{V::IndicatorAction{a}}));
  }
  return finish_entries(std::move(rows));
}

// Takes no query, so typing does not hide either answer. Cancel comes first, and a note that
// cannot be found still gets a Delete row, without its title.
PaletteResults confirm_delete(const PaletteStep& step, const StepContext& ctx) {
  std::vector<PaletteRow> rows;
  rows.push_back(choice("Cancel", V{V::Confirm{false}}));
  const core::UserEvent* note = first_note(step, ctx);
  rows.push_back(
      choice(note ? "Delete \u201c" + note->title + "\u201d" : std::string("Delete"), V{V::Confirm{true}}));
  return finish_entries(std::move(rows));
}
}  // namespace

// The variant's index selects the title, with no bounds check. The titles must stay in the order
// of StepKind's alternatives, and a new alternative needs its title at the same position.
std::string_view step_title(const StepKind& kind) {
  static constexpr std::string_view kTitles[] = {"Pick a tag",
                                                 "Pick a security",
                                                 "Pick a note",
                                                 "Pick an indicator",
                                                 "Pick a pane indicator",
                                                 "Pick a drawing tool",
                                                 "Pick a drawing",
                                                 "Pick an event category",
                                                 "Pick a link target",
                                                 "Pick a color",
                                                 "Pick a date",
                                                 "Enter text",
                                                 "Choose an action",
                                                 "Confirm delete",
                                                 "Choose a mode",
                                                 "Choose an action",
                                                 "Pick a workspace",
                                                 "Choose"};
  return kTitles[kind.v.index()];
}

std::string step_prompt(const StepKind& kind) {
  if (std::holds_alternative<StepKind::EnterText>(kind.v)) return "Type a name\u2026";
  if (const auto* tag = std::get_if<StepKind::PickTag>(&kind.v); tag && tag->allow_new)
    return "Search tags or type a new name\u2026";
  return std::string(step_title(kind)) + "\u2026";
}

// The parameter values are joined in the order the container yields them, without their keys: MACD
// with values yielded as 12, 26 and 9 reads "MACD (12, 26, 9)". No parameters means no
// parentheses, and a kind missing from the table reads "Indicator".
std::string indicator_text(const core::IndicatorInstance& instance) {
  std::string out = "Indicator";
  for (const IndicatorChoice& c : kIndicators)
    if (c.kind == instance.kind) out = std::string(c.abbreviation);
  if (instance.params.empty()) return out;
  out += " (";
  bool first = true;
  for (const auto& [key, value] : instance.params) {
    if (!first) out += ", ";
    out += value;
    first = false;
  }
  return out + ")";
}

std::string_view drawing_key(core::Drawing::Kind kind) { return kDrawingKeys[static_cast<size_t>(kind)]; }

std::vector<PaletteRow> event_category_items(const core::EventVisibility& events, std::string_view query) {
  static constexpr std::string_view kNames[] = {"Trade Markers", "Dividend Markers", "Earnings Badges",
                                                "Split Badges",  "My Notes",         "Filing Badges"};
  // Runs parallel to kNames, and the shared index becomes the V::EventCategory value, so both
  // arrays and whoever reads that value must agree on the order.
  const bool on[] = {events.trades, events.dividends, events.earnings,
                     events.splits, events.notes,     events.filings};
  std::vector<PaletteRow> out;
  for (uint8_t i = 0; i < 6; ++i) {
    // The state is part of the label and is matched with it, so the query can also hit "On" or
    // "Off".
    std::string label = std::string(kNames[i]) + " \u2014 " + (on[i] ? "On" : "Off");
    if (matches(label, query)) out.push_back(choice(std::move(label), V{V::EventCategory{i}}));
  }
  return out;
}

std::vector<PaletteRow> tag_color_items(std::span<const core::TagColor> colors, std::string_view query) {
  std::vector<PaletteRow> out;
  for (core::TagColor c : colors) {
    std::string label = core::unicode::capitalize_first(c.key());
    if (matches(label, query)) out.push_back(choice(std::move(label), V{V::Color{c}}));
  }
  return out;
}

// Two drawings of one kind read the same in the list; the id in the value is what tells them
// apart.
std::vector<PaletteRow> drawing_items(std::span<const core::Drawing> drawings, std::string_view query) {
  std::vector<PaletteRow> out;
  for (const core::Drawing& d : drawings) {
    std::string label = core::unicode::capitalize_first(drawing_key(d.kind));
    if (matches(label, query)) out.push_back(choice(std::move(label), V{V::Drawing{d.id}}));
  }
  return out;
}

std::vector<PaletteRow> drawing_tool_items(std::string_view query) {
  std::vector<PaletteRow> out;
  for (const ToolRow& t : kTools)
    if (matches(t.label, query)) out.push_back(choice(std::string(t.label), V{V::DrawingTool{t.tool}}));
  return out;
}

// With tags a and b and a set holding just a, All yields both, Without yields b and With yields a.
// A row for a new tag stays at the place the matcher gave it.
std::vector<PaletteRow> tag_items(std::span<const tags::TagPickerRow> candidates,
                                  StepKind::PickTag::Mode mode, const std::unordered_set<core::TagId>& set,
                                  bool allow_create) {
  using Mode = StepKind::PickTag::Mode;
  std::vector<PaletteRow> out;
  for (const tags::TagPickerRow& c : candidates) {
    if (const auto* fresh = std::get_if<tags::CreateTagRow>(&c)) {
      if (mode != Mode::With && allow_create)
        out.push_back(choice("Create tag \u201c" + fresh->name + "\u201d", V{V::NewTag{fresh->name}}));
      continue;
    }
    // The create row was handled above, so this is the existing tag; std::get would throw if the
    // variant held another alternative.
    const auto& tag = std::get<tags::ExistingTagRow>(c);
    const bool member = set.contains(tag.id);
    if ((mode == Mode::Without && member) || (mode == Mode::With && !member)) continue;
    out.push_back(choice("#" + tag.name, V{V::Tag{tag.id, tag.name}}));
  }
  return out;
}

// The kind is resolved at compile time for each alternative. One without its own branch still
// compiles and falls into the last one, which shows a message.
PaletteResults step_entries(const PaletteStep& step, std::string_view query, const StepContext& ctx) {
  return std::visit(
      [&]<class S>(const S& kind) -> PaletteResults {
        if constexpr (std::is_same_v<S, K::PickTag>) {
          return pick_tag(kind, query, ctx);
        } else if constexpr (std::is_same_v<S, K::PickSecurity>) {
          return pick_security(kind, query, ctx);
        } else if constexpr (std::is_same_v<S, K::PickNote>) {
          return pick_note(query, ctx);
        } else if constexpr (std::is_same_v<S, K::PickIndicator>) {
          std::vector<PaletteRow> rows;
          // The full name takes part in the scoring as keywords, so an indicator can be found by
          // its name as well as by its abbreviation.
          for (const IndicatorChoice& c : kIndicators)
            if (score_entry(c.abbreviation, c.full_name, query))
              rows.push_back(choice(std::string(c.abbreviation) + " \u2014 " + std::string(c.full_name),
                                    V{V::Indicator{c.kind}}));
          return finish_entries(std::move(rows));
        } else if constexpr (std::is_same_v<S, K::PickPaneIndicator>) {
          std::vector<PaletteRow> rows;
          // The value is the indicator's position in the pane, not the row's place in the filtered
          // list. It holds only while the pane's list is unchanged, unlike drawings, which carry
          // an id.
          for (size_t i = 0; i < ctx.pane_indicators.size(); ++i) {
            std::string label = indicator_text(ctx.pane_indicators[i]);
            if (matches(label, query)) rows.push_back(choice(std::move(label), V{V::PaneIndicator{i}}));
          }
          return finish_entries(std::move(rows));
        } else if constexpr (std::is_same_v<S, K::PickDrawingTool>) {
          return finish_entries(drawing_tool_items(query));
        } else if constexpr (std::is_same_v<S, K::PickDrawing>) {
          return finish_entries(drawing_items(ctx.pane_drawings, query));
        } else if constexpr (std::is_same_v<S, K::PickEventCategory>) {
          return finish_entries(event_category_items(ctx.pane_events, query));
        } else if constexpr (std::is_same_v<S, K::PickLinkTarget>) {
          return pick_link_target(step, query, ctx);
        } else if constexpr (std::is_same_v<S, K::PickColor>) {
          return finish_entries(tag_color_items(core::TagColor::all(), query));
        } else if constexpr (std::is_same_v<S, K::PickDate>) {
          return pick_date(kind, query);
        } else if constexpr (std::is_same_v<S, K::EnterText>) {
          return enter_text(kind, step, query, ctx);
        } else if constexpr (std::is_same_v<S, K::ChooseAction>) {
          return choose_action(kind, query, ctx);
        } else if constexpr (std::is_same_v<S, K::ConfirmDelete>) {
          return confirm_delete(step, ctx);
        } else {
          // ChooseMode, ChooseActionByName, PickWorkspace; a Computed kind never reaches here.
          return message(std::string(step_title(step.kind)) + " \u2014 not available yet.");
        }
      },
      step.kind.v);
}

}  // namespace vek::app::palette
