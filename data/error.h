#pragma once
// The error of the storage layer: opening and migrating the database, and the network,
// file, configuration and index layers. Repository operations report stored::Error
// instead (data/stored/error.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "core/error.h"
#include "data/net/error.h"

namespace vek::data {

namespace sql {
struct Error;
}
namespace stored {
struct Error;
}

struct DataError {
  struct Db {  // the database layer's message
    std::string message;
    int code = 0;  // SQLite's extended result code when SQLite failed, else 0
    friend bool operator==(const Db&, const Db&) = default;
  };
  struct Migration {  // the migrator's message
    std::string message;
    // The copy of the database taken before this run's first migration, when one was
    // taken: the state to go back to.
    std::optional<std::filesystem::path> backup;
    friend bool operator==(const Migration&, const Migration&) = default;
  };
  struct DatabaseFromNewerVersion {
    int64_t db_version = 0;      // highest version recorded in the file
    int64_t binary_version = 0;  // highest version this build knows
    friend bool operator==(const DatabaseFromNewerVersion&, const DatabaseFromNewerVersion&) = default;
  };
  struct Core {
    vek::core::CoreError error;
    friend bool operator==(const Core&, const Core&) = default;
  };
  struct Serialization {
    std::string message;
    friend bool operator==(const Serialization&, const Serialization&) = default;
  };
  struct SnapTrade {
    std::string code;
    std::string message;
    friend bool operator==(const SnapTrade&, const SnapTrade&) = default;
  };
  struct Http {  // the transport's error, kept whole as the cause
    net::HttpError error;
    friend bool operator==(const Http&, const Http&) = default;
  };
  struct Io {
    std::string message;
    friend bool operator==(const Io&, const Io&) = default;
  };
  struct Toml {
    std::string message;
    friend bool operator==(const Toml&, const Toml&) = default;
  };
  struct Notify {
    std::string message;
    friend bool operator==(const Notify&, const Notify&) = default;
  };
  struct Search {
    std::string message;
    friend bool operator==(const Search&, const Search&) = default;
  };
  struct SearchDir {
    std::string message;
    friend bool operator==(const SearchDir&, const SearchDir&) = default;
  };
  // Why an encrypted copy did not open.
  enum class Unopened : uint8_t {
    Unknown,
    KeyUnavailable,  // the key could not be had
    WrongKey,        // the key opens nothing in the copy's header
    Damaged,         // the key opened the header, but the header's MAC or a part of the rest fails
    Unreadable,      // not a copy that can be read: no age file, or a header cut short or malformed
    TooMuchWork,     // its header asks for more scrypt work than Vek allows
  };
  struct EncryptedDbUnreadable {
    std::string message;
    Unopened why = Unopened::Unknown;
    friend bool operator==(const EncryptedDbUnreadable&, const EncryptedDbUnreadable&) = default;
  };
  // Another running Vek holds the data folder's lock; the message names the folder.
  struct InUse {
    std::string message;
    friend bool operator==(const InUse&, const InUse&) = default;
  };
  struct Other {  // displayed as the text alone
    std::string message;
    friend bool operator==(const Other&, const Other&) = default;
  };

  using Variant = std::variant<Db, Migration, DatabaseFromNewerVersion, Core, Serialization, SnapTrade, Http,
                               Io, Toml, Notify, Search, SearchDir, EncryptedDbUnreadable, InUse, Other>;
  Variant v;

  DataError() = default;
  DataError(Variant variant) : v(std::move(variant)) {}  // NOLINT: each kind converts
  // A failed SQLite call: Db with its message and code.
  explicit DataError(const sql::Error& e);
  // A failed repository operation: Db with SQLite's code, or the domain error it carried.
  explicit DataError(const stored::Error& e);
  explicit DataError(core::CoreError e) : v(Core{std::move(e)}) {}
  // A failed request: Http carrying the transport's error.
  explicit DataError(net::HttpError e) : v(Http{std::move(e)}) {}

  static DataError db(std::string message) { return {Db{std::move(message), 0}}; }
  static DataError migration(std::string message) { return {Migration{std::move(message), std::nullopt}}; }
  static DataError newer_version(int64_t db_version, int64_t binary_version) {
    return {DatabaseFromNewerVersion{db_version, binary_version}};
  }
  static DataError from_core(vek::core::CoreError e) { return {Core{std::move(e)}}; }
  static DataError serialization(std::string m) { return {Serialization{std::move(m)}}; }
  static DataError snaptrade(std::string code, std::string m) {
    return {SnapTrade{std::move(code), std::move(m)}};
  }
  static DataError http(net::HttpError e) { return {Http{std::move(e)}}; }
  static DataError io(std::string m) { return {Io{std::move(m)}}; }
  static DataError toml(std::string m) { return {Toml{std::move(m)}}; }
  static DataError notify(std::string m) { return {Notify{std::move(m)}}; }
  static DataError search(std::string m) { return {Search{std::move(m)}}; }
  static DataError search_dir(std::string m) { return {SearchDir{std::move(m)}}; }
  static DataError encrypted_db_unreadable(std::string m, Unopened why = Unopened::Unknown) {
    return {EncryptedDbUnreadable{std::move(m), why}};
  }
  static DataError in_use(std::string m) { return {InUse{std::move(m)}}; }
  static DataError other(std::string m) { return {Other{std::move(m)}}; }

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v);
  }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }

  // The display text ("database error: …", "migration error: …", …).
  std::string fmt() const;
  // The variant's name with its payload: Other("…"), SnapTrade { code: "…", message: "…" }.
  std::string debug() const;

  // The error a wrapping variant carries (Db, Migration, Core, Http, Io, Toml, Notify,
  // Search, SearchDir), as its own display text and debug form; none for the others.
  struct Cause {
    std::string message;
    std::string debug;
    friend bool operator==(const Cause&, const Cause&) = default;
  };
  std::optional<Cause> cause() const;

  // This error as the domain error that market-data and research callers return: the
  // error a Core variant carries, unchanged; any other kind as InvalidInput holding the
  // display text (hence the name: what crosses over is the text).
  core::CoreError to_string() const;

  friend bool operator==(const DataError&, const DataError&) = default;
};

}  // namespace vek::data
