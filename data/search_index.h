#pragma once
// The full-text search index as the repository's writers refresh it: one document per
// account, per security symbol and per tag. The index itself (its engine, fields and
// commits) implements this; the writers only replace or delete documents.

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
  // A failure is logged by the index at debug level, not returned.
  virtual void upsert_account(const core::Account& account) = 0;
  // Replaces the document keyed "ticker:{id}"; `kind` is "held" or "chart_only".
  virtual vek::Result<vek::Unit, DataError> upsert_security(std::string_view security_id,
                                                            std::string_view label, std::string_view name,
                                                            std::string_view kind) = 0;
  // Replaces the tag's document; a failure is logged, not returned.
  virtual void upsert_tag(const core::TagId& id, std::string_view name,
                          const std::vector<std::string>& tickers) = 0;
  virtual void delete_tag(const core::TagId& id) = 0;
};

}  // namespace vek::data
