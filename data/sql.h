#pragma once
// A thin layer over the SQLite C API: connections, statements with bound values, rows as
// plain values, transactions that roll back unless committed, and a small connection
// pool. Nothing here throws; every failure is an sql::Error with SQLite's own message.
//
// Typical use:
//
//   VEK_TRY(auto conn, pool->acquire());               // PooledConnection
//   VEK_TRY(auto tx, conn->begin());                   // BEGIN IMMEDIATE
//   VEK_TRY(auto n, tx->execute("UPDATE t SET a = ? WHERE id = ?", {"x", 42}));
//   ...
//   return tx.commit();                                // dropped without commit: rollback
//
// Parameters are always bound ("?" placeholders, in order), never spliced into SQL text.
// Statements a store runs again and again are kept prepared per connection (cached()).

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vek::data::sql {

// A failed SQLite call: the extended result code and SQLite's message.
struct Error {
  int code = 0;
  std::string message;
  // The primary result code (the low byte of the extended one), to tell a busy database
  // (SQLITE_BUSY), a refused constraint (SQLITE_CONSTRAINT) and a full disk (SQLITE_FULL) apart.
  int primary() const { return code & 0xff; }
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using SqlResult = vek::Result<T, Error>;

using Blob = std::vector<uint8_t>;

// One value, by SQLite storage class: a bind parameter or a column of a result row.
class Value {
 public:
  enum class Type { Null, Integer, Real, Text, Blob };

  Value() = default;
  Value(std::nullptr_t) {}  // NOLINT: NULL
  // Whole numbers; bool binds as 1 or 0. Unsigned 64-bit values are refused at compile
  // time: convert them explicitly, they may not fit.
  template <class I>
  requires(std::is_integral_v<I> && (std::is_signed_v<I> || sizeof(I) < 8)) Value(I i)
      : v_(static_cast<int64_t>(i)) {}               // NOLINT
  Value(double d) : v_(d) {}                         // NOLINT
  Value(std::string s) : v_(std::move(s)) {}         // NOLINT
  Value(std::string_view s) : v_(std::string(s)) {}  // NOLINT
  Value(const char* s) : v_(std::string(s)) {}       // NOLINT
  Value(Blob b) : v_(std::move(b)) {}                // NOLINT
  // An absent optional binds as NULL.
  template <class T>
  Value(const std::optional<T>& o) {  // NOLINT
    if (o) *this = Value(*o);
  }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool is_null() const { return v_.index() == 0; }
  const int64_t* integer() const { return std::get_if<int64_t>(&v_); }
  const double* real() const { return std::get_if<double>(&v_); }
  const std::string* text() const { return std::get_if<std::string>(&v_); }
  const Blob* blob() const { return std::get_if<Blob>(&v_); }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, int64_t, double, std::string, Blob> v_;
};

std::string_view type_name(Value::Type t);  // "NULL", "INTEGER", "REAL", "TEXT", "BLOB"

using Params = std::vector<Value>;

// One result row, its columns read by name.
class Row {
 public:
  Row() = default;
  Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values)
      : names_(std::move(names)), values_(std::move(values)) {}

  size_t size() const { return values_.size(); }
  std::string_view name(size_t i) const { return (*names_)[i]; }
  const Value& at(size_t i) const { return values_[i]; }
  // The first column of that name, or nullptr when the row has none.
  const Value* find(std::string_view column) const;

  // The column as T: std::string (TEXT; INTEGER and REAL give their text, as SQLite
  // would), int64_t (INTEGER), double (INTEGER or REAL) or Blob, or std::optional of one
  // of them, where NULL gives none. A missing column is SQLITE_RANGE and a value of
  // another storage class SQLITE_MISMATCH, each with a message naming the column.
  template <class T>
  SqlResult<T> get(std::string_view column) const {
    const Value* v = find(column);
    if (!v) return Err(missing(column));
    if constexpr (is_optional<T>::value) {
      if (v->is_null()) return T{};
      VEK_TRY(auto inner, convert<typename T::value_type>(column, *v));
      return T{std::move(inner)};
    } else {
      return convert<T>(column, *v);
    }
  }

 private:
  template <class T>
  struct is_optional : std::false_type {};
  template <class T>
  struct is_optional<std::optional<T>> : std::true_type {};

  template <class T>
  static SqlResult<T> convert(std::string_view column, const Value& v) {
    if constexpr (std::is_same_v<T, std::string>) {
      if (auto s = as_text(v)) return std::move(*s);
      return Err(wrong_type(column, "TEXT", v));
    } else if constexpr (std::is_same_v<T, int64_t>) {
      if (const auto* i = v.integer()) return *i;
      return Err(wrong_type(column, "INTEGER", v));
    } else if constexpr (std::is_same_v<T, double>) {
      if (const auto* d = v.real()) return *d;
      if (const auto* i = v.integer()) return static_cast<double>(*i);
      return Err(wrong_type(column, "REAL", v));
    } else {
      static_assert(std::is_same_v<T, Blob>, "a column reads as text, int64_t, double or Blob");
      if (const auto* b = v.blob()) return *b;
      return Err(wrong_type(column, "BLOB", v));
    }
  }
  static std::optional<std::string> as_text(const Value& v);
  static Error missing(std::string_view column);
  static Error wrong_type(std::string_view column, std::string_view expected, const Value& v);

  std::shared_ptr<const std::vector<std::string>> names_;
  std::vector<Value> values_;
};

class Connection;
struct CommitWatch;

// One result row in place while a visit runs: its columns by position, texts read where
// SQLite holds them. Valid only inside the visitor's call.
class RowView {
 public:
  size_t size() const;
  Value::Type type(size_t i) const;
  bool is_null(size_t i) const { return type(i) == Value::Type::Null; }
  // The bytes of a TEXT column; empty for any other storage class.
  std::string_view text(size_t i) const;
  // The bytes of a column whose type() the caller found Text, without asking SQLite again.
  std::string_view text_of_text(size_t i) const;
  // A column's storage class and, when TEXT, its bytes, from one ask of SQLite: a scan of
  // every bar reads each column once, where type, text and length were a call each.
  struct Cell {
    Value::Type type = Value::Type::Null;
    std::string_view text;  // empty unless TEXT
  };
  Cell cell(size_t i) const;
  // The first out.size() columns' cells, as cell() gives each, in one call: a scan of every
  // bar reads all its columns of each row, and a call a column was a good part of it.
  void cells(std::span<Cell> out) const;
  int64_t integer(size_t i) const;
  double real(size_t i) const;
  // The bytes of a BLOB column; empty for any other storage class.
  std::string_view blob(size_t i) const;
  // The row as a value, as query() gives it: for the decoders that read by name.
  Row row() const;

 private:
  friend class Statement;
  RowView(sqlite3_stmt* stmt, const std::shared_ptr<const std::vector<std::string>>& names)
      : stmt_(stmt), names_(names) {}
  // A new row is under the view: the types asked of the last are forgotten.
  void next_row() const { types_.fill(kNotAsked); }
  sqlite3_stmt* stmt_;
  const std::shared_ptr<const std::vector<std::string>>& names_;
  // The first columns' types as SQLite gave them for this row, each asked once: a decoder
  // asks a column's type again where it checks and where it reads.
  static constexpr int8_t kNotAsked = -1;
  mutable std::array<int8_t, 16> types_ = [] {
    std::array<int8_t, 16> none;
    none.fill(kNotAsked);
    return none;
  }();
  int column_type(int col) const;
};

// A prepared statement of one connection; reusable with new parameters.
class Statement {
 public:
  Statement() = default;
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Runs the statement to its end with these parameters; gives the number of rows changed.
  SqlResult<int64_t> execute(const Params& params = {});
  // Runs it and collects every row.
  SqlResult<std::vector<Row>> query(const Params& params = {});
  // Runs it and gives the first row, or none.
  SqlResult<std::optional<Row>> query_row(const Params& params = {});
  // Runs it and hands each row to `visit` (bool(const RowView&)) without copying it,
  // stopping early when the visitor answers false.
  template <class F>
  SqlResult<vek::Unit> visit(const Params& params, F&& visit) {
    return visit_rows(
        params,
        [](void* f, const RowView& row) { return (*static_cast<std::remove_reference_t<F>*>(f))(row); },
        &visit);
  }

 private:
  SqlResult<vek::Unit> visit_rows(const Params& params, bool (*fn)(void*, const RowView&), void* ctx);
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt);
  SqlResult<vek::Unit> start(const Params& params);
  // One step: a row, none at the end, or the error.
  SqlResult<std::optional<Row>> step();
  void finish();
  Error error(int rc) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::shared_ptr<const std::vector<std::string>> names_;
};

class Transaction;

enum class OpenMode {
  ReadWriteCreate,  // create the file when it is missing
  ReadWrite,
  ReadOnly,  // SQLITE_OPEN_READONLY and PRAGMA query_only=ON
};

// How long a connection waits for a lock another connection holds before it gives up.
inline constexpr int kBusyTimeoutMs = 5000;

// One SQLite connection, used by one thread at a time.
class Connection {
 public:
  // The busy timeout is set before any statement runs, so the set-up pragmas that follow
  // (the journal mode above all) wait for a writer instead of failing at once.
  static SqlResult<Connection> open(const std::string& path, OpenMode mode);

  Connection() = default;
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  SqlResult<Statement> prepare(std::string_view sql);
  // The statement for this text, prepared once on this connection for long use
  // (SQLITE_PREPARE_PERSISTENT) and kept for the next call: for the statements the stores
  // run again and again. The pointer stays valid until a later call pushes the statement
  // out (the least recently used of kStatementCacheSize goes) or the connection closes, so
  // use it at once.
  SqlResult<Statement*> cached(std::string_view sql);
  static constexpr size_t kStatementCacheSize = 64;
  // One statement with its parameters; gives the number of rows changed.
  SqlResult<int64_t> execute(std::string_view sql, const Params& params = {});
  SqlResult<std::vector<Row>> query(std::string_view sql, const Params& params = {});
  SqlResult<std::optional<Row>> query_row(std::string_view sql, const Params& params = {});
  // Several statements without parameters (a migration script); stops at the first error.
  SqlResult<vek::Unit> execute_batch(std::string_view sql);

  // BEGIN IMMEDIATE: takes the write lock at once, so the busy timeout applies to it
  // rather than failing later when a read turns into a write.
  SqlResult<Transaction> begin();
  // BEGIN (deferred), for reads that must see one snapshot.
  SqlResult<Transaction> begin_deferred();

  // Copies this connection's main database as committed (what the write-ahead log holds
  // included) over the main database of `target`.
  SqlResult<vek::Unit> copy_into(Connection& target);

  // Runs `work` once what this connection wrote is committed: at once outside a
  // transaction, else after the commit of the open one; its rollback drops it. For work
  // outside the database that must not run ahead of what it follows (an index entry that
  // a reader of the database could not see yet, or that a rollback would leave behind).
  void after_commit(std::function<void()> work);

  // The file of the main database; empty for a temporary or in-memory one.
  std::string path() const;
  int64_t last_insert_rowid() const;
  bool in_transaction() const;
  bool is_open() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

 private:
  friend class Transaction;
  struct Cache;
  SqlResult<Statement> prepare_with(std::string_view sql, unsigned int flags);
  SqlResult<Transaction> begin_with(const char* sql);
  void close();
  sqlite3* db_ = nullptr;
  std::unique_ptr<Cache> cache_;
  std::unique_ptr<CommitWatch> commits_;  // a read-write connection's
  std::vector<std::function<void()>> after_commit_;
};

// How many commits this process's own connections made to the file `path` names (as
// Connection::path() gives it), each counted once it landed, so that a look that reads this
// before the file's data version never counts a commit the version does not show yet: a
// commit another program made to it is not among them.
uint64_t own_commits(const std::string& path);

// An open transaction on a connection; rolls back when dropped without commit. The
// connection must outlive it.
class Transaction {
 public:
  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  Connection& conn() { return *conn_; }
  Connection* operator->() { return conn_; }
  Connection& operator*() { return *conn_; }

  SqlResult<vek::Unit> commit();
  SqlResult<vek::Unit> rollback();

 private:
  friend class Connection;
  explicit Transaction(Connection* c) : conn_(c) {}
  Connection* conn_;
  bool open_ = true;
};

class Pool;

// A connection lent by a pool; goes back to it when dropped (rolled back first if it
// was left inside a transaction).
class PooledConnection {
 public:
  PooledConnection(PooledConnection&&) noexcept = default;
  PooledConnection& operator=(PooledConnection&&) noexcept = default;
  PooledConnection(const PooledConnection&) = delete;
  PooledConnection& operator=(const PooledConnection&) = delete;
  ~PooledConnection();

  Connection& conn() { return conn_; }
  Connection* operator->() { return &conn_; }
  Connection& operator*() { return conn_; }

 private:
  friend class Pool;
  using Clock = std::chrono::steady_clock;
  PooledConnection(std::shared_ptr<Pool> pool, Connection c, Clock::time_point created)
      : pool_(std::move(pool)), conn_(std::move(c)), created_(created) {}
  std::shared_ptr<Pool> pool_;
  Connection conn_;
  Clock::time_point created_;
};

struct PoolOptions {
  std::string path;
  OpenMode mode = OpenMode::ReadWriteCreate;
  size_t max_connections = 5;
  std::chrono::milliseconds acquire_timeout = std::chrono::seconds(30);
  std::chrono::milliseconds idle_timeout = std::chrono::minutes(10);
  std::chrono::milliseconds max_lifetime = std::chrono::minutes(30);
  // Runs on every new connection before it is used; an error refuses the connection.
  std::function<SqlResult<vek::Unit>(Connection&)> on_connect;
};

// At most max_connections connections, opened on demand, idle ones closed after
// idle_timeout, each replaced after max_lifetime; the last one stays open until its
// replacement is, so the file always has one. They open only the file the first one opened:
// once another file is at the path, or none, no new one opens, and those open are kept and
// waited for. Waiting callers are served in arrival order. Share it through its shared_ptr.
class Pool : public std::enable_shared_from_this<Pool> {
 public:
  // Opens one connection to check the file and the set-up, and keeps it idle.
  static SqlResult<std::shared_ptr<Pool>> open(PoolOptions options);

  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool();

  // Waits at most acquire_timeout for a connection.
  SqlResult<PooledConnection> acquire();
  // A connection now if one is idle or may be opened, else none: it never waits, and never
  // goes before a caller already waiting. For work that can as well run on a connection
  // its caller holds.
  SqlResult<std::optional<PooledConnection>> try_acquire();
  // Closes the idle connections; connections still lent close when they come back and
  // later acquires fail.
  void close();
  // Frees what the idle connections hold in their page caches, which they fill again from
  // the file as they read; lent connections keep theirs.
  void release_idle_memory();

  const PoolOptions& options() const { return options_; }
  size_t open_connections() const;  // lent and idle
  size_t idle_connections() const;
  size_t waiting_callers() const;  // in acquire(), not yet served

 private:
  friend class PooledConnection;
  using Clock = std::chrono::steady_clock;
  struct Impl;
  explicit Pool(PoolOptions options);
  // A new connection, set up.
  SqlResult<Connection> connect() const;
  void release(Connection c, Clock::time_point created);

  PoolOptions options_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vek::data::sql
