// The note body editor: a note with the caret away from the markup, the caret on a bold
// word (its markers shown), an aligned table with the caret in a row, the compact box, the
// placeholder, and a 1200 px area with the readable width on and off.
#include <QString>
#include <string>

#include "app/logic/pages/notes/body_editor.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace markdown_editor_sheet_parts {

// There is no newline at the end, so an offset equal to the length puts the caret on the last
// line, which has no markup of its own.
constexpr const char* kNote =
    "# Quarterly review\n"
    "Margins held up; see [the annual report](https://ir.example/ar) and **gross margin**.\n"
    "## Actions\n"
    "- Trim on strength\n"
    "- Add below *cost* basis\n"
    "- [ ] Check the dividend date\n"
    "- [x] Read the `10-K`\n"
    "> Guidance unchanged.\n"
    "Last line, where the caret is";

// Cells differ in length within each column, so the alignment shows, and plain text stands on both
// sides of the table.
constexpr const char* kTable =
    "Holdings by weight:\n"
    "| Symbol | Weight | Note |\n"
    "|---|---|---|\n"
    "| ACME | 12.5% | core |\n"
    "| Globex | 8% | **trim** |\n"
    "| Initech | 3.25% | watch |\n"
    "After the table.";

// One paragraph without a newline: each line break in the picture comes from wrapping.
constexpr const char* kLong =
    "Readable lines stop well short of a wide window, so a long paragraph stays easy to follow: this "
    "one runs on about the company's margins, its cash, the dividend it pays every quarter and the "
    "buy-backs it keeps announcing, to show where the text wraps.";

// The fixed size sets both the minimum and the maximum, which the compact case has to undo.
notes::MarkdownEditorView* editor(const std::string& text, QSize size, bool compact = false) {
  notes::EditorOptions options;
  options.compact = compact;
  auto* v = new notes::MarkdownEditorView(text, options);
  v->setFixedSize(size);
  return v;
}

}  // namespace markdown_editor_sheet_parts
}  // namespace

void markdown_editor_sheet(toolkit::View& page) {
  using namespace markdown_editor_sheet_parts;
  auto* states = section(QStringLiteral("Note body editor"));
  auto* row = flow(28, 24, app::theme::AlignItems::Start);

  auto* full = editor(kNote, QSize(560, 240));
  // Equal start and end make a caret, not a selected range.
  full->set_selection(std::string(kNote).size(), std::string(kNote).size());
  row->add(captioned(QStringLiteral("full"), full));

  const std::string note(kNote);
  // The offset comes from the text, so edits before the word do no harm. The word itself must stay
  // in kNote: find would otherwise return npos, and npos + 2 wraps round to 1, inside the heading.
  const size_t bold = note.find("gross");
  auto* on_bold = editor(kNote, QSize(560, 240));
  on_bold->set_selection(bold + 2, bold + 2);
  row->add(captioned(QStringLiteral("caret-on-bold"), on_bold));

  const std::string table(kTable);
  auto* grid = editor(kTable, QSize(560, 200));
  // Three characters into the name, between "Glo" and "bex", in the second body row.
  const size_t in_row = table.find("Globex") + 3;
  grid->set_selection(in_row, in_row);
  row->add(captioned(QStringLiteral("table"), grid));

  auto* compact =
      editor("A short note in the compact box.\n- with a bullet\n- [ ] and a task", QSize(560, 160), true);
  // The height of 160 was provisional. Both height limits are lifted before the size hint is read,
  // then the height is fixed at the hint; the width stays 560.
  compact->setMinimumHeight(0);
  compact->setMaximumHeight(QWIDGETSIZE_MAX);
  compact->setFixedSize(560, compact->sizeHint().height());
  row->add(captioned(QStringLiteral("compact"), compact));

  row->add(captioned(QStringLiteral("placeholder"), editor("", QSize(560, 80))));
  states->add(row);

  auto* wide = flow(0, 24, app::theme::AlignItems::Start);
  auto* on = editor(kLong, QSize(1200, 110));
  // The 804 in the caption is typed by hand and has to follow any change in what editor_wrap_width
  // returns for 1200. The second editor differs only in the flag, so the pair shows the effect of
  // the setting alone.
  on->set_wrap_width(app::notes::editor_wrap_width(true, 1200));
  wide->add(captioned(QStringLiteral("readable-1200 (wraps at 804 px)"), on));
  auto* off = editor(kLong, QSize(1200, 110));
  off->set_wrap_width(app::notes::editor_wrap_width(false, 1200));
  wide->add(captioned(QStringLiteral("readable-off"), off));
  states->add(wide);
  page.add(states);
}

}  // namespace vek::app::ui::gallery
