/*
 * Picks an account's colour in two steps: a stored key that parses as a tag colour wins, and a
 * missing or unreadable key falls through to the token hashed from the id.
 */
#include "app/logic/kit/accounts/account_accent.h"

#include "app/logic/kit/theme/colors.h"
#include "core/records.h"

namespace vek::app::accounts {

core::theme::ThemeToken account_hash_token(std::string_view account_id) {
  return theme::hashed_category_token(account_id);
}

core::theme::Color account_accent_color(std::string_view account_id,
                                        const std::optional<std::string>& color_key) {
  if (color_key) {
    if (auto tag = core::TagColor::parse(*color_key)) return theme::tag_color(*tag);
  }
  return theme::color(account_hash_token(account_id));
}

}  // namespace vek::app::accounts
