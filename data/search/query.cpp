/*
 * Turns typed text into an OR of prefixed terms and wildcards, then runs such a query on one
 * Xapian database and reads the matches back as hits. Both halves lean on the document module, for
 * the term prefixes and for reading a stored document. No state is kept between calls.
 */
#include "data/search/query.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/search_words.h"
#include "core/unicode.h"
#include "data/search/document.h"

namespace vek::data::search::query {

namespace {

// Dividing in the test avoids overflow: with a 32-bit count, a limit of 858993459 still gives
// 4294967295, and anything larger gets that maximum.
Xapian::doccount candidate_count(size_t limit) {
  constexpr size_t kMax = std::numeric_limits<Xapian::doccount>::max();
  return static_cast<Xapian::doccount>(limit > kMax / 5 ? kMax : limit * 5);
}

std::string prefixed(std::string_view prefix, const std::string& word) {
  std::string term(prefix);
  term += word;
  return term;
}

}  // namespace

std::optional<Xapian::Query> parse(std::string_view text) {
  if (core::unicode::trim(text).empty()) return std::nullopt;
  // Splitting drops the white space a dropped character may leave at the end, so the
  // last typed word stays the prefix ("apple -" searches "apple*", never everything).
  const std::vector<std::string> words = core::search_words::words(core::search_words::clean_query(text));
  if (words.empty()) return std::nullopt;
  std::vector<Xapian::Query> parts;
  parts.reserve(words.size() * 2);
  // Two words "apple" and "inc" give four parts: "apple" as a whole ticker and name term here,
  // "inc*" for both fields below.
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    parts.emplace_back(prefixed(document::kTickerPrefix, words[i]));
    parts.emplace_back(prefixed(document::kNamePrefix, words[i]));
  }
  parts.emplace_back(Xapian::Query::OP_WILDCARD, prefixed(document::kTickerPrefix, words.back()));
  parts.emplace_back(Xapian::Query::OP_WILDCARD, prefixed(document::kNamePrefix, words.back()));
  return Xapian::Query(Xapian::Query::OP_OR, parts.begin(), parts.end());
}

std::vector<core::SearchHit> run(const Xapian::Database& db, const Xapian::Query& q, size_t limit) {
  Xapian::Enquire enquire(db);
  enquire.set_query(q);
  const Xapian::MSet mset = enquire.get_mset(0, candidate_count(limit));
  std::vector<core::SearchHit> hits;
  hits.reserve(mset.size());
  for (auto it = mset.begin(); it != mset.end(); ++it) {
    try {
      hits.push_back(document::read_hit(it.get_document()));
    } catch (const Xapian::DatabaseModifiedError&) {
      // This handler must precede the general one, which would swallow it: the snapshot is
      // outdated, so the caller has to reopen.
      throw;
    } catch (const Xapian::Error&) {
      // One unreadable document costs one hit, not the search.
    }
  }
  // Equal ranks keep their relevance order. Cutting only afterwards lets a low rank from far down
  // the candidates still make the list.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const core::SearchHit& a, const core::SearchHit& b) { return a.rank < b.rank; });
  if (hits.size() > limit) hits.resize(limit);
  return hits;
}

}  // namespace vek::data::search::query
