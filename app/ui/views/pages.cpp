/*
 * Registers one builder for each page listed here; each lambda holds its own copy of the state, so
 * it can run after this call returns.
 */
#include "app/ui/views/pages.h"

#include "app/ui/views/accounts/accounts_page_view.h"
#include "app/ui/views/import_review/import_review_page_view.h"

namespace vek::app::ui::views {

frame::PageBuilders page_builders(const state::AppState& s) {
  frame::PageBuilders pages;
  pages.set(state::View::Accounts, [s] { return accounts::accounts_page(s); });
  pages.set(state::View::ImportReview, [s] { return import_review::import_review_page(s); });
  return pages;
}

}  // namespace vek::app::ui::views
