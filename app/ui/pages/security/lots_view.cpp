/*
 * Builds tables of open lots, one per account, and keeps them in step with the holding and the lot
 * method. The list reads both signals, computes a state from them and hands it with today's date
 * to the body, which picks an empty block, a note or a column of tables. The panel and the list
 * meet through the method signal alone: an option passes it to select_lot_method on a click, and
 * the list reads it. Within a table, header and lot rows share column weights and then go through
 * one alignment pass.
 */
#include "app/ui/pages/security/lots_view.h"

#include <string>

#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/pages/security/lots_styles.h"
#include "app/ui/kit/security/table_cells_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::security {

namespace {
using T = core::theme::ThemeToken;
using ui::toolkit::Axis;
using ui::toolkit::View;

// A column's header cell and its cell in each lot row take the same weight, so a change here moves
// both. As shares of their sum, 9.5, Acquired and Unrl P/L count for about 25% each and Qty for
// about 15%.
constexpr float kAcquiredWeight = 2.4F;
constexpr float kQuantityWeight = 1.4F;
constexpr float kCostWeight = 1.6F;
constexpr float kValueWeight = 1.7F;
constexpr float kGainWeight = 2.4F;

// The sign picks the colours of the pill and its label, so it must agree with the text. What is
// shown goes through the masking inside a binding, while the property keeps the text as it was
// passed in.
QWidget* gain_pill(const std::string& text, int sign) {
  View* pill = ui::toolkit::box(Axis::Row, [sign] { return app::security::gain_pill_style(sign); });
  pill->setObjectName(QStringLiteral("lot-gain"));
  auto* label = new ui::toolkit::TextLabel();
  ui::toolkit::bind(label, [sign] { return app::security::gain_pill_label_style(sign); });
  label->setProperty(kFullTextProperty, QString::fromStdString(text));
  ui::toolkit::bind_text(label, [text] { return visibility::mask_amounts_in_text(text); });
  pill->add(label);
  return pill;
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

// A real view without children rather than null, so callers can add or return it without a test.
View* empty_drawer_block() {
  return ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(0); });
}

// The context's clock wins, with the shared system clock used when there is no context or it has
// no clock. The date is that of UTC, not of the user: at 23:30 in a zone five hours behind, this
// already gives the next day.
core::Date utc_today() {
  const ui_context::UiContext* c = ui_context::current();
  const auto wall = c && c->clock ? c->clock->wall() : data::SystemClock::shared()->wall();
  return core::utc_date(std::chrono::time_point_cast<std::chrono::nanoseconds>(wall));
}

View* lots_table(const LotsTableParams& params, const app::security::AccountLots& account) {
  View* table = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(0); });
  table->setObjectName(QStringLiteral("lots-table"));
  if (params.several_accounts) {
    auto* title = ui::toolkit::label(account.label, app::security::lots_account_title_style);
    title->setObjectName(QStringLiteral("lots-account"));
    table->add(title);
  } else {
    // Takes the title's place, so the table's first child is a heading slot either way.
    table->add(empty_drawer_block());
  }
  // What no lot holds, as its cost is not known, is said under the lots.
  const auto add_notes = [&] {
    // Called from both exits of the function, so the notes end the table with and without lots.
    for (const std::string& note : app::security::basis_notes(account)) {
      auto* line = ui::toolkit::label(note, app::security::caption_label_secondary_style);
      line->setObjectName(QStringLiteral("lots-basis-note"));
      table->add(line);
    }
  };
  // An account without lots gets its notes but no column headings.
  if (account.lots.empty()) {
    add_notes();
    return table;
  }
  // Collects the header and the lot rows for the alignment below, as they sit under different
  // parents: the header in the table, the lots in `body`. The vector just borrows the views.
  std::vector<View*> lines;
  lines.push_back(lot_table_row(
      {lot_header_cell("Acquired", false, kAcquiredWeight), lot_header_cell("Qty", true, kQuantityWeight),
       lot_header_cell("Cost/sh", true, kCostWeight), lot_header_cell("Value", true, kValueWeight),
       lot_header_cell("Unrl P/L", true, kGainWeight)}));
  table->add(lines.back());
  View* body = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(0); });
  const core::theme::Color primary = app::theme::direct_color(T::TextPrimary);
  const core::theme::Color secondary = app::theme::color(T::TextSecondary);
  for (const core::Lot& lot : account.lots) {
    const app::security::LotRowTexts t =
        app::security::lot_row_texts(lot, params.price, params.currency, params.today);
    lines.push_back(lot_table_row({lot_text_cell(t.acquired, false, secondary, kAcquiredWeight),
                                   lot_amount_cell(t.quantity, primary, kQuantityWeight),
                                   lot_amount_cell(t.cost_per_share, secondary, kCostWeight),
                                   lot_amount_cell(t.value, primary, kValueWeight),
                                   lot_end_cell(gain_pill(t.gain, t.gain_sign), kGainWeight)}));
    body->add(lines.back());
  }
  // Has to wait until the last row is in `lines`; a row added later would miss the alignment.
  align_lot_columns(lines);
  table->add(body);
  add_notes();
  return table;
}

QWidget* lots_list_body(const std::optional<app::security::LotsListState>& state, core::Date today) {
  if (!state) return empty_drawer_block();
  if (!app::security::has_any_lot(*state)) return empty_note(std::string(app::security::kNoLotsAvailable));
  LotsTableParams params;
  params.price = state->price;
  params.currency = state->currency;
  // Decided once over the whole state, so the tables agree on whether they carry an account label.
  params.several_accounts = app::security::several_accounts_with_lots(*state);
  params.today = today;
  View* column = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(0); });
  column->setObjectName(QStringLiteral("lots-tables"));
  for (const app::security::AccountLots& account : state->accounts)
    if (app::security::shows_account(account)) column->add(lots_table(params, account));
  return column;
}

View* lots_panel(reactive::Signal<core::LotMethod> method) {
  View* row = ui::toolkit::box(Axis::Row, app::security::lots_panel_row_style);
  row->setObjectName(QStringLiteral("lots-panel"));
  row->add(ui::toolkit::label("Lots", app::security::drawer_heading_style));
  row->add(ui::toolkit::grow_spacer());
  View* options = ui::toolkit::box(Axis::Row, app::security::lot_method_row_style);
  // `code = code` gives each lambda its own copy of the choice, which it needs after the loop has
  // moved on. The style reads the method signal itself, so the highlight moves without the panel
  // being rebuilt.
  for (const auto& [text, code] : app::security::kLotMethodChoices) {
    auto* option = ui::toolkit::label(
        text, [method, code = code] { return app::security::lot_method_option_style(method.get(), code); });
    option->setObjectName(QStringLiteral("lot-method-") + ui::toolkit::text_of(text));
    option->set_on_click([method, code = code] {
      app::security::select_lot_method(method, code);
      return app::components::EventFlow::Stop;
    });
    options->add(option);
  }
  row->add(options);
  return row;
}

View* lots_list(reactive::Signal<std::optional<state::PositionDetail>> holding,
                reactive::Signal<core::LotMethod> method) {
  View* host = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(0); });
  host->setObjectName(QStringLiteral("lots-list"));
  // Both signals are read before untrack, which makes them the triggers. The lots are computed
  // inside `with`, so the holding need not be copied out first, and the date is asked for again at
  // each rebuild.
  ui::toolkit::dyn_child(host, [holding, method] {
    const core::LotMethod m = method.get();
    std::optional<app::security::LotsListState> state =
        holding.with([m](const std::optional<state::PositionDetail>& h) {
          return app::security::compute_position_lots(h, m);
        });
    return reactive::untrack([&] { return lots_list_body(state, utc_today()); });
  });
  return host;
}

}  // namespace vek::app::ui::security
