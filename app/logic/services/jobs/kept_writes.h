#pragma once
// Typed work another program's hold on the database kept from being stored: dated positions
// or an account's display name. Written to a small file in the data folder at the write's
// first hold (so a run killed meanwhile loses nothing), forgotten once the write is stored or
// its refusal is back in a form on screen, and kept when the quit has begun. The next start
// stores each entry, unless what it was typed over was changed since (then it is told, with
// what was typed, and not stored), and says so in a notice; a file it cannot read is moved
// aside whole and the notice says where.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "data/encrypt.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/repository.h"

namespace vek::app::jobs {

// Told: a change whose typed work is not kept (a tag edit, a saved view, a switch), only named
// so the next start says it was not stored.
enum class KeptKind : uint8_t { Positions, AccountDisplay, Told };

struct KeptWrite {
  KeptKind kind = KeptKind::Positions;
  core::AccountId account_id;
  // Positions: the rows, with the securities they name that were not stored yet.
  std::vector<data::repo::HoldingSnapshot> rows;
  std::vector<core::Security> securities;
  // Account display: the trimmed name and colour key, each none for no value.
  std::optional<std::string> display_name;
  std::optional<std::string> color;
  // What the store held for it as the write was asked (kept_over).
  std::string before;
  std::string told;  // Told: what was not stored ("Tag change not saved")
  friend bool operator==(const KeptWrite&, const KeptWrite&) = default;
};

// The file's text and back; an entry that does not read is left out of the writes and counted.
struct ReadKeptWrites {
  std::vector<KeptWrite> writes;
  size_t unread = 0;     // entries that do not read
  bool readable = true;  // false: the text as a whole does not read (damaged, a newer layout)
};
std::string kept_writes_text(const std::vector<KeptWrite>& writes);
ReadKeptWrites read_kept_writes_text(std::string_view text);

// Seals and opens the file: the run's key when it has one (the file then never holds the
// typed figures in the clear), else none (plain, owner-only, as the database is then).
struct KeptSealing {
  std::function<std::optional<std::vector<uint8_t>>(std::string_view)> seal;
  std::function<std::optional<std::string>(std::span<const uint8_t>)> open;
};

// An age file to the run's key.
KeptSealing sealed_with(std::shared_ptr<const data::at_rest::AtRestKey> key);

inline constexpr std::string_view kKeptWritesFile = "kept-writes";

// A file an earlier run left that this run could not read (in whole or in part), moved where
// no later write goes over it.
struct SetAsideKeptWrites {
  std::filesystem::path file;  // where it is now
  std::string why;             // why none of it read ("this run's key does not open it")
  size_t unread = 0;           // else its entries that do not read
  std::string move_error;      // set when it could not be moved, and stays where it was
  friend bool operator==(const SetAsideKeptWrites&, const SetAsideKeptWrites&) = default;
};

class KeptWrites {
 public:
  // What an earlier run left at `folder`/kept-writes is read at the first use, not here:
  // opening it with a passphrase is a scrypt, and the start reads it on a worker.
  KeptWrites(std::filesystem::path folder, KeptSealing sealing = {});

  // Kept from now until forgotten; its number.
  uint64_t keep(KeptWrite write);
  void forget(uint64_t id);
  // The write's refusal: kept once the quit has begun (nobody sees the form then), else
  // forgotten (the form on screen holds the typed work).
  void refused(uint64_t id);
  // A write the quit could not store and that keeps nothing itself: named for the next start.
  void lost_at_quit(std::string what);
  void quit_begins();
  bool quit_begun() const;

  // What an earlier run left, until settle_left_over drops it from the file; `again` stays in
  // it for the start after.
  std::vector<KeptWrite> left_over() const;
  void settle_left_over(std::vector<KeptWrite> again = {});
  // The file an earlier run left when it did not read, once (the start tells it); none when
  // it read or there was none.
  std::optional<SetAsideKeptWrites> take_set_aside();

  std::filesystem::path path() const { return path_; }

 private:
  void read_locked() const;
  void write_locked();

  std::filesystem::path path_;
  KeptSealing sealing_;
  mutable std::mutex mu_;
  mutable bool read_ = false;
  // The file there did not read and could not be moved: never written over.
  mutable bool stuck_ = false;
  mutable std::optional<SetAsideKeptWrites> set_aside_;
  mutable std::vector<KeptWrite> left_;
  std::map<uint64_t, KeptWrite> mine_;
  uint64_t next_ = 1;
  bool quitting_ = false;
};
using KeptWritesHandle = std::shared_ptr<KeptWrites>;

// What the store holds for the entry's account now, in the form `before` is kept in: the
// account's dated positions, or its display name and colour.
data::repo::RepoResult<std::string> kept_over(const data::SqliteRepository& repo, KeptKind kind,
                                              const core::AccountId& account);

// What the next start made of one entry.
enum class KeptOutcome : uint8_t { Stored, AlreadyStored, ChangedSince, Failed, Lost };
struct AppliedKeptWrite {
  KeptWrite write;
  KeptOutcome outcome = KeptOutcome::Failed;
  std::string error;   // Failed: why
  bool again = false;  // Failed on the database (another program's hold): tried at the next start
};
// Stores each entry whose account still holds what it was typed over; an entry already stored
// (a run killed after storing it) is not stored twice.
std::vector<AppliedKeptWrite> apply_kept_writes(const data::SqliteRepository& repo,
                                                const std::vector<KeptWrite>& writes);

inline constexpr std::string_view kKeptWritesTitle = "Typed work kept when Vek last quit";
// One sentence per entry, with what was typed where it was not stored; `names` gives an
// account's shown name (its id when it has none).
std::string kept_writes_notice(const std::vector<AppliedKeptWrite>& applied,
                               const std::function<std::string(const core::AccountId&)>& names);
// What was not read of the file and where it is now.
std::string set_aside_notice(const SetAsideKeptWrites& aside);

}  // namespace vek::app::jobs
