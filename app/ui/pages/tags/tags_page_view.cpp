#include "app/ui/pages/tags/tags_page_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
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
#include "app/logic/window/tags/tag_state.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/tags/modal_card_view.h"
#include "app/ui/pages/tags/tag_card_view.h"
#include "app/ui/pages/tags/tag_dialog_view.h"
#include "core/datetime.h"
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

// Keeps the layer over the whole of its host.
class FillHost final : public QObject {
 public:
  FillHost(QWidget* host, QWidget* layer) : QObject(layer), host_(host), layer_(layer) {
    host->installEventFilter(this);
    fill();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == host_ && event->type() == QEvent::Resize) fill();
    return QObject::eventFilter(watched, event);
  }

 private:
  void fill() {
    if (host_ && layer_) {
      layer_->setGeometry(host_->rect());
      layer_->raise();
    }
  }
  QPointer<QWidget> host_;
  QPointer<QWidget> layer_;
};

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

using ListCards = reactive::Signal<std::shared_ptr<const app::tags::TagListCards>>;

// The cards of one section once the list's cards have come; none before.
std::vector<app::tags::ShownCard> section_cards(bool pinned, const ListCards& cards) {
  const std::shared_ptr<const app::tags::TagListCards> now = cards.get();
  if (!now) return {};
  return pinned ? now->pinned : now->rest;
}

toolkit::View* tag_section(const TagCardContext& ctx, bool pinned, const ListCards& cards) {
  auto* section = toolkit::box(toolkit::Axis::Column, app::tags::tag_section_style);
  section->setObjectName(pinned ? QStringLiteral("tag-section-pinned") : QStringLiteral("tag-section-all"));
  section->add(toolkit::label(pinned ? app::tags::kPinnedTitle : app::tags::kAllTagsTitle,
                              app::theme::caption_strong_secondary_style));
  auto* grid = toolkit::box(toolkit::Axis::Flow, app::tags::tag_grid_style);
  grid->setObjectName(QStringLiteral("tag-grid"));
  // A card stays while its tag does: what it shows follows the list's cards in place, so a
  // change rebuilds the content of the cards it moves and only of those built.
  toolkit::keyed_list<app::tags::ShownCard, std::string>(
      grid, [pinned, cards] { return section_cards(pinned, cards); },
      [](const app::tags::ShownCard& c) { return c.data->tag.id.str(); },
      [ctx, pinned, cards](const app::tags::ShownCard& first) -> QWidget* {
        const auto now = reactive::create_memo<app::tags::ShownCard>(
            [pinned, cards, first] {
              const std::string& id = first.data->tag.id.str();
              for (const app::tags::ShownCard& c : section_cards(pinned, cards))
                if (c.data->tag.id.str() == id) return c;
              return first;  // leaving the list with this change
            },
            [](const app::tags::ShownCard& a, const app::tags::ShownCard& b) { return a.key == b.key; });
        return tag_card(now, ctx);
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
  // The cards are computed off the window's thread: the list's frame shows at once and
  // its cards when they come.
  const ListCards cards = holder->scope().run([&] {
    ListCards out = reactive::create_signal(std::shared_ptr<const app::tags::TagListCards>());
    app::tags::tag_cards_effect(s, card_inputs(s), out);
    return out;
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
  toolkit::dyn_child(holder, [s, page, shape, cards]() -> QWidget* {
    const Shape now = shape.get();
    return reactive::untrack([&]() -> QWidget* {
      if (now == Shape::Empty) return empty_list(page);
      const TagCardContext ctx{s, page, s.shared->callbacks.jobs.tags.tag_mutation};
      auto* list = toolkit::box(toolkit::Axis::Column, app::tags::tag_list_style);
      list->setObjectName(QStringLiteral("tag-list"));
      if (now != Shape::All) list->add(tag_section(ctx, true, cards));
      if (now != Shape::PinnedOnly) list->add(tag_section(ctx, false, cards));
      return list;
    });
  });
  return holder;
}

ui::toolkit::View* tag_dialog_layer(QWidget* host, const app::tags::TagsPageState& page,
                                    const state::AppState& s) {
  auto* layer = new toolkit::View(toolkit::Axis::Column, host);
  layer->setObjectName(QStringLiteral("tag-dialog-layer"));
  toolkit::bind(layer, [page] {
    StyleRecord st = app::theme::modal_backdrop_style(page.dialog_open.get());
    // The layer fills its host by its own geometry, not by the record's placement.
    st.position.reset();
    st.inset = {};
    st.z_index.reset();
    return st;
  });
  new FillHost(host, layer);
  layer->set_on_click([page] {
    page.dialog_open.set(false);
    return app::components::EventFlow::Stop;
  });
  layer->set_on_key([page](const QKeyEvent& e) {
    if (!page.dialog_open.get_untracked() || e.key() != Qt::Key_Escape)
      return app::components::EventFlow::Continue;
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
