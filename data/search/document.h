#pragma once
// How an entry becomes an engine document and a found document becomes a hit. Internal
// to the index: it includes the engine's header.
//
// Terms: "XT" and "XN" before each ticker and name word (with positions), "XR" before
// each word of the reference type, "Q" before the whole reference key (the unique term a
// replacement deletes by) and "XALL" on every document (what a clear deletes by). The
// six stored texts sit in value slots 0 to 5.

#include <xapian.h>

#include <string>
#include <string_view>

#include "core/search_hit.h"

namespace vek::data::search::document {

enum Slot : Xapian::valueno { kTicker = 0, kName = 1, kKind = 2, kRefType = 3, kRefId = 4, kRefKey = 5 };

inline constexpr std::string_view kTickerPrefix = "XT";
inline constexpr std::string_view kNamePrefix = "XN";
inline constexpr std::string_view kRefTypePrefix = "XR";
inline constexpr std::string_view kAllTerm = "XALL";

struct Fields {
  std::string ticker;
  std::string name;
  std::string kind;
  std::string ref_type;
  std::string ref_id;
  std::string ref_key;
};

// "<ref_type>:<ref_id>", joined without escaping.
std::string ref_key(std::string_view ref_type, std::string_view ref_id);
// An entry's fields, keyed by its type and id.
Fields entry_fields(std::string ticker, std::string name, std::string kind, std::string ref_type,
                    std::string ref_id);
// The term that names one document: "Q" and its key.
std::string unique_term(std::string_view key);

// The schema marker: its key (not its type and id), and the stored ref_id that says the
// index is current.
std::string marker_key();
std::string marker_ref_id();
Fields marker_fields();

Xapian::Document build(const Fields& fields);
// Reads the stored texts into a hit; a missing value reads as empty.
core::SearchHit read_hit(const Xapian::Document& doc);

}  // namespace vek::data::search::document
