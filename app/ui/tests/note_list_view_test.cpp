// The note list offscreen: a right press on a row opens the window's menu at the pointer and
// selects nothing; a click selects the note and, on a narrow page, hides the list; a row that
// becomes selected scrolls into view once; only the rows in view are built.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/notes/list/note_list_view.h"
#include "app/ui/tests/offscreen_app.h"

namespace vek::app::ui::notes {
namespace note_list_view_test {

class NoteListViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::ensure_offscreen_application("vek-ui-note-list");
    test_support::install_default_theme();
  }
  void SetUp() override {
    scope = reactive::Scope::root().child();
    window = new QWidget;
    window->resize(340, 360);
    new QVBoxLayout(window);
    window->layout()->setContentsMargins(0, 0, 0, 0);
    scope.run([&] {
      std::vector<core::UserEvent> list;
      for (int i = 0; i < 30; ++i) {
        core::UserEvent n;
        n.id = core::UserEventId("n" + std::to_string(100 + i));
        n.title = "Note " + std::to_string(i);
        n.event_date = std::chrono::year{2025} / 3 / 1;
        n.updated_at = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{i};
        list.push_back(n);
      }
      ctx.notes = reactive::create_signal(list);
      ctx.query = reactive::create_signal(std::string());
      ctx.link_filters = reactive::create_signal(std::vector<core::NoteLinkTarget>());
      ctx.signals = {reactive::create_signal(std::optional<core::UserEventId>()),
                     reactive::create_signal(true),
                     reactive::create_signal(false),
                     reactive::create_signal(true),
                     reactive::create_signal(false),
                     reactive::create_signal(uint64_t{0})};
      ctx.tags = reactive::create_signal(std::vector<core::Tag>());
      ctx.accounts = reactive::create_signal(std::vector<core::Account>());
      ctx.menu_items = reactive::create_signal(std::vector<state::ContextMenuItem>());
      ctx.menu_position = reactive::create_signal(std::optional<state::WindowPoint>());
      ctx.today = [] { return core::Date{std::chrono::year{2025} / 3 / 2}; };
      ctx.current_view = reactive::create_signal(state::View::Notes);
      window->layout()->addWidget(note_list(ctx));
    });
    window->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    scope.dispose();
  }
  std::vector<QWidget*> rows() const {
    std::vector<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("note-row"))) out.push_back(w);
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) {
      return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    return out;
  }
  std::optional<std::string> selected() const {
    auto id = ctx.signals.selected_note.get_untracked();
    return id ? std::optional(id->str()) : std::nullopt;
  }

  reactive::Scope scope;
  QWidget* window = nullptr;
  NoteListContext ctx;
};

TEST_F(NoteListViewTest, RightPressOpensTheMenuAtThePointer) {
  const auto list = rows();
  ASSERT_GE(list.size(), 2U);
  EXPECT_LT(list.size(), 30U) << "only the rows in view are built";
  QTest::mousePress(list[1], Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
  QApplication::processEvents();
  EXPECT_EQ(selected(), std::nullopt);
  const auto items = ctx.menu_items.get_untracked();
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(items[0].label, "Open");
  const QPoint expected = list[1]->mapTo(window, QPoint(20, 10));
  EXPECT_EQ(ctx.menu_position.get_untracked(),
            (state::WindowPoint{double(expected.x()), double(expected.y())}));
  (*items[1].action)();
  EXPECT_EQ(selected(), "n128") << "newest first: the second row";
  EXPECT_TRUE(ctx.signals.reading_view.get_untracked());
  // A press left held would reach the next test's presses as a held right button.
  QTest::mouseRelease(list[1], Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
}

TEST_F(NoteListViewTest, ClickSelectsAndNarrowCollapses) {
  QTest::mouseClick(rows()[0], Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  EXPECT_EQ(selected(), "n129");
  EXPECT_FALSE(ctx.signals.new_note.get_untracked());
  EXPECT_TRUE(ctx.signals.list_visible.get_untracked());
  ctx.signals.narrow.set(true);
  QApplication::processEvents();
  QTest::mouseClick(rows()[2], Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  EXPECT_EQ(selected(), "n127");
  EXPECT_FALSE(ctx.signals.list_visible.get_untracked());
}

TEST_F(NoteListViewTest, NewlySelectedRowScrollsIntoViewOnce) {
  auto* area = window->findChild<QAbstractScrollArea*>(QStringLiteral("note-list-rows"));
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->verticalScrollBar()->value(), 0);
  ctx.signals.selected_note.set(core::UserEventId("n100"));  // the last row
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_GT(area->verticalScrollBar()->value(), 0);
  area->verticalScrollBar()->setValue(0);
  ctx.signals.selected_note.set(core::UserEventId("n100"));
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "a row that stays selected does not ask again";
}

TEST_F(NoteListViewTest, RowsAreKeptThroughEditsAndNarrowedBySearch) {
  auto row_of = [&](const char* id) -> QWidget* {
    for (QWidget* w : rows())
      if (w->property("note_id").toString() == QLatin1String(id)) return w;
    return nullptr;
  };
  // Tall enough for every row the search below keeps.
  window->resize(340, 1400);
  QApplication::processEvents();
  const size_t built = rows().size();
  QWidget* kept = row_of("n124");
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(row_of("n125"), nullptr);
  // An edit shows in its row, which an update time newer than all moves to the top; the
  // other rows keep their views.
  ctx.notes.update([](auto& list) {
    list[25].title = "Renamed";
    list[25].updated_at = std::chrono::sys_days{std::chrono::year{2025} / 3 / 2} + std::chrono::hours{12};
  });
  QApplication::processEvents();
  ASSERT_NE(row_of("n125"), nullptr);
  EXPECT_EQ(rows().front(), row_of("n125"));
  const auto titles = row_of("n125")->findChildren<toolkit::TextLabel*>();
  EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [](const toolkit::TextLabel* l) {
    return l->text() == QStringLiteral("Renamed");
  })) << "the row reads the new title";
  EXPECT_EQ(row_of("n124"), kept);
  // Typing narrows the rows at once; the dropped rows go.
  auto* field = window->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, QStringLiteral("note 2"));
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ctx.query.get_untracked(), "note 2");
  EXPECT_EQ(rows().size(), 10U) << "Note 2 and Note 20 to Note 29 but the renamed 25";
  EXPECT_EQ(row_of("n125"), nullptr);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ctx.query.get_untracked(), "");
  EXPECT_EQ(rows().size(), built);
}

TEST_F(NoteListViewTest, ManyNotesBuildTheRowsInViewAndTheLastOnceScrolledTo) {
  std::vector<core::UserEvent> many;
  for (int i = 0; i < 2000; ++i) {
    core::UserEvent n;
    n.id = core::UserEventId("m" + std::to_string(10000 + i));
    n.title = "Many " + std::to_string(i);
    n.event_date = std::chrono::year{2024} / 1 / 1;
    n.updated_at = std::chrono::sys_days{std::chrono::year{2024} / 1 / 1} + std::chrono::hours{i};
    many.push_back(n);
  }
  ctx.notes.set(many);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_GT(rows().size(), 0U);
  EXPECT_LT(rows().size(), 10U)
      << "a 360 px window shows a few rows; the list is "
      << window->findChild<QAbstractScrollArea*>(QStringLiteral("note-list-rows"))->viewport()->height()
      << " px tall in a window of " << window->height();
  const auto has = [&](const char* id) {
    for (QWidget* w : rows())
      if (w->property("note_id").toString() == QLatin1String(id)) return true;
    return false;
  };
  EXPECT_FALSE(has("m10000")) << "the oldest note is last";
  auto* area = window->findChild<QAbstractScrollArea*>(QStringLiteral("note-list-rows"));
  ASSERT_NE(area, nullptr);
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(has("m10000"));
  EXPECT_LT(rows().size(), 10U);
  // The keys reach a row far from the view: selecting it brings it in.
  ctx.signals.selected_note.set(core::UserEventId("m11999"));
  QApplication::processEvents();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(has("m11999"));
}

}  // namespace note_list_view_test
}  // namespace vek::app::ui::notes
