#include "data/sql.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "data/busy_wait.h"
#include "data/held_folder.h"

namespace vek::data::sql {

// A read-write connection's count of commits to its file, as its commit hook is handed it.
struct CommitWatch {
  sqlite3* db = nullptr;
  std::atomic<uint64_t>* count = nullptr;
};

namespace {

std::atomic<int>& pinned_busy_timeout() {
  static std::atomic<int> ms{0};
  return ms;
}

Error error_of(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return Error{rc, msg ? msg : sqlite3_errstr(rc)};
}

// One count per file, never removed, so a connection's hook may point at it for as long as
// the process runs.
std::atomic<uint64_t>& commits_of(const std::string& path) {
  static std::mutex mu;
  static std::unordered_map<std::string, std::unique_ptr<std::atomic<uint64_t>>> counts;
  std::lock_guard lock(mu);
  auto& slot = counts[path];
  if (!slot) slot = std::make_unique<std::atomic<uint64_t>>(0);
  return *slot;
}

// The commit under way on this thread. The hook runs before the commit lands, so a count
// taken there would be seen by a look at the file that does not yet see the commit, and the
// next look would take it for another program's: it is counted once the statement that
// committed has returned.
thread_local const CommitWatch* commit_on_its_way = nullptr;

int count_commit(void* watch) {
  commit_on_its_way = static_cast<const CommitWatch*>(watch);
  return 0;  // the commit goes ahead
}

// Counts the commit that the call on `db` returning `rc` made, if it made one and it landed.
int settle_commit(sqlite3* db, int rc) {
  if (!commit_on_its_way || commit_on_its_way->db != db) return rc;
  const CommitWatch* watch = std::exchange(commit_on_its_way, nullptr);
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
    watch->count->fetch_add(1, std::memory_order_relaxed);
  return rc;
}

// A statement commits when it ends (a write outside a transaction, or COMMIT), which may be
// at its last step, its reset or its finalize.
int step_settled(sqlite3_stmt* stmt) { return settle_commit(sqlite3_db_handle(stmt), sqlite3_step(stmt)); }
int reset_settled(sqlite3_stmt* stmt) { return settle_commit(sqlite3_db_handle(stmt), sqlite3_reset(stmt)); }
void finalize_settled(sqlite3_stmt* stmt) {
  sqlite3* db = stmt ? sqlite3_db_handle(stmt) : nullptr;
  settle_commit(db, sqlite3_finalize(stmt));
}

}  // namespace

uint64_t own_commits(const std::string& path) {
  if (path.empty()) return 0;
  return commits_of(path).load(std::memory_order_relaxed);
}

namespace sql_held_detail {
namespace {

// The system's file layer, except that a name through a held folder is used as it is given:
// resolved, it would become the folder's path of that moment, and the log, the shared
// memory and the removal of the log at the close would go to whatever folder is at that
// path later.
constexpr const char* kHeldVfs = "vek-held";

sqlite3_vfs* system_vfs() {
  static sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  return base;
}

int held_full_pathname(sqlite3_vfs*, const char* name, int out_size, char* out) {
  if (!held_folder::through_held(name)) return system_vfs()->xFullPathname(system_vfs(), name, out_size, out);
  const size_t n = std::strlen(name);
  if (n + 1 > static_cast<size_t>(out_size)) return SQLITE_CANTOPEN;
  std::memcpy(out, name, n + 1);
  return SQLITE_OK;
}

// The file layer a path opens with: the held one for a name through a held folder.
const char* vfs_for(const std::string& path) {
  if (!held_folder::through_held(path)) return nullptr;
  static const bool registered = [] {
    static sqlite3_vfs held = *system_vfs();
    held.zName = kHeldVfs;
    held.pNext = nullptr;
    held.xFullPathname = held_full_pathname;
    return sqlite3_vfs_register(&held, 0) == SQLITE_OK;
  }();
  return registered ? kHeldVfs : nullptr;
}

}  // namespace
}  // namespace sql_held_detail

int busy_timeout_ms() {
  const int pinned = pinned_busy_timeout().load();
  return pinned > 0 ? pinned : kBusyTimeoutMs;
}

void pin_busy_timeout_ms(int ms) { pinned_busy_timeout().store(ms > 0 ? ms : 0); }

std::string_view type_name(Value::Type t) {
  switch (t) {
    case Value::Type::Null: return "NULL";
    case Value::Type::Integer: return "INTEGER";
    case Value::Type::Real: return "REAL";
    case Value::Type::Text: return "TEXT";
    case Value::Type::Blob: return "BLOB";
  }
  return "";
}

// ------------------------------------------------------------------------------ Row

const Value* Row::find(std::string_view column) const {
  if (!names_) return nullptr;
  for (size_t i = 0; i < values_.size(); ++i)
    if ((*names_)[i] == column) return &values_[i];
  return nullptr;
}

Error Row::missing(std::string_view column) {
  return Error{SQLITE_RANGE, "no column `" + std::string(column) + "` in the result"};
}

Error Row::wrong_type(std::string_view column, std::string_view expected, const Value& v) {
  return Error{SQLITE_MISMATCH, "column `" + std::string(column) + "`: expected " + std::string(expected) +
                                    ", found " + std::string(type_name(v.type()))};
}

std::optional<std::string> Row::as_text(const Value& v) {
  if (const auto* s = v.text()) return *s;
  if (const auto* i = v.integer()) return std::to_string(*i);
  if (const auto* d = v.real()) {
    char buf[64];
    sqlite3_snprintf(sizeof buf, buf, "%!.15g", *d);
    return std::string(buf);
  }
  return std::nullopt;
}

// ------------------------------------------------------------------------ Statement

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {
  auto names = std::make_shared<std::vector<std::string>>();
  const int n = sqlite3_column_count(stmt_);
  names->reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt_, i);
    names->emplace_back(name ? name : "");
  }
  names_ = std::move(names);
}

Statement::Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_), names_(std::move(o.names_)) {
  o.stmt_ = nullptr;
  o.db_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    if (stmt_) finalize_settled(stmt_);
    db_ = o.db_;
    stmt_ = o.stmt_;
    names_ = std::move(o.names_);
    o.stmt_ = nullptr;
    o.db_ = nullptr;
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_) finalize_settled(stmt_);
}

Error Statement::error(int rc) const { return error_of(db_, rc); }

SqlResult<vek::Unit> Statement::start(const Params& params) {
  reset_settled(stmt_);
  sqlite3_clear_bindings(stmt_);
  const int expected = sqlite3_bind_parameter_count(stmt_);
  if (static_cast<size_t>(expected) != params.size())
    return Err(Error{SQLITE_RANGE, "statement takes " + std::to_string(expected) + " parameters, " +
                                       std::to_string(params.size()) + " given"});
  // The parameters outlive the run and finish() clears the bindings, so SQLite reads the
  // caller's text and blobs in place instead of copying each one.
  for (size_t i = 0; i < params.size(); ++i) {
    const int idx = static_cast<int>(i) + 1;
    const Value& p = params[i];
    int rc = SQLITE_OK;
    switch (p.type()) {
      case Value::Type::Null: rc = sqlite3_bind_null(stmt_, idx); break;
      case Value::Type::Integer: rc = sqlite3_bind_int64(stmt_, idx, *p.integer()); break;
      case Value::Type::Real: rc = sqlite3_bind_double(stmt_, idx, *p.real()); break;
      case Value::Type::Text:
        rc = sqlite3_bind_text64(stmt_, idx, p.text()->data(), p.text()->size(), SQLITE_STATIC, SQLITE_UTF8);
        break;
      case Value::Type::Blob:
        rc = sqlite3_bind_blob64(stmt_, idx, p.blob()->data(), p.blob()->size(), SQLITE_STATIC);
        break;
    }
    if (rc != SQLITE_OK) {
      Error e = error(rc);
      sqlite3_clear_bindings(stmt_);
      return Err(std::move(e));
    }
  }
  return vek::Unit{};
}

size_t RowView::size() const { return static_cast<size_t>(sqlite3_column_count(stmt_)); }

int RowView::column_type(int col) const {
  if (col < 0 || static_cast<size_t>(col) >= types_.size()) return sqlite3_column_type(stmt_, col);
  int8_t& known = types_[static_cast<size_t>(col)];
  if (known == kNotAsked) known = static_cast<int8_t>(sqlite3_column_type(stmt_, col));
  return known;
}

Value::Type RowView::type(size_t i) const {
  switch (column_type(static_cast<int>(i))) {
    case SQLITE_INTEGER: return Value::Type::Integer;
    case SQLITE_FLOAT: return Value::Type::Real;
    case SQLITE_TEXT: return Value::Type::Text;
    case SQLITE_BLOB: return Value::Type::Blob;
    default: return Value::Type::Null;
  }
}

namespace {
// A column's value read where SQLite holds it: one call on the statement, where text then
// length were two, each with the statement's entry and error checks. A visit's connection
// serves no other thread meanwhile.
std::string_view text_of_value(sqlite3_value* value) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
  const int len = sqlite3_value_bytes(value);
  return p ? std::string_view(p, static_cast<size_t>(len)) : std::string_view();
}
}  // namespace

std::string_view RowView::text(size_t i) const {
  const int col = static_cast<int>(i);
  if (column_type(col) != SQLITE_TEXT) return {};
  return text_of_value(sqlite3_column_value(stmt_, col));
}

std::string_view RowView::text_of_text(size_t i) const {
  return text_of_value(sqlite3_column_value(stmt_, static_cast<int>(i)));
}

namespace {
RowView::Cell cell_of(sqlite3_value* value, int type) {
  switch (type) {
    case SQLITE_INTEGER: return {Value::Type::Integer, {}};
    case SQLITE_FLOAT: return {Value::Type::Real, {}};
    case SQLITE_BLOB: return {Value::Type::Blob, {}};
    case SQLITE_TEXT: return {Value::Type::Text, text_of_value(value)};
    default: return {};
  }
}
}  // namespace

RowView::Cell RowView::cell(size_t i) const {
  sqlite3_value* value = sqlite3_column_value(stmt_, static_cast<int>(i));
  const int type = sqlite3_value_type(value);
  if (i < types_.size()) types_[i] = static_cast<int8_t>(type);
  return cell_of(value, type);
}

void RowView::cells(std::span<Cell> out) const {
  for (size_t i = 0; i < out.size(); ++i) {
    sqlite3_value* value = sqlite3_column_value(stmt_, static_cast<int>(i));
    const int type = sqlite3_value_type(value);
    if (i < types_.size()) types_[i] = static_cast<int8_t>(type);
    out[i] = cell_of(value, type);
  }
}

int64_t RowView::integer(size_t i) const { return sqlite3_column_int64(stmt_, static_cast<int>(i)); }

double RowView::real(size_t i) const { return sqlite3_column_double(stmt_, static_cast<int>(i)); }

std::string_view RowView::blob(size_t i) const {
  const int col = static_cast<int>(i);
  if (column_type(col) != SQLITE_BLOB) return {};
  const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
  const int len = sqlite3_column_bytes(stmt_, col);
  return p ? std::string_view(p, static_cast<size_t>(len)) : std::string_view();
}

Row RowView::row() const {
  const int n = sqlite3_column_count(stmt_);
  std::vector<Value> values;
  values.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    switch (column_type(i)) {
      case SQLITE_INTEGER: values.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt_, i))); break;
      case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(stmt_, i)); break;
      case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        const int len = sqlite3_column_bytes(stmt_, i);
        values.emplace_back(std::string(p ? p : "", static_cast<size_t>(len)));
        break;
      }
      case SQLITE_BLOB: {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, i));
        const int len = sqlite3_column_bytes(stmt_, i);
        values.emplace_back(p ? Blob(p, p + len) : Blob{});
        break;
      }
      default: values.emplace_back(); break;
    }
  }
  return Row(names_, std::move(values));
}

SqlResult<std::optional<Row>> Statement::step() {
  const int rc = step_settled(stmt_);
  if (rc == SQLITE_DONE) return std::optional<Row>{};
  if (rc != SQLITE_ROW) return Err(error(rc));
  return std::optional<Row>{RowView(stmt_, names_).row()};
}

SqlResult<vek::Unit> Statement::visit_rows(const Params& params, bool (*fn)(void*, const RowView&),
                                           void* ctx) {
  VEK_TRY(start(params));
  const RowView view(stmt_, names_);
  for (;;) {
    // The statement's connection as it was prepared on: asking SQLite for it was a call a row.
    const int rc = settle_commit(db_, sqlite3_step(stmt_));
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      Error e = error(rc);
      finish();
      return Err(std::move(e));
    }
    view.next_row();
    if (!fn(ctx, view)) break;
  }
  finish();
  return vek::Unit{};
}

void Statement::finish() {
  reset_settled(stmt_);
  sqlite3_clear_bindings(stmt_);
}

SqlResult<int64_t> Statement::execute(const Params& params) {
  VEK_TRY(start(params));
  auto r = step();
  while (r && r->has_value()) r = step();
  finish();
  VEK_TRY(r);
  return static_cast<int64_t>(sqlite3_changes64(db_));
}

SqlResult<std::vector<Row>> Statement::query(const Params& params) {
  VEK_TRY(start(params));
  std::vector<Row> rows;
  auto r = step();
  for (; r && r->has_value(); r = step()) rows.push_back(std::move(**r));
  finish();
  VEK_TRY(r);
  return rows;
}

SqlResult<std::optional<Row>> Statement::query_row(const Params& params) {
  VEK_TRY(start(params));
  auto r = step();
  finish();
  return r;
}

// ----------------------------------------------------------------------- Connection

// Prepared statements by text, the most recently used at the front.
struct Connection::Cache {
  std::list<std::pair<std::string, Statement>> entries;
  std::unordered_map<std::string_view, std::list<std::pair<std::string, Statement>>::iterator> by_text;
};

// A pool's connection as its progress handler sees it.
struct ReadCut {
  sqlite3* db = nullptr;
  const std::atomic<bool>* flag = nullptr;
};

namespace {
// Instructions between two looks at the cut flag: cheap, and a few milliseconds at most.
constexpr int kCutCheckSteps = 4096;

bool writing(sqlite3* db) {
  if (sqlite3_txn_state(db, nullptr) == SQLITE_TXN_WRITE) return true;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
    if (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s)) return true;
  return false;
}

int cut_read_step(void* arg) {
  const auto& cut = *static_cast<const ReadCut*>(arg);
  if (!cut.flag->load(std::memory_order_relaxed)) return 0;
  return writing(cut.db) ? 0 : 1;
}
}  // namespace

SqlResult<Connection> Connection::open(const std::string& path, OpenMode mode) {
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case OpenMode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, sql_held_detail::vfs_for(path));
  if (rc != SQLITE_OK) {
    Error e = error_of(db, rc);
    sqlite3_close_v2(db);
    return Err(std::move(e));
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busy_timeout_ms());
  Connection c;
  c.db_ = db;
  if (mode == OpenMode::ReadOnly) VEK_TRY(c.execute_batch("PRAGMA query_only=ON"));
  if (mode != OpenMode::ReadOnly) {
    if (const std::string file = c.path(); !file.empty()) {
      c.commits_ = std::make_unique<CommitWatch>(CommitWatch{db, &commits_of(file)});
      sqlite3_commit_hook(db, count_commit, c.commits_.get());
    }
  }
  return c;
}

Connection::Connection(Connection&& o) noexcept
    : db_(o.db_),
      cache_(std::move(o.cache_)),
      commits_(std::move(o.commits_)),
      after_commit_(std::move(o.after_commit_)) {
  o.db_ = nullptr;
}

Connection& Connection::operator=(Connection&& o) noexcept {
  if (this != &o) {
    close();
    db_ = o.db_;
    cache_ = std::move(o.cache_);
    commits_ = std::move(o.commits_);
    after_commit_ = std::move(o.after_commit_);
    o.db_ = nullptr;
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  cache_.reset();  // its statements are finalized before the handle closes
  if (db_ && commits_) sqlite3_commit_hook(db_, nullptr, nullptr);
  if (commit_on_its_way == commits_.get()) commit_on_its_way = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  commits_.reset();
}

SqlResult<Statement> Connection::prepare(std::string_view sql) { return prepare_with(sql, 0); }

SqlResult<Statement> Connection::prepare_with(std::string_view sql, unsigned int flags) {
  if (!db_) return Err(Error{SQLITE_MISUSE, "connection is closed"});
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), flags, &stmt, &tail);
  if (rc != SQLITE_OK) {
    Error e = error_of(db_, rc);
    finalize_settled(stmt);
    return Err(std::move(e));
  }
  if (!stmt) return Err(Error{SQLITE_MISUSE, "empty statement"});
  // One statement only: a second one would silently not run. What follows may be
  // white space and comments, which prepare to nothing.
  const char* end = sql.data() + sql.size();
  if (tail && tail < end) {
    sqlite3_stmt* next = nullptr;
    sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &next, nullptr);
    if (next) {
      finalize_settled(next);
      finalize_settled(stmt);
      return Err(Error{SQLITE_MISUSE, "more than one statement; use execute_batch"});
    }
  }
  return Statement(db_, stmt);
}

SqlResult<Statement*> Connection::cached(std::string_view sql) {
  if (!cache_) cache_ = std::make_unique<Cache>();
  Cache& c = *cache_;
  if (auto it = c.by_text.find(sql); it != c.by_text.end()) {
    c.entries.splice(c.entries.begin(), c.entries, it->second);
    return &it->second->second;
  }
  VEK_TRY(Statement st, prepare_with(sql, SQLITE_PREPARE_PERSISTENT));
  if (c.entries.size() >= kStatementCacheSize) {
    c.by_text.erase(c.entries.back().first);
    c.entries.pop_back();
  }
  c.entries.emplace_front(std::string(sql), std::move(st));
  c.by_text.emplace(c.entries.front().first, c.entries.begin());
  return &c.entries.front().second;
}

SqlResult<int64_t> Connection::execute(std::string_view sql, const Params& params) {
  VEK_TRY(Statement st, prepare(sql));
  return st.execute(params);
}

SqlResult<std::vector<Row>> Connection::query(std::string_view sql, const Params& params) {
  VEK_TRY(Statement st, prepare(sql));
  return st.query(params);
}

SqlResult<std::optional<Row>> Connection::query_row(std::string_view sql, const Params& params) {
  VEK_TRY(Statement st, prepare(sql));
  return st.query_row(params);
}

SqlResult<vek::Unit> Connection::execute_batch(std::string_view sql) {
  if (!db_) return Err(Error{SQLITE_MISUSE, "connection is closed"});
  const char* p = sql.data();
  const char* end = sql.data() + sql.size();
  while (p < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, p, static_cast<int>(end - p), &stmt, &tail);
    if (rc != SQLITE_OK) {
      Error e = error_of(db_, rc);
      finalize_settled(stmt);
      return Err(std::move(e));
    }
    if (!stmt) break;  // only white space or comments left
    do rc = step_settled(stmt);
    while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) {
      Error e = error_of(db_, rc);
      finalize_settled(stmt);
      return Err(std::move(e));
    }
    finalize_settled(stmt);
    p = tail;
  }
  return vek::Unit{};
}

SqlResult<Transaction> Connection::begin_with(const char* sql) {
  VEK_TRY(execute_batch(sql));
  return Transaction(this);
}

SqlResult<Transaction> Connection::begin() { return begin_with("BEGIN IMMEDIATE"); }
SqlResult<Transaction> Connection::begin_deferred() { return begin_with("BEGIN"); }

SqlResult<vek::Unit> Connection::copy_into(Connection& target) {
  if (!db_ || !target.db_) return Err(Error{SQLITE_MISUSE, "connection is closed"});
  sqlite3_backup* backup = sqlite3_backup_init(target.db_, "main", db_, "main");
  if (!backup) return Err(error_of(target.db_, sqlite3_errcode(target.db_)));
  const int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) return Err(error_of(target.db_, rc));
  return vek::Unit{};
}

std::string Connection::path() const {
  const char* name = db_ ? sqlite3_db_filename(db_, "main") : nullptr;
  return name ? name : "";
}

int64_t Connection::last_insert_rowid() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

bool Connection::in_transaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

// ---------------------------------------------------------------------- Transaction

Transaction::Transaction(Transaction&& o) noexcept : conn_(o.conn_), open_(o.open_) { o.open_ = false; }

Transaction::~Transaction() {
  if (open_) (void)rollback();
}

void Connection::after_commit(std::function<void()> work) {
  if (!in_transaction()) {
    work();
    return;
  }
  after_commit_.push_back(std::move(work));
}

SqlResult<vek::Unit> Transaction::commit() {
  if (!open_) return Err(Error{SQLITE_MISUSE, "transaction is no longer open"});
  auto r = conn_->execute_batch("COMMIT");
  // A failed COMMIT (busy) leaves the transaction open; the destructor rolls it back.
  if (r || !conn_->in_transaction()) open_ = false;
  auto waiting = std::exchange(conn_->after_commit_, {});
  if (r)
    for (auto& work : waiting) work();
  else if (open_)
    conn_->after_commit_ = std::move(waiting);
  return r;
}

SqlResult<vek::Unit> Transaction::rollback() {
  if (!open_) return vek::Unit{};
  open_ = false;
  conn_->after_commit_.clear();
  if (!conn_->in_transaction()) return vek::Unit{};  // SQLite already rolled it back
  return conn_->execute_batch("ROLLBACK");
}

// ----------------------------------------------------------------------------- Pool

struct Pool::Impl {
  struct Idle {
    Connection conn;
    Clock::time_point created;
    Clock::time_point idle_since;
  };
  mutable std::mutex mu;
  std::condition_variable cv;
  std::deque<Idle> idle;
  std::list<uint64_t> waiters;  // arrival order
  uint64_t next_waiter = 0;
  size_t open = 0;  // lent, idle and being opened
  bool closed = false;
  // Set by close(): the reads on lent connections stop, so a close waits only for the
  // writes. One small record per connection opened (a few an hour), kept with the pool,
  // which every lent connection keeps alive.
  std::atomic<bool> cut_reads{false};
  std::mutex cuts_mu;
  std::deque<ReadCut> cuts;
  // The database file the first connection opened (device, inode); none for a path that
  // names no file (":memory:", a URI). Later connections open only that file.
  std::optional<held_folder::FolderIdentity> file;

  // Whether the file the pool opened is no longer at its path. Its open connections are then
  // the only way to the run's data, and no new one may be opened: none is closed for its age.
  bool file_gone(const std::string& path) const;

  // The newest idle connection still within its lifetime and idle time, with `mu` held; the
  // others met on the way go to `stale`, not lent, for the caller to close once the lock is
  // let go and the connection that replaces them is open: a file replaced or removed between
  // the two would otherwise be left with no connection, and its data lost with it.
  std::optional<Idle> take_idle(const PoolOptions& options, std::deque<Idle>& stale) {
    const auto now = Clock::now();
    while (!idle.empty()) {
      Idle item = std::move(idle.back());
      idle.pop_back();
      if ((now - item.created >= options.max_lifetime || now - item.idle_since >= options.idle_timeout) &&
          !file_gone(options.path)) {
        --open;
        stale.push_back(std::move(item));
        continue;
      }
      return item;
    }
    return std::nullopt;
  }

  // Stale connections taken out for a new one that could not open, the file gone meanwhile:
  // they are the way left to it, and go back, with `mu` held.
  void keep_if_gone(const PoolOptions& options, std::deque<Idle>& stale) {
    if (!file_gone(options.path)) return;
    for (Idle& item : stale) {
      idle.push_front(std::move(item));
      ++open;
    }
    stale.clear();
  }
};

Pool::Pool(PoolOptions options) : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
  if (options_.max_connections == 0) options_.max_connections = 1;
}

Pool::~Pool() = default;

namespace {
std::optional<held_folder::FolderIdentity> file_at(const std::string& path) {
  return path.empty() ? std::nullopt : held_folder::identity_at(path);
}

Error file_gone_error(const std::string& path) {
  return Error{SQLITE_CANTOPEN, held_folder::shown(path) +
                                    " is no longer the database Vek opened: something replaced or removed "
                                    "it while Vek runs"};
}
}  // namespace

bool Pool::Impl::file_gone(const std::string& path) const { return file && file_at(path) != file; }

SqlResult<std::shared_ptr<Pool>> Pool::open(PoolOptions options) {
  std::shared_ptr<Pool> pool(new Pool(std::move(options)));
  {
    VEK_TRY(auto first, pool->acquire());
    pool->impl_->file = file_at(pool->options_.path);
  }
  return pool;
}

size_t Pool::open_connections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->open;
}

size_t Pool::idle_connections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->idle.size();
}

size_t Pool::waiting_callers() const {
  std::lock_guard lock(impl_->mu);
  return impl_->waiters.size();
}

void Pool::release_idle_memory() {
  std::lock_guard lock(impl_->mu);
  for (auto& idle : impl_->idle) sqlite3_db_release_memory(idle.conn.handle());
}

void Pool::close() {
  impl_->cut_reads.store(true, std::memory_order_relaxed);
  std::deque<Impl::Idle> doomed;
  {
    std::lock_guard lock(impl_->mu);
    impl_->closed = true;
    impl_->open -= impl_->idle.size();
    doomed.swap(impl_->idle);
  }
  impl_->cv.notify_all();
}

SqlResult<PooledConnection> Pool::acquire() {
  Impl& s = *impl_;
  const auto deadline = Clock::now() + options_.acquire_timeout;
  std::deque<Impl::Idle> stale;  // closed on the way out, after the lock and the new connection
  std::unique_lock lock(s.mu);
  const uint64_t me = s.next_waiter++;
  s.waiters.push_back(me);
  auto leave_queue = [&] {
    s.waiters.remove(me);
    s.cv.notify_all();
  };
  for (;;) {
    if (s.closed) {
      leave_queue();
      return Err(Error{SQLITE_MISUSE, "the connection pool is closed"});
    }
    if (s.waiters.front() == me) {
      if (auto item = s.take_idle(options_, stale)) {
        leave_queue();
        return PooledConnection(shared_from_this(), std::move(item->conn), item->created);
      }
      // Once the file is gone from the path, the connections still open are waited for.
      if (s.open < options_.max_connections && (s.open == 0 || !s.file_gone(options_.path))) {
        ++s.open;
        leave_queue();
        lock.unlock();
        auto c = connect();
        if (!c) {
          lock.lock();
          --s.open;
          s.keep_if_gone(options_, stale);
          s.cv.notify_all();
          return Err(std::move(c).error());
        }
        return PooledConnection(shared_from_this(), std::move(*c), Clock::now());
      }
    }
    if (s.cv.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline) {
      leave_queue();
      if (s.file_gone(options_.path)) return Err(file_gone_error(options_.path));
      return Err(Error{SQLITE_BUSY, "timed out waiting for a free database connection"});
    }
  }
}

SqlResult<std::optional<PooledConnection>> Pool::try_acquire() {
  Impl& s = *impl_;
  std::deque<Impl::Idle> stale;  // as in acquire
  std::unique_lock lock(s.mu);
  if (s.closed) return Err(Error{SQLITE_MISUSE, "the connection pool is closed"});
  if (!s.waiters.empty()) return std::optional<PooledConnection>();
  if (auto item = s.take_idle(options_, stale))
    return std::optional<PooledConnection>(
        PooledConnection(shared_from_this(), std::move(item->conn), item->created));
  if (s.open >= options_.max_connections || (s.open > 0 && s.file_gone(options_.path)))
    return std::optional<PooledConnection>();
  ++s.open;
  lock.unlock();
  auto c = connect();
  if (!c) {
    lock.lock();
    --s.open;
    s.keep_if_gone(options_, stale);
    s.cv.notify_all();
    return Err(std::move(c).error());
  }
  return std::optional<PooledConnection>(PooledConnection(shared_from_this(), std::move(*c), Clock::now()));
}

SqlResult<Connection> Pool::connect() const {
  // Another file put at the path (a sync client restoring an old copy) or none there: a
  // connection to it would split the run's reads and writes between two databases.
  if (impl_->file_gone(options_.path)) return Err(file_gone_error(options_.path));
  // Only the first connection may make the file: one removed after the look above would
  // otherwise be made again, empty, at its path.
  const OpenMode mode =
      impl_->file && options_.mode == OpenMode::ReadWriteCreate ? OpenMode::ReadWrite : options_.mode;
  auto opened = Connection::open(options_.path, mode);
  if (!opened) {
    if (impl_->file_gone(options_.path)) return Err(file_gone_error(options_.path));
    return Err(std::move(opened).error());
  }
  Connection c = std::move(*opened);
  if (impl_->file_gone(options_.path)) return Err(file_gone_error(options_.path));
  if (options_.on_connect) VEK_TRY(options_.on_connect(c));
  ReadCut* cut = nullptr;
  {
    std::lock_guard lock(impl_->cuts_mu);
    cut = &impl_->cuts.emplace_back(ReadCut{c.handle(), &impl_->cut_reads});
  }
  sqlite3_progress_handler(c.handle(), kCutCheckSteps, cut_read_step, cut);
  return c;
}

void Pool::release(Connection c, Clock::time_point created) {
  if (c.in_transaction()) (void)c.execute_batch("ROLLBACK");
  Impl& s = *impl_;
  {
    std::lock_guard lock(s.mu);
    const auto now = Clock::now();
    // The last open connection stays past its age, to be replaced once another is open: the
    // file is never left without one.
    if (s.closed || (now - created >= options_.max_lifetime && s.open > 1 && !s.file_gone(options_.path))) {
      --s.open;
    } else {
      s.idle.push_back(Impl::Idle{std::move(c), created, now});
    }
  }
  s.cv.notify_all();
  // A connection not taken back closes here, outside the lock.
}

PooledConnection::~PooledConnection() {
  if (pool_ && conn_.is_open()) pool_->release(std::move(conn_), created_);
}

}  // namespace vek::data::sql
