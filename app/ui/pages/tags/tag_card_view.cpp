/*
 * Builds the card of one tag in layers, each rebuilt by its own memo or signal. The outer slot
 * holds a placeholder until there are figures or the card is expanded; the content inside it
 * stacks body, members and toggle row, and the body's header and chips are rebuilt separately from
 * its texts. Figures arrive through a memo of a shared pointer that is null at first, so what
 * reads through it is built behind a null check. Secondary presses and the menu key are caught for
 * the whole card and lead to one menu function, which looks the tag up afresh.
 */
#include "app/ui/pages/tags/tag_card_view.h"

#include <QChildEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/tags/tag_card.h"
#include "app/logic/pages/tags/tags_page.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/tags/picker_styles.h"
#include "app/ui/kit/components/chips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/customize/helpers_view.h"
#include "core/tag_colors.h"
#include "reactive/reactive.h"

namespace vek::app::ui::tags {

namespace {
namespace toolkit = ui::toolkit;
using app::theme::StyleRecord;

toolkit::SvgIcon* icon(std::string_view svg, std::function<StyleRecord()> style) {
  // QByteArray copies the bytes, so the text behind `svg` needs to last no longer than this call,
  // and it needs no terminating zero.
  auto* i = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  toolkit::bind(i, std::move(style));
  return i;
}

// A secondary-button press anywhere on the card, its later children included: the card's
// menu at the pointer, and the press goes no further (so no click follows it).
class SecondaryPress final : public QObject {
 public:
  // The card is the parent and deletes the filter. The whole existing tree is watched from here
  // on, since a press on a child goes to that child's filters first.
  SecondaryPress(QWidget* card, std::function<void(QPointF)> on_press)
      : QObject(card), card_(card), on_press_(std::move(on_press)) {
    watch(card);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ChildAdded:
        // Parts of the card are rebuilt long after the constructor has run. A widget added then is
        // watched together with what it already holds, and children it gets later are reported
        // through the filter on it.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons fall through to the base call, so ordinary clicks still reach the card and
        // its rows.
        if (mouse->button() != Qt::RightButton) break;
        if (event->type() == QEvent::MouseButtonPress && card_) {
          auto* widget = static_cast<QWidget*>(watched);
          // The event's position is relative to the widget that was hit, while the menu wants
          // window coordinates. A press at (5, 5) in a child whose corner lies at (100, 40) in the
          // window gives (105, 45).
          on_press_(QPointF(widget->mapTo(card_->window(), mouse->position().toPoint())));
        }
        // Release and double click are consumed as well, though just the press opens the menu. Qt
        // reports the second press of a fast pair as a double click, so two quick presses open the
        // menu once.
        return true;
      }
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Goes down by direct children, and so reaches the whole tree. Meeting a widget twice does no
  // harm: installing the same filter again moves it and doesn't add a second one.
  void watch(QWidget* w) {
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) watch(child);
  }

  // Goes null when the card is destroyed; eventFilter checks it before mapping a position to the
  // card's window.
  QPointer<QWidget> card_;
  std::function<void(QPointF)> on_press_;
};

using CardData = reactive::Memo<std::shared_ptr<const app::tags::TagCardData>>;

// What the header shows of its tag.
struct HeaderLook {
  std::string name;
  core::TagColor color;
  bool pinned = false;
  // This comparison decides whether the header is rebuilt. Something new that header_row shows has
  // to become a field here, or a change to it would go unnoticed.
  friend bool operator==(const HeaderLook&, const HeaderLook&) = default;
};

HeaderLook header_look(const core::Tag& tag) { return {tag.name, core::shown_tag_color(tag), tag.pinned}; }

toolkit::View* header_row(const HeaderLook& look) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::tags::tag_card_header_style);
  auto* dot = new toolkit::View;
  toolkit::bind(dot, [color = look.color] { return app::tags::tag_card_dot_style(color); });
  row->add(dot);
  auto* name = toolkit::label(look.name, app::tags::tag_card_name_style);
  name->setObjectName(QStringLiteral("tag-card-name"));
  name->set_max_lines(1);
  row->add(name);
  row->add(toolkit::grow_spacer());
  if (look.pinned) {
    auto* pin = icon(app::tags::pin_icon_svg(), app::tags::tag_card_icon_style);
    pin->setObjectName(QStringLiteral("tag-card-pin"));
    row->add(pin);
  } else {
    // An unpinned tag gets an empty view where the pin would be, so the row has the same number of
    // children either way.
    auto* none = new toolkit::View;
    none->set_layer(0, app::tags::tag_card_no_pin_style());
    row->add(none);
  }
  return row;
}

// The chips' texts, and the theme's colour the earnings chip is built with.
struct ChipsLook {
  // In the three optional fields, empty means that the chip is left out of the row.
  std::optional<app::tags::ChipText> mover;
  std::optional<std::string> earnings;
  core::theme::Color earnings_colour;
  std::optional<std::string> median_pe;
  friend bool operator==(const ChipsLook&, const ChipsLook&) = default;
};

ChipsLook chips_look(const app::tags::TagCardData& data) {
  ChipsLook out;
  out.mover = app::tags::mover_chip(data.summary);
  if (data.next_earnings) {
    out.earnings = app::tags::earnings_chip_text(*data.next_earnings);
    // Taking the colour here and not in chip_row makes it part of the comparison, so a different
    // colour rebuilds the chip. With no earnings date it keeps its default and can't cause a
    // rebuild by itself.
    out.earnings_colour = app::theme::event_earnings();
  }
  if (data.median_pe) out.median_pe = app::tags::median_pe_chip_text(*data.median_pe);
  return out;
}

toolkit::View* chip_row(const ChipsLook& look) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::tags::tag_card_chip_row_style);
  row->setObjectName(QStringLiteral("tag-card-chips"));
  if (look.mover) {
    row->add(toolkit::label(look.mover->text,
                            [tone = look.mover->tone] { return app::tags::tinted_caption_style(tone); }));
  }
  if (look.earnings) row->add(ui::components::calendar_chip(*look.earnings, look.earnings_colour));
  if (look.median_pe) {
    row->add(toolkit::label(*look.median_pe, [] {
      return app::tags::tinted_caption_style(core::theme::ThemeToken::TextSecondary);
    }));
  }
  // The chips keep their own widths, from the start of the row.
  row->add(toolkit::grow_spacer());
  return row;
}

// A part of the body built again only when what `look` gives changes.
template <class Look>
toolkit::View* rebuilt_part(std::function<Look()> look, std::function<toolkit::View*(const Look&)> build) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  host->set_layer(0, full);
  // The memo belongs to the host's scope and lives as long as the host. `look` runs again on new
  // figures, but an equal result stops there: if just the market value moves, name, colour and pin
  // compare equal and the header stays as it is.
  const auto now = host->scope().run([&] { return reactive::create_memo<Look>(std::move(look)); });
  toolkit::dyn_child(host, [now, build = std::move(build)]() -> QWidget* {
    const Look shown = now.get();
    return reactive::untrack([&] { return build(shown); });
  });
  return host;
}

// The place of what waits for the card's figures: a bar where the name goes, as high as the
// body (`height` 0), or as the whole collapsed card.
toolkit::View* placeholder(double height) {
  auto* body = toolkit::box(toolkit::Axis::Column, [height] {
    app::theme::StyleRecord s = app::tags::tag_card_body_style();
    if (height > 0) s.height = app::theme::Length::px(height);
    return s;
  });
  body->setObjectName(QStringLiteral("tag-card-placeholder"));
  body->add(ui::customize::skeleton_bar(18));
  return body;
}

// Built once the card's figures are there: its texts follow them in place, its header and
// chips are built again when what they show changes.
toolkit::View* card_body(const core::TagId& id, CardData data,
                         const std::shared_ptr<const TagCardContext>& ctx) {
  // Must be built with `data` already holding figures: the header, the texts and the chips all
  // read through the pointer without a check of their own. card_content sees to that with its
  // `ready` memo.
  auto* body = toolkit::box(toolkit::Axis::Column, app::tags::tag_card_body_style);
  body->setObjectName(QStringLiteral("tag-card-body"));
  body->set_on_click([ctx, id] { return app::tags::open_tag_page(ctx->s, id); });
  body->add(rebuilt_part<HeaderLook>([data] { return header_look(data.get()->tag); }, header_row));
  auto* count = toolkit::label("", app::tags::tag_card_subtitle_style);
  toolkit::bind_text(count, [data] { return app::tags::member_count_text(data.get()->summary); });
  count->setObjectName(QStringLiteral("tag-card-count"));
  count->set_max_lines(1);
  body->add(count);
  auto* value = toolkit::label("", app::theme::large_strong_primary_style);
  toolkit::bind_text(value, [data] { return visibility::mask_amount(data.get()->summary.market_value); });
  value->setObjectName(QStringLiteral("tag-card-value"));
  body->add(value);
  // The amount and its percent apart: each takes the tone of what it reads.
  auto* change = toolkit::box(toolkit::Axis::Row, app::tags::tag_card_change_row_style);
  change->setObjectName(QStringLiteral("tag-card-change"));
  for (size_t i = 0; i < 2; ++i) {
    // Reads the figures anew on each call, so the style and the text that use it follow them
    // independently. Part 0 is the amount and part 1 the percent. When there are fewer parts, a
    // default ChipText is returned in place of an index past the end: with one part, `i` = 1 gives
    // an empty label.
    auto part = [data, i] {
      std::vector<app::tags::ChipText> parts = app::tags::card_change_parts(data.get()->summary);
      return i < parts.size() ? parts[i] : app::tags::ChipText{};
    };
    // A masked amount takes the neutral tone; the percent shows and keeps its own.
    auto* label = toolkit::label("", [part, i] {
      const core::theme::ThemeToken tone = part().tone;
      return app::tags::coloured_small_text_style(
          app::theme::color(i == 0 ? visibility::masked_tone(tone) : tone));
    });
    toolkit::bind_text(label, [part] { return visibility::redact_amounts(part().text); });
    change->add(label);
  }
  change->add(toolkit::grow_spacer());  // the two figures side by side, as one line
  body->add(change);
  // Takes up the spare height, which puts the chips at the foot of the body.
  body->add(toolkit::grow_spacer());
  body->add(rebuilt_part<ChipsLook>([data] { return chips_look(*data.get()); }, chip_row));
  return body;
}

// The read is tracked and covers the whole set, so a memo or child builder that calls this runs
// again when the set changes, whichever card was toggled.
bool expanded(const app::tags::TagsPageState& page, const core::TagId& id) {
  return page.tag_card_set.with([&](const std::set<std::string>& open) { return open.count(id.str()) != 0; });
}

toolkit::View* toggle_row(const core::TagId& id, const app::tags::TagsPageState& page) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::tags::tag_card_toggle_row_style);
  row->setObjectName(QStringLiteral("tag-card-toggle"));
  row->set_on_click([page, id] { return app::tags::toggle_card_members(page, id); });
  row->add(toolkit::label(app::tags::kHoldingsLabel, app::theme::caption_heading_style));
  auto* chevron = new toolkit::View;
  // An icon gets its picture when it is constructed, so turning the chevron means building a new
  // one. Just this child follows the expanded state; the row around it and its click handler stay.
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

// The row keeps a copy of its member and shows the figures as they stood at the build. It doesn't
// follow later ones: expanded_members replaces the whole section when the rows differ.
ui::toolkit::View* tag_card_member_row(const app::tags::MemberRow& member, const state::AppState& s) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::tags::card_member_row_style);
  row->setObjectName(QStringLiteral("tag-member-row"));
  row->set_on_click([s, member] { return app::tags::open_member(s, member); });
  auto* mark = new toolkit::View;
  toolkit::bind(mark, [held = member.held] { return app::tags::held_dot_style(held); });
  row->add(mark);
  row->add(toolkit::label(member.ticker, app::theme::small_emphasis_primary_style));
  row->add(toolkit::grow_spacer());
  const std::string change = app::tags::member_change_text(member);
  // The tone is derived from the very text the label shows, so the two can't disagree. It is
  // computed inside the style function, so the colour can be looked up again without rebuilding
  // the row.
  row->add(toolkit::label(change, [change, up = member.day_up] {
    return app::tags::coloured_small_text_style(app::theme::color(app::theme::figure_tone(change, up)));
  }));
  return row;
}

// Rows appear in the order given. An empty list still gives the section with its divider, and no
// rows under it.
ui::toolkit::View* tag_card_member_section(const std::vector<app::tags::MemberRow>& rows,
                                           const state::AppState& s) {
  auto* section = toolkit::box(toolkit::Axis::Column, app::tags::member_section_style);
  section->setObjectName(QStringLiteral("tag-member-section"));
  section->add(toolkit::box(toolkit::Axis::Row, app::tags::member_divider_style));
  auto* list = toolkit::box(toolkit::Axis::Column, app::tags::member_rows_style);
  for (const app::tags::MemberRow& r : rows) list->add(tag_card_member_row(r, s));
  section->add(list);
  return section;
}

namespace {
// The members of an expanded card, built again only when their rows change.
toolkit::View* expanded_members(const std::function<std::vector<app::tags::MemberRow>()>& member_rows,
                                const std::shared_ptr<const TagCardContext>& ctx) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  holder->set_layer(0, full);
  // The memo is created along with the holder, each time the card is expanded, and belongs to the
  // holder's scope. A collapsed card has no holder and so no memo of rows to keep up to date.
  const auto rows = holder->scope().run(
      [&] { return reactive::create_memo<std::vector<app::tags::MemberRow>>(member_rows); });
  toolkit::dyn_child(holder, [rows, ctx]() -> QWidget* {
    const std::vector<app::tags::MemberRow> now = rows.get();
    return reactive::untrack([&] { return tag_card_member_section(now, ctx->s); });
  });
  return holder;
}
}  // namespace

namespace {
// The body, the members while expanded and the "Holdings" row; the body waits for the card's
// first figures (an expanded card shows its members before) and is built once: later figures
// it follows in place.
toolkit::View* card_content(const core::TagId& id, const TagCardFeed& feed,
                            const std::shared_ptr<const TagCardContext>& ctx) {
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  auto* content = new toolkit::View(toolkit::Axis::Column);
  content->set_layer(0, full);
  auto* body = new toolkit::View(toolkit::Axis::Column);
  body->set_layer(0, full);
  // Reduces the pointer to whether it is set. Each update of the figures brings a new pointer, but
  // the flag stays true, so the body isn't rebuilt for it; just a step between null and set swaps
  // placeholder and body.
  const auto ready = body->scope().run(
      [&] { return reactive::create_memo<bool>([data = feed.data] { return data.get() != nullptr; }); });
  toolkit::dyn_child(body, [ready, id, data = feed.data, ctx]() -> QWidget* {
    const bool now = ready.get();
    // A height of 0 leaves the placeholder at the body's own height, since the members and the
    // toggle row have places of their own below it.
    return reactive::untrack([&]() -> QWidget* { return now ? card_body(id, data, ctx) : placeholder(0); });
  });
  content->add(body);
  auto* members = new toolkit::View(toolkit::Axis::Column);
  members->set_layer(0, full);
  toolkit::dyn_child(members, [ctx, id, rows = feed.member_rows]() -> QWidget* {
    // Read outside `untrack`, so that toggling runs this builder again. A null result leaves the
    // place empty while the card is collapsed.
    if (!expanded(ctx->page, id)) return nullptr;
    return reactive::untrack([&] { return expanded_members(rows, ctx); });
  });
  content->add(members);
  content->add(toggle_row(id, ctx->page));
  return content;
}
}  // namespace

// Measures by building: a toggle row and a body are made just for their size hints and deleted on
// return. The body has no children here, so its height comes from its style alone. With hints of
// 120 and 30, the result is 150. The empty id serves because the row is never shown or clicked.
double collapsed_card_height(const app::tags::TagsPageState& page) {
  const std::unique_ptr<toolkit::View> row(toggle_row(core::TagId(), page));
  const std::unique_ptr<toolkit::View> body(
      toolkit::box(toolkit::Axis::Column, app::tags::tag_card_body_style));
  return body->sizeHint().height() + row->sizeHint().height();
}

ui::toolkit::View* tag_card(const core::TagId& id, TagCardFeed feed,
                            std::shared_ptr<const TagCardContext> ctx) {
  auto* card = toolkit::box(toolkit::Axis::Column, [page = ctx->page, tags = ctx->s.subject.tags, id] {
    // The order of the two tests matters. While no card is keyed, `&&` stops before the tags are
    // read, so the style doesn't depend on the tag list. Once one is, a change of the tags may
    // move the keyed card, so they are read tracked; the second read of `keyed_card` can be
    // untracked because the first has subscribed already.
    const bool keyed = page.keyed_card.get().has_value() && tags.with([&](const std::vector<core::Tag>& all) {
      return app::tags::keyed_card_id(all, page.keyed_card.get_untracked()) == id;
    });
    return app::tags::tag_card_style(app::tags::card_width(page.tag_list_width.get()), keyed);
  });
  card->setObjectName(QStringLiteral("tag-card"));
  card->setProperty("tag_id", QString::fromStdString(id.str()));
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);

  // A list holds a card for every tag: until a card's first figures come (or it is
  // expanded), one box as high as the collapsed card holds its place.
  auto* slot = new toolkit::View(toolkit::Axis::Column);
  slot->set_layer(0, full);
  const auto built = slot->scope().run([&] {
    // Once there are figures, `||` no longer reaches `expanded`, so toggling doesn't run this
    // memo. Before that, expanding the card makes it true and collapsing it again makes it false,
    // which brings the single placeholder back.
    return reactive::create_memo<bool>(
        [data = feed.data, page = ctx->page, id] { return data.get() != nullptr || expanded(page, id); });
  });
  toolkit::dyn_child(slot, [built, id, feed, ctx]() -> QWidget* {
    const bool now = built.get();
    return reactive::untrack([&]() -> QWidget* {
      return now ? card_content(id, feed, ctx) : placeholder(ctx->placeholder_height);
    });
  });
  card->add(slot);

  auto open_menu = [ctx, id](QPointF at) {
    // The tag is looked up at the press and not captured at the build, since its name, colour or
    // pin may have changed while the card stayed. If it has been removed meanwhile, no menu opens.
    // Working on a copy of the list keeps `*tag` valid during the call, even if the signal is set.
    const std::vector<core::Tag> tags = ctx->s.subject.tags.get_untracked();
    const auto tag = std::find_if(tags.begin(), tags.end(), [&](const core::Tag& t) { return t.id == id; });
    if (tag == tags.end()) return;
    app::tags::open_tag_card_menu(ctx->s, ctx->page, *tag, state::WindowPoint{at.x(), at.y()}, ctx->edit);
  };
  // The card owns the filter, so the pointer isn't kept. What the slot holds by now is watched at
  // once, and what it builds later is picked up as it is added.
  new SecondaryPress(card, open_menu);
  // The menu key on the card the list keys chose, or on a control in it, opens the same menu there.
  toolkit::set_key_menu(card, [open_menu](QPoint at) { open_menu(QPointF(at)); });
  return card;
}

}  // namespace vek::app::ui::tags
