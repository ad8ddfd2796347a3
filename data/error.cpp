/*
 * Turns the storage layer's errors into text and into other error types. The converting
 * constructors fold SQLite and repository errors into the variant, and fmt(), debug() and cause()
 * then visit it with one lambda per kind. to_string() builds on fmt() to hand the error on as a
 * domain error. The lambdas' texts must agree across the three visitors, since a cause repeats
 * what the other two wrap.
 */
#include "data/error.h"

#include "data/sql.h"
#include "data/stored/error.h"

namespace vek::data {

namespace {
namespace error_detail {

// Joins several lambdas into one callable, so std::visit picks the one whose parameter matches the
// held kind. None of the visitors below has a catch-all lambda, so adding a kind to Variant fails
// to compile until each visitor handles it.
template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

// Escapes the quote and the backslash only: a"b becomes "a\"b", while a line break or other
// control byte passes through as it is.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// Shared by debug() and cause(), so a Db error's inner form reads the same alone and inside
// Db(...).
std::string sql_debug(const DataError::Db& e) {
  return "SqlError { code: " + std::to_string(e.code) + ", message: " + quoted(e.message) + " }";
}

}  // namespace error_detail
}  // namespace

DataError::DataError(const sql::Error& e) : v(Db{e.message, e.code}) {}

// A domain error stays whole as Core, so to_string() can later return it unchanged. Other kinds
// keep only their display text and code. Both branches are converted to Variant because the
// conditional operator needs one common type.
DataError::DataError(const stored::Error& e)
    : v(e.kind == stored::Error::Kind::Domain ? Variant(Core{e.error}) : Variant(Db{e.fmt(), e.code})) {}

std::string DataError::fmt() const {
  using error_detail::overloaded;
  // std::visit needs the same return type from each lambda; here they all yield std::string.
  return std::visit(
      overloaded{
          [](const Db& e) { return "database error: " + e.message; },
          [](const Migration& e) { return "migration error: " + e.message; },
          [](const DatabaseFromNewerVersion& e) {
            return "database schema version " + std::to_string(e.db_version) +
                   " is newer than this build of Vek supports (" + std::to_string(e.binary_version) +
                   "); update Vek instead of opening this database with an older version";
          },
          [](const Core& e) { return e.error.fmt(); },
          [](const Serialization& e) { return "serialization error: " + e.message; },
          [](const SnapTrade& e) { return "snaptrade error (" + e.code + "): " + e.message; },
          [](const Http& e) { return "http error: " + e.error.fmt(); },
          [](const Io& e) { return "io error: " + e.message; },
          [](const Toml& e) { return "toml parse error: " + e.message; },
          [](const Notify& e) { return "notify error: " + e.message; },
          [](const Search& e) { return "search index error: " + e.message; },
          [](const SearchDir& e) { return "search index directory error: " + e.message; },
          [](const EncryptedDbUnreadable& e) { return "encrypted database unreadable: " + e.message; },
          [](const InUse& e) { return "data folder in use: " + e.message; },
          [](const Other& e) { return e.message; },
      },
      v);
}

std::string DataError::debug() const {
  using namespace error_detail;  // NOLINT: function scope
  // Migration's backup and EncryptedDbUnreadable's reason are left out of this form, so two errors
  // that compare unequal can print alike.
  return std::visit(
      overloaded{
          [](const Db& e) { return "Db(" + sql_debug(e) + ")"; },
          [](const Migration& e) { return "Migration(" + quoted(e.message) + ")"; },
          [](const DatabaseFromNewerVersion& e) {
            return "DatabaseFromNewerVersion { db_version: " + std::to_string(e.db_version) +
                   ", binary_version: " + std::to_string(e.binary_version) + " }";
          },
          [](const Core& e) { return "Core(" + e.error.debug() + ")"; },
          [](const Serialization& e) { return "Serialization(" + quoted(e.message) + ")"; },
          [](const SnapTrade& e) {
            return "SnapTrade { code: " + quoted(e.code) + ", message: " + quoted(e.message) + " }";
          },
          [](const Http& e) { return "Http(" + e.error.debug() + ")"; },
          [](const Io& e) { return "Io(" + quoted(e.message) + ")"; },
          [](const Toml& e) { return "Toml(" + quoted(e.message) + ")"; },
          [](const Notify& e) { return "Notify(" + quoted(e.message) + ")"; },
          [](const Search& e) { return "Search(" + quoted(e.message) + ")"; },
          [](const SearchDir& e) { return "SearchDir(" + quoted(e.message) + ")"; },
          [](const EncryptedDbUnreadable& e) { return "EncryptedDbUnreadable(" + quoted(e.message) + ")"; },
          [](const InUse& e) { return "InUse(" + quoted(e.message) + ")"; },
          [](const Other& e) { return "Other(" + quoted(e.message) + ")"; },
      },
      v);
}

// Kinds that wrap another error return that error without the prefix fmt() adds; an Io with
// message "disk full" shows as "io error: disk full" and its cause as "disk full". The remaining
// kinds are their own origin and return an empty optional.
std::optional<DataError::Cause> DataError::cause() const {
  using namespace error_detail;  // NOLINT: function scope
  // These kinds hold the wrapped error only as text, so its debug form is that text in quotes.
  auto text = [](const std::string& m) { return std::optional<Cause>(Cause{m, quoted(m)}); };
  return std::visit(overloaded{
                        [](const Db& e) {
                          return std::optional<Cause>(Cause{e.message, sql_debug(e)});
                        },
                        [&](const Migration& e) { return text(e.message); },
                        [](const DatabaseFromNewerVersion&) { return std::optional<Cause>(); },
                        [](const Core& e) {
                          // fmt() adds no prefix to a Core error, so a caller printing both the
                          // error and its cause shows the same text twice.
                          return std::optional<Cause>(Cause{e.error.fmt(), e.error.debug()});
                        },
                        [](const Serialization&) { return std::optional<Cause>(); },
                        [](const SnapTrade&) { return std::optional<Cause>(); },
                        [](const Http& e) {
                          return std::optional<Cause>(Cause{e.error.fmt(), e.error.debug()});
                        },
                        [&](const Io& e) { return text(e.message); },
                        [&](const Toml& e) { return text(e.message); },
                        [&](const Notify& e) { return text(e.message); },
                        [&](const Search& e) { return text(e.message); },
                        [&](const SearchDir& e) { return text(e.message); },
                        [](const EncryptedDbUnreadable&) { return std::optional<Cause>(); },
                        [](const InUse&) { return std::optional<Cause>(); },
                        [](const Other&) { return std::optional<Cause>(); },
                    },
                    v);
}

core::CoreError DataError::to_string() const {
  // Core has to be tested first: going through fmt() would turn its error into InvalidInput and
  // lose the original kind.
  if (const auto* core = as<Core>()) return core->error;
  return core::CoreError::invalid_input(fmt());
}

}  // namespace vek::data
