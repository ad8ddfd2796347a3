#pragma once
// What the import review's window sheets share: the pointer parked and the motion settled
// before a picture, the portfolio's tickers for a statement, a statement staged through the
// import command's own steps, the staged import changed in place, a shown widget found,
// clicked and scrolled to, the routine import notices off, the page built again, and a
// committed import's time fixed.

#include <QPoint>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "core/import.h"

class QWidget;

namespace vek::app::testing {
class Running;
}

namespace vek::app::ui::gallery {

// The pointer rests at `pointer`, so nothing shows its hover, and the colour runs end.
void settle_review(testing::Running& app, QPoint pointer);
// The first `n` tickers of the stored securities in byte order, "VTI" where there are fewer.
std::vector<std::string> stored_tickers(testing::Running& app, size_t n);
// Writes `text` as `file_name` in the data folder and runs the import command's work on this
// thread (read, plan, stage); true once a label reading `shown` is on screen.
bool stage_statement(testing::Running& app, const std::string& file_name, const std::string& text,
                     const QString& shown);
// The staged import with its plan, the statement it holds and the record changed by `edit`,
// shown at once.
template <class F>
void restage(const app::state::AppState& s, const app::state::StagedImport& staged, F edit) {
  auto plan = std::make_shared<core::import::ImportPlan>(*staged.plan);
  auto statement = std::make_shared<core::ParsedStatement>(*plan->statement);
  app::state::StagedImport changed = staged;
  edit(*plan, *statement, changed);
  plan->statement = statement;
  changed.plan = plan;
  s.flows.staged_import.set(changed);
}
// The first visible widget of that name; replaced ones wait for deletion hidden.
QWidget* shown_widget(testing::Running& app, const QString& name);
// A click in the middle of `w` (none: nothing), then the pointer parked there and settled.
void click_and_settle(testing::Running& app, QWidget* w, QPoint pointer);
// The scroll area holding the named section scrolled so the section starts at its top.
void scroll_to_section(testing::Running& app, const QString& name);
// The routine import toasts would sit over the header's buttons.
void quiet_import_notices(const app::state::AppState& s);
// Another page and back: the review page built afresh from the state as it is.
void rebuild_review(testing::Running& app);
// The committed import, as if committed at 14:05 on a fixed day, so every render reads alike.
void fix_commit_time(const app::state::AppState& s);

}  // namespace vek::app::ui::gallery
