#pragma once
// What the import review's window sheets share: the pointer parked and the motion settled
// before a picture, a statement staged through the import command's own steps, the routine
// import notices off, the page built again, and a committed import's time fixed.

#include <QPoint>
#include <QString>
#include <string>

#include "app/logic/state/app_state.h"

namespace vek::app::testing {
class Running;
}

namespace vek::app::ui::gallery {

// The pointer rests at `pointer`, so nothing shows its hover, and the colour runs end.
void settle_review(testing::Running& app, QPoint pointer);
// Writes `text` as `file_name` in the data folder and runs the import command's work on this
// thread (read, plan, stage); true once a label reading `shown` is on screen.
bool stage_statement(testing::Running& app, const std::string& file_name, const std::string& text,
                     const QString& shown);
// The routine import toasts would sit over the header's buttons.
void quiet_import_notices(const app::state::AppState& s);
// Another page and back: the review page built afresh from the state as it is.
void rebuild_review(testing::Running& app);
// The committed import, as if committed at 14:05 on a fixed day, so every render reads alike.
void fix_commit_time(const app::state::AppState& s);

}  // namespace vek::app::ui::gallery
