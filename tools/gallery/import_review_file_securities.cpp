// The import review's FILE, SECURITIES and SKIPPED sections in the real window on the seeded M
// portfolio, one start: a generic export of three held symbols and one new, with a broken line
// and an unreadable date, staged against the portfolio; then the sections with nothing to
// list, a re-read in flight, the matched group open with the skipped links, a failed re-read,
// the single column, the mapping panel, an OFX statement without a header, the offline
// switch and the committed import.

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"
#include "core/import.h"
#include "tools/gallery/review_shots.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace import_review_file_shots {

using app::state::View;

void settle(testing::Running& app) { settle_review(app, QPoint(1200, 780)); }

std::string statement_text(testing::Running& app) {
  const std::vector<std::string> tickers = stored_tickers(app, 3);
  std::string text = "Date,Action,Symbol,Description,Quantity,Price,Amount\n";
  text += "2025-02-03,Buy," + tickers[0] + ",,10,41.20,-412.00\n";
  text += "2025-02-10,Buy," + tickers[1] + ",,4,120.00,-480.00\n";
  text += "2025-02-11,Buy," + tickers[2] + ",,3,50.00,-150.00\n";
  text += "2025-03-04,Buy,XYZQ,Xyzq Robotics,25,8.00,-200.00\n";
  text += "2025-03-05,\"Buy,XYZQ,,1,8.00,-8.00\n";
  text += "someday,Buy," + tickers[1] + ",,1,1.00,-1.00\n";
  return text;
}

QWidget* shown(testing::Running& app, const QString& name) { return shown_widget(app, name); }

void click(testing::Running& app, QWidget* w) { click_and_settle(app, w, QPoint(1200, 780)); }

std::vector<Shot> file_shots(testing::Running& app) {
  const app::state::AppState& s = app.state();
  std::vector<Shot> shots;
  const auto shoot = [&](const char* caption, const char* section) {
    settle(app);
    scroll_to_section(app, QString::fromUtf8(section));
    settle(app);
    shots.push_back({QString::fromUtf8(caption), app.grab()});
  };
  quiet_import_notices(s);
  if (!stage_statement(app, "export-2025.csv", statement_text(app), QStringLiteral("SECURITIES")))
    return shots;
  quiet_import_notices(s);
  s.flows.review_message.set(std::nullopt);
  const app::state::StagedImport staged = *s.flows.staged_import.get_untracked();

  restage(s, staged, [](core::import::ImportPlan& p, core::ParsedStatement& st, app::state::StagedImport&) {
    p.securities.clear();
    st.warnings.clear();
    st.skipped = 0;
  });
  rebuild_review(app);
  shoot("empty", "securities-section");
  s.flows.staged_import.set(staged);
  rebuild_review(app);

  // Apply sent while nothing answers: the panel stays as it was until the re-read arrives.
  // A real re-read would land at a time of the machine's choosing, before or after a picture.
  const auto apply = s.shared->callbacks.import.apply_column_map;
  s.shared->callbacks.import.apply_column_map =
      std::make_shared<const std::function<void(const app::state::ColumnMapRequest&)>>(
          [](const app::state::ColumnMapRequest&) {});
  click(app, shown(app, QStringLiteral("remember-switch")));
  click(app, shown(app, QStringLiteral("apply-mapping")));
  shoot("loading", "file-section");
  s.shared->callbacks.import.apply_column_map = apply;
  rebuild_review(app);

  click(app, shown(app, QStringLiteral("matched-toggle")));
  shoot("loaded", "securities-section");

  s.flows.review_message.set(std::string("Could not re-read export-2025.csv: the database is locked"));
  shoot("error", "file-section");
  s.flows.review_message.set(std::nullopt);

  const QSize wide = app.window().size();
  app.window().resize(859, wide.height());
  settle(app);
  app.click_text("Decisions");
  shoot("narrow-859", "securities-section");
  app.window().resize(wide);
  settle(app);

  shoot("generic-mapping", "file-section");

  restage(s, staged,
          [](core::import::ImportPlan& p, core::ParsedStatement& st, app::state::StagedImport& out) {
            st.format = "ofx";
            st.layout = "ofx";
            st.header.reset();
            p.header_row.reset();
            out.raw_text = nullptr;
          });
  rebuild_review(app);
  click(app, shown(app, QStringLiteral("layout-choice")));
  app.click_text(QString::fromUtf8("Generic (map columns)"));
  shoot("ofx-no-header", "file-section");
  s.flows.staged_import.set(staged);
  rebuild_review(app);

  // A drain of the background's status puts its own network state back, maybe between the
  // change and the picture: shoot again until the picture was taken offline throughout.
  const uint8_t network = s.status.network_state.get_untracked();
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (attempt > 0) shots.pop_back();
    s.status.network_state.set(2);
    shoot("offline-switch", "file-section");
    if (s.status.network_state.get_untracked() == 2) break;
  }
  s.status.network_state.set(network);

  if (!app.click_text("Commit")) return shots;
  if (!app.wait_until([&] { return s.nav.current_view.get_untracked() != View::ImportReview; })) return shots;
  fix_commit_time(s);
  s.flows.show_last_import.set(true);
  app.open(View::ImportReview);
  app.wait_until([&] { return app.find_text("Close") != nullptr; });
  shoot("read-only", "securities-section");
  return shots;
}

}  // namespace import_review_file_shots
}  // namespace

QImage import_review_file_securities_shot(QSize size, const std::string& theme) {
  using namespace import_review_file_shots;
  std::vector<Shot> shots;
  real_window(testing::Seed::M, View::ImportReview, size, theme,
              [&](testing::Running& app) { shots = file_shots(app); });
  if (shots.size() != 9) return {};
  return shot_grid(shots, size, theme == "Light Vek");
}

}  // namespace vek::app::ui::gallery
