#include "app/ui/pages/transactions/cells_view.h"

#include <QString>
#include <functional>
#include <string>
#include <utility>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/window/display/account_names.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/security/pill_label_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"

namespace vek::app::transactions {

namespace {
namespace toolkit = ui::toolkit;
using components::table::ColumnLook;
using core::theme::ThemeToken;

toolkit::TextLabel* one_line(const ColumnLook& column) {
  auto* l = new toolkit::TextLabel;
  l->set_max_lines(1);
  l->set_alignment((column.align_right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return l;
}

// One text in its column's cell look; an amount follows the hide-amounts switch.
QWidget* text_cell(std::string text, const ColumnLook& column, ThemeToken colour, bool bold, bool masked) {
  auto* l = one_line(column);
  l->setObjectName(QStringLiteral("transaction-cell"));
  toolkit::bind(l, [column, colour, bold] { return text_cell_style(column, theme::color(colour), bold); });
  if (masked) {
    toolkit::bind_text(l, [text = std::move(text)] { return visibility::mask_amount(text); });
  } else {
    l->set_text(toolkit::text_of(text));
  }
  return l;
}
}  // namespace

QWidget* date_cell(const TransactionRow& row, const components::table::ColumnLook& column) {
  return text_cell(row.date_text, column, core::theme::ThemeToken::TextPrimary, false, false);
}

QWidget* account_cell(const TransactionRow& row, const components::table::ColumnLook& column,
                      reactive::Signal<std::vector<core::Account>> accounts) {
  auto* cell = new toolkit::View(toolkit::Axis::Row);
  cell->setObjectName(QStringLiteral("transaction-account-cell"));
  toolkit::bind(cell, [column] { return account_cell_style(column); });
  auto* dot = new toolkit::View;
  dot->setObjectName(QStringLiteral("transaction-account-dot"));
  // Recolouring an account recolours its rows at once.
  toolkit::bind(dot, [id = row.account_id, accounts] {
    const core::theme::Color colour =
        accounts.with([&](const std::vector<core::Account>& list) { return account_dot_color(id, list); });
    return components::color_dot_style(colour, kAccountDotDiameter);
  });
  cell->add(dot);
  auto* name = new toolkit::TextLabel(toolkit::text_of(accounts::short_account_name(row.account_label)));
  name->setObjectName(QStringLiteral("transaction-account-name"));
  name->set_max_lines(1);
  toolkit::bind(name, account_name_style);
  cell->add(name);
  return cell;
}

QWidget* type_cell(const TransactionRow& row, const components::table::ColumnLook& column) {
  auto* l = one_line(column);
  l->setObjectName(QStringLiteral("transaction-cell"));
  l->set_text(toolkit::text_of(row.kind_label));
  toolkit::bind(l, [column, tone = kind_tone(row.kind)] {
    return text_cell_style(column, components::tone_color(tone), true);
  });
  return l;
}

QWidget* symbol_cell(const TransactionRow& row, const components::table::ColumnLook& column) {
  return text_cell(row.symbol, column, core::theme::ThemeToken::TextPrimary, true, false);
}

QWidget* name_cell(const TransactionRow& row, const components::table::ColumnLook& column) {
  QWidget* cell =
      text_cell(name_cell_text(row), column, core::theme::ThemeToken::TextSecondary, false, false);
  // Not on a click: a click on the row is the row's.
  if (auto memo = name_cell_tooltip(row))
    new ui::toolkit::TooltipController(
        cell, [text = std::move(*memo)] { return ui::components::hint_tooltip_label(text); },
        components::kHintTooltipDelay, false);
  return cell;
}

QWidget* quantity_cell(const TransactionRow& row, const components::table::ColumnLook& column) {
  return text_cell(row.quantity_text, column, core::theme::ThemeToken::TextPrimary, false, true);
}

QWidget* price_cell(const TransactionRow& row, const components::table::ColumnLook& column) {
  return text_cell(row.price_text, column, core::theme::ThemeToken::TextPrimary, false, false);
}

QWidget* amount_cell(const TransactionRow& row, const components::table::ColumnLook& column,
                     core::Currency base) {
  auto* label = one_line(column);
  label->setObjectName(QStringLiteral("transaction-amount"));
  label->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  toolkit::bind_text(label, [text = row.amount_text] { return visibility::mask_amount(text); });
  if (!shows_currency_pill(row, base)) {
    toolkit::bind(label, [column, row] { return signed_cell_style(column, row); });
    return label;
  }
  toolkit::bind(label, [row] { return amount_label_style(row); });
  auto* cell = new toolkit::View(toolkit::Axis::Row);
  cell->setObjectName(QStringLiteral("transaction-amount-cell"));
  toolkit::bind(cell, [column] { return amount_with_pill_style(column); });
  cell->add(label);
  cell->add(security::pill_label(row.currency));
  return cell;
}

std::vector<TransactionCell> transaction_cells(const TransactionColumns& columns,
                                               const state::PortfolioState& portfolio,
                                               reactive::Signal<std::vector<core::Account>> accounts) {
  std::vector<TransactionCell> cells;
  auto look = [&](size_t i) {
    return i < columns.size() ? components::table::column_look(columns[i]) : components::table::ColumnLook{};
  };
  cells.push_back([c = look(0)](const TransactionRow& r) { return date_cell(r, c); });
  cells.push_back([c = look(1), accounts](const TransactionRow& r) { return account_cell(r, c, accounts); });
  cells.push_back([c = look(2)](const TransactionRow& r) { return type_cell(r, c); });
  cells.push_back([c = look(3)](const TransactionRow& r) { return symbol_cell(r, c); });
  cells.push_back([c = look(4)](const TransactionRow& r) { return name_cell(r, c); });
  cells.push_back([c = look(5)](const TransactionRow& r) { return quantity_cell(r, c); });
  cells.push_back([c = look(6)](const TransactionRow& r) { return price_cell(r, c); });
  cells.push_back([c = look(7), base = portfolio.base_currency](const TransactionRow& r) {
    return amount_cell(r, c, base.get_untracked());
  });
  return cells;
}

}  // namespace vek::app::transactions
