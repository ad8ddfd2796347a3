/*
 * Builds the dated positions editor as a tree of widgets bound to the signals of one
 * DatedPositionsState. dated_positions_view lays out the panel and swaps its body when
 * total_value_only changes; what is typed goes into the state's signals, so it outlasts a replaced
 * body. The rebuilding parts read the signals that should trigger them first and build inside
 * untrack, so reads made during the build cause no further rebuilds. Save and "Add row" go out
 * through callbacks in the state, and closing means setting editing_account to nullopt. Saved
 * snapshots follow below the buttons, appended in blocks over turns of the event loop.
 */
#include "app/ui/pages/accounts/dated_positions_view.h"

#include <QPointer>
#include <QScrollArea>
#include <algorithm>
#include <memory>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/accounts/dated_positions_styles.h"
#include "app/logic/pages/accounts/snapshot_history.h"
#include "app/logic/window/accounts/account_form.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/window/customize/helpers_view.h"
#include "core/currency.h"

namespace vek::app::ui::accounts {

namespace {
namespace toolkit = ui::toolkit;
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;
using toolkit::text_of;

app::components::Action dated_action(std::function<void()> f) {
  return std::make_shared<const std::function<void()>>(std::move(f));
}

ui::components::TextInput* input(app::accounts::Signal<std::string> text, std::string_view placeholder,
                                 std::function<StyleRecord()> style, const char* name) {
  // The placeholder is set once here, so one that depends on a signal needs the whole field built
  // again; amount_input does that.
  auto* field = ui::components::text_input(text);
  field->set_placeholder(text_of(placeholder));
  toolkit::bind(field, std::move(style), 2);
  field->setObjectName(QString::fromLatin1(name));
  return field;
}

// An amount's field: while amounts are hidden it gives way to the mask in the field's look,
// read-only (the form's hint line says why); the text it holds stays in the signal.
toolkit::View* amount_input(app::accounts::Signal<std::string> text, std::function<std::string()> placeholder,
                            std::function<StyleRecord()> style, const char* name) {
  // The host stays in its row while the child inside it is swapped, so the fields keep their order
  // when amounts are hidden or shown.
  auto* host = box(toolkit::Axis::Row, [] { return StyleRecord{}; });
  toolkit::dyn_child(host, [text, placeholder = std::move(placeholder), style, name]() -> QWidget* {
    // This read and the placeholder's come before untrack, so hiding amounts or changing the
    // currency behind the placeholder replaces the child. The field's text is deliberately not
    // read here: typing would then rebuild the field under the cursor.
    const bool hidden = visibility::amounts_hidden();
    // The currency's places: a yen field shows "0", a dollar one "0.00".
    const std::string shown_empty = placeholder();
    return reactive::untrack([&]() -> QWidget* {
      if (!hidden) return input(text, shown_empty, style, name);
      // The field's style is worked out first and just its colour replaced, so the rest of the
      // look, such as the column width, carries over to the mask.
      auto* masked = label(visibility::kMask, [style] {
        StyleRecord s = style();
        s.color = app::theme::color(visibility::masked_tone(core::theme::ThemeToken::TextPrimary));
        return s;
      });
      // "positions-cost" becomes "positions-cost-masked", so a lookup by object name can tell the
      // mask from the editable field.
      masked->setObjectName(QString::fromLatin1(name) + QStringLiteral("-masked"));
      return masked;
    });
  });
  return host;
}

toolkit::TextLabel* clickable(std::string_view text, std::function<StyleRecord()> style, const char* name,
                              std::function<void()> click) {
  auto* l = label(text, std::move(style));
  l->setObjectName(QString::fromLatin1(name));
  l->set_on_click([click = std::move(click)] {
    click();
    // Reports the click as handled, so it does not go on to a handler of a widget around the
    // label.
    return toolkit::EventFlow::Stop;
  });
  return l;
}

toolkit::TextLabel* field_caption(std::string_view text) {
  return label(text, app::accounts::field_caption_style);
}

toolkit::View* header(const std::string& account_id, const app::accounts::DatedPositionsState& state) {
  auto* row = box(toolkit::Axis::Row, app::accounts::editor_header_row_style);
  auto* titles = box(toolkit::Axis::Column, app::accounts::editor_title_column_style);
  // Read untracked while the header is built: an account renamed meanwhile shows its new label
  // when the view is next built, not in place.
  const std::string title = state.accounts.with_untracked([&](const std::vector<core::Account>& list) {
    return app::accounts::editor_account_label(account_id, list);
  });
  auto* heading = label(title, app::accounts::editor_title_style);
  heading->setObjectName(QStringLiteral("positions-editor-title"));
  titles->add(heading);
  titles->add(label("Dated positions. The most recent date drives today's value.",
                    app::accounts::editor_subtitle_style));
  row->add(titles);
  // Closing is a change of state: nullopt in editing_account ends the edit, as Cancel does below,
  // and this handler does not save the form first.
  row->add(clickable("\u2715", app::accounts::close_glyph_style, "positions-editor-close",
                     [editing = state.editing_account] { editing.set(std::nullopt); }));
  return row;
}

toolkit::View* as_of_row(const app::accounts::DatedPositionsState& state) {
  auto* row = box(toolkit::Axis::Row, app::accounts::dated_positions_row_style);
  row->add(field_caption("As of"));
  row->add(input(
      state.as_of, "YYYY-MM-DD",
      [as_of = state.as_of, refused = state.refused] {
        // as_of_input_style takes true for a good date, the opposite sense to value_input_style
        // and compact_input_style, which take true for a refused field. A date that as_of_valid
        // turns down fails at the first test; one it accepts is still drawn as bad while `refused`
        // names the Date field.
        return app::accounts::as_of_input_style(
            app::accounts::as_of_valid(as_of.get()) &&
            !app::accounts::refused_at(refused.get(), app::accounts::SnapshotField::Date));
      },
      "positions-as-of"));
  row->add(toolkit::grow_spacer());
  return row;
}

toolkit::View* total_switch(const app::accounts::DatedPositionsState& state) {
  auto* card = box(toolkit::Axis::Row, app::accounts::toggle_card_style);
  card->add(label("Total value only", app::accounts::toggle_label_style));
  auto* chips = box(toolkit::Axis::Row, app::accounts::toggle_chips_style);
  // Both chips compare the one flag with their own value, so exactly one is drawn as selected:
  // with the flag true, the "On" chip passes true to chip_style and the "Off" chip false. The
  // "Off" chip comes first in the row.
  for (const bool on : {false, true}) {
    chips->add(clickable(
        on ? "On" : "Off",
        [flag = state.total_value_only, on] { return app::components::chip_style({}, flag.get() == on); },
        on ? "positions-total-on" : "positions-total-off",
        [flag = state.total_value_only, on] { flag.set(on); }));
  }
  card->add(chips);
  return card;
}

toolkit::View* buttons(const app::accounts::DatedPositionsState& state) {
  auto* row = box(toolkit::Axis::Row, app::accounts::button_row_style);
  row->add(toolkit::grow_spacer());
  ui::components::ButtonSpec cancel;
  cancel.label = std::string("Cancel");
  cancel.variant = ui::components::ButtonVariant::Secondary;
  cancel.on_click = dated_action([editing = state.editing_account] { editing.set(std::nullopt); });
  auto* cancel_button = ui::components::button(std::move(cancel));
  cancel_button->setObjectName(QStringLiteral("positions-cancel"));
  row->add(cancel_button);
  ui::components::ButtonSpec save;
  // The label is a function here, where Cancel has a fixed string, so that it is worked out again
  // when `saving` changes.
  save.label = std::make_shared<const std::function<std::string()>>(
      [saving = state.saving] { return std::string(app::accounts::save_positions_label(saving.get())); });
  // Hidden amounts are figures the person did not enter here; the hint line says why.
  save.disabled = std::make_shared<const std::function<bool()>>(
      [saving = state.saving] { return saving.get() || visibility::amounts_hidden(); });
  save.on_click = dated_action([cb = state.save] {
    // The callback can be a null pointer or can point to an empty std::function, so both levels
    // are tested before the call.
    if (cb && *cb) (*cb)();
  });
  auto* save_button = ui::components::button(std::move(save));
  save_button->setObjectName(QStringLiteral("positions-save"));
  row->add(save_button);
  return row;
}

toolkit::TextLabel* error_line(const app::accounts::DatedPositionsState& state) {
  auto* line = new toolkit::TextLabel;
  line->setObjectName(QStringLiteral("positions-error"));
  // Both bindings below run this one rule, so the look and the text agree: without a message the
  // style gets false and the text is empty. The rule reads both signals, so a change in either the
  // form's error or the save failure updates the line.
  auto message = [error = state.error, failure = state.save_failure] {
    return app::accounts::form_error_text(error.get(), failure.get());
  };
  toolkit::bind(line, [message] { return app::accounts::positions_error_style(message().has_value()); });
  toolkit::bind_text(line, [message] { return message().value_or(std::string()); });
  return line;
}

// Said while the shown account's save waits for another program's hold on the database.
toolkit::TextLabel* held_hint(const app::accounts::DatedPositionsState& state) {
  // Shares the style of the amounts-hidden hint, which takes a flag for whether there is something
  // to say. With no held save the flag is false and the text is empty.
  auto* line = new toolkit::TextLabel;
  line->setObjectName(QStringLiteral("positions-held"));
  toolkit::bind(line,
                [state] { return app::accounts::amounts_hidden_hint_style(held_line(state).has_value()); });
  toolkit::bind_text(line, [state] { return app::accounts::held_line(state).value_or(std::string()); });
  return line;
}

toolkit::TextLabel* amounts_hidden_hint() {
  // The text is fixed and the style alone follows amounts_hidden(), so the hide-amounts switch
  // needs no rebuild here.
  auto* line = new toolkit::TextLabel(text_of(app::accounts::kAmountsHiddenNotice));
  line->setObjectName(QStringLiteral("positions-amounts-hidden"));
  toolkit::bind(line, [] { return app::accounts::amounts_hidden_hint_style(visibility::amounts_hidden()); });
  return line;
}

// The ticker picker: "▾" opening the searchable list of the body's choices.
toolkit::View* ticker_picker(app::accounts::Signal<std::string> ticker,
                             const app::accounts::TickerChoices& choices) {
  auto* trigger = box(toolkit::Axis::Row, app::accounts::picker_trigger_style);
  trigger->setObjectName(QStringLiteral("positions-ticker-picker"));
  auto* caret = new toolkit::TextLabel(QStringLiteral("\u25be"));
  // Lets mouse events pass to the trigger, which holds the click handler; the caret covers part of
  // it and would otherwise receive them itself.
  caret->setAttribute(Qt::WA_TransparentForMouseEvents);
  trigger->add(caret);
  std::vector<app::components::SelectOption> listed;
  for (const auto& [id, text] : choices) listed.push_back({id, text});
  // Both signals are created in the trigger's scope, so they last as long as the trigger and end
  // with it, whatever scope was current when the row was built.
  const auto options = trigger->scope().run([&] { return reactive::create_signal(std::move(listed)); });
  const auto open = trigger->scope().run([] { return reactive::create_signal(std::optional<uint64_t>()); });
  // Holds the overlay's id outside the signals, so the cleanup below can read it without relying
  // on `open` still being alive while the scope is torn down.
  auto opened = std::make_shared<std::optional<toolkit::OverlayId>>();
  QPointer<toolkit::View> guard(trigger);
  trigger->set_on_click([guard, ticker, open, opened, options] {
    // A QPointer turns null once its widget is destroyed. The click then opens nothing but still
    // counts as handled.
    if (!guard) return toolkit::EventFlow::Stop;
    ui::components::SearchSelectSpec spec;
    spec.options = options;
    spec.value = ticker;
    spec.placeholder = "Search securities...";
    spec.min_width = app::accounts::kPickerPopupWidth;
    // What the popover creates reactively belongs to the trigger's scope as well. The id is copied
    // out of `open` straight after opening, for the cleanup to use.
    guard->scope().run([&] { ui::components::open_search_select(guard, open, std::move(spec)); });
    *opened = open.get_untracked();
    return toolkit::EventFlow::Stop;
  });
  // The list goes with its row.
  trigger->scope().run([&] {
    reactive::on_cleanup([guard, opened] {
      // There is nothing to take down if the picker was not opened. Without the trigger there is
      // no window to find the overlay host through, so that case returns too.
      if (!*opened || !guard) return;
      if (auto* host = toolkit::OverlayHost::find(guard->window())) host->remove(**opened);
    });
  });
  return trigger;
}

StyleRecord header_cell_style(double width) { return app::accounts::column_header_text_style(width); }

// Adds the rows from `from` on, a frame's worth now and the rest at later turns of the
// event loop, for as long as the list lives. Each frame's rows come in a block of their own
// with the list's gap, so a later block lays out only itself, not every row before it.
void append_history_rows(toolkit::View* list,
                         std::shared_ptr<const std::vector<data::repo::HoldingSnapshot>> rows,
                         std::shared_ptr<const app::accounts::SecurityMap> securities,
                         app::accounts::DatedPositionsState state, size_t from) {
  // With 95 rows and 40 a frame, successive calls cover 0 to 40, 40 to 80 and 80 to 95, the `end`
  // of one being the `from` of the next. Exactly 40 rows finish in the first call, because `end`
  // then equals the size.
  const size_t end = std::min(rows->size(), from + kHistoryRowsPerFrame);
  // A later turn runs outside the builder that made the list, so the list's scope is entered
  // explicitly. The bindings of the new rows then belong to the list and go when it goes.
  list->scope().run([&] {
    auto* block = box(toolkit::Axis::Column, app::accounts::saved_positions_list_style);
    for (size_t i = from; i < end; ++i) block->add(snapshot_history_row((*rows)[i], *securities, state));
    list->add(block);
  });
  if (end >= rows->size()) return;
  // The turn is tied to `list`, which is what keeps the raw pointer usable in the continuation.
  // Rows and securities travel as shared pointers, so handing them on copies no rows; the lambda
  // is mutable because it moves its captures into the next call.
  toolkit::on_later_turn(list, [list, rows = std::move(rows), securities = std::move(securities),
                                state = std::move(state), end]() mutable {
    append_history_rows(list, std::move(rows), std::move(securities), std::move(state), end);
  });
}
}  // namespace

ui::toolkit::View* dated_positions_view(const std::string& account_id,
                                        app::accounts::DatedPositionsState state) {
  // The tree is built for one account: `account_id` is fixed in the title and the history, and
  // positions_drawer builds another tree when editing_account changes.
  auto* surface = box(toolkit::Axis::Column, app::theme::surface_left_rule_style);
  surface->setObjectName(QStringLiteral("positions-editor"));
  auto* column = box(toolkit::Axis::Column, app::accounts::positions_panel_style);
  column->add(header(account_id, state));
  column->add(as_of_row(state));
  column->add(total_switch(state));
  auto* body = box(toolkit::Axis::Column, app::accounts::full_width_style);
  toolkit::dyn_child(body, [state] {
    // The value is passed on as a plain bool, so dated_positions_body can choose a body without
    // reading the signal again.
    const bool total = state.total_value_only.get();
    return reactive::untrack([&] { return dated_positions_body(state, total); });
  });
  column->add(body);
  // These three lines are built once and stay in place between the body and the buttons. Their
  // bindings decide what they show, so this order is the order on screen when more than one has
  // something to say.
  column->add(amounts_hidden_hint());
  column->add(error_line(state));
  column->add(held_hint(state));
  column->add(buttons(state));
  auto* history = box(toolkit::Axis::Column, app::accounts::full_width_style);
  toolkit::dyn_child(history, [state, account_id]() -> QWidget* {
    // positions_drawer sets history_ready once the drawer has settled open. Until then a skeleton
    // bar holds the place, so the rows are not built while the panel is still sliding.
    const bool ready = state.history_ready.get();
    return reactive::untrack([&]() -> QWidget* {
      if (!ready) return ui::customize::skeleton_bar(app::accounts::kHistorySkeletonHeight);
      return snapshot_history(account_id, state);
    });
  });
  column->add(history);
  // The stretch takes up spare height, so a short form stays at the top instead of spreading its
  // sections out. The cast gives null for a layout that is not a box layout, and then no stretch
  // is added.
  if (auto* rows = qobject_cast<QBoxLayout*>(column->layout())) rows->addStretch(1);
  surface->add(toolkit::transparent_scroll_area(column));
  return surface;
}

ui::toolkit::View* dated_positions_body(app::accounts::DatedPositionsState state, bool total_value_only) {
  // Swapping bodies discards no entries by itself: the total and the rows live in the state, and a
  // body holds just the widgets bound to them.
  return total_value_only ? single_balance_view(std::move(state)) : holding_columns_view(std::move(state));
}

ui::toolkit::View* single_balance_view(app::accounts::DatedPositionsState state) {
  auto* column = box(toolkit::Axis::Column, app::accounts::single_balance_style);
  column->setObjectName(QStringLiteral("positions-single-balance"));
  auto* row = box(toolkit::Axis::Row, app::accounts::dated_positions_row_style);
  row->add(field_caption("Account value"));
  row->add(amount_input(
      state.total_value,
      [loaded = state.loaded_currency, base = state.currency] {
        // The placeholder and the currency code beside the field both come from editor_currency
        // with the same two signals, so they change together.
        return app::accounts::amount_placeholder(app::accounts::editor_currency(loaded, base));
      },
      [refused = state.refused] {
        return app::accounts::value_input_style(
            app::accounts::refused_at(refused.get(), app::accounts::SnapshotField::AccountValue));
      },
      "positions-total-value"));
  auto* code = new toolkit::TextLabel;
  toolkit::bind(code, app::theme::caption_secondary_style);
  toolkit::bind_text(code, [loaded = state.loaded_currency, base = state.currency] {
    return std::string(core::code(app::accounts::editor_currency(loaded, base)));
  });
  row->add(code);
  row->add(toolkit::grow_spacer());
  column->add(row);
  auto* hint = label(
      "One balance for the whole account. Use this for a pension or a fund the custodian reports only as a "
      "total.",
      app::accounts::form_hint_style);
  column->add(hint);
  return column;
}

ui::toolkit::View* holding_columns_view(app::accounts::DatedPositionsState state) {
  auto* column = box(toolkit::Axis::Column, app::accounts::holding_columns_style);
  column->setObjectName(QStringLiteral("positions-columns"));
  auto* head = box(toolkit::Axis::Row, app::accounts::column_header_row_style);
  head->setObjectName(QStringLiteral("positions-header"));
  head->add(label("Ticker", [] { return header_cell_style(app::accounts::kTickerWidth); }));
  // kQuantityWidth and kCostWidth size both these header cells and the matching fields in
  // position_row_editor. That keeps the headings over their columns, so a width has to change in
  // both places.
  head->add(label("Quantity", [] { return header_cell_style(app::accounts::kQuantityWidth); }));
  // Every cost of the form is in one currency, the one a save stores.
  auto* cost = label("", [] { return header_cell_style(app::accounts::kCostWidth); });
  cost->setObjectName(QStringLiteral("positions-cost-header"));
  toolkit::bind_text(cost, [loaded = state.loaded_currency, base = state.currency] {
    return app::accounts::cost_column_title(app::accounts::editor_currency(loaded, base));
  });
  head->add(cost);
  head->add(label("Value", [] { return header_cell_style(app::accounts::kValueWidth); }));
  // An empty heading keeps the place of the column with the remove glyph.
  head->add(label("", [] { return header_cell_style(app::accounts::kRemoveWidth); }));
  column->add(head);

  // The factory keeps the signals and passes them to the builder with each row. The ticker choices
  // are worked out once, untracked, so a row added later gets the same list as the first ones and
  // a change in securities does not rebuild the columns.
  app::accounts::PositionRowFactory<QWidget*> factory{
      {state.rows, state.securities, state.decimal_mark, state.refused},
      state.securities.with_untracked(app::accounts::ticker_choices),
      [loaded = state.loaded_currency, base = state.currency](
          const app::accounts::PositionRow& r, const app::accounts::PositionRowValues& v,
          app::accounts::TickerChoices choices) -> QWidget* {
        return position_row_editor(
            r, v.rows, v.securities, std::move(choices), v.decimal_mark, v.refused, [loaded, base] {
              return app::accounts::amount_placeholder(app::accounts::editor_currency(loaded, base));
            });
      }};
  // Rows are matched by their id and not by their position: when row 2 of rows 1, 2 and 3 is
  // removed, row 3 keeps its key although it moves up. Duplicate ids would break that matching,
  // which is why new rows draw theirs from a counter.
  auto* rows = box(toolkit::Axis::Column, app::accounts::position_rows_style);
  rows->setObjectName(QStringLiteral("positions-rows"));
  // The keyed list calls this inside the slot it made for the row in the list's scope.
  toolkit::keyed_list<app::accounts::PositionRow, uint64_t>(
      rows, [list = state.rows] { return list.get(); },
      [](const app::accounts::PositionRow& r) { return r.id; },
      [factory](const app::accounts::PositionRow& r) { return factory(r, reactive::Scope::current()); });
  // Long lists scroll inside their own 560 px.
  auto* list_box = box(toolkit::Axis::Column, app::accounts::position_list_box_style);
  list_box->add(toolkit::fitting_scroll_area(rows));
  column->add(list_box);
  auto* add =
      clickable("Add row", app::accounts::add_row_link_style, "positions-add-row", [cb = state.add_row] {
        if (cb && *cb) (*cb)();
      });
  auto* add_line = box(toolkit::Axis::Row, app::accounts::full_width_style);
  add_line->add(add);
  add_line->add(toolkit::grow_spacer());
  column->add(add_line);
  return column;
}

ui::toolkit::View* position_row_editor(
    app::accounts::PositionRow row, app::accounts::Signal<std::vector<app::accounts::PositionRow>> rows,
    app::accounts::Signal<app::accounts::SecurityMap> securities, app::accounts::TickerChoices choices,
    app::accounts::DecimalMark mark,
    app::accounts::Signal<std::optional<app::accounts::RefusedField>> refused,
    std::function<std::string()> cost_placeholder) {
  // The header lets callers leave this out. An empty std::function throws when called, and
  // amount_input calls the placeholder unconditionally, so a default is put in first.
  if (!cost_placeholder) cost_placeholder = [] { return std::string("0.00"); };
  auto* line = box(toolkit::Axis::Row, app::accounts::position_row_style);
  // A field is drawn refused while the save's reason names it in this row.
  const auto style = [refused, id = row.id](double width, app::accounts::SnapshotField field) {
    return [refused, id, width, field] {
      // `refused` may be left out by the caller as well, so it is tested before being read;
      // without a live signal no field is marked.
      const bool marked = refused.is_alive() && app::accounts::refused_at(refused.get(), field, id);
      return app::accounts::compact_input_style(width, marked);
    };
  };
  line->setObjectName(QStringLiteral("positions-row-%1").arg(row.id));
  auto* ticker = box(toolkit::Axis::Row, app::accounts::ticker_cell_style);
  ticker->add(input(row.ticker, "VTI",
                    style(app::accounts::kTickerInputWidth, app::accounts::SnapshotField::Ticker),
                    "positions-ticker"));
  // The picker writes to the same signal as the text field before it, so a picked security and a
  // typed ticker end up in one place.
  ticker->add(ticker_picker(row.ticker, choices));
  line->add(ticker);
  // A quantity has no currency, so its empty text is a fixed "0", while the cost field's follows
  // the currency's decimal places.
  line->add(amount_input(
      row.quantity, [] { return std::string("0"); },
      style(app::accounts::kQuantityWidth, app::accounts::SnapshotField::Quantity), "positions-quantity"));
  line->add(amount_input(row.cost_basis, cost_placeholder,
                         style(app::accounts::kCostWidth, app::accounts::SnapshotField::CostBasis),
                         "positions-cost"));
  auto* value = new toolkit::TextLabel;
  value->setObjectName(QStringLiteral("positions-value"));
  toolkit::bind(value, app::accounts::value_cell_style);
  // Worked out again when the ticker, the quantity or the securities change, so the value follows
  // typing. `mark` is a plain value fixed when the row was built.
  toolkit::bind_text(value, [row, securities, mark] {
    const std::string t = row.ticker.get();
    const std::string q = row.quantity.get();
    return securities.with([&](const app::accounts::SecurityMap& m) {
      return app::accounts::position_value_text(t, q, m, mark);
    });
  });
  line->add(value);
  // The row is removed by id and not by index, since rows before it may have come or gone after
  // this handler was made.
  line->add(clickable("\u2715", app::accounts::remove_glyph_style, "positions-remove",
                      [rows, id = row.id] { app::accounts::remove_position_row(rows, id); }));
  return line;
}

ui::toolkit::View* snapshot_history(const std::string& account_id, app::accounts::DatedPositionsState state) {
  auto* section = box(toolkit::Axis::Column, app::accounts::snapshot_history_section_style);
  section->setObjectName(QStringLiteral("positions-history"));
  section->add(label(app::accounts::kSnapshotHistoryTitle, app::accounts::snapshot_history_title_style));
  auto* list_host = box(toolkit::Axis::Column, app::accounts::full_width_style);
  toolkit::dyn_child(list_host, [state, account_id]() -> QWidget* {
    // Reads the stored list tracked, so a saved or removed snapshot rebuilds the list from its
    // first row. The account's rows are returned by value because they are needed after `with` has
    // ended.
    std::vector<data::repo::HoldingSnapshot> rows = state.snapshots.with(
        [&](const auto& all) { return app::accounts::account_snapshot_rows(all, account_id); });
    return reactive::untrack([&]() -> QWidget* {
      if (rows.empty())
        return label(app::accounts::kNoSavedPositions, app::accounts::saved_positions_empty_style);
      auto* list = box(toolkit::Axis::Column, app::accounts::saved_positions_list_style);
      // Later turns still need the rows and securities after this builder has returned, hence the
      // shared pointers. Securities are read untracked, so a new price or name does not restart a
      // long history.
      append_history_rows(
          list, std::make_shared<const std::vector<data::repo::HoldingSnapshot>>(std::move(rows)),
          std::make_shared<const app::accounts::SecurityMap>(state.securities.get_untracked()), state, 0);
      return list;
    });
  });
  section->add(list_host);
  return section;
}

ui::toolkit::View* snapshot_history_row(const data::repo::HoldingSnapshot& row,
                                        const app::accounts::SecurityMap& securities,
                                        const app::accounts::DatedPositionsState& state) {
  // Date and title are worked out once, as the row is built; the amount and the remove label have
  // bindings of their own below.
  const app::accounts::SnapshotLineTexts texts = app::accounts::snapshot_line_texts(row, securities);
  auto* line = box(toolkit::Axis::Row, app::accounts::snapshot_row_style);
  line->setObjectName(QStringLiteral("positions-history-row"));
  line->add(label(texts.date, app::accounts::snapshot_date_style));
  line->add(label(texts.title, app::accounts::snapshot_title_style));
  // Starts empty and is filled by the binding below. That binding uses nothing but `amount` from
  // the texts, so it passes an empty map and spares each row a copy of the securities.
  auto* amount = label("", app::theme::caption_secondary_fill_style);
  amount->setObjectName(QStringLiteral("positions-history-amount"));
  // The amount follows the hide-amounts switch after the row is built.
  toolkit::bind_text(
      amount, [row] { return app::accounts::snapshot_line_texts(row, app::accounts::SecurityMap{}).amount; });
  line->add(amount);
  // Account, security and date together identify the stored row. They are copied into the handler,
  // which outlives the `row` reference.
  auto* remove =
      clickable(app::accounts::kRemoveLabel, app::theme::small_remove_link_style, "positions-history-remove",
                [state, account = row.account_id.str(), security = row.security_id.str(), as_of = row.as_of] {
                  app::accounts::remove_snapshot_click(state, account, security, as_of);
                });
  // The same three keys pick out the running removal, so it is matched to its own date and not
  // just to its security.
  toolkit::bind_text(remove, [removing = state.removing, account = row.account_id.str(),
                              security = row.security_id.str(), as_of = row.as_of] {
    const bool running =
        removing.is_alive() && app::accounts::removal_running(removing.get(), account, security, as_of);
    return std::string(running ? app::accounts::kRemovingLabel : app::accounts::kRemoveLabel);
  });
  line->add(remove);
  return line;
}

}  // namespace vek::app::ui::accounts
