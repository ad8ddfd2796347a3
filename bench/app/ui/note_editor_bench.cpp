// The note editor panel on a heavy note (32 links, 20 attachments, a 5,000-line body): the
// full panel built and shown with its properties open, and one automatic save, from the
// edit through the 800 ms timer to the note handed to the host.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/pages/notes/editor/note_editor_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace {

using namespace std::chrono;
namespace ui_notes = vek::app::ui::notes;
namespace logic = vek::app::notes;

// Runs what it holds when the benchmark says so.
class HeldScheduler final : public vek::app::animation::Scheduler {
 public:
  // Drops the delay and keeps the callback, so the benchmark never waits for a timer in real time.
  void schedule_once(milliseconds, std::function<void()> fn) override { held.push_back(std::move(fn)); }
  void run_all() {
    // The list is moved out before anything runs. A callback that schedules again then adds to the
    // fresh list, not to the one being walked, and its work waits for the next run_all().
    auto now = std::move(held);
    held.clear();
    for (auto& fn : now) fn();
  }
  std::vector<std::function<void()>> held;
};

vek::core::UserEvent heavy_note() {
  std::string body;
  for (int line = 0; line < 5000; ++line) {
    body += line % 13 == 0
                ? "## Section " + std::to_string(line / 13)
                : "- point " + std::to_string(line) + " with **bold** and a [link](https://a.example)";
    body += '\n';
  }
  vek::core::UserEvent n =
      *vek::core::UserEvent::create(vek::core::UserEventId("ue-bench"), vek::core::NoteScope::portfolio(),
                                    vek::core::Date{year{2024}, month{3}, day{1}}, std::nullopt, "Heavy note",
                                    body.substr(0, 60000), std::nullopt, {}, {});
  // Links and attachments are added to the finished note. The index in each id keeps them
  // distinct.
  for (int i = 0; i < 32; ++i)
    n.links.push_back(vek::core::NoteLinkTarget::security(vek::core::SecurityId("SEC" + std::to_string(i))));
  for (int i = 0; i < 20; ++i)
    n.attachments.push_back({vek::core::AttachmentId("att-" + std::to_string(i)),
                             vek::core::NoteAttachmentKind::Url,
                             "https://files.example.com/" + std::to_string(i),
                             std::nullopt,
                             {}});
  return n;
}

// Owns what a panel works with: the scope, the scheduler, the signals and the save count. A
// panel's save callback holds a pointer to this object, so the bed must stay in place and outlive
// every panel it builds.
struct Bed {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  std::shared_ptr<HeldScheduler> scheduler = std::make_shared<HeldScheduler>();
  vek::reactive::Signal<std::vector<vek::core::Tag>> tags;
  vek::reactive::Signal<std::vector<vek::core::Account>> accounts;
  vek::reactive::Signal<vek::app::state::HoldingRows> holdings;
  size_t saved = 0;

  Bed() {
    scope.run([&] {
      tags = vek::reactive::create_signal(std::vector<vek::core::Tag>());
      accounts = vek::reactive::create_signal(std::vector<vek::core::Account>());
      holdings = vek::reactive::create_signal(vek::app::state::HoldingRows());
    });
  }
  ~Bed() { scope.dispose(); }

  vek::app::ui::toolkit::View* build(const vek::core::UserEvent& note) {
    ui_notes::NoteEditorProps p;
    // The link picker and the editor get the same scheduler, so one run_all() fires the timers of
    // both.
    p.link_picker_context = ui_notes::LinkPickerSources{{}, tags, holdings, scheduler, {}};
    p.note = note;
    p.on_save = [this](vek::core::UserEvent) { ++saved; };
    p.on_close = [] {};
    p.accounts = accounts;
    p.tags = tags;
    p.scheduler = scheduler;
    logic::NoteEditorHost host;
    // A new signal for each panel, starting at true, so every build includes the open properties.
    host.properties_open = scope.run([] { return vek::reactive::create_signal(true); });
    host.autosave = true;
    return scope.run([&] { return ui_notes::note_editor(std::move(p), host); });
  }
};

// Nothing calls run_all() here, so work handed to the scheduler stays held and no save enters the
// time.
void note_editor_panel_build(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-note-editor");
  vek::app::ui::test_support::install_default_theme();
  const vek::core::UserEvent note = heavy_note();
  Bed bed;
  for (auto _ : state) {
    auto* panel = bed.build(note);
    panel->resize(1200, 900);
    panel->show();
    QApplication::processEvents();
    delete panel;
    // Lets events left over from the deletion run within the same pass, so they do not spill into
    // the next build.
    QApplication::processEvents();
  }
}
BENCHMARK(note_editor_panel_build)->Unit(benchmark::kMillisecond);

void note_editor_autosave_commit(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-note-editor");
  vek::app::ui::test_support::install_default_theme();
  const vek::core::UserEvent note = heavy_note();
  Bed bed;
  auto* panel = bed.build(note);
  // Found by object name, so this string must match the one the title field carries.
  auto* title = panel->findChild<vek::app::ui::components::TextInput*>(QStringLiteral("note-title-input"));
  QLineEdit* editor = title->editor();
  bool flip = false;
  for (auto _ : state) {
    // A title edit stands for any field's: the same effect, timer and save.
    flip = !flip;
    // The flag flips before it is read, so the first pass writes the edited title and each later
    // pass differs from the one before. Every pass is therefore a real change.
    const QString text = flip ? QStringLiteral("Heavy note, edited") : QStringLiteral("Heavy note");
    editor->setText(text);
    // QLineEdit emits textEdited only for the user's own edits, not for setText(), so the signal
    // is raised by hand to stand for typing.
    Q_EMIT editor->textEdited(text);
    // Fires the held timer at once, so the measured time has the save's work but not the wait.
    bed.scheduler->run_all();
  }
  // Set against the iteration count, this shows whether the edits really led to saves.
  state.counters["saved"] = static_cast<double>(bed.saved);
  // The panel goes first, while the bed its callbacks point to is still alive.
  delete panel;
}
BENCHMARK(note_editor_autosave_commit)->Unit(benchmark::kMillisecond);

}  // namespace
