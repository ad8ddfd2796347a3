// Keys typed with a side drawer open, the pointer resting on the page beneath, as a keyboard
// user meets them in the real window: the page's keys wait (the filter, the workspace's
// export), the drawer's own act (Down walks it, Escape closes it), a go-to leaves the page as
// the sidebar does, and once the drawer is closed the page has its keys again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "data/repo/accounts.h"

namespace vek::app::testing {
namespace {
namespace drawer_keys_tests {

using ui::test_support::centre_in_window;
using ui::test_support::pointer_click;

// Records the titles of the save panels it is asked for and chooses nothing there.
class RecordingChooser final : public platform::FileChooser {
 public:
  std::optional<std::filesystem::path> save_file(const std::string&) override { return std::nullopt; }
  std::optional<std::filesystem::path> save_panel(const platform::FilePanel& panel) override {
    saves.push_back(panel.title);
    return std::nullopt;
  }
  std::vector<std::string> saves;
};

// The window system's pointer put at a point of the window and left there.
void rest_pointer_at(QWidget* window, QPoint at) {
  QCursor::setPos(window->mapToGlobal(at));
  QCoreApplication::processEvents();
}

QWidget* focused() { return QApplication::focusWidget(); }

// Whether what has the keyboard's focus takes typed text.
bool typing() { return focused() && ui::toolkit::is_text_input(focused()); }

// A key typed where the keyboard's focus is (the window when nothing has it).
void key(Running& app, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
  QTest::keyClick(focused() ? focused() : &app.window(), k, mods);
}

QWidget* shown(Running& app, const char* name) {
  for (QWidget* w : app.window().window()->findChildren<QWidget*>(QString::fromUtf8(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

// The holdings table's rows on screen, top to bottom: the visible labels reading a ticker.
std::vector<QWidget*> ticker_labels(Running& app) {
  std::vector<std::pair<int, QWidget*>> found;
  const state::HoldingRows rows = app.state().portfolio.holding_rows.get_untracked();
  QWidget* window = app.window().window();
  for (auto* label : window->findChildren<ui::toolkit::TextLabel*>()) {
    if (!label->isVisible() || label->visibleRegion().isEmpty()) continue;
    const std::string text = label->text().toStdString();
    for (const state::HoldingRow& r : rows)
      if (r.ticker == text) {
        found.emplace_back(label->mapTo(window, QPoint(0, 0)).y(), label);
        break;
      }
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<QWidget*> out;
  for (const auto& [y, w] : found) out.push_back(w);
  return out;
}

// The page's keys with the drawer open: none of them acts, and the drawer stays. With
// `go_to_waits` (an editor of typed rows) the go-to keys and Ctrl+, wait too.
void check_the_page_keys_wait(Running& app, const RecordingChooser& chooser, state::View page,
                              const std::function<bool()>& drawer_open, bool go_to_waits) {
  const state::AppState& s = app.state();
  const uint64_t filter_requests = s.holdings.filter_focus_request.get_untracked();
  key(app, Qt::Key_Slash);
  EXPECT_FALSE(typing()) << "/ focused a field under the drawer";
  EXPECT_EQ(s.holdings.filter_focus_request.get_untracked(), filter_requests);
  if (go_to_waits) {
    key(app, Qt::Key_G);
    key(app, Qt::Key_H);
    key(app, Qt::Key_G);
    key(app, Qt::Key_X);
    key(app, Qt::Key_Comma, Qt::ControlModifier);
  }
  key(app, Qt::Key_S, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(s.nav.current_view.get_untracked(), page) << "a go-to left the page under the drawer";
  EXPECT_TRUE(chooser.saves.empty()) << "Ctrl+S exported the workspace from under the drawer";
  EXPECT_TRUE(drawer_open());
}

TEST(DrawerKeysEndToEnd, AnOpenDrawerKeepsThePagesKeysAndAnswersItsOwn) {
  auto chooser = std::make_shared<RecordingChooser>();
  HarnessOptions options;
  options.seed = Seed::M;
  options.platform = [chooser](startup::Platform& p) { p.file_chooser = chooser; };
  Harness harness(options);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    window->resize(1280, 820);
    window->activateWindow();
    {
      SCOPED_TRACE("a position's drawer on Holdings");
      app.open(state::View::Holdings);
      std::vector<QWidget*> rows;
      ASSERT_TRUE(app.wait_until([&] { return (rows = ticker_labels(app)).size() > 6; }));
      pointer_click(window, centre_in_window(rows[1]));
      ASSERT_TRUE(
          app.wait_until([&] { return s.overlays.holdings_drawer_target.get_untracked().has_value(); }));
      rows = ticker_labels(app);
      ASSERT_GT(rows.size(), 5u);
      rest_pointer_at(window, centre_in_window(rows[5]));
      const auto open = [&] { return s.overlays.holdings_drawer_target.get_untracked().has_value(); };
      check_the_page_keys_wait(app, *chooser, state::View::Holdings, open, false);

      const auto first = s.overlays.holdings_drawer_target.get_untracked();
      key(app, Qt::Key_Down);
      EXPECT_TRUE(app.wait_until([&] {
        const auto now = s.overlays.holdings_drawer_target.get_untracked();
        return now && now != first;
      })) << "Down carries the drawer to the next row";
      key(app, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !open(); }));
      EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);
      key(app, Qt::Key_Slash);
      EXPECT_TRUE(app.wait_until([&] { return typing(); })) << "with the drawer closed / focuses the filter";
      key(app, Qt::Key_Escape);
    }
    {
      // Another page with a position's drawer open, by its go-to keys as by a press on its
      // sidebar entry: the page changes and the drawer closes with it.
      const auto open = [&] { return s.overlays.holdings_drawer_target.get_untracked().has_value(); };
      for (const bool by_keys : {false, true}) {
        SCOPED_TRACE(by_keys ? "g then a" : "the sidebar's Allocation");
        app.open(state::View::Holdings);
        std::vector<QWidget*> rows;
        ASSERT_TRUE(app.wait_until([&] { return (rows = ticker_labels(app)).size() > 6; }));
        pointer_click(window, centre_in_window(rows[1]));
        ASSERT_TRUE(app.wait_until(open));
        rows = ticker_labels(app);
        ASSERT_GT(rows.size(), 5u);
        rest_pointer_at(window, centre_in_window(rows[5]));
        if (by_keys) {
          key(app, Qt::Key_G);
          key(app, Qt::Key_A);
        } else {
          QWidget* entry = nullptr;
          QWidget* group = shown(app, "sidebar-overview");
          ASSERT_NE(group, nullptr);
          for (auto* l : group->findChildren<ui::toolkit::TextLabel*>())
            if (l->isVisible() && l->text() == QStringLiteral("Allocation")) entry = l;
          ASSERT_NE(entry, nullptr);
          pointer_click(window, centre_in_window(entry));
        }
        EXPECT_TRUE(app.wait_until(
            [&] { return s.nav.current_view.get_untracked() == state::View::Allocation && !open(); }));
      }
    }
    {
      SCOPED_TRACE("a member's drawer on a tag's page");
      std::optional<core::Tag> tag;
      const state::TagMemberMap members = s.subject.tag_members.get_untracked();
      ASSERT_TRUE(members);
      for (const core::Tag& t : s.subject.tags.get_untracked()) {
        const auto it = members->find(t.id);
        if (it != members->end() && it->second && !it->second->empty()) tag = t;
      }
      ASSERT_TRUE(tag) << "M has a tag with members";
      window::open_tag_page(s, tag->id, state::View::Tags);
      ASSERT_TRUE(app.wait_until([&] { return shown(app, "tag-summary") != nullptr; }));
      // The drawer opened as a member row's click opens it.
      const std::string member = members->at(tag->id)->front().str();
      std::string ticker;
      for (const core::Security& sec : s.portfolio.securities.get_untracked())
        if (sec.id.str() == member) ticker = sec.ticker.value_or(member);
      s.overlays.security_drawer_target.set(state::SecurityTarget{member, ticker, ""});
      ASSERT_TRUE(app.wait_until([&] { return shown(app, "security-drawer") != nullptr; }));
      rest_pointer_at(window, {window->width() / 4, window->height() / 2});
      const auto open = [&] { return s.overlays.security_drawer_target.get_untracked().has_value(); };
      check_the_page_keys_wait(app, *chooser, state::View::Tag, open, false);

      key(app, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !open(); }));
      EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Tag)
          << "Escape closes the drawer, and only it";
    }
  });
  EXPECT_TRUE(run.clean()) << run.error;
}

// An account's positions editor, opened by its row's "Update positions" with the pointer then
// resting on the accounts list: Escape closes it, and only it, wherever the focus is (where
// the click left it, or in one of its fields with text typed); until then the page's keys
// wait, and afterwards the page has them again.
TEST(DrawerKeysEndToEnd, EscapeClosesThePositionsEditorAndOnlyIt) {
  struct Case {
    const char* name;
    const char* type_into;  // the editor's field typed into before Escape; null: none
  };
  const Case cases[] = {
      {"the focus where the click left it", nullptr},
      {"the focus in the as-of field", "positions-as-of"},
      {"the focus in a ticker field", "positions-ticker"},
  };
  auto chooser = std::make_shared<RecordingChooser>();
  HarnessOptions options;
  options.seed = Seed::S;
  options.platform = [chooser](startup::Platform& p) { p.file_chooser = chooser; };
  Harness harness(options);
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    ASSERT_TRUE(
        data::repo::set_account_tracking(repo, core::AccountId("acct1"), "ledger", core::Tracking::Snapshot));
  }));
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    window->resize(1280, 820);
    window->activateWindow();
    const QString update = QString::fromUtf8(app::accounts::kUpdatePositionsLabel.data());
    const auto open = [&] { return s.flows.editing_account.get_untracked().has_value(); };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      app.open(state::View::Accounts);
      QWidget* button = nullptr;
      ASSERT_TRUE(app.wait_until([&] {
        button = app.find_text(update);
        return button && button->isVisible() && !button->visibleRegion().isEmpty();
      }));
      pointer_click(window, centre_in_window(button));
      // In and at rest at the window's right edge.
      ASSERT_TRUE(app.wait_until([&] {
        QWidget* drawer = shown(app, "positions-drawer");
        return open() && drawer && shown(app, "positions-as-of") &&
               drawer->geometry().right() == window->width() - 1;
      }));
      rest_pointer_at(window, {window->width() / 5, window->height() / 2});
      check_the_page_keys_wait(app, *chooser, state::View::Accounts, open, true);
      if (c.type_into) {
        QWidget* box = shown(app, c.type_into);
        ASSERT_NE(box, nullptr);
        auto* field = box->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        pointer_click(window, centre_in_window(field));
        ASSERT_TRUE(app.wait_until([&] { return field->hasFocus(); }));
        rest_pointer_at(window, {window->width() / 5, window->height() / 2});
        QTest::keyClicks(field, QStringLiteral("12"));
      }

      key(app, Qt::Key_Escape);
      EXPECT_TRUE(app.wait_until([&] { return !open() && !shown(app, "positions-drawer"); }))
          << "Escape closes the editor";
      QCoreApplication::processEvents();
      EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Accounts) << "and the page stays";
      EXPECT_FALSE(typing()) << "no field behind took the keys";
      EXPECT_TRUE(focused() && (focused() == button || focused()->isAncestorOf(button)))
          << "the focus is back on the row's button, not lost: "
          << (focused() ? focused()->metaObject()->className() : "nothing");
      key(app, Qt::Key_G);
      key(app, Qt::Key_H);
      EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }))
          << "with the editor closed the go-to keys reach the window";
    }
  });
  EXPECT_TRUE(run.clean()) << run.error;
}

}  // namespace drawer_keys_tests
}  // namespace
}  // namespace vek::app::testing
