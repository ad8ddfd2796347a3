// The note editor's markdown work: line analysis throughput over a mix of note lines, and
// the styling of every line of a 5,000-line note holding a 50-row table, once with empty
// caches (the first layout after an edit) and once with warm caches (a caret move).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/notes/markdown_spans.h"
#include "app/logic/pages/notes/markdown_styling.h"

namespace {

namespace notes = vek::app::notes;

// Measures markdown handling at two levels, the analysis of single lines and the styling of a
// whole note, on the same generated text. The text goes into an in-memory document whose revision
// number changes only on request. That lets one benchmark force restyling by raising the revision
// before each pass, while the other leaves it alone, fills the caches in an untimed pass and then
// only moves the caret.
std::vector<std::string> note_lines() {
  const std::vector<std::string> prose = {
      "# Thesis for the **position**\n",
      "Revenue grew *faster* than the segment, see [the filing](https://sec.example/10-k/2024) for `ARR`.\n",
      "- margin expansion from ~~services~~ software mix\n",
      "- [ ] check the buyback pace against free cash flow\n",
      "- [x] read the proxy statement\n",
      "  12. covenant headroom stays above __two__ turns\n",
      "> Management expects the \xE2\x82\xAC exposure to halve by year end.\n",
      "\n",
      "Plain paragraph text with nothing to style at all, long enough to be a real line of prose.\n",
  };
  std::vector<std::string> lines;
  // Shared by both fill loops, so the prose cycle carries on after the table. Of the nine prose
  // lines, the 2,500th pushed is the quote (2499 % 9 = 6), and the first one after the table is
  // the blank line (2500 % 9 = 7).
  size_t i = 0;
  while (lines.size() < 2500) lines.push_back(prose[i++ % prose.size()]);
  lines.push_back("| Quarter | Revenue | **Margin** | Note |\n");
  lines.push_back("|---|---:|:---:|---|\n");
  // Row r = 0 reads "Q1 2000", 1000, 0% and r = 48 reads "Q1 2048", 2776, 18%; with the header
  // they make the 50 rows.
  for (int r = 0; r < 49; ++r)
    lines.push_back("| Q" + std::to_string(r % 4 + 1) + " " + std::to_string(2000 + r) + " | " +
                    std::to_string(1000 + r * 37) + " | *" + std::to_string(r % 30) + "%* | `ok` |\n");
  while (lines.size() < 5000) lines.push_back(prose[i++ % prose.size()]);
  return lines;
}

class BenchDoc : public notes::StylingDocument {
 public:
  explicit BenchDoc(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  uint64_t revision() const override { return revision_; }
  std::string line_text(size_t line) const override { return lines_[line]; }
  // Needs at least one line, since size() - 1 wraps around on an empty vector.
  size_t last_line() const override { return lines_.size() - 1; }
  bool has_phantom_text(size_t) const override { return false; }
  // Raises the revision without changing the text, so every cold pass styles identical lines.
  void touch() { ++revision_; }

 private:
  std::vector<std::string> lines_;
  uint64_t revision_ = 1;
};

vek::app::components::CodeTextAttrs bench_attrs() {
  vek::app::components::CodeTextAttrs a;
  a.ui_families = {"Inter"};
  a.mono_families = {"monospace"};
  return a;
}

// Asks for the four per-line results in turn and sums them, so the caller has one value that
// depends on each call.
size_t style_every_line(notes::MarkdownStyling& s, size_t lines) {
  size_t work = 0;
  for (size_t l = 0; l < lines; ++l) {
    work += notes::line_font_size(s, l);
    work += notes::line_font_family(s, l).size();
    work += notes::replacements_for_line(s, l).size();
    work += notes::attributes_for_line(s, l).size();
  }
  return work;
}

void BM_AnalyzeLine(benchmark::State& state) {
  const std::vector<std::string> lines = note_lines();
  size_t bytes = 0;
  for (const std::string& l : lines) bytes += l.size();
  for (auto _ : state)
    for (const std::string& l : lines) benchmark::DoNotOptimize(notes::analyze_line(l));
  // bytes is the size of one pass over the lines, so multiplying by the iterations gives the total
  // behind the reported throughput.
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_AnalyzeLine)->Unit(benchmark::kMillisecond);

void BM_StyleNoteColdCaches(benchmark::State& state) {
  auto doc = std::make_shared<BenchDoc>(note_lines());
  auto styling = notes::make_markdown_styling(doc, bench_attrs());
  for (auto _ : state) {
    doc->touch();  // an edit: both caches start empty
    benchmark::DoNotOptimize(style_every_line(*styling, 5000));
  }
}
BENCHMARK(BM_StyleNoteColdCaches)->Unit(benchmark::kMillisecond);

void BM_StyleNoteWarmCaches(benchmark::State& state) {
  auto doc = std::make_shared<BenchDoc>(note_lines());
  auto styling = notes::make_markdown_styling(doc, bench_attrs());
  // Fills the caches before timing; without it the first iteration would include the cold work.
  style_every_line(*styling, 5000);
  size_t line = 0;
  for (auto _ : state) {
    notes::move_caret(*styling, line++ % 5000, 3);  // a caret move keeps both caches
    benchmark::DoNotOptimize(style_every_line(*styling, 5000));
  }
}
BENCHMARK(BM_StyleNoteWarmCaches)->Unit(benchmark::kMillisecond);

}  // namespace
