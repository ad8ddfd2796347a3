#include "app/logic/pages/tags/delete_tag_dialog.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::tags {

namespace {
using theme::StyleRecord;
using T = theme::ThemeToken;

StyleRecord button(const theme::Theme& t) {
  theme::StyleRecord s;
  s.set_padding(14, 8);
  s.radius = 6;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.cursor = theme::Cursor::Pointer;
  return s;
}
}  // namespace

std::string delete_tag_title(const std::string& name) { return "Delete \u201c" + name + "\u201d?"; }

std::string delete_tag_body(size_t members) {
  if (members == 1) return "Removes the tag from 1 security. Securities are never deleted.";
  return "Removes the tag from " + std::to_string(members) + " securities. Securities are never deleted.";
}

void confirm_tag_delete(const DeleteRequest& request, const MutationSlot& mutate) {
  const std::optional<state::DeleteTagConfirmation> now = request.get_untracked();
  if (!now) return;
  if (mutate && *mutate) (*mutate)(state::tag_edit::Delete{now->tag_id});
  request.set(std::nullopt);
}

void cancel_tag_delete(const DeleteRequest& request) { request.set(std::nullopt); }

theme::StyleRecord delete_dialog_title_style() {
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_subtitle);
  s.font_weight = t.fonts.weight_strong;
  s.color = theme::color(t, theme::ThemeToken::TextPrimary);
  return s;
}

theme::StyleRecord delete_dialog_body_style() {
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.color = theme::color(t, theme::ThemeToken::TextSecondary);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord delete_dialog_cancel_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = button(t);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.background = theme::color(t, T::BgSurface);
  s.hover.edit().background = theme::color(t, T::BgHover);
  s.color = theme::color(t, T::TextPrimary);
  return s;
}

theme::StyleRecord delete_dialog_confirm_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = button(t);
  s.set_border(1, theme::color(t, T::BorderDefault));
  s.background = theme::color(t, T::TextNegative);
  s.hover.edit().background = theme::color(t, T::TextNegative);
  s.color = theme::color(t, T::BgPrimary);
  s.font_weight = t.fonts.weight_strong;
  return s;
}

}  // namespace vek::app::tags
