#pragma once
// The colour that marks an account wherever it is listed (the accounts page's rows, the
// holdings and transactions cells): its chosen tag colour, else a chart-category colour
// picked by its id, so an account keeps one colour from run to run.

#include <optional>
#include <string>
#include <string_view>

#include "core/theme/color.h"
#include "core/theme/token.h"

namespace vek::app::accounts {

// h = h × 31 + byte over the id's bytes (unsigned 32-bit, wrapping, from 0); entry h mod 5 of
// equity, ETF, fixed income, cash, other. The empty id gives equity.
core::theme::ThemeToken account_hash_token(std::string_view account_id);

// The key's tag colour when it names one of the eight; otherwise (no key, or an unknown
// one) the hashed token's colour. Reads the active theme.
core::theme::Color account_accent_color(std::string_view account_id,
                                        const std::optional<std::string>& color_key);

}  // namespace vek::app::accounts
