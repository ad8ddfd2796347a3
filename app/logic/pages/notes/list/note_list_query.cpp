/*
 * Turns the full set of notes into what the list displays. visible_notes filters and sorts, and
 * date_group_label walks that sorted result once, opening a heading whenever it changes. The
 * grouping relies on the sort: with notes in another order the same heading could appear twice.
 * The remaining functions find the selection, give rows their keys and supply the list's fixed
 * wording.
 */
#include "app/logic/pages/notes/list/note_list_query.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

#include "app/logic/kit/notes/link_labels.h"

namespace vek::app::notes {

namespace {
constexpr std::array<std::string_view, 12> kMonths{"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                                   "MAY",       "JUNE",     "JULY",     "AUGUST",
                                                   "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};

// Spaces and the control characters from tab to carriage return count as blank, and so does an
// empty text, because all_of holds for an empty range.
bool blank_query(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}
}  // namespace

bool link_filter_matches(const core::UserEvent& note, std::span<const core::NoteLinkTarget> filters) {
  // Filters widen each other: a note linked to one of three filters passes.
  if (filters.empty()) return true;
  for (const core::NoteLinkTarget& link : note.effective_links())
    if (std::find(filters.begin(), filters.end(), link) != filters.end()) return true;
  return false;
}

std::vector<core::UserEvent> visible_notes(std::span<const core::UserEvent> notes,
                                           std::span<const core::NoteLinkTarget> filters,
                                           std::string_view query) {
  std::vector<core::UserEvent> out = filter_notes(notes, query);
  if (!filters.empty())
    std::erase_if(out, [&](const core::UserEvent& n) { return !link_filter_matches(n, filters); });
  // By the date the row shows, so the headings over the rows follow it too.
  std::stable_sort(out.begin(), out.end(), [](const core::UserEvent& a, const core::UserEvent& b) {
    if (a.event_date != b.event_date) return a.event_date > b.event_date;
    if (a.updated_at != b.updated_at) return a.updated_at > b.updated_at;
    // The id settles full ties, so the order does not depend on the order of the input.
    return a.id.str() > b.id.str();
  });
  return out;
}

std::optional<size_t> index_of(std::span<const core::UserEvent> visible,
                               const std::optional<core::UserEventId>& selected) {
  if (!selected) return std::nullopt;
  for (size_t i = 0; i < visible.size(); ++i)
    if (visible[i].id.str() == selected->str()) return i;
  return std::nullopt;
}

std::string date_heading(core::Date date, core::Date today) {
  // Whole calendar days, negative for a date ahead. With today 10 March 2024, 3 March is 7 days
  // back and gives "LAST WEEK", 2 March gives "MARCH", and 31 December gives "DECEMBER 2023".
  const auto days = (std::chrono::sys_days(today) - std::chrono::sys_days(date)).count();
  if (days == 0) return "TODAY";
  if (days == 1) return "YESTERDAY";
  // A note dated ahead (a call, a reminder) is headed by its month like any other.
  if (days > 1 && days <= 7) return "LAST WEEK";
  // The index is unchecked, so the month must lie in 1 to 12.
  std::string label(kMonths[static_cast<unsigned>(date.month()) - 1]);
  if (date.year() != today.year()) label += " " + std::to_string(static_cast<int>(date.year()));
  return label;
}

std::vector<NoteListItem> date_group_label(std::span<const core::UserEvent> visible, core::Date today) {
  std::vector<NoteListItem> out;
  out.reserve(visible.size() + 8);
  std::optional<NoteListHeader> previous;
  for (const core::UserEvent& note : visible) {
    NoteListHeader header{date_heading(note.event_date, today), note.event_date > today};
    if (!previous || header != *previous) {
      // Copied before the move below empties the label that the next note is compared with.
      previous = header;
      out.emplace_back(std::move(header));
    }
    out.emplace_back(note);
  }
  return out;
}

std::string list_row_key(const NoteListItem& item) {
  // The prefixes keep headings and notes apart, and keep "MARCH" ahead of today distinct from
  // "MARCH" behind it when both are listed.
  if (const auto* h = std::get_if<NoteListHeader>(&item)) return (h->ahead ? "h+:" : "h:") + h->label;
  return "n:" + std::get<core::UserEvent>(item).id.str();
}

std::string_view empty_state_text(size_t visible_count, std::string_view query, size_t filter_count) {
  if (visible_count > 0) return "";
  // A query of spaces alone does not count as a search here, so an empty list then gets the "No
  // notes yet" text.
  if (!blank_query(query) || filter_count > 0) return "No notes match that search.";
  return "No notes yet. Create one with + New.";
}

std::string filter_button_label(size_t filter_count) {
  if (filter_count == 0) return "+ Filter";
  return "+ Filter · " + std::to_string(filter_count);
}

}  // namespace vek::app::notes
