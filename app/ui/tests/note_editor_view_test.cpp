// The note editor panel offscreen: the title's Enter and Escape, the layouts' footers, the
// properties box, the range toggle, the swatches, the link picker's overlay against its
// flag and the button's moves, and the save when an edited panel goes away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/notes/editor/note_editor_view.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/tests/offscreen_app.h"

namespace vek::app::ui::notes {
namespace note_editor_view_test {

using namespace std::chrono;

class NoteEditorViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::ensure_offscreen_application("vek-ui-note-editor");
    test_support::install_default_theme();
  }
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      tags = reactive::create_signal(std::vector<core::Tag>());
      accounts = reactive::create_signal(std::vector<core::Account>());
      holdings = reactive::create_signal(state::HoldingRows());
      readable = reactive::create_signal(true);
      props_open = reactive::create_signal(false);
      picker_open = reactive::create_signal(false);
    });
    window = new QWidget;
    window->resize(900, 700);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    spacer = new QWidget;
    spacer->setFixedHeight(0);
    layout->addWidget(spacer);
  }
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    scope.dispose();
  }

  NoteEditorProps props(bool compact) {
    NoteEditorProps p;
    p.link_picker_context = LinkPickerSources{{}, tags, holdings, nullptr, {}};
    p.on_save = [this](core::UserEvent e) { saved.push_back(std::move(e)); };
    p.on_close = [this] { ++closed; };
    p.accounts = accounts;
    p.tags = tags;
    p.date = core::Date{year{2024}, month{3}, day{5}};
    p.compact = compact;
    return p;
  }
  app::notes::NoteEditorHost page_host() {
    app::notes::NoteEditorHost h;
    h.readable_width = readable;
    h.properties_open = props_open;
    h.link_picker_open = picker_open;
    h.autosave = true;
    return h;
  }
  toolkit::View* show(NoteEditorProps p, app::notes::NoteEditorHost h) {
    toolkit::View* editor = scope.run([&] { return note_editor(std::move(p), std::move(h)); });
    window->layout()->addWidget(editor);
    window->show();
    settle();
    return editor;
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  template <class W = QWidget>
  W* named(const char* name) const {
    for (auto* w : window->findChildren<W*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
    settle();
  }
  size_t overlays() const {
    auto* host = toolkit::OverlayHost::find(window);
    return host ? host->size() : 0;
  }

  reactive::Scope scope;
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<std::vector<core::Account>> accounts;
  reactive::Signal<state::HoldingRows> holdings;
  reactive::Signal<bool> readable, props_open, picker_open;
  QWidget* window = nullptr;
  QWidget* spacer = nullptr;
  std::vector<core::UserEvent> saved;
  int closed = 0;
};

// Escape with a typed title asks first (the compact editor saves nothing by itself): only
// "Discard" closes.
TEST_F(NoteEditorViewTest, TitleEnterFocusesTheBodyEscapeAsksBeforeItDropsTheTitle) {
  show(props(true), {});
  auto* title = named<components::TextInput>("note-title-input");
  ASSERT_NE(title, nullptr);
  title->editor()->setFocus();
  QTest::keyClicks(title->editor(), "Plan");
  QTest::keyClick(title->editor(), Qt::Key_Return);
  settle();
  EXPECT_EQ(title->editor()->text(), QStringLiteral("Plan"));
  auto* body = named<MarkdownEditorView>("note-body");
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->hasFocus());
  EXPECT_EQ(closed, 0);

  title->editor()->setFocus();
  QTest::keyClick(title->editor(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(closed, 0) << "typed work: asked instead";
  EXPECT_NE(named("note-discard-question"), nullptr);
  EXPECT_EQ(named("note-cancel"), nullptr) << "the question stands in the buttons' place";
  click(named("note-discard"));
  settle();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(saved.empty());  // compact: leaving the title saves nothing
}

// Whether any pixel of the field's last two columns differs from the page behind it: a text
// cut at the edge leaves part of a letter there, one ending in "…" leaves them clear.
bool ink_at_right_edge(QWidget* window, QLineEdit* editor) {
  const QImage shot = window->grab().toImage();
  const QPoint at = editor->mapTo(window, QPoint(editor->width() - 2, 0));
  const QRgb ground = shot.pixel(at.x(), at.y());
  for (int x = at.x(); x < at.x() + 2; ++x)
    for (int y = at.y(); y < at.y() + editor->height(); ++y)
      if (shot.pixel(x, y) != ground) return true;
  return false;
}

// A title wider than the narrow compact field ends in "…" while it is not edited, and resting
// the pointer on it shows the whole title; a press on it edits the title as typed.
TEST_F(NoteEditorViewTest, ALongCompactTitleEndsInAnEllipsisAndShowsWholeOnARest) {
  window->resize(360, 700);
  // Capitals that run into the field's edge wherever it falls.
  const QString whole = QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
  NoteEditorProps p = props(true);
  p.initial_title = whole.toStdString();
  show(std::move(p), {});
  auto* title = named<components::TextInput>("note-title-input");
  ASSERT_NE(title, nullptr);
  QLineEdit* editor = title->editor();
  ASSERT_LT(editor->width(), editor->fontMetrics().horizontalAdvance(whole))
      << "the case needs a narrow field";
  editor->clearFocus();  // the shown window gave it the focus
  settle();
  EXPECT_FALSE(ink_at_right_edge(window, editor)) << "no letter is cut at the edge";

  const size_t before = overlays();
  QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), editor->mapToGlobal(QPointF(4, 4)));
  QApplication::sendEvent(editor, &enter);
  QTest::qWait(400);
  ASSERT_EQ(overlays(), before + 1) << "the whole title opens on a rest";
  bool found = false;
  for (auto* l : window->findChildren<toolkit::TextLabel*>())
    if (l->isVisible() && l->text() == whole) found = true;
  EXPECT_TRUE(found);

  QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(8, editor->height() / 2));
  settle();
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_EQ(overlays(), before) << "the press closes the tooltip";
  EXPECT_EQ(editor->text(), whole);
  // Edited, the title shows as typed: the field scrolls it rather than shortening it.
  EXPECT_TRUE(ink_at_right_edge(window, editor));

  // A title that fits opens nothing on a rest.
  editor->clearFocus();
  editor->setText(QStringLiteral("Trip"));
  settle();
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(editor, &leave);
  QApplication::sendEvent(editor, &enter);
  QTest::qWait(400);
  EXPECT_EQ(overlays(), before);
}

// The title's own look is a style sheet, which fades the placeholder to half the text colour
// (under 4.5:1): "Untitled" keeps the placeholder's colour.
TEST_F(NoteEditorViewTest, TheTitlesPlaceholderKeepsItsOwnColour) {
  show(props(false), page_host());
  auto* title = named<components::TextInput>("note-title-input");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->editor()->palette().color(QPalette::PlaceholderText),
            toolkit::to_qcolor(app::components::input_placeholder_color()));
}

// The compact editor saves only with "Save", which Tab cannot reach from the body (Tab
// indents there): Ctrl+S in the body saves as "Save" does, so the keys alone keep a note.
TEST_F(NoteEditorViewTest, CtrlSInTheCompactBodySavesAsSaveDoes) {
  show(props(true), {});
  auto* title = named<components::TextInput>("note-title-input");
  ASSERT_NE(title, nullptr);
  title->editor()->setFocus();
  QTest::keyClicks(title->editor(), "Yen");
  QTest::keyClick(title->editor(), Qt::Key_Return);
  settle();
  auto* body = named<MarkdownEditorView>("note-body");
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(body->hasFocus());
  QTest::keyClicks(body, "Carry");
  QTest::keyClick(body, Qt::Key_Tab);
  settle();
  EXPECT_TRUE(body->hasFocus()) << "Tab stays in the body";
  EXPECT_TRUE(saved.empty());

  QTest::keyClick(body, Qt::Key_S, Qt::ControlModifier);
  settle();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].title, "Yen");
  EXPECT_EQ(saved[0].body.value_or("").rfind("Carry", 0), 0u);
  EXPECT_EQ(body->text().find('s'), std::string::npos) << "no s typed";
}

TEST_F(NoteEditorViewTest, FootersAndTheAddPropertyButtonByLayout) {
  show(props(true), {});
  EXPECT_NE(named("note-footer"), nullptr);
  EXPECT_EQ(named("note-add-property"), nullptr);
  click(named("note-save"));  // a blank new note: nothing stored, no error
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(named("note-error"), nullptr);
  delete window->findChild<QWidget*>(QStringLiteral("note-editor"));
  settle();

  show(props(false), page_host());
  EXPECT_EQ(named("note-footer"), nullptr);
  ASSERT_NE(named("note-add-property"), nullptr);
  EXPECT_EQ(named("note-properties-content"), nullptr);
  click(named("note-properties-toggle"));
  EXPECT_NE(named("note-properties-content"), nullptr);
  click(named("note-properties-toggle"));
  EXPECT_EQ(named("note-properties-content"), nullptr);
}

TEST_F(NoteEditorViewTest, RangeToggleKeepsTheEndTextAndSwatchesRing) {
  NoteEditorProps p = props(false);
  p.end_date = core::Date{year{2024}, month{3}, day{9}};
  props_open.set(true);
  show(std::move(p), page_host());
  const auto end_inputs = [this] {
    int n = 0;
    for (auto* w : window->findChildren<QWidget*>(QStringLiteral("note-date-input")))
      if (w->isVisible()) ++n;
    return n;
  };
  EXPECT_EQ(end_inputs(), 2);
  click(named("note-range-toggle"));
  EXPECT_EQ(end_inputs(), 1);
  click(named("note-range-toggle"));
  ASSERT_EQ(end_inputs(), 2);
  auto inputs = window->findChildren<components::TextInput*>(QStringLiteral("note-date-input"));
  bool found = false;
  for (auto* i : inputs) found = found || i->editor()->text() == QStringLiteral("2024-03-09");
  EXPECT_TRUE(found);

  auto* summary = named<toolkit::TextLabel>("note-properties-summary");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->text(), QStringLiteral("2024-03-05 \u2192 2024-03-09  \u00b7  Portfolio"));

  auto* teal = named<toolkit::View>("note-swatch-4");
  auto* automatic = named<toolkit::View>("note-swatch-auto");
  ASSERT_NE(teal, nullptr);
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(automatic->base_style().border_top.width, 2);
  click(teal);
  EXPECT_EQ(teal->base_style().border_top.width, 2);
  EXPECT_EQ(automatic->base_style().border_top.width, 1);
}

TEST_F(NoteEditorViewTest, TheLinkPickerFollowsItsFlagAndTheButton) {
  show(props(false), page_host());
  click(named("note-add-property"));
  EXPECT_TRUE(props_open.get_untracked());
  EXPECT_TRUE(picker_open.get_untracked());
  ASSERT_EQ(overlays(), 1u);
  auto* button = named<toolkit::View>("note-add-link");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->base_style().border_top.color, app::theme::color(core::theme::ThemeToken::TextAccent));
  auto* picker = named("link-picker");
  ASSERT_NE(picker, nullptr);
  const int before = picker->mapTo(window, QPoint(0, 0)).y();

  // A layout change above moves the button: the card opens again under it.
  spacer->setFixedHeight(40);
  settle();
  ASSERT_EQ(overlays(), 1u);
  picker = named("link-picker");
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->mapTo(window, QPoint(0, 0)).y(), before + 40);

  // Another writer clearing the flag removes the overlay.
  picker_open.set(false);
  settle();
  EXPECT_EQ(overlays(), 0u);
  EXPECT_NE(button->base_style().border_top.color, app::theme::color(core::theme::ThemeToken::TextAccent));
}

TEST_F(NoteEditorViewTest, AnEditedPanelSavesAsItGoes) {
  core::UserEvent note = *core::UserEvent::create(core::UserEventId("ue-1"), core::NoteScope::portfolio(),
                                                  core::Date{year{2024}, month{3}, day{1}}, std::nullopt,
                                                  "Stored", std::string("Body"), std::nullopt, {}, {});
  NoteEditorProps p = props(false);
  p.note = note;
  toolkit::View* editor = show(std::move(p), page_host());
  auto* title = named<components::TextInput>("note-title-input");
  ASSERT_NE(title, nullptr);
  title->editor()->selectAll();
  QTest::keyClicks(title->editor(), "Renamed");
  settle();
  EXPECT_TRUE(saved.empty());  // the timer has not run
  delete editor;
  settle();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].title, "Renamed");
  EXPECT_EQ(saved[0].id, core::UserEventId("ue-1"));
}

}  // namespace note_editor_view_test
}  // namespace vek::app::ui::notes
