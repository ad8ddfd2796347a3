#include "app/logic/pages/notes/list/note_row_texts.h"

#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/kit/notes/note_text.h"
#include "app/logic/pages/notes/reading.h"

namespace vek::app::notes {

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
  if (links.size() > kRowLinkChips) t.chips.push_back("+" + std::to_string(links.size() - kRowLinkChips));
  if (!note.attachments.empty()) t.attached = std::to_string(note.attachments.size()) + " attached";
  t.provenance = provenance_line(origin);
  if (note.color) t.dot = core::TagColor::parse(*note.color);
  return t;
}

}  // namespace vek::app::notes
