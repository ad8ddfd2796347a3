// The window at its least size, the pages beside the hidden sidebar; and the pages of
// figures while a new base currency is worked out, with the Settings row that chose it.
#include <QCoreApplication>

#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace narrow_and_recomputing_shots {

void settle(testing::Running& app) { settle_pointer_in_top_bar(app); }

using app::state::View;

// The sidebar hidden, as it hides itself below 900.
std::vector<Shot> least_size(testing::Running& app) {
  const app::state::AppState& s = app.state();
  std::vector<Shot> shots;
  for (const View view : {View::Overview, View::Holdings, View::Allocation, View::Transactions,
                          View::Accounts, View::Settings}) {
    s.nav.current_view.set(view);
    // The ledger's rows come by a load of their own, which a busy machine answers late.
    if (view == View::Transactions)
      app.wait_until([&] {
        return s.loaded.transactions_page.get_untracked() && !s.loaded.transactions_loading.get_untracked();
      });
    settle(app);
    shots.push_back({QString::fromUtf8(app::state::view_label(view)), app.grab()});
  }
  return shots;
}

std::vector<Shot> recomputing(testing::Running& app) {
  const app::state::AppState& s = app.state();
  // What a switch to euros shows until the rebuild lands (the figures stay the dollars').
  s.portfolio.recomputing_in.set(core::Currency::EUR);
  std::vector<Shot> shots;
  const auto shoot = [&](const char* caption, View view) {
    s.nav.current_view.set(view);
    settle(app);
    shots.push_back({QString::fromUtf8(caption), app.grab()});
  };
  shoot("overview while the figures are worked out in EUR", View::Overview);
  s.nav.settings_section.set(std::string("Accounts"));
  shoot("the settings row that chose EUR", View::Settings);
  s.portfolio.recomputing_in.set(std::nullopt);
  return shots;
}

}  // namespace narrow_and_recomputing_shots
}  // namespace

QImage window_least_size_shot(QSize size, const std::string& theme) {
  return real_window_states(app::state::View::Overview, size, theme, narrow_and_recomputing_shots::least_size,
                            6);
}

QImage base_recomputing_shot(QSize size, const std::string& theme) {
  return real_window_states(app::state::View::Overview, size, theme,
                            narrow_and_recomputing_shots::recomputing, 2);
}

}  // namespace vek::app::ui::gallery
