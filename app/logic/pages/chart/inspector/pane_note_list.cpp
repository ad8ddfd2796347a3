/*
 * Matches the notes against the subjects of one pane, sorts the hits and holds them in signals.
 * install_pane_note_effects fills both signals and then chains two effects: workspace and pane
 * give the subjects, and the subjects with notes, tags and the Show all flag give the rows. Each
 * effect compares before it writes, so an unchanged result stops the chain. Revealing a note is a
 * separate path that centres the current range on the note's date and hands it to the setter.
 */
#include "app/logic/pages/chart/inspector/pane_note_list.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/inspector/events_panel.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/logic/window/tags/picker_styles.h"

namespace vek::app::inspector {

namespace {
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

void set_gaps(StyleRecord& s, double g) {
  s.row_gap = g;
  s.column_gap = g;
}

// Newest first; equal dates by id descending (a longer id first on a shared prefix, which
// is what a byte-wise descending order gives).
bool listed_before(const PaneNoteRow& a, const PaneNoteRow& b) {
  if (a.note.event_date != b.note.event_date) return a.note.event_date > b.note.event_date;
  // The comparison has to stay strict: std::stable_sort needs false for two equal rows, so >=
  // would be undefined behaviour.
  return a.note.id.str() > b.note.id.str();
}

// The day `days` away, held at the calendar's ends.
core::Date shift_days(core::Date d, int64_t days) {
  using std::chrono::sys_days;
  const sys_days lo = sys_days(
      core::Date(std::chrono::year(core::kFirstTimeYear), std::chrono::January, std::chrono::day(1)));
  const sys_days hi = sys_days(
      core::Date(std::chrono::year(core::kLastTimeYear), std::chrono::December, std::chrono::day(31)));
  const int64_t base = sys_days(d).time_since_epoch().count();
  // Works on day counts, so month lengths and leap years need no handling: 28 February 2024 plus 2
  // gives 1 March. A target past either end becomes the first or last day of the calendar.
  const int64_t target =
      std::clamp<int64_t>(base + days, lo.time_since_epoch().count(), hi.time_since_epoch().count());
  return core::Date(sys_days(std::chrono::days(target)));
}

StyleRecord text_button(T text, std::optional<T> fill) {
  StyleRecord s = theme::small_tertiary_text_style();
  s.color = theme::color(text);
  s.set_padding(6, 2);
  s.radius = 3;
  s.cursor = theme::Cursor::Pointer;
  if (fill) s.background = theme::color(*fill);
  return s;
}
}  // namespace

std::vector<core::PaneSubject> pane_subjects_at(const std::optional<core::ChartWorkspace>& workspace,
                                                size_t pane) {
  // Workspace and pane arrive from separate signals, so the index can be past the end and is
  // checked before use.
  if (!workspace || pane >= workspace->panes.size()) return {};
  return workspace->panes[pane].symbols;
}

std::vector<PaneNoteRow> pane_note_rows(std::span<const core::UserEvent> notes,
                                        const std::vector<core::PaneSubject>& subjects,
                                        const state::SymbolTagMap& symbol_tags, bool show_all) {
  // Only the pane's tickers' memberships are needed for the pass.
  std::map<core::SecurityId, std::vector<core::TagId>> tags_of;
  // A null map, an unknown ticker or a null tag list leaves the ticker without an entry, so it
  // brings no memberships into the match.
  if (symbol_tags)
    for (const core::PaneSubject& s : subjects) {
      if (s.kind != core::PaneSubject::Kind::Ticker) continue;
      const core::SecurityId id(s.text);
      if (const auto it = symbol_tags->find(id); it != symbol_tags->end() && it->second)
        tags_of.emplace(id, *it->second);
    }
  std::vector<core::NoteLinkTarget> targets;
  targets.reserve(subjects.size());
  for (const core::PaneSubject& s : subjects) targets.push_back(subject_link(s));

  std::vector<PaneNoteRow> rows;
  for (const core::UserEvent& note : notes) {
    std::optional<core::NoteLinkTarget> match;
    // Stops at the first subject that matches, so subject order decides which link is kept: with
    // AAPL before MSFT, a note linked to both keeps the match found for AAPL. When no subject
    // matches, match stays empty.
    for (const core::NoteLinkTarget& t : targets)
      if ((match = note.links_to(t, tags_of))) break;
    if (match || show_all) rows.push_back({note, std::move(match)});
  }
  // Rows equal in date and id keep the order of the notes, so the same input gives the same list
  // and the effect's equality test holds.
  std::stable_sort(rows.begin(), rows.end(), listed_before);
  return rows;
}

std::optional<std::string> via_label(const PaneNoteRow& row, std::span<const core::Tag> tags) {
  if (!row.match) return std::nullopt;
  // The pointer is null for a link of another kind, so a note tied straight to a ticker gets no
  // caption.
  const auto* tag = row.match->as<core::NoteLinkTarget::Tag>();
  if (!tag) return std::nullopt;
  const auto found =
      std::find_if(tags.begin(), tags.end(), [&](const core::Tag& t) { return t.id == tag->id; });
  if (found == tags.end()) return std::nullopt;
  return "via #" + found->name;
}

std::string_view notes_empty_text(bool has_rows, bool show_all) {
  // With Show all on, no rows means no notes at all; with it off, notes may exist that miss this
  // pane, hence the hint.
  if (has_rows) return "";
  return show_all ? "No notes yet." : "No notes on this pane. Try Show all, or add one above.";
}

core::TimeRange reveal_range(const core::TimeRange& current, core::Date today, core::Date note_date) {
  const date_range_inputs::Bounds b = date_range_inputs::effective_bounds(current, today);
  // An end before the start counts as a span of 0, which puts both ends on the note's date. With a
  // span of 31 days, before is 15 and the rest 16, so a note of 20 May gives 5 May to 5 June. Near
  // the calendar's ends shift_days cuts one side and the range comes out shorter.
  const int64_t span =
      std::max<int64_t>(0, (std::chrono::sys_days(b.end) - std::chrono::sys_days(b.start)).count());
  const int64_t before = span / 2;
  core::TimeRange r;
  r.kind = core::TimeRange::Kind::Custom;
  r.from = shift_days(note_date, -before);
  r.to = shift_days(note_date, span - before);
  return r;
}

void reveal_on_chart(reactive::Signal<RangeSetter> setter, reactive::Signal<core::TimeRange> range,
                     core::Date note_date, core::Date today) {
  if (!setter.is_alive() || !range.is_alive()) return;
  // The copied shared_ptr keeps the function alive through the call even if the call replaces the
  // signal's value. Both the pointer and the function inside can be empty.
  const RangeSetter apply = setter.get_untracked();
  if (!apply || !*apply) return;
  (*apply)(reveal_range(range.get_untracked(), today, note_date));
}

PaneNoteSignals install_pane_note_effects(const PaneNoteInputs& in) {
  using reactive::create_signal;
  PaneNoteSignals out;
  // Subjects come before the rows, which read them, and both before the effects, so a caller finds
  // filled signals at its first read.
  out.subjects = create_signal(pane_subjects_at(in.workspace.get_untracked(), in.pane.get_untracked()));
  out.rows = create_signal(in.notes.with_untracked([&](const auto& notes) {
    return pane_note_rows(notes, out.subjects.get_untracked(), in.symbol_tags.get_untracked(),
                          in.show_all.get_untracked());
  }));
  reactive::create_effect([in, subjects = out.subjects] {
    const size_t pane = in.pane.get();
    auto next = in.workspace.with([&](const auto& ws) { return pane_subjects_at(ws, pane); });
    // Read untracked so the effect doesn't depend on the signal it writes. A workspace change that
    // leaves the subjects equal stops here, and the rows aren't matched again.
    if (!(subjects.get_untracked() == next)) subjects.set(std::move(next));
  });
  reactive::create_effect([in, subjects = out.subjects, rows = out.rows] {
    const auto subs = subjects.get();
    const auto tags = in.symbol_tags.get();
    const bool all = in.show_all.get();
    auto next = in.notes.with([&](const auto& notes) { return pane_note_rows(notes, subs, tags, all); });
    if (!(rows.get_untracked() == next)) rows.set(std::move(next));
  });
  return out;
}

theme::StyleRecord notes_header_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  set_gaps(s, 6);
  s.margin.top = 8;
  s.padding.left = 4;
  s.padding.right = 4;
  s.padding.bottom = 4;
  return s;
}

theme::StyleRecord notes_caption_style() {
  theme::StyleRecord s = theme::small_secondary_text_style();
  s.font_weight = theme::current().fonts.weight_emphasis;
  s.flex_grow = 1;
  return s;
}

theme::StyleRecord notes_empty_style(bool has_rows) {
  theme::StyleRecord s = theme::small_secondary_text_style();
  s.set_padding(4, 6);
  s.min_width = theme::Length::px(0);
  s.text_overflow = theme::TextOverflow::Wrap;
  if (has_rows) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord note_list_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  set_gaps(s, 1);
  return s;
}

theme::StyleRecord note_row_style(bool selected) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  set_gaps(s, 6);
  s.padding.left = 4;
  s.padding.right = 4;
  s.padding.top = 5;
  s.padding.bottom = 5;
  s.radius = 4;
  // A selected row gets no hover layer, so its background stays the same under the pointer.
  if (selected)
    s.background = theme::color(T::BgSelected);
  else
    s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

theme::StyleRecord note_main_area_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.align_items = AlignItems::Center;
  set_gaps(s, 6);
  s.cursor = theme::Cursor::Pointer;
  return s;
}

theme::StyleRecord note_title_style() {
  StyleRecord s = theme::caption_fill_text_style();
  s.min_width = Length::px(40);
  return s;
}

theme::StyleRecord note_via_style() { return shrinking_text(theme::small_secondary_text_style()); }

// Takes the same flag as note_confirm_style and hides on the opposite value, so one flag shows
// exactly one of the two groups.
theme::StyleRecord note_actions_style(bool confirming) {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  set_gaps(s, 2);
  s.flex_shrink = 0;
  if (confirming) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord note_confirm_style(bool confirming) {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  set_gaps(s, 6);
  s.flex_shrink = 0;
  if (!confirming) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord note_dot_style(const std::optional<std::string>& color) {
  return tags::label_dot_style(charts::event_pins::resolve_pin_color(charts::current_look(), color));
}

theme::StyleRecord note_question_style() {
  StyleRecord s = theme::small_tertiary_text_style();
  s.color = theme::color(T::TextNegative);
  return s;
}

theme::StyleRecord note_delete_button_style() { return text_button(T::TextInverse, T::TextNegative); }

theme::StyleRecord note_cancel_button_style() {
  StyleRecord s = text_button(T::TextSecondary, std::nullopt);
  s.set_border(1, theme::color(T::BorderDefault));
  return s;
}

}  // namespace vek::app::inspector
