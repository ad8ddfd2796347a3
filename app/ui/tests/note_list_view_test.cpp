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

// Each test gets a list of 30 notes in a small window. The tests act on it through mouse, keys and
// the signals in ctx, and read its answers back from the same signals, so most checks need an
// event pass between the act and the look.
class NoteListViewTest : public ::testing::Test {
 protected:
  // Runs once, ahead of every SetUp: Qt needs an application object before the first QWidget is
  // made.
  static void SetUpTestSuite() {
    test_support::ensure_offscreen_application("vek-ui-note-list");
    test_support::install_default_theme();
  }
  void SetUp() override {
    // The signals and the list view are made inside this scope's run(), so they belong to it and
    // go when TearDown disposes of it.
    scope = reactive::Scope::root().child();
    window = new QWidget;
    window->resize(340, 360);
    new QVBoxLayout(window);
    window->layout()->setContentsMargins(0, 0, 0, 0);
    scope.run([&] {
      std::vector<core::UserEvent> list;
      // Ids run from n100 to n129, and each note is updated one hour after the one before. The
      // event dates are all equal, so the update time alone sets the order: n129 (05:00 on 2
      // March) is on top and n100 (00:00 on 1 March) is last.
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
      // These are filled by position, and several neighbours are plain bool signals: two of them
      // swapped would still compile, so keep the order of the struct's fields.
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
      // A fixed day, so that nothing the list derives from today changes with the clock of the
      // machine.
      ctx.today = [] { return core::Date{std::chrono::year{2025} / 3 / 2}; };
      ctx.current_view = reactive::create_signal(state::View::Notes);
      window->layout()->addWidget(note_list(ctx));
    });
    window->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The widgets go first, while the signals they read still exist; the scope that owns those
    // signals is disposed of last.
    delete window;
    QApplication::processEvents();
    scope.dispose();
  }
  // findChildren gives rows in object tree order, which need not be the order on screen, so they
  // are sorted by their top edge in the window. Rows can be dropped during event handling: call
  // this again after a change instead of keeping the vector.
  std::vector<QWidget*> rows() const {
    std::vector<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("note-row"))) out.push_back(w);
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) {
      return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    return out;
  }
  // Reads the selection without subscribing to it, and as a string, so a test can compare it with
  // a literal id or with nullopt.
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
  // Only a press is sent, since the menu must open on the press and not wait for the release.
  QTest::mousePress(list[1], Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
  QApplication::processEvents();
  EXPECT_EQ(selected(), std::nullopt);
  const auto items = ctx.menu_items.get_untracked();
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(items[0].label, "Open");
  // The press is given in the row's coordinates but the menu position is in the window's, so the
  // same point is mapped before the two are compared.
  const QPoint expected = list[1]->mapTo(window, QPoint(20, 10));
  EXPECT_EQ(ctx.menu_position.get_untracked(),
            (state::WindowPoint{double(expected.x()), double(expected.y())}));
  (*items[1].action)();
  // The second item's action both selects the pressed note and turns the reading view on. Up to
  // that call the selection was empty.
  EXPECT_EQ(selected(), "n128") << "newest first: the second row";
  EXPECT_TRUE(ctx.signals.reading_view.get_untracked());
  // A press left held would reach the next test's presses as a held right button.
  QTest::mouseRelease(list[1], Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
}

TEST_F(NoteListViewTest, ClickSelectsAndNarrowCollapses) {
  QTest::mouseClick(rows()[0], Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  EXPECT_EQ(selected(), "n129");
  EXPECT_FALSE(ctx.signals.new_note.get_untracked());
  // The narrow flag is still false here, so a click leaves the list open. The second half repeats
  // the click with the flag set.
  EXPECT_TRUE(ctx.signals.list_visible.get_untracked());
  ctx.signals.narrow.set(true);
  QApplication::processEvents();
  // The rows are looked up again after the flag changed. The third from the top is n127, after
  // n129 and n128.
  QTest::mouseClick(rows()[2], Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  EXPECT_EQ(selected(), "n127");
  EXPECT_FALSE(ctx.signals.list_visible.get_untracked());
}

TEST_F(NoteListViewTest, NewlySelectedRowScrollsIntoViewOnce) {
  auto* area = window->findChild<QAbstractScrollArea*>(QStringLiteral("note-list-rows"));
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->verticalScrollBar()->value(), 0);
  ctx.signals.selected_note.set(core::UserEventId("n100"));  // the last row
  // Two passes, so that work posted while the first one runs, such as a scroll after a layout, is
  // also done before the bar is read.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_GT(area->verticalScrollBar()->value(), 0);
  // The bar is put back to the top by hand and the same id is written again. If each write asked
  // for a scroll, the bar would leave 0 once more.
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
  // Counted before any edit or search, to be compared with the count once the search is cleared.
  const size_t built = rows().size();
  // Kept as a pointer: the check after the edit compares addresses, so a row rebuilt with the same
  // content would fail it.
  QWidget* kept = row_of("n124");
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(row_of("n125"), nullptr);
  // An edit shows in its row, which an update time newer than all moves to the top; the
  // other rows keep their views.
  ctx.notes.update([](auto& list) {
    // Index 25 is n125, as the signal holds the notes in the order they were made, not as shown.
    // Its new time, 12:00 on 2 March, is later than the 05:00 of n129, which was the newest.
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
  // Typed in lower case while the titles begin with "Note", so this also shows that the search
  // ignores case.
  QTest::keyClicks(field, QStringLiteral("note 2"));
  QApplication::processEvents();
  // processEvents alone does not deliver deletions asked for with deleteLater outside an event
  // loop. Without this line the dropped rows would still be found by rows() and counted.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ctx.query.get_untracked(), "note 2");
  EXPECT_EQ(rows().size(), 10U) << "Note 2 and Note 20 to Note 29 but the renamed 25";
  EXPECT_EQ(row_of("n125"), nullptr);
  // The field is emptied with keys, so the change takes the same path as typing does.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ctx.query.get_untracked(), "");
  EXPECT_EQ(rows().size(), built);
}

TEST_F(NoteListViewTest, ManyNotesBuildTheRowsInViewAndTheLastOnceScrolledTo) {
  std::vector<core::UserEvent> many;
  // Ids run from m10000 to m11999, again an hour apart, so m11999 is the top row and m10000 the
  // last.
  for (int i = 0; i < 2000; ++i) {
    core::UserEvent n;
    n.id = core::UserEventId("m" + std::to_string(10000 + i));
    n.title = "Many " + std::to_string(i);
    n.event_date = std::chrono::year{2024} / 1 / 1;
    n.updated_at = std::chrono::sys_days{std::chrono::year{2024} / 1 / 1} + std::chrono::hours{i};
    many.push_back(n);
  }
  // This replaces the 30 notes of the fixture in a list that is already showing. Their rows must
  // be deleted before the counts below mean anything.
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
  // Still under ten after the jump to the end: rows that left the view are gone, not added to.
  EXPECT_LT(rows().size(), 10U);
  // The keys reach a row far from the view: selecting it brings it in.
  ctx.signals.selected_note.set(core::UserEventId("m11999"));
  // The view stands at the very bottom and m11999 is the first row, so the selection has to cross
  // the whole list to a row that is not built.
  QApplication::processEvents();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(has("m11999"));
}

// A note with many links, attachments and an agent's provenance, beside a plain one, at the
// pane's width and a narrow one: every part the row shows lies whole inside it, "+n" says how
// many links are left out, and the rows under it keep their places.
TEST_F(NoteListViewTest, ANoteWithManyChipsShowsItsAttachmentsAndProvenanceWhole) {
  core::UserEvent busy;
  busy.id = core::UserEventId("busy");
  busy.title = "Quarterly review of everything held";
  busy.body = "A long first line of prose for the preview";
  busy.event_date = std::chrono::year{2025} / 3 / 2;
  // A day later than the plain note, which puts the busy one first; the checks below take shown[0]
  // for it.
  busy.updated_at = std::chrono::sys_days{std::chrono::year{2025} / 3 / 2};
  for (const char* id : {"AAPL", "MSFT", "NVDA", "BRK.B", "GOOGL", "AMZN", "TSLA"})
    busy.links.push_back(core::NoteLinkTarget::security(core::SecurityId(id)));
  // The eighth link, after seven securities. It goes by the account's long display name, so its
  // chip is a wide one.
  busy.links.push_back(core::NoteLinkTarget::account(core::AccountId("acct-1")));
  // Three default attachments are enough, as the row is only checked for their number.
  busy.attachments.resize(3);
  core::UserEvent plain;
  plain.id = core::UserEventId("plain");
  plain.title = "Plain";
  plain.event_date = std::chrono::year{2025} / 3 / 1;
  plain.updated_at = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1};

  for (const int width : {340, 240}) {
    SCOPED_TRACE(width);
    auto* pane = new QWidget;
    pane->resize(width, 400);
    new QVBoxLayout(pane);
    pane->layout()->setContentsMargins(0, 0, 0, 0);
    reactive::Scope list_scope = reactive::Scope::root().child();
    list_scope.run([&] {
      // A copy of the context with its own notes, accounts and provenance: the fixture's list
      // keeps its notes, while the signals not replaced here, such as the query, are shared by
      // both.
      NoteListContext c = ctx;
      c.notes = reactive::create_signal(std::vector<core::UserEvent>{busy, plain});
      core::Account account;
      account.id = core::AccountId("acct-1");
      account.display_name = "Retirement savings with a long name";
      c.accounts = reactive::create_signal(std::vector<core::Account>{account});
      data::repo::AgentNoteProvenance provenance;
      // Provenance is looked up by note id, so only the busy row gets a byline. The time is noon
      // on 2 March, which the byline shows as "Mar 2, 2025".
      provenance["busy"] = {"Research agent",
                            std::chrono::sys_days{std::chrono::year{2025} / 3 / 2} + std::chrono::hours{12}};
      c.provenance = reactive::create_signal(provenance);
      pane->layout()->addWidget(note_list(c));
    });
    pane->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();

    std::vector<QWidget*> shown;
    for (QWidget* w : pane->findChildren<QWidget*>(QStringLiteral("note-row"))) shown.push_back(w);
    std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) {
      return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    ASSERT_EQ(shown.size(), 2U);
    QWidget* row = shown[0];
    ASSERT_EQ(row->property("note_id").toString(), QStringLiteral("busy"));
    const QRect inside = row->rect();
    EXPECT_TRUE(row->parentWidget()->rect().contains(row->geometry())) << "the row runs past its line";
    // Both edges are mapped to the pane, as the rows need not share a parent. Equal values pass:
    // the rows may touch but not overlap.
    EXPECT_LE(row->mapTo(pane, QPoint(0, row->height())).y(), shown[1]->mapTo(pane, QPoint()).y())
        << "the next row starts inside this one";
    // Finds the first visible label with this text and checks that it lies inside the row and is
    // not shortened. A trailing * makes it a prefix: "+*" matches "+3" or "+5". A cut label is
    // reported but still returned; null comes back only when no label matches.
    const auto whole = [&](const QString& text) {
      for (auto* l : row->findChildren<toolkit::TextLabel*>()) {
        if (!l->isVisible() || !(l->text() == text ||
                                 (text.endsWith(QLatin1Char('*')) && l->text().startsWith(text.chopped(1)))))
          continue;
        const QRect at(l->mapTo(row, QPoint()), l->size());
        EXPECT_TRUE(inside.contains(at)) << l->text().toStdString() << " is cut by the row";
        EXPECT_FALSE(l->is_cut()) << l->text().toStdString();
        return l;
      }
      ADD_FAILURE() << text.toStdString() << " does not show";
      // The cast gives this return the same type as the one above; a bare nullptr would break the
      // deduction of the lambda's return type.
      return static_cast<toolkit::TextLabel*>(nullptr);
    };
    whole(QStringLiteral("3 attached"));
    whole(QStringLiteral("AAPL"));
    toolkit::TextLabel* more = whole(QStringLiteral("+*"));
    auto* byline = row->findChild<toolkit::TextLabel*>(QStringLiteral("note-row-provenance"));
    ASSERT_NE(byline, nullptr);
    EXPECT_EQ(byline->text(), QStringLiteral("Generated by Research agent \u00b7 Mar 2, 2025"));
    EXPECT_TRUE(inside.contains(QRect(byline->mapTo(row, QPoint()), byline->size())));
    // "+n" counts the links whose chips do not show.
    size_t chips = 0;
    // Counts the link chips that show: visible labels directly in the chip line, without the "+n"
    // label and the attachment count, which sit there too. With three chips showing, the eight
    // links must give "+5".
    for (auto* l : row->findChildren<toolkit::TextLabel*>())
      if (l->isVisible() && l->parentWidget()->objectName() == QStringLiteral("note-row-chips") &&
          l != more && l->text() != QStringLiteral("3 attached"))
        ++chips;
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QStringLiteral("+%1").arg(busy.links.size() - chips));

    // The same order as in TearDown: the pane goes before the scope whose signals its list reads.
    // Both are made anew for the next width.
    delete pane;
    QApplication::processEvents();
    list_scope.dispose();
  }
}

}  // namespace note_list_view_test
}  // namespace vek::app::ui::notes
