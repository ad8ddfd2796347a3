/*
 * Runs a toast's life in the window, from the sink's queue to its removal from the list.
 * sync_queue adds entries and starts one dismiss_check for each passing toast; that check
 * reschedules itself until the toast is in front, not hovered and past its deadline, then calls
 * dismiss. dismiss only turns `visible` off and schedules remove_entry, which erases the entry and
 * disposes its scope a turn later. Copies of an entry share its deadline, hover flag and signal,
 * so timers hold just an id and look the entry up again when they fire.
 */
#include "app/logic/kit/toast/stack.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/ui_context/ui_context.h"
#include "log/log.h"

namespace vek::app::toast {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Also the polling step for a toast waiting behind the front one.
constexpr milliseconds kHoverRecheck{300};
constexpr milliseconds kLeaveGrace{2500};
// One line per toast shown, so a run's toasts can be counted from its log.
constexpr std::string_view kShownTarget = "vek::toast";

std::string_view kind_name(ToastKind kind) {
  switch (kind) {
    case ToastKind::Info: return "info";
    case ToastKind::Success: return "success";
    case ToastKind::Warning: return "warning";
    case ToastKind::Error: return "error";
  }
  return "info";
}

// Deadlines are set and checked through this one function, so both use the same clock.
steady_clock::time_point now() {
  const auto* ctx = ui_context::current();
  return ctx && ctx->clock ? ctx->clock->now() : steady_clock::now();
}

// Without a UI context there is no timer: toasts then stay until dismissed by hand.
void schedule(milliseconds delay, std::function<void()> fn) {
  const auto* ctx = ui_context::current();
  if (ctx && ctx->scheduler) ctx->scheduler->schedule_once(delay, std::move(fn));
}

// Read untracked, so a change of the motion preference does not rerun whatever effect led here;
// full motion when the preference is missing or gone.
double motion_scale() {
  const auto* ctx = ui_context::current();
  if (ctx && ctx->motion && ctx->motion->is_alive()) return ctx->motion->get_untracked().scale;
  return 1.0;
}

// The pointer is into `list` and is good only until the list changes, which is why lookup hands
// out a copy.
const ToastEntry* find_entry(const std::vector<ToastEntry>& list, uint64_t id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const ToastEntry& e) { return e.toast.id == id; });
  return it == list.end() ? nullptr : &*it;
}

// A copy of the entry with the id, read without subscribing; none once the list or the
// entry is gone, so a late timer touches nothing.
std::optional<ToastEntry> lookup(const EntryList& entries, uint64_t id) {
  if (!entries.is_alive()) return std::nullopt;
  return entries.with_untracked([&](const std::vector<ToastEntry>& list) -> std::optional<ToastEntry> {
    const ToastEntry* e = find_entry(list, id);
    if (!e) return std::nullopt;
    return *e;
  });
}

// A toast whose signal has been disposed counts as no longer shown.
bool is_visible(const ToastEntry& entry) { return entry.visible.is_alive() && entry.visible.get_untracked(); }

std::optional<uint64_t> front_of(const EntryList& entries) {
  if (!entries.is_alive()) return std::nullopt;
  return entries.with_untracked([](const std::vector<ToastEntry>& list) { return front_toast(list); });
}

}  // namespace

// Walks from newest to oldest, passing over toasts that stay until closed. With A shown and a
// newer B leaving, the answer is A; with both leaving it is B, so the last card can still be drawn
// while it fades.
std::optional<uint64_t> front_toast(const std::vector<ToastEntry>& list) {
  std::optional<uint64_t> leaving;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->toast.until_dismissed) continue;
    if (is_visible(*it)) return it->toast.id;
    if (!leaving) leaving = it->toast.id;
  }
  return leaving;
}

bool run_front_action(EntryList entries, const ActionHandler* handler) {
  const std::optional<uint64_t> id = front_of(entries);
  if (!id) return false;
  const std::optional<ToastEntry> entry = lookup(entries, *id);
  // The front toast may be one that is already leaving; its action must not run again.
  if (!entry || !is_visible(*entry)) return false;
  const bool has_handler = handler && *handler;
  if (!shows_action(entry->toast, has_handler)) return false;
  on_card_click(entries, *entry, handler);
  return true;
}

std::chrono::milliseconds exit_delay(double motion_scale) {
  // NaN would pass through clamp and has no defined rounding, so it counts as full motion. A scale
  // of 1 gives 240 ms, 0 gives 60 ms, and 10 is held to 4 and gives 780 ms.
  const double scale = std::isnan(motion_scale) ? 1.0 : std::clamp(motion_scale, 0.0, 4.0);
  return milliseconds(static_cast<int64_t>(std::llround(scale * 180.0)) + 60);
}

void sync_queue(EntryList entries, ToastSink& sink, reactive::Scope owner) {
  // Withdrawals first: every toast still queued came after them.
  std::vector<std::string> over = sink.take_withdrawn();
  std::vector<Toast> taken = sink.take();
  if (taken.empty() && over.empty()) return;
  // Of the passing toasts taken together, the newest about each subject is the one to show.
  const size_t withdrawn = over.size();
  // `over` starts with the withdrawn subjects and then collects those of this batch; only the
  // second part is searched, so a toast pushed after a withdrawal of its subject still shows. With
  // A withdrawn and A1, B, A2 taken, the walk from the end keeps A2 and B and erases A1. Going
  // backwards keeps the indices still to visit valid.
  for (size_t i = taken.size(); i-- > 0;) {
    // A toast that stays until closed and has no ending subject is neither dropped for a newer one
    // nor ends another.
    if (taken[i].until_dismissed && !taken[i].ends_with_subject) continue;
    const auto said_again =
        std::find(over.begin() + static_cast<std::ptrdiff_t>(withdrawn), over.end(), taken[i].subject);
    if (said_again != over.end())
      taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(i));
    else
      over.push_back(taken[i].subject);
  }
  // What a withdrawal ended or a newer toast says again goes, shown or waiting.
  std::vector<uint64_t> stale;
  // Ids are gathered first and dismissed after the read. This comes before the new toasts are
  // added, as their own subjects are in `over` and would match them too.
  entries.with_untracked([&](const std::vector<ToastEntry>& list) {
    for (const ToastEntry& e : list)
      if ((!e.toast.until_dismissed || e.toast.ends_with_subject) && is_visible(e) &&
          std::find(over.begin(), over.end(), e.toast.subject) != over.end())
        stale.push_back(e.toast.id);
  });
  for (uint64_t id : stale) dismiss(entries, id);
  if (taken.empty()) return;
  std::vector<std::pair<uint64_t, milliseconds>> timers;
  std::vector<uint64_t> overflow;
  const auto at = now();
  entries.update([&](std::vector<ToastEntry>& list) {
    for (Toast& toast : taken) {
      log::debug(kShownTarget, "toast shown",
                 {{"kind", std::string(kind_name(toast.kind))}, {"title", toast.title}});
      // Worked out before the toast is moved into the list, which empties its texts.
      const milliseconds shown_for = display_time(toast);
      // Each entry gets its own child scope, so its cells can be disposed without touching the
      // other cards.
      const reactive::Scope scope = owner.child();
      auto visible = scope.run([] { return reactive::create_signal(true); });
      if (!toast.until_dismissed) timers.emplace_back(toast.id, shown_for);
      list.push_back({std::move(toast), std::make_shared<steady_clock::time_point>(at + shown_for),
                      std::make_shared<bool>(false), visible, scope});
    }
    std::vector<uint64_t> shown;
    for (const ToastEntry& e : list)
      if (is_visible(e) && !e.toast.until_dismissed) shown.push_back(e.toast.id);
    // Only passing toasts still shown count. With six of them the first two ids, the oldest, are
    // taken; they are dismissed after the update has ended.
    if (shown.size() > kMaxVisible) overflow.assign(shown.begin(), shown.end() - kMaxVisible);
  });
  for (const auto& [id, delay] : timers) schedule(delay, [entries, id = id] { dismiss_check(entries, id); });
  for (uint64_t id : overflow) dismiss(entries, id);
}

reactive::Effect intake_effect(reactive::Trigger wake, std::shared_ptr<ToastSink> sink, EntryList entries) {
  // Taken here rather than inside the effect, so entries belong to the scope that made the intake
  // and not to the one current during a run.
  const reactive::Scope owner = reactive::Scope::current();
  return reactive::create_effect([wake, sink = std::move(sink), entries, owner] {
    wake.track();
    // `wake` stays the only dependency; a tracked read of the list would rerun the intake on its
    // own changes.
    reactive::untrack([&] { sync_queue(entries, *sink, owner); });
  });
}

void dismiss(EntryList entries, uint64_t id) {
  auto entry = lookup(entries, id);
  if (!entry || !is_visible(*entry)) return;
  // Must be asked before `visible` is turned off, since front_toast prefers toasts still shown.
  const bool was_front = front_of(entries) == id;
  entry->visible.set(false);
  schedule(exit_delay(motion_scale()), [entries, id] { remove_entry(entries, id); });
  // The toast behind it shows from now, for its whole time.
  if (!was_front) return;
  // When no passing toast is left showing, front_of may name a leaving one, even this one; neither
  // gets a new deadline.
  if (const auto next = front_of(entries); next && *next != id)
    if (auto shown = lookup(entries, *next); shown && is_visible(*shown))
      *shown->deadline = now() + display_time(shown->toast);
}

// Each path ends the checks or schedules exactly one more, so a toast has a single running chain.
// Hovering is tested first and holds the toast even past its deadline.
void dismiss_check(EntryList entries, uint64_t id) {
  auto entry = lookup(entries, id);
  if (!entry || !is_visible(*entry)) return;
  if (*entry->hovered) {
    schedule(kHoverRecheck, [entries, id] { dismiss_check(entries, id); });
    return;
  }
  const auto at = now();
  if (!entry->toast.until_dismissed && front_of(entries) != id) {
    // Not seen yet: its time starts once the toasts after it have gone.
    *entry->deadline = at + display_time(entry->toast);
    schedule(kHoverRecheck, [entries, id] { dismiss_check(entries, id); });
    return;
  }
  // The deadline may have moved since this check was scheduled, by a pointer leaving or by the
  // toast coming to the front.
  if (at < *entry->deadline) {
    // Rounded up, so the next check never lands just short of the deadline.
    const auto left = std::chrono::ceil<milliseconds>(*entry->deadline - at);
    schedule(left, [entries, id] { dismiss_check(entries, id); });
    return;
  }
  dismiss(entries, id);
}

void remove_entry(EntryList entries, uint64_t id) {
  // The copy keeps the scope's handle, needed after the entry has been erased.
  auto entry = lookup(entries, id);
  if (!entry) return;
  entries.update([&](std::vector<ToastEntry>& list) {
    std::erase_if(list, [&](const ToastEntry& e) { return e.toast.id == id; });
  });
  // Disposed after the list change has been handled, not while views still react to it.
  schedule(milliseconds(0), [scope = entry->scope] {
    // The owning scope may have been disposed before this turn, taking the child with it.
    if (scope.is_alive()) scope.dispose();
  });
}

// Writes through the shared flag, so the pending dismiss_check sees it although `entry` may be a
// copy.
void on_pointer_enter(const ToastEntry& entry) { *entry.hovered = true; }

void restart_dismiss_timer(const std::shared_ptr<steady_clock::time_point>& deadline,
                           const std::shared_ptr<bool>& hovered) {
  *deadline = now() + kLeaveGrace;
  *hovered = false;
}

bool shows_action(const Toast& toast, bool has_handler) {
  // An undo carries its own action; the others are the window's.
  if (toast.action == ToastAction::Undo) return toast.undo && *toast.undo;
  return has_handler && toast.action != ToastAction::None;
}

// The action runs before the exit starts, and a card without a runnable action is simply closed.
void on_card_click(EntryList entries, const ToastEntry& entry, const ActionHandler* handler) {
  if (entry.toast.action == ToastAction::Undo) {
    if (shows_action(entry.toast, false)) (*entry.toast.undo)();
  } else if (handler && *handler && shows_action(entry.toast, true)) {
    (*handler)(entry.toast.action);
  }
  dismiss(entries, entry.toast.id);
}

void on_close_click(EntryList entries, uint64_t id) { dismiss(entries, id); }

void record_card_height(double& measured, reactive::Signal<bool> shown, double top, double bottom) {
  // A leaving card reports shrinking heights as it collapses; ignoring them keeps the full height
  // the collapse is scaled from.
  if (!shown.is_alive() || !shown.get_untracked()) return;
  const double height = bottom - top;
  if (height > 0) measured = height;  // NaN fails this too
}

}  // namespace vek::app::toast
