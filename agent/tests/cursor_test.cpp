// Page cursors and the shared paging step: the encoding byte for byte, every refusal with
// its message, and where a page starts and ends.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "agent/cursor/cursor.h"

namespace vek::agent::testing {
namespace {

// Pins the exact text, so a change to the encoding that still round-trips is caught here. A pair
// is encoded as a JSON array of two strings, a key as one JSON string.
TEST(Cursor, EncodesUnpaddedUrlSafeBase64OfCompactJson) {
  EXPECT_EQ(cursor::encode_pair("2024-05-01", "0000000001-24-000007"),
            "WyIyMDI0LTA1LTAxIiwiMDAwMDAwMDAwMS0yNC0wMDAwMDciXQ");
  EXPECT_EQ(cursor::encode_key("2024-05-01T13:30:00+00:00"), "IjIwMjQtMDUtMDFUMTM6MzA6MDArMDA6MDAi");
}

TEST(Cursor, RoundTripsAnyText) {
  // These cover what JSON has to escape (quotes, backslashes, control characters), multi-byte
  // UTF-8, empty strings, and characters that belong to the standard base64 alphabet but appear
  // here as plain data.
  const std::vector<cursor::Pair> pairs = {{"2024-05-01", "0000000001-24-000007"},
                                           {"quo\"te", "back\\slash"},
                                           {"Zürich ☃", "日本"},
                                           {"", ""},
                                           {"line\nfeed\ttab\x01", "/+="}};
  for (const auto& p : pairs) {
    auto back = cursor::decode_pair(cursor::encode_pair(p.first, p.second));
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, p);
    auto key = cursor::decode_key(cursor::encode_key(p.first));
    ASSERT_TRUE(key.ok()) << key.error().message;
    EXPECT_EQ(*key, p.first);
  }
}

TEST(Cursor, RefusalsCarryTheirMessage) {
  struct Row {
    const char* cursor;
    bool pair;  // else decoded as a key cursor
    const char* message;
  };
  // The rows below keep bare pointers into these strings, so they must be named variables that
  // outlive the table, not temporaries.
  const std::string valid = cursor::encode_pair("2024-05-01", "0000000001-24-000007");
  const std::string padded1 = valid + "=", padded2 = valid + "==";
  // The checks run in stages, and each has its message: the base64 text first, then UTF-8, then
  // the JSON shape. An empty cursor passes the first two and fails as a payload. Padding is
  // refused even where it would be correct, since the encoder writes none.
  const Row rows[] = {
      {padded1.c_str(), true, "invalid cursor encoding"},
      {padded2.c_str(), true, "invalid cursor encoding"},
      {"Pj4+Pw", true, "invalid cursor encoding"},  // "+" of the standard alphabet
      {"Pj4/Pw", false, "invalid cursor encoding"},
      {"WyJhIiwiYmMiXR", true, "invalid cursor encoding"},  // trailing bits not zero
      {"WyJhIiwiYmMiX", true, "invalid cursor encoding"},   // a length no text has
      {"WyJh IiwiYmMiXQ", true, "invalid cursor encoding"},
      {"WyL_IiwiYSJd", true, "cursor is not valid UTF-8"},
      {"", true, "cursor payload mismatch"},
      {"", false, "cursor payload mismatch"},
      {"WyJhIl0", true, "cursor payload mismatch"},             // ["a"]
      {"WyJhIiwiYiIsImMiXQ", true, "cursor payload mismatch"},  // ["a","b","c"]
      {"eyJhIjoiYiJ9", true, "cursor payload mismatch"},        // {"a":"b"}
      {"WyJhIiwxXQ", true, "cursor payload mismatch"},          // ["a",1]
      {"WyJhIiwiYiJdIHg", true, "cursor payload mismatch"},     // ["a","b"] x
      {"Imsi", true, "cursor payload mismatch"},                // a key cursor given as a pair
      {valid.c_str(), false, "cursor payload mismatch"},        // a pair given as a key
      {"Pj4-Pw", true, "cursor payload mismatch"},              // ">>>?"
  };
  for (const auto& r : rows) {
    // The error is copied out because the decoded result is a temporary. Calling error() relies on
    // the decode having failed, which is so for every row.
    const AgentError error =
        r.pair ? cursor::decode_pair(r.cursor).error() : cursor::decode_key(r.cursor).error();
    EXPECT_EQ(error, AgentError::invalid_params(r.message)) << r.cursor;
  }
}

TEST(Cursor, BlanksAroundTheTokensAndATrailingLineFeedAreAccepted) {
  // Decoding accepts blanks the compact encoder does not write, but other text after the closing
  // bracket is refused, as the trailing x in the table above shows.
  auto p = cursor::decode_pair("IFsgImEiICwgImIiIF0K");  // ' [ "a" , "b" ]\n'
  ASSERT_TRUE(p.ok()) << p.error().message;
  EXPECT_EQ(*p, (cursor::Pair{"a", "b"}));
}

// Page data can be written straight to a Writer or built as a JsonValue, and both ways must give
// the same text. On a last page next_cursor is written as null, not left out.
TEST(PageMeta, IsWrittenWithBothMembersAlways) {
  struct Row {
    cursor::PageMeta meta;
    const char* json;
  };
  const Row rows[] = {
      {{std::nullopt, false}, R"({"page":{"next_cursor":null,"truncated":false}})"},
      {{"Imsi", true}, R"({"page":{"next_cursor":"Imsi","truncated":true}})"},
  };
  for (const auto& r : rows) {
    vek::core::json::Writer w;
    w.begin_object();
    // write_page adds the "page" member itself, so it needs an object already open. page_value
    // returns only the inner object, and the caller names the member.
    cursor::write_page(w, r.meta);
    w.end_object();
    EXPECT_EQ(w.text(), r.json);
    JsonValue tree = json_object();
    set_member(tree, "page", cursor::page_value(r.meta));
    EXPECT_EQ(to_json_text(tree), r.json);
  }
}

struct Item {
  std::string date;
  std::string id;
};

// The key is the pair a cursor carries. It should be unique in the list, since a page resumes
// after the item it names.
cursor::Pair key_of(const Item& item) { return {item.date, item.id}; }

TEST(Paginate, PagesFollowTheNamedItem) {
  const std::vector<Item> items = {{"2024-05-03", "c"}, {"2024-05-02", "b"}, {"2024-05-01", "a"}};
  // Two items by default and three at most, over a list of three: small enough to show the
  // default, the cut and the upper limit.
  const cursor::PageSizes sizes{2, 3};
  using Cursor = std::optional<cursor::Pair>;
  auto page = [&](Cursor c, std::optional<uint32_t> limit) {
    return cursor::paginate(std::span<const Item>(items), key_of, c, limit, sizes);
  };

  auto first = page(std::nullopt, std::nullopt);
  ASSERT_TRUE(first.ok());
  ASSERT_EQ(first->items.size(), 2u);
  EXPECT_TRUE(first->meta.truncated);
  ASSERT_TRUE(first->meta.next_cursor);
  // The cursor names the last item handed out, not the first of the next page, so the following
  // page starts just after b.
  EXPECT_EQ(cursor::decode_pair(*first->meta.next_cursor).value(), (cursor::Pair{"2024-05-02", "b"}));

  auto second = page(cursor::decode_pair(*first->meta.next_cursor).value(), std::nullopt);
  ASSERT_TRUE(second.ok());
  ASSERT_EQ(second->items.size(), 1u);
  EXPECT_EQ(second->items[0].id, "a");
  // A default PageMeta has no cursor and is not truncated, which marks the last page.
  EXPECT_EQ(second->meta, cursor::PageMeta{});

  // The last item named: an empty last page.
  auto after_last = page(cursor::Pair{"2024-05-01", "a"}, std::nullopt);
  ASSERT_TRUE(after_last.ok());
  EXPECT_TRUE(after_last->items.empty());
  EXPECT_EQ(after_last->meta, cursor::PageMeta{});

  // Exactly one full page is not truncated.
  auto whole = page(std::nullopt, 3);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole->items.size(), 3u);
  EXPECT_EQ(whole->meta, cursor::PageMeta{});

  EXPECT_EQ(page(std::nullopt, 0)->items.size(), 1u);     // 0 reads as 1
  EXPECT_EQ(page(std::nullopt, 5000)->items.size(), 3u);  // clamped to the largest page

  // The date exists but the id does not: the whole pair has to match an item. An unmatched cursor
  // is refused rather than moved to the nearest place, so a caller cannot skip or repeat rows
  // unnoticed.
  auto stale = page(cursor::Pair{"2024-05-02", "x"}, std::nullopt);
  ASSERT_FALSE(stale.ok());
  EXPECT_EQ(stale.error(), AgentError::invalid_params(
                               "cursor does not match the current result set; retry without a cursor"));
}

TEST(Paginate, AKeyCursorNamesOneString) {
  // The first two times differ only by a quarter of a second, so the fraction has to survive the
  // round trip for the second page to start at the right item.
  const std::vector<std::string> times = {"2024-05-01T13:30:00+00:00", "2024-05-01T13:30:00.250+00:00",
                                          "2024-05-02T13:30:00+00:00"};
  // Because the key function returns a single string and not a Pair, the cursor is a key cursor,
  // made by encode_key and read back with decode_key.
  auto key = [](const std::string& t) { return t; };
  auto first = cursor::paginate(std::span<const std::string>(times), key, std::optional<std::string>(), 1,
                                cursor::PageSizes{500, 1000});
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->meta.next_cursor, cursor::encode_key(times[0]));
  auto next =
      cursor::paginate(std::span<const std::string>(times), key,
                       std::optional<std::string>(cursor::decode_key(*first->meta.next_cursor).value()), 1,
                       cursor::PageSizes{500, 1000});
  ASSERT_TRUE(next.ok());
  ASSERT_EQ(next->items.size(), 1u);
  EXPECT_EQ(next->items[0], times[1]);
}

}  // namespace
}  // namespace vek::agent::testing
