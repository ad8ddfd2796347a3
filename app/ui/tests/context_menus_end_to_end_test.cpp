// Every page's context menu in the real window, driven as a person's pointer drives it:
// a right press on the row or tile opens the menu, the pointer wanders off the card and
// back onto an item (which shows its hover), and a left press and release there runs it.
// All of it goes through the window's own event path (real_pointer.h), never a call of the
// item's action: the menus once closed on every click without acting, while a test that
// called the items passed.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/window_doubles.h"
#include "app/ui/window/main_window.h"
#include "data/repo/notes.h"
#include "test_data_dir.h"

namespace vek::app::testing {
namespace {
namespace context_menus_tests {

namespace fs = std::filesystem;
using ui::test_support::centre_in_window;
using ui::test_support::pointer_click;
using ui::test_support::pointer_move;
using ui::test_support::shown_menu_row;

const fs::path kImportFiles =
    (fs::path(VEK_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "tests" / "data" / "import" / "csv")
        .lexically_normal();

QWidget* top_of(Running& app) { return app.window().window(); }

bool menu_shows(const state::AppState& s) {
  return s.overlays.context_menu_position.get_untracked().has_value();
}

// A right press and release at the widget's middle; true once the menu shows.
bool open_menu_on(Running& app, QWidget* target) {
  if (!target) return false;
  pointer_click(top_of(app), centre_in_window(target), Qt::RightButton);
  return app.wait_until([&] { return menu_shows(app.state()); });
}

// The pointer leaves the card for the window around it, comes back onto the item reading
// `label`, and presses and releases there. Fails the test when the item does not show or
// takes no hover.
void choose(Running& app, const QString& label) {
  QWidget* window = top_of(app);
  QWidget* row = nullptr;
  ASSERT_TRUE(app.wait_until([&] { return (row = shown_menu_row(window, label)) != nullptr; }))
      << "no menu item " << label.toStdString();
  QWidget* card = window->findChild<QWidget*>(QStringLiteral("context-menu-card"));
  ASSERT_NE(card, nullptr);
  const QRect card_rect(card->mapTo(window, QPoint(0, 0)), card->size());
  // Beside the card, on the layer that catches clicks outside it.
  const QPoint outside(card_rect.left() > 20 ? card_rect.left() - 12 : card_rect.right() + 12,
                       card_rect.center().y());
  pointer_move(window, outside);
  pointer_move(window, card_rect.center());
  const QPoint at = centre_in_window(row);
  pointer_move(window, at);
  ASSERT_TRUE(app.wait_until([&] { return static_cast<ui::toolkit::View*>(row)->states().hovered; },
                             std::chrono::milliseconds(2000)))
      << label.toStdString() << " shows no hover under the pointer";
  pointer_click(window, at);
}

QWidget* shown_table_row_reading(Running& app, const QString& text) {
  for (QWidget* row : app.window().findChildren<QWidget*>(QStringLiteral("table-row"))) {
    if (!row->isVisible() || row->visibleRegion().isEmpty()) continue;
    for (const auto* label : row->findChildren<ui::toolkit::TextLabel*>())
      if (label->isVisible() && label->text() == text) return row;
  }
  return nullptr;
}

QWidget* first_shown_table_row(Running& app) {
  for (QWidget* row : app.window().findChildren<QWidget*>(QStringLiteral("table-row")))
    if (row->isVisible() && !row->visibleRegion().isEmpty()) return row;
  return nullptr;
}

// One page's menu: how to reach the widget it opens on, the item (empty: "Only" and the
// clicked row's kind), and what must follow.
struct MenuCase {
  const char* name;
  state::View page;
  std::function<QWidget*(Running&)> target;
  QString item;
  std::function<bool(const state::AppState&)> done;
};

TEST(ContextMenusEndToEnd, EveryPagesMenuItemActsOnARealPressAndRelease) {
  std::string overview_metric;
  std::string transaction_kind;
  const std::vector<MenuCase> cases = {
      {"overview metric", state::View::Overview,
       [&](Running& app) -> QWidget* {
         for (const auto& p : app.state().layout.overview_metric_prefs.get_untracked()) {
           if (!p.visible) continue;
           auto* tile = app.window().findChild<QWidget*>(QString::fromStdString("overview-metric-" + p.id));
           if (tile && tile->isVisible()) {
             overview_metric = p.id;
             return tile;
           }
         }
         return nullptr;
       },
       QStringLiteral("Hide metric"),
       [&](const state::AppState& s) {
         const auto prefs = s.layout.overview_metric_prefs.get_untracked();
         return std::any_of(prefs.begin(), prefs.end(),
                            [&](const auto& p) { return p.id == overview_metric && !p.visible; });
       }},
      {"transactions row", state::View::Transactions,
       [&](Running& app) -> QWidget* {
         // A Buy row when one shows, else the first row's kind.
         for (const char* kind : {"Buy", "Div", "Sell", "Int", "Fee", "Xfer"}) {
           if (QWidget* row = shown_table_row_reading(app, QString::fromUtf8(kind))) {
             transaction_kind = kind;
             return row;
           }
         }
         return nullptr;
       },
       QString(),
       [&](const state::AppState& s) {
         const auto page = s.loaded.transactions_page.get_untracked();
         return page && !page->rows.empty() &&
                std::all_of(page->rows.begin(), page->rows.end(),
                            [&](const state::TransactionRow& r) { return r.kind_label == transaction_kind; });
       }},
      {"holdings row", state::View::Holdings, first_shown_table_row, QStringLiteral("Add note"),
       [](const state::AppState& s) {
         return s.nav.current_view.get_untracked() == state::View::Notes && s.notes.new_note.get_untracked();
       }},
  };

  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    for (const MenuCase& c : cases) {
      SCOPED_TRACE(c.name);
      app.open(c.page);
      QWidget* target = nullptr;
      ASSERT_TRUE(app.wait_until([&] { return (target = c.target(app)) != nullptr; }))
          << "nothing to open on";
      ASSERT_TRUE(open_menu_on(app, target));
      const QString item = c.item.isEmpty() ? QString::fromStdString("Only " + transaction_kind) : c.item;
      choose(app, item);
      EXPECT_TRUE(app.wait_until([&] { return c.done(s); })) << item.toStdString() << " did nothing";
      EXPECT_TRUE(app.wait_until([&] { return !menu_shows(s); })) << "the menu closes after its item";
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// A note row's menu deletes the note as the editor's Delete and the palette's Delete Note do,
// after asking in the menu as the palette asks: Cancel leaves the note and the page as they
// were; "Delete “<title>”" deletes it from the store and the list.
TEST(ContextMenusEndToEnd, TheNoteRowsMenuDeletesTheNoteAfterAsking) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Notes);
    const auto row_of = [&](const std::string& id) -> QWidget* {
      for (QWidget* row : app.window().findChildren<QWidget*>(QStringLiteral("note-row")))
        if (row->isVisible() && !row->visibleRegion().isEmpty() &&
            (id.empty() || row->property("note_id").toString().toStdString() == id))
          return row;
      return nullptr;
    };
    const auto stored = [&](const std::string& id) -> std::optional<core::UserEvent> {
      const auto notes = data::repo::list_user_events(app.repository());
      if (!notes) return std::nullopt;
      for (const core::UserEvent& n : *notes)
        if (n.id.str() == id) return n;
      return std::nullopt;
    };
    QWidget* first = nullptr;
    ASSERT_TRUE(app.wait_until([&] { return (first = row_of("")) != nullptr; }));
    const std::string id = first->property("note_id").toString().toStdString();
    const std::optional<core::UserEvent> note = stored(id);
    ASSERT_TRUE(note);
    const auto selected = s.notes.selected_note.get_untracked();

    ASSERT_TRUE(open_menu_on(app, row_of(id)));
    choose(app, QStringLiteral("Delete note"));
    ASSERT_TRUE(app.wait_until([&] {
      return shown_menu_row(top_of(app), QStringLiteral("Cancel")) != nullptr;
    })) << "the menu asks first";
    EXPECT_TRUE(stored(id));
    choose(app, QStringLiteral("Cancel"));
    EXPECT_TRUE(app.wait_until([&] { return !menu_shows(s); }));
    EXPECT_TRUE(stored(id)) << "Cancel deletes nothing";
    EXPECT_EQ(s.notes.selected_note.get_untracked(), selected) << "nor opens another";

    ASSERT_TRUE(open_menu_on(app, row_of(id)));
    choose(app, QStringLiteral("Delete note"));
    choose(app, QString::fromStdString("Delete \u201c" + note->title + "\u201d"));
    EXPECT_TRUE(app.wait_until([&] { return !menu_shows(s); }));
    EXPECT_TRUE(app.wait_until([&] { return !stored(id); })) << "the note is deleted from the store";
    EXPECT_TRUE(app.wait_until([&] { return row_of(id) == nullptr; })) << "and from the list";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// The review's row menu: "Map AAPL…" opens its dialog, "Exclude row" keeps the row out of
// the commit that follows.
TEST(ContextMenusEndToEnd, TheImportReviewsRowMenuMapsAndExcludesRows) {
  auto chooser = std::make_shared<ui::test_support::OneFileChooser>(kImportFiles / "cr-line-ends.csv");
  HarnessOptions options;
  options.seed = Seed::S;
  options.platform = [chooser](startup::Platform& p) { p.file_chooser = chooser; };
  Harness harness(options);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const auto& command = s.shared->callbacks.statement_file.import_statement;
    ASSERT_TRUE(command);
    (*command)();
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Cancel") != nullptr; }));

    ASSERT_TRUE(open_menu_on(app, shown_table_row_reading(app, QStringLiteral("Dividend"))));
    choose(app, QString::fromUtf8("Map AAPL\u2026"));
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Map AAPL to a stored security") != nullptr; }));
    QTest::keyClick(top_of(app)->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Map AAPL to a stored security") == nullptr; }));

    ASSERT_TRUE(open_menu_on(app, shown_table_row_reading(app, QStringLiteral("Dividend"))));
    choose(app, QStringLiteral("Exclude row"));
    ASSERT_TRUE(app.wait_until([&] { return s.flows.decisions.get_untracked().excluded_rows.size() == 1; }));

    EXPECT_TRUE(app.click_text("Commit"));
    EXPECT_TRUE(app.wait_until([&] {
      const auto activity = s.status.activity.get_untracked();
      return std::any_of(activity.begin(), activity.end(), [](const activity::ActivityEntry& e) {
        return e.message.starts_with("Imported 1 new transaction,");
      });
    })) << "the excluded row stayed out";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace context_menus_tests
}  // namespace
}  // namespace vek::app::testing
