#include "data/search/index.h"

#include <xapian.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "core/unicode.h"
#include "data/held_folder.h"
#include "data/search/document.h"
#include "data/search/log_target.h"
#include "data/search/query.h"
#include "log/log.h"

namespace vek::data::search {

struct Index::Impl {
  // A committed state as searches read it. An engine reader serves one thread at a time,
  // so searches of one snapshot take turns; a reload swaps in a new snapshot and never
  // waits for the searches of the old one.
  struct Snapshot {
    std::mutex mu;
    Xapian::Database db;
  };

  // The engine reuses the blocks of revision N once N+1 is committed, and a reader still
  // on N may then read blocks being rewritten. So every search counts itself in the
  // epoch it starts in, and a commit, before the writer may write again, opens a new
  // epoch and waits for the searches of the old one. Searches never wait for this.
  struct ReadEpochs {
    std::mutex mu;
    std::condition_variable drained;
    uint64_t epoch = 0;
    size_t active[2] = {0, 0};  // by epoch parity: only the current and the previous run
  };

  std::filesystem::path folder;
  ReaderMode mode = ReaderMode::Shared;
  std::mutex watch_mu;  // the commit watchers; never held while one runs
  std::vector<std::weak_ptr<std::function<void()>>> watchers;
  mutable ReadEpochs epochs;
  std::mutex writer_mu;  // the writer lock: every change, commit and reader reload
  Xapian::WritableDatabase writer;
  bool engine_open = false;  // false: the folder could not be opened yet; writes are lost
  // The repository's writes since a refill began, by document key (none: a delete), so
  // its commit can write them again over documents it read before they landed. Under the
  // writer lock.
  std::optional<std::map<std::string, std::optional<document::Fields>>> journal;
  std::mutex refill_mu;            // one refill at a time, from its read of the database to its commit
  mutable std::mutex snapshot_mu;  // guards the pointer only
  std::shared_ptr<Snapshot> snapshot;

  // Whether a change the database holds is missing from the index. Written under the
  // writer lock; read by the commit loop from any thread.
  mutable std::mutex status_mu;
  std::optional<DataError> lost;  // the latest failure while behind
  bool clean_since_clear = true;  // no failure since the last clear

  std::shared_ptr<Snapshot> current() const {
    std::lock_guard lock(snapshot_mu);
    return snapshot;
  }
};

namespace {

DataError engine_error(const Xapian::Error& e) { return DataError::search(e.get_description()); }

// The engine drops every pending change when a write or commit fails: whatever was added
// since the last commit is gone, and only a refill brings it back.
DataError note_failure(Index::Impl& impl, DataError error) {
  bool fell = false;
  {
    std::lock_guard lock(impl.status_mu);
    fell = !impl.lost;
    impl.lost = error;
    impl.clean_since_clear = false;
  }
  // A full disk fails every write of a burst: the first says it.
  if (fell)
    log::warn(kLogTarget,
              "symbol index fell behind the database: " + held_folder::text_as_shown(error.fmt()));
  else
    log::debug(kLogTarget, "symbol index write failed while behind: " + error.fmt());
  return error;
}

void note_cleared(Index::Impl& impl) {
  std::lock_guard lock(impl.status_mu);
  impl.clean_since_clear = true;
}

void note_committed(Index::Impl& impl) {
  std::lock_guard lock(impl.status_mu);
  if (impl.clean_since_clear) impl.lost.reset();
}

vek::Result<vek::Unit, DataError> make_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Err(DataError::io("cannot create " + folder.string() + ": " + ec.message()));
  return vek::Unit{};
}

// The engine keeps its files in the folder; one that cannot be listed cannot hold them.
vek::Result<vek::Unit, DataError> check_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return Err(DataError::search_dir(folder.string() + ": " + ec.message()));
  return vek::Unit{};
}

// Removes what is inside; the folder itself stays (a missing one counts as empty).
vek::Result<vek::Unit, DataError> empty_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec == std::errc::no_such_file_or_directory) return vek::Unit{};
  if (ec) return Err(DataError::io("cannot list " + folder.string() + ": " + ec.message()));
  for (const auto& entry : it) {
    std::filesystem::remove_all(entry.path(), ec);
    if (ec) return Err(DataError::io("cannot remove " + entry.path().string() + ": " + ec.message()));
  }
  return vek::Unit{};
}

vek::Result<Xapian::WritableDatabase, DataError> create_database(const std::filesystem::path& folder) {
  try {
    return Xapian::WritableDatabase(folder.string(), Xapian::DB_CREATE_OR_OVERWRITE);
  } catch (const Xapian::Error& e) {
    return Err(engine_error(e));
  }
}

// The marker is found by its unique term; the index is current when its stored ref_id
// names this schema version.
bool marker_is_current(const Xapian::Database& db) {
  try {
    const std::string term = document::unique_term(document::marker_key());
    Xapian::PostingIterator it = db.postlist_begin(term);
    if (it == db.postlist_end(term)) return false;
    return db.get_document(*it).get_value(document::kRefId) == document::marker_ref_id();
  } catch (const Xapian::Error&) {
    return false;
  }
}

struct Engine {
  Xapian::WritableDatabase writer;
  bool created = false;
};

// A damaged index is a cache that can be rebuilt, but what made it so (a failing disk, a
// tool that wrote into it) is worth a look: the folder goes aside whole, replacing an
// earlier damaged copy so that copies do not pile up, and a new one takes its place.
vek::Result<vek::Unit, DataError> move_aside(const std::filesystem::path& folder) {
  const std::filesystem::path aside = Index::damaged_folder(folder.parent_path());
  std::error_code ec;
  std::filesystem::remove_all(aside, ec);
  if (ec) return Err(DataError::io("cannot remove " + aside.string() + ": " + ec.message()));
  std::filesystem::rename(folder, aside, ec);
  if (ec) return Err(DataError::io("cannot move " + folder.string() + " aside: " + ec.message()));
  log::warn(kLogTarget,
            "symbol index was damaged; kept it as " + held_folder::shown(aside) + " and made a new one");
  return make_folder(folder);
}

// Opens the index in the folder, or makes a new one: where there is none (other files are
// kept beside it), where it is damaged or of an engine version this one cannot read (moved
// aside), and where its marker names another schema (emptied: it is ours and stale).
// Another writer holding the folder is an error: replacing its index is not ours to do.
vek::Result<Engine, DataError> open_engine(const std::filesystem::path& dir) {
  VEK_TRY(make_folder(dir));
  VEK_TRY(check_folder(dir));
  Engine out;
  try {
    out.writer = Xapian::WritableDatabase(dir.string(), Xapian::DB_OPEN);
  } catch (const Xapian::DatabaseLockError& e) {
    return Err(DataError::search("another program is writing the index (a second Vek, or a script): " +
                                 e.get_description()));
  } catch (const Xapian::DatabaseCorruptError& e) {
    log::warn(kLogTarget, "symbol index cannot be read: " + e.get_description());
    VEK_TRY(move_aside(dir));
    out.created = true;
  } catch (const Xapian::DatabaseVersionError& e) {
    log::warn(kLogTarget, "symbol index has another engine version: " + e.get_description());
    VEK_TRY(move_aside(dir));
    out.created = true;
  } catch (const Xapian::Error&) {
    out.created = true;
  }
  if (!out.created && !marker_is_current(out.writer)) {
    try {
      out.writer.close();
    } catch (const Xapian::Error& e) {
      log::debug(kLogTarget, "stale symbol index close failed: " + e.get_description());
    }
    out.writer = Xapian::WritableDatabase();
    VEK_TRY(empty_folder(dir));
    out.created = true;
  }
  if (out.created) {
    VEK_TRY(out.writer, create_database(dir));
  }
  return out;
}

document::Fields security_fields(std::string_view id, std::string_view ticker, std::string_view name,
                                 std::string_view kind) {
  return document::entry_fields(std::string(ticker), std::string(name), std::string(kind), "ticker",
                                std::string(id));
}

document::Fields account_fields(const core::AccountId& id, std::string_view label) {
  return document::entry_fields(std::string(label), std::string(label), "account", "account", id.str());
}

std::string tag_key(const core::TagId& id) { return document::ref_key("tag", id.str()); }

document::Fields tag_fields(const core::TagId& id, std::string_view name,
                            const std::vector<std::string>& tickers) {
  std::string joined;
  for (const std::string& t : tickers) {
    if (!joined.empty()) joined += ' ';
    joined += t;
  }
  return document::entry_fields(std::move(joined), std::string(name), "tag", "tag", id.str());
}

// Opens the committed state as the next snapshot; the caller holds the writer lock.
vek::Result<vek::Unit, DataError> reload_locked(Index::Impl& impl) {
  if (impl.mode != ReaderMode::Shared) return vek::Unit{};
  auto fresh = std::make_shared<Index::Impl::Snapshot>();
  try {
    fresh->db = Xapian::Database(impl.folder.string());
  } catch (const Xapian::Error& e) {
    return Err(engine_error(e));
  }
  std::lock_guard lock(impl.snapshot_mu);
  impl.snapshot = std::move(fresh);
  return vek::Unit{};
}

// Writes to an index whose folder could not be opened are lost like those a failing engine
// refuses; the caller holds the writer lock.
vek::Result<vek::Unit, DataError> require_engine_locked(Index::Impl& impl) {
  if (impl.engine_open) return vek::Unit{};
  std::lock_guard lock(impl.status_mu);
  impl.clean_since_clear = false;
  if (!impl.lost) impl.lost = DataError::search("the index is not open");
  return Err(*impl.lost);
}

// What the repository wrote while a refill runs; the caller holds the writer lock.
void journal_locked(Index::Impl& impl, const std::string& key, std::optional<document::Fields> fields) {
  if (impl.journal) (*impl.journal)[key] = std::move(fields);
}

// One add (or replace, by the document's unique term) under the writer lock. A
// replacement is the repository's write: a refill under way writes it again at its commit.
vek::Result<vek::Unit, DataError> write_document(Index::Impl& impl, std::atomic<bool>& dirty,
                                                 const document::Fields& fields, bool replace) {
  const Xapian::Document doc = document::build(fields);
  std::lock_guard lock(impl.writer_mu);
  if (replace) journal_locked(impl, fields.ref_key, fields);
  VEK_TRY(require_engine_locked(impl));
  try {
    if (replace)
      impl.writer.replace_document(document::unique_term(fields.ref_key), doc);
    else
      impl.writer.add_document(doc);
  } catch (const Xapian::Error& e) {
    return Err(note_failure(impl, engine_error(e)));
  }
  dirty.store(true, std::memory_order_release);
  return vek::Unit{};
}

// Waits until no search can still read a revision older than the last commit; the
// caller holds the writer lock.
void retire_old_readers_locked(Index::Impl& impl) {
  std::unique_lock lock(impl.epochs.mu);
  const uint64_t old = impl.epochs.epoch++;
  impl.epochs.drained.wait(lock, [&] { return impl.epochs.active[old & 1] == 0; });
}

// Commits the writer and reloads the reader; the caller holds the writer lock. A reader
// that cannot open what was committed (the folder gone) counts as a failed commit too.
vek::Result<vek::Unit, DataError> commit_locked(Index::Impl& impl) {
  VEK_TRY(require_engine_locked(impl));
  try {
    impl.writer.commit();
  } catch (const Xapian::Error& e) {
    return Err(note_failure(impl, engine_error(e)));
  }
  auto reloaded = reload_locked(impl);
  retire_old_readers_locked(impl);
  if (!reloaded) return Err(note_failure(impl, std::move(reloaded).error()));
  note_committed(impl);
  return vek::Unit{};
}

// Counts a search in the epoch it starts in, for as long as it reads.
class SearchEpochGuard {
 public:
  explicit SearchEpochGuard(Index::Impl::ReadEpochs& epochs) : epochs_(epochs) {
    std::lock_guard lock(epochs_.mu);
    parity_ = epochs_.epoch & 1;
    ++epochs_.active[parity_];
  }
  ~SearchEpochGuard() {
    std::lock_guard lock(epochs_.mu);
    if (--epochs_.active[parity_] == 0) epochs_.drained.notify_all();
  }
  SearchEpochGuard(const SearchEpochGuard&) = delete;
  SearchEpochGuard& operator=(const SearchEpochGuard&) = delete;

 private:
  Index::Impl::ReadEpochs& epochs_;
  size_t parity_ = 0;
};

}  // namespace

Index::Index(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Index::~Index() = default;

std::filesystem::path Index::folder(const std::filesystem::path& data_dir) { return data_dir / "index"; }

std::filesystem::path Index::damaged_folder(const std::filesystem::path& data_dir) {
  return data_dir / "index.damaged";
}

vek::Result<Index::Opened, DataError> Index::open(const std::filesystem::path& data_dir, ReaderMode mode) {
  VEK_TRY(auto engine, open_engine(folder(data_dir)));
  auto impl = std::make_unique<Impl>();
  impl->folder = folder(data_dir);
  impl->mode = mode;
  impl->writer = std::move(engine.writer);
  impl->engine_open = true;
  std::shared_ptr<Index> index(new Index(std::move(impl)));
  if (engine.created) {
    VEK_TRY(index->write_schema_version());
    VEK_TRY(index->commit());
  } else if (mode == ReaderMode::Shared) {
    std::lock_guard lock(index->impl_->writer_mu);
    VEK_TRY(reload_locked(*index->impl_));
  }
  return Opened{std::move(index), engine.created};
}

std::shared_ptr<Index> Index::unopened(const std::filesystem::path& data_dir, DataError why,
                                       ReaderMode mode) {
  auto impl = std::make_unique<Impl>();
  impl->folder = folder(data_dir);
  impl->mode = mode;
  impl->lost = why;
  impl->clean_since_clear = false;
  std::shared_ptr<Index> index(new Index(std::move(impl)));
  // A folder another writer holds can still be read: searches find what it committed.
  std::lock_guard lock(index->impl_->writer_mu);
  if (auto r = reload_locked(*index->impl_); !r)
    log::debug(kLogTarget, "symbol index cannot be read either: " + r.error().fmt());
  return index;
}

vek::Result<vek::Unit, DataError> Index::reopen() {
  std::lock_guard lock(impl_->writer_mu);
  if (impl_->engine_open) {
    try {
      impl_->writer.close();
    } catch (const Xapian::Error& e) {
      // A writer the failure closed, or one whose last changes cannot be written: either
      // way they are lost, and the refill writes them again.
      log::debug(kLogTarget, "symbol index close before reopening failed: " + e.get_description());
    }
  }
  impl_->writer = Xapian::WritableDatabase();
  impl_->engine_open = false;
  VEK_TRY(auto engine, open_engine(impl_->folder));
  impl_->writer = std::move(engine.writer);
  impl_->engine_open = true;
  return vek::Unit{};
}

std::optional<DataError> Index::behind() const {
  std::lock_guard lock(impl_->status_mu);
  return impl_->lost;
}

DataError Index::fall_behind(DataError why) { return note_failure(*impl_, std::move(why)); }

vek::Result<vek::Unit, DataError> Index::write_schema_version() {
  const Xapian::Document doc = document::build(document::marker_fields());
  std::lock_guard lock(impl_->writer_mu);
  VEK_TRY(require_engine_locked(*impl_));
  try {
    impl_->writer.replace_document(document::unique_term(document::marker_key()), doc);
  } catch (const Xapian::Error& e) {
    return Err(note_failure(*impl_, engine_error(e)));
  }
  return vek::Unit{};
}

void Index::clear() {
  std::lock_guard lock(impl_->writer_mu);
  if (!require_engine_locked(*impl_)) return;
  try {
    impl_->writer.delete_document(std::string(document::kAllTerm));
  } catch (const Xapian::Error& e) {
    note_failure(*impl_, engine_error(e));
    return;
  }
  note_cleared(*impl_);
}

vek::Result<vek::Unit, DataError> Index::add_security_doc(const core::SecurityId& id, std::string_view ticker,
                                                          std::string_view name, core::SecurityKind kind) {
  return write_document(*impl_, dirty_, security_fields(id.str(), ticker, name, core::key(kind)), false);
}

vek::Result<vek::Unit, DataError> Index::add_account_doc(const core::AccountId& id, std::string_view label) {
  return write_document(*impl_, dirty_, account_fields(id, label), false);
}

vek::Result<vek::Unit, DataError> Index::add_tag_doc(const core::TagId& id, std::string_view name,
                                                     const std::vector<std::string>& tickers) {
  return write_document(*impl_, dirty_, tag_fields(id, name, tickers), false);
}

namespace {
// Outside the writer lock: a watcher may read the index.
void tell_committed(Index::Impl& impl) {
  std::vector<std::shared_ptr<std::function<void()>>> live;
  {
    std::lock_guard lock(impl.watch_mu);
    std::erase_if(impl.watchers, [](const auto& w) { return w.expired(); });
    for (const auto& w : impl.watchers)
      if (auto told = w.lock()) live.push_back(std::move(told));
  }
  for (const auto& told : live) (*told)();
}
}  // namespace

std::shared_ptr<void> Index::watch_commits(std::function<void()> told) {
  auto held = std::make_shared<std::function<void()>>(std::move(told));
  std::lock_guard lock(impl_->watch_mu);
  impl_->watchers.push_back(held);
  return held;
}

vek::Result<vek::Unit, DataError> Index::commit() {
  {
    std::lock_guard lock(impl_->writer_mu);
    VEK_TRY(commit_locked(*impl_));
    dirty_.store(false, std::memory_order_release);
  }
  tell_committed(*impl_);
  return vek::Unit{};
}

std::unique_lock<std::mutex> Index::begin_refill() {
  std::unique_lock refilling(impl_->refill_mu);
  std::lock_guard lock(impl_->writer_mu);
  impl_->journal.emplace();
  return refilling;
}

vek::Result<vek::Unit, DataError> Index::commit_refill() {
  VEK_TRY(commit_refill_locked());
  tell_committed(*impl_);
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> Index::commit_refill_locked() {
  std::lock_guard lock(impl_->writer_mu);
  auto journal = std::exchange(impl_->journal, std::nullopt);
  VEK_TRY(require_engine_locked(*impl_));
  if (journal) {
    try {
      for (const auto& [key, fields] : *journal) {
        if (fields)
          impl_->writer.replace_document(document::unique_term(key), document::build(*fields));
        else
          impl_->writer.delete_document(document::unique_term(key));
      }
    } catch (const Xapian::Error& e) {
      return Err(note_failure(*impl_, engine_error(e)));
    }
  }
  VEK_TRY(commit_locked(*impl_));
  dirty_.store(false, std::memory_order_release);
  return vek::Unit{};
}

void Index::end_refill() {
  std::lock_guard lock(impl_->writer_mu);
  impl_->journal.reset();
}

void Index::commit_if_dirty() {
  // Cleared before the commit: a change made during it is committed on a later tick.
  if (!dirty_.exchange(false, std::memory_order_acq_rel)) return;
  std::lock_guard lock(impl_->writer_mu);
  if (!impl_->engine_open) return;
  if (auto r = commit_locked(*impl_); !r)
    log::debug(kLogTarget, "symbol index debounced commit failed: " + r.error().fmt());
}

vek::Result<vek::Unit, DataError> Index::upsert_account(const core::Account& account) {
  const std::string& label = account.nickname ? *account.nickname : account.id.str();
  return write_document(*impl_, dirty_, account_fields(account.id, label), true);
}

vek::Result<vek::Unit, DataError> Index::upsert_security(std::string_view security_id, std::string_view label,
                                                         std::string_view name, std::string_view kind) {
  return write_document(*impl_, dirty_, security_fields(security_id, label, name, kind), true);
}

vek::Result<vek::Unit, DataError> Index::upsert_tag(const core::TagId& id, std::string_view name,
                                                    const std::vector<std::string>& tickers) {
  return write_document(*impl_, dirty_, tag_fields(id, name, tickers), true);
}

void Index::delete_tag(const core::TagId& id) {
  std::lock_guard lock(impl_->writer_mu);
  journal_locked(*impl_, tag_key(id), std::nullopt);
  if (!require_engine_locked(*impl_)) return;
  try {
    impl_->writer.delete_document(document::unique_term(tag_key(id)));
  } catch (const Xapian::Error& e) {
    note_failure(*impl_, engine_error(e));
  }
  dirty_.store(true, std::memory_order_release);
}

std::vector<core::SearchHit> Index::search(std::string_view text, size_t limit) const {
  if (limit == 0) return {};
  const std::optional<Xapian::Query> q = query::parse(text);
  if (!q) return {};
  // A reader left two commits behind may find its blocks reused: reopen once and retry.
  auto attempt = [&](Xapian::Database& db) -> std::vector<core::SearchHit> {
    try {
      return query::run(db, *q, limit);
    } catch (const Xapian::DatabaseModifiedError&) {
      db.reopen();
      return query::run(db, *q, limit);
    }
  };
  SearchEpochGuard reading(impl_->epochs);
  try {
    if (impl_->mode == ReaderMode::PerSearch) {
      Xapian::Database db(impl_->folder.string());
      return attempt(db);
    }
    const std::shared_ptr<Impl::Snapshot> snapshot = impl_->current();
    if (!snapshot) return {};
    std::lock_guard lock(snapshot->mu);
    return attempt(snapshot->db);
  } catch (const Xapian::Error&) {
    return {};
  }
}

uint64_t Index::document_count() const {
  SearchEpochGuard reading(impl_->epochs);
  try {
    if (impl_->mode == ReaderMode::PerSearch) return Xapian::Database(impl_->folder.string()).get_doccount();
    const std::shared_ptr<Impl::Snapshot> snapshot = impl_->current();
    if (!snapshot) return 0;
    std::lock_guard lock(snapshot->mu);
    return snapshot->db.get_doccount();
  } catch (const Xapian::Error&) {
    return 0;
  }
}

std::chrono::seconds refill_retry_wait(uint32_t misses) {
  std::chrono::seconds wait = kRefillRetryFirst;
  for (uint32_t i = 1; i < misses && wait < kRefillRetryLongest; ++i) wait *= 2;
  return std::min(wait, kRefillRetryLongest);
}

namespace {

// The commit loop's own record of a fallen-behind index; only its ticks touch it, one at
// a time.
struct UpkeepState {
  Upkeep upkeep;
  bool told_behind = false;
  std::optional<Clock::TimePoint> next_refill;
  uint32_t misses = 0;
};

// Not told (no window to take it yet): told again at the next tick.
void tell(UpkeepState& s, const std::optional<DataError>& behind) {
  if (!s.upkeep.listener || !s.upkeep.listener(behind)) return;
  s.told_behind = behind.has_value();
}

void upkeep_tick(Index& index, UpkeepState& s, Clock::TimePoint now) {
  index.commit_if_dirty();
  std::optional<DataError> behind = index.behind();
  if (!behind) {
    if (s.told_behind) tell(s, std::nullopt);
    s.next_refill.reset();
    s.misses = 0;
    return;
  }
  if (!s.told_behind) tell(s, behind);
  if (!s.upkeep.refill) return;
  if (!s.next_refill) s.next_refill = now + refill_retry_wait(s.misses + 1);
  if (now < *s.next_refill) return;
  auto refilled = s.upkeep.refill(index);
  if (refilled && !index.behind()) {
    log::info(kLogTarget, "symbol index refilled after it fell behind");
    if (s.told_behind) tell(s, std::nullopt);
    s.next_refill.reset();
    s.misses = 0;
    return;
  }
  ++s.misses;
  const std::chrono::seconds wait = refill_retry_wait(s.misses + 1);
  s.next_refill = now + wait;
  behind = index.behind();
  const std::string why = held_folder::text_as_shown(!refilled ? refilled.error().fmt()
                                                     : behind  ? behind->fmt()
                                                               : "");
  log::warn(kLogTarget,
            "symbol index refill failed, trying again in " + std::to_string(wait.count()) + " s: " + why);
}

}  // namespace

void run_commit_loop(const RuntimeHandle& runtime, std::shared_ptr<Index> index, Upkeep upkeep) {
  auto state = std::make_shared<UpkeepState>();
  state->upkeep = std::move(upkeep);
  // Weak: the clock holds the tick it waits to run.
  runtime.run_every(
      std::chrono::milliseconds(200),
      [index = std::move(index), state, weak = std::weak_ptr<const Clock>(runtime.shared_clock())] {
        if (auto clock = weak.lock()) upkeep_tick(*index, *state, clock->now());
      });
}

}  // namespace vek::data::search
