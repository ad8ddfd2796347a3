#pragma once
// Amount hiding: while the window's hide-amounts flag is set, money amounts are replaced by
// a fixed mask so the screen can be shown without revealing balances. Every view passes its
// amount texts through these functions; they read the flag reactively, so the whole window
// masks or unmasks at once when it flips. Without an installed flag (other threads, or
// before start-up installs it) amounts show.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/theme/color.h"
#include "core/theme/token.h"

namespace vek::app::visibility {

// Five U+2022 bullets, whatever the amount's length.
inline constexpr std::string_view kMask = "\u2022\u2022\u2022\u2022\u2022";

// The flag, read so the running effect follows it; false when none is installed.
bool amounts_hidden();

// The mask while amounts are hidden (even for the empty text), else a copy of the text.
std::string mask_amount(std::string_view text);

// While amounts are hidden, every amount inside the text masked: a currency symbol with
// the digits, grouping and decimal signs and K/M/B/T suffixes after it, a sign in front
// included ("-$5.00 today" gives "••••• today"), and pence numbers written with a "p".
// Bare numbers (counts, percentages, dates) stay. Otherwise a copy.
std::string mask_amounts_in_text(std::string_view text);
std::string redact_amounts(std::string_view text);

// The colour of a figure that masks: its own while amounts show, the neutral one (secondary
// text) while they are hidden, so a gain or loss colour cannot tell the sign of a masked
// amount. Reads the switch.
core::theme::ThemeToken masked_tone(core::theme::ThemeToken own);

// Whether a text shows a masked amount: it holds the mask.
bool holds_mask(std::string_view text);
// The colour a text is painted in: the neutral one (secondary text) when it holds the mask,
// else its own. Every painter of text asks here, so no view can leave a masked figure in a
// gain or loss colour, whatever style it gave the text. UI thread only (reads the theme).
core::theme::Color painted_color(std::string_view text, core::theme::Color own);

// The texts that introduce an amount, longest first: every currency's prefix once per run
// of equal neighbours, in currency order among equal lengths.
const std::vector<std::string>& symbol_list();

// The first entry of the symbol list the text starts with.
std::optional<std::string_view> leading_symbol(std::string_view text);

}  // namespace vek::app::visibility
