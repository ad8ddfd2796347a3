// The start-up notice about the key file in the real window at a small size: it stays where it
// first showed on every page, covers none of a page's controls, is a line of the activity log,
// and its × (a real press and release) closes it for the rest of the run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "app/logic/kit/toast/keychain_toast.h"
#include "app/logic/startup/startup.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/window_walk.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {
namespace notices_end_to_end_tests {

// The part of `w` shown in the window: its rectangle cut by every ancestor's.
QRect shown_rect(const QWidget* w, const QWidget* window) {
  QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
  return r;
}

bool is_control(QWidget* w) {
  const bool clickable = qobject_cast<const ui::toolkit::View*>(w) && w->testAttribute(Qt::WA_SetCursor) &&
                         w->cursor().shape() == Qt::PointingHandCursor;
  return clickable || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w);
}

std::string described(const QWidget* w) {
  std::string out = w->metaObject()->className();
  if (!w->objectName().isEmpty()) out += " " + w->objectName().toStdString();
  for (const auto* label : w->findChildren<const ui::toolkit::TextLabel*>())
    if (label->isVisible()) return out + " \"" + label->text().toStdString() + "\"";
  return out;
}

// The shown notice card, or null.
QWidget* notice_card(Running& app) {
  QWidget* strip = app.window().findChild<QWidget*>(QStringLiteral("notice-strip"));
  if (!strip || !strip->isVisible()) return nullptr;
  for (QWidget* card : strip->findChildren<QWidget*>(QStringLiteral("toast-card")))
    if (card->isVisible()) return card;
  return nullptr;
}

// Inside a toast card of the floating layer: another card than the notice's, drawn over it.
bool in_passing_toast(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget())
    if (p->objectName() == QStringLiteral("toast-card")) return true;
  return false;
}

bool logged(const state::AppState& s, std::string_view title) {
  for (const activity::ActivityEntry& e : s.status.activity.get_untracked())
    if (e.message.starts_with(title)) return true;
  return false;
}

TEST(NoticesEndToEnd, TheKeyNoticeStaysPutCoversNoControlIsLoggedAndClosesForGood) {
  ASSERT_TRUE(
      startup::keychain_notice().set(toast::key_file_notice("/home/someone/.local/share/vek/keyring")));
  Harness harness(Seed::S);
  const Ended end = harness.run([](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    WindowWalk walk(app, 0);
    walk.resize(1276, 790);
    ASSERT_TRUE(app.wait_until([&] { return notice_card(app) != nullptr; }));
    EXPECT_TRUE(logged(s, toast::kKeyFileToastTitle)) << "in the activity log as it shows";

    walk.settle(300);
    const QRect first = shown_rect(notice_card(app), window);
    for (const state::View view : {state::View::Transactions, state::View::Chart, state::View::Accounts,
                                   state::View::Holdings, state::View::Overview, state::View::Performance}) {
      SCOPED_TRACE(std::string(state::view_name(view)));
      app.open(view);
      walk.settle(500);
      QWidget* card = notice_card(app);
      ASSERT_NE(card, nullptr);
      const QRect at = shown_rect(card, window);
      EXPECT_EQ(at, first) << "it stays where it first showed";
      for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !is_control(w) || card->isAncestorOf(w) || w == card) continue;
        // A passing toast (a quote refresh that failed) floats above the notice, not under it.
        if (in_passing_toast(w)) continue;
        const QRect r = shown_rect(w, window);
        if (!r.isEmpty() && r.intersects(at)) ADD_FAILURE() << "covers " << described(w);
      }
    }

    auto* close = notice_card(app)->findChild<QWidget*>(QStringLiteral("toast-close"));
    ASSERT_NE(close, nullptr);
    walk.click_on(close);
    ASSERT_TRUE(app.wait_until([&] { return notice_card(app) == nullptr; }));
    app.open(state::View::Transactions);
    walk.settle(1500);
    EXPECT_EQ(notice_card(app), nullptr) << "closed for the run, on every page";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace notices_end_to_end_tests
}  // namespace
}  // namespace vek::app::testing
