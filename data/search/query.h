#pragma once
// Turning typed text into the engine's query and running it on one reader. Internal to
// the index: it includes the engine's header.

#include <xapian.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/search_hit.h"

namespace vek::data::search::query {

// The query for typed text: every word but the last must match a whole ticker or name
// word, the last one the beginning of one; any match is enough. None when nothing of the
// text is left after cleaning.
std::optional<Xapian::Query> parse(std::string_view text);

// The best limit × 5 documents by relevance, read into hits, regrouped by rank with a
// stable sort and cut to `limit`. A document that cannot be read is left out. Engine
// failures propagate (the caller may reopen its reader and retry).
std::vector<core::SearchHit> run(const Xapian::Database& db, const Xapian::Query& q, size_t limit);

}  // namespace vek::data::search::query
