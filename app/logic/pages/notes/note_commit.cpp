/*
 * Builds a note from the editor's signals, hands it to on_save and follows that save to its
 * outcome. save_from_editor records the save in the shared SaveWait; watch_save_outcomes matches
 * results against that record and, on a failure, marks the editor dirty again and schedules a
 * retry. When outcomes are watched, "Saved" is shown once a delay has passed and the note is
 * stored, in whichever order the two happen. The two hooks at the end differ in how a refused
 * title or date is treated.
 */
#include "app/logic/pages/notes/note_commit.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <utility>

#include "app/logic/kit/notes/note_text.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/notes/note_dates.h"
#include "app/logic/services/jobs/failed_note_saves.h"
#include "core/name_rule.h"
#include "core/note_file.h"
#include "core/records.h"
#include "core/unicode.h"

namespace vek::app::notes {

namespace {
constexpr std::string_view kUntitled = "Untitled";

// Cuts by Unicode scalars, not bytes, so a multi-byte character is not split.
std::string first_chars(std::string_view text) {
  return std::string(core::unicode::take_scalars(text, core::UserEvent::kMaxTitleChars));
}

template <class T>
T read_or(const reactive::Signal<T>& signal, T fallback) {
  auto v = signal.try_get();
  return v ? std::move(*v) : std::move(fallback);
}

std::atomic<std::chrono::milliseconds>& pinned_autosave() {
  static std::atomic<std::chrono::milliseconds> wait{kAutosaveDelay};
  return wait;
}
std::atomic<std::chrono::milliseconds>& pinned_retry() {
  static std::atomic<std::chrono::milliseconds> wait{kSaveRetryDelay};
  return wait;
}

// Date refusals are told apart by their text alone, so the messages from parse_date_range must
// equal these constants.
bool is_date_message(std::string_view message) {
  return message == kDateMessage || message == kEndDateMessage || message == kEndBeforeStartMessage;
}

std::optional<std::string> color_key(std::optional<uint8_t> index) {
  const auto all = core::TagColor::all();
  if (!index || *index >= all.size()) return std::nullopt;
  return std::string(all[*index].key());
}
}  // namespace

SaveWaits save_waits() { return {pinned_autosave().load(), pinned_retry().load()}; }

void pin_save_waits(SaveWaits waits) {
  pinned_autosave().store(waits.autosave);
  pinned_retry().store(waits.retry);
}

std::chrono::milliseconds retry_wait(std::chrono::milliseconds first, uint32_t misses) {
  return jobs::doubled_wait(first, misses, kLongestSaveRetry);
}

// A title of spaces with a body of an empty line, "  milk" and "eggs" gives "milk": blank lines
// are passed over and the search ends at the first written one.
std::string title_to_store(std::string_view title, std::string_view body) {
  const std::string_view typed = core::unicode::trim(title);
  if (!typed.empty()) return first_chars(typed);
  std::string_view rest = body;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = core::unicode::trim(line);
    if (line.empty()) continue;
    // Only the first written line names the note, even when it strips to nothing.
    const std::string plain = strip_inline_markup(line);
    return plain.empty() ? std::string(kUntitled) : first_chars(plain);
  }
  return std::string(kUntitled);
}

// Tries the typed title, then one taken from the body, then the fixed word; the empty title passed
// on makes title_to_store go straight to the body.
std::string accepted_title(std::string_view title, std::string_view body) {
  if (auto cleaned = core::name_rule::clean(title, core::UserEvent::kMaxTitleChars)) return *cleaned;
  if (auto from_body = core::name_rule::clean(title_to_store("", body), core::UserEvent::kMaxTitleChars))
    return *from_body;
  return std::string(kUntitled);
}

std::string saved_as_title(std::string_view title) {
  return "Note saved as \u201c" + std::string(title) + "\u201d";
}

void stamp_message(const reactive::Signal<status::SaveStatus>& status, std::string text,
                   const data::Clock& clock) {
  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall());
  status.try_set({status::SaveStatus::Phase::Saved, std::move(text), now});
}

void save_from_editor(const NoteSaveContext& ctx, bool force, SaveCause cause) {
  if (!force && !read_or(ctx.dirty, false)) return;
  // While `outside` holds this very note nothing is saved, and dirty stays set so the text still
  // counts as unsaved.
  if (ctx.outside) {
    const auto open = ctx.outside->try_get().value_or(std::nullopt);
    if (open && open->id == ctx.note_id) return;
  }
  const auto title = ctx.title.try_get();
  const auto body = ctx.body.try_get();
  if (!title || !body) return;  // the editor is going away
  // A new note left blank is not created. An existing one that has been emptied is still saved,
  // under "Untitled".
  const bool blank = core::unicode::trim(*title).empty() && core::unicode::trim(*body).empty();
  if (!ctx.existing && blank) {
    ctx.dirty.try_set(false);
    return;
  }

  NoteFields fields;
  fields.title = title_to_store(*title, *body);
  fields.body = *body;
  fields.date_text = read_or(ctx.date_text, std::string());
  fields.end_date_text = read_or(ctx.end_date_text, std::string());
  fields.has_end_date = read_or(ctx.has_end_date, false);
  fields.color = color_key(read_or(ctx.color, std::optional<uint8_t>()));
  fields.links = read_or(ctx.links, std::vector<core::NoteLinkTarget>());
  fields.attachments = read_or(ctx.attachments, std::vector<core::NoteAttachment>());
  fields.id = ctx.note_id;

  const std::shared_ptr<const data::Clock> clock = ctx.clock ? ctx.clock : data::SystemClock::shared();
  // One reading serves both the date and the timestamp, so they cannot fall on different sides of
  // midnight.
  const auto wall = clock->wall();
  const core::Date today = data::local_calendar_date(wall);
  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(wall);
  auto built = parse_date_range(fields, ctx.stored, today, now);
  // Title first, then dates, with a new parse after each repair, because a parse reports one error
  // and a date fault may show only once the title is accepted. A refusal of another kind goes on
  // to the error below.
  if (!built && cause == SaveCause::Leaving) {
    // The editor goes and its text with it unless it is stored: what was refused gives way,
    // and the person is told under which title and why.
    std::vector<std::string> why;
    if (auto named = core::name_rule::check(fields.title, "note title", core::UserEvent::kMaxTitleChars);
        !named) {
      fields.title = accepted_title(fields.title, fields.body);
      why.push_back(named.error().fmt());
      built = parse_date_range(fields, ctx.stored, today, now);
    }
    if (!built && is_date_message(built.error().fmt())) {
      why.push_back(built.error().fmt() + "; its dates are kept as they were");
      fields.date_text = ctx.stored ? core::format_date(ctx.stored->event_date) : std::string("today");
      fields.has_end_date = ctx.stored && ctx.stored->end_date;
      fields.end_date_text = fields.has_end_date ? core::format_date(*ctx.stored->end_date) : std::string();
      built = parse_date_range(fields, ctx.stored, today, now);
    }
    if (built && !why.empty()) {
      std::string body;
      for (const std::string& w : why) body += (body.empty() ? "" : "; ") + w;
      toast::push(toast::ToastKind::Warning, saved_as_title(built->title), body);
    }
  }
  // dirty is left set here, so the refused text is tried again by the next save.
  if (!built) {
    ctx.error.try_set(built.error().fmt());
    return;
  }
  ctx.error.try_set(std::nullopt);
  // Cleared before the note is stored; watch_save_outcomes sets it again if storing fails.
  ctx.dirty.try_set(false);
  if (ctx.save_status && ctx.save_status->is_alive()) {
    std::string label = core::note_file::file_name_for_title(built->title) + ".md";
    // "Not saved" stays until a save is stored.
    if (ctx.save_status->get_untracked().phase != status::SaveStatus::Phase::NotSaved)
      ctx.save_status->set({status::SaveStatus::Phase::Saving, {}, std::nullopt});
    if (ctx.save_outcomes) {
      // `seen` survives the reset so old outcomes are not handled twice, and the miss count
      // survives for the same note so the retry wait goes on from it.
      const uint64_t seen = ctx.wait->seen;
      const uint32_t misses = ctx.wait->id == ctx.note_id ? ctx.wait->misses : 0;
      *ctx.wait = SaveWait();
      ctx.wait->id = ctx.note_id;
      ctx.wait->updated_at = built->updated_at;
      ctx.wait->label = label;
      ctx.wait->seen = seen;
      ctx.wait->misses = misses;
    }
    if (ctx.scheduler) {
      // Never cancelled: each save ends with its own "Saved", once it is stored.
      ctx.scheduler->schedule_once(
          kSavedDelay, [status = *ctx.save_status, label = std::move(label), clock,
                        wait = ctx.save_outcomes ? ctx.wait : nullptr, stamp = built->updated_at] {
            // The delay may end before the outcome arrives; delay_over then leaves the message to
            // watch_save_outcomes. updated_at tells this save from a later one, which has its own
            // timer.
            if (wait) {
              if (wait->updated_at != stamp) return;  // a later save took over
              wait->delay_over = true;
              if (!wait->stored) return;
            }
            stamp_message(status, label, *clock);
          });
    }
  }
  // Comes last because it moves the note away, and because an outcome delivered during the call
  // must find SaveWait already filled in.
  if (ctx.on_save) ctx.on_save(std::move(*built));
}

void watch_save_outcomes(std::shared_ptr<const NoteSaveContext> ctx) {
  if (!ctx || !ctx->save_outcomes) return;
  // Outcomes delivered before this editor was built count too: the first save of a new note
  // rebuilds its editor, and its outcome may come in between.
  reactive::create_effect([ctx] {
    const auto outcomes = ctx->save_outcomes->try_get();
    if (!outcomes) return;
    // Untracked, so signals read inside do not make the effect run again; the list of outcomes is
    // its one trigger.
    reactive::untrack([&] {
      SaveWait& wait = *ctx->wait;
      for (const state::NoteSaveOutcome& o : *outcomes) {
        // The list may still hold outcomes already handled: with seen at 4, sequences 3, 4, 5
        // leave just 5. Outcomes of other notes move seen forward as well.
        if (o.sequence <= wait.seen) continue;
        wait.seen = o.sequence;
        if (o.id != ctx->note_id || wait.id != ctx->note_id || o.updated_at != wait.updated_at) continue;
        if (o.error) {
          wait.stored = false;
          ++wait.misses;
          if (ctx->save_status)
            ctx->save_status->try_set({status::SaveStatus::Phase::NotSaved, *o.error, std::nullopt});
          // The retry is an unforced save, which does nothing unless dirty is set. It sends the
          // text as it is by then, and lapses if another save has cleared dirty in the meantime.
          ctx->dirty.try_set(true);
          if (ctx->scheduler)
            ctx->scheduler->schedule_once(retry_wait(save_waits().retry, wait.misses),
                                          [weak = std::weak_ptr<const NoteSaveContext>(ctx)] {
                                            if (auto c = weak.lock()) save_from_editor(*c, false);
                                          });
          continue;
        }
        wait.stored = true;
        wait.misses = 0;
        if (wait.delay_over && ctx->save_status) {
          const std::shared_ptr<const data::Clock> clock =
              ctx->clock ? ctx->clock : data::SystemClock::shared();
          stamp_message(*ctx->save_status, wait.label, *clock);
        }
      }
    });
  });
}

std::function<void()> autosave_hook(std::shared_ptr<const NoteSaveContext> ctx, bool enabled) {
  return [ctx = std::move(ctx), enabled] {
    if (enabled && ctx) save_from_editor(*ctx, false);
  };
}

// Leaving lets a refused title or date give way to an accepted one, where autosave would just
// report the error.
std::function<void()> leaving_hook(std::shared_ptr<const NoteSaveContext> ctx, bool enabled) {
  return [ctx = std::move(ctx), enabled] {
    if (enabled && ctx) save_from_editor(*ctx, false, SaveCause::Leaving);
  };
}

// Both a null pointer and an empty function count as no saver. True means the note was handed
// over, not that it is stored.
bool hand_over_note(const NoteSaver& saver, const core::UserEvent& note) {
  if (!saver || !*saver) {
    toast::push(toast::ToastKind::Error, kNoteNotSavedTitle, kNoDataDirBody);
    return false;
  }
  (*saver)(note);
  return true;
}

}  // namespace vek::app::notes
