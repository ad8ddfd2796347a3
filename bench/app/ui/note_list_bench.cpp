// The note list pane offscreen on the L portfolio's 2,000 notes (340 × 760, as the notes page
// lays it out): its first build up to the laid-out first frame with every row (the list is
// not virtualised), and one keystroke in "Search notes" (typing "note 1", then erasing it),
// from the key to the narrowed rows laid out and the dropped ones deleted, each keystroke
// timed on its own for p50 and p99. The UI thread's processor time.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/pages/notes/list/note_list_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace core = vek::core;
namespace state = vek::app::state;
namespace list_ui = vek::app::ui::notes;

void note_list_ensure_application() {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-note-list");
  vek::app::ui::test_support::install_default_theme();
}

double note_list_thread_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void note_list_settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct NoteListData {
  NoteListData() {
    vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    notes = std::move(p.notes);
    tags = std::move(p.tags);
    accounts = std::move(p.accounts);
    today = p.last_day;
    // Spread the updates over four months so the headings vary as in a used vault.
    for (size_t i = 0; i < notes.size(); ++i)
      notes[i].updated_at -= std::chrono::hours{static_cast<int64_t>((i * 37) % (24 * 120))};
  }
  std::vector<core::UserEvent> notes;
  std::vector<core::Tag> tags;
  std::vector<core::Account> accounts;
  core::Date today{};
};

const NoteListData& note_list_data() {
  static const NoteListData d;
  return d;
}

// The pane's inputs as the notes page lends them; made in the caller's scope.
list_ui::NoteListContext note_list_context(const NoteListData& d) {
  list_ui::NoteListContext c;
  c.notes = vek::reactive::create_signal(d.notes);
  c.query = vek::reactive::create_signal(std::string());
  c.link_filters = vek::reactive::create_signal(std::vector<core::NoteLinkTarget>());
  c.signals = {vek::reactive::create_signal(std::optional<core::UserEventId>()),
               vek::reactive::create_signal(false),
               vek::reactive::create_signal(false),
               vek::reactive::create_signal(true),
               vek::reactive::create_signal(false),
               vek::reactive::create_signal(uint64_t{0})};
  c.tags = vek::reactive::create_signal(d.tags);
  c.accounts = vek::reactive::create_signal(d.accounts);
  c.menu_items = vek::reactive::create_signal(std::vector<state::ContextMenuItem>());
  c.menu_position = vek::reactive::create_signal(std::optional<state::WindowPoint>());
  c.today = [today = d.today] { return today; };
  c.current_view = vek::reactive::create_signal(state::View::Notes);
  return c;
}

size_t note_rows_built(QWidget* window) {
  return static_cast<size_t>(window->findChildren<QWidget*>(QStringLiteral("note-row")).size());
}

void BM_NoteListPaneFirstBuild(benchmark::State& state) {
  note_list_ensure_application();
  const NoteListData& d = note_list_data();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  double total = 0;
  int runs = 0;
  size_t rows = 0;
  for (auto _ : state) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(340, 760);
    const vek::reactive::Scope pane = scope.child();
    const double start = note_list_thread_ms();
    QWidget* built = pane.run([&] { return list_ui::note_list(note_list_context(d)); });
    built->setParent(window);
    built->resize(340, 760);
    window->show();
    QCoreApplication::processEvents();
    total += note_list_thread_ms() - start;
    ++runs;
    state.PauseTiming();
    rows = note_rows_built(window);
    delete window;
    pane.dispose();
    note_list_settle();
    state.ResumeTiming();
  }
  if (runs > 0) state.counters["thread_ms"] = total / runs;
  state.counters["rows"] = static_cast<double>(rows);
  scope.dispose();
}
BENCHMARK(BM_NoteListPaneFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NoteListPaneKeystroke(benchmark::State& state) {
  note_list_ensure_application();
  const NoteListData& d = note_list_data();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->resize(340, 760);
  QWidget* built = scope.run([&] { return list_ui::note_list(note_list_context(d)); });
  built->setParent(window);
  built->resize(340, 760);
  window->show();
  note_list_settle();
  auto* field = window->findChild<QLineEdit*>();
  std::vector<double> ms;
  const std::string word = "note 1";
  size_t step = 0;
  for (auto _ : state) {
    if (field == nullptr) break;
    // Typing the word, then erasing it with Backspace, one key a step.
    const size_t k = step++ % (2 * word.size());
    const double start = note_list_thread_ms();
    const bool typing = k < word.size();
    const QChar c = typing ? QChar(word[k]) : QChar();
    const int key = typing ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_Backspace);
    const QString text = typing ? QString(c) : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &release);
    note_list_settle();
    ms.push_back(note_list_thread_ms() - start);
  }
  // Out of the loop, the check goes untimed: the keys reached the search.
  const size_t at = step % (2 * word.size());
  const size_t typed = at <= word.size() ? at : 2 * word.size() - at;
  if (field == nullptr || field->text() != QString::fromStdString(word.substr(0, typed)))
    state.SkipWithError("the keys did not reach Search notes");
  if (!ms.empty()) {
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
  state.counters["notes"] = static_cast<double>(d.notes.size());
  delete window;
  scope.dispose();
  note_list_settle();
}
BENCHMARK(BM_NoteListPaneKeystroke)->Unit(benchmark::kMillisecond)->Iterations(48);

}  // namespace
