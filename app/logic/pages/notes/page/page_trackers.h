#pragma once
// The notes page's bindings over the window's note state: narrow below 1100 px, the note-open
// flag, the selection turning reading off (and, narrow, the list away), new-note requests,
// the two switches written to the settings, and the clock that keeps "Saved … ago" current.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/pages/notes/page/centre.h"
#include "app/logic/window/effects/preference_effects.h"
#include "core/note.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

inline constexpr double kNarrowPageWidth = 1100;
inline constexpr std::string_view kReadableWidthKey = "notes.readable_width";
inline constexpr std::string_view kListCollapsedKey = "notes.list_collapsed";

bool is_narrow(double page_width);

// Writes a setting and says its own failure where the person looks: the write may run later,
// off the window's thread, so there is no answer to hand back.
using SettingWriter = std::function<void(std::string_view key, bool value)>;
// The user settings file where the target writes it, off the window's thread with the
// window's config writer; a failure there raises the settings' "Couldn't save setting".
SettingWriter user_setting_writer(const window::ConfigWriteTarget& target);

// Every run of `value` after the first that differs from the last one writes it under `key`,
// unless `narrow` holds then (read untracked: a change made while narrow is never written,
// also not later).
void persist_switch(std::function<bool()> value, std::string key,
                    std::optional<reactive::Signal<bool>> narrow, SettingWriter write);

void track_narrow(reactive::Signal<double> page_width, reactive::Signal<bool> narrow);
// A selected note or a new one in progress.
void track_has_note(reactive::Signal<std::optional<core::UserEventId>> selected,
                    reactive::Signal<bool> new_note, reactive::Signal<bool> has_note);
// A note selected: reading view off (on for a note `read_first` answers true for) and,
// while narrow, the list out of the way.
void watch_selection(reactive::Signal<std::optional<core::UserEventId>> selected,
                     reactive::Signal<bool> reading_view, reactive::Signal<bool> narrow,
                     reactive::Signal<bool> list_visible,
                     std::function<bool(const core::UserEventId&)> read_first = {});
// A note open (selected or new) when the page turns narrow, as when another page opened it
// before the page's first width: the list out of the way, so the note takes the page.
void collapse_list_when_narrow(reactive::Signal<bool> has_note, reactive::Signal<bool> narrow,
                               reactive::Signal<bool> list_visible);
// Links asked for a new note: one more request.
void watch_pending_links(reactive::Signal<std::vector<core::NoteLinkTarget>> links,
                         reactive::Signal<uint64_t> requests);

// One tick a second while Notes is the current page, one timer chain at a time.
void start_save_tick(reactive::Signal<uint64_t> tick, reactive::Signal<bool> running,
                     reactive::Signal<state::View> current_view,
                     std::shared_ptr<animation::Scheduler> scheduler);

}  // namespace vek::app::notes
