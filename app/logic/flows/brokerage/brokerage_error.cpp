/*
 * Sorts a failed service call by its code or its text, and joins the caller's words to the error's
 * own.
 */
#include "app/logic/flows/brokerage/brokerage_error.h"

#include <variant>

namespace vek::app::snaptrade_flow {

bool means_outdated_build(const data::DataError& error) {
  const auto* service = std::get_if<data::DataError::SnapTrade>(&error.v);
  // A wrapped answer keeps only its text.
  return (service && service->code == "1076") ||
         error.fmt().find("snaptrade error (1076)") != std::string::npos;
}

// `what` is joined as given, so it brings its own separator, as in "initial sync failed: ".
BrokerageError service_error(std::string_view what, const data::DataError& error) {
  return {means_outdated_build(error) ? BrokerageErrorKind::OutdatedBuild : BrokerageErrorKind::Service,
          std::string(what) + error.fmt()};
}

}  // namespace vek::app::snaptrade_flow
