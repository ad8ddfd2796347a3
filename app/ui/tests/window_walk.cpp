#include "app/ui/tests/window_walk.h"

#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/main_window.h"
#include "core/keymap/keymap.h"

namespace vek::app::testing {
namespace {

using core::keymap::KeyChord;
using core::keymap::NamedKey;

// A quick typist's pace between the keys of one sequence.
constexpr quint64 kTypingGapMs = 40;

// Stamps the keys the walk types as the window system would have when they went down.
class KeyStamper final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    (void)watched;
    const QEvent::Type t = event->type();
    if (!typing || (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride))
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!current)
      current = follows ? last + kTypingGapMs : std::max<quint64>(key->timestamp(), last + kTypingGapMs);
    key->setTimestamp(*current);
    return false;
  }

  bool typing = false;
  bool follows = false;  // the key follows the last one back to back
  std::optional<quint64> current;
  quint64 last = 0;
};

// The walk whose lines a dying process prints; one at a time, on the main thread.
const WindowWalk* current_walk = nullptr;
struct sigaction previous_abort {};

// The pointer to a point of the window as the desktop moves it: the cursor's place (which Qt
// reads to send the synthetic leave when a widget under it is hidden) and a move event.
void pointer_to(QWidget& window, QPoint at) {
  QCursor::setPos(window.mapToGlobal(at));
  QCoreApplication::processEvents();
}

void write_all(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void print_walk() {
  if (const WindowWalk* walk = current_walk) {
    current_walk = nullptr;
    write_all(walk->replay_note());
  }
}

void on_abort(int sig, siginfo_t* info, void* context) {
  print_walk();
  ::sigaction(SIGABRT, &previous_abort, nullptr);
  if ((previous_abort.sa_flags & SA_SIGINFO) && previous_abort.sa_sigaction) {
    previous_abort.sa_sigaction(sig, info, context);
  } else if (previous_abort.sa_handler != SIG_IGN && previous_abort.sa_handler != SIG_DFL &&
             previous_abort.sa_handler) {
    previous_abort.sa_handler(sig);
  }
  ::raise(sig);
}

constexpr NamedKey kNamed[] = {NamedKey::Escape,   NamedKey::Enter, NamedKey::Tab,  NamedKey::Backspace,
                               NamedKey::Delete,   NamedKey::Up,    NamedKey::Down, NamedKey::Left,
                               NamedKey::Right,    NamedKey::Home,  NamedKey::End,  NamedKey::PageUp,
                               NamedKey::PageDown, NamedKey::Space};

Qt::Key qt_key(NamedKey k) {
  switch (k) {
    case NamedKey::Escape: return Qt::Key_Escape;
    case NamedKey::Enter: return Qt::Key_Return;
    case NamedKey::Tab: return Qt::Key_Tab;
    case NamedKey::Backspace: return Qt::Key_Backspace;
    case NamedKey::Delete: return Qt::Key_Delete;
    case NamedKey::Up: return Qt::Key_Up;
    case NamedKey::Down: return Qt::Key_Down;
    case NamedKey::Left: return Qt::Key_Left;
    case NamedKey::Right: return Qt::Key_Right;
    case NamedKey::Home: return Qt::Key_Home;
    case NamedKey::End: return Qt::Key_End;
    case NamedKey::PageUp: return Qt::Key_PageUp;
    case NamedKey::PageDown: return Qt::Key_PageDown;
    case NamedKey::Space: return Qt::Key_Space;
    default: break;
  }
  return static_cast<Qt::Key>(Qt::Key_F1 + (static_cast<int>(k) - static_cast<int>(NamedKey::F1)));
}

// "Ctrl+Shift+t" as the chord's text of the keymap file ("meta" is Control here).
std::string chord_text(const KeyChord& c) {
  std::string t;
  if (c.ctrl || c.meta) t += "Ctrl+";
  if (c.alt) t += "Alt+";
  if (c.shift) t += "Shift+";
  return t + core::keymap::key_name(c.key);
}

std::string describe(const QWidget* w) {
  std::string d = w->metaObject()->className();
  if (!w->objectName().isEmpty()) d += " #" + w->objectName().toStdString();
  QString text;
  if (const auto* label = qobject_cast<const ui::toolkit::TextLabel*>(w))
    text = label->text();
  else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
    text = button->text();
  if (text.isEmpty()) {
    if (const auto* label = w->findChild<const ui::toolkit::TextLabel*>()) text = label->text();
  }
  if (!text.isEmpty()) d += " \"" + text.left(40).toStdString() + "\"";
  return d;
}

// Shown, on screen, and topmost at its middle (or what is topmost there belongs to it).
bool reachable(QWidget* window, QWidget* w) {
  if (!w->isVisible() || w->width() < 2 || w->height() < 2) return false;
  const QPoint centre = w->mapTo(window, w->rect().center());
  if (!window->rect().contains(centre)) return false;
  QWidget* top = window->childAt(centre);
  return top && (top == w || w->isAncestorOf(top));
}

bool clickable(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || ui::toolkit::is_text_input(w) ||
         w->cursor().shape() == Qt::PointingHandCursor;
}

// Buttons that end the run or the window rather than walk it.
bool leaves_the_walk(const std::string& description) {
  for (const char* word : {"Quit", "Restart", "Reset all", "Delete all"})
    if (description.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace

uint64_t walk_seed(uint64_t fallback) {
  if (const char* s = std::getenv("VEK_WALK_SEED"); s && *s) return std::strtoull(s, nullptr, 10);
  return fallback;
}

WindowWalk::WindowWalk(Running& app, uint64_t seed) : app_(app), seed_(seed), rng_(seed) {
  current_walk = this;
  struct sigaction sa {};
  sa.sa_sigaction = on_abort;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGABRT, &sa, &previous_abort);
  __sanitizer_set_death_callback(print_walk);
  app_.window().activateWindow();
  // Installed after the window's key filter, so it sees each key first.
  stamper_ = std::make_unique<KeyStamper>();
  QCoreApplication::instance()->installEventFilter(stamper_.get());
  record("walk seed " + std::to_string(seed));
}

WindowWalk::~WindowWalk() {
  __sanitizer_set_death_callback(nullptr);
  ::sigaction(SIGABRT, &previous_abort, nullptr);
  if (current_walk == this) current_walk = nullptr;
}

void WindowWalk::record(std::string line) {
  lines_.push_back(std::to_string(steps_) + ": " + std::move(line));
  if (lines_.size() > 50) lines_.pop_front();
}

std::vector<std::string> WindowWalk::last(size_t n) const {
  const size_t from = lines_.size() > n ? lines_.size() - n : 0;
  return {lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.end()};
}

std::string WindowWalk::replay_note() const {
  std::string note = "\nwindow walk failed: seed " + std::to_string(seed_) +
                     " (replay: VEK_WALK_SEED=" + std::to_string(seed_) + "), last steps:\n";
  for (const std::string& line : lines_) note += "  " + line + "\n";
  return note;
}

void WindowWalk::settle(int ms) {
  QTest::qWait(std::max(1, ms));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowWalk::type_chord(std::string_view chord, bool stamped) {
  Qt::KeyboardModifiers mods;
  std::string_view rest = chord;
  for (;;) {
    const size_t plus = rest.find('+');
    if (plus == std::string_view::npos || plus + 1 >= rest.size()) break;
    const std::string_view mod = rest.substr(0, plus);
    if (mod == "Ctrl" || mod == "Meta")
      mods |= Qt::ControlModifier;
    else if (mod == "Shift")
      mods |= Qt::ShiftModifier;
    else if (mod == "Alt")
      mods |= Qt::AltModifier;
    else
      break;
    rest.remove_prefix(plus + 1);
  }
  int key = 0;
  for (NamedKey k : kNamed)
    if (rest == core::keymap::named_key_name(k)) key = qt_key(k);
  if (!key && rest.size() == 1) {
    const char c = rest[0];
    if (c >= 'a' && c <= 'z') {
      key = Qt::Key_A + (c - 'a');
    } else if (c >= 'A' && c <= 'Z') {
      key = Qt::Key_A + (c - 'A');
      mods |= Qt::ShiftModifier;
    } else {
      key = static_cast<unsigned char>(c);
    }
  }
  if (!key) return;
  QWindow* window = app_.window().windowHandle();
  if (!window) return;
  auto& stamper = static_cast<KeyStamper&>(*stamper_);
  stamper.typing = true;
  stamper.follows = stamped;
  stamper.current.reset();
  QTest::keyClick(window, static_cast<Qt::Key>(key), mods);
  if (stamper.current) stamper.last = *stamper.current;
  stamper.typing = false;
  events_ += 2;
}

void WindowWalk::keys(std::string_view chords) {
  record("keys " + std::string(chords));
  size_t at = 0;
  bool first = true;
  while (at < chords.size()) {
    size_t end = chords.find(' ', at);
    if (end == std::string_view::npos) end = chords.size();
    if (end > at) {
      // Each key is handled before the next goes down, and a loaded window's own work (a page
      // built ahead) may run between; the stamps still say "typed back to back".
      type_chord(chords.substr(at, end - at), !first);
      first = false;
    }
    at = end + 1;
  }
  settle();
  ++steps_;
}

void WindowWalk::move_to(QPoint at) {
  record("move to " + std::to_string(at.x()) + "," + std::to_string(at.y()));
  pointer_to(app_.window(), at);
  ++events_;
  ++steps_;
  settle();
}

void WindowWalk::rest_on(QWidget* widget) {
  const QPoint at = widget->mapTo(&app_.window(), widget->rect().center());
  record("rest on " + describe(widget));
  pointer_to(app_.window(), at);
  ++events_;
  ++steps_;
  // Long enough for a hover's tooltip or highlight to come up.
  settle(30);
}

void WindowWalk::click(QPoint at, bool secondary) {
  record(std::string(secondary ? "secondary click at " : "click at ") + std::to_string(at.x()) + "," +
         std::to_string(at.y()));
  QWindow* window = app_.window().windowHandle();
  if (!window) return;
  const Qt::MouseButton button = secondary ? Qt::RightButton : Qt::LeftButton;
  pointer_to(app_.window(), at);
  QTest::mousePress(window, button, {}, at);
  QTest::mouseRelease(window, button, {}, at);
  events_ += 3;
  ++steps_;
  settle();
}

void WindowWalk::click_on(QWidget* widget, bool secondary) {
  record(std::string(secondary ? "secondary click on " : "click on ") + describe(widget));
  QWindow* window = app_.window().windowHandle();
  if (!window) return;
  const Qt::MouseButton button = secondary ? Qt::RightButton : Qt::LeftButton;
  // Pressed where the widget is once its layout has run: one just shown may still move when
  // the posted layout is handled (by the pointer's move among others), and the press would
  // land where it stood before.
  QPointer<QWidget> target(widget);
  QPoint at = widget->mapTo(&app_.window(), widget->rect().center());
  for (int round = 0; round < 20; ++round) {
    pointer_to(app_.window(), at);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (!target) return;
    const QPoint now = target->mapTo(&app_.window(), target->rect().center());
    if (now == at) break;
    at = now;
  }
  QTest::mousePress(window, button, {}, at);
  QTest::mouseRelease(window, button, {}, at);
  events_ += 3;
  ++steps_;
  settle();
}

void WindowWalk::resize(int width, int height) {
  record("resize to " + std::to_string(width) + "x" + std::to_string(height));
  app_.window().resize(width, height);
  ++events_;
  ++steps_;
  settle(5);
}

void WindowWalk::switch_theme() {
  record("theme picker: next theme");
  ++steps_;
  type_chord("Ctrl+Shift+t");
  settle(5);
  type_chord("Down");
  settle();
  type_chord("Enter");
  settle(5);
}

QWidget* WindowWalk::pick_target() {
  QWidget* window = &app_.window();
  std::vector<QWidget*> candidates, appeared;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!clickable(w) || !reachable(window, w) || leaves_the_walk(describe(w))) continue;
    candidates.push_back(w);
    if (std::find(last_targets_.begin(), last_targets_.end(), w) == last_targets_.end())
      appeared.push_back(w);
  }
  const bool fresh = !last_targets_.empty();
  last_targets_.assign(candidates.begin(), candidates.end());
  if (candidates.empty()) return nullptr;
  // What the last step opened (a context menu's items, a popover's rows) is what a person
  // clicks next, most of the time.
  if (fresh && !appeared.empty() && appeared.size() < candidates.size() &&
      std::uniform_int_distribution<int>(0, 9)(rng_) < 7)
    return appeared[std::uniform_int_distribution<size_t>(0, appeared.size() - 1)(rng_)];
  return candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(rng_)];
}

void WindowWalk::step() {
  QWidget* window = &app_.window();
  if (!window->isVisible()) return;
  auto roll = [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); };
  const int kind = roll(100);
  if (kind < 34) {
    if (QWidget* w = pick_target()) return click_on(w);
  } else if (kind < 40) {
    if (QWidget* w = pick_target()) return click_on(w, true);
  } else if (kind < 58) {
    // A rest over anything shown: rows, cards, charts, labels.
    std::vector<QWidget*> shown;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (reachable(window, w)) shown.push_back(w);
    if (!shown.empty()) return rest_on(shown[static_cast<size_t>(roll(static_cast<int>(shown.size())))]);
  } else if (kind < 64) {
    return move_to(QPoint(roll(std::max(1, window->width())), roll(std::max(1, window->height()))));
  } else if (kind < 84) {
    // A binding of the running keymap, its whole sequence.
    const auto keymap = app_.state().keys.keymap.get_untracked();
    if (keymap && !keymap->bindings.empty()) {
      const auto& b = keymap->bindings[static_cast<size_t>(roll(static_cast<int>(keymap->bindings.size())))];
      std::string seq;
      for (const KeyChord& c : b.keys) seq += (seq.empty() ? "" : " ") + chord_text(c);
      return keys(seq);
    }
  } else if (kind < 90) {
    return keys("Escape");
  } else if (kind < 94) {
    // Plain typing: into a focused field it is text, elsewhere the window's single keys.
    static constexpr std::string_view kTyped[] = {"a", "b", "1", "Backspace", "Down", "Up", "Enter", "Tab"};
    return keys(kTyped[static_cast<size_t>(roll(std::size(kTyped)))]);
  } else if (kind < 98) {
    return resize(900 + roll(1001), 700 + roll(401));
  } else {
    return switch_theme();
  }
  return keys("Escape");
}

}  // namespace vek::app::testing
