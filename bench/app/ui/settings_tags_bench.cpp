// The Tags settings section's tag list rebuilt on the window's thread with 100 tags over
// 500 securities: each step replaces the tag list (one tag's pin flipped), as an edit does.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/settings/tags.h"
#include "app/ui/pages/settings/tags_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace {

namespace logic = vek::app::settings;
using vek::core::SecurityId;
using vek::core::Tag;
using vek::core::TagId;

// Builds tags and their member lists from the two benchmark arguments, wraps them in signals, and
// shows the tags section made from those signals in an offscreen window. The timed loop flips one
// tag's pin in the local vector, sets the whole vector on the signal and drains the event loop, so
// an iteration covers both the set and the work it queues. Setup and teardown lie outside the
// loop.
void BM_SettingsTagListRebuild(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-settings-tags");
  vek::app::ui::test_support::install_default_theme();
  const vek::reactive::Scope outer = vek::reactive::Scope::root().child();
  const size_t tag_count = static_cast<size_t>(state.range(0));
  const size_t securities = static_cast<size_t>(state.range(1));
  std::vector<Tag> tags;
  using Members = std::unordered_map<TagId, std::shared_ptr<const std::vector<SecurityId>>>;
  auto members = std::make_shared<Members>();
  for (size_t t = 0; t < tag_count; ++t) {
    Tag tag;
    tag.id = TagId("tag-" + std::to_string(t));
    tag.name = "Theme " + std::to_string(t);
    tag.pinned = t < 3;
    std::vector<SecurityId> list;
    // 31 leaves -1 and 17 leaves 1 modulo 8, so a security is a member when s and t agree modulo
    // 8. Tag 1 holds SEC1, SEC9 and so on up to SEC497, 63 of the 500.
    for (size_t s = 0; s < securities; ++s)
      if ((s * 31 + t * 17) % 8 == 0) list.emplace_back("SEC" + std::to_string(s));
    (*members)[tag.id] = std::make_shared<const std::vector<SecurityId>>(std::move(list));
    tags.push_back(std::move(tag));
  }
  logic::TagsInputs in;
  outer.run([&] {
    in.tags = vek::reactive::create_signal(tags);
    in.members = vek::reactive::create_signal(vek::app::state::TagMemberMap(members));
    in.pending_delete = vek::reactive::create_signal(std::optional<vek::app::state::DeleteTagConfirmation>());
    in.keymap = vek::reactive::create_signal(std::shared_ptr<const vek::core::keymap::Keymap>());
  });
  in.edit = std::make_shared<const std::function<void(const vek::app::state::TagMutation&)>>(
      [](const vek::app::state::TagMutation&) {});
  auto* window = new QWidget;
  window->resize(1280, 820);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(outer.run([&] { return vek::app::ui::settings::tags_section(in); }));
  window->show();
  QApplication::processEvents();
  size_t step = 0;
  for (auto _ : state) {
    // The flipped tag moves on by one each step and wraps: step 0 unpins tag 0, step 3 pins tag 3,
    // and step 100 pins tag 0 again.
    tags[step % tags.size()].pinned = !tags[step % tags.size()].pinned;
    ++step;
    in.tags.set(tags);
    QApplication::processEvents();
  }
  delete window;
  outer.dispose();
  // processEvents does not carry out deleteLater deletions when no event loop is running, so they
  // are flushed here by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_SettingsTagListRebuild)->Args({100, 500})->Unit(benchmark::kMillisecond);

}  // namespace
