/*
 * Shows a note's attachments as wrapping chips or as stacked rows, both from one keyed list that
 * differs only in styles and direction. Clicking a name hands its kind and target to the caller's
 * open callback. Clicking the cross removes the attachment by id from the shared list, which the
 * view reads for its items.
 */
#include "app/ui/pages/notes/attachment_views.h"

#include <utility>

#include "app/logic/pages/notes/attachment_styles.h"
#include "app/logic/pages/notes/attachments.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::notes {

namespace {
namespace logic = app::notes;
using toolkit::EventFlow;

// The kind mark, the name that opens the attachment, and the "×" that removes it.
toolkit::View* attachment_view(const core::NoteAttachment& a, AttachmentList list, OpenAttachment open,
                               bool row) {
  auto* box =
      toolkit::box(toolkit::Axis::Row, row ? logic::attachment_row_style : logic::attachment_chip_style);
  box->add(row ? toolkit::label(logic::attachment_badge(a.kind), logic::attachment_row_badge_style)
               : toolkit::label(logic::attachment_glyph(a.kind), logic::attachment_chip_glyph_style));

  auto* name = toolkit::label(logic::attachment_display_name(a),
                              row ? logic::attachment_row_name_style : logic::attachment_chip_name_style);
  // The callback may be empty; a click then opens nothing but is still stopped here.
  name->set_on_click(
      [open = std::move(open), is_file = a.kind == core::NoteAttachmentKind::File, target = a.target] {
        if (open) open(is_file, target);
        return EventFlow::Stop;
      });
  box->add(name);

  auto* remove = toolkit::label("\u00d7", logic::attachment_remove_style);
  // Removal goes by id, not position, so it stays right after other attachments have come or gone.
  remove->set_on_click([list = std::move(list), id = a.id] {
    logic::remove_attachment(list, id);
    return EventFlow::Stop;
  });
  box->add(remove);
  return box;
}

toolkit::View* attachment_list(AttachmentList list, OpenAttachment open, bool rows) {
  auto* host = toolkit::box(rows ? toolkit::Axis::Column : toolkit::Axis::Flow,
                            rows ? logic::attachment_rows_style : logic::attachment_chips_style);
  // If the list can't be read, try_get gives nothing and the view shows no attachments. The id is
  // the key that ties an attachment to its widget.
  toolkit::keyed_list<core::NoteAttachment, std::string>(
      host, [list] { return list.try_get().value_or(std::vector<core::NoteAttachment>()); },
      [](const core::NoteAttachment& a) { return a.id.str(); },
      [list, open, rows](const core::NoteAttachment& a) -> QWidget* {
        // Passes copies, because attachment_view moves both into its handlers and this builder
        // runs once for each new item.
        return attachment_view(a, list, open, rows);
      });
  return host;
}
}  // namespace

toolkit::View* attachment_chips(AttachmentList list, OpenAttachment open) {
  return attachment_list(std::move(list), std::move(open), false);
}

toolkit::View* attachment_rows(AttachmentList list, OpenAttachment open) {
  return attachment_list(std::move(list), std::move(open), true);
}

}  // namespace vek::app::ui::notes
