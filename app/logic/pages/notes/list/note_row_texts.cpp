/*
 * Prepares the strings of a note's row and decides how many link chips fit in it. note_row_texts
 * caps the chips at kRowLinkChips and counts the rest in `more`; fit_row_chips adds that count to
 * the chips it folds for lack of room.
 */
#include "app/logic/pages/notes/list/note_row_texts.h"

#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/kit/notes/note_text.h"
#include "app/logic/pages/notes/reading.h"

namespace vek::app::notes {

RowChipFit fit_row_chips(std::span<const double> chips, size_t more, double trailing, double room, double gap,
                         const std::function<double(size_t)>& overflow) {
  // Without a positive width, NaN included, nothing can be measured, so all chips stay.
  if (!(room > 0)) return {chips.size(), more};
  // Drops chips from the end until the row fits. Chips 40, 50 and 30 with gap 4, room 110 and an
  // overflow chip of 20 need 128, then 118, then 64, giving one shown and two folded. Zero shown
  // always returns, so the counter cannot wrap.
  for (size_t shown = chips.size();; --shown) {
    const size_t folded = chips.size() - shown + more;
    double width = trailing;
    size_t items = trailing > 0 ? 1 : 0;
    for (size_t i = 0; i < shown; ++i, ++items) width += chips[i];
    if (folded > 0) {
      width += overflow ? overflow(folded) : 0;
      ++items;
    }
    if (items > 1) width += gap * static_cast<double>(items - 1);
    if (width <= room || shown == 0) return {shown, folded};
  }
}

std::string folded_chip_text(size_t folded) { return "+" + std::to_string(folded); }

NoteRowTexts note_row_texts(const core::UserEvent& note, std::span<const core::Tag> tags,
                            std::span<const IdName> accounts,
                            const std::optional<data::repo::AgentNoteOrigin>& origin) {
  NoteRowTexts t;
  t.title = note.title;
  t.date = charts::event_pins::date_span_label(note.event_date, note.end_date);
  t.preview = body_preview_line(note.body);
  const std::vector<core::NoteLinkTarget> links = note.effective_links();
  for (size_t i = 0; i < links.size() && i < kRowLinkChips; ++i)
    t.chips.push_back(link_label(links[i], tags, accounts));
  t.more = links.size() > kRowLinkChips ? links.size() - kRowLinkChips : 0;
  if (!note.attachments.empty()) t.attached = std::to_string(note.attachments.size()) + " attached";
  t.provenance = provenance_line(origin);
  if (note.color) t.dot = core::TagColor::parse(*note.color);
  return t;
}

}  // namespace vek::app::notes
