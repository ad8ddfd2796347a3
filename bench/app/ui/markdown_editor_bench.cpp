// The note body editor on a 5,000-line note with tables: a typed key through to the painted
// frame (p50 and p99 against the 16 ms frame), and the first layout of the whole note; and the
// first layout of the longest body Vek stores (65,536 characters of the same lines).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace {

// Cycles a 13-entry section by line number modulo 13. 5,000 is 384 full sections plus 8 lines, so
// the note ends on the "> Guidance unchanged." line, not inside a table.
std::string five_thousand_lines() {
  const std::vector<std::string> section = {
      "## Position review",
      "Margins held up, see [the annual report](https://ir.example/ar) and `ARR` per seat.",
      "A **bold** claim, an *aside* and a longer line of prose that wraps over the editor's width once "
      "or twice, about cash, margins and the dividend.",
      "- Supplier concentration",
      "  - two vendors",
      "- [ ] Check the ex-dividend date",
      "- [x] Read the annual report",
      "> Guidance unchanged.",
      "| Year | Revenue | Margin |",
      "|---|---:|:---:|",
      "| 2023 | 1,204 | 31% |",
      "| 2024 | 1,388 | **34%** |",
      "",
  };
  std::string out;
  for (size_t line = 0; line < 5000; ++line) {
    out += section[line % section.size()];
    // Newlines go between lines only, so the text ends without one and no empty line follows the
    // last.
    if (line + 1 < 5000) out += '\n';
  }
  return out;
}

// sendEvent delivers the key before it returns, so the edit falls inside the caller's timed span.
// It does not take ownership, which is why the event can live on the stack.
void send_key(QWidget* w, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes its own copy, so sorting leaves the caller's samples in order. The rank is p times the
// size, cut to a whole index: 400 samples give index 200 for p50 and 396 for p99. The min keeps p
// = 1 on the last sample, and an empty list gives 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Each iteration types a letter (or takes it back) in a table row halfway down and paints.
void markdown_editor_keystroke(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-editor");
  vek::app::ui::test_support::install_default_theme();
  const std::string note = five_thousand_lines();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  auto* view = scope.run([&] { return new vek::app::ui::notes::MarkdownEditorView(note, {}); });
  view->resize(900, 800);
  view->show();
  QApplication::processEvents();
  // The offset is in bytes and lands after "| 2", so the typed letter turns the cell into "2x023".
  // Starting the search at half the note's size finds the next such row, which recurs every 13
  // lines.
  const size_t at = note.find("| 2023", note.size() / 2) + 3;
  view->set_selection(at, at);
  // Paints once before the loop, so the first sample does not carry the first paint.
  view->viewport()->repaint();
  std::vector<double> frames;
  bool typed = false;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Alternating the two keys keeps the row from growing, so all samples measure nearly the same
    // text.
    if (typed)
      send_key(view, Qt::Key_Backspace, {});
    else
      send_key(view, Qt::Key_X, QStringLiteral("x"));
    typed = !typed;
    // repaint() paints at once where update() would only queue it, so the sample includes the
    // paint.
    view->viewport()->repaint();
    frames.push_back(ms_since(start));
  }
  state.counters["p50_ms"] = percentile(frames, 0.5);
  state.counters["p99_ms"] = percentile(frames, 0.99);
  state.counters["lines"] = static_cast<double>(view->document().line_count());
  delete view;
  scope.dispose();
}
// A fixed count makes the percentiles comparable between runs: of 400 frames, p99 is the fourth
// slowest.
BENCHMARK(markdown_editor_keystroke)->Unit(benchmark::kMillisecond)->Iterations(400);

// Building the editor over the note and laying out every line for the scroll height.
void markdown_editor_first_layout(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-editor");
  vek::app::ui::test_support::install_default_theme();
  const std::string note = five_thousand_lines();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  int height = 0;
  for (auto _ : state) {
    auto* view = scope.run([&] { return new vek::app::ui::notes::MarkdownEditorView(note, {}); });
    view->resize(900, 800);
    // The view is never shown, so no paint is timed. The width is set first because wrapping, and
    // so the height, depends on it.
    height = view->content_height();
    delete view;
  }
  state.counters["height_px"] = height;
  scope.dispose();
}
BENCHMARK(markdown_editor_first_layout)->Unit(benchmark::kMillisecond);

void markdown_editor_first_layout_at_the_stored_length(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-editor");
  vek::app::ui::test_support::install_default_theme();
  std::string note = five_thousand_lines();
  // Cuts at the last newline at or before index 65,536 and drops that newline too. The note then
  // holds whole lines only and is at most 65,536 bytes.
  note.resize(note.rfind('\n', 65536));
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  int height = 0;
  for (auto _ : state) {
    auto* view = scope.run([&] { return new vek::app::ui::notes::MarkdownEditorView(note, {}); });
    view->resize(900, 800);
    height = view->content_height();
    delete view;
  }
  state.counters["height_px"] = height;
  // Reports the length left after the cut, which can fall short of the limit by part of a line.
  state.counters["bytes"] = static_cast<double>(note.size());
  scope.dispose();
}
BENCHMARK(markdown_editor_first_layout_at_the_stored_length)->Unit(benchmark::kMillisecond);

}  // namespace
