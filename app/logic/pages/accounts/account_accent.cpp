/*
 * Picks an account's accent colour: its tag colour when the stored key parses, else a chart colour
 * chosen by hashing the account id.
 */
#include "app/logic/pages/accounts/account_accent.h"

#include <array>
#include <cstdint>

#include "app/logic/kit/theme/colors.h"
#include "core/records.h"

namespace vek::app::accounts {

core::theme::ThemeToken account_hash_token(std::string_view account_id) {
  using T = core::theme::ThemeToken;
  // Order and length decide which colour an id gets, so changing either recolours untagged
  // accounts.
  static constexpr std::array<T, 5> kTokens = {T::ChartCategoryEquity, T::ChartCategoryEtf,
                                               T::ChartCategoryFixedIncome, T::ChartCategoryCash,
                                               T::ChartCategoryOther};
  uint32_t h = 0;
  // The cast gives bytes above 127 the same value whether char is signed or not, and unsigned
  // overflow simply wraps. For "ab": 97 * 31 + 98 = 3105, and 3105 % 5 = 0 picks the first token.
  for (char c : account_id) h = h * 31U + static_cast<unsigned char>(c);
  return kTokens[h % kTokens.size()];
}

core::theme::Color account_accent_color(std::string_view account_id,
                                        const std::optional<std::string>& color_key) {
  if (color_key) {
    if (auto tag = core::TagColor::parse(*color_key)) return theme::tag_color(*tag);
  }
  return theme::color(account_hash_token(account_id));
}

}  // namespace vek::app::accounts
