// Saving a note per call (the fields checked into a note, and the editor's whole save with
// its status timer), and attaching a 100 MB file: the copy runs on the window's thread.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/pages/notes/attachments.h"
#include "app/logic/pages/notes/note_commit.h"
#include "app/logic/pages/notes/note_dates.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace {

namespace notes = vek::app::notes;
namespace fs = std::filesystem;
using namespace std::chrono;

constexpr vek::core::Date kToday{year{2024}, month{3}, day{5}};

notes::NoteFields fields() {
  notes::NoteFields f;
  f.title = "Quarterly review";
  // The body comes to 19 + 4000 + 20 = 4039 bytes, nearly all of it one long line.
  f.body = std::string("# Quarterly review\n") + std::string(4000, 'x') + "\n- trim on strength\n";
  f.date_text = "2024-03-01";
  f.end_date_text = "today";
  f.has_end_date = true;
  f.links = {vek::core::NoteLinkTarget::security(vek::core::SecurityId("AAPL")),
             vek::core::NoteLinkTarget::tag(vek::core::TagId("tech"))};
  f.id = vek::core::UserEventId("ue-bench");
  return f;
}

void BM_ParseDateRange(benchmark::State& state) {
  const notes::NoteFields f = fields();
  // Midnight UTC at the start of kToday, so the instant and the date passed to the parser agree.
  const vek::core::Instant now = sys_days{kToday};
  for (auto _ : state) benchmark::DoNotOptimize(notes::parse_date_range(f, std::nullopt, kToday, now));
}
BENCHMARK(BM_ParseDateRange);

class DroppingScheduler final : public vek::app::animation::Scheduler {
 public:
  // Discards the callback, so a timer started by a save never fires and none pile up over the
  // iterations.
  void schedule_once(milliseconds, std::function<void()>) override {}
};

void BM_SaveFromEditor(benchmark::State& state) {
  const auto scope = vek::reactive::Scope::root().child();
  scope.run([&] {
    const notes::NoteFields f = fields();
    notes::NoteSaveContext ctx;
    // Dereferences the optional id, which holds a value because fields() sets it.
    ctx.note_id = *f.id;
    ctx.existing = true;
    ctx.dirty = vek::reactive::create_signal(true);
    ctx.title = vek::reactive::create_signal(std::string());
    ctx.body = vek::reactive::create_signal(f.body);
    ctx.date_text = vek::reactive::create_signal(f.date_text);
    ctx.end_date_text = vek::reactive::create_signal(f.end_date_text);
    ctx.has_end_date = vek::reactive::create_signal(true);
    ctx.color = vek::reactive::create_signal(std::optional<uint8_t>(3));
    ctx.links = vek::reactive::create_signal(f.links);
    ctx.attachments = vek::reactive::create_signal(std::vector<vek::core::NoteAttachment>());
    ctx.error = vek::reactive::create_signal(std::optional<std::string>());
    ctx.save_status = vek::reactive::create_signal(vek::app::status::SaveStatus{});
    size_t saved = 0;
    // Captures saved by reference, so saved has to outlive the loop that calls this.
    ctx.on_save = [&](vek::core::UserEvent) { ++saved; };
    ctx.scheduler = std::make_shared<DroppingScheduler>();
    ctx.clock = vek::data::SystemClock::shared();
    for (auto _ : state) notes::save_from_editor(ctx, true);
    benchmark::DoNotOptimize(saved);
  });
  scope.dispose();
}
BENCHMARK(BM_SaveFromEditor);

class FixedChooser final : public vek::app::platform::FileChooser {
 public:
  explicit FixedChooser(fs::path p) : path_(std::move(p)) {}
  std::optional<fs::path> save_file(const std::string&) override { return std::nullopt; }
  // Returns the path at once for any panel, so no dialog takes part in the timing.
  std::optional<fs::path> open_panel(const vek::app::platform::FilePanel&) override { return path_; }

 private:
  fs::path path_;
};

// Each iteration copies the file once; the copies are removed outside the timing.
void BM_AttachFile100MB(benchmark::State& state) {
  // The process id in the name keeps benchmark processes running at the same time out of each
  // other's files.
  const fs::path root = fs::temp_directory_path() / ("vek-attach-bench-" + std::to_string(::getpid()));
  fs::create_directories(root);
  const fs::path source = root / "big.bin";
  {
    // The enclosing block closes the stream, and so flushes the file, before the first copy reads
    // it.
    std::ofstream out(source, std::ios::binary);
    const std::string chunk(1 << 20, 'a');
    for (int i = 0; i < 100; ++i) out << chunk;
  }
  const auto scope = vek::reactive::Scope::root().child();
  scope.run([&] {
    notes::AttachmentEdit edit;
    edit.note_id = "ue-bench";
    edit.attachments = vek::reactive::create_signal(std::vector<vek::core::NoteAttachment>());
    edit.error = vek::reactive::create_signal(std::optional<std::string>());
    edit.url_text = vek::reactive::create_signal(std::string());
    edit.url_field_open = vek::reactive::create_signal(false);
    FixedChooser chooser(source);
    const notes::VaultDir vault = [&]() -> std::optional<fs::path> { return root / "vault"; };
    for (auto _ : state) {
      notes::attach_file(edit, chooser, vault);
      state.PauseTiming();
      // Each attach starts with no vault folder and, through the reset below, an empty attachment
      // list, so neither grows from one iteration to the next.
      fs::remove_all(root / "vault");
      edit.attachments.set({});
      state.ResumeTiming();
    }
    // One copy is 100 * 1,048,576 = 104,857,600 bytes; the cast comes first, so the product is
    // computed in 64 bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100 * (1 << 20));
  });
  scope.dispose();
  // The source and the vault both lie under root, so this one call removes everything the
  // benchmark wrote.
  fs::remove_all(root);
}
BENCHMARK(BM_AttachFile100MB)->Unit(benchmark::kMillisecond);

}  // namespace
