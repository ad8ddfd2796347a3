// The accounts page in the window frame: from window states set up for the picture (no
// accounts, a link running, a failed link, a 700 px window) and from the real window on the
// seeded M portfolio, with a few accounts switched to dated positions and one linked.

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/flows/brokerage/texts.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/pages/pages.h"
#include "app/ui/startup/frame_pages.h"
#include "app/ui/window/frame/window_frame.h"
#include "app/ui/window/main_window.h"
#include "data/repo/repository.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace accounts_page_shots {

using app::state::AccountListRow;

AccountListRow account(std::string id, std::string type, std::string institution, bool snapshot,
                       core::LinkedVia via) {
  AccountListRow r;
  r.id = std::move(id);
  r.type_label = std::move(type);
  r.institution = std::move(institution);
  r.last_synced = "Jan 1, 2026 09:30";
  r.tracking = snapshot;
  r.linked_via = via;
  return r;
}

std::vector<AccountListRow> sample_accounts() {
  AccountListRow linked =
      account("snaptrade-1", "Roth IRA", "Alpha Securities", false, core::LinkedVia::SnapTrade);
  linked.nickname = "Alpha Securities Roth IRA - ****5678";
  AccountListRow house = account("manual-1", "Brokerage", "Bank", true, core::LinkedVia::Manual);
  house.display_name = "House fund";
  house.color = "teal";
  house.latest_snapshot = std::chrono::year{2025} / std::chrono::December / 5;
  return {linked, house, account("ofx-1", "401(k)", "Credit Union", false, core::LinkedVia::Ofx)};
}

app::state::AppState accounts_state() {
  app::state::AppState s = app::state::AppState::create_empty();
  s.portfolio.portfolio_not_ready.set(false);
  s.nav.sidebar_visible.set(true);
  s.nav.current_view.set(app::state::View::Accounts);
  return s;
}

app::state::Slot<void()> nothing() {
  return std::make_shared<const std::function<void()>>([] {});
}

// The seeded accounts as a person would have set them up: two tracked by dated positions
// (one of them with a snapshot), one linked through the brokerage with its long name.
void vary_seeded_accounts(data::SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn.ok()) return;
  (void)(*conn)->execute_batch(
      "UPDATE accounts SET tracking = 'snapshot', display_name = 'House fund', color = 'teal' WHERE id = "
      "'acct3';"
      "UPDATE accounts SET tracking = 'snapshot' WHERE id = 'acct5';"
      "UPDATE accounts SET linked_via = 'snaptrade', nickname = 'Alpha Securities Roth IRA - ****5678' WHERE "
      "id = "
      "'acct2';"
      "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
      "source, "
      "created_at) VALUES ('acct3', 'XAAA', '2025-12-05', '10', '1000', 'USD', 'manual', "
      "'2025-12-05T00:00:00+00:00');");
}

}  // namespace accounts_page_shots
}  // namespace

const StartWith kVariedAccounts{"seeded M, accounts varied", accounts_page_shots::vary_seeded_accounts};

QImage seeded_accounts_page(QSize size, const std::string& theme, bool hide_amounts,
                            const std::function<void(testing::Running&)>& then) {
  using namespace accounts_page_shots;
  return real_window(
      testing::Seed::M, app::state::View::Accounts, size, theme,
      [hide_amounts, then](testing::Running& app) {
        app.wait_until([&] { return !app.state().flows.account_list_rows.get_untracked().empty(); });
        app.state().prefs.hide_amounts.set(hide_amounts);
        // The keymap's Escape, then Down twice: the second account is selected, whichever an
        // earlier sheet of a shared start left selected.
        if (const auto& handle = app.state().nav.list_navigator.get_untracked(); handle && handle->clear)
          (*handle->clear)();
        for (int i = 0; i < 2; ++i) {
          if (const auto& handle = app.state().nav.list_navigator.get_untracked(); handle && handle->move_by)
            (*handle->move_by)(1);
        }
        if (then) then(app);
        // The pointer rests beside the title, so no row or sidebar entry shows its hover, and
        // the colour runs of the page switch end before the picture.
        QTest::mouseMove(&app.window(), QPoint(900, 110));
        app.wait_until([] {
          const auto clock = app::ui_context::frame_clock();
          return !clock || clock->active == 0;
        });
      },
      kVariedAccounts.edit_database);
}

void frame_with_pages(toolkit::View& page, const app::state::AppState& s, int width) {
  constexpr int kHeight = 820;
  app::theme::StyleRecord bare;
  bare.padding = app::theme::Edges{0, 0, 0, 0};
  bare.row_gap = 0;
  bare.align_items = app::theme::AlignItems::Stretch;
  page.set_layer(1, bare);
  page.resize(width, kHeight);
  frame::FrameInputs in;
  in.parts = ::vek::app::ui::startup::frame_pages();
  in.pages = views::page_builders(s);
  in.modals.account_dialogs = views::account_dialogs(s);
  frame::Frame f = frame::build_window_frame(&page, s, std::move(in));
  app::theme::StyleRecord fixed;
  fixed.width = app::theme::Length::px(width);
  fixed.height = app::theme::Length::px(kHeight);
  f.root->set_layer(1, fixed);
  page.add(f.root);
}

app::state::AppState sample_accounts_state() {
  using namespace accounts_page_shots;
  app::state::AppState s = accounts_state();
  s.flows.account_list_rows.set(sample_accounts());
  return s;
}

void accounts_page_empty_shot(toolkit::View& page) {
  using namespace accounts_page_shots;
  frame_with_pages(page, accounts_state(), 1280);
}

void accounts_page_linking_shot(toolkit::View& page) {
  using namespace accounts_page_shots;
  app::state::AppState s = accounts_state();
  s.shared->brokerage_linking_configured = true;
  s.shared->callbacks.brokerage.connect_account = nothing();
  s.flows.account_list_rows.set(sample_accounts());
  s.flows.linking.set(true);
  s.flows.link_status.set(std::string("Waiting for the brokerage to confirm the connection…"));
  frame_with_pages(page, s, 1280);
}

void accounts_page_link_error_shot(toolkit::View& page) {
  using namespace accounts_page_shots;
  app::state::AppState s = accounts_state();
  s.shared->brokerage_linking_configured = true;
  s.shared->callbacks.brokerage.connect_account = nothing();
  // The words a refused portal start reaches the page with.
  s.flows.link_error.set(app::snaptrade_flow::connect_failure_text(app::snaptrade_flow::service_error(
      "failed to start connection portal: ", data::DataError::snaptrade("1012", "refused"))));
  frame_with_pages(page, s, 1280);
}

void accounts_page_narrow_700_shot(toolkit::View& page) {
  using namespace accounts_page_shots;
  app::state::AppState s = accounts_state();
  s.flows.account_list_rows.set(sample_accounts());
  frame_with_pages(page, s, 700);
}

QImage accounts_page_loaded_shot(QSize size, const std::string& theme) {
  return seeded_accounts_page(size, theme, false);
}

QImage accounts_page_amounts_hidden_shot(QSize size, const std::string& theme) {
  return seeded_accounts_page(size, theme, true);
}

}  // namespace vek::app::ui::gallery
