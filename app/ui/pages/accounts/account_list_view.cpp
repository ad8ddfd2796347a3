/*
 * Turns account rows into widgets: `account_list_body` picks between the empty state and a column
 * of `account_row` results, and `account_row` adds its cells in a fixed order, from the accent to
 * the actions. The set of buttons is decided from the row while building, so a change in the data
 * needs a new build. Styles that follow the selection or `narrow` are closures over signals from
 * the context. The closures capture by value, because the rows and the context belong to the
 * caller and may be gone when a signal changes or a button is clicked.
 */
#include "app/ui/pages/accounts/account_list_view.h"

#include <QVariant>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/chips.h"
#include "app/ui/kit/components/empty_state.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::accounts {

namespace {
namespace toolkit = ui::toolkit;
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;
using toolkit::text_of;

// A row's action: a small bordered button that runs `act` and keeps the click.
toolkit::TextLabel* action_button(std::string_view text, std::function<void()> act) {
  auto* b = label(text, app::accounts::row_action_button_style);
  // `act` is called untested, and an empty `std::function` would throw on the click, so callers
  // must pass something callable.
  b->set_on_click([act = std::move(act)] {
    act();
    return toolkit::EventFlow::Stop;
  });
  return b;
}

QWidget* empty_body(const app::accounts::ListContext& ctx) {
  app::components::EmptyStateSpec spec;
  spec.icon_svg = std::string(app::accounts::kBriefcaseSvg);
  spec.title = std::string(app::accounts::kNoAccountsTitle);
  // The pointer is tested before what it points to, so a null pointer and an empty callable both
  // count as having no connect action.
  const bool connect = app::accounts::empty_state_offers_connect(ctx.connect_action && *ctx.connect_action,
                                                                 ctx.linking_configured);
  spec.message = std::string(app::accounts::no_accounts_message(connect));
  // Built ahead of the branch because both outcomes use it: as the secondary action beside
  // connect, or as the primary one when connect is not offered.
  app::components::EmptyStateAction manual{
      std::string(app::accounts::kAddManuallyLabel),
      std::make_shared<const std::function<void()>>(
          [request = ctx.account_form_request] { app::accounts::open_manual_account_form(request); })};
  if (connect) {
    spec.primary = app::components::EmptyStateAction{
        std::string(app::accounts::kConnectLabel),
        std::make_shared<const std::function<void()>>([running = ctx.linking, action = ctx.connect_action] {
          app::accounts::connect_click(running, action);
        })};
    spec.secondary = std::move(manual);
  } else {
    spec.primary = std::move(manual);
  }
  return ui::components::empty_state(std::move(spec));
}
}  // namespace

QWidget* account_list_body(const std::vector<app::accounts::AccountListRow>& rows,
                           const app::accounts::ListContext& ctx) {
  if (rows.empty()) return empty_body(ctx);
  auto* list = new toolkit::View(toolkit::Axis::Column);
  list->setObjectName(QStringLiteral("account-list"));
  // `last` is true for one row at most: with three rows, `i` = 2 gives 2 + 1 == 3.
  for (size_t i = 0; i < rows.size(); ++i) list->add(account_row(rows[i], i, i + 1 == rows.size(), ctx));
  return list;
}

ui::toolkit::View* account_row(const app::accounts::AccountListRow& row, size_t index, bool last,
                               const app::accounts::ListContext& ctx) {
  // Reading the signal inside the style closure makes the row restyle when the selection moves.
  // With nothing selected the comparison is false, so the row gets its plain look.
  auto* r = box(toolkit::Axis::Row, [selected = ctx.selected_row, index, last] {
    return app::accounts::account_row_style(selected.get() == index, last);
  });
  r->setObjectName(QStringLiteral("account-row"));
  // Stored as `qulonglong` to match the `toULongLong()` with which `accounts_page` looks for the
  // selected row.
  r->setProperty(kRowIndex, QVariant::fromValue<qulonglong>(index));

  auto* accent = box(toolkit::Axis::Row, app::accounts::accent_cell_style);
  accent->add(ui::components::color_dot(
      [id = row.id, key = row.color] { return app::accounts::account_accent_color(id, key); },
      app::accounts::kAccentDot));
  r->add(accent);

  // The type is added twice, here as a cell of its own and below as a second line in the name
  // cell. Each copy has its own style driven by `narrow`, so switching layouts needs no rebuild.
  r->add(label(row.type_label,
               [narrow = ctx.narrow] { return app::accounts::row_type_label_style(narrow.get()); }));
  auto* name = box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord st;
    st.flex_shrink = 0;
    st.row_gap = 2;
    return st;
  });
  name->add(label(app::accounts::row_shown_name(row),
                  [narrow = ctx.narrow] { return app::accounts::row_name_label_style(narrow.get()); }));
  name->add(label(row.type_label,
                  [narrow = ctx.narrow] { return app::accounts::row_name_type_style(narrow.get()); }));
  r->add(name);

  auto* tracking = box(toolkit::Axis::Column, app::accounts::tracking_cell_style);
  tracking->add(tracking_badge(row.tracking));
  tracking->add(
      label(app::accounts::linked_via_label(row.linked_via), app::theme::small_secondary_text_style));
  r->add(tracking);

  r->add(label(app::accounts::row_subtitle(row), app::accounts::row_subtitle_style));

  auto* actions = box(toolkit::Axis::Row, app::accounts::row_actions_style);
  const app::accounts::RowActions offered = app::accounts::row_actions(row);
  if (offered.update_positions) {
    // Captures a copy of the whole row: the list is built from a vector that `list_host` drops as
    // soon as its callback returns, long before a click.
    actions->add(action_button(app::accounts::kUpdatePositionsLabel, [editing = ctx.editing_account, row] {
      app::accounts::request_update_positions(editing, row);
    }));
  }
  // The handler below dereferences `run` without testing it again, so it depends on this check.
  if (offered.import_statement && ctx.import_statement && *ctx.import_statement) {
    auto* import =
        action_button(app::accounts::kImportStatementLabel, [run = ctx.import_statement] { (*run)(); });
    import->setObjectName(QStringLiteral("account-row-import"));
    actions->add(import);
  }
  if (offered.change_tracking) {
    actions->add(action_button(app::accounts::kChangeTrackingLabel, [request = ctx.tracking_request, row] {
      app::accounts::request_tracking_change(request, row);
    }));
  } else {
    // An empty view stands in for the missing button, so the cell still ends with an item in that
    // place.
    actions->add(new toolkit::View);
  }
  r->add(actions);
  return r;
}

ui::toolkit::TextLabel* tracking_badge(bool snapshot) {
  return label(snapshot ? app::accounts::kSnapshotBadge : app::accounts::kLedgerBadge,
               [snapshot] { return app::accounts::tracking_badge_style(snapshot); });
}

}  // namespace vek::app::ui::accounts
