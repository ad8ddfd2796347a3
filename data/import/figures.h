#pragma once
// How the statement readers tell a figure of an account that does not read, in the words
// the review and the commit line show.

#include <string>
#include <string_view>

namespace vek::data::import {

// "Cash balance unreadable: "18,O73.98" — the account's cash is not changed".
std::string unreadable_cash_text(std::string_view as_written);

}  // namespace vek::data::import
