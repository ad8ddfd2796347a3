// The note reading view's markdown for a 50 KB note: parsing and building its views, and one
// paint of the whole laid-out note at 760 px, each against the 16 ms frame; and the column the
// reading view builds a slice a turn, shown at 760 px until its last block (the longest turn).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/logic/kit/markdown/block_tree.h"
#include "app/ui/kit/components/markdown/renderer.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace {

namespace md = vek::app::ui::markdown;

// Appends whole sections until the text reaches 51,200 bytes, so it overshoots by less than one
// section and never stops inside a table or a code fence.
std::string fifty_kb_note() {
  const std::string section =
      "## Position review\n\n"
      "Margins held up, see [the annual report](https://ir.example/ar) and `ARR` per seat. A **bold** claim, "
      "an *aside* and a longer paragraph of prose that wraps over several lines of the reading column.\n\n"
      "- Supplier concentration\n  - two vendors\n- FX exposure &amp; hedging\n\n"
      "1. Trim on strength\n2. Add below cost\n\n"
      "| Year | Revenue | Margin |\n|---|---:|:---:|\n| 2023 | 1,204 | 31% |\n| 2024 | 1,388 | **34%** |\n\n"
      "```\nlet x = 1;\nlet y = 2;\n```\n\n---\n\n";
  std::string out;
  while (out.size() < 50 * 1024) out += section;
  return out;
}

// The handler is created on the first call and lives until the program ends, so the returned
// reference stays valid for every view built with it.
const md::LinkHandler& ignore_links() {
  static const md::LinkHandler h =
      std::make_shared<const std::function<void(const std::string&)>>([](const std::string&) {});
  return h;
}

void markdown_parse_and_build(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-markdown");
  const std::string note = fifty_kb_note();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  for (auto _ : state) {
    auto* view = scope.run([&] { return md::markdown_view(note, ignore_links()); });
    benchmark::DoNotOptimize(view);
    // The deletion is inside the loop, so the reported time covers tearing the views down as well
    // as building them.
    delete view;
  }
  state.counters["bytes"] = static_cast<double>(note.size());
  scope.dispose();
}
BENCHMARK(markdown_parse_and_build)->Unit(benchmark::kMillisecond);

// Needs no application because no widget is made. Set beside markdown_parse_and_build on the same
// note, it shows how much of that time is parsing.
void markdown_parse_only(benchmark::State& state) {
  const std::string note = fifty_kb_note();
  for (auto _ : state) benchmark::DoNotOptimize(vek::app::markdown::parse_markdown(note));
}
BENCHMARK(markdown_parse_only)->Unit(benchmark::kMillisecond);

void markdown_paint(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-markdown");
  const std::string note = fifty_kb_note();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  auto* view = scope.run([&] { return md::markdown_view(note, ignore_links()); });
  view->resize(760, view->heightForWidth(760));
  view->show();
  QApplication::processEvents();
  // Asked again once the first events have run, since showing the view can change the height it
  // needs. The image below takes its size from the view, so this must come before it.
  view->resize(760, view->heightForWidth(760));
  QApplication::processEvents();
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // The painter is made anew in each pass and ends with it, because an image can have only one
    // active painter at a time.
    QPainter painter(&image);
    view->render(&painter);
  }
  state.counters["height_px"] = view->height();
  delete view;
  scope.dispose();
}
BENCHMARK(markdown_paint)->Unit(benchmark::kMillisecond);

void markdown_column_in_slices(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-markdown");
  // Parsed once, outside the loop, and shared by every column, so the turns measure building and
  // layout without the parse.
  const auto blocks = std::make_shared<const vek::app::markdown::MdBlocks>(
      vek::app::markdown::parse_markdown(fifty_kb_note()));
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  // The longest turn is kept over all iterations, while the turn count is that of the last one.
  double longest = 0, turns = 0;
  for (auto _ : state) {
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(760, 900);
    double count = 0;
    // The clock starts before the column is constructed, so the first turn also covers
    // construction, handing it to the scroll area and showing it.
    auto start = std::chrono::steady_clock::now();
    auto* column = scope.run([&] { return new md::MarkdownColumn(blocks, ignore_links()); });
    // The scroll area takes ownership and deletes the column when it goes out of scope at the end
    // of the pass. That is why there is no delete here, and why each column is gone before the
    // scope is disposed.
    area.setWidget(column);
    area.show();
    // The body runs before the check, so a column that completes in its first turn still counts as
    // one.
    do {
      QApplication::processEvents();
      longest = std::max(
          longest,
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      // Restarted after each measurement, so a turn holds only its own event processing.
      start = std::chrono::steady_clock::now();
      ++count;
    } while (!column->complete());
    turns = count;
  }
  state.counters["longest_turn_ms"] = longest;
  state.counters["turns"] = turns;
  scope.dispose();
}
BENCHMARK(markdown_column_in_slices)->Unit(benchmark::kMillisecond);

}  // namespace
