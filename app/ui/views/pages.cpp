#include "app/ui/views/pages.h"

#include "app/ui/views/accounts/accounts_page_view.h"

namespace vek::app::ui::views {

frame::PageBuilders page_builders(const state::AppState& s) {
  frame::PageBuilders pages;
  pages.set(state::View::Accounts, [s] { return accounts::accounts_page(s); });
  return pages;
}

}  // namespace vek::app::ui::views
