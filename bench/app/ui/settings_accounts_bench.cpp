// The Accounts settings section built and laid out on the window's thread with the L
// portfolio's 20 accounts (and one row's editor open), in a 1280 × 820 settings page.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <string>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/settings/settings_page_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace {

using vek::app::settings::SettingsSection;
using vek::app::state::AccountListRow;

// Fills n account rows from the index alone, so each run lays out the same mix of rows. The moduli
// differ so that badges, colours and names fall in varied combinations: with n = 20, four rows are
// Roth IRA (1, 6, 11, 16), three have a display name (2, 8, 14), seven have a colour and five are
// linked through SnapTrade.
std::vector<AccountListRow> settings_accounts(size_t n) {
  std::vector<AccountListRow> out;
  for (size_t i = 0; i < n; ++i) {
    AccountListRow r;
    r.id = "acct" + std::to_string(i);
    r.type_label = i % 5 == 1 ? "Roth IRA" : "Brokerage";
    r.institution = "Broker " + std::to_string(i % 4 + 1);
    r.nickname = "Alpha Securities Roth IRA - ****" + std::to_string(1000 + i);
    if (i % 6 == 2) r.display_name = "Family account " + std::to_string(i);
    if (i % 3 == 1) r.color = "teal";
    r.last_synced = "2026-03-05 14:05";
    r.tracking = i % 3 == 0;
    r.linked_via = i % 4 == 0 ? vek::core::LinkedVia::SnapTrade : vek::core::LinkedVia::Manual;
    // Only tracked rows get a snapshot date; with n = 20 those are the seven rows 0, 3, up to 18.
    if (r.tracking) r.latest_snapshot = std::chrono::year{2026} / std::chrono::March / 5;
    out.push_back(std::move(r));
  }
  return out;
}

// The Accounts section built afresh (from Notifications), laid out.
void BM_SettingsAccountsSectionBuild(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-settings-accounts");
  vek::app::ui::test_support::install_default_theme();
  const vek::reactive::Scope outer = vek::reactive::Scope::root().child();
  auto s = outer.run([] { return vek::app::state::AppState::create_empty(); });
  s.shared->brokerage_linking_configured = true;
  s.nav.current_view.set(vek::app::state::View::Settings);
  s.flows.account_list_rows.set(settings_accounts(static_cast<size_t>(state.range(0))));
  auto* window = new QWidget;
  window->resize(1280, 820);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = static_cast<vek::app::ui::settings::SettingsPageView*>(
      outer.run([&] { return vek::app::ui::settings::settings_page(s); }));
  layout->addWidget(page);
  window->show();
  // The page's first show is handled here, before the loop, so it isn't counted in the first pass.
  QApplication::processEvents();
  const auto& f = page->inputs().frame;
  for (auto _ : state) {
    f.section.set(SettingsSection::Accounts);
    QApplication::processEvents();
    // Leaving Accounts happens off the clock; it makes the next pass a real switch to the section
    // again.
    state.PauseTiming();
    f.section.set(SettingsSection::Notifications);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  // The window owns the page through its layout, so this deletes the widgets while the scope they
  // were built in still exists.
  delete window;
  outer.dispose();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_SettingsAccountsSectionBuild)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
