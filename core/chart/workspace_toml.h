#pragma once
// The one text form of a chart workspace: a TOML document with a fixed layout, stored in
// the workspace store and written to exported workspace files.

#include <string>
#include <string_view>

#include "core/chart/workspace.h"
#include "core/result.h"

namespace vek::core::workspace_toml {

// Why a text is not a workspace document: one text, shown as it is.
struct DocumentError {
  std::string message;
  friend bool operator==(const DocumentError&, const DocumentError&) = default;
};

// The document text. Nothing the model holds makes it fail.
Result<std::string, DocumentError> write(const ChartWorkspace& ws);

// Reads a document, with or without a byte order mark. Accepts any equivalent TOML layout,
// skips unknown keys, fills absent keys from defaults, reads the short indicator form
// ("sma:50") and drops plain-text drawings. Drawings without an id get a new one. The
// error is one text: the position with an excerpt of the line when it is known, then
// the message.
Result<ChartWorkspace, DocumentError> parse(std::string_view text);

}  // namespace vek::core::workspace_toml
