#pragma once
// How the statement readers tell a figure of an account that does not read, in the words
// the review and the commit line show, and how they quote what the file wrote.

#include <string>
#include <string_view>

namespace vek::data::import {

// A value as the file wrote it, in double quotes, with what does not show written as its
// code: "1<U+0007>0", not a "10" that was never there.
std::string quoted_value(std::string_view as_written);

// "Cash balance unreadable: "18,O73.98" — the account's cash is not changed".
std::string unreadable_cash_text(std::string_view as_written);

// What a refused row leaves out of its account's cash, to follow the refusal: "; its amount
// -17.00 is not imported", the amount as the file wrote it.
std::string amount_not_imported_text(std::string_view as_written);

}  // namespace vek::data::import
