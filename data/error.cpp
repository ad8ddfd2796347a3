#include "data/error.h"

#include "data/sql.h"

namespace vek::data {

namespace {
template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;
}  // namespace

DataError::DataError(const sql::Error& e) : v(Db{e.message, e.code}) {}

std::string DataError::fmt() const {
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
          [](const Http& e) { return "http error: " + e.message; },
          [](const Io& e) { return "io error: " + e.message; },
          [](const Toml& e) { return "toml parse error: " + e.message; },
          [](const Notify& e) { return "notify error: " + e.message; },
          [](const Search& e) { return "search index error: " + e.message; },
          [](const SearchDir& e) { return "search index directory error: " + e.message; },
          [](const EncryptedDbUnreadable& e) { return "encrypted database unreadable: " + e.message; },
          [](const Other& e) { return e.message; },
      },
      v);
}

}  // namespace vek::data
