/*
 * Connects the application state to the pages, dialogs and overlays of the window. One function
 * fills a table from view to page builder, and the others return installers that take a window.
 * Nothing is built while these functions run: the work happens when the caller invokes a returned
 * closure. Each closure holds its own copy of the state, so the reference passed in need not
 * outlive the call.
 */
#include "app/ui/pages/pages.h"

#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/pages/accounts/account_dialogs_view.h"
#include "app/ui/pages/accounts/accounts_page_view.h"
#include "app/ui/pages/allocation/page_view.h"
#include "app/ui/pages/chart/inspector/indicator_docs_view.h"
#include "app/ui/pages/chart/shell/chart_page_view.h"
#include "app/ui/pages/holdings/holdings_page_view.h"
#include "app/ui/pages/import_review/import_review_page_view.h"
#include "app/ui/pages/import_review/review_dialogs_view.h"
#include "app/ui/pages/notes/editor/note_editor_dialog.h"
#include "app/ui/pages/notes/page/notes_page_view.h"
#include "app/ui/pages/overview_grid/layout_view.h"
#include "app/ui/pages/performance/page_view.h"
#include "app/ui/pages/security/page_view.h"
#include "app/ui/pages/settings/settings_page_view.h"
#include "app/ui/pages/symbol_picker/symbol_picker_view.h"
#include "app/ui/pages/tags/delete_tag_dialog_view.h"
#include "app/ui/pages/tags/detail/tag_detail_view.h"
#include "app/ui/pages/tags/member_picker_view.h"
#include "app/ui/pages/tags/tag_picker_view.h"
#include "app/ui/pages/tags/tags_page_view.h"
#include "app/ui/pages/transactions/transactions_page_view.h"

namespace vek::app::ui::views {

frame::PageBuilders page_builders(const state::AppState& s) {
  frame::PageBuilders pages;
  pages.set(state::View::Overview, [s] { return overview_grid::overview_page(s); });
  // This page takes parts of the state instead of the whole. The shared part is dereferenced when
  // the page is built, so it must not be null by then.
  pages.set(state::View::Accounts, [s] { return accounts::accounts_page(s.nav, s.flows, *s.shared); });
  pages.set(state::View::Holdings, [s] { return holdings::holdings_page(s); });
  pages.set(state::View::Allocation, [s] { return allocation::route_allocation_page(s); });
  pages.set(state::View::Transactions, [s] { return transactions::transactions_page(s); });
  pages.set(state::View::ImportReview, [s] { return import_review::import_review_page(s); });
  pages.set(state::View::Tags, [s] { return tags::tags_page(s); });
  pages.set(state::View::Settings, [s] { return settings::settings_page(s); });
  // The chart page also receives inline note editing, made from the portfolio, the subject and the
  // shared state each time the page is built.
  pages.set(state::View::Chart, [s] {
    return chart_shell::chart_page(s, {}, notes::inline_note_editing(s.portfolio, s.subject, s.shared));
  });
  pages.set(state::View::Performance, [s] { return performance::page(s); });
  // The one page registered with an explicit show mode; the others take the default of set. Each
  // build makes its own desktop opener, held by a shared pointer.
  pages.set(
      state::View::Security,
      [s] { return security::security_page(s, std::make_shared<platform::DesktopOpener>()); },
      frame::PageShow::UpToDate);
  pages.set(state::View::Tag, [s] { return tags::build_tag_page(s); });
  pages.set(state::View::Notes, [s] { return notes::notes_page(s); });
  return pages;
}

// Unlike the other installers, this one also takes the window's width as a signal, handed on as a
// signal so the dialogs can follow it instead of getting one fixed number.
std::function<void(QWidget* window, state::Signal<double> window_width)> account_dialogs(
    const state::AppState& s) {
  return [s](QWidget* window, state::Signal<double> window_width) {
    accounts::account_modals(window, s, window_width);
  };
}

// Only the portfolio and the flows reach the review dialogs, though the closure keeps the whole
// state.
std::function<void(QWidget* window)> review_dialogs(const state::AppState& s) {
  return [s](QWidget* window) { import_review::install_review_dialogs(window, s.portfolio, s.flows); };
}

// Groups the member picker, the tag picker and the delete dialog, so one call puts all three on
// the same window. Calling the result again on that window would run all three installs again.
std::function<void(QWidget* window)> tag_layers(const state::AppState& s) {
  return [s](QWidget* window) {
    member_picker::overlay(window, s);
    tags::tag_picker(window, s);
    tags::install_delete_tag_dialog(window, s);
  };
}

std::function<void(QWidget* window)> search_layer(const state::AppState& s) {
  return [s](QWidget* window) { symbol_picker::overlay(window, s); };
}

// The docs layer needs only the chart part of the state.
std::function<void(QWidget* window)> indicator_docs_layer(const state::AppState& s) {
  return [s](QWidget* window) { inspector::install_docs_layer(window, s.chart); };
}

}  // namespace vek::app::ui::views
