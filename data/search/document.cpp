/*
 * Turns catalogue entries into Xapian documents and turns matched documents back into search hits.
 * Each Fields value carries a key joined from its reference type and id; build stores the fields
 * in value slots and indexes some of them as prefixed words, and read_hit needs only the slots. A
 * marker document, made the same way, records the schema version.
 */
#include "data/search/document.h"

#include "core/search_words.h"
#include "data/search/index.h"

namespace vek::data::search::document {

namespace {

// The engine refuses longer terms; a word that long cannot be typed into a search box.
constexpr size_t kMaxTermBytes = 245;

void add_words(Xapian::Document& doc, std::string_view prefix, std::string_view text) {
  Xapian::termpos pos = 0;
  for (const std::string& word : core::search_words::words(text)) {
    // Counted before the length check, so a skipped word still leaves a gap and its neighbours do
    // not become adjacent in a phrase search.
    ++pos;
    std::string term(prefix);
    term += word;
    // The limit covers prefix and word together, in bytes.
    if (term.size() <= kMaxTermBytes) doc.add_posting(term, pos);
  }
}

}  // namespace

std::string ref_key(std::string_view ref_type, std::string_view ref_id) {
  std::string key(ref_type);
  key += ':';
  key += ref_id;
  return key;
}

Fields entry_fields(std::string ticker, std::string name, std::string kind, std::string ref_type,
                    std::string ref_id) {
  // Built before the moves below, which empty ref_type and ref_id.
  std::string key = ref_key(ref_type, ref_id);
  return {std::move(ticker),   std::move(name),   std::move(kind),
          std::move(ref_type), std::move(ref_id), std::move(key)};
}

std::string unique_term(std::string_view key) { return "Q" + std::string(key); }

std::string marker_key() { return ref_key("schema_version", "__schema_version__"); }

// The version is here and not in marker_key, so markers of different versions share one unique
// term.
std::string marker_ref_id() { return "__schema_version__:" + std::to_string(kSchemaVersion); }

Fields marker_fields() { return {"", "", "schema_version", "schema_version", marker_ref_id(), marker_key()}; }

Xapian::Document build(const Fields& fields) {
  Xapian::Document doc;
  doc.add_value(kTicker, fields.ticker);
  doc.add_value(kName, fields.name);
  doc.add_value(kKind, fields.kind);
  doc.add_value(kRefType, fields.ref_type);
  doc.add_value(kRefId, fields.ref_id);
  doc.add_value(kRefKey, fields.ref_key);
  add_words(doc, kTickerPrefix, fields.ticker);
  add_words(doc, kNamePrefix, fields.name);
  add_words(doc, kRefTypePrefix, fields.ref_type);
  // For type "tag" and id "7" the term is "Qtag:7".
  doc.add_boolean_term(unique_term(fields.ref_key));
  doc.add_boolean_term(std::string(kAllTerm));
  return doc;
}

core::SearchHit read_hit(const Xapian::Document& doc) {
  core::SearchHit hit;
  hit.ticker = doc.get_value(kTicker);
  hit.name = doc.get_value(kName);
  hit.kind = core::hit_kind_from_key(doc.get_value(kKind));
  hit.rank = core::hit_rank(hit.kind);
  const std::string ref_type = doc.get_value(kRefType);
  // Not const, so that the branches can move it; the last one drops it.
  std::string ref_id = doc.get_value(kRefId);
  if (ref_type == "ticker")
    hit.target = core::SecurityId(std::move(ref_id));
  else if (ref_type == "account")
    hit.target = core::AccountId(std::move(ref_id));
  else if (ref_type == "tag")
    hit.target = core::TagId(std::move(ref_id));
  else
    hit.target = core::PortfolioTarget{};
  return hit;
}

}  // namespace vek::data::search::document
