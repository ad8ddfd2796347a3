// The note reading view on a heavy note (a 65,536-character body with 20 tables and 200 links)
// built and shown, and the same with its body parsed off the window's thread and built in
// slices (the frame, each later turn of the event loop, the worker's parse); and the notes page on the L
// portfolio's 2,000 notes: its first build, and one reload of the notes list that leaves the open note (and
// so the centre) as it was.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/markdown/renderer.h"
#include "app/ui/pages/notes/page/notes_page_view.h"
#include "app/ui/pages/notes/reading_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

using namespace std::chrono;
namespace ui_notes = vek::app::ui::notes;

std::string heavy_body() {
  std::string body;
  int tables = 0;
  int links = 0;
  for (int part = 0; body.size() < 65536; ++part) {
    body += "## Part " + std::to_string(part) + "\n\n";
    if (tables < 20 && part % 3 == 0) {
      body += "| Segment | Q4 | Q1 |\n|---|---|---|\n";
      for (int r = 0; r < 8; ++r) body += "| Row " + std::to_string(r) + " | 22.3 | 25.4 |\n";
      body += "\n";
      ++tables;
    }
    for (int i = 0; i < 4 && links < 200; ++i, ++links)
      body += "See [source " + std::to_string(links) + "](https://example.com/" + std::to_string(links) +
              ") and ";
    body += "the **margin** notes with `code` and *emphasis* carried over several lines of text.\n\n";
  }
  return body.substr(0, 65536);
}

void reading_view_build(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-notes-page");
  vek::app::ui::test_support::install_default_theme();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  ui_notes::ReadingViewProps base;
  base.note.id = vek::core::UserEventId("ue-bench");
  base.note.title = "Heavy note";
  base.note.body = heavy_body();
  base.note.event_date = vek::core::Date{year{2024}, month{3}, day{1}};
  scope.run([&] {
    base.tags = vek::reactive::create_signal(std::vector<vek::core::Tag>());
    base.accounts = vek::reactive::create_signal(std::vector<vek::core::Account>());
  });
  for (auto _ : state) {
    auto* view = scope.run([&] { return ui_notes::reading_view(base); });
    view->resize(1200, 900);
    view->show();
    QApplication::processEvents();
    delete view;
    QApplication::processEvents();
  }
  scope.dispose();
}
BENCHMARK(reading_view_build)->Unit(benchmark::kMillisecond);

double ms_since(steady_clock::time_point start) {
  return duration<double, std::milli>(steady_clock::now() - start).count();
}

// What the window's thread does from the open to the last block: the frame (the view built
// and shown, its body asked of the worker), then the body's turns once the answer is in; the
// worker's parse is timed apart.
void reading_view_in_turns(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-notes-page");
  vek::app::ui::test_support::install_default_theme();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  ui_notes::ReadingViewProps base;
  base.note.id = vek::core::UserEventId("ue-bench");
  base.note.title = "Heavy note";
  base.note.body = heavy_body();
  base.note.event_date = vek::core::Date{year{2024}, month{3}, day{1}};
  auto held = std::make_shared<std::vector<vek::app::state::OffThreadWork>>();
  base.run_off_thread = std::make_shared<const std::function<void(vek::app::state::OffThreadWork)>>(
      [held](vek::app::state::OffThreadWork w) { held->push_back(std::move(w)); });
  scope.run([&] {
    base.tags = vek::reactive::create_signal(std::vector<vek::core::Tag>());
    base.accounts = vek::reactive::create_signal(std::vector<vek::core::Account>());
  });
  double frame = 0, longest = 0, parse = 0, turns = 0;
  for (auto _ : state) {
    auto start = steady_clock::now();
    auto* view = scope.run([&] { return ui_notes::reading_view(base); });
    view->resize(1200, 900);
    view->show();
    QApplication::processEvents();
    frame = std::max(frame, ms_since(start));
    start = steady_clock::now();
    std::function<void()> apply = held->front()();
    held->clear();
    parse = std::max(parse, ms_since(start));
    start = steady_clock::now();
    apply();
    QApplication::processEvents();
    double count = 1;
    longest = std::max(longest, ms_since(start));
    auto* column = view->findChild<vek::app::ui::markdown::MarkdownColumn*>();
    while (column && !column->complete()) {
      start = steady_clock::now();
      QApplication::processEvents();
      longest = std::max(longest, ms_since(start));
      ++count;
    }
    turns = count;
    delete view;
    QApplication::processEvents();
  }
  state.counters["frame_ms"] = frame;
  state.counters["longest_turn_ms"] = longest;
  state.counters["worker_parse_ms"] = parse;
  state.counters["turns"] = turns;
  scope.dispose();
}
BENCHMARK(reading_view_in_turns)->Unit(benchmark::kMillisecond);

// Benchmarks never write the user's settings.
void unwritten(std::string_view, bool) {}

struct PageBed {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  vek::app::state::AppState s;
  PageBed() {
    s = scope.run([] { return vek::app::state::AppState::create_empty(); });
    vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    s.subject.notes.set(std::move(p.notes));
    s.subject.tags.set(std::move(p.tags));
    s.portfolio.accounts.set(std::move(p.accounts));
    s.nav.current_view.set(vek::app::state::View::Notes);
  }
  ~PageBed() { scope.dispose(); }
};

void notes_page_first_build(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-notes-page");
  vek::app::ui::test_support::install_default_theme();
  PageBed bed;
  for (auto _ : state) {
    auto* page = bed.scope.run([&] { return ui_notes::notes_page(bed.s, unwritten); });
    page->resize(1280, 820);
    page->show();
    QApplication::processEvents();
    delete page;
    QApplication::processEvents();
  }
}
BENCHMARK(notes_page_first_build)->Unit(benchmark::kMillisecond);

void notes_page_reload_leaves_the_centre(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-notes-page");
  vek::app::ui::test_support::install_default_theme();
  PageBed bed;
  const std::vector<vek::core::UserEvent> notes = bed.s.subject.notes.get_untracked();
  bed.s.notes.selected_note.set(notes.front().id);
  auto* page = bed.scope.run([&] { return ui_notes::notes_page(bed.s, unwritten); });
  page->resize(1280, 820);
  page->show();
  QApplication::processEvents();
  for (auto _ : state) {
    // A reload with the same copies: the list updates by key and the centre stays.
    bed.s.subject.notes.set(notes);
    QApplication::processEvents();
  }
  delete page;
}
BENCHMARK(notes_page_reload_leaves_the_centre)->Unit(benchmark::kMillisecond);

}  // namespace
