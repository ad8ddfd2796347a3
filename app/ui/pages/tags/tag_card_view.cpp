#include "app/ui/pages/tags/tag_card_view.h"

#include <QChildEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/tags/tag_card.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/tags/picker_styles.h"
#include "app/ui/kit/components/chips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "reactive/reactive.h"

namespace vek::app::ui::tags {

namespace {
namespace toolkit = ui::toolkit;
using app::theme::StyleRecord;

toolkit::SvgIcon* icon(std::string_view svg, std::function<StyleRecord()> style) {
  auto* i = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  toolkit::bind(i, std::move(style));
  return i;
}

// A secondary-button press anywhere on the card, its later children included: the card's
// menu at the pointer, and the press goes no further (so no click follows it).
class SecondaryPress final : public QObject {
 public:
  SecondaryPress(QWidget* card, std::function<void(QPointF)> on_press)
      : QObject(card), card_(card), on_press_(std::move(on_press)) {
    watch(card);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ChildAdded:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton) break;
        if (event->type() == QEvent::MouseButtonPress && card_) {
          auto* widget = static_cast<QWidget*>(watched);
          on_press_(QPointF(widget->mapTo(card_->window(), mouse->position().toPoint())));
        }
        return true;
      }
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void watch(QWidget* w) {
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) watch(child);
  }

  QPointer<QWidget> card_;
  std::function<void(QPointF)> on_press_;
};

core::TagColor shown_color(const core::Tag& tag) {
  return tag.color ? *tag.color : window::automatic_tag_color(tag.name);
}

toolkit::View* header_row(const core::Tag& tag) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::tags::tag_card_header_style);
  auto* dot = new toolkit::View;
  toolkit::bind(dot, [color = shown_color(tag)] { return app::tags::tag_card_dot_style(color); });
  row->add(dot);
  auto* name = toolkit::label(tag.name, app::tags::tag_card_name_style);
  name->setObjectName(QStringLiteral("tag-card-name"));
  name->set_max_lines(1);
  row->add(name);
  row->add(toolkit::grow_spacer());
  if (tag.pinned) {
    auto* pin = icon(app::tags::pin_icon_svg(), app::tags::tag_card_icon_style);
    pin->setObjectName(QStringLiteral("tag-card-pin"));
    row->add(pin);
  } else {
    auto* none = new toolkit::View;
    none->set_layer(0, app::tags::tag_card_no_pin_style());
    row->add(none);
  }
  return row;
}

toolkit::View* chip_row(const app::tags::TagCardData& data) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::tags::tag_card_chip_row_style);
  row->setObjectName(QStringLiteral("tag-card-chips"));
  if (const std::optional<app::tags::ChipText> mover = app::tags::mover_chip(data.summary)) {
    row->add(
        toolkit::label(mover->text, [tone = mover->tone] { return app::tags::tinted_caption_style(tone); }));
  }
  if (data.next_earnings) {
    row->add(ui::components::calendar_chip(app::tags::earnings_chip_text(*data.next_earnings),
                                           app::theme::event_earnings()));
  }
  if (data.median_pe) {
    row->add(toolkit::label(app::tags::median_pe_chip_text(*data.median_pe), [] {
      return app::tags::tinted_caption_style(core::theme::ThemeToken::TextSecondary);
    }));
  }
  // The chips keep their own widths, from the start of the row.
  row->add(toolkit::grow_spacer());
  return row;
}

toolkit::View* card_body(const app::tags::TagCardData& data, const TagCardContext& ctx) {
  auto* body = toolkit::box(toolkit::Axis::Column, app::tags::tag_card_body_style);
  body->setObjectName(QStringLiteral("tag-card-body"));
  body->set_on_click([s = ctx.s, id = data.tag.id] { return app::tags::open_tag_page(s, id); });
  body->add(header_row(data.tag));
  auto* count =
      toolkit::label(app::tags::member_count_text(data.summary), app::tags::tag_card_subtitle_style);
  count->setObjectName(QStringLiteral("tag-card-count"));
  count->set_max_lines(1);
  body->add(count);
  auto* value = toolkit::label("", app::theme::large_strong_primary_style);
  toolkit::bind_text(value, [v = data.summary.market_value] { return visibility::mask_amount(v); });
  value->setObjectName(QStringLiteral("tag-card-value"));
  body->add(value);
  auto* change = toolkit::label("", [tone = app::tags::day_change_tone(data.summary)] {
    return app::tags::coloured_small_text_style(app::theme::color(tone));
  });
  toolkit::bind_text(change, [c = data.summary.day_change + "  " + data.summary.day_change_pct] {
    return visibility::redact_amounts(c);
  });
  change->setObjectName(QStringLiteral("tag-card-change"));
  body->add(change);
  body->add(toolkit::grow_spacer());
  body->add(chip_row(data));
  return body;
}

bool expanded(const app::tags::TagsPageState& page, const core::TagId& id) {
  return page.tag_card_set.with([&](const std::set<std::string>& open) { return open.count(id.str()) != 0; });
}

toolkit::View* toggle_row(const core::TagId& id, const app::tags::TagsPageState& page) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::tags::tag_card_toggle_row_style);
  row->setObjectName(QStringLiteral("tag-card-toggle"));
  row->set_on_click([page, id] { return app::tags::toggle_card_members(page, id); });
  row->add(toolkit::label(app::tags::kHoldingsLabel, app::theme::caption_heading_style));
  auto* chevron = new toolkit::View;
  toolkit::dyn_child(chevron, [page, id]() -> QWidget* {
    const bool open = expanded(page, id);
    return reactive::untrack([&] {
      auto* i = icon(app::tags::chevron_svg(open), app::tags::module_icon_style);
      i->setObjectName(open ? QStringLiteral("tag-card-chevron-up")
                            : QStringLiteral("tag-card-chevron-down"));
      return i;
    });
  });
  row->add(chevron);
  return row;
}
}  // namespace

ui::toolkit::View* tag_card_member_row(const app::tags::MemberRow& member, const state::AppState& s) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::tags::card_member_row_style);
  row->setObjectName(QStringLiteral("tag-member-row"));
  row->set_on_click([s, member] { return app::tags::open_member(s, member); });
  auto* mark = new toolkit::View;
  toolkit::bind(mark, [held = member.held] { return app::tags::held_dot_style(held); });
  row->add(mark);
  row->add(toolkit::label(member.ticker, app::theme::small_emphasis_primary_style));
  row->add(toolkit::grow_spacer());
  row->add(toolkit::label(app::tags::member_change_text(member), [up = member.day_up] {
    using core::theme::ThemeToken;
    return app::tags::coloured_small_text_style(
        app::theme::color(up ? ThemeToken::TextPositive : ThemeToken::TextNegative));
  }));
  return row;
}

ui::toolkit::View* tag_card_member_section(const std::vector<app::tags::MemberRow>& rows,
                                           const state::AppState& s) {
  auto* section = toolkit::box(toolkit::Axis::Column, app::tags::member_section_style);
  section->setObjectName(QStringLiteral("tag-member-section"));
  section->add(toolkit::box(toolkit::Axis::Row, app::tags::member_divider_style));
  auto* list = toolkit::box(toolkit::Axis::Column, app::tags::member_rows_style);
  for (const app::tags::MemberRow& r : app::tags::card_member_order(rows))
    list->add(tag_card_member_row(r, s));
  section->add(list);
  return section;
}

ui::toolkit::View* tag_card(const app::tags::TagCardData& data, const TagCardContext& ctx) {
  auto* card = toolkit::box(toolkit::Axis::Column, [page = ctx.page] {
    return app::tags::tag_card_style(app::tags::card_width(page.tag_list_width.get()));
  });
  card->setObjectName(QStringLiteral("tag-card"));
  card->setProperty("tag_id", QString::fromStdString(data.tag.id.str()));
  card->add(card_body(data, ctx));

  auto* members = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  members->set_layer(0, full);
  toolkit::dyn_child(members, [page = ctx.page, s = ctx.s, id = data.tag.id, rows = data.rows]() -> QWidget* {
    if (!expanded(page, id)) return new toolkit::View;
    return reactive::untrack([&] { return tag_card_member_section(rows, s); });
  });
  card->add(members);
  card->add(toggle_row(data.tag.id, ctx.page));

  new SecondaryPress(card, [ctx, tag = data.tag](QPointF at) {
    app::tags::open_tag_card_menu(ctx.s, ctx.page, tag, state::WindowPoint{at.x(), at.y()}, ctx.edit);
  });
  return card;
}

}  // namespace vek::app::ui::tags
