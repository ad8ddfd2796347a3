#pragma once
// Toasts: short notices any thread raises. Every push lands in one process-wide sink (a
// queue the window drains on its UI thread) and wakes the window; before start-up installs
// the sink, pushes are dropped.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/platform/ui_waker.h"
#include "core/datetime.h"
#include "data/clock.h"

namespace vek::app::toast {

enum class ToastKind : uint8_t { Info, Success, Warning, Error };

// What a click on the card does besides closing it: Undo runs the toast's own `undo`.
enum class ToastAction : uint8_t { OpenUpdate, OpenReview, None, Undo };

// Puts back what the toast told of; run on the window's thread.
using UndoAction = std::shared_ptr<const std::function<void()>>;

struct Toast {
  std::string title;                // clipped to 64 characters
  std::optional<std::string> body;  // clipped to 180 characters, a warning's or an error's to 960
  uint64_t id = 0;                  // unique within a run
  ToastAction action = ToastAction::None;
  ToastKind kind = ToastKind::Info;
  bool until_dismissed = false;  // no timer and no overflow closes it: the person does
  UndoAction undo{};             // with ToastAction::Undo
  // What the toast is about, its title unless the pusher names it: a newer passing toast
  // about the same drops the older ones, shown or waiting, and a withdrawal of it drops all.
  std::string subject{};
  // An until-dismissed notice of a state that can end (a folder moved away, back since): a
  // withdrawal of its subject, or a newer toast about it, closes it as it would a passing one.
  bool ends_with_subject = false;
  friend bool operator==(const Toast&, const Toast&) = default;
};

inline constexpr size_t kTitleChars = 64;
inline constexpr size_t kBodyChars = 180;
// A notice that stays until dismissed, and a warning's or an error's reason, are read whole:
// a folder path does not fit in 180, nor a statement's unread header with its column names
// in 480. The bound only keeps a runaway text from filling the window.
inline constexpr size_t kLongBodyChars = 960;

// White space runs become one space; a text longer than `max_chars` characters is cut at
// its last space past half the limit (else at the limit) and ends in "…". A path through
// the held data folder is written from the folder's place.
std::string clip_text(std::string_view text, size_t max_chars);

// "Open update", "Open review", "Undo", or empty for none.
std::string_view action_label(ToastAction action);

// How long a toast of the kind stays when left alone; one with an Undo stays long enough to
// be reached by Tab, and a long one long enough to be read: 4 s and 60 ms a character of
// its title and body, when that is longer.
std::chrono::milliseconds display_time(ToastKind kind);
inline constexpr std::chrono::seconds kUndoDisplayTime{12};
std::chrono::milliseconds display_time(const Toast& toast);

class ToastSink {
 public:
  ToastSink(std::shared_ptr<platform::UiWaker> waker, std::shared_ptr<const data::Clock> clock);

  void push(ToastKind kind, std::string_view title, std::optional<std::string_view> body,
            ToastAction action = ToastAction::None);
  // The same about a subject of the pusher's own (a field, a rename), so that a later
  // withdrawal of it or a newer toast about it drops this one.
  void push_about(std::string_view subject, ToastKind kind, std::string_view title,
                  std::optional<std::string_view> body);
  // What the subject's toasts told is over (the name was mended, the rename ended): the
  // waiting ones are dropped, and the window drops those it holds at its next intake.
  void withdraw(std::string_view subject);
  // A change made at the person's word, told with an Undo that runs `undo`. A `subject`
  // (the setting changed) lets a newer change of it drop this toast: its Undo would put
  // back what came before that change, not the last one.
  void push_undoable(std::string_view title, std::optional<std::string_view> body, UndoAction undo,
                     std::string_view subject = {});
  // Shown until the person closes it, its body clipped at kLongBodyChars.
  void push_until_dismissed(ToastKind kind, std::string_view title, std::string_view body);
  // The same about a subject of the pusher's own, which a withdrawal of it or a newer toast
  // about it ends.
  void push_until_dismissed_about(std::string_view subject, ToastKind kind, std::string_view title,
                                  std::string_view body);
  // Shows nothing when a toast with the key was shown less than `min_seconds` whole seconds
  // ago; a suppressed push leaves the quiet period as it was.
  void push_throttled(std::string_view key, uint64_t min_seconds, ToastKind kind, std::string_view title,
                      std::optional<std::string_view> body);
  // Shows the toast only when none with the key was shown since the key was last rearmed
  // (a notice that holds for a whole episode, such as being offline); true when shown.
  bool push_once(std::string_view key, ToastKind kind, std::string_view title,
                 std::optional<std::string_view> body);
  // Ends the key's episode; true when its toast had been shown in it.
  bool rearm(std::string_view key);
  // Everything queued, oldest first; the queue is left empty.
  std::vector<Toast> take();
  // The subjects withdrawn since the last call, for the toasts the window already holds.
  std::vector<std::string> take_withdrawn();

 private:
  void enqueue(Toast toast);

  std::shared_ptr<platform::UiWaker> waker_;
  std::shared_ptr<const data::Clock> clock_;
  std::atomic<uint64_t> next_id_{1};
  std::mutex queue_mu_;
  std::vector<Toast> queue_;
  std::vector<std::string> withdrawn_;
  std::mutex throttle_mu_;
  std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> shown_at_;
  std::set<std::string, std::less<>> shown_once_;
};

// The process-wide sink. The first install wins and lasts for the run; later ones are
// refused.
bool install(std::shared_ptr<ToastSink> sink);
std::shared_ptr<ToastSink> installed();
// Gives the sink up when it is the installed one, so the next window the process opens
// (a test process opens many) installs its own.
void release(const std::shared_ptr<ToastSink>& sink);

// While set (a demo, a bulk change), confirmations of single edits are not raised: their
// callers read this before they push.
void set_suppressed(bool suppressed);
bool suppressed();

// The operations on the installed sink; each does nothing while none is installed.
void push(ToastKind kind, std::string_view title, std::optional<std::string_view> body = std::nullopt,
          ToastAction action = ToastAction::None);
void push_throttled(std::string_view key, uint64_t min_seconds, ToastKind kind, std::string_view title,
                    std::optional<std::string_view> body);
void push_until_dismissed(ToastKind kind, std::string_view title, std::string_view body);
void push_until_dismissed_about(std::string_view subject, ToastKind kind, std::string_view title,
                                std::string_view body);
void push_undoable(std::string_view title, std::optional<std::string_view> body, UndoAction undo,
                   std::string_view subject = {});
void push_about(std::string_view subject, ToastKind kind, std::string_view title,
                std::optional<std::string_view> body);
void withdraw(std::string_view subject);
bool push_once(std::string_view key, ToastKind kind, std::string_view title,
               std::optional<std::string_view> body);
bool rearm(std::string_view key);
void info(std::string_view title, std::optional<std::string_view> body = std::nullopt);
void warn(std::string_view title, std::optional<std::string_view> body = std::nullopt);
void accounts_synced(std::optional<std::string_view> body);
// A failed tag change: a warning line each time, one shared throttled toast per 10 s. A
// refusal the person can mend (`reason`, "a tag named 'Theme 1' already exists") leads the
// toast's body.
void report_tag_change_failure(std::string_view title, std::string_view operation,
                               std::string_view error_text,
                               std::optional<std::string_view> reason = std::nullopt);
// The same through a sink of the caller's.
void report_tag_change_failure(ToastSink& sink, std::string_view title, std::string_view operation,
                               std::string_view error_text,
                               std::optional<std::string_view> reason = std::nullopt);

// Being offline is one episode with at most one notice, whoever notices first (the
// background sync losing the network, a chart load or a refresh the person asked for);
// background fetches that fail raise none of their own, the status bar says it.
inline constexpr std::string_view kOfflineKey = "offline";
inline constexpr std::string_view kBackOnlineKey = "back-online";
// "Vek is offline; showing prices stored up to Jun 30" (the year added when it is not
// `today`'s); "Vek is offline; showing stored prices" without a stored date.
std::string offline_title(std::optional<core::Date> stored_up_to, core::Date today);
// The episode's one notice, on the installed sink; true when shown now.
bool report_offline(std::optional<core::Date> stored_up_to, core::Date today);
// The episode goes on without a notice (the status bar says it).
void note_offline();
// The episode ends: "Back online" once, when the episode was noticed (`said` true: the
// status bar said so) or its notice shown.
void report_online(bool said);

}  // namespace vek::app::toast
