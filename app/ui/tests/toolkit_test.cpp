#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/components/markdown/renderer.h"
#include "app/ui/kit/components/markdown/word_flow.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/card_frame.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/pointer_motion.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/kit/toolkit/ui_waker.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/tests/event_counter.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/tests/real_pointer.h"
#include "core/keymap/keymap.h"

namespace vek::app::ui::toolkit {
namespace {

using app::components::EventFlow;
using core::theme::ThemeToken;

class Toolkit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::ensure_offscreen_application("vek-ui-toolkit"); }
  void SetUp() override { scope_ = reactive::Scope::root().child(); }
  void TearDown() override {
    delete window_;
    scope_.dispose();
  }

  // A shown window holding `content`, built in the test's scope.
  QWidget* show(QWidget* content, QSize size = {320, 200}) {
    window_ = new QWidget;
    content->setParent(window_);
    content->move(10, 10);
    content->adjustSize();
    window_->resize(size);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
    return window_;
  }

  template <class F>
  auto build(F&& f) {
    return scope_.run(std::forward<F>(f));
  }

  static bool wait_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
  }

  reactive::Scope scope_;
  QWidget* window_ = nullptr;
};

// The keymap dispatcher as the router sees it: records chords and takes the ones it knows.
class FakeDispatcher final : public KeyDispatcher {
 public:
  EventFlow dispatch(const keymap::KeyPress& press) override {
    seen.push_back(press);
    const auto chord = keymap::chord_from_key_event(press);
    if (chord && chord->meta && chord->key == core::keymap::Key::character(U'k')) return EventFlow::Stop;
    return EventFlow::Continue;
  }
  std::vector<keymap::KeyPress> seen;
};

// A box whose visibility rule is false when it is built stays hidden once a parent takes
// it, in the flow or laid over it, and shows when the rule turns: a rule that never changes
// again (no toast since the start) left an empty notice strip above every page. One whose
// rule is true opens no window of its own before a parent takes it (that window took the
// main window's focus), and shows with its parent.
TEST_F(Toolkit, AViewHiddenByItsRuleBeforeItIsAddedStaysHidden) {
  auto shown = build([] { return reactive::create_signal(false); });
  View* column = nullptr;
  View* in_flow = nullptr;
  View* laid_over = nullptr;
  View* plain = nullptr;
  View* eager = nullptr;
  bool eager_opened = true;
  build([&] {
    eager = new View(Axis::Column);
    show_when(eager, [] { return true; });
    eager_opened = eager->isVisible();
    column = new View(Axis::Column);
    column->add(eager);
    in_flow = new View(Axis::Column);
    show_when(in_flow, [shown] { return shown.get(); });
    laid_over = new View(Axis::Column);
    app::theme::StyleRecord over;
    over.position = app::theme::Position::Absolute;
    laid_over->set_layer(0, over);
    show_when(laid_over, [shown] { return shown.get(); });
    plain = new View(Axis::Column);
    column->add(in_flow);
    column->add(laid_over);
    column->add(plain);
    return 0;
  });
  show(column);
  EXPECT_FALSE(in_flow->isVisible());
  EXPECT_FALSE(laid_over->isVisible());
  EXPECT_TRUE(plain->isVisible()) << "a box nothing hid shows with its parent";
  EXPECT_FALSE(eager_opened) << "a box its rule shows before it has a parent is no window";
  EXPECT_TRUE(eager->isVisible());
  shown.set(true);
  EXPECT_TRUE(in_flow->isVisible());
  EXPECT_TRUE(laid_over->isVisible());
}

TEST_F(Toolkit, EscapeReachesOnlyTheTopmostOverlayAndUnhandledKeysPassOn) {
  auto dispatcher = std::make_shared<FakeDispatcher>();
  EventRouter router(dispatcher);
  auto* page = build([] { return new View; });
  QWidget* window = show(page);
  OverlayHost* host = OverlayHost::of(window);
  std::vector<int> escapes;
  auto overlay = [&](int z, int tag) {
    OverlaySpec spec;
    spec.z = z;
    spec.on_key = [&, tag](const QKeyEvent& e) {
      if (e.key() != Qt::Key_Escape) return EventFlow::Continue;
      escapes.push_back(tag);
      return EventFlow::Stop;
    };
    return host->add(new QWidget, std::move(spec));
  };
  const OverlayId low = overlay(10, 1);
  const OverlayId high = overlay(2000, 2);
  overlay(5, 3);
  window->setFocus();
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(escapes, std::vector<int>{2});
  EXPECT_TRUE(dispatcher->seen.empty()) << "a key the overlay took goes no further";

  host->remove(high);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(escapes, (std::vector<int>{2, 1}));

  QTest::keyClick(window, Qt::Key_A);
  ASSERT_EQ(dispatcher->seen.size(), 1u) << "a key no overlay handles reaches the keymap";
  EXPECT_EQ(std::get<std::string>(dispatcher->seen[0].key), "a");
  EXPECT_TRUE(host->contains(low));
}

TEST_F(Toolkit, AKeyPassesDownTheShownOverlaysAndSkipsHiddenOnes) {
  auto dispatcher = std::make_shared<FakeDispatcher>();
  EventRouter router(dispatcher);
  QWidget* window = show(build([] { return new View; }));
  OverlayHost* host = OverlayHost::of(window);
  std::vector<int> seen;
  auto overlay = [&](int z, int tag, bool takes) {
    OverlaySpec spec;
    spec.z = z;
    spec.on_key = [&seen, tag, takes](const QKeyEvent&) {
      seen.push_back(tag);
      return takes ? EventFlow::Stop : EventFlow::Continue;
    };
    auto* view = new QWidget;
    host->add(view, std::move(spec));
    return view;
  };
  overlay(10, 1, true);
  overlay(200, 2, false);
  QWidget* hidden = overlay(1000, 3, true);
  hidden->hide();
  window->setFocus();
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(seen, (std::vector<int>{2, 1}))
      << "the hidden layer takes nothing; the one that passes lets it on";
  EXPECT_EQ(host->topmost()->spec.z, 200);
  EXPECT_TRUE(dispatcher->seen.empty());
}

// The main window hosts its frame's overlays on its content widget: a key aimed at a
// focused widget inside still reaches them, as does a press outside the topmost one.
TEST_F(Toolkit, OverlaysHostedByTheContentWidgetTakeKeysAndOutsidePresses) {
  auto dispatcher = std::make_shared<FakeDispatcher>();
  EventRouter router(dispatcher);
  auto* page = build([] { return new View; });
  QWidget* window = show(page);
  auto* content = new QWidget(window);
  content->setGeometry(window->rect());
  content->show();
  std::vector<std::string> seen;
  OverlaySpec spec;
  spec.z = 1500;
  spec.on_key = [&](const QKeyEvent& e) {
    seen.push_back(e.text().toStdString());
    return EventFlow::Stop;
  };
  int outside = 0;
  spec.on_outside_press = [&] {
    ++outside;
    return EventFlow::Stop;
  };
  auto* box = new QWidget;
  box->setFocusPolicy(Qt::StrongFocus);
  box->setGeometry(10, 10, 40, 20);
  OverlayHost::of(content)->add(box, std::move(spec));
  box->setFocus();
  ASSERT_TRUE(wait_until([&] { return QApplication::focusWidget() == box; }));
  QTest::keyClick(box, Qt::Key_Y);
  QTest::keyClick(box, Qt::Key_G);
  EXPECT_EQ(seen, (std::vector<std::string>{"y", "g"}));
  EXPECT_TRUE(dispatcher->seen.empty()) << "the overlay took them before the keymap";
  QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(window->width() - 5, window->height() - 5));
  EXPECT_EQ(outside, 1);
}

TEST_F(Toolkit, ControlKInAFocusedLineEditReachesTheKeymapFirst) {
  auto dispatcher = std::make_shared<FakeDispatcher>();
  EventRouter router(dispatcher);
  auto* edit = new QLineEdit;
  show(edit);
  edit->setText(QStringLiteral("abc"));
  edit->setCursorPosition(0);
  edit->setFocus();
  ASSERT_TRUE(wait_until([&] { return edit->hasFocus(); }));
  QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
  ASSERT_FALSE(dispatcher->seen.empty());
  EXPECT_TRUE(dispatcher->seen.back().control);
  EXPECT_EQ(edit->text(), QStringLiteral("abc")) << "the field never saw the chord (it would cut to the end)";
  QTest::keyClick(edit, Qt::Key_X);
  EXPECT_EQ(edit->text(), QStringLiteral("xabc")) << "plain typing still reaches the field";
}

TEST_F(Toolkit, KeyEventAdapterNamesKeysAndLettersUnderControl) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
    std::variant<std::string, keymap::ToolkitKey> want;
  };
  const Case cases[] = {
      {Qt::Key_Escape, {}, QString(), keymap::ToolkitKey::Escape},
      {Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"), keymap::ToolkitKey::Enter},
      {Qt::Key_F5, {}, QString(), keymap::ToolkitKey::F5},
      {Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"), std::string("k")},
      {Qt::Key_A, {}, QStringLiteral("a"), std::string("a")},
      {Qt::Key_Eacute, {}, QStringLiteral("é"), std::string("é")},
  };
  for (const Case& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.text);
    const keymap::KeyPress press = to_key_press(event);
    EXPECT_EQ(press.key, c.want) << c.key;
    EXPECT_EQ(press.control, c.mods.testFlag(Qt::ControlModifier));
    EXPECT_EQ(press.shift, c.mods.testFlag(Qt::ShiftModifier));
  }
}

TEST_F(Toolkit, SwitchClickFlipsOnceAndNeverReachesTheRow) {
  const auto on = reactive::create_signal(false);
  int row_clicks = 0;
  View* sw = nullptr;
  auto* row = build([&] {
    auto* r = new View;
    r->set_on_click([&] {
      ++row_clicks;
      return EventFlow::Stop;
    });
    sw = components::toggle_switch(on);
    r->add(sw);
    return r;
  });
  show(row);
  QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(4, 9));
  EXPECT_TRUE(on.get_untracked());
  QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(24, 9));  // on the knob
  EXPECT_FALSE(on.get_untracked());
  EXPECT_EQ(row_clicks, 0);
}

TEST_F(Toolkit, DisabledButtonAndToggleConsumeTheClick) {
  int row_clicks = 0, actions = 0;
  const auto enabled = reactive::create_signal(false);
  const auto action = std::make_shared<const std::function<void()>>([&] { ++actions; });
  View* btn = nullptr;
  View* tog = nullptr;
  auto* row = build([&] {
    auto* r = new View;
    r->set_on_click([&] {
      ++row_clicks;
      return EventFlow::Stop;
    });
    components::ButtonSpec spec;
    spec.label = std::string("Save");
    spec.on_click = action;
    spec.disabled = true;
    btn = components::button(std::move(spec));
    components::IconToggleSpec t;
    t.enabled = enabled;
    t.on_click = action;
    tog = components::icon_toggle_button(std::move(t));
    r->add(btn);
    r->add(tog);
    return r;
  });
  show(row);
  QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(tog, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(row_clicks, 0);
  EXPECT_EQ(tog->cursor().shape(), Qt::ArrowCursor);
  enabled.set(true);
  QTest::mouseClick(tog, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(row_clicks, 0);
}

// A click as a touchpad tap or a quick mouse gives it: press and release at once, through
// the window's own event path. Each kind of button acts once per click, also when the
// pointer jumps there without a move first and when two clicks come as a double click; a
// press taken off the button before the release does nothing.
TEST_F(Toolkit, AQuickPressAndReleaseClicksEveryKindOfButton) {
  int clicks = 0;
  const auto count = std::make_shared<const std::function<void()>>([&] { ++clicks; });
  View* primary = nullptr;
  View* labelled = nullptr;
  View* icon = nullptr;
  auto* row = build([&] {
    auto* r = new View(Axis::Row);
    app::theme::StyleRecord gaps;
    gaps.column_gap = 40;
    r->set_layer(0, gaps);
    components::ButtonSpec spec;
    spec.label = std::string("Change\u2026");
    spec.on_click = count;
    primary = components::button(std::move(spec));
    labelled = new TextLabel(QStringLiteral("Update positions"));
    labelled->set_on_click([&] {
      ++clicks;
      return EventFlow::Stop;
    });
    components::IconButtonSpec gear;
    gear.icon = components::GlyphSource{"\u2699"};
    gear.tooltip = std::string("Settings");
    gear.on_click = count;
    icon = components::icon_button(std::move(gear));
    r->add(primary);
    r->add(labelled);
    r->add(icon);
    return r;
  });
  QWidget* window = show(row, {480, 120});
  QWindow* handle = window->windowHandle();
  for (View* b : {primary, labelled, icon}) {
    SCOPED_TRACE(b->metaObject()->className());
    const QPoint at = b->mapTo(window, b->rect().center());
    clicks = 0;
    QTest::mouseMove(handle, at);
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 1) << "move, then press and release at once";
    QTest::mouseMove(handle, QPoint(2, 2));
    QTest::mousePress(handle, Qt::LeftButton, {}, at, 1);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at, 1);
    EXPECT_EQ(clicks, 2) << "a press where the pointer jumped";
    QTest::mouseDClick(handle, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 3) << "a double click acts once, as one click does";
    QTest::mousePress(handle, Qt::LeftButton, {}, at + QPoint(1, 0));
    QTest::mouseMove(handle, QPoint(2, 100));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2, 100));
    EXPECT_EQ(clicks, 3) << "released off the button";
    QCoreApplication::processEvents();
  }
}

// A word longer than its box wraps where the box ends, in a wrapping label and in a note's
// reading view, and a cut label keeps to its box: none of them widens the column holding it.
TEST_F(Toolkit, ALongUnbrokenWordKeepsItsBoxesWidth) {
  const QString word = QString(2000, QChar('x'));
  TextLabel* wrapped = nullptr;
  TextLabel* cut = nullptr;
  View* reading = nullptr;
  auto* column = build([&] {
    auto* c = new View(Axis::Column);
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.min_width = app::theme::Length::px(0);
    c->set_layer(0, s);
    wrapped = new TextLabel(QStringLiteral("Token: ") + word);
    app::theme::StyleRecord w;
    w.text_overflow = app::theme::TextOverflow::Wrap;
    wrapped->set_layer(0, w);
    cut = new TextLabel(word);
    app::theme::StyleRecord e;
    e.text_overflow = app::theme::TextOverflow::Ellipsis;
    cut->set_layer(0, e);
    static const markdown::LinkHandler ignore =
        std::make_shared<const std::function<void(const std::string&)>>([](const std::string&) {});
    reading = markdown::markdown_view("Token: " + word.toStdString() + " ends.", ignore);
    c->add(wrapped);
    c->add(cut);
    c->add(reading);
    return c;
  });
  QWidget* window = show(column, {400, 900});
  column->setGeometry(0, 0, 400, 900);
  QCoreApplication::processEvents();
  EXPECT_LE(column->minimumSizeHint().width(), 400);
  for (QWidget* w : std::initializer_list<QWidget*>{wrapped, cut, reading}) {
    EXPECT_LE(w->minimumSizeHint().width(), 400) << w->metaObject()->className();
    EXPECT_LE(w->mapTo(window, QPoint(w->width(), 0)).x(), 400) << w->metaObject()->className();
  }
  EXPECT_GT(wrapped->height(), 3 * QFontMetrics(wrapped->font()).height()) << "the word takes many lines";
  auto* flow = reading->findChild<markdown::WordFlow*>();
  ASSERT_NE(flow, nullptr);
  for (const QRectF& r : flow->word_rects()) EXPECT_LE(r.right(), flow->width() + 0.5);
  EXPECT_GT(flow->height(), 3 * QFontMetrics(flow->font()).height());
}

TEST_F(Toolkit, IconButtonTooltipFollowsRebindingAndHiddenButtonStillClicks) {
  using core::keymap::KeymapAction;
  const auto action = KeymapAction::plain(KeymapAction::Kind::TogglePalette);
  auto bind_to = [&](char32_t letter) {
    auto map = std::make_shared<core::keymap::Keymap>();
    core::keymap::KeyChord chord;
    chord.key = core::keymap::Key::character(letter);
    chord.meta = true;
    map->bindings.push_back({{chord}, core::keymap::KeyContext::global(), action});
    return std::shared_ptr<const core::keymap::Keymap>(map);
  };
  const auto keymap = reactive::create_signal(bind_to(U'p'));
  app::components::install_keymap_signal(keymap);
  const auto shown = reactive::create_signal(false);
  int clicks = 0;
  View* btn = build([&] {
    components::IconButtonSpec spec;
    spec.shown = shown;
    spec.icon = components::GlyphSource{"×"};
    spec.tooltip = "plain";
    spec.tooltip_action = std::make_pair(std::string("Palette"), action);
    spec.on_click = std::make_shared<const std::function<void()>>([&] { ++clicks; });
    return components::icon_button(std::move(spec));
  });
  show(btn);
  EXPECT_EQ(btn->effective_style().color->a, 0) << "hidden";
  btn->pin_states(ViewStates{.hovered = true});
  EXPECT_EQ(*btn->effective_style().color, app::theme::color(ThemeToken::TextPrimary))
      << "visible under the pointer";
  btn->pin_states(std::nullopt);
  QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(clicks, 1);

  auto* tooltip = btn->findChild<TooltipController*>();
  ASSERT_NE(tooltip, nullptr);
  tooltip->open();
  auto* host = OverlayHost::find(btn->window());
  ASSERT_NE(host, nullptr);
  ASSERT_NE(host->topmost(), nullptr);
  auto* label = qobject_cast<TextLabel*>(host->topmost()->view.data());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Palette   Ctrl+P"));
  EXPECT_EQ(host->topmost()->spec.z, kTooltipZ);
  keymap.set(bind_to(U'j'));
  EXPECT_EQ(label->text(), QStringLiteral("Palette   Ctrl+J")) << "rebinding relabels the open tooltip";
  tooltip->close();
  app::components::install_keymap_signal(
      reactive::create_signal(std::shared_ptr<const core::keymap::Keymap>()));
}

TEST_F(Toolkit, IconButtonWithoutTooltipIsBare) {
  View* btn = build([] {
    components::IconButtonSpec spec;
    spec.icon = components::GlyphSource{"+"};
    return components::icon_button(std::move(spec));
  });
  EXPECT_EQ(btn->findChild<TooltipController*>(), nullptr);
  delete btn;
}

TEST_F(Toolkit, FormEntryEnterSubmitsAndEscapeLeavesEditingWithTheText) {
  const auto text = reactive::create_signal(std::string());
  const auto state = reactive::create_signal<int64_t>(3);
  int submits = 0;
  components::TextInput* field = build([&] {
    return components::form_field(text, QStringLiteral("Name"), {[&] { ++submits; }, state});
  });
  show(field);
  field->editor()->setFocus();
  ASSERT_TRUE(wait_until([&] { return field->editor()->hasFocus(); }));
  QTest::keyClicks(field->editor(), QStringLiteral("Cash"));
  EXPECT_EQ(text.get_untracked(), "Cash") << "every edit is written back";
  EXPECT_EQ(field->states().focused, true);
  QTest::keyClick(field->editor(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(submits, 1);
  QTest::keyClick(field->editor(), Qt::Key_Escape);
  EXPECT_EQ(state.get_untracked(), -1);
  EXPECT_EQ(field->editor()->text(), QStringLiteral("Cash"));
  EXPECT_EQ(submits, 1);
  text.set("Brokerage");
  EXPECT_EQ(field->editor()->text(), QStringLiteral("Brokerage")) << "the field follows its signal";
}

TEST_F(Toolkit, DynChildRebuildDisposesTheOldScope) {
  const auto version = reactive::create_signal(0);
  int live = 0, builds = 0;
  auto* host = build([&] {
    auto* h = new View;
    dyn_child(h, [&] {
      const int v = version.get();
      ++builds;
      auto* child = new TextLabel(QString::number(v));
      child->scope().run([&] {
        reactive::create_effect([&] { ++live; });
        reactive::on_cleanup([&] { --live; });
      });
      return child;
    });
    return h;
  });
  EXPECT_EQ(live, 1);
  version.set(1);
  version.set(2);
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(live, 1) << "each rebuild disposed what the last one made";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(host->findChildren<TextLabel*>().size(), 1u);
  delete host;
  EXPECT_EQ(live, 0);
}

// Records, each time its widget is hidden, whether a signal of the widget's still stands: the
// pointer's leave and the focus's loss reach the widget's handlers as it is hidden.
class HideProbe final : public QObject {
 public:
  HideProbe(QWidget* widget, reactive::Signal<bool> hovered, std::shared_ptr<std::vector<bool>> seen)
      : QObject(widget), hovered_(hovered), seen_(std::move(seen)) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) seen_->push_back(hovered_.is_alive());
    return false;
  }

 private:
  reactive::Signal<bool> hovered_;
  std::shared_ptr<std::vector<bool>> seen_;
};

// Runs `read` each time its widget is hidden.
class HideReader final : public QObject {
 public:
  HideReader(QObject* parent, std::function<void()> read) : QObject(parent), read_(std::move(read)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) read_();
    return false;
  }

 private:
  std::function<void()> read_;
};

// Each way a shown child goes: a dynamic child rebuilt, a keyed row whose key went away, a
// view deleted while shown. Each is hidden before the scope of its signals is disposed.
TEST_F(Toolkit, AChildGoingAwayIsHiddenWhileItsSignalsStand) {
  // Shared with the probes: the window's teardown hides them after the test body.
  const auto seen_by_probes = std::make_shared<std::vector<bool>>();
  std::vector<bool>& seen = *seen_by_probes;
  auto probed = [&] {
    auto* child = new TextLabel(QStringLiteral("probe"));
    const auto hovered = child->scope().run([] { return reactive::create_signal(false); });
    new HideProbe(child, hovered, seen_by_probes);
    return child;
  };
  const auto version = reactive::create_signal(0);
  const auto keys = reactive::create_signal(std::vector<int>{1, 2});
  View* doomed = nullptr;
  auto* host = build([&] {
    auto* h = new View(Axis::Column);
    auto* dynamic = new View;
    dyn_child(dynamic, [&] {
      (void)version.get();
      return probed();
    });
    h->add(dynamic);
    auto* rows = new View;
    keyed_list<int, int>(
        rows, [&] { return keys.get(); }, [](const int& k) { return k; },
        [&](const int&) { return probed(); });
    h->add(rows);
    doomed = new View;
    doomed->scope().run([&] { doomed->add(probed()); });
    h->add(doomed);
    return h;
  });
  show(host);
  ASSERT_TRUE(seen.empty());
  version.set(1);
  EXPECT_EQ(seen, std::vector<bool>{true}) << "the rebuilt dynamic child";
  keys.set({1});
  EXPECT_EQ(seen, (std::vector<bool>{true, true})) << "the row whose key went";
  delete doomed;
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true})) << "the view deleted while shown";
}

// A child retired with moves and resizes still pending, in it and under it (laid out while its
// page was hidden): a grab of the window sends the pending events of every child it holds, and
// their handlers would read signals the child's scope disposed. The child is still deleted.
TEST_F(Toolkit, AGrabOfTheWindowSendsNoResizeToARetiredChild) {
  const auto version = reactive::create_signal(0);
  const auto seen_by_probes = std::make_shared<std::vector<bool>>();
  auto* host = build([&] {
    auto* h = new View;
    dyn_child(h, [&] {
      (void)version.get();
      auto* child = new View;
      auto* inner = new TextLabel(QStringLiteral("child"));
      child->add(inner);
      const auto hovered = child->scope().run([] { return reactive::create_signal(false); });
      struct ResizeProbe final : QObject {
        ResizeProbe(QObject* parent, reactive::Signal<bool> s, std::shared_ptr<std::vector<bool>> out)
            : QObject(parent), signal(s), seen(std::move(out)) {}
        bool eventFilter(QObject*, QEvent* event) override {
          if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            seen->push_back(signal.is_alive());
          return false;
        }
        reactive::Signal<bool> signal;
        std::shared_ptr<std::vector<bool>> seen;
      };
      child->installEventFilter(new ResizeProbe(child, hovered, seen_by_probes));
      inner->installEventFilter(new ResizeProbe(inner, hovered, seen_by_probes));
      return child;
    });
    return h;
  });
  auto* window = new QWidget;
  window_ = window;
  host->setParent(window);
  QWidget* first = host->findChild<TextLabel*>();
  ASSERT_NE(first, nullptr);
  // Hidden window: the moves and resizes wait.
  first->setGeometry(3, 4, 90, 20);
  first->parentWidget()->setGeometry(5, 6, 120, 30);
  const QPointer<QWidget> retired(first->parentWidget());
  version.set(1);
  (void)window->grab();
  for (const bool alive : *seen_by_probes)
    EXPECT_TRUE(alive) << "a move or resize reached a child whose scope is gone";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(retired.isNull()) << "the retired child was never deleted";
}

// A going child's last reads (a save on focus loss, its scope's cleanups) of a signal that
// outlives it, as an editor's last save reads its page's unsaved flag: writing that signal
// later must not rebuild the host, or each keystroke would replace the child being typed in.
TEST_F(Toolkit, WhatAGoingChildReadsDoesNotRebuildItsHost) {
  const auto version = reactive::create_signal(0);
  const auto page_flag = reactive::create_signal(false);
  int builds = 0;
  auto read_flag = [page_flag] { (void)page_flag.try_get(); };
  auto* host = build([&] {
    auto* h = new View;
    dyn_child(h, [&] {
      (void)version.get();
      ++builds;
      auto* child = new TextLabel(QStringLiteral("child"));
      child->scope().run([&] { reactive::on_cleanup(read_flag); });
      child->installEventFilter(new HideReader(child, read_flag));
      return child;
    });
    return h;
  });
  show(host);
  version.set(1);
  ASSERT_EQ(builds, 2);
  page_flag.set(true);
  page_flag.set(false);
  EXPECT_EQ(builds, 2) << "only what the build reads rebuilds the child";
  version.set(2);
  EXPECT_EQ(builds, 3);
}

// A flow beside a fixed box in a row, as the filter bar holds its chips: the row grows
// with the flow's lines, and a short item sits in the middle of its line.
TEST_F(Toolkit, AWrappingFlowInARowGrowsTheRowAndCentresItsLines) {
  auto sized = [](double w, double h) {
    auto* v = new View;
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(w);
    s.height = app::theme::Length::px(h);
    v->set_layer(0, s);
    return v;
  };
  View* flow = nullptr;
  View* short_item = nullptr;
  View* row = nullptr;
  auto* column = build([&] {
    auto* c = new View(Axis::Column);
    row = new View(Axis::Row);
    flow = new View(Axis::Flow);
    app::theme::StyleRecord fs;
    fs.flex_grow = 1;
    fs.column_gap = 0;
    fs.row_gap = 4;
    fs.align_items = app::theme::AlignItems::Center;
    flow->set_layer(0, fs);
    short_item = sized(100, 20);
    flow->add(short_item);
    for (int i = 0; i < 7; ++i) flow->add(sized(100, 40));
    row->add(flow);
    row->add(sized(100, 30));
    c->add(row);
    c->add(sized(10, 10));
    auto* filler = new View;
    app::theme::StyleRecord grow;
    grow.height = app::theme::Length::percent(100);
    filler->set_layer(0, grow);
    c->add(filler);
    return c;
  });
  window_ = new QWidget;
  column->setParent(window_);
  column->setGeometry(0, 0, 300, 400);
  window_->resize(300, 400);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  // Two items a line beside the fixed box: four lines of 40 with three gaps of 4.
  ASSERT_TRUE(wait_until([&] {
    QCoreApplication::processEvents();
    return row->height() >= 4 * 40 + 3 * 4;
  })) << row->height();
  EXPECT_EQ(flow->height(), 4 * 40 + 3 * 4);
  EXPECT_EQ(short_item->geometry().top(), 10) << "centred in its 40-high line";
  // Wider, the lines shrink back to two, and the row with them.
  column->setGeometry(0, 0, 500, 400);
  ASSERT_TRUE(wait_until([&] {
    QCoreApplication::processEvents();
    return flow->height() == 2 * 40 + 4;
  })) << flow->height();
  EXPECT_LE(row->height(), 2 * 40 + 4 + 1);
}

TEST_F(Toolkit, KeyedListKeepsRowsWhoseKeyStays) {
  const auto items = reactive::create_signal(std::vector<std::string>{"a", "b", "c"});
  int built = 0;
  auto* host = build([&] {
    auto* h = new View(Axis::Column);
    keyed_list<std::pair<size_t, std::string>, std::string>(
        h, [&] { return app::components::keyed_positions(items.get()); },
        [](const auto& row) { return row.second; },
        [&](const auto& row) {
          ++built;
          return new TextLabel(QString::fromStdString(row.second));
        });
    return h;
  });
  EXPECT_EQ(built, 3);
  items.set({"c", "a", "d"});
  EXPECT_EQ(built, 4) << "only the new key was built";
  QCoreApplication::processEvents();
  std::vector<QString> order;
  for (int i = 0; i < host->layout()->count(); ++i) {
    order.push_back(static_cast<TextLabel*>(host->layout()->itemAt(i)->widget())->text());
  }
  EXPECT_EQ(order, (std::vector<QString>{"c", "a", "d"}));
  delete host;
}

// Runs going at once share the turns of the event loop: each pass takes one step, the runs
// take it in turn, a budget among them, and a run whose host has gone gives up its place.
TEST_F(Toolkit, StepsOfRunsGoingAtOnceTakeTurnsOnePerPass) {
  std::vector<std::string> built;
  const auto run = [&](const std::string& name) {
    return build([&] {
      auto* h = new View(Axis::Column);
      add_over_turns(h, 3, 1, 1, [&built, name](size_t i) {
        built.push_back(name + std::to_string(i));
        return new TextLabel(QString::fromStdString(name));
      });
      return h;
    });
  };
  std::unique_ptr<View> a(run("a"));
  std::unique_ptr<View> b(run("b"));
  auto owner = std::make_unique<QObject>();
  const auto budget = build([&] {
    return budget_over_turns(
        0, 2, [] { return size_t{2}; }, [](size_t now, size_t) { return now + 1; }, owner.get());
  });
  build([&] {
    reactive::create_effect([&built, budget] { built.push_back("budget" + std::to_string(budget.get())); });
  });
  std::unique_ptr<View> gone(run("gone"));
  EXPECT_EQ(built, (std::vector<std::string>{"a0", "b0", "budget0", "gone0"})) << "the first steps at once";
  gone.reset();

  const std::vector<std::string> turns = {"a1", "b1", "budget1", "a2", "b2", "budget2"};
  for (const std::string& step : turns) {
    built.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(built, std::vector<std::string>{step}) << "one step a pass";
  }
  built.clear();
  QCoreApplication::processEvents();
  EXPECT_TRUE(built.empty()) << "every run has ended";
  EXPECT_EQ(a->layout()->count(), 3);
  EXPECT_EQ(b->layout()->count(), 3);
}

// Rows added at a later turn to a shown page lay the page out once for the step, not once
// a row (a child shown into a shown box lays out every box up to the window), and each row
// still gets its own place under the one before.
TEST_F(Toolkit, AStepOfRowsIntoAShownPageLaysThePageOutOnce) {
  View* page = nullptr;
  View* rows = nullptr;
  std::unique_ptr<View> window(build([&] {
    auto* w = new View(Axis::Column);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    page = new View(Axis::Column);
    auto* middle = new View(Axis::Column);
    rows = new View(Axis::Column);
    for (int i = 0; i < 2; ++i) rows->add(new TextLabel(QStringLiteral("row")));
    middle->add(rows);
    page->add(middle);
    w->add(page);
    // The window takes the page's own height, so a longer page is a resize.
    w->layout()->setSizeConstraint(QLayout::SetFixedSize);
    return w;
  }));
  window->show();
  ASSERT_TRUE(wait_until([&] { return later_turns_pending() == 0 && rows->height() > 0; }));
  QCoreApplication::processEvents();

  const int before = page->height();
  // Each resize is a layout pass over everything inside the page.
  test_support::EventCounter resizes(QEvent::Resize);
  page->installEventFilter(&resizes);
  build([&] { add_over_turns(rows, 10, 0, 10, [](size_t i) { return new TextLabel(QString::number(i)); }); });
  ASSERT_TRUE(wait_until([&] { return later_turns_pending() == 0 && page->height() > before; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(resizes.count, 1) << "one pass for the ten rows";
  ASSERT_EQ(rows->layout()->count(), 12);
  for (int i = 1; i < 12; ++i) {
    const QWidget* above = rows->layout()->itemAt(i - 1)->widget();
    const QWidget* row = rows->layout()->itemAt(i)->widget();
    EXPECT_GE(row->y(), above->y() + above->height()) << "row " << i << " under the one before";
  }
}

TEST_F(Toolkit, UiWakerFromEightThreadsWakesTheMainThreadWithoutATimer) {
  int wakes = 0;
  QtUiWaker waker([&] { ++wakes; });
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      ++ready;
      while (ready.load() < 8) std::this_thread::yield();
      for (int i = 0; i < 100; ++i) waker.wake();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wakes, 0) << "nothing runs until the main loop turns";
  ASSERT_TRUE(wait_until([&] { return wakes > 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(wakes, 1) << "a burst of wakes is coalesced into one pass";
  waker.wake();
  ASSERT_TRUE(wait_until([&] { return wakes == 2; }));
}

TEST_F(Toolkit, OnSwitchPaintsTheAccentTrackAndTheKnobOnTheRight) {
  const auto on = reactive::create_signal(true);
  View* sw = build([&] { return components::toggle_switch(on); });
  show(sw);
  ASSERT_EQ(sw->size(), QSize(32, 18));
  const QImage img = sw->grab().toImage();
  const QColor accent = to_qcolor(app::theme::color(ThemeToken::TextAccent));
  const QColor inverse = to_qcolor(app::theme::color(ThemeToken::TextInverse));
  EXPECT_EQ(img.pixelColor(8, 9), accent) << "track left of the knob";
  EXPECT_EQ(img.pixelColor(23, 9), inverse) << "knob centre at 16 + 7";
  on.set(false);
  const QImage off = sw->grab().toImage();
  EXPECT_EQ(off.pixelColor(9, 9), to_qcolor(app::theme::color(ThemeToken::TextSecondary))) << "knob at 2 + 7";
}

TEST_F(Toolkit, StyleApplierLeavesBadFontSizesUnsetAndSumsLayers) {
  auto* label = build([] { return new TextLabel(QStringLiteral("x")); });
  const int inherited = label->font().pixelSize();
  for (const float bad :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, -3.0f}) {
    app::theme::StyleRecord s;
    s.font_size = bad;
    label->set_layer(0, s);
    EXPECT_EQ(label->font().pixelSize(), inherited) << bad;
  }
  app::theme::StyleRecord base;
  base.font_size = 15;
  base.color = core::theme::Color{1, 2, 3, 255};
  app::theme::StyleRecord over;
  over.color = core::theme::Color{9, 9, 9, 255};
  label->set_layer(0, base);
  label->set_layer(1, over);
  EXPECT_EQ(label->font().pixelSize(), 15);
  EXPECT_EQ(*label->effective_style().color, (core::theme::Color{9, 9, 9, 255}));
  delete label;
}

// A wrapping text in a box narrower than its one line takes more lines and leaves the box
// its width; a clipped one still asks for its whole line.
TEST_F(Toolkit, AWrappingTextNeedsOnlyItsLongestWordAcross) {
  const QString text =
      QStringLiteral("Look up symbols the database lacks online while the file is read again");
  auto style = [](app::theme::TextOverflow overflow) {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.text_overflow = overflow;
    return s;
  };
  auto* column = build([&] {
    auto* c = box(Axis::Column, [] {
      app::theme::StyleRecord s;
      s.width = app::theme::Length::percent(100);
      return s;
    });
    c->add(label(text.toStdString(), [&] { return style(app::theme::TextOverflow::Wrap); }));
    return c;
  });
  auto* wrapped = column->findChild<TextLabel*>();
  ASSERT_NE(wrapped, nullptr);
  const int one_line = wrapped->sizeHint().width();
  const QFontMetrics fm(wrapped->font());
  EXPECT_LT(wrapped->minimumSizeHint().width(), one_line / 4);
  EXPECT_GE(wrapped->minimumSizeHint().width(), fm.horizontalAdvance(QStringLiteral("database")));
  EXPECT_LT(column->minimumSizeHint().width(), one_line / 4) << "the box is not widened by the text";

  QWidget* window = show(column);
  column->resize(one_line / 3, column->heightForWidth(one_line / 3));
  QApplication::processEvents();
  EXPECT_EQ(column->width(), one_line / 3);
  EXPECT_GE(wrapped->height(), 3 * fm.height()) << "the text took more lines";
  (void)window;

  auto* clipped =
      build([&] { return label(text.toStdString(), [&] { return style(app::theme::TextOverflow::Clip); }); });
  EXPECT_EQ(clipped->minimumSizeHint().width(), clipped->sizeHint().width());
  delete clipped;
}

// A box placed by its own hint (a layer's card) is as tall as the wrapped texts in its
// column at the card's fixed width, and a text held to a maximum width asks for its lines.
TEST_F(Toolkit, WrappedTextsInAFixedWidthCardGetTheirWrappedHeight) {
  const std::string text = "Your portfolio lives in one database on this machine; nothing leaves it unasked";
  auto wrapping = [](std::optional<double> max_width) {
    return [max_width] {
      app::theme::StyleRecord s;
      s.text_overflow = app::theme::TextOverflow::Wrap;
      if (max_width) s.max_width = app::theme::Length::px(*max_width);
      return s;
    };
  };
  TextLabel* first = nullptr;
  TextLabel* second = nullptr;
  auto* card = build([&] {
    auto* c = box(Axis::Column, [] {
      app::theme::StyleRecord s;
      s.width = app::theme::Length::px(160);
      s.padding = app::theme::Edges{10, 10, 10, 10};
      return s;
    });
    auto* column = box(Axis::Column, [] {
      app::theme::StyleRecord s;
      s.width = app::theme::Length::percent(100);
      s.row_gap = 4;
      return s;
    });
    first = label(text, wrapping(std::nullopt));
    second = label(text, wrapping(std::nullopt));
    column->add(first);
    column->add(second);
    c->add(column);
    return c;
  });
  const QFontMetrics fm(first->font());
  ASSERT_GT(fm.horizontalAdvance(QString::fromStdString(text)), 3 * 140)
      << "the text takes four lines or more";
  EXPECT_GE(card->sizeHint().height(), 2 * 4 * fm.height() + 4 + 20);
  show(card, {400, 600});
  QApplication::processEvents();
  EXPECT_EQ(card->width(), 160);
  EXPECT_GE(first->height(), 4 * fm.height());
  EXPECT_GE(second->height(), 4 * fm.height());
  EXPECT_GE(second->geometry().top(), first->geometry().bottom()) << "the texts do not overlap";

  auto* held = build([&] { return label(text, wrapping(120)); });
  EXPECT_EQ(held->sizeHint().width(), 120);
  EXPECT_GE(held->sizeHint().height(), 4 * fm.height());
  auto* one_line = build([&] { return label("Short", wrapping(std::nullopt)); });
  EXPECT_LE(one_line->sizeHint().height(), fm.height() + 2) << "an unconstrained text keeps one line";
  delete held;
  delete one_line;
}

// A side panel's column holds a long one-line text (an elided note preview) and a wrapped
// paragraph: the panel's area lays the column at its own width, the paragraph gets the lines
// it takes there, and the elided text ends inside the panel instead of widening everything.
TEST_F(Toolkit, APanelAreaKeepsItsContentAtItsWidth) {
  const std::string long_line(240, 'x');
  std::string paragraph;
  for (int i = 0; i < 120; ++i) paragraph += "words that wrap ";
  TextLabel* elided = nullptr;
  TextLabel* wrapped = nullptr;
  View* column = nullptr;
  QScrollArea* area = nullptr;
  build([&] {
    column = box(Axis::Column, [] {
      app::theme::StyleRecord s;
      s.width = app::theme::Length::percent(100);
      s.padding = app::theme::Edges{16, 16, 16, 16};
      return s;
    });
    elided = label(long_line, [] {
      app::theme::StyleRecord s;
      s.width = app::theme::Length::percent(100);
      s.text_overflow = app::theme::TextOverflow::Ellipsis;
      return s;
    });
    wrapped = label(paragraph, [] {
      app::theme::StyleRecord s;
      s.width = app::theme::Length::percent(100);
      s.text_overflow = app::theme::TextOverflow::Wrap;
      return s;
    });
    column->add(elided);
    column->add(wrapped);
    area = panel_scroll_area(column);
    return area;
  });
  const QFontMetrics fm(wrapped->font());
  ASSERT_GT(fm.horizontalAdvance(QString::fromStdString(long_line)), 1000) << "wider than the panel";
  show(area, {600, 400});
  area->resize(480, 300);
  ASSERT_TRUE(wait_until([&] { return column->width() == area->viewport()->width(); }))
      << "column " << column->width() << " in a viewport of " << area->viewport()->width();
  EXPECT_LE(elided->geometry().right(), column->width());
  const int lines = fm.horizontalAdvance(QString::fromStdString(paragraph)) / column->width();
  EXPECT_GE(wrapped->height(), lines * fm.height()) << "the paragraph wraps at the panel's width";
  EXPECT_GE(column->height(), wrapped->geometry().bottom()) << "and the column holds all its lines";
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "the rest scrolls";

  // A narrower panel: the column follows it.
  area->resize(360, 300);
  ASSERT_TRUE(wait_until([&] { return column->width() == area->viewport()->width(); }));
}

// A centred row sizes its content by the wrapped text's lines at the row's width, not by the
// tallest one-line hint beside it (a notice with its button was cut to the button's height).
TEST_F(Toolkit, ACentredRowGivesItsWrappedTextAllItsLines) {
  const std::string text =
      "Your connection is disabled; reconnect it to resume syncing. Reconnecting repairs it.";
  TextLabel* notice = nullptr;
  auto* row = build([&] {
    auto* r = box(Axis::Row, [] {
      app::theme::StyleRecord s;
      s.width = app::theme::Length::px(240);
      s.align_items = app::theme::AlignItems::Center;
      s.column_gap = 8;
      return s;
    });
    notice = label(text, [] {
      app::theme::StyleRecord s;
      s.text_overflow = app::theme::TextOverflow::Wrap;
      return s;
    });
    auto* button = box(Axis::Row, [] {
      app::theme::StyleRecord s;
      s.width = app::theme::Length::px(90);
      s.height = app::theme::Length::px(30);
      return s;
    });
    r->add(notice);
    r->add(button);
    return r;
  });
  show(row, {400, 300});
  QApplication::processEvents();
  const QFontMetrics fm(notice->font());
  ASSERT_GT(fm.horizontalAdvance(QString::fromStdString(text)), 3 * notice->width()) << "four lines or more";
  EXPECT_EQ(notice->height(), notice->heightForWidth(notice->width()));
  EXPECT_GE(notice->height(), 4 * fm.height());
  EXPECT_GE(row->height(), notice->height());
}
// The label keeps its measurements, but a new text, font, overflow or line limit measures
// again: every answer matches a fresh label's.
TEST_F(Toolkit, ALabelMeasuresAgainWhenItsTextFontOrOverflowChanges) {
  const std::string text = "Look up symbols the database lacks online while the file is read again";
  auto font_size = build([] { return reactive::create_signal(13.0f); });
  auto overflow = build([] { return reactive::create_signal(app::theme::TextOverflow::Wrap); });
  auto styled = [font_size, overflow] {
    app::theme::StyleRecord s;
    s.font_size = font_size.get();
    s.text_overflow = overflow.get();
    return s;
  };
  auto* kept = build([&] { return label(text, styled); });
  const auto same_as_fresh = [&](const char* what) {
    auto* fresh = build([&] { return label(kept->text().toStdString(), styled); });
    fresh->set_max_lines(kept->property("lines").toInt());
    EXPECT_EQ(kept->sizeHint(), fresh->sizeHint()) << what;
    EXPECT_EQ(kept->minimumSizeHint(), fresh->minimumSizeHint()) << what;
    for (int width : {60, 140, 400})
      EXPECT_EQ(kept->heightForWidth(width), fresh->heightForWidth(width)) << what << " at " << width;
    delete fresh;
  };
  const int one_line = kept->sizeHint().width();
  const int wrapped = kept->heightForWidth(140);
  same_as_fresh("as built");

  kept->set_text(QStringLiteral("Short"));
  EXPECT_LT(kept->sizeHint().width(), one_line);
  EXPECT_LT(kept->heightForWidth(140), wrapped);
  same_as_fresh("new text");

  kept->set_text(QString::fromStdString(text));
  font_size.set(20.0f);
  EXPECT_GT(kept->sizeHint().width(), one_line);
  EXPECT_GT(kept->heightForWidth(140), wrapped);
  same_as_fresh("larger font");

  kept->setProperty("lines", 2);
  kept->set_max_lines(2);
  same_as_fresh("two lines at most");

  overflow.set(app::theme::TextOverflow::Ellipsis);
  EXPECT_FALSE(kept->hasHeightForWidth());
  same_as_fresh("ellipsis");
  delete kept;
}

// An amount too wide for its box is never cut at the edge ("35,034,758.81" for
// "$35,034,758.81"): it ends in an ellipsis, whether its style clips or elides, and resting
// the pointer on it opens the whole amount. One that fits is painted whole and opens
// nothing; one whose box opens a tooltip of its own leaves the saying to that one.
TEST_F(Toolkit, ATextTooWideForItsBoxEndsInAnEllipsisAndOpensWhole) {
  const QString amount = QStringLiteral("$35,034,758.81");
  auto style = [](std::optional<app::theme::TextOverflow> overflow, double width) {
    return [overflow, width] {
      app::theme::StyleRecord s;
      s.font_size = 13;
      s.width = app::theme::Length::px(width);
      s.max_width = app::theme::Length::px(width);
      s.text_overflow = overflow;
      return s;
    };
  };
  auto* column = build([&] {
    auto* box = new View(Axis::Column);
    box->setObjectName(QStringLiteral("column"));
    box->add(label(amount.toStdString(), style(app::theme::TextOverflow::Ellipsis, 48)));
    box->add(label(amount.toStdString(), style(std::nullopt, 48)));  // clipped by default
    box->add(label(amount.toStdString(), style(app::theme::TextOverflow::Ellipsis, 240)));
    box->add(components::hint_tooltip(
        label(amount.toStdString(), style(app::theme::TextOverflow::Ellipsis, 48)), "Cost basis"));
    return box;
  });
  QWidget* window = show(column, {320, 240});
  QCoreApplication::processEvents();
  const QList<TextLabel*> labels = column->findChildren<TextLabel*>();
  ASSERT_EQ(labels.size(), 4);
  for (TextLabel* l : labels) l->repaint();
  for (int i : {0, 1, 3}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(labels[i]->is_cut());
    EXPECT_TRUE(labels[i]->shown_text().endsWith(QChar(0x2026))) << labels[i]->shown_text().toStdString();
    EXPECT_TRUE(amount.startsWith(labels[i]->shown_text().chopped(1)));
  }
  EXPECT_FALSE(labels[2]->is_cut());
  EXPECT_EQ(labels[2]->shown_text(), amount) << "there is room: the whole amount";

  // The tooltips shown over the window, by their texts.
  const auto tips = [&] {
    QStringList out;
    for (const TextLabel* l : window->findChildren<TextLabel*>())
      if (!column->isAncestorOf(l) && l->isVisible()) out << l->text();
    return out;
  };
  test_support::pointer_move(window, test_support::centre_in_window(labels[0]));
  ASSERT_TRUE(wait_until([&] { return tips() == QStringList{amount}; })) << tips().join(", ").toStdString();
  test_support::pointer_move(window, {300, 230});
  ASSERT_TRUE(wait_until([&] { return tips().isEmpty(); }));

  // A box's own tooltip opens alone.
  test_support::pointer_move(window, test_support::centre_in_window(labels[3]));
  ASSERT_TRUE(wait_until([&] { return !tips().isEmpty(); }));
  QTest::qWait(300);
  EXPECT_EQ(tips(), QStringList{QStringLiteral("Cost basis")});
  test_support::pointer_move(window, {300, 230});
  ASSERT_TRUE(wait_until([&] { return tips().isEmpty(); }));

  // The whole amount opens nothing.
  test_support::pointer_move(window, test_support::centre_in_window(labels[2]));
  QTest::qWait(400);
  EXPECT_TRUE(tips().isEmpty()) << tips().join(", ").toStdString();
}

// Rows that come under a resting pointer (a list opening there by a key) are neither hovered
// nor chosen by it until the pointer moves; a move onto another row hovers it at once.
TEST_F(Toolkit, HoverFollowsThePointerOnlyWhenItMoves) {
  auto* column = build([] { return new View(Axis::Column); });
  QWidget* window = show(column, {320, 200});
  // The window system's pointer (QCursor), which Qt reads to tell a still pointer what it
  // rests on.
  const auto move_to = [&](QPoint at) { QTest::mouseMove(window, at); };
  move_to({60, 55});
  std::vector<View*> rows;
  std::vector<int> arrivals(3, 0);
  auto* list = build([&] {
    auto* box = new View(Axis::Column);
    for (int i = 0; i < 3; ++i) {
      auto* row = new View(Axis::Row);
      row->set_layer(0, [] {
        app::theme::StyleRecord s;
        s.width = app::theme::Length::px(200);
        s.height = app::theme::Length::px(30);
        s.hover.edit().background = app::theme::color(ThemeToken::BgHover);
        return s;
      }());
      on_pointer_arrival(row, [&arrivals, i] { ++arrivals[static_cast<size_t>(i)]; });
      box->add(row);
      rows.push_back(row);
    }
    return box;
  });
  list->setParent(window);
  list->move(10, 10);
  list->adjustSize();
  const auto open_under_the_pointer = [&] {
    list->show();
    QCoreApplication::processEvents();
  };
  open_under_the_pointer();
  ASSERT_TRUE(rows[1]->geometry().contains(list->mapFrom(window, QPoint(60, 55))));
  ASSERT_TRUE(rows[1]->underMouse()) << "Qt told the row the pointer is on it";
  EXPECT_FALSE(rows[1]->states().hovered);
  EXPECT_EQ(arrivals, (std::vector<int>{0, 0, 0}));

  move_to({62, 56});
  EXPECT_TRUE(rows[1]->states().hovered) << "a move inside the row it rests on";
  EXPECT_EQ(arrivals, (std::vector<int>{0, 1, 0}));

  move_to({62, 25});
  EXPECT_TRUE(rows[0]->states().hovered);
  EXPECT_FALSE(rows[1]->states().hovered);
  EXPECT_EQ(arrivals, (std::vector<int>{1, 1, 0}));

  // Closed and opened again where the pointer rests: nothing is hovered again.
  list->hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(rows[0]->states().hovered);
  open_under_the_pointer();
  ASSERT_TRUE(rows[0]->underMouse());
  EXPECT_FALSE(rows[0]->states().hovered);
  EXPECT_EQ(arrivals, (std::vector<int>{1, 1, 0}));
}

TEST_F(Toolkit, CardShadowIsRenderedOncePerSize) {
  ShadowCache cache;
  const ShadowKey key{QSize(100, 60), 8, 12, QColor(0, 0, 0, 80)};
  const QImage& first = cache.image(key);
  EXPECT_EQ(first.size(), QSize(124, 84));
  EXPECT_GT(qAlpha(first.pixel(62, 42)), 0);
  EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);
  cache.image(key);
  EXPECT_EQ(cache.renders(), 1);
  cache.image({QSize(100, 61), 8, 12, QColor(0, 0, 0, 80)});
  EXPECT_EQ(cache.renders(), 2);
}

TEST_F(Toolkit, OverlayRemovalIsDeferredAndIdsAreNotReused) {
  auto* page = build([] { return new View; });
  QWidget* window = show(page);
  OverlayHost* host = OverlayHost::of(window);
  QPointer<QWidget> view = new QWidget;
  const OverlayId id = host->add(view, {});
  host->remove(id);
  EXPECT_FALSE(host->contains(id));
  EXPECT_FALSE(view.isNull()) << "deleted on the next pass, not inside the caller";
  ASSERT_TRUE(wait_until([&] { return view.isNull(); }));
  host->remove(id);  // a second removal does nothing
  EXPECT_NE(host->add(new QWidget, {}), id);
}

// A table cell of text alone is one label hugging its edge instead of a box holding a
// label: it must paint the same pixels, whether the text fits or is cut, at either edge, in
// a box of odd or even height.
TEST_F(Toolkit, ATextHuggingItsEdgePaintsAsALabelInAnAlignedBoxDid) {
  struct Case {
    const char* text;
    double width;
    double height;
    bool left;
  };
  const Case cases[] = {
      {"$1,234.56", 96, 22, false},
      {"$1,234.56", 96, 21, false},
      {"Revenue", 96, 23, true},
      {"$35,034,758.81", 60, 22, false},
      {"A row label longer than its cell", 70, 21, true},
      {"\u2014", 40, 22, true},  // a dash's ink runs past its advance: nothing may clip it
  };
  auto text_look = [] {
    app::theme::StyleRecord s;
    s.font_size = 12;
    s.min_width = app::theme::Length::px(0);
    s.text_overflow = app::theme::TextOverflow::Ellipsis;
    s.color = app::theme::color(ThemeToken::TextPrimary);
    return s;
  };
  auto place = [](const Case& c) {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(c.width);
    s.height = app::theme::Length::px(c.height);
    s.flex_shrink = 0;
    s.align_items = app::theme::AlignItems::Center;
    s.justify_content = c.left ? app::theme::JustifyContent::Start : app::theme::JustifyContent::End;
    return s;
  };
  auto* column = build([] { return new View(Axis::Column); });
  std::vector<std::pair<QWidget*, QWidget*>> pairs;
  for (const Case& c : cases) {
    build([&] {
      auto* boxed = box(Axis::Row, [&, c] { return place(c); });
      boxed->add(label(c.text, text_look));
      auto* hugging = label(c.text, [&, c] {
        app::theme::StyleRecord s = app::theme::layered(place(c), text_look());
        s.min_width.reset();
        return s;
      });
      hugging->set_alignment((c.left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      hugging->set_hugs_text(true);
      auto* row = box(Axis::Row, [] { return app::theme::StyleRecord{}; });
      row->add(boxed);
      row->add(hugging);
      column->add(row);
      pairs.emplace_back(boxed, hugging);
    });
  }
  show(column, {320, 240});
  QCoreApplication::processEvents();
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    const auto [boxed, hugging] = pairs[i];
    ASSERT_EQ(boxed->size(), hugging->size());
    EXPECT_EQ(boxed->grab().toImage(), hugging->grab().toImage());
  }
  const auto* cut = static_cast<TextLabel*>(pairs[3].second);
  EXPECT_TRUE(cut->is_cut()) << "the long amount ends in an ellipsis, as the boxed one does";
}

// Qt lays a widget's children out as it is shown: a row shown into a shown column is laid
// out at the column's width from the first, not at a new widget's 640 px and then again
// (a table inside would be built for the wrong width and thrown away).
TEST_F(Toolkit, AChildShownIntoAShownColumnIsFirstLaidOutAtTheColumnsWidth) {
  auto* column = build([] { return new View(Axis::Column); });
  show(column, {320, 200});
  column->resize(300, 180);
  QCoreApplication::processEvents();
  auto widths = std::make_shared<std::vector<double>>();
  build([&] {
    auto* row = new View(Axis::Column);
    auto* inner = box(Axis::Row, [] {
      app::theme::StyleRecord s;
      s.height = app::theme::Length::px(20);
      return s;
    });
    watch_width(inner, [widths](double w) { widths->push_back(w); });
    row->add(inner);
    column->add(row);
  });
  QCoreApplication::processEvents();
  ASSERT_FALSE(widths->empty());
  for (double w : *widths) EXPECT_EQ(w, 300) << "every width the row's content saw";
}

}  // namespace
}  // namespace vek::app::ui::toolkit
