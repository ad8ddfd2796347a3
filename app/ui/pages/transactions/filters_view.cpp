/*
 * Describes the filter bar as a list of items and builds the widgets that the account popover and
 * the custom dates need. The items' closures hold copies of the page state or of single signals
 * from it, so they go on working with the page's signals after filter_definitions returns. The
 * popover and the date slot each wrap a dynamic child: one tracked signal decides the content, and
 * the rest is built untracked. Date texts are checked singly for each field's look and as a pair
 * for the refusal line.
 */
#include "app/ui/pages/transactions/filters_view.h"

#include <QString>
#include <string>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/transactions/filters.h"
#include "app/logic/pages/transactions/text_utils.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::transactions {

namespace {
namespace toolkit = ui::toolkit;
namespace c = ui::components;
namespace lc = app::components;

c::FilterItem account_item(const app::transactions::TransactionsPageState& page) {
  lc::CustomChipItem<QWidget*> item;
  item.popover_width = 220;
  item.title = "Account";
  item.summary = [ids = page.account_ids, accounts = page.accounts] {
    return accounts.with([&](const std::vector<core::Account>& list) {
      return app::transactions::account_filter_summary(ids.get(), list);
    });
  };
  // Only two counts decide this: with two accounts ticked out of five, account_filter_active gets
  // 2 and 5. Both reads are tracked, so adding an account can change the answer without a new
  // tick.
  item.is_active = [ids = page.account_ids, accounts = page.accounts] {
    const size_t total = accounts.with([](const std::vector<core::Account>& list) { return list.size(); });
    return app::transactions::account_filter_active(ids.get().size(), total);
  };
  item.clear = [page] { app::transactions::account_filter_reset(page); };
  item.content = [page](std::function<void()>) { return account_filter_popover(page); };
  return item;
}

c::FilterItem kind_item(const app::transactions::TransactionsPageState& page) {
  lc::MultiSelectItem item;
  item.selected = page.kind_codes;
  item.popover_width = 200;
  item.title = "Kind";
  item.options = app::transactions::kind_options();
  // Every change rebuilds the kinds from the codes ticked, both in one step.
  item.on_change = [page](const std::vector<std::string>& codes) {
    // A change that arrives after the page's signals are gone is dropped instead of being written
    // to them.
    if (page.kinds.is_alive()) app::transactions::set_kind_codes(page, codes);
  };
  return item;
}

c::FilterItem range_item(const app::transactions::TransactionsPageState& page) {
  lc::ChoiceItem item;
  item.value = page.range_key;
  item.popover_width = 110;
  item.title = "Range";
  item.options = app::transactions::range_options();
  item.on_change = [page](const std::string& code) { app::transactions::select_range_preset(page, code); };
  return item;
}
}  // namespace

std::vector<ui::components::FilterItem> filter_definitions(
    const app::transactions::TransactionsPageState& page) {
  std::vector<ui::components::FilterItem> items;
  items.push_back(account_item(page));
  items.push_back(kind_item(page));
  items.push_back(range_item(page));
  // This item is in the list for every range; the slot empties itself when the range is not
  // custom, so the list need not be rebuilt when the range changes.
  items.push_back(lc::CustomViewItem<QWidget*>{[page] { return custom_range_slot(page); }});
  items.push_back(lc::DividerItem{});
  // Wide enough for its placeholder.
  items.push_back(lc::SearchItem{page.search_text, 180, "Search symbol or #tag", page.search_focus_request});
  items.push_back(lc::DividerItem{});
  items.push_back(app::transactions::amount_filter(page));
  items.push_back(lc::RangeItem{std::nullopt, std::nullopt, page.min_quantity_text, page.max_quantity_text,
                                "Qty", app::transactions::bound_refusal});
  items.push_back(lc::SegmentedItem{page.hide_sweeps, "Sweeps", {"Shown", "Hidden"}});
  return items;
}

QWidget* account_filter_popover(const app::transactions::TransactionsPageState& page) {
  auto* host = new ui::toolkit::View(ui::toolkit::Axis::Column);
  ui::toolkit::dyn_child(host, [ids = page.account_ids, accounts = page.accounts]() -> QWidget* {
    // Only the accounts are read here, so a change in them rebuilds the list. The ticked ids are
    // handed on as a signal, not read, and the list is built untracked, so a tick does not replace
    // the rows being clicked.
    ui::components::MultiSelectSpec spec;
    spec.options = accounts.with(app::transactions::account_options);
    spec.option_count = spec.options.size();
    spec.selection = ids;
    return reactive::untrack([&] { return ui::components::multi_select_list(std::move(spec)); });
  });
  return host;
}

QWidget* custom_range_slot(const app::transactions::TransactionsPageState& page) {
  auto* slot = new ui::toolkit::View(ui::toolkit::Axis::Row);
  slot->setObjectName(QStringLiteral("transactions-custom-range"));
  ui::toolkit::dyn_child(slot, [page]() -> QWidget* {
    // The range key is the only tracked read. Any other range gives an empty row, not a null
    // pointer.
    if (!app::transactions::shows_custom_dates(page.range_key.get()))
      return new ui::toolkit::View(ui::toolkit::Axis::Row);
    // Without untrack, a date text read while building would make each keystroke rebuild the row
    // and replace the field being typed in.
    return reactive::untrack([&] { return custom_range_row(page.custom_from_text, page.custom_to_text); });
  });
  return slot;
}

QWidget* custom_range_row(reactive::Signal<std::string> from, reactive::Signal<std::string> to) {
  auto* row = ui::toolkit::box(ui::toolkit::Axis::Row, app::transactions::custom_range_row_style);
  row->add(date_text_field(from, app::transactions::kFromPlaceholder));
  row->add(ui::toolkit::label("\u2013", app::transactions::range_dash_text_style));
  row->add(date_text_field(to, app::transactions::kToPlaceholder));
  // Reads both texts, so the binding that calls it runs again when either date is edited. No
  // refusal becomes an empty text there, and the label itself stays.
  auto why = [from, to] { return app::transactions::custom_range_refusal(from.get(), to.get()); };
  // Its room is kept, so the bar wraps the same way with a refusal as without one.
  auto* line = ui::toolkit::label(
      "", [] { return app::theme::refusal_inline_room_style(app::transactions::kDateRefusalRoom); });
  line->setObjectName(QStringLiteral("transactions-date-refusal"));
  ui::toolkit::bind_text(line, [why] { return why().value_or(std::string()); });
  row->add(line);
  return row;
}

ui::components::TextInput* date_text_field(reactive::Signal<std::string> text, std::string_view placeholder) {
  // A field with text that is no date is drawn refused; the table keeps its last range.
  auto style = [text] {
    // The field's text goes in as the first date with the second left empty, for the To field as
    // well, so a field's look depends on its own text and not on the other date.
    return app::transactions::date_text_field_style(text.with(
        [](const std::string& t) { return app::transactions::custom_range_refusal(t, {}).has_value(); }));
  };
  ui::components::TextInput* input = ui::components::text_input(text);
  input->setObjectName(QStringLiteral("transactions-date-field"));
  input->set_placeholder(ui::toolkit::text_of(placeholder));
  ui::toolkit::bind(input, style, 1);
  // The input and its editor share one style function, so both follow the same check of the text.
  ui::components::style_editor(input, style);
  return input;
}

}  // namespace vek::app::ui::transactions
