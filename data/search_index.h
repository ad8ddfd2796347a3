#pragma once
// The full-text search index as the repository's writers refresh it: one document per
// account, per security symbol and per tag. The index itself (its engine, fields and
// commits, data/search/index.h) implements this; the writers only replace or delete
// documents and never commit. A failed replacement is the writer's to log: the write it
// follows has already succeeded.

#include <string>
#include <string_view>
#include <vector>

#include "core/ids.h"
#include "core/records.h"
#include "core/result.h"
#include "data/error.h"

namespace vek::data {

class SearchIndex {
 public:
  virtual ~SearchIndex() = default;

  // Replaces the document keyed "account:{id}", labelled with the nickname or the id.
  virtual vek::Result<vek::Unit, DataError> upsert_account(const core::Account& account) = 0;
  // Replaces the document keyed "ticker:{id}"; `kind` is "held" or "chart_only".
  virtual vek::Result<vek::Unit, DataError> upsert_security(std::string_view security_id,
                                                            std::string_view label, std::string_view name,
                                                            std::string_view kind) = 0;
  // Replaces the document keyed "tag:{id}"; its ticker words are the members' tickers.
  virtual vek::Result<vek::Unit, DataError> upsert_tag(const core::TagId& id, std::string_view name,
                                                       const std::vector<std::string>& tickers) = 0;
  // Removes the tag's document; it has no failure.
  virtual void delete_tag(const core::TagId& id) = 0;
};

}  // namespace vek::data
