/*
 * Builds the context menu of a transaction row and carries out its entries. row_context_menu puts
 * the list from row_menu_entries and the pointer position into the window's overlay signals. The
 * entries' closures hold copies of signal handles and row values, so they act on the row as it was
 * when the menu was built. They work mostly by writing signals: some switch the current view,
 * others overwrite the page's filter inputs. Writes that form one change are batched, so that
 * dependents don't run on a half-made state.
 */
#include "app/logic/pages/transactions/row_menu.h"

#include <chrono>
#include <functional>
#include <utility>

#include "app/logic/kit/clipboard/copy_feedback.h"
#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/transactions/columns.h"
#include "app/logic/pages/transactions/filters.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/state/app_state.h"
#include "core/unicode.h"

namespace vek::app::transactions {

namespace {}  // namespace

bool has_security(const TransactionRow& row) {
  // A blank symbol counts as no security, even if it holds only whitespace; "Cash" is matched
  // exactly, on the untrimmed text.
  return !core::unicode::trim(row.symbol).empty() && row.symbol != "Cash";
}

core::TimeRange around_range(core::Date trade_date) {
  // Going through sys_days makes the shift count real days across month ends: 2024-03-15 gives
  // 2024-02-14 to 2024-04-14.
  const std::chrono::sys_days day(trade_date);
  return core::TimeRange{core::TimeRange::Kind::Custom, core::Date(day - std::chrono::days(30)),
                         core::Date(day + std::chrono::days(30))};
}

// Seven fields with tabs between them and none at the end: date, account, kind, symbol, quantity,
// price, amount. Numbers come from to_string, and the amount goes through signed_amount first.
std::string copy_row_text(const TransactionRow& row) {
  std::string out = core::format_date(row.trade_date);
  for (const std::string* field : {&row.account_label, &row.kind_label, &row.symbol}) {
    out += '\t';
    out += *field;
  }
  out += '\t' + row.quantity.to_string();
  out += '\t' + row.price.to_string();
  out += '\t' + signed_amount(row).to_string();
  return out;
}

void open_row_security(const state::NavigationState& nav, const state::SubjectState& subject,
                       const TransactionRow& row) {
  // The view changes in the same batch as the security it shows and the view to return to.
  // Emptying the extra selection keeps one made for an earlier security from carrying over.
  reactive::batch([&] {
    subject.security_extra_selection.set({});
    nav.security_return_view.set(state::View::Transactions);
    subject.open_security.set(state::RecentSecurity{row.symbol, row.security_name, std::nullopt});
    nav.current_view.set(state::View::Security);
  });
}

void only_kind(const TransactionsPageState& page, core::TransactionKind kind) {
  // A menu entry's closure can outlive the page, whose signals go with its scope. They are made
  // together, so testing one stands for both written here.
  if (!page.kind_codes.is_alive()) return;
  reactive::batch([&] {
    // The same choice is held twice, as codes for the Kind filter and as a set of kinds; writing
    // only one would leave them disagreeing.
    page.kind_codes.set({std::string(code_of_kind(kind))});
    page.kinds.set({kind});
  });
}

void only_around(const TransactionsPageState& page, core::Date trade_date) {
  if (!page.range.is_alive()) return;
  const core::TimeRange range = around_range(trade_date);
  // Four signals describe one custom range: the two typed texts, the key and the range itself. The
  // texts are formatted from the same dates, so the fields show what the table is filtered by.
  reactive::batch([&] {
    page.custom_from_text.set(core::format_date(range.from));
    page.custom_to_text.set(core::format_date(range.to));
    page.range_key.set(std::string(kCustomRangeKey));
    page.range.set(range);
  });
}

void add_row_note(const state::NavigationState& nav, const state::NotesState& notes,
                  const TransactionRow& row) {
  // The note is linked by the security's id, not its symbol. The new-note flag goes up and the
  // selected note is dropped in one batch with the switch to Notes.
  reactive::batch([&] {
    notes.new_note_links.set({core::NoteLinkTarget::security(core::SecurityId(row.security_id))});
    notes.new_note.set(true);
    notes.selected_note.set(std::nullopt);
    nav.current_view.set(state::View::Notes);
  });
}

void copy_row(platform::Clipboard& clipboard, const std::string& text) {
  // The toast appears only when the copy reports success.
  if (clipboard::copy_with_feedback(clipboard, text))
    toast::push(toast::ToastKind::Info, "Copied", "Row copied as tab-separated text");
}

std::vector<state::ContextMenuItem> row_menu_entries(const TransactionsPageState& page,
                                                     const state::AppState& s, const TransactionRow& row,
                                                     std::shared_ptr<platform::Clipboard> clipboard) {
  std::vector<state::ContextMenuItem> out;
  // Decides which entries exist: a row without a security starts at the account entry and has
  // neither tags nor note.
  const bool security = has_security(row);
  if (security) {
    // The row is captured by value, since the reference passed in may be gone by the time the
    // entry is chosen.
    out.push_back(state::menu_entry("Open " + row.symbol, [nav = s.nav, subject = s.subject, row] {
      open_row_security(nav, subject, row);
    }));
    out.push_back(
        state::menu_entry("Open " + row.symbol + " in chart",
                          [request = s.chart.symbol_request, symbol = row.symbol] { request.set(symbol); }));
    out.push_back(state::menu_divider());
    // Narrows through the search text, replacing what was typed there; the other filters stay as
    // they are.
    out.push_back(state::menu_entry("Only " + row.symbol, [search = page.search_text, symbol = row.symbol] {
      if (search.is_alive()) search.set(symbol);
    }));
  }
  // The label shows the shortened account name, but the filter is set by id.
  out.push_back(state::menu_entry("Only " + accounts::short_account_name(row.account_label),
                                  [ids = page.account_ids, id = row.account_id] {
                                    if (ids.is_alive()) ids.set({id});
                                  }));
  out.push_back(
      state::menu_entry("Only " + row.kind_label, [page, kind = row.kind] { only_kind(page, kind); }));
  out.push_back(state::menu_entry("Around " + row.date_text,
                                  [page, date = row.trade_date] { only_around(page, date); }));
  out.push_back(state::menu_divider());
  // The text is made now, not on the click. The closure takes over this function's share of the
  // clipboard; with a null one the entry does nothing.
  out.push_back(state::menu_entry("Copy row", [clipboard = std::move(clipboard), text = copy_row_text(row)] {
    if (clipboard) copy_row(*clipboard, text);
  }));
  if (security) {
    out.push_back(state::menu_entry("Tags\u2026", [target = s.nav.tag_picker_target, row] {
      target.set(state::SecurityTarget{row.security_id, row.symbol, row.security_name});
    }));
    out.push_back(state::menu_entry("Add note",
                                    [nav = s.nav, notes = s.notes, row] { add_row_note(nav, notes, row); }));
  }
  out.push_back(state::menu_divider());
  out.push_back(state::menu_entry("Clear filters", [page] { clear_filters(page); }));
  return out;
}

void row_context_menu(const TransactionsPageState& page, const state::AppState& s, const TransactionRow& row,
                      state::WindowPoint pointer, std::shared_ptr<platform::Clipboard> clipboard) {
  s.overlays.context_menu_items.set(row_menu_entries(page, s, row, std::move(clipboard)));
  s.overlays.context_menu_position.set(pointer);
}

}  // namespace vek::app::transactions
