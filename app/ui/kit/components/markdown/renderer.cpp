/*
 * Maps each parsed Markdown block to a widget, recursing through lists, and offers two ways to
 * show a document. markdown_view renders every block at once, while MarkdownColumn renders slices
 * of limited weight, the first in its constructor and the others on later event loop turns.
 * block_weight estimates a block's cost from its content before it is rendered, so it has to
 * follow what the render functions create.
 */
#include "app/ui/kit/components/markdown/renderer.h"

#include <QString>
#include <algorithm>
#include <utility>

#include "app/logic/kit/markdown/inline_runs.h"
#include "app/logic/kit/markdown/reading_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/turns.h"

namespace vek::app::ui::markdown {
namespace {

namespace md = app::markdown;
using Place = md::FlowPlace;

// Takes a plain function pointer, so it suits only styles without parameters; a heading binds its
// own lambda because its style needs the level.
toolkit::View* box(toolkit::Axis axis, app::theme::StyleRecord (*style)()) {
  auto* v = new toolkit::View(axis);
  toolkit::bind(v, style);
  return v;
}

QWidget* render_list(const md::MdList& list, const LinkHandler& on_link) {
  toolkit::View* container = box(toolkit::Axis::Column, md::list_container_style);
  for (size_t i = 0; i < list.items.size(); ++i) {
    toolkit::View* row = box(toolkit::Axis::Row, md::list_item_row_style);
    auto* marker =
        new toolkit::TextLabel(QString::fromStdString(md::list_marker(list.ordered, i, list.start)));
    toolkit::bind(marker, md::list_marker_style);
    row->add(marker);
    toolkit::View* content = box(toolkit::Axis::Column, md::item_content_style);
    // An item may hold any blocks, so this goes back through render_block and returns to
    // render_list for a nested list.
    for (QWidget* w : render_blocks(list.items[i], on_link)) content->add(w);
    row->add(content);
    container->add(row);
  }
  return container;
}

QWidget* code_lines(const std::string& text) {
  toolkit::View* column = box(toolkit::Axis::Column, md::code_block_style);
  size_t from = 0;
  while (true) {
    const size_t lf = text.find('\n', from);
    // For "a\nb" the first pass cuts "a" and the second, with lf at npos, asks for more than is
    // left and substr clamps it to "b". Empty text, or a newline at the end, still gives an empty
    // label.
    auto* line = new toolkit::TextLabel(QString::fromStdString(text.substr(from, lf - from)));
    toolkit::bind(line, md::code_line_style);
    column->add(line);
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
  return column;
}

}  // namespace

WordFlow* render_inlines(const md::MdInlines& run, Place place, const LinkHandler& on_link) {
  return new WordFlow(run, place, on_link);
}

QWidget* render_table(const std::vector<md::MdInlines>& head,
                      const std::vector<std::vector<md::MdInlines>>& rows, const LinkHandler& on_link) {
  toolkit::View* table = box(toolkit::Axis::Column, md::table_style);
  toolkit::View* head_row = box(toolkit::Axis::Row, md::table_header_row_style);
  for (const md::MdInlines& cell : head) {
    toolkit::View* c = box(toolkit::Axis::Column, md::table_header_cell_style);
    c->add(render_inlines(cell, {Place::Kind::HeadCell, 0}, on_link));
    head_row->add(c);
  }
  table->add(head_row);
  toolkit::View* body = box(toolkit::Axis::Column, md::table_style);
  for (const auto& row : rows) {
    // A row gets as many cells as it holds; a short one is not padded to the header's count.
    toolkit::View* r = box(toolkit::Axis::Row, md::table_body_row_style);
    for (const md::MdInlines& cell : row) {
      toolkit::View* c = box(toolkit::Axis::Column, md::table_body_cell_style);
      c->add(render_inlines(cell, {Place::Kind::BodyCell, 0}, on_link));
      r->add(c);
    }
    body->add(r);
  }
  table->add(body);
  return table;
}

QWidget* render_block(const md::MdBlock& b, const LinkHandler& on_link) {
  if (const auto* p = std::get_if<md::MdParagraph>(&b.v))
    return render_inlines(p->run, {Place::Kind::Body, 0}, on_link);
  if (const auto* h = std::get_if<md::MdHeading>(&b.v)) {
    WordFlow* flow = render_inlines(h->run, {Place::Kind::Heading, h->level}, on_link);
    // Copied out, so the style binding does not refer to the block, which may be gone when it runs
    // again.
    const uint8_t level = h->level;
    toolkit::bind(flow, [level] { return md::heading_box_style(level); });
    return flow;
  }
  if (const auto* l = std::get_if<md::MdList>(&b.v)) return render_list(*l, on_link);
  if (const auto* c = std::get_if<md::MdCodeBlock>(&b.v)) return code_lines(c->text);
  if (const auto* t = std::get_if<md::MdTable>(&b.v)) return render_table(t->head, t->rows, on_link);
  // Whatever matched no branch above is drawn as a rule, so a new block kind needs its own branch
  // before this line.
  return box(toolkit::Axis::Row, md::rule_style);
}

std::vector<QWidget*> render_blocks(const md::MdBlocks& blocks, const LinkHandler& on_link) {
  std::vector<QWidget*> out;
  out.reserve(blocks.size());
  for (const md::MdBlock& b : blocks) out.push_back(render_block(b, on_link));
  return out;
}

size_t block_weight(const md::MdBlock& block) {
  // One unit for each widget the block makes, and one more for every 200 bytes of its words.
  size_t w = 1;
  const auto words = [](const md::MdInlines& run) {
    size_t bytes = 0;
    for (const md::MdRun& r : md::flatten_inlines(run)) bytes += r.text.size();
    // Whole division: 199 bytes add nothing, 450 add 2.
    return bytes / 200;
  };
  if (const auto* p = std::get_if<md::MdParagraph>(&block.v)) {
    w += words(p->run);
  } else if (const auto* h = std::get_if<md::MdHeading>(&block.v)) {
    w += words(h->run);
  } else if (const auto* l = std::get_if<md::MdList>(&block.v)) {
    for (const md::MdBlocks& item : l->items) {
      // Row, marker and content box. A list of two items with one short paragraph each weighs 1 +
      // 2 * (3 + 1) = 9.
      w += 3;
      for (const md::MdBlock& b : item) w += block_weight(b);
    }
  } else if (const auto* c = std::get_if<md::MdCodeBlock>(&block.v)) {
    // Newlines plus one is the number of labels code_lines makes.
    w += static_cast<size_t>(std::count(c->text.begin(), c->text.end(), '\n')) + 1;
  } else if (const auto* t = std::get_if<md::MdTable>(&block.v)) {
    // Header row and body box, then a box and a word flow for each cell. Three columns with two
    // body rows weigh 1 + 2 + 6 + 2 * (1 + 6) = 23.
    w += 2 + 2 * t->head.size();
    for (const auto& row : t->rows) w += 1 + 2 * row.size();
  }
  return w;
}

namespace {
// About one screen of a note's prose at once, and as much again on each later turn.
constexpr size_t kFirstSliceWeight = 120;
constexpr size_t kSliceWeight = 120;
constexpr size_t kSlicesPerGroup = 8;
}  // namespace

// A null document is replaced by an empty one, so blocks_ can be dereferenced everywhere. The
// first slice is built before the constructor returns, so on_block already runs for its blocks
// while the caller has no pointer to the column yet.
MarkdownColumn::MarkdownColumn(std::shared_ptr<const md::MdBlocks> blocks, LinkHandler on_link,
                               OnBlock on_block, QWidget* parent)
    : View(toolkit::Axis::Column, parent),
      blocks_(blocks ? std::move(blocks) : std::make_shared<const md::MdBlocks>()),
      on_link_(std::move(on_link)),
      on_block_(std::move(on_block)) {
  scope().run([this] { toolkit::bind(this, md::block_column_style); });
  if (build_slice(kFirstSliceWeight)) schedule();
}

// Renders the next blocks and tells whether some remain. next_ is the first block not yet rendered
// and carries over between calls.
bool MarkdownColumn::build_slice(size_t weight) {
  size_t spent = 0;
  scope().run([&] {
    // A view shown in a shown box lays that box out at once: the slice's blocks go into a
    // box of their own first, so the column is laid out once a slice, not once a block.
    toolkit::View* slice = box(toolkit::Axis::Column, md::block_column_style);
    // The weight is checked before a block is taken, so a slice may overshoot: with a limit of 120
    // and blocks of 100, 50 and 10, it takes two and leaves the third. A block's weight is at
    // least 1, so `spent == 0` holds only for the first, which is taken however heavy it is.
    while (next_ < blocks_->size() && (spent == 0 || spent < weight)) {
      const md::MdBlock& block = (*blocks_)[next_++];
      spent += block_weight(block);
      QWidget* w = render_block(block, on_link_);
      slice->add(w);
      // Runs when the block is in its slice but before that slice joins the column.
      if (on_block_) on_block_(w);
    }
    // Slices go in groups of a few: a relayout after a slice then walks the open group and
    // the groups, never every slice of a long note.
    if (!group_ || slices_in_group_ == kSlicesPerGroup) {
      group_ = box(toolkit::Axis::Column, md::block_column_style);
      group_->add(slice);
      slices_in_group_ = 1;
      add(group_);
    } else {
      group_->add(slice);
      ++slices_in_group_;
    }
  });
  return next_ < blocks_->size();
}

void MarkdownColumn::schedule() {
  toolkit::on_later_turn(this, [this] {
    // Each turn books the next only while blocks remain, so the chain ends by itself and the event
    // loop runs between slices.
    if (build_slice(kSliceWeight)) schedule();
  });
}

toolkit::View* markdown_view(std::string_view markdown, const LinkHandler& on_link) {
  toolkit::View* column = box(toolkit::Axis::Column, md::block_column_style);
  // The parsed blocks are a temporary and are gone once this returns, so no widget may keep a
  // reference into them.
  for (QWidget* w : render_blocks(md::parse_markdown(markdown), on_link)) column->add(w);
  return column;
}

}  // namespace vek::app::ui::markdown
