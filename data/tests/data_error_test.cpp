/*
 * Pins down the texts a DataError gives: the message from fmt(), the nested form from debug() and
 * the wrapped error from cause(). A table of samples goes through all three calls, then a second
 * test compares the cause itself with the error that was put in. The comparisons are on exact
 * strings, so a change of wording, prefix or quoting fails here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "data/error.h"

namespace vek::data {
namespace {

TEST(DataErrorText, EachVariantHasItsMessageDebugFormAndCause) {
  struct Case {
    DataError error;
    std::string message;
    std::string debug;
    // Only the presence of a cause; its content is compared in the next test. Migration text has
    // one and serialization text has none, though both are built from a plain string.
    bool has_cause;
  };
  // Edge samples: an empty code or text leaves the punctuation around it in place, a quote inside
  // a text is escaped by debug() but not by fmt(), and a negative database version is printed with
  // its sign.
  std::vector<Case> cases = {
      {DataError(DataError::Variant(DataError::Db{"disk I/O error", 10})), "database error: disk I/O error",
       "Db(SqlError { code: 10, message: \"disk I/O error\" })", true},
      {DataError::migration("checksum mismatch"), "migration error: checksum mismatch",
       "Migration(\"checksum mismatch\")", true},
      {DataError::newer_version(54, 53),
       "database schema version 54 is newer than this build of Vek supports (53); update Vek instead of "
       "opening this "
       "database with an older version",
       "DatabaseFromNewerVersion { db_version: 54, binary_version: 53 }", false},
      {DataError::newer_version(-1, 53),
       "database schema version -1 is newer than this build of Vek supports (53); "
       "update Vek instead of opening this database with an older version",
       "DatabaseFromNewerVersion { db_version: -1, binary_version: 53 }", false},
      {DataError::from_core(core::CoreError::invalid_input("name must not be empty")),
       "name must not be empty", "Core(InvalidInput(\"name must not be empty\"))", true},
      {DataError::serialization("expected value at line 1"), "serialization error: expected value at line 1",
       "Serialization(\"expected value at line 1\")", false},
      {DataError::snaptrade("", "bad \"key\""), "snaptrade error (): bad \"key\"",
       "SnapTrade { code: \"\", message: \"bad \\\"key\\\"\" }", false},
      {DataError::http(net::HttpError::blocked_host("localhost")),
       "http error: host not in network allowlist: localhost", "Http(BlockedHost(\"localhost\"))", true},
      {DataError::io("No such file or directory"), "io error: No such file or directory",
       "Io(\"No such file or directory\")", true},
      {DataError::toml("expected '='"), "toml parse error: expected '='", "Toml(\"expected '='\")", true},
      {DataError::notify("queue overflow"), "notify error: queue overflow", "Notify(\"queue overflow\")",
       true},
      {DataError::search("locked"), "search index error: locked", "Search(\"locked\")", true},
      {DataError::search_dir("denied"), "search index directory error: denied", "SearchDir(\"denied\")",
       true},
      {DataError::encrypted_db_unreadable("bad key"), "encrypted database unreadable: bad key",
       "EncryptedDbUnreadable(\"bad key\")", false},
      {DataError::other(""), "", "Other(\"\")", false},
      {DataError::other("host not in network allowlist: "),
       "host not in network allowlist: ", "Other(\"host not in network allowlist: \")", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.fmt(), c.message);
    EXPECT_EQ(c.error.debug(), c.debug);
    // The debug text goes into the failure output because two booleans would not tell which row
    // failed.
    EXPECT_EQ(c.error.cause().has_value(), c.has_cause) << c.debug;
  }
}

TEST(DataErrorText, TheCauseIsTheWrappedErrorWhole) {
  net::HttpError timeout = net::HttpError::of(net::HttpError::Kind::TimedOut, "after 8000 ms");
  DataError e(timeout);
  // Asserted first because the next line dereferences the pointer from as().
  ASSERT_TRUE(e.is<DataError::Http>());
  EXPECT_EQ(e.as<DataError::Http>()->error, timeout);
  EXPECT_EQ(e.fmt(), "http error: request timed out: after 8000 ms");
  // The cause leaves out the outer "http error: " prefix and the Http(...) wrapper, so it reads as
  // the inner error would by itself.
  EXPECT_EQ(e.cause(), (DataError::Cause{"request timed out: after 8000 ms", "TimedOut(\"after 8000 ms\")"}));

  // A core error gets no prefix from DataError, but its cause still loses the Core(...) wrapper
  // that debug() shows.
  DataError core = DataError::from_core(core::CoreError::network("offline"));
  EXPECT_EQ(core.cause(), (DataError::Cause{"network error: offline", "Network(\"offline\")"}));

  // Text made from another error is still text: no cause.
  EXPECT_FALSE(DataError::serialization(e.fmt()).cause().has_value());
}

}  // namespace
}  // namespace vek::data
