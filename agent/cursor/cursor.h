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

// What a page's items may take of an answer's 256 KiB size limit; the rest is left to the
// page's envelope and its other members.
inline constexpr size_t kPageBudget = 192 * 1024;

// The compact JSON size of one item, for a page kept within kPageBudget.
template <class T>
size_t encoded_size(const T& item) {
  std::string text;
  return record::record_write(item, text) ? text.size() : 0;
}

inline constexpr std::string_view kCursorMismatch =
    "cursor does not match the current result set; retry without a cursor";

namespace cursor_detail {
template <class T, class KeyOf, class Key>
CursorResult<size_t> page_start(std::span<const T> items, KeyOf& key_of, const std::optional<Key>& cursor) {
  if (!cursor) return size_t{0};
  auto named =
      std::find_if(items.begin(), items.end(), [&](const T& item) { return key_of(item) == *cursor; });
  if (named == items.end()) return Err(AgentError::invalid_params(std::string(kCursorMismatch)));
  return static_cast<size_t>(named - items.begin()) + 1;
}

template <class T, class KeyOf>
Page<T> page_of(std::span<const T> items, KeyOf& key_of, size_t start, size_t take) {
  Page<T> page{items.subspan(start, take), {}};
  page.meta.truncated = start + take < items.size();
  if (page.meta.truncated && take > 0) page.meta.next_cursor = encode(key_of(items[start + take - 1]));
  return page;
}
}  // namespace cursor_detail

// One page of the complete, filtered and ordered result set. With a cursor the page
// starts right after the first item whose key equals it (an exact comparison of the
// texts); a cursor that names no item is refused.
template <class T, class KeyOf, class Key>
CursorResult<Page<T>> paginate(std::span<const T> items, KeyOf key_of, const std::optional<Key>& cursor,
                               std::optional<uint32_t> limit, PageSizes sizes) {
  VEK_TRY(const size_t start, cursor_detail::page_start(items, key_of, cursor));
  const size_t take = std::min(page_size(limit, sizes), items.size() - start);
  return cursor_detail::page_of(items, key_of, start, take);
}

// As paginate, and the page also ends before the item that would take the sum of its
// items' `size_of` past `budget`, never before its first item: a page of items of any size
// fits the answer's limit.
template <class T, class KeyOf, class Key, class SizeOf>
CursorResult<Page<T>> paginate_within(std::span<const T> items, KeyOf key_of,
                                      const std::optional<Key>& cursor, std::optional<uint32_t> limit,
                                      PageSizes sizes, SizeOf size_of, size_t budget) {
  VEK_TRY(const size_t start, cursor_detail::page_start(items, key_of, cursor));
  const size_t most = std::min(page_size(limit, sizes), items.size() - start);
  size_t take = 0;
  for (size_t used = 0; take < most; ++take) {
    used += size_of(items[start + take]);
    if (take > 0 && used > budget) break;
  }
  return cursor_detail::page_of(items, key_of, start, take);
}

}  // namespace vek::agent::cursor
