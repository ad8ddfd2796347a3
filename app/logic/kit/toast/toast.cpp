/*
 * Takes toasts from any part of the program, shortens their texts and holds them until the window
 * collects them. The ToastSink methods build a Toast, and enqueue stores it under the queue lock
 * and wakes the window, which then calls take_withdrawn and take. Throttling and once-only keys
 * have a lock of their own and are checked before a toast is built. The free functions forward to
 * the one installed sink and show nothing when there is none. The offline and online reports use a
 * pair of once-only keys, each rearmed by the opposite event.
 */
#include "app/logic/kit/toast/toast.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/unicode.h"
#include "data/held_folder.h"
#include "log/log.h"

namespace vek::app::toast {
namespace {

constexpr std::string_view kLogTarget = "vek";

// Decodes the UTF-8 sequence at `i`; malformed bytes count as one character each.
char32_t decode_at(std::string_view s, size_t i, size_t& len) {
  const auto b = static_cast<unsigned char>(s[i]);
  // Tests the range before reading, so a sequence cut off at the end of the text is not read past
  // it.
  auto cont = [&](size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  if (b < 0x80) {
    len = 1;
    return b;
  }
  // The lead byte gives the length and its low bits come first: C3 A9 gives 3 << 6 | 29 hex, which
  // is E9, the letter é.
  if ((b & 0xE0) == 0xC0 && cont(1)) {
    len = 2;
    return ((b & 0x1F) << 6) | (s[i + 1] & 0x3F);
  }
  if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    len = 3;
    return ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
  }
  if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    len = 4;
    return ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
  }
  // A stray or incomplete sequence advances by one byte, so callers' loops always move on and pick
  // up again at the next valid character.
  len = 1;
  return 0xFFFD;
}

// The Unicode White_Space property.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// A warning or an error says why in full; a passing note stays short.
std::optional<std::string> clip_body(ToastKind kind, std::optional<std::string_view> body) {
  if (!body) return std::nullopt;
  // Chosen by kind alone: warnings and errors get the longer limit.
  const bool reason = kind == ToastKind::Warning || kind == ToastKind::Error;
  return clip_text(*body, reason ? kLongBodyChars : kBodyChars);
}

constexpr std::chrono::milliseconds kReadingBase{4000};
constexpr std::chrono::milliseconds kReadingPerChar{60};

// Counts characters rather than bytes, so accented or non-Latin text does not earn a longer
// display time than its length calls for.
size_t chars_of(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size();) {
    size_t len = 1;
    (void)decode_at(text, i, len);
    i += len;
    ++n;
  }
  return n;
}

// Guards g_sink, which install, release and installed may touch from different threads.
std::mutex g_install_mu;
std::shared_ptr<ToastSink> g_sink;

}  // namespace

// Trims the text, joins each run of white space into one space, and cuts at `max_chars`
// characters, at a word's end where it can. With a limit of 12, "alpha beta gamma" is first cut to
// "alpha beta g" and then back to "alpha beta…". The ellipsis comes on top of the limit.
std::string clip_text(std::string_view raw, size_t max_chars) {
  // A path a pusher made through the held data folder names the folder's place instead.
  const std::string as_shown = data::held_folder::text_as_shown(raw);
  const std::string_view text = as_shown;
  std::string joined;
  size_t chars = 0;
  size_t limit_bytes = std::string::npos;  // byte length of the first max_chars characters
  bool pending_space = false;
  for (size_t i = 0; i < text.size();) {
    size_t len = 1;
    const char32_t c = decode_at(text, i, len);
    if (is_space(c)) {
      // Remembered rather than written: a space goes in only when another word follows, so leading
      // and trailing white space leaves nothing.
      pending_space = !joined.empty();
    } else {
      if (pending_space) {
        // The space itself may be the first character beyond the limit, so the cut can fall here
        // as well as before a letter.
        if (chars == max_chars) limit_bytes = joined.size();
        joined.push_back(' ');
        ++chars;
        pending_space = false;
      }
      if (chars == max_chars) limit_bytes = joined.size();
      joined.append(text.substr(i, len));
      ++chars;
    }
    i += len;
  }
  // Past this point the limit was crossed, so limit_bytes has been set, and it lies on a character
  // boundary.
  if (chars <= max_chars) return joined;
  std::string prefix = joined.substr(0, limit_bytes);
  const size_t space = prefix.rfind(' ');
  // Goes back to a word's end only in the second half. With a limit of 12, "to extraordinarily"
  // stays "to extraordi…" instead of shrinking to "to…".
  if (space != std::string::npos && space > max_chars / 2) prefix.resize(space);
  prefix += "\u2026";
  return prefix;
}

std::string_view action_label(ToastAction action) {
  switch (action) {
    case ToastAction::OpenUpdate: return "Open update";
    case ToastAction::OpenReview: return "Open review";
    case ToastAction::Undo: return "Undo";
    case ToastAction::None: break;
  }
  // An empty label stands for no action.
  return {};
}

std::chrono::milliseconds display_time(ToastKind kind) {
  using std::chrono::seconds;
  switch (kind) {
    case ToastKind::Info:
    case ToastKind::Success: return seconds(5);
    case ToastKind::Warning: return seconds(8);
    case ToastKind::Error: return seconds(10);
  }
  return seconds(5);
}

// The longer of the toast's own time and its reading time. A warning of 120 characters in all
// needs 4000 + 60 × 120 = 11200 ms, more than its 8 s; an info toast of 10 characters needs 4600
// ms and so gets its 5 s. An undo toast uses kUndoDisplayTime in place of its kind's time.
std::chrono::milliseconds display_time(const Toast& toast) {
  const std::chrono::milliseconds own =
      toast.action == ToastAction::Undo ? kUndoDisplayTime : display_time(toast.kind);
  const size_t chars = chars_of(toast.title) + (toast.body ? chars_of(*toast.body) : 0);
  return std::max(own, kReadingBase + kReadingPerChar * static_cast<int64_t>(chars));
}

// A missing clock is replaced by the system clock, so clock_ is used without a test; the waker may
// stay null and is tested before each wake.
ToastSink::ToastSink(std::shared_ptr<platform::UiWaker> waker, std::shared_ptr<const data::Clock> clock)
    : waker_(std::move(waker)), clock_(clock ? std::move(clock) : data::SystemClock::shared()) {}

void ToastSink::push(ToastKind kind, std::string_view title, std::optional<std::string_view> body,
                     ToastAction action) {
  // Ids are unique across threads, but they are drawn before the queue lock is taken, so queue
  // order, not id order, tells which toast is newer.
  enqueue(Toast{clip_text(title, kTitleChars), clip_body(kind, body), next_id_.fetch_add(1), action, kind,
                false});
}

void ToastSink::push_about(std::string_view subject, ToastKind kind, std::string_view title,
                           std::optional<std::string_view> body) {
  Toast toast{clip_text(title, kTitleChars),
              clip_body(kind, body),
              next_id_.fetch_add(1),
              ToastAction::None,
              kind,
              false};
  toast.subject = std::string(subject);
  enqueue(std::move(toast));
}

void ToastSink::push_undoable(std::string_view title, std::optional<std::string_view> body, UndoAction undo,
                              std::string_view subject) {
  // Decided before `undo` is moved into the toast. With nothing to run, it becomes a plain success
  // toast without an action.
  const ToastAction action = undo && *undo ? ToastAction::Undo : ToastAction::None;
  Toast toast{clip_text(title, kTitleChars),
              clip_body(ToastKind::Success, body),
              next_id_.fetch_add(1),
              action,
              ToastKind::Success,
              false,
              std::move(undo)};
  toast.subject = std::string(subject);
  enqueue(std::move(toast));
}

void ToastSink::enqueue(Toast toast) {
  // Toasts without a subject are matched by their clipped title, so a passing toast pushed again
  // with the same title replaces the earlier one instead of piling up.
  if (toast.subject.empty()) toast.subject = toast.title;
  {
    std::lock_guard lock(queue_mu_);
    queue_.push_back(std::move(toast));
  }
  // Woken after the lock is let go, so the window never waits on a pusher.
  if (waker_) waker_->wake();
}

// Erases what is still queued and records the subject for toasts already shown, both under one
// lock. A toast found in the queue after its subject was withdrawn was therefore pushed later and
// may show.
void ToastSink::withdraw(std::string_view subject) {
  {
    std::lock_guard lock(queue_mu_);
    std::erase_if(queue_, [&](const Toast& t) {
      return (!t.until_dismissed || t.ends_with_subject) && t.subject == subject;
    });
    withdrawn_.emplace_back(subject);
  }
  if (waker_) waker_->wake();
}

std::vector<std::string> ToastSink::take_withdrawn() {
  std::lock_guard lock(queue_mu_);
  // Swaps in an empty list, so each withdrawal is handed over once.
  return std::exchange(withdrawn_, {});
}

void ToastSink::push_until_dismissed(ToastKind kind, std::string_view title, std::string_view body) {
  // The body gets the long limit whatever the kind, as there is no timer to read against.
  enqueue(Toast{clip_text(title, kTitleChars), clip_text(body, kLongBodyChars), next_id_.fetch_add(1),
                ToastAction::None, kind, true});
}

void ToastSink::push_until_dismissed_about(std::string_view subject, ToastKind kind, std::string_view title,
                                           std::string_view body) {
  Toast toast{clip_text(title, kTitleChars),
              clip_text(body, kLongBodyChars),
              next_id_.fetch_add(1),
              ToastAction::None,
              kind,
              true};
  // Lets a withdrawal or a newer toast about the subject end this one, although no timer does.
  toast.ends_with_subject = true;
  toast.subject = std::string(subject);
  enqueue(std::move(toast));
}

// The first push for a key goes through; later ones are dropped until `min_seconds` have passed
// since the last that did. A dropped push does not move the recorded time, so steady repeats
// cannot silence a key for good.
void ToastSink::push_throttled(std::string_view key, uint64_t min_seconds, ToastKind kind,
                               std::string_view title, std::optional<std::string_view> body) {
  const auto now = clock_->now();
  {
    std::lock_guard lock(throttle_mu_);
    auto it = shown_at_.find(key);
    if (it != shown_at_.end()) {
      if (now < it->second) return;  // recorded in the future: the age cannot be told
      // Whole seconds, rounded down: with a minimum of 10, a push after 9.9 s counts as 9 and is
      // dropped.
      const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - it->second).count();
      if (static_cast<uint64_t>(elapsed) < min_seconds) return;
      it->second = now;
    } else {
      shown_at_.emplace(std::string(key), now);
    }
  }
  // Pushed after the throttle lock is released, so it is not held together with the queue lock.
  push(kind, title, body, ToastAction::None);
}

bool ToastSink::push_once(std::string_view key, ToastKind kind, std::string_view title,
                          std::optional<std::string_view> body) {
  {
    std::lock_guard lock(throttle_mu_);
    // The test and the record are one step under the lock, so of two threads using the same key
    // only one shows its toast.
    if (!shown_once_.emplace(key).second) return false;
  }
  push(kind, title, body, ToastAction::None);
  return true;
}

// Forgets the key so that push_once works again; the result tells whether the key had been used,
// which report_online relies on.
bool ToastSink::rearm(std::string_view key) {
  std::lock_guard lock(throttle_mu_);
  auto it = shown_once_.find(key);
  if (it == shown_once_.end()) return false;
  shown_once_.erase(it);
  return true;
}

std::vector<Toast> ToastSink::take() {
  std::lock_guard lock(queue_mu_);
  // The window takes the whole queue in one go and handles it without holding the lock.
  return std::exchange(queue_, {});
}

bool install(std::shared_ptr<ToastSink> sink) {
  std::lock_guard lock(g_install_mu);
  // The first sink stays: a second or a null one is refused, and release has to come before
  // another install.
  if (g_sink || !sink) return false;
  g_sink = std::move(sink);
  return true;
}

void release(const std::shared_ptr<ToastSink>& sink) {
  std::lock_guard lock(g_install_mu);
  // Only the installed sink can be released, so a late release of an older one does not remove its
  // successor.
  if (sink && g_sink == sink) g_sink.reset();
}

// Returns a shared owner, so a sink released on another thread lives until the caller's push is
// done.
std::shared_ptr<ToastSink> installed() {
  std::lock_guard lock(g_install_mu);
  return g_sink;
}

namespace {
std::atomic<bool> g_suppressed{false};
}  // namespace

// Relaxed order is enough for a lone flag: reads and writes are atomic, but they order no other
// memory.
void set_suppressed(bool suppressed) { g_suppressed.store(suppressed, std::memory_order_relaxed); }
bool suppressed() { return g_suppressed.load(std::memory_order_relaxed); }

void push(ToastKind kind, std::string_view title, std::optional<std::string_view> body, ToastAction action) {
  if (auto sink = installed()) sink->push(kind, title, body, action);
}

void push_throttled(std::string_view key, uint64_t min_seconds, ToastKind kind, std::string_view title,
                    std::optional<std::string_view> body) {
  if (auto sink = installed()) sink->push_throttled(key, min_seconds, kind, title, body);
}

void push_until_dismissed(ToastKind kind, std::string_view title, std::string_view body) {
  if (auto sink = installed()) sink->push_until_dismissed(kind, title, body);
}

void push_until_dismissed_about(std::string_view subject, ToastKind kind, std::string_view title,
                                std::string_view body) {
  if (auto sink = installed()) sink->push_until_dismissed_about(subject, kind, title, body);
}

void push_undoable(std::string_view title, std::optional<std::string_view> body, UndoAction undo,
                   std::string_view subject) {
  if (auto sink = installed()) sink->push_undoable(title, body, std::move(undo), subject);
}

void push_about(std::string_view subject, ToastKind kind, std::string_view title,
                std::optional<std::string_view> body) {
  if (auto sink = installed()) sink->push_about(subject, kind, title, body);
}

void withdraw(std::string_view subject) {
  if (auto sink = installed()) sink->withdraw(subject);
}

bool push_once(std::string_view key, ToastKind kind, std::string_view title,
               std::optional<std::string_view> body) {
  auto sink = installed();
  // False both when the key was used before and when no sink is installed; in the second case the
  // key is not used up.
  return sink && sink->push_once(key, kind, title, body);
}

bool rearm(std::string_view key) {
  auto sink = installed();
  return sink && sink->rearm(key);
}

void info(std::string_view title, std::optional<std::string_view> body) {
  push(ToastKind::Info, title, body);
}

void warn(std::string_view title, std::optional<std::string_view> body) {
  push(ToastKind::Warning, title, body);
}

void accounts_synced(std::optional<std::string_view> body) {
  push(ToastKind::Success, "Accounts synced", body);
}

void report_tag_change_failure(std::string_view title, std::string_view operation,
                               std::string_view error_text, std::optional<std::string_view> reason) {
  // The overload below writes the log line itself, so a failure is logged once on either path.
  if (auto sink = installed())
    report_tag_change_failure(*sink, title, operation, error_text, reason);
  else
    log::warn(kLogTarget, "tag " + std::string(operation) + " failed: " + std::string(error_text));
}

void report_tag_change_failure(ToastSink& sink, std::string_view title, std::string_view operation,
                               std::string_view error_text, std::optional<std::string_view> reason) {
  // Logged before the throttle, so failures whose toast is dropped still leave a line; the raw
  // error text goes only here, not into the toast.
  log::warn(kLogTarget, "tag " + std::string(operation) + " failed: " + std::string(error_text));
  constexpr std::string_view kNotSaved = "The change wasn't saved.";
  std::string body(kNotSaved);
  // A reason such as "the tag is in use" goes in front as a sentence: "The tag is in use. The
  // change wasn't saved."
  if (reason) {
    std::string first = core::unicode::capitalize_first(*reason);
    if (!first.ends_with('.')) first += '.';
    body = first + " " + body;
  }
  // One key serves all tag operations, so a burst of different failures raises one toast in 10
  // seconds.
  sink.push_throttled("tag-mutation", 10, ToastKind::Error, title, body);
}

std::string offline_title(std::optional<core::Date> stored_up_to, core::Date today) {
  // A missing or invalid date gives the title without one, as there is no day to name.
  if (!stored_up_to || !stored_up_to->ok()) return "Vek is offline; showing stored prices";
  return "Vek is offline; showing prices stored up to " + (core::same_year(*stored_up_to, today)
                                                               ? core::calendar_day_text(*stored_up_to)
                                                               : core::calendar_date_text(*stored_up_to));
}

bool report_offline(std::optional<core::Date> stored_up_to, core::Date today) {
  auto sink = installed();
  if (!sink) return false;
  // Rearmed even when the warning below was already shown, so the end of this outage can be
  // announced.
  sink->rearm(kBackOnlineKey);
  return sink->push_once(kOfflineKey, ToastKind::Warning, offline_title(stored_up_to, today),
                         "Retrying automatically. The activity log has the details.");
}

// Marks an outage without a warning; a later report_online speaks up only if its caller passes
// `said` or the offline toast was shown.
void note_offline() {
  if (auto sink = installed()) sink->rearm(kBackOnlineKey);
}

void report_online(bool said) {
  auto sink = installed();
  if (!sink) return;
  // True only when the offline toast was shown since the last recovery; clearing its key also lets
  // the next outage warn again.
  const bool shown = sink->rearm(kOfflineKey);
  // A brief outage nobody was told about ends silently. Repeated calls stay quiet too, until
  // report_offline or note_offline rearms the key.
  if (shown || said) sink->push_once(kBackOnlineKey, ToastKind::Success, "Back online", std::nullopt);
}

}  // namespace vek::app::toast
