#include "app/ui/pages/tags/tags_page_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/tags/tag_card.h"
#include "app/logic/pages/tags/tag_dialog.h"
#include "app/logic/pages/tags/tag_list.h"
#include "app/logic/pages/tags/tags_page.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/logic/window/tags/tag_state.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/tags/modal_card_view.h"
#include "app/ui/pages/tags/tag_card_view.h"
#include "app/ui/pages/tags/tag_dialog_view.h"
#include "core/datetime.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::ui::tags {

namespace {
namespace toolkit = ui::toolkit;
namespace uic = ui::components;
using app::theme::StyleRecord;

toolkit::View* new_tag_button(std::string_view text, const app::tags::TagsPageState& page) {
  uic::ButtonSpec spec;
  spec.label = std::string(text);
  spec.size = uic::ButtonSize::Medium;
  spec.variant = uic::ButtonVariant::Primary;
  spec.on_click =
      std::make_shared<const std::function<void()>>([page] { app::tags::open_new_tag_dialog(page); });
  return uic::button(std::move(spec));
}

toolkit::View* empty_list(const app::tags::TagsPageState& page) {
  auto* outer = toolkit::box(toolkit::Axis::Row, app::tags::tag_list_empty_style);
  outer->setObjectName(QStringLiteral("tag-list-empty"));
  auto* column = toolkit::box(toolkit::Axis::Column, app::tags::tag_list_empty_column_style);
  column->add(toolkit::label(app::tags::kEmptyTitle, app::theme::subtitle_strong_text_style));
  column->add(toolkit::label(app::tags::kEmptyDetail, app::theme::body_secondary_style));
  toolkit::View* create = new_tag_button(app::tags::kCreateFirstLabel, page);
  create->setObjectName(QStringLiteral("tag-create-first"));
  column->add(create);
  outer->add(column);
  return outer;
}

// What the list's cards read: a new number whenever any of it changes while the tags page
// shows; a change while it is hidden is read once when it shows again.
reactive::Signal<uint64_t> card_inputs(const state::AppState& s) {
  return app::tags::revision_while_shown(s.nav.current_view, state::View::Tags, [s] {
    s.subject.tags.track();
    s.subject.tag_members.track();
    s.loaded.overviews.track();
    s.portfolio.base_currency.track();
    s.portfolio.portfolio_snapshot.track();
  });
}

struct CardSource {
  reactive::Signal<uint64_t> inputs;
  std::shared_ptr<app::tags::TagCardCache> cache;
  reactive::Signal<size_t> budget;
};

// The key's colour: the earnings chip takes the theme's colour when it is built, so a new
// theme makes new keys.
std::string key_colour() {
  const core::theme::Color earnings = app::theme::event_earnings();
  return {static_cast<char>(earnings.r), static_cast<char>(earnings.g), static_cast<char>(earnings.b),
          static_cast<char>(earnings.a)};
}

// The cards of one section the budget allows, whenever what they show may have changed;
// the list keeps every card whose key stays.
std::vector<app::tags::ShownCard> section_cards(const state::AppState& s, bool pinned,
                                                const CardSource& source) {
  const uint64_t generation = source.inputs.get();
  const std::vector<core::Tag> tags = s.subject.tags.get_untracked();
  const size_t pinned_count = static_cast<size_t>(
      std::count_if(tags.begin(), tags.end(), [](const core::Tag& t) { return t.pinned; }));
  const size_t limit = app::tags::section_card_count(source.budget.get(), pinned ? 0 : pinned_count,
                                                     pinned ? pinned_count : tags.size() - pinned_count);
  if (limit == 0) return {};
  const std::string colour = key_colour();
  if (auto kept = app::tags::cards_in_cache(*source.cache, generation, colour, tags, pinned, limit))
    return *kept;
  const state::TagMemberMap members = s.subject.tag_members.get_untracked();
  const state::OverviewCache overviews = s.loaded.overviews.get_untracked();
  static const app::tags::CompanyOverviews kNoOverviews;
  const core::Currency base = s.portfolio.base_currency.get_untracked();
  std::vector<app::tags::ShownCard> out;
  s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snapshot) {
    const app::tags::PositionsBySecurity positions = app::tags::positions_by_security(snapshot.positions);
    const app::tags::TagListSource from{
        members, positions,          snapshot.quote_rows, overviews ? *overviews : kNoOverviews,
        base,    data::local_today()};
    out = app::tags::cached_cards(*source.cache, generation, colour, tags, pinned, limit, from);
  });
  return out;
}

toolkit::View* tag_section(const state::AppState& s, const TagCardContext& ctx, bool pinned,
                           const CardSource& source) {
  auto* section = toolkit::box(toolkit::Axis::Column, app::tags::tag_section_style);
  section->setObjectName(pinned ? QStringLiteral("tag-section-pinned") : QStringLiteral("tag-section-all"));
  section->add(toolkit::label(pinned ? app::tags::kPinnedTitle : app::tags::kAllTagsTitle,
                              app::theme::caption_strong_secondary_style));
  auto* grid = toolkit::box(toolkit::Axis::Flow, app::tags::tag_grid_style);
  grid->setObjectName(QStringLiteral("tag-grid"));
  toolkit::keyed_list<app::tags::ShownCard, std::string>(
      grid, [s, pinned, source] { return section_cards(s, pinned, source); },
      [](const app::tags::ShownCard& c) { return c.key; },
      [ctx](const app::tags::ShownCard& c) -> QWidget* { return tag_card(*c.data, ctx); });
  section->add(grid);
  return section;
}

// The cards' budget, raised at each later turn of the event loop (after the frame before
// it is laid out and painted) until every card is built.
reactive::Signal<size_t> card_budget(const state::AppState& s, QObject* owner) {
  const auto tag_count = [s] {
    return s.subject.tags.with([](const std::vector<core::Tag>& t) { return t.size(); });
  };
  return toolkit::budget_over_turns(app::tags::first_card_budget(reactive::untrack(tag_count)),
                                    app::tags::kEveryCard, tag_count, app::tags::next_card_budget, owner);
}
}  // namespace

ui::toolkit::View* tag_list(const state::AppState& s, const app::tags::TagsPageState& page) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  holder->set_layer(0, full);
  // Which sections show: the list is built again only when that changes.
  enum class Shape { Empty, All, PinnedAndAll, PinnedOnly };
  const CardSource source = holder->scope().run([&] {
    return CardSource{card_inputs(s), std::make_shared<app::tags::TagCardCache>(), card_budget(s, holder)};
  });
  const reactive::Memo<Shape> shape = holder->scope().run([&] {
    return reactive::create_memo<Shape>([s] {
      return s.subject.tags.with([](const std::vector<core::Tag>& tags) {
        if (tags.empty()) return Shape::Empty;
        const auto pinned =
            std::count_if(tags.begin(), tags.end(), [](const core::Tag& t) { return t.pinned; });
        if (pinned == 0) return Shape::All;
        // Every tag pinned: no heading over an empty rest.
        return static_cast<size_t>(pinned) == tags.size() ? Shape::PinnedOnly : Shape::PinnedAndAll;
      });
    });
  });
  toolkit::dyn_child(holder, [s, page, shape, source]() -> QWidget* {
    const Shape now = shape.get();
    return reactive::untrack([&]() -> QWidget* {
      if (now == Shape::Empty) return empty_list(page);
      const TagCardContext ctx{s, page, s.shared->callbacks.jobs.tags.tag_mutation};
      auto* list = toolkit::box(toolkit::Axis::Column, app::tags::tag_list_style);
      list->setObjectName(QStringLiteral("tag-list"));
      if (now != Shape::All) list->add(tag_section(s, ctx, true, source));
      if (now != Shape::PinnedOnly) list->add(tag_section(s, ctx, false, source));
      return list;
    });
  });
  return holder;
}

ui::toolkit::View* tag_dialog_layer(QWidget* host, const app::tags::TagsPageState& page,
                                    const state::AppState& s) {
  auto* layer = new toolkit::View(toolkit::Axis::Column);
  layer->setObjectName(QStringLiteral("tag-dialog-layer"));
  // An overlay of the page, over the whole of it: while open it holds the window's keys.
  toolkit::OverlaySpec spec;
  spec.z = window::kModalBackdropZ;
  spec.fill_window = true;
  spec.on_key = [page](const QKeyEvent& e) {
    if (!page.dialog_open.get_untracked() || e.key() != Qt::Key_Escape)
      return app::components::EventFlow::Continue;
    page.dialog_open.set(false);
    return app::components::EventFlow::Stop;
  };
  // Its own too, for a field of the dialog that lets Escape go where no window routes keys.
  layer->set_on_key(spec.on_key);
  // Added before its style runs: adding shows it, and a style that hides it must win.
  toolkit::OverlayHost::of(host)->add(layer, std::move(spec));
  toolkit::bind(layer, [page] {
    StyleRecord st = app::theme::modal_backdrop_style(page.dialog_open.get());
    // The layer fills its host by its own geometry, not by the record's placement.
    st.position.reset();
    st.inset = {};
    st.z_index.reset();
    return st;
  });
  layer->set_on_click([page] {
    page.dialog_open.set(false);
    return app::components::EventFlow::Stop;
  });
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  toolkit::dyn_child(holder, [page, s]() -> QWidget* {
    if (!page.dialog_open.get()) return new toolkit::View;
    return reactive::untrack([&] {
      return modal_card(tag_dialog(page, s.shared->callbacks.jobs.tags.tag_mutation),
                        app::tags::kTagDialogWidth);
    });
  });
  layer->add(holder);
  return layer;
}

QWidget* tags_page(const state::AppState& s, const app::tags::TagsPageState& page) {
  auto* root = toolkit::box(toolkit::Axis::Column, app::theme::full_width_surface_style);
  root->setObjectName(QStringLiteral("tags-page"));

  auto* centre = toolkit::box(toolkit::Axis::Row, app::tags::tags_page_centre_style);
  auto* column = toolkit::box(toolkit::Axis::Column, app::tags::tags_page_column_style);
  auto* header = toolkit::box(toolkit::Axis::Row, app::tags::tags_header_style);
  header->add(toolkit::label(app::tags::kTagsTitle, app::theme::page_title_text_style));
  header->add(toolkit::grow_spacer());
  toolkit::View* add = new_tag_button(app::tags::kNewTagLabel, page);
  add->setObjectName(QStringLiteral("tags-new-tag"));
  header->add(add);
  column->add(header);

  auto* area = toolkit::box(toolkit::Axis::Column, app::tags::tags_list_area_style);
  area->setObjectName(QStringLiteral("tag-list-area"));
  area->add(tag_list(s, page));
  toolkit::watch_width(area, [page](double width) {
    if (page.tag_list_width.is_alive()) app::tags::record_list_width(page, width);
  });
  column->add(area);
  centre->add(column);
  QScrollArea* scroll = toolkit::transparent_scroll_area(centre);
  // The cards fill the width the list measured, so the content holds that width when the
  // scroll bar comes and takes room: the list gives up what the content then overflows by.
  toolkit::watch_width(scroll->viewport(), [page, area = QPointer<QWidget>(area),
                                            content = QPointer<QWidget>(centre)](double room) {
    if (!area || !content || !page.tag_list_width.is_alive()) return;
    const double over = content->width() - room;
    if (over > 0) app::tags::record_list_width(page, area->width() - over);
  });
  root->add(scroll);
  tag_dialog_layer(root, page, s);
  return root;
}

QWidget* tags_page(const state::AppState& s) {
  auto* holder = new ui::toolkit::View(ui::toolkit::Axis::Column);
  const app::tags::TagsPageState page = holder->scope().run([] { return app::tags::make_tags_page_state(); });
  // The page's state lives in the holder's scope, so it ends with the page.
  QWidget* built = tags_page(s, page);
  app::theme::StyleRecord fill;
  fill.width = app::theme::Length::percent(100);
  fill.height = app::theme::Length::percent(100);
  fill.align_items = app::theme::AlignItems::Stretch;
  holder->set_layer(0, fill);
  holder->add(built);
  return holder;
}

}  // namespace vek::app::ui::tags
