// The note reading view's markdown: every block kind, a narrow column, a link word under
// the pointer, a table whose cells hold images, and an empty note.
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/ui/kit/components/markdown/renderer.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace markdown_sheet_parts {

// Includes cases that are easy to lose when editing: bullets nested three deep, a numbered list
// that starts at 3, an escaped ampersand, right and centre aligned columns, and a blank line
// inside the code fence.
constexpr const char* kAllBlocks =
    "# Quarterly review\n"
    "Margins held up, see [the annual report](https://ir.example/ar) and `ARR` per seat. "
    "A **bold** claim, an *aside* and ***both***.\n\n"
    "## Risks\n"
    "- Supplier concentration\n  - two vendors\n    - one region\n- FX exposure &amp; hedging\n\n"
    "3. Trim on strength\n4. Add below cost\n\n"
    "> Quoted from the call: guidance unchanged.\n\n"
    "### Figures\n"
    "| Year | Revenue | Margin |\n|---|---:|:---:|\n| 2023 | 1,204 | 31% |\n| 2024 | 1,388 | **34%** |\n\n"
    "```\nfn main() {\n\n    run();\n}\n```\n\n---\n\nThe end.";

// Places an image in a heading, in a table cell with text after it, and in the middle of a
// paragraph.
constexpr const char* kTableWithImage =
    "## Chart ![trend](chart.png) notes\n\n"
    "| Name | Picture | Comment |\n|---|---|---|\n| Alpha | ![logo](a.png) mark | kept |\n| Beta | none | "
    "fine |\n\n"
    "Before ![inline image](x.png) after, one paragraph.";

// hover_word counts words from zero; the default of -1 leaves the pointer state alone.
toolkit::View* column_of(std::string_view source, double width, int hover_word = -1) {
  auto* box = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(box, [width] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(width);
    return s;
  });
  // One handler that does nothing is shared by all columns, so a click on a link in the sheet
  // opens nothing.
  static const markdown::LinkHandler ignore =
      std::make_shared<const std::function<void(const std::string&)>>([](const std::string&) {});
  toolkit::View* view = markdown::markdown_view(source, ignore);
  box->add(view);
  // findChild searches the descendants of view and returns the first WordFlow, so the index refers
  // to that flow only. It returns null when there is none, and then nothing is pinned.
  if (hover_word >= 0)
    if (auto* flow = view->findChild<markdown::WordFlow*>()) flow->pin_hover(hover_word);
  return box;
}

}  // namespace markdown_sheet_parts
}  // namespace

void markdown_sheet(toolkit::View& page) {
  using namespace markdown_sheet_parts;
  auto* states = section(QStringLiteral("Note markdown"));
  auto* row = flow(28, 24, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("all-blocks"), column_of(kAllBlocks, 560)));
  row->add(captioned(QStringLiteral("narrow-360"), column_of(kAllBlocks, 360)));
  auto* right = flow(0, 28, app::theme::AlignItems::Start, false);
  // Read is word 0 and the is word 1, so 2 pins "annual", the first of the link's three words
  // after "the". A change to the sentence has to keep index and caption in step.
  right->add(captioned(QStringLiteral("link-hover (the word \u201Cannual\u201D)"),
                       column_of("Read [the annual report](https://ir.example/ar) today.", 420, 2)));
  right->add(captioned(QStringLiteral("table-with-image"), column_of(kTableWithImage, 420)));
  right->add(captioned(QStringLiteral("empty"), column_of("", 420)));
  row->add(right);
  states->add(row);
  page.add(states);
}

}  // namespace vek::app::ui::gallery
