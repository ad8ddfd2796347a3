/*
 * Turns a transaction row into the widgets of its table line. transaction_cells packs one builder
 * per column, each holding its column's look and, where needed, a signal; run with a row, a
 * builder calls the matching cell function. The plain text cells end in text_cell, while the
 * account, type and amount cells put their widgets together themselves. What a binding needs from
 * the row is copied into it, so a cell keeps no reference to the row, and a change in a signal the
 * binding reads updates the existing widget.
 */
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

namespace vek::app::ui::transactions {

namespace {
namespace toolkit = ui::toolkit;
using app::components::table::ColumnLook;
using core::theme::ThemeToken;

// Limits the label to one line and places it by the column's alignment, centred vertically. It
// sets neither text nor style, so each caller has to add both.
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
  // The colour token is looked up inside the binding, so the lookup is repeated whenever the
  // binding runs; a colour resolved outside would stay as it was when the cell was built.
  toolkit::bind(l, [column, colour, bold] {
    return app::transactions::text_cell_style(column, app::theme::color(colour), bold);
  });
  // Only a masked text needs a binding, because what it shows depends on the hide-amounts switch.
  // The string moves into the closure, which outlives this call and keeps the real text for when
  // amounts are shown again.
  if (masked) {
    toolkit::bind_text(l, [text = std::move(text)] { return visibility::mask_amount(text); });
  } else {
    l->set_text(toolkit::text_of(text));
  }
  return l;
}
}  // namespace

QWidget* date_cell(const app::transactions::TransactionRow& row,
                   const app::components::table::ColumnLook& column) {
  // The two flags are bold, then masked. Both are bool, so a swapped pair would still compile.
  return text_cell(row.date_text, column, core::theme::ThemeToken::TextPrimary, false, false);
}

QWidget* account_cell(const app::transactions::TransactionRow& row,
                      const app::components::table::ColumnLook& column,
                      reactive::Signal<std::vector<core::Account>> accounts) {
  auto* cell = new toolkit::View(toolkit::Axis::Row);
  cell->setObjectName(QStringLiteral("transaction-account-cell"));
  toolkit::bind(cell, [column] { return app::transactions::account_cell_style(column); });
  auto* dot = new toolkit::View;
  dot->setObjectName(QStringLiteral("transaction-account-dot"));
  // Recolouring an account recolours its rows at once.
  toolkit::bind(dot, [id = row.account_id, accounts] {
    // The row gives only the account's id here; the colour comes from the current list, and
    // reading that list is what ties the binding to `accounts`.
    const core::theme::Color colour = accounts.with([&](const std::vector<core::Account>& list) {
      return app::transactions::account_dot_color(id, list);
    });
    return app::components::color_dot_style(colour, app::transactions::kAccountDotDiameter);
  });
  cell->add(dot);
  // The name is shortened from the row's own label once, when the cell is built. Unlike the dot it
  // does not follow `accounts`; the binding below covers its style only.
  auto* name = new toolkit::TextLabel(toolkit::text_of(app::accounts::short_account_name(row.account_label)));
  name->setObjectName(QStringLiteral("transaction-account-name"));
  name->set_max_lines(1);
  toolkit::bind(name, app::transactions::account_name_style);
  cell->add(name);
  return cell;
}

QWidget* type_cell(const app::transactions::TransactionRow& row,
                   const app::components::table::ColumnLook& column) {
  auto* l = one_line(column);
  l->setObjectName(QStringLiteral("transaction-cell"));
  l->set_text(toolkit::text_of(row.kind_label));
  // The tone depends on the row's kind alone, so it is worked out once in the capture, while its
  // colour is looked up at each run.
  toolkit::bind(l, [column, tone = app::transactions::kind_tone(row.kind)] {
    return app::transactions::text_cell_style(column, app::components::tone_color(tone), true);
  });
  return l;
}

QWidget* symbol_cell(const app::transactions::TransactionRow& row,
                     const app::components::table::ColumnLook& column) {
  return text_cell(row.symbol, column, core::theme::ThemeToken::TextPrimary, true, false);
}

QWidget* name_cell(const app::transactions::TransactionRow& row,
                   const app::components::table::ColumnLook& column) {
  // A tooltip is attached only if name_cell_tooltip gives a text. Its closure owns that text,
  // moved out of the optional, and makes a label from it at each call.
  QWidget* cell = text_cell(app::transactions::name_cell_text(row), column,
                            core::theme::ThemeToken::TextSecondary, false, false);
  // Not on a click: a click on the row is the row's.
  if (auto memo = app::transactions::name_cell_tooltip(row))
    new ui::toolkit::TooltipController(
        cell, [text = std::move(*memo)] { return ui::components::hint_tooltip_label(text); },
        app::components::kHintTooltipDelay, false);
  return cell;
}

QWidget* quantity_cell(const app::transactions::TransactionRow& row,
                       const app::components::table::ColumnLook& column) {
  return text_cell(row.quantity_text, column, core::theme::ThemeToken::TextPrimary, false, true);
}

QWidget* price_cell(const app::transactions::TransactionRow& row,
                    const app::components::table::ColumnLook& column) {
  // Masked is false here, unlike in quantity_cell: the price stays readable while amounts are
  // hidden.
  return text_cell(row.price_text, column, core::theme::ThemeToken::TextPrimary, false, false);
}

QWidget* amount_cell(const app::transactions::TransactionRow& row,
                     const app::components::table::ColumnLook& column,
                     reactive::Signal<core::Currency> base) {
  auto* label = one_line(column);
  label->setObjectName(QStringLiteral("transaction-amount"));
  // Replaces the alignment one_line took from the column, so the amount sits right even if the
  // column's look is left-aligned.
  label->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  toolkit::bind_text(label, [text = row.amount_text] { return visibility::mask_amount(text); });
  // A row for which shows_amount is false gets the bare label, which then carries the column's
  // cell style itself. The return has to come before the next binding: below, the column's style
  // belongs to the wrapping row and the label takes amount_label_style instead. The masked text
  // bound above serves both shapes.
  if (!app::transactions::shows_amount(row)) {
    toolkit::bind(label, [column, row] { return app::transactions::signed_cell_style(column, row); });
    return label;
  }
  toolkit::bind(label, [row] { return app::transactions::amount_label_style(row); });
  auto* cell = new toolkit::View(toolkit::Axis::Row);
  cell->setObjectName(QStringLiteral("transaction-amount-cell"));
  toolkit::bind(cell, [column] { return app::transactions::amount_with_pill_style(column); });
  cell->add(label);
  // The table keeps a row through a switch of the base currency: the pill follows it.
  QWidget* pill = security::pill_label(row.currency);
  // Reading the base currency inside the condition makes it tracked. The pill is built for each
  // row that gets this far, even if it starts hidden, so a switch of the base currency changes its
  // visibility and not the cell's children.
  toolkit::show_when(pill, [row, base] { return app::transactions::shows_currency_pill(row, base.get()); });
  cell->add(pill);
  return cell;
}

// The builders outlive this call, so they capture by value: the look and, for two of them, a
// signal, never the `columns` or `portfolio` references.
std::vector<TransactionCell> transaction_cells(const app::transactions::TransactionColumns& columns,
                                               const state::PortfolioState& portfolio,
                                               reactive::Signal<std::vector<core::Account>> accounts) {
  std::vector<TransactionCell> cells;
  // Gives a default look for an index past the end instead of reading out of range: with six
  // columns, look(5) is a real look, look(6) and look(7) are defaults, and eight builders still
  // come back. It holds `columns` by reference, so it is called here in the capture lists and must
  // not be kept inside a builder.
  auto look = [&](size_t i) {
    return i < columns.size() ? app::components::table::column_look(columns[i])
                              : app::components::table::ColumnLook{};
  };
  // A builder's place in the vector and its look index have to agree, so a column inserted in the
  // middle shifts both for the builders after it.
  cells.push_back([c = look(0)](const app::transactions::TransactionRow& r) { return date_cell(r, c); });
  cells.push_back([c = look(1), accounts](const app::transactions::TransactionRow& r) {
    return account_cell(r, c, accounts);
  });
  cells.push_back([c = look(2)](const app::transactions::TransactionRow& r) { return type_cell(r, c); });
  cells.push_back([c = look(3)](const app::transactions::TransactionRow& r) { return symbol_cell(r, c); });
  cells.push_back([c = look(4)](const app::transactions::TransactionRow& r) { return name_cell(r, c); });
  cells.push_back([c = look(5)](const app::transactions::TransactionRow& r) { return quantity_cell(r, c); });
  cells.push_back([c = look(6)](const app::transactions::TransactionRow& r) { return price_cell(r, c); });
  cells.push_back([c = look(7), base = portfolio.base_currency](const app::transactions::TransactionRow& r) {
    return amount_cell(r, c, base);
  });
  return cells;
}

}  // namespace vek::app::ui::transactions
