#pragma once
// A thin layer over the SQLite C API: connections, statements with bound values, rows as
// plain values, transactions that roll back unless committed, and a small connection
// pool. Nothing here throws; every failure is an sql::Error with SQLite's own message.
//
// Typical use:
//
//   auto conn = pool->acquire();                       // SqlResult<PooledConnection>
//   if (!conn) return Err(conn.error());
//   auto tx = (*conn)->begin();                        // BEGIN IMMEDIATE
//   if (!tx) return Err(tx.error());
//   auto n = tx->conn().execute("UPDATE t SET a = ? WHERE id = ?", {"x", 42});
//   ...
//   return tx->commit();                               // dropped without commit: rollback
//
// Parameters are always bound ("?" placeholders, in order), never spliced into SQL text.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    requires(std::is_integral_v<I> && (std::is_signed_v<I> || sizeof(I) < 8))
  Value(I i) : v_(static_cast<int64_t>(i)) {}  // NOLINT
  Value(double d) : v_(d) {}                  // NOLINT
  Value(std::string s) : v_(std::move(s)) {}  // NOLINT
  Value(std::string_view s) : v_(std::string(s)) {}  // NOLINT
  Value(const char* s) : v_(std::string(s)) {}       // NOLINT
  Value(Blob b) : v_(std::move(b)) {}                 // NOLINT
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

// One result row. Columns are read by name; a missing column or a value of another
// storage class is a decoding error whose message names the column.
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

  using Decoded = std::string;  // the decoding error's message
  // TEXT; INTEGER and REAL values are given as their text, as SQLite would.
  vek::Result<std::string, Decoded> text(std::string_view column) const;
  vek::Result<std::optional<std::string>, Decoded> optional_text(std::string_view column) const;
  vek::Result<int64_t, Decoded> integer(std::string_view column) const;
  vek::Result<std::optional<int64_t>, Decoded> optional_integer(std::string_view column) const;
  // INTEGER or REAL.
  vek::Result<double, Decoded> real(std::string_view column) const;
  vek::Result<Blob, Decoded> blob(std::string_view column) const;

 private:
  vek::Result<const Value*, Decoded> column(std::string_view name) const;
  std::shared_ptr<const std::vector<std::string>> names_;
  std::vector<Value> values_;
};

class Connection;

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

 private:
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

// One SQLite connection, used by one thread at a time.
class Connection {
 public:
  static SqlResult<Connection> open(const std::string& path, OpenMode mode);

  Connection() = default;
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  SqlResult<Statement> prepare(std::string_view sql);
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

  int64_t last_insert_rowid() const;
  bool in_transaction() const;
  bool is_open() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

 private:
  SqlResult<Transaction> begin_with(const char* sql);
  sqlite3* db_ = nullptr;
};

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

// At most max_connections connections, opened on demand (none kept at minimum), idle
// ones closed after idle_timeout, each replaced after max_lifetime. Waiting callers are
// served in arrival order. Share it through its shared_ptr.
class Pool : public std::enable_shared_from_this<Pool> {
 public:
  // Opens one connection to check the file and the set-up, and keeps it idle.
  static SqlResult<std::shared_ptr<Pool>> open(PoolOptions options);

  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool();

  // Waits at most acquire_timeout for a connection.
  SqlResult<PooledConnection> acquire();
  // Closes the idle connections; connections still lent close when they come back and
  // later acquires fail.
  void close();

  const PoolOptions& options() const { return options_; }
  size_t open_connections() const;  // lent and idle
  size_t idle_connections() const;

 private:
  friend class PooledConnection;
  using Clock = std::chrono::steady_clock;
  struct Impl;
  explicit Pool(PoolOptions options);
  void release(Connection c, Clock::time_point created);

  PoolOptions options_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vek::data::sql
