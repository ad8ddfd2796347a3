/*
 * Checks how the answers of the two update endpoints are decoded, how an offered version is
 * weighed against the running one, and what the requests for them look like on the wire. The
 * decoding and judging tests work on plain strings and values with no network. The request tests
 * run a real client against a fake HTTP server on loopback, then read back what the server
 * recorded. Failures are compared by message text, so a changed wording in the decoders or the
 * fetch functions shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/net/environment.h"
#include "data/net/release_client.h"
#include "data/tests/fake_http_server.h"
#include "data/update/release.h"
#include "log/log.h"

namespace vek::data {
namespace {

using release::ReleaseInfo;
using update::UpdateError;
using update::UpdateManifest;

TEST(UpdateFeed, DecodesTheReleaseAnswerStrictly) {
  struct Case {
    std::string body;
    std::optional<ReleaseInfo> want;  // none: refused
    std::string error_part;
  };
  // A missing or null `available` reads as true, while `version` may be left out but not null.
  // Unknown keys are ignored whatever they hold, and whitespace around the object is allowed, but
  // other text after it is refused.
  for (const Case& c : std::vector<Case>{
           {R"({"version":"0.4.0"})", ReleaseInfo{true, "0.4.0", std::nullopt}, ""},
           {R"({"available":null,"version":"0.4.0","minSupportedVersion":null})",
            ReleaseInfo{true, "0.4.0", std::nullopt}, ""},
           {R"({"available":false,"extra":[1,{"x":2}]})", ReleaseInfo{false, "", std::nullopt}, ""},
           {" {\"version\":\"1.0.0\",\"minSupportedVersion\":\"0.9.0\"}\r\n\t",
            ReleaseInfo{true, "1.0.0", std::string("0.9.0")}, ""},
           {R"({"version":null})", std::nullopt, "invalid type: null"},
           {R"({"version":"0.4.0","version":"0.4.0"})", std::nullopt, "duplicate field `version`"},
           {R"({"available":"yes"})", std::nullopt, "invalid type"},
           {R"({"version":"0.4.0"} x)", std::nullopt, "trailing"},
           {R"("0.4.0")", std::nullopt, "struct ReleaseInfo"},
       }) {
    SCOPED_TRACE(c.body);
    auto got = release::decode_release_info(c.body);
    if (c.want) {
      ASSERT_TRUE(got.ok()) << got.error().message;
      EXPECT_EQ(*got, *c.want);
    } else {
      ASSERT_FALSE(got.ok());
      // Only part of the message is compared, so the rest of its wording may change without
      // breaking the case.
      EXPECT_NE(got.error().message.find(c.error_part), std::string::npos) << got.error().message;
    }
  }
}

TEST(UpdateFeed, DecodesTheManifestStrictly) {
  // The braces are left off so that each case can append its own `size` and `sha256` before
  // closing the object.
  const std::string base = R"("version":"0.4.0","url":"https://h/p.tar.gz","filename":"p.tar.gz")";
  struct Case {
    std::string body;
    bool valid;
    std::string error_part;
  };
  // The size has to fit an unsigned 64-bit integer: 18446744073709551615 is the largest that does
  // and is accepted, one more is refused. Zero is a valid size here, and `sha256` may be absent or
  // null.
  for (const Case& c : std::vector<Case>{
           {"{" + base + R"(,"size":18446744073709551615,"sha256":"ab"})", true, ""},
           {"{" + base + R"(,"size":0})", true, ""},
           {"{" + base + R"(,"size":1,"sha256":null})", true, ""},
           {"{" + base + R"(,"size":-1})", false, "expected u64"},
           {"{" + base + R"(,"size":1.5})", false, "invalid type"},
           {"{" + base + R"(,"size":18446744073709551616})", false, ""},
           {R"({"version":"0.4.0","url":"u","size":1})", false, "missing field `filename`"},
           {"{" + base + R"(,"size":1,"size":1})", false, "duplicate field `size`"},
           {"{" + base + R"(,"size":1}})", false, "trailing"},
           {"[]", false, ""},
           {"7", false, "struct UpdateManifest"},
       }) {
    SCOPED_TRACE(c.body);
    auto got = update::decode_update_manifest(c.body);
    EXPECT_EQ(got.ok(), c.valid);
    if (!got.ok()) {
      // An empty `error_part` is found in any message, so those cases require a refusal and leave
      // its text open.
      EXPECT_NE(got.error().message.find(c.error_part), std::string::npos) << got.error().message;
    }
  }
  // The table only looks at whether decoding succeeds, so the values are checked here. UINT64_MAX
  // would come back rounded if the number passed through a double.
  auto full = update::decode_update_manifest("{" + base + R"(,"size":18446744073709551615,"sha256":"ab"})");
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->size, UINT64_MAX);
  EXPECT_EQ(full->sha256, std::optional<std::string>("ab"));
  // A manifest without a digest still decodes, so a caller has to look at the optional before
  // relying on it.
  EXPECT_FALSE(update::decode_update_manifest("{" + base + R"(,"size":1})")->sha256);
}

TEST(UpdateFeed, JudgesTheOfferAgainstThisBuild) {
  using release::Judgement;
  struct Case {
    ReleaseInfo info;
    Judgement want;
  };
  // Has to exist before the loop, as the warning counted below is logged while the cases run.
  log::Capture cap;
  // Each offer is judged for a running 0.3.0. A minimum of 0.3.1 makes the update required even
  // though the offered 0.2.9 is older, while a minimum of 0.3.0 is already met. An empty version
  // gives NoBuild before the minimum of 9.0.0 can count.
  for (const Case& c : std::vector<Case>{
           {{true, "0.4.0", std::nullopt}, Judgement::UpdateAvailable},
           {{true, "0.3.1-beta.1", std::nullopt}, Judgement::UpdateAvailable},
           {{true, "0.3.0", std::nullopt}, Judgement::UpToDate},
           {{true, "0.2.9", std::nullopt}, Judgement::UpToDate},
           {{true, "0.2.9", std::string("0.3.1")}, Judgement::UpdateRequired},
           {{true, "0.4.0", std::string("0.3.0")}, Judgement::UpdateAvailable},
           {{true, "0.4.0", std::string("nonsense")}, Judgement::UpdateAvailable},
           {{true, "v0.4.0", std::nullopt}, Judgement::InvalidVersion},
           {{true, "0.4", std::nullopt}, Judgement::InvalidVersion},
           {{false, "0.4.0", std::nullopt}, Judgement::NoBuild},
           {{true, "", std::string("9.0.0")}, Judgement::NoBuild},
       }) {
    SCOPED_TRACE(c.info.version);
    EXPECT_EQ(release::judge(c.info, "0.3.0"), c.want);
  }
  // Just one case carries an unreadable minimum, so a count of one also shows that valid and
  // absent minimums log nothing.
  EXPECT_EQ(cap.count("minSupportedVersion is not valid semver; treating as absent"), 1u);
  // The order the comparison answers by.
  const std::vector<std::string> order = {"0.3.0", "0.3.1-beta.1", "0.3.1", "0.4.0"};
  // Compares neighbours only, with the older one as the running version. The pair 0.3.1-beta.1 and
  // 0.3.1 shows that a pre-release ranks below its own release.
  for (size_t i = 0; i + 1 < order.size(); ++i)
    EXPECT_EQ(release::judge({true, order[i + 1], std::nullopt}, order[i]), Judgement::UpdateAvailable);
  // An equal version is not newer, and neither is one that is not full semver, such as 0.4.
  EXPECT_TRUE(update::is_newer(UpdateManifest{"0.4.0", "", 0, std::nullopt, ""}, "0.3.0"));
  EXPECT_FALSE(update::is_newer(UpdateManifest{"0.3.0", "", 0, std::nullopt, ""}, "0.3.0"));
  EXPECT_FALSE(update::is_newer(UpdateManifest{"0.4", "", 0, std::nullopt, ""}, "0.3.0"));
}

// The server must stay declared before the client: members are initialised in that order and the
// client's initialiser reads the server's port. Destruction runs the other way, so the client goes
// first.
struct FeedFixture {
  testing::FakeHttpServer server;
  net::ReleaseClient client = [this] {
    auto made = net::make_release_client(net::NetEnvironment::loopback(server.port()));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
    // return a client.
    EXPECT_TRUE(made.ok());
    return std::move(made).value();
  }();
};

TEST(UpdateFeed, TheReleaseRequestIsAPlainGetThatRefusesFailingStatuses) {
  FeedFixture f;
  f.server.on("/api/release", testing::answer_text(R"({"version":"0.4.0"})"));
  auto got = release::fetch_release(f.client);
  ASSERT_TRUE(got.ok()) << got.error().fmt();
  EXPECT_EQ(got->version, "0.4.0");
  const auto seen = f.server.requests();
  // One recorded request means the fetch neither retried nor asked for anything beforehand.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/api/release");
  EXPECT_TRUE(seen[0].body.empty());

  struct Case {
    testing::FakeAnswer answer;
    std::string error;
  };
  // The status is followed by its reason phrase when it has a standard one. 599 has none, so the
  // message ends at the number.
  for (const Case& c : std::vector<Case>{
           {{404, {}, "", "text/plain"}, "release endpoint returned HTTP 404 Not Found"},
           {testing::answer_redirect(f.server.url("/elsewhere"), 301),
            "release endpoint returned HTTP 301 Moved Permanently"},
           {{599, {}, "", "text/plain"}, "release endpoint returned HTTP 599"},
       }) {
    // Setting the same path again replaces its earlier answer, which lets one server serve every
    // case.
    f.server.on("/api/release", c.answer);
    auto failed = release::fetch_release(f.client);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().fmt(), c.error);
  }
  EXPECT_EQ(f.server.requests().back().path, "/api/release");  // the redirect was not followed
  // A successful status is not enough: a body that fails to decode fails the fetch too.
  f.server.on("/api/release", testing::answer_text(R"({"version":"0.4.0"} trailing)"));
  EXPECT_FALSE(release::fetch_release(f.client).ok());
}

TEST(UpdateFeed, TheManifestRequestPostsAnEmptyObject) {
  FeedFixture f;
  f.server.on("/api/update",
              testing::answer_text(R"({"version":"0.4.0","url":"u","size":3,"filename":"f"})"));
  auto got = update::fetch_manifest(f.client);
  ASSERT_TRUE(got.ok()) << got.error().fmt();
  EXPECT_EQ(got->size, 3u);
  const auto seen = f.server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/api/update");
  EXPECT_EQ(seen[0].body, "{}");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");

  struct Case {
    testing::FakeAnswer answer;
    std::string error;
  };
  // 502 and 503 are reported as no package being available, while other failing statuses and
  // unreadable bodies are transport errors. The last body lacks three fields, and `url` is the one
  // named.
  for (const Case& c : std::vector<Case>{
           {{502, {}, "", "text/plain"}, "no update package available"},
           {{503, {}, "", "text/plain"}, "no update package available"},
           {{500, {}, "", "text/plain"}, "update transport error: manifest HTTP 500"},
           {testing::answer_redirect(f.server.url("/elsewhere"), 301),
            "update transport error: manifest HTTP 301"},
           {testing::answer_text("{\"version\":\"0.4.0\"}"),
            "update transport error: manifest parse failed: missing field `url`"},
       }) {
    f.server.on("/api/update", c.answer);
    auto failed = update::fetch_manifest(f.client);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().fmt(), c.error);
  }
  EXPECT_EQ(UpdateError::of(UpdateError::Kind::DigestMismatch).fmt(), "update digest mismatch");
  EXPECT_EQ(UpdateError::of(UpdateError::Kind::MissingDigest).fmt(), "update manifest has no sha256 digest");
}

TEST(UpdateFeed, AnUnreachableServiceIsATransportFailure) {
  uint16_t port = 0;
  {
    // Lives only for this block, to obtain a port number that nothing should be listening on once
    // the server is destroyed.
    testing::FakeHttpServer gone;
    port = gone.port();
  }
  auto client = net::make_release_client(net::NetEnvironment::loopback(port));
  // Making the client succeeds with no server there, so the failure belongs to the fetches.
  ASSERT_TRUE(client.ok());
  EXPECT_FALSE(release::fetch_release(*client).ok());
  auto manifest = update::fetch_manifest(*client);
  ASSERT_FALSE(manifest.ok());
  // rfind with position 0 tests for a prefix. What follows it comes from the network layer and is
  // left open.
  EXPECT_EQ(manifest.error().fmt().rfind("update transport error: manifest request failed: ", 0), 0u);
}

}  // namespace
}  // namespace vek::data
