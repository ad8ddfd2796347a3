/*
 * Builds a note's read-only page as one scrolling column: header, meta line, provenance, chips, an
 * optional notice, body and attachments. The rest of the page is put together at once, while the
 * body goes through parse_body, which may deliver its blocks later from a worker. The body's box
 * is therefore added straight away to hold its place, and the text is put into it when the blocks
 * arrive. Editing starts from the header's button or from a double click on the body, both running
 * the same shared action.
 */
#include "app/ui/pages/notes/reading_view.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/notes/attachment_styles.h"
#include "app/logic/pages/notes/attachments.h"
#include "app/logic/pages/notes/note_handlers.h"
#include "app/logic/pages/notes/reading.h"
#include "app/logic/window/notes/name_table.h"
#include "app/ui/kit/components/markdown/renderer.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"

namespace vek::app::ui::notes {

namespace logic = app::notes;
using toolkit::EventFlow;

namespace {
namespace reading_view_parts {

// A double click anywhere on the watched widgets runs the action and goes no further.
class DoubleClick final : public QObject {
 public:
  DoubleClick(QWidget* owner, std::shared_ptr<const std::function<void()>> action)
      : QObject(owner), action_(std::move(action)) {}
  // Watching a widget twice does no harm: Qt keeps a single installation of a given filter on an
  // object, so the action still runs once per event.
  void watch(QWidget* w) { w->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return QObject::eventFilter(watched, event);
    // Both the pointer and the function inside it may be empty. The double click is used up either
    // way, so the watched widget never handles it itself.
    if (action_ && *action_) (*action_)();
    return true;
  }

 private:
  std::shared_ptr<const std::function<void()>> action_;
};

// `confirming` is made by the caller and handed to the delete control, so the state of its
// confirmation lives in the view's scope. The Edit button appears only when an action pointer is
// given; the function inside is checked at the click.
toolkit::View* header(const ReadingViewProps& p, reactive::Signal<bool> confirming) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::reading_header_style);
  row->add(
      toolkit::box(toolkit::Axis::Row, [color = p.note.color] { return logic::reading_dot_style(color); }));
  auto* title = toolkit::label(p.note.title, logic::reading_title_style);
  title->setObjectName(QStringLiteral("reading-title"));
  row->add(title);
  if (p.on_edit) {
    auto* edit = toolkit::label(logic::kEditLabel, logic::reading_edit_button_style);
    edit->setObjectName(QStringLiteral("reading-edit"));
    edit->set_on_click([on_edit = p.on_edit] {
      if (on_edit && *on_edit) (*on_edit)();
      return EventFlow::Stop;
    });
    row->add(edit);
  }
  row->add(delete_note_control(true, confirming, p.note.id.str(), p.on_delete));
  return row;
}

toolkit::View* chips(const ReadingViewProps& p) {
  auto* row = toolkit::box(toolkit::Axis::Flow, logic::reading_chip_row_style);
  row->setObjectName(QStringLiteral("reading-chips"));
  // Tags and account names are read while the row is being built and the labels are plain text, so
  // nothing in this row follows a later rename. Tags that cannot be read count as an empty list.
  const std::vector<core::Tag> tags = p.tags.try_get().value_or(std::vector<core::Tag>());
  const logic::NameTable accounts = logic::name_table(p.accounts);
  for (const std::string& text : logic::reading_chip_labels(p.note, tags, accounts))
    row->add(toolkit::label(text, logic::reading_chip_style));
  return row;
}

// Without attachments this gives a blank view, so the caller can add the result unconditionally.
// The click handlers copy the target and the kind because `p` does not outlive the building of the
// view. Any kind other than File is passed on as is_file = false.
toolkit::View* attachments(const ReadingViewProps& p) {
  if (p.note.attachments.empty()) return new toolkit::View;
  auto* column = toolkit::box(toolkit::Axis::Column, logic::reading_attachments_style);
  column->setObjectName(QStringLiteral("reading-attachments"));
  for (const core::NoteAttachment& a : p.note.attachments) {
    auto* row = toolkit::box(toolkit::Axis::Row, logic::reading_attachment_row_style);
    row->add(toolkit::label(logic::attachment_badge(a.kind), logic::attachment_row_badge_style));
    row->add(toolkit::label(logic::attachment_display_name(a), logic::attachment_row_name_style));
    row->set_on_click(
        [open = p.open_attachment, is_file = a.kind == core::NoteAttachmentKind::File, target = a.target] {
          if (open) open(is_file, target);
          return EventFlow::Stop;
        });
    column->add(row);
  }
  return column;
}

using Blocks = std::shared_ptr<const app::markdown::MdBlocks>;

// Below this a body is parsed and its first slice built within a frame: parsing at once
// spares the short note a blank body between two frames.
constexpr size_t kParsedAtOnceBytes = 4096;

// Parses a long body on a worker when there is one (the answer comes back through the
// window's mailbox, after the frame has shown), else at once.
void parse_body(std::string markdown, const state::Slot<void(state::OffThreadWork)>& run,
                std::function<void(Blocks)> show) {
  // The limit counts bytes, not characters, and is itself on the worker's side: 4095 bytes are
  // parsed here, 4096 are handed off when a runner exists. On the direct path `show` has already
  // run when this function returns.
  if (!run || !*run || markdown.size() < kParsedAtOnceBytes) {
    show(std::make_shared<const app::markdown::MdBlocks>(app::markdown::parse_markdown(markdown)));
    return;
  }
  (*run)([markdown = std::move(markdown), show = std::move(show)]() mutable -> std::function<void()> {
    // Only the parsing happens on the worker. `show` touches widgets, so it is merely carried
    // through and called by the returned function, back on the window's side. The blocks are
    // shared and const, so handing them over copies no parsed text.
    Blocks blocks = std::make_shared<const app::markdown::MdBlocks>(app::markdown::parse_markdown(markdown));
    return [show = std::move(show), blocks = std::move(blocks)]() mutable { show(std::move(blocks)); };
  });
}

}  // namespace reading_view_parts
}  // namespace

toolkit::View* reading_view(ReadingViewProps props) {
  namespace d = reading_view_parts;
  auto* root = toolkit::box(toolkit::Axis::Column, logic::reading_root_style);
  root->setObjectName(QStringLiteral("reading-view"));
  root->scope().run([&] {
    const reactive::Signal<bool> confirming = reactive::create_signal(false);
    auto* column = toolkit::box(toolkit::Axis::Column, [readable = props.readable_width] {
      // The readable width is the default: it applies both when no setting is given and when the
      // setting cannot be read.
      return logic::reading_column_style(readable ? readable->try_get().value_or(true) : true);
    });
    column->setObjectName(QStringLiteral("reading-column"));
    column->add(d::header(props, confirming));
    auto* meta = toolkit::label(logic::reading_meta_line(props.note), logic::reading_meta_style);
    meta->setObjectName(QStringLiteral("reading-meta"));
    column->add(meta);
    if (const auto line = logic::provenance_line(props.provenance)) {
      auto* provenance = toolkit::label(*line, logic::reading_provenance_style);
      provenance->setObjectName(QStringLiteral("reading-provenance"));
      column->add(provenance);
    } else {
      column->add(new toolkit::View);
    }
    column->add(d::chips(props));
    if (props.notice) {
      auto* notice = toolkit::label(*props.notice, logic::reading_notice_style);
      notice->setObjectName(QStringLiteral("reading-notice"));
      column->add(notice);
    }

    // One handler is shared by the whole text column. It owns a copy of the opener, so links keep
    // working after `props` is gone.
    const markdown::LinkHandler on_link = std::make_shared<const std::function<void(const std::string&)>>(
        [opener = props.opener](const std::string& destination) {
          logic::open_web_link(opener, destination);
        });
    auto* body = toolkit::box(toolkit::Axis::Column, logic::reading_body_style);
    body->setObjectName(QStringLiteral("reading-body"));
    // The filter belongs to the body's box, so it lives exactly as long as the box unless deleted
    // earlier. Watching the box as well lets a double click work on its empty area and before the
    // text has arrived.
    auto* double_click = new d::DoubleClick(body, props.on_edit);
    double_click->watch(body);
    d::parse_body(props.note.body.value_or(std::string()), props.run_off_thread,
                  [body = QPointer<toolkit::View>(body), double_click,
                   on_link](std::shared_ptr<const app::markdown::MdBlocks> blocks) {
                    // The view may have been closed while a long body was being parsed. This check
                    // also protects the raw `double_click` pointer, which dies with the body and
                    // must not be used before it.
                    if (!body) return;
                    // A worker's answer arrives after the outer scope run has ended, so the body's
                    // scope is entered again. The bindings made for the text then belong to the
                    // body and end with it.
                    body->scope().run([&] {
                      auto* text = new markdown::MarkdownColumn(
                          std::move(blocks), on_link, [double_click](QWidget* block) {
                            double_click->watch(block);
                            // Mouse events go to the innermost widget first, so a filter on the
                            // block alone could miss a double click on a child. findChildren
                            // searches all levels below the block, not just its direct children.
                            for (QWidget* w : block->findChildren<QWidget*>()) double_click->watch(w);
                          });
                      double_click->watch(text);
                      body->add(text);
                    });
                  });
    column->add(body);
    column->add(d::attachments(props));

    auto* centring = toolkit::box(toolkit::Axis::Row, logic::reading_centring_style);
    centring->add(column);
    QScrollArea* scroll = toolkit::transparent_scroll_area(centring);
    root->add(scroll);
  });
  return root;
}

}  // namespace vek::app::ui::notes
