#include "app/logic/pages/overview_grid/activity_rows.h"

#include <cmath>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/visibility/visibility.h"
#include "core/unicode.h"

namespace vek::app::overview_grid {

ActivityBadge activity_badge(const state::TransactionRow& row) {
  using K = core::TransactionKind;
  // Shares moved between accounts are no cash move.
  if (row.moves_shares) return {"XFER", Token::ChartCategoryCash};
  switch (row.kind) {
    case K::Buy: return {"BUY", Token::TextPositive};
    case K::Sell: return {"SELL", Token::TextNegative};
    case K::Dividend: return {"DIV", Token::EventDividend};
    case K::Interest: return {"INT", Token::ChartCategoryCash};
    case K::Fee: return {"FEE", Token::TextSecondary};
    case K::Split: return {"SPLIT", Token::EventSplit};
    default: return {"CASH", Token::ChartCategoryCash};
  }
}

std::string activity_ticker(const state::TransactionRow& row) {
  return row.symbol.empty() ? std::string("\u2014") : row.symbol;
}

std::vector<std::string> activity_description_choices(const state::TransactionRow& row, bool amounts_hidden) {
  using K = core::TransactionKind;
  if (row.kind == K::Buy || row.kind == K::Sell) {
    const std::string quantity = amounts_hidden ? std::string(visibility::kMask) : row.quantity_text;
    return {quantity + " sh @ " + row.price_text, quantity + " @ " + row.price_text, row.price_text, ""};
  }
  return {core::unicode::to_lower(row.subtype ? *row.subtype : row.kind_label)};
}

std::string fitted_description(const std::vector<std::string>& choices, double width,
                               const components::table::MeasureWidth& measure) {
  if (choices.empty()) return {};
  const StyleRecord style = activity_description_style();
  for (const std::string& text : choices)
    // Whole pixels, as the label lays out: a text a fraction wider would end in an ellipsis.
    if (std::ceil(measure(text, style)) <= width) return text;
  return choices.back();
}

Token activity_amount_tone(const state::TransactionRow& row) {
  return row.direction > 0 ? Token::TextPositive : Token::TextPrimary;
}

void open_transactions_from_widget(const state::NavigationState& nav) {
  nav.current_view.set(state::View::Transactions);
}

StyleRecord activity_badge_style(Token tone) {
  const core::theme::Theme t = theme::current();
  StyleRecord s = mono_text_style(8.5F, Token::TextInverse);
  s.font_weight = t.fonts.weight_strong;
  const core::theme::Color fill = theme::color(t, tone);
  // A theme's tones are picked as text colours, not as grounds, and 8.5 px text loses about a
  // sixth of its contrast to anti-aliasing: the inverse text while it keeps that margin on its
  // own tone, else black or white, whichever stands out more; where even that falls short (a
  // bright orange), the tone moves away from the text until it reads.
  core::theme::Color opaque{fill.r, fill.g, fill.b, 255};
  const core::theme::Color inverse = theme::color(t, Token::TextInverse);
  const core::theme::Color black{0, 0, 0, 255}, white{255, 255, 255, 255};
  const core::theme::Color end =
      theme::contrast_ratio(black, opaque) >= theme::contrast_ratio(white, opaque) ? black : white;
  const double kept = theme::contrast_ratio(inverse, opaque);
  const core::theme::Color text =
      kept >= theme::kSmallTextContrast || kept >= theme::contrast_ratio(end, opaque) ? inverse : end;
  opaque = theme::ensure_contrast(opaque, text, theme::kSmallTextContrast);
  s.background = core::theme::Color{opaque.r, opaque.g, opaque.b, fill.a};
  s.color = text;
  s.padding.left = 4;
  s.padding.right = 4;
  s.height = theme::Length::px(15);
  // Every badge as wide as the widest, so the tickers after them line up.
  s.min_width = theme::Length::px(34);
  s.radius = 4;
  s.align_items = theme::AlignItems::Center;
  s.flex_shrink = 0;
  return s;
}

StyleRecord activity_ticker_style() {
  StyleRecord s = mono_text_style(11.5F, Token::TextPrimary);
  s.font_weight = theme::current().fonts.weight_strong;
  s.width = theme::Length::px(44);
  s.flex_shrink = 0;
  return s;
}

StyleRecord activity_description_style() { return widget_secondary_label_style(); }

StyleRecord activity_amount_style(Token tone) { return mono_text_style(11, tone); }

StyleRecord activity_date_style() {
  StyleRecord s = mono_text_style(10, Token::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

}  // namespace vek::app::overview_grid
