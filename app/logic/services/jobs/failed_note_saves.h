#pragma once
// The note saves that failed (a locked database) and are tried again until a copy of the
// note is stored or the person throws the text away, whichever note is open; at the quit
// a last try, then the text is kept beside the note's file and the next start says where.
// No save writes over the note's file when another program edited it meanwhile.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/note.h"
#include "data/clock.h"

namespace vek::app::jobs {

struct JobEnv;

// Why a save did not save: the note's file was edited outside since the application last
// wrote or read it (or since the note's first failed save).
inline constexpr std::string_view kEditedOutsideError = "the file changed outside Vek";
// Why a save did not save yet: another program held the database; it is tried again.
inline constexpr std::string_view kHeldDatabaseError = "another program holds the database";
// What a failure of the note's file alone adds to its reason: the database holds the text.
inline constexpr std::string_view kFileOnlyFailure =
    "Your text is saved in Vek's database; only its file was not written.";

// An open editor that shows the failure tries again itself (with its newest text); a note
// none handed over again for this long is tried from here.
inline constexpr std::chrono::seconds kUnattendedRetryAfter{6};
// Each failure in a row doubles that wait, up to this.
inline constexpr std::chrono::seconds kLongestUnattendedRetry{60};
// The wait before the next try of a save after `misses` failures in a row (1 for the first):
// `first`, doubled at each further failure, never past `longest` (nor below `first`).
std::chrono::milliseconds doubled_wait(std::chrono::milliseconds first, uint32_t misses,
                                       std::chrono::milliseconds longest);
// How often the unattended failures are looked at.
inline constexpr std::chrono::seconds kUnattendedRetryTick{3};

class FailedNoteSaves {
 public:
  using TimePoint = data::Clock::TimePoint;

  // A copy handed to the save job: the note's newest from now on.
  void handed(const core::UserEvent& note, TimePoint now);
  // The save job's outcome for that copy; an older copy's is ignored. `recorded` is the
  // digest recorded for the note's file then; the first failure's is kept until a save is
  // stored, for the retries to tell an edit made outside meanwhile. True for the first
  // failure since the note was last stored (or never handed over): the one the person is
  // told of.
  bool failed(const core::UserEvent& note, TimePoint now, std::optional<std::string> recorded);
  // The copy kept aside for the note (kept_aside) once nothing of it waits any more.
  std::optional<std::string> stored(const core::UserEvent& note);
  // The note is gone or its text was given up for another: nothing of it is saved again.
  // Gives the copy kept aside for it, if any.
  std::optional<std::string> discard(const core::UserEventId& id);
  // Whether `note` is the newest copy handed over (or none was).
  bool newest(const core::UserEvent& note) const;
  // The text of the note's failed save was kept at `copy` (vault-relative) meanwhile.
  void kept_aside(const core::UserEventId& id, std::string copy);
  std::optional<std::string> kept_copy(const core::UserEventId& id) const;

  // The save of `note` stored its rows but not its file: a later copy with the same content
  // writes the file alone, with no new row or audit entry.
  void file_only_failed(const core::UserEvent& note);
  // The copy the database holds when the file alone is still to be written, if any.
  std::optional<core::UserEvent> rows_without_file(const core::UserEventId& id) const;

  // What the note's row may hold, as this window knows it: the copies an editor read before
  // its saves (`read`), and the copy last stored. A checked save over a row holding none of
  // them stores nothing: another program wrote it.
  void read_before_save(std::span<const core::UserEvent> read);
  void holds(const core::UserEvent& stored);
  std::vector<core::UserEvent> known(const core::UserEventId& id) const;
  // A save was refused for the note deleted elsewhere, and the person told: the next save of
  // it is theirs to bring it back ("Keep as a new note"), stored unchecked. Once.
  void told_gone(const core::UserEventId& id);
  bool take_gone(const core::UserEventId& id);

  // The newest copies that failed and were neither handed over nor tried for
  // kUnattendedRetryAfter; each counts as handed over now.
  std::vector<core::UserEvent> due(TimePoint now);
  // Every newest copy whose save failed.
  std::vector<core::UserEvent> failed_copies() const;
  // The file's digest from before the note's first failed save; none when no save of it
  // failed since the last one stored, or no file was recorded then.
  std::optional<std::string> digest_before_failure(const core::UserEventId& id) const;

 private:
  struct Entry {
    core::UserEvent note;
    bool failed = false;
    TimePoint last{};
    bool had_failure = false;
    std::optional<std::string> recorded;
    std::optional<std::string> copy;
    std::optional<core::UserEvent> rows_only;
    uint32_t misses = 0;  // failures of its newest copies in a row
  };
  mutable std::mutex mu_;
  std::map<std::string, Entry> by_id_;
  std::map<std::string, std::vector<core::UserEvent>> known_;
  std::set<std::string> gone_;
};

// The quit's turn: each note whose save still fails is tried once more (within the
// database's busy wait); a note that still is not stored, or whose file was edited outside
// meanwhile, has its text written beside its file, and the path kept for the next start.
// Then the vault's record of the files it wrote is saved.
void keep_failed_notes_at_quit(const JobEnv& env);

// Whether saving `note` would write over an edit made to its file outside: since its first
// failed save, else since the application last wrote or read the file (an edit the
// watcher has not seen yet).
bool file_edited_outside(const JobEnv& env, const core::UserEvent& note);

}  // namespace vek::app::jobs
