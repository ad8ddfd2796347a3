/*
 * Wires the notes page's signals together with effects that run again when a signal they read
 * changes. Each effect reads its triggers tracked and does its follow-up writes through untrack or
 * set_if_changed, which keeps it from triggering itself or waking others for an equal value. The
 * save clock is a chain of one-second timers, with the running signal as the shared mark that a
 * chain exists.
 */
#include "app/logic/pages/notes/page/page_trackers.h"

#include <chrono>
#include <utility>

#include "reactive/set_if_changed.h"

namespace vek::app::notes {

namespace {
// Copied into each scheduled callback. The scheduler is held weakly so that a callback waiting
// inside it does not keep it alive.
struct Tick {
  reactive::Signal<uint64_t> tick;
  reactive::Signal<bool> running;
  reactive::Signal<state::View> view;
  std::weak_ptr<animation::Scheduler> scheduler;
};

void arm(const Tick& t);

void step(const Tick& t) {
  // The page went away: its signals with it, and the chain ends.
  if (!t.view.is_alive() || !t.tick.is_alive() || !t.running.is_alive()) return;
  if (t.view.get_untracked() != state::View::Notes) {
    // Clearing the mark lets the effect in start_save_tick begin a new chain on the next visit to
    // Notes.
    t.running.set(false);
    return;
  }
  t.tick.set(t.tick.get_untracked() + 1);
  arm(t);
}

// The timer fires once, so step has to arm it again for every further tick.
void arm(const Tick& t) {
  const auto scheduler = t.scheduler.lock();
  if (!scheduler) return;
  scheduler->schedule_once(std::chrono::seconds(1), [t] { step(t); });
}
}  // namespace

bool is_narrow(double page_width) { return page_width < kNarrowPageWidth; }

SettingWriter user_setting_writer(const window::ConfigWriteTarget& target) {
  return [target](std::string_view key, bool value) {
    window::persist_setting(target, std::string(key), core::config::ConfigValue(value));
  };
}

void persist_switch(std::function<bool()> value, std::string key,
                    std::optional<reactive::Signal<bool>> narrow, SettingWriter write) {
  // Shared by all runs of the effect and empty until the first, which therefore records the value
  // without writing it.
  auto last = std::make_shared<std::optional<bool>>();
  reactive::create_effect(
      [value = std::move(value), key = std::move(key), narrow, write = std::move(write), last] {
        const bool now = value();
        const bool held_back = narrow && narrow->is_alive() && narrow->get_untracked();
        // The value is recorded below even when the write is held back. If it goes from true to
        // false while narrow, a later run that still reads false sees no difference and writes
        // nothing.
        if (*last && **last != now && !held_back && write) write(key, now);
        *last = now;
      });
}

// Runs on every width change, but narrow is set only when the 1100 px limit is crossed; exactly
// 1100 is not narrow.
void track_narrow(reactive::Signal<double> page_width, reactive::Signal<bool> narrow) {
  reactive::create_effect(
      [page_width, narrow] { reactive::set_if_changed(narrow, is_narrow(page_width.get())); });
}

void track_has_note(reactive::Signal<std::optional<core::UserEventId>> selected,
                    reactive::Signal<bool> new_note, reactive::Signal<bool> has_note) {
  reactive::create_effect([selected, new_note, has_note] {
    const bool open = selected.get().has_value() || new_note.get();
    reactive::set_if_changed(has_note, open);
  });
}

void watch_selection(reactive::Signal<std::optional<core::UserEventId>> selected,
                     reactive::Signal<bool> reading_view, reactive::Signal<bool> narrow,
                     reactive::Signal<bool> list_visible,
                     std::function<bool(const core::UserEventId&)> read_first) {
  reactive::create_effect([selected, reading_view, narrow, list_visible, read_first] {
    const std::optional<core::UserEventId> id = selected.get();
    if (!id) return;
    // Untracked, so the selection alone triggers this: a signal read inside read_first, or a
    // change of narrow, must not reset the reading view. An empty read_first counts as false.
    reactive::untrack([&] {
      reactive::set_if_changed(reading_view, read_first && read_first(*id));
      if (narrow.get_untracked()) reactive::set_if_changed(list_visible, false);
    });
  });
}

void collapse_list_when_narrow(reactive::Signal<bool> has_note, reactive::Signal<bool> narrow,
                               reactive::Signal<bool> list_visible) {
  reactive::create_effect([has_note, narrow, list_visible] {
    // Acts only while both hold; turning wide again does not bring the list back here.
    if (!has_note.get() || !narrow.get()) return;
    reactive::untrack([&] { reactive::set_if_changed(list_visible, false); });
  });
}

void watch_pending_links(reactive::Signal<std::vector<core::NoteLinkTarget>> links,
                         reactive::Signal<uint64_t> requests) {
  reactive::create_effect([links, requests] {
    if (links.get().empty()) return;
    // A tracked read of the counter would make the effect depend on the value it raises.
    reactive::untrack([&] { requests.set(requests.get_untracked() + 1); });
  });
}

void start_save_tick(reactive::Signal<uint64_t> tick, reactive::Signal<bool> running,
                     reactive::Signal<state::View> current_view,
                     std::shared_ptr<animation::Scheduler> scheduler) {
  reactive::create_effect([tick, running, current_view, scheduler] {
    if (current_view.get() != state::View::Notes) return;
    // On a quick return to Notes the old timer may still be pending with the mark set; that chain
    // carries on and no second one starts.
    if (reactive::untrack([&] { return running.get_untracked(); })) return;
    reactive::untrack([&] { running.set(true); });
    arm({tick, running, current_view, scheduler});
  });
}

}  // namespace vek::app::notes
