#include "app/ui/pages/security/page_header_view.h"

#include <utility>

#include "app/logic/kit/security/shared_widgets.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/security/page_header.h"
#include "app/logic/pages/security/period_returns.h"
#include "app/logic/pages/security/tiles.h"
#include "app/ui/kit/components/chips.h"
#include "app/ui/kit/security/pill_label_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/shared_widgets_view.h"
#include "app/ui/window/customize/helpers_view.h"
#include "data/clock.h"

namespace vek::app::ui::security {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

template <class F>
View* box(Axis axis, F style) {
  return ui::toolkit::box(axis, std::function<app::theme::StyleRecord()>(style));
}

View* empty() { return new View; }

View* price_group(const app::security::HeaderSnapshot& snap) {
  if (snap.price_state != app::security::PriceState::Known) {
    auto* dash = ui::toolkit::label("\u2014", app::security::header_price_dash_style);
    dash->setObjectName(QStringLiteral("header-price"));
    auto* row = box(Axis::Row, [] { return app::security::price_group_style(false); });
    row->add(dash);
    return row;
  }
  const bool badge = snap.day_change.has_value();
  ui::toolkit::View* row = box(Axis::Row, [badge] { return app::security::price_group_style(badge); });
  row->setObjectName(QStringLiteral("price-group"));
  auto* price = ui::toolkit::label(app::security::header_price_text(snap), app::security::header_price_style);
  price->setObjectName(QStringLiteral("header-price"));
  price->set_max_lines(1);
  row->add(price);
  if (const auto pill = app::security::header_currency_pill(snap)) {
    View* slot = box(Axis::Row, app::security::currency_slot_style);
    slot->add(pill_label(*pill));
    row->add(slot);
  }
  if (badge) row->add(change_badge(*snap.day_change));
  // The pieces keep their own widths at the start of the row.
  row->add(ui::toolkit::grow_spacer());
  return row;
}

View* meta_row(const app::security::HeaderSnapshot& snap, const HeaderContext& ctx) {
  // A flow: the pieces and the tags go on to a further line where the page is
  // narrow.
  ui::toolkit::View* row = box(Axis::Flow, app::security::header_meta_row_style);
  row->setObjectName(QStringLiteral("header-meta"));
  auto* subtitle =
      ui::toolkit::label(app::security::header_subtitle(snap), app::security::header_subtitle_style);
  subtitle->setObjectName(QStringLiteral("header-subtitle"));
  subtitle->set_max_lines(1);
  row->add(subtitle);
  if (snap.overview && snap.overview->sector && !snap.overview->sector->empty())
    row->add(sector_chip(*snap.overview->sector));
  if (app::security::header_held(snap)) {
    auto* held = ui::toolkit::label("HELD", app::security::held_pill_style);
    held->setObjectName(QStringLiteral("held-pill"));
    held->set_max_lines(1);
    row->add(held);
  }
  if (const auto caption = app::security::header_earnings_caption(snap, ctx.today)) {
    View* chip = ui::components::name_date_caption(std::string("Earnings"), caption->date, caption->days);
    chip->setObjectName(QStringLiteral("earnings-caption"));
    row->add(chip);
  }
  if (!app::security::header_trimmed_symbol(snap).empty()) {
    row->add(security_tags(snap.held_key, ctx.symbol_tags, ctx.tag_colors, ctx.open_tag));
    auto* add = ui::toolkit::label("+ Tag", app::security::outlined_chip_style);
    add->setObjectName(QStringLiteral("add-tag"));
    add->set_max_lines(1);
    add->set_on_click(
        [target = ctx.tag_picker_target, snap] { return app::security::add_tag_click(target, snap); });
    row->add(add);
  }
  return row;
}

View* skeleton_tile(std::string_view period) {
  ui::toolkit::View* tile = box(Axis::Column, app::security::period_return_tile_style);
  tile->setObjectName(QStringLiteral("return-skeleton"));
  // No day yet: the title without one.
  tile->add(ui::toolkit::label(app::security::period_return_title(period, core::Date{}, core::Date{}),
                               app::security::block_title_style));
  tile->add(ui::customize::skeleton_bar(16));
  tile->add(ui::customize::skeleton_bar(16));
  return tile;
}

View* return_line(const std::string& name, bool comparison, const std::optional<core::Decimal>& value) {
  ui::toolkit::View* line = box(Axis::Row, app::security::return_line_style);
  line->add(
      ui::toolkit::label(name, [comparison] { return app::security::return_line_name_style(comparison); }));
  line->add(ui::toolkit::grow_spacer());
  const app::security::ReturnText text = app::security::return_tile_text(value);
  auto* figure = ui::toolkit::label(
      text.text, [token = text.token] { return app::theme::body_strong_style(app::theme::color(token)); });
  figure->setObjectName(QStringLiteral("return-value"));
  figure->set_max_lines(1);
  line->add(figure);
  return line;
}
}  // namespace

ui::toolkit::View* position_stat(const app::security::PositionStat& stat) {
  ui::toolkit::View* cell = box(ui::toolkit::Axis::Row, app::security::position_stat_style);
  cell->setObjectName(QStringLiteral("position-stat"));
  cell->add(ui::toolkit::label(stat.label, app::theme::caption_secondary_style));
  // A list of accounts may be longer than the page is wide: it wraps; a figure
  // stays whole.
  const bool list = stat.label == "Accounts";
  auto* value =
      ui::toolkit::label(stat.mask == app::security::StatMask::None ? stat.text : std::string(),
                         [token = stat.colour, list, masks = stat.mask != app::security::StatMask::None] {
                           app::theme::StyleRecord s = app::security::small_emphasis_style(
                               app::theme::color(masks ? visibility::masked_tone(token) : token));
                           if (list) {
                             s.text_overflow = app::theme::TextOverflow::Wrap;
                             s.min_width = app::theme::Length::px(0);
                             s.flex_shrink = 1;
                           }
                           return s;
                         });
  value->setObjectName(QStringLiteral("position-stat-value"));
  if (!list) value->set_max_lines(1);
  if (stat.mask != app::security::StatMask::None)
    ui::toolkit::bind_text(value, [plain = stat.text, mask = stat.mask] {
      return app::security::masked_stat_text(plain, mask);
    });
  cell->add(value);
  return cell;
}

ui::toolkit::View* position_strip(std::span<const state::PositionRow> rows, std::string_view held_key,
                                  core::Currency base) {
  const auto stats = app::security::position_stats(rows, held_key, base);
  if (!stats) return nullptr;
  ui::toolkit::View* strip = box(ui::toolkit::Axis::Flow, app::security::position_strip_style);
  strip->setObjectName(QStringLiteral("position-strip"));
  for (const app::security::PositionStat& stat : *stats) strip->add(position_stat(stat));
  return strip;
}

ui::toolkit::View* page_header(const app::security::HeaderSnapshot& snap, const HeaderContext& ctx) {
  using ui::toolkit::Axis;
  ui::toolkit::View* root = box(Axis::Row, app::security::header_root_style);
  root->setObjectName(QStringLiteral("page-header"));
  ui::toolkit::View* left = box(Axis::Column, app::security::header_left_column_style);
  auto* title = ui::toolkit::label(app::security::header_title(snap), app::theme::page_title_text_style);
  title->setObjectName(QStringLiteral("header-title"));
  title->set_max_lines(1);
  left->add(title);
  left->add(meta_row(snap, ctx));
  left->add(price_group(snap));
  ui::toolkit::View* strip = app::security::header_held(snap)
                                 ? position_strip(snap.held_rows, snap.held_key, snap.base_currency)
                                 : nullptr;
  left->add(strip ? strip : empty());
  root->add(left);
  if (snap.overview && snap.overview->website && !snap.overview->website->empty())
    root->add(website_link(*snap.overview->website, ctx.opener));
  else
    root->add(empty());
  return root;
}

ui::toolkit::View* breadcrumb_trail(const app::security::BreadcrumbSignals& signals,
                                    const app::security::BreadcrumbState& state) {
  ui::toolkit::View* row = box(ui::toolkit::Axis::Row, app::security::breadcrumb_row_style);
  row->setObjectName(QStringLiteral("breadcrumb"));
  bool first = true;
  for (const app::security::Crumb& crumb : app::security::breadcrumb_crumbs(state)) {
    if (!first) row->add(crumb_separator());
    first = false;
    ui::toolkit::TextLabel* l = nullptr;
    switch (crumb.kind) {
      case app::security::CrumbKind::Origin:
        l = ui::toolkit::label(crumb.text, [] { return app::security::crumb_link_style(true); });
        l->setObjectName(QStringLiteral("crumb-origin"));
        l->set_on_click([signals, origin = *state.origin] {
          return app::security::breadcrumb_origin_click(signals, origin);
        });
        break;
      case app::security::CrumbKind::History:
        l = ui::toolkit::label(crumb.text, [] { return app::security::crumb_link_style(true); });
        l->setObjectName(QStringLiteral("crumb-history"));
        l->set_on_click(
            [signals, i = crumb.index] { return app::security::breadcrumb_history_click(signals, i); });
        break;
      case app::security::CrumbKind::Current:
        l = ui::toolkit::label(crumb.text, app::theme::caption_strong_primary_style);
        l->setObjectName(QStringLiteral("crumb-current"));
        break;
    }
    l->set_max_lines(1);
    row->add(l);
  }
  row->add(ui::toolkit::grow_spacer());
  return row;
}

ui::toolkit::View* period_returns_card(const app::security::PeriodReturnsInput& input) {
  if (std::holds_alternative<app::security::PeriodReturnsEmpty>(input)) return empty();
  // A row so the tiles share its width equally.
  ui::toolkit::View* row = box(ui::toolkit::Axis::Row, app::security::period_returns_row_style);
  row->setObjectName(QStringLiteral("period-returns"));
  const auto* ready = std::get_if<app::security::PeriodReturnsReady>(&input);
  for (const app::security::ReturnPeriod& p : app::security::kReturnPeriods) {
    if (!ready) {
      row->add(skeleton_tile(p.label));
      continue;
    }
    ui::toolkit::View* tile = box(ui::toolkit::Axis::Column, app::security::period_return_tile_style);
    tile->setObjectName(QStringLiteral("return-tile"));
    tile->add(
        ui::toolkit::label(app::security::period_return_title(p.label, ready->as_of, data::local_today()),
                           app::security::block_title_style));
    tile->add(return_line(ready->symbol, false, ready->security.*p.field));
    tile->add(return_line(ready->comparison_symbol, true, ready->comparison.*p.field));
    row->add(tile);
  }
  return row;
}

}  // namespace vek::app::ui::security
