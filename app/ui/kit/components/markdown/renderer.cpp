#include "app/ui/kit/components/markdown/renderer.h"

#include <QString>

#include "app/logic/kit/markdown/inline_runs.h"
#include "app/logic/kit/markdown/reading_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::markdown {
namespace {

namespace md = app::markdown;
using Place = md::FlowPlace;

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

std::vector<QWidget*> render_blocks(const md::MdBlocks& blocks, const LinkHandler& on_link) {
  std::vector<QWidget*> out;
  for (const md::MdBlock& b : blocks) {
    if (const auto* p = std::get_if<md::MdParagraph>(&b.v)) {
      out.push_back(render_inlines(p->run, {Place::Kind::Body, 0}, on_link));
    } else if (const auto* h = std::get_if<md::MdHeading>(&b.v)) {
      WordFlow* flow = render_inlines(h->run, {Place::Kind::Heading, h->level}, on_link);
      const uint8_t level = h->level;
      toolkit::bind(flow, [level] { return md::heading_box_style(level); });
      out.push_back(flow);
    } else if (const auto* l = std::get_if<md::MdList>(&b.v)) {
      out.push_back(render_list(*l, on_link));
    } else if (const auto* c = std::get_if<md::MdCodeBlock>(&b.v)) {
      out.push_back(code_lines(c->text));
    } else if (const auto* t = std::get_if<md::MdTable>(&b.v)) {
      out.push_back(render_table(t->head, t->rows, on_link));
    } else {
      out.push_back(box(toolkit::Axis::Row, md::rule_style));
    }
  }
  return out;
}

toolkit::View* markdown_view(std::string_view markdown, const LinkHandler& on_link) {
  toolkit::View* column = box(toolkit::Axis::Column, md::block_column_style);
  for (QWidget* w : render_blocks(md::parse_markdown(markdown), on_link)) column->add(w);
  return column;
}

}  // namespace vek::app::ui::markdown
