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
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/tags/tag_card.h"
#include "app/logic/pages/tags/tag_dialog.h"
#include "app/logic/pages/tags/tag_list.h"
#include "app/logic/pages/tags/tags_page.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/logic/window/performance/derivation_runs.h"
#include "app/logic/window/tags/tag_state.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/in_view.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/tab_focus.h"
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

// What the cards are computed from, read once for all the cards a change asks for.
template <class F>
void with_card_source(const state::AppState& s, F&& use) {
  const state::TagMemberMap members = s.subject.tag_members.get_untracked();
  const state::OverviewCache overviews = s.loaded.overviews.get_untracked();
  static const app::tags::CompanyOverviews kNoOverviews;
  const core::Currency base = s.portfolio.base_currency.get_untracked();
  s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snapshot) {
    const app::tags::PositionsBySecurity positions = app::tags::positions_by_security(snapshot.positions);
    use(app::tags::TagListSource{members, positions, snapshot.quote_rows,
                                 overviews ? *overviews : kNoOverviews, base, data::local_today()});
  });
}

using SharedCards = std::shared_ptr<const app::tags::CardsById>;

// Cards seen near the view, gathered over a turn: one computation takes all of them.
struct Sightings {
  std::vector<std::pair<QPointer<QWidget>, std::string>> cards;
  bool posted = false;
};

// The list's cards: which of them came near the view (their ids, kept while the list
// lives), and the figures of those, computed on a worker whenever what they read may have
// changed; the newest answer stays until the next one lands.
struct CardSource {
  reactive::Signal<uint64_t> inputs;
  reactive::Signal<std::set<std::string>> seen;
  reactive::Signal<SharedCards> cards;
  std::shared_ptr<Sightings> sightings;
  QPointer<QObject> owner;
};

// What the window hands a computation of the cards: the portfolio's part is copied once per
// snapshot that changed it (by its digest; every time for one without).
struct CardAsk {
  std::optional<std::pair<uint64_t, std::set<std::string>>> last;  // generation and ids asked last
  uint64_t held_digest = 0;
  std::shared_ptr<const app::tags::CardPortfolio> portfolio;
};

app::tags::CardRequest card_request(const state::AppState& s, CardAsk& ask, uint64_t generation,
                                    std::set<std::string> wanted) {
  app::tags::CardRequest r;
  r.generation = generation;
  r.wanted = std::move(wanted);
  r.tags = s.subject.tags.get_untracked();
  r.members = s.subject.tag_members.get_untracked();
  r.overviews = s.loaded.overviews.get_untracked();
  r.base = s.portfolio.base_currency.get_untracked();
  r.today = data::local_today();
  s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snapshot) {
    if (!ask.portfolio || snapshot.digests.held == 0 || snapshot.digests.held != ask.held_digest)
      ask.portfolio = app::tags::card_portfolio(snapshot);
    ask.held_digest = snapshot.digests.held;
  });
  r.portfolio = ask.portfolio;
  return r;
}

CardSource card_source(const state::AppState& s, QObject* owner) {
  CardSource out;
  out.inputs = card_inputs(s);
  out.seen = reactive::create_signal(std::set<std::string>{});
  out.cards = reactive::create_signal(std::make_shared<const app::tags::CardsById>());
  out.sightings = std::make_shared<Sightings>();
  out.owner = owner;
  // Touched only by the one computation running at a time.
  auto cache = std::make_shared<app::tags::TagCardCache>();
  auto runs = app::performance::scoped_derivation_runs();
  auto ask = std::make_shared<CardAsk>();
  reactive::create_effect([s, inputs = out.inputs, seen = out.seen, cards = out.cards, cache, runs, ask] {
    const uint64_t generation = inputs.get();
    std::set<std::string> wanted = seen.get();
    if (wanted.empty() || (ask->last && ask->last->first == generation && ask->last->second == wanted))
      return;
    ask->last.emplace(generation, wanted);
    app::tags::CardRequest request =
        reactive::untrack([&] { return card_request(s, *ask, generation, wanted); });
    app::performance::submit_derivation(s, {}, runs, [cache, request = std::move(request), cards] {
      auto made = std::make_shared<const app::tags::CardsById>(app::tags::compute_cards(*cache, request));
      return std::function<void()>([cards, made = std::move(made)] {
        if (cards.is_alive()) cards.set(made);
      });
    });
  });
  return out;
}

// Cards within a screen of the view are computed with those in it, so a scroll by a screen
// finds them built.
constexpr int kCardsAhead = 1;

// A card within a screen of the view once the list has laid it out, or a scroll later brings
// it there, asks for its figures: a watch's first look can come before the layout places new
// cards, while every one of them sits at the grid's top, so each sighting is looked at again
// a turn later, with every other sighting of that turn.
void compute_when_near(QWidget* card, std::string id, const CardSource& source) {
  toolkit::when_in_view(
      card,
      [guard = QPointer<QWidget>(card), id = std::move(id), source] {
        if (!guard || !source.owner) return;
        source.sightings->cards.emplace_back(guard, id);
        if (std::exchange(source.sightings->posted, true)) return;
        toolkit::on_later_turn(source.owner, [source] {
          source.sightings->posted = false;
          const auto sighted = std::exchange(source.sightings->cards, {});
          std::vector<std::string> near;
          for (const auto& [widget, tag] : sighted) {
            if (!widget) continue;
            if (toolkit::in_view(widget, 0, kCardsAhead))
              near.push_back(tag);
            else
              compute_when_near(widget, tag, source);
          }
          if (near.empty() || !source.seen.is_alive()) return;
          source.seen.update([&](std::set<std::string>& seen) { seen.insert(near.begin(), near.end()); });
        });
      },
      0, kCardsAhead);
}

// The section's tags whenever the list's inputs move; the list keeps every card whose tag
// stays.
std::vector<core::Tag> shown_section(const state::AppState& s, bool pinned, const CardSource& source) {
  (void)source.inputs.get();
  return app::tags::section_tags(s.subject.tags.get_untracked(), pinned);
}

toolkit::View* tag_section(const state::AppState& s, const std::shared_ptr<const TagCardContext>& ctx,
                           bool pinned, const CardSource& source) {
  auto* section = toolkit::box(toolkit::Axis::Column, app::tags::tag_section_style);
  section->setObjectName(pinned ? QStringLiteral("tag-section-pinned") : QStringLiteral("tag-section-all"));
  section->add(toolkit::label(pinned ? app::tags::kPinnedTitle : app::tags::kAllTagsTitle,
                              app::theme::caption_strong_secondary_style));
  auto* grid = toolkit::box(toolkit::Axis::Flow, app::tags::tag_grid_style);
  grid->setObjectName(QStringLiteral("tag-grid"));
  toolkit::keyed_list<core::Tag, std::string>(
      grid, [s, pinned, source] { return shown_section(s, pinned, source); },
      [](const core::Tag& t) { return t.id.str(); },
      [ctx, source](const core::Tag& t) -> QWidget* {
        const std::string id = t.id.str();
        // None until the card's figures are first computed; after that the newest.
        using Data = std::shared_ptr<const app::tags::TagCardData>;
        const auto data = reactive::create_memo<Data>(
            [cards = source.cards, id, last = std::make_shared<Data>()]() -> Data {
              cards.with([&](const SharedCards& now) {
                if (auto it = now->find(id); it != now->end()) *last = it->second;
              });
              return *last;
            });
        const auto rows = [ctx, inputs = source.inputs, tag = t.id] {
          (void)inputs.get();
          std::vector<app::tags::MemberRow> out;
          with_card_source(ctx->s, [&](const app::tags::TagListSource& from) {
            out = app::tags::card_member_rows(tag, from);
          });
          return out;
        };
        toolkit::View* card = tag_card(t.id, TagCardFeed{data, rows}, ctx);
        compute_when_near(card, id, source);
        return card;
      });
  section->add(grid);
  return section;
}
}  // namespace

ui::toolkit::View* tag_list(const state::AppState& s, const app::tags::TagsPageState& page) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  holder->set_layer(0, full);
  // Which sections show: the list is built again only when that changes.
  enum class Shape { Empty, All, PinnedAndAll, PinnedOnly };
  const CardSource source = holder->scope().run([&] { return card_source(s, holder); });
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
      const auto ctx = std::make_shared<const TagCardContext>(
          TagCardContext{s, page, s.shared->callbacks.jobs.tags.tag_mutation, collapsed_card_height(page)});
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
      return modal_card(tag_dialog(page, s.subject.tags, s.shared->callbacks.jobs.tags.tag_mutation),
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
  // The cards take the list keys while the page shows; the chosen one is brought into view.
  root->scope().run([&] {
    // The cards' places in the window, in the order the keys count them.
    auto places = [tags = s.subject.tags, scroll = QPointer<QScrollArea>(scroll)] {
      std::vector<app::Rect> out;
      if (!scroll || !scroll->widget()) return out;
      std::map<std::string, QWidget*> cards;
      for (QWidget* card : scroll->widget()->findChildren<QWidget*>(QStringLiteral("tag-card")))
        cards[card->property("tag_id").toString().toStdString()] = card;
      for (const core::TagId& id : app::tags::card_order(tags.get_untracked())) {
        const auto found = cards.find(id.str());
        // A card not built yet: its place unknown, the keys walk in the shown order.
        if (found == cards.end()) return std::vector<app::Rect>{};
        const QPoint at = found->second->mapTo(scroll->window(), QPoint(0, 0));
        out.push_back({double(at.x()), double(at.y()), double(at.x() + found->second->width()),
                       double(at.y() + found->second->height())});
      }
      return out;
    };
    app::components::table::NavHandle keys = app::tags::card_keys(s, page, std::move(places));
    // The row-menu keys open the chosen card's menu at the card, as a right press on it does.
    keys.context_menu = app::components::table::share_handler<void()>(
        [page, tags = s.subject.tags, scroll = QPointer<QScrollArea>(scroll)] {
          const auto id = app::tags::keyed_card_id(tags.get_untracked(), page.keyed_card.get_untracked());
          if (!id || !scroll) return;
          for (QWidget* card : scroll->widget()->findChildren<QWidget*>(QStringLiteral("tag-card")))
            if (card->property("tag_id").toString().toStdString() == id->str()) {
              (void)toolkit::open_key_menu(*card);
              return;
            }
        });
    const auto registration = app::components::table::keyboard_nav(s.nav.list_navigator, std::move(keys),
                                                                   s.nav.current_view, state::View::Tags);
    reactive::on_cleanup([registration] { app::components::table::release_nav(registration); });
    reactive::create_effect([page, tags = s.subject.tags, scroll = QPointer<QScrollArea>(scroll)] {
      const auto id = app::tags::keyed_card_id(tags.get_untracked(), page.keyed_card.get());
      if (!id || !scroll) return;
      for (QWidget* card : scroll->widget()->findChildren<QWidget*>(QStringLiteral("tag-card")))
        if (card->property("tag_id").toString().toStdString() == id->str()) {
          scroll->ensureWidgetVisible(card, 0, 16);
          break;
        }
    });
  });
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
