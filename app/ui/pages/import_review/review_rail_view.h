#pragma once
// The review rail: FILE, ACCOUNTS, SECURITIES and SKIPPED stacked in one column, each in
// the titled section frame; nothing at all while there is no plan. The rail is rebuilt when
// a plan appears or goes, or when its statement accounts change; its cards follow the
// decisions in place, so a draft being typed keeps its field. The account cards past what
// the first frame's budget builds are built over the frames after it.

#include <QWidget>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/pages/import_review/review_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

toolkit::View* review_rail(const app::import_review::ImportReviewState& s, bool read_only);
toolkit::View* rail_section(std::string_view title, std::string count, QWidget* body);
// A section whose count follows what it reads (bound in the current scope).
toolkit::View* rail_section(std::string_view title, std::function<std::string()> count, QWidget* body);
toolkit::View* text_lines(const std::vector<std::string>& lines);
// The ACCOUNTS section; its cards past the first frame's are built over the frames after.
QWidget* accounts_section(const app::import_review::ImportReviewState& s,
                          const app::import_review::SharedPlan& plan, bool read_only);
// Whether an ACCOUNTS section under `root` has cards still to build.
bool account_cards_pending(const QWidget* root);

// The clock an ACCOUNTS section spends its per-frame budget of card building against;
// empty restores the steady clock (a test steps its own for fixed counts).
using CardClock = std::chrono::steady_clock;
void set_account_card_clock(std::function<CardClock::time_point()> clock);

}  // namespace vek::app::ui::import_review
