#pragma once
// Account numbers never reach an agent whole: every run of five or more ASCII digits in
// free text (account names, audit details) is cut to its last four behind "****".

#include <string>
#include <string_view>

namespace vek::agent::mask {

// The masked copy; other characters, other scripts' digits included, pass unchanged.
std::string mask_digit_runs(std::string_view text);
// Emits a finished run onto `out` (unchanged up to four digits, else "****" and its last
// four) and empties it.
void flush_digit_run(std::string& out, std::string& run);

}  // namespace vek::agent::mask
