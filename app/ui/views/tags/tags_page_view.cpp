/*
 * Builds the tags page: a header with a new-tag button, the card sections in a scroll area, and a
 * dialog layer laid over them. The parts share one TagsPageState and meet through its signals.
 * Updates come at two levels: a memo of which sections exist decides when the list is built again,
 * while inside a section a keyed list replaces single cards. One tags_page makes the state in a
 * holder's scope and passes it to the other, which takes it from its caller.
 */
#include "app/ui/views/tags/tags_page_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/theme/colors.h"
#include "app/logic/theme/surface_styles.h"
#include "app/logic/theme/text_styles.h"
#include "app/logic/views/tags/tag_card.h"
#include "app/logic/views/tags/tag_dialog.h"
#include "app/logic/views/tags/tag_list.h"
#include "app/logic/views/tags/tags_page.h"
#include "app/ui/components/button.h"
#include "app/ui/toolkit/bindings.h"
#include "app/ui/toolkit/scroll_area.h"
#include "app/ui/toolkit/text_label.h"
#include "app/ui/toolkit/width_watch.h"
#include "app/ui/views/tags/modal_card_view.h"
#include "app/ui/views/tags/tag_card_view.h"
#include "app/ui/views/tags/tag_dialog_view.h"
#include "core/datetime.h"
#include "reactive/reactive.h"

namespace vek::app::tags {

namespace {
namespace tags_page_view_detail {

namespace toolkit = ui::toolkit;
namespace uic = ui::components;
using theme::StyleRecord;

// Used by the header and by the empty list, so both open the same dialog. The click handler keeps
// its own copy of the page state, as it runs after this call has returned.
toolkit::View* new_tag_button(std::string_view text, const TagsPageState& page) {
  uic::ButtonSpec spec;
  spec.label = std::string(text);
  spec.size = uic::ButtonSize::Medium;
  spec.variant = uic::ButtonVariant::Primary;
  spec.on_click = std::make_shared<const std::function<void()>>([page] { open_new_tag_dialog(page); });
  return uic::button(std::move(spec));
}

// Keeps the layer over the whole of its host.
class FillHost final : public QObject {
 public:
  // Parented to the layer, so the filter goes when the layer does. The first fill is made here
  // because a host that already has its size may send no resize.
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
      // Raised on each fill too, so that siblings added to the host in the meantime do not stay
      // above it.
      layer_->raise();
    }
  }
  // Either widget may be destroyed before the other, so both pointers clear themselves and fill()
  // tests them.
  QPointer<QWidget> host_;
  QPointer<QWidget> layer_;
};

toolkit::View* empty_list(const TagsPageState& page) {
  auto* outer = toolkit::box(toolkit::Axis::Row, tag_list_empty_style);
  outer->setObjectName(QStringLiteral("tag-list-empty"));
  auto* column = toolkit::box(toolkit::Axis::Column, tag_list_empty_column_style);
  column->add(toolkit::label(kEmptyTitle, theme::subtitle_strong_text_style));
  column->add(toolkit::label(kEmptyDetail, theme::body_secondary_style));
  toolkit::View* create = new_tag_button(kCreateFirstLabel, page);
  create->setObjectName(QStringLiteral("tag-create-first"));
  column->add(create);
  outer->add(column);
  return outer;
}

// Taken on every computation of the cards, in the system's time zone.
core::Date local_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0: tm_year 100 with tm_mon 0 becomes year 2000,
  // month 1.
  return std::chrono::year{local.tm_year + 1900} /
         std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
         std::chrono::day{static_cast<unsigned>(local.tm_mday)};
}

// The cards of one section, computed whenever what they show may have changed; the list
// keeps every card whose key stays.
std::vector<TagCardData> section_cards(const state::AppState& s, bool pinned) {
  // These reads, with the currency and the snapshot below, are what the cards depend on: a change
  // to one of them runs this again. The date is not a signal, so a new day shows only at the next
  // run.
  const std::vector<core::Tag> tags = s.subject.tags.get();
  const state::TagMemberMap members = s.subject.tag_members.get();
  const state::OverviewCache overviews = s.loaded.overviews.get();
  // Used when the cache holds nothing; static, so it outlives the call.
  static const CompanyOverviews kNoOverviews;
  const core::Currency base = s.portfolio.base_currency.get();
  std::vector<TagCardData> out;
  // The snapshot is read in place instead of copied, and the source built from it is used only
  // inside this callback.
  s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& snapshot) {
    const TagListSource source{
        members, snapshot.positions, snapshot.quote_rows, overviews ? *overviews : kNoOverviews,
        base,    local_today()};
    // Keeps the order of the tags list, and puts each tag in just one of the two sections.
    for (const core::Tag& t : tags)
      if (t.pinned == pinned) out.push_back(tag_card_data(t, source));
  });
  return out;
}

toolkit::View* tag_section(const state::AppState& s, const TagCardContext& ctx, bool pinned) {
  auto* section = toolkit::box(toolkit::Axis::Column, tag_section_style);
  section->setObjectName(pinned ? QStringLiteral("tag-section-pinned") : QStringLiteral("tag-section-all"));
  section->add(toolkit::label(pinned ? kPinnedTitle : kAllTagsTitle, theme::caption_strong_tertiary_style));
  auto* grid = toolkit::box(toolkit::Axis::Flow, tag_grid_style);
  grid->setObjectName(QStringLiteral("tag-grid"));
  toolkit::keyed_list<TagCardData, std::string>(
      grid, [s, pinned] { return section_cards(s, pinned); },
      [](const TagCardData& d) {
        // The earnings chip takes the theme's colour when it is built: read here, a new
        // theme makes new keys.
        const core::theme::Color earnings = theme::event_earnings();
        // One char for each channel, four in all: a channel of 0 stays in the string as a byte and
        // does not cut it short.
        const std::string colour{static_cast<char>(earnings.r), static_cast<char>(earnings.g),
                                 static_cast<char>(earnings.b), static_cast<char>(earnings.a)};
        return tag_card_key(d, colour);
      },
      [ctx](const TagCardData& d) -> QWidget* { return tag_card(d, ctx); });
  section->add(grid);
  return section;
}

}  // namespace tags_page_view_detail
}  // namespace

ui::toolkit::View* tag_list(const state::AppState& s, const TagsPageState& page) {
  using namespace tags_page_view_detail;
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  theme::StyleRecord full;
  full.width = theme::Length::percent(100);
  holder->set_layer(0, full);
  // Which sections show: the list is built again only when that changes.
  enum class Shape { Empty, All, PinnedAndAll };
  // With three tags, one of them pinned, the value is PinnedAndAll. Unpinning that tag gives All
  // and a new list; adding an unpinned tag leaves the value as it was, and only the keyed grid
  // changes.
  const reactive::Memo<Shape> shape = holder->scope().run([&] {
    return reactive::create_memo<Shape>([s] {
      return s.subject.tags.with([](const std::vector<core::Tag>& tags) {
        if (tags.empty()) return Shape::Empty;
        const bool any_pinned =
            std::any_of(tags.begin(), tags.end(), [](const core::Tag& t) { return t.pinned; });
        return any_pinned ? Shape::PinnedAndAll : Shape::All;
      });
    });
  });
  toolkit::dyn_child(holder, [s, page, shape]() -> QWidget* {
    const Shape now = shape.get();
    // Untracked, so signals read while building do not subscribe the whole list; the shape stays
    // its only trigger.
    return reactive::untrack([&]() -> QWidget* {
      if (now == Shape::Empty) return empty_list(page);
      const TagCardContext ctx{s, page, s.shared->callbacks.jobs.tag_mutation};
      auto* list = toolkit::box(toolkit::Axis::Column, tag_list_style);
      list->setObjectName(QStringLiteral("tag-list"));
      if (now == Shape::PinnedAndAll) list->add(tag_section(s, ctx, true));
      // Added even when every tag is pinned; its grid then has no cards.
      list->add(tag_section(s, ctx, false));
      return list;
    });
  });
  return holder;
}

ui::toolkit::View* tag_dialog_layer(QWidget* host, const TagsPageState& page, const state::AppState& s) {
  using namespace tags_page_view_detail;
  auto* layer = new toolkit::View(toolkit::Axis::Column, host);
  layer->setObjectName(QStringLiteral("tag-dialog-layer"));
  // The layer stays for as long as its host does; opening and closing change its style and the
  // content of the holder below.
  toolkit::bind(layer, [page] {
    StyleRecord st = theme::modal_backdrop_style(page.dialog_open.get());
    // The layer fills its host by its own geometry, not by the record's placement.
    st.position.reset();
    st.inset = {};
    st.z_index.reset();
    return st;
  });
  // The layer owns the filter as its parent, so the pointer need not be kept.
  new FillHost(host, layer);
  layer->set_on_click([page] {
    page.dialog_open.set(false);
    return components::EventFlow::Stop;
  });
  layer->set_on_key([page](const QKeyEvent& e) {
    // An event handler has nothing to subscribe, so the flag is read untracked. While the dialog
    // is closed, or for a key other than Escape, the event goes on to other handlers.
    if (!page.dialog_open.get_untracked() || e.key() != Qt::Key_Escape)
      return components::EventFlow::Continue;
    page.dialog_open.set(false);
    return components::EventFlow::Stop;
  });
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  toolkit::dyn_child(holder, [page, s]() -> QWidget* {
    // Closing swaps the dialog for an empty view, so each opening builds it anew.
    if (!page.dialog_open.get()) return new toolkit::View;
    return reactive::untrack(
        [&] { return modal_card(tag_dialog(page, s.shared->callbacks.jobs.tag_mutation), kTagDialogWidth); });
  });
  layer->add(holder);
  return layer;
}

QWidget* tags_page(const state::AppState& s, const TagsPageState& page) {
  using namespace tags_page_view_detail;
  auto* root = toolkit::box(toolkit::Axis::Column, theme::full_width_surface_style);
  root->setObjectName(QStringLiteral("tags-page"));

  auto* centre = toolkit::box(toolkit::Axis::Row, tags_page_centre_style);
  auto* column = toolkit::box(toolkit::Axis::Column, tags_page_column_style);
  auto* header = toolkit::box(toolkit::Axis::Row, tags_header_style);
  header->add(toolkit::label(kTagsTitle, theme::page_title_text_style));
  header->add(toolkit::grow_spacer());
  toolkit::View* add = new_tag_button(kNewTagLabel, page);
  add->setObjectName(QStringLiteral("tags-new-tag"));
  header->add(add);
  column->add(header);

  auto* area = toolkit::box(toolkit::Axis::Column, tags_list_area_style);
  area->setObjectName(QStringLiteral("tag-list-area"));
  area->add(tag_list(s, page));
  toolkit::watch_width(area, [page](double width) {
    // A resize can still arrive after the scope that owns the signal has ended; the width is then
    // dropped.
    if (page.tag_list_width.is_alive()) record_list_width(page, width);
  });
  column->add(area);
  centre->add(column);
  root->add(toolkit::transparent_scroll_area(centre));
  // Comes after the scroll area is added: the layer raises itself when made, and so lies over it.
  tag_dialog_layer(root, page, s);
  return root;
}

QWidget* tags_page(const state::AppState& s) {
  auto* holder = new ui::toolkit::View(ui::toolkit::Axis::Column);
  const TagsPageState page = holder->scope().run([] { return make_tags_page_state(); });
  // The page's state lives in the holder's scope, so it ends with the page.
  QWidget* built = tags_page(s, page);
  // The holder has no style of its own, so this record gives it the full size of its place and
  // stretches the page across it.
  theme::StyleRecord fill;
  fill.width = theme::Length::percent(100);
  fill.height = theme::Length::percent(100);
  fill.align_items = theme::AlignItems::Stretch;
  holder->set_layer(0, fill);
  holder->add(built);
  return holder;
}

}  // namespace vek::app::tags
