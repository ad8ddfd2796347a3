#pragma once
// Page cursors and the paging step of the agent's list tools. A cursor names the last
// item delivered, never a position, and carries no server state: it is the unpadded
// base64url of a compact JSON text, either an array of two strings (the pair cursor:
// date and accession of a filing, trade date and id of a transaction) or one string
// (the key cursor: the RFC 3339 time of a bar or a valuation point).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "agent/error.h"
#include "agent/json_value.h"
#include "agent/tools/record.h"
#include "core/json.h"
#include "core/result.h"

namespace vek::agent::cursor {

using Pair = std::pair<std::string, std::string>;

template <class T>
using CursorResult = vek::Result<T, AgentError>;

std::string encode_pair(std::string_view first, std::string_view second);
std::string encode_key(std::string_view key);
// Both refuse, as invalid_params and in this order of checks, "invalid cursor encoding",
// "cursor is not valid UTF-8" and "cursor payload mismatch".
CursorResult<Pair> decode_pair(std::string_view cursor);
CursorResult<std::string> decode_key(std::string_view cursor);

inline std::string encode(const Pair& key) { return encode_pair(key.first, key.second); }
inline std::string encode(const std::string& key) { return encode_key(key); }

// The paging record of every paged list: truncated exactly when items remain after this
// page, and then the cursor of the page's last item.
struct PageMeta {
  std::optional<std::string> next_cursor;
  bool truncated = false;
  friend bool operator==(const PageMeta&, const PageMeta&) = default;

  static constexpr record::RecordInfo kRecord{"PageMeta", "vek_agent::dto::PageMeta",
                                              "Shared pagination metadata."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("next_cursor", s.next_cursor);
    v.field("truncated", s.truncated);
  }
};

// The member "page": {"next_cursor": text or null, "truncated": bool}.
void write_page(vek::core::json::Writer& w, const PageMeta& page);
// The same object as a value, for results built as value trees.
JsonValue page_value(const PageMeta& page);

// A tool's page sizes: `limit` absent gives the default, 0 gives 1, above the largest
// the largest.
struct PageSizes {
  uint32_t default_size = 0;
  uint32_t largest = 0;
};
size_t page_size(std::optional<uint32_t> limit, PageSizes sizes);

template <class T>
struct Page {
  std::span<const T> items;  // a run of the result set given to paginate
  PageMeta meta;
};

inline constexpr std::string_view kCursorMismatch =
    "cursor does not match the current result set; retry without a cursor";

// One page of the complete, filtered and ordered result set. With a cursor the page
// starts right after the first item whose key equals it (an exact comparison of the
// texts); a cursor that names no item is refused.
template <class T, class KeyOf, class Key>
CursorResult<Page<T>> paginate(std::span<const T> items, KeyOf key_of, const std::optional<Key>& cursor,
                               std::optional<uint32_t> limit, PageSizes sizes) {
  size_t start = 0;
  if (cursor) {
    auto named =
        std::find_if(items.begin(), items.end(), [&](const T& item) { return key_of(item) == *cursor; });
    if (named == items.end()) return Err(AgentError::invalid_params(std::string(kCursorMismatch)));
    start = static_cast<size_t>(named - items.begin()) + 1;
  }
  const size_t take = std::min(page_size(limit, sizes), items.size() - start);
  Page<T> page{items.subspan(start, take), {}};
  page.meta.truncated = start + take < items.size();
  if (page.meta.truncated && take > 0) page.meta.next_cursor = encode(key_of(items[start + take - 1]));
  return page;
}

}  // namespace vek::agent::cursor
