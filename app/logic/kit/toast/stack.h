#pragma once
// The window side of toasts, on the UI thread: the intake that moves queued toasts into the
// shown list, the dismiss timers, hovering, and the exit that keeps a card in the list until
// it has faded. Timers go through the UI context's scheduler and read its clock and motion
// preference.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/logic/kit/toast/toast.h"
#include "reactive/reactive.h"

namespace vek::app::toast {

inline constexpr size_t kMaxVisible = 4;

struct ToastEntry {
  Toast toast;
  std::shared_ptr<std::chrono::steady_clock::time_point> deadline;  // moved by pointer leave
  std::shared_ptr<bool> hovered;
  reactive::Signal<bool> visible;  // false once the exit has begun
  reactive::Scope scope;           // owns the card's cells; disposed after removal
};

// Oldest first. An entry leaves only when removed, so a dismissed card can play its exit.
using EntryList = reactive::Signal<std::vector<ToastEntry>>;

using ActionHandler = std::function<void(ToastAction)>;

// Moves the queued toasts into the list in one update, starts their dismiss checks and
// dismisses the oldest shown ones beyond four. A passing toast the list holds is dismissed
// first when its subject was withdrawn or a newer toast about it arrives. Entry scopes are
// made under `owner`.
void sync_queue(EntryList entries, ToastSink& sink, reactive::Scope owner);

// The intake: runs `sync_queue` each time `wake` is notified (the waker's adapter notifies
// it on the UI thread). Made in the scope that owns the entries.
reactive::Effect intake_effect(reactive::Trigger wake, std::shared_ptr<ToastSink> sink, EntryList entries);

// The passing toast the window shows: the newest one still shown, else (all leaving) the
// newest leaving one; none without a passing toast. The others wait behind it, their time
// not running, and each shows for its whole time once those after it have gone.
std::optional<uint64_t> front_toast(const std::vector<ToastEntry>& list);

// The shown toast's action, as a click on its card runs it: false when it has none (or no
// toast shows).
bool run_front_action(EntryList entries, const ActionHandler* handler);

// Starts the exit of the toast and schedules its removal; does nothing for an unknown id
// or a toast already leaving.
void dismiss(EntryList entries, uint64_t id);
// The dismiss timer's body: waits while hovered, waiting behind the shown toast or early,
// else dismisses.
void dismiss_check(EntryList entries, uint64_t id);
// Takes the entry out of the list; its scope goes on the next timer turn.
void remove_entry(EntryList entries, uint64_t id);

// The wait between the start of an exit and the removal: the fade (180 ms times the
// motion scale clamped to 0..4) plus 60 ms.
std::chrono::milliseconds exit_delay(double motion_scale);

void on_pointer_enter(const ToastEntry& entry);
// Pointer leave: the toast may go 2.5 s from now.
void restart_dismiss_timer(const std::shared_ptr<std::chrono::steady_clock::time_point>& deadline,
                           const std::shared_ptr<bool>& hovered);
// A click on the card runs its action (when it has one and the stack a handler), then
// closes it.
void on_card_click(EntryList entries, const ToastEntry& entry, const ActionHandler* handler);
void on_close_click(EntryList entries, uint64_t id);

// Whether the card shows its action label.
bool shows_action(const Toast& toast, bool has_handler);

// The resize listener of a card: keeps the last positive height measured while shown, so
// a leaving card collapses from it.
void record_card_height(double& measured, reactive::Signal<bool> shown, double top, double bottom);

}  // namespace vek::app::toast
