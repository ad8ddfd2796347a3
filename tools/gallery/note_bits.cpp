// A note's attachment chips and rows (a file, a web address, a long title), the error line
// under them, and the delete control closed and asking.
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/pages/notes/attachment_views.h"
#include "app/ui/pages/notes/delete_note_control.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace note_bits_sheet_parts {

std::vector<core::NoteAttachment> fixture() {
  using K = core::NoteAttachmentKind;
  // Two attachments without a title, a file and an address, then a file whose title is long enough
  // to strain a narrow chip or row.
  return {
      {core::AttachmentId("att-1"), K::File, "attachments/ue-1/q3-review.pdf", std::nullopt, {}},
      {core::AttachmentId("att-2"), K::Url, "https://ir.example.com/annual/2024?tab=pdf", std::nullopt, {}},
      {core::AttachmentId("att-3"),
       K::File,
       "attachments/ue-1/minutes.docx",
       std::string("Board minutes of the annual general meeting, with the full voting results"),
       {}},
  };
}

// Gives the content a set width to lay out in, which is what makes the same chips wrap at 300 px
// and not at 600.
toolkit::View* fixed_width(QWidget* view, double width) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(width);
  holder->set_layer(0, s);
  holder->add(view);
  return holder;
}

}  // namespace note_bits_sheet_parts
}  // namespace

void note_bits_sheet(toolkit::View& page) {
  using namespace note_bits_sheet_parts;
  // Runs in the page's scope, so the signals made below belong to the page and not to this call.
  page.scope().run([&] {
    // Both chip groups and the rows read this one signal, so they differ only in form and width.
    // The open handler does nothing, so a click on an attachment leads nowhere.
    const auto list = reactive::create_signal(fixture());
    const notes::OpenAttachment open = [](bool, const std::string&) {};

    auto* chips = section(QStringLiteral("Attachment chips"));
    auto* chip_states = flow(40, 16, app::theme::AlignItems::Start);
    chip_states->add(captioned(QStringLiteral("file, url, long title (600 px)"),
                               fixed_width(notes::attachment_chips(list, open), 600)));
    chip_states->add(
        captioned(QStringLiteral("wrapped (300 px)"), fixed_width(notes::attachment_chips(list, open), 300)));
    chips->add(chip_states);
    page.add(chips);

    auto* rows = section(QStringLiteral("Attachment rows"));
    auto* row_box = new toolkit::View(toolkit::Axis::Column);
    row_box->add(notes::attachment_rows(list, open));
    rows->add(captioned(QStringLiteral("file, url, long title (420 px)"), fixed_width(row_box, 420)));
    page.add(rows);

    auto* del = section(QStringLiteral("Delete control"));
    auto* states = flow(40, 16, app::theme::AlignItems::Center);
    // A callback that is present but does nothing: the control is drawn as usable, and confirming
    // deletes no note.
    const auto on_delete =
        std::make_shared<const std::function<void(const std::string&)>>([](const std::string&) {});
    states->add(
        captioned(QStringLiteral("closed"),
                  notes::delete_note_control(true, reactive::create_signal(false), "ue-1", on_delete)));
    // The signal holds whether the control is asking; starting it at true shows the question
    // without a click.
    states->add(
        captioned(QStringLiteral("confirming"),
                  notes::delete_note_control(true, reactive::create_signal(true), "ue-1", on_delete)));
    // Same as the confirming state but for the null callback, so the difference between the two
    // pictures comes from that alone.
    states->add(captioned(QStringLiteral("no callback (empty)"),
                          notes::delete_note_control(true, reactive::create_signal(true), "ue-1", nullptr)));
    del->add(states);
    page.add(del);
  });
}

}  // namespace vek::app::ui::gallery
