/*
 * Turns a group's members into rows of three text cells, or into a zero-size placeholder when
 * collapsed. The rows copy their text once and watch no data, so a change shows only when the
 * caller builds a new list.
 */
#include "app/ui/pages/allocation/member_list_view.h"

#include <QString>

#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::allocation {

namespace {
namespace lc = app::allocation;

// The style is a plain function pointer, so a cell's look cannot depend on captured state.
toolkit::TextLabel* cell(const std::string& text, app::theme::StyleRecord (*style)()) {
  auto* label = new toolkit::TextLabel(QString::fromStdString(text));
  toolkit::bind(label, style);
  return label;
}
}  // namespace

toolkit::View* member_list(const std::vector<app::allocation::AllocationMember>& members, bool expanded) {
  if (!expanded) {
    // A real view rather than null, so the caller can add the result without a check.
    auto* empty = new toolkit::View;
    empty->setObjectName(QStringLiteral("allocation-members-empty"));
    empty->setFixedSize(0, 0);
    return empty;
  }
  auto* list = new toolkit::View(toolkit::Axis::Column);
  list->setObjectName(QStringLiteral("allocation-members"));
  toolkit::bind(list, lc::member_list_style);
  for (const lc::AllocationMember& m : members) {
    auto* row = new toolkit::View(toolkit::Axis::Row);
    row->setObjectName(QStringLiteral("allocation-member"));
    toolkit::bind(row, lc::member_row_style);
    row->add(cell(m.lead, lc::member_lead_cell_style));
    row->add(cell(m.middle, lc::member_middle_cell_style));
    auto* weight = cell(m.weight, lc::member_end_cell_style);
    // Right-aligned, so weights of different lengths end at the same edge.
    weight->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
    row->add(weight);
    list->add(row);
  }
  return list;
}

}  // namespace vek::app::ui::allocation
