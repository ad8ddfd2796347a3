#include "app/ui/views/tags/tags_page_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>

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

toolkit::View* tag_section(std::string_view title, std::vector<QWidget*> cards) {
  auto* section = toolkit::box(toolkit::Axis::Column, tag_section_style);
  section->setObjectName(title == kPinnedTitle ? QStringLiteral("tag-section-pinned")
                                               : QStringLiteral("tag-section-all"));
  section->add(toolkit::label(title, theme::caption_strong_tertiary_style));
  auto* grid = toolkit::box(toolkit::Axis::Flow, tag_grid_style);
  grid->setObjectName(QStringLiteral("tag-grid"));
  for (QWidget* card : cards) grid->add(card);
  section->add(grid);
  return section;
}

// Taken once per build, in the system's time zone.
core::Date local_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::chrono::year{local.tm_year + 1900} /
         std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
         std::chrono::day{static_cast<unsigned>(local.tm_mday)};
}

}  // namespace tags_page_view_detail
}  // namespace

ui::toolkit::View* tag_list(const state::AppState& s, const TagsPageState& page, double list_width) {
  using namespace tags_page_view_detail;
  const std::vector<core::Tag> tags = s.subject.tags.get_untracked();
  if (tags.empty()) return empty_list(page);
  const state::TagMemberMap members = s.subject.tag_members.get_untracked();
  const state::OverviewCache overviews = s.loaded.overviews.get_untracked();
  static const CompanyOverviews kNoOverviews;
  const core::Currency base = s.portfolio.base_currency.get_untracked();
  const TagCardContext ctx{s, page, s.shared->callbacks.jobs.tag_mutation};
  const double width = card_width(list_width);
  auto* list = toolkit::box(toolkit::Axis::Column, tag_list_style);
  list->setObjectName(QStringLiteral("tag-list"));
  s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snapshot) {
    const TagListSource source{
        members, snapshot.positions, snapshot.quote_rows, overviews ? *overviews : kNoOverviews,
        base,    local_today()};
    auto cards = [&](const std::vector<core::Tag>& section) {
      std::vector<QWidget*> out;
      out.reserve(section.size());
      for (const core::Tag& t : section) out.push_back(tag_card(tag_card_data(t, source), width, ctx));
      return out;
    };
    const TagSections sections = tag_sections(tags);
    if (!sections.pinned.empty()) list->add(tag_section(kPinnedTitle, cards(sections.pinned)));
    list->add(tag_section(kAllTagsTitle, cards(sections.rest)));
  });
  return list;
}

ui::toolkit::View* tag_dialog_layer(QWidget* host, const TagsPageState& page, const state::AppState& s) {
  using namespace tags_page_view_detail;
  auto* layer = new toolkit::View(toolkit::Axis::Column, host);
  layer->setObjectName(QStringLiteral("tag-dialog-layer"));
  toolkit::bind(layer, [page] {
    StyleRecord st = theme::modal_backdrop_style(page.dialog_open.get());
    // The layer fills its host by its own geometry, not by the record's placement.
    st.position.reset();
    st.inset = {};
    st.z_index.reset();
    return st;
  });
  new FillHost(host, layer);
  layer->set_on_click([page] {
    page.dialog_open.set(false);
    return components::EventFlow::Stop;
  });
  layer->set_on_key([page](const QKeyEvent& e) {
    if (!page.dialog_open.get_untracked() || e.key() != Qt::Key_Escape)
      return components::EventFlow::Continue;
    page.dialog_open.set(false);
    return components::EventFlow::Stop;
  });
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  toolkit::dyn_child(holder, [page, s]() -> QWidget* {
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
  toolkit::dyn_child(area, [s, page]() -> QWidget* {
    // The nine inputs, each read so a change of any rebuilds the list.
    const double width = page.tag_list_width.get();
    s.subject.tags.track();
    s.subject.tag_members.track();
    s.subject.symbol_tags.track();
    s.portfolio.portfolio_snapshot.track();
    s.prefs.theme.track();
    s.prefs.hide_amounts.track();
    s.loaded.overviews.track();
    s.portfolio.base_currency.track();
    return reactive::untrack([&] { return tag_list(s, page, width); });
  });
  toolkit::watch_width(area, [page](double width) {
    if (page.tag_list_width.is_alive()) record_list_width(page, width);
  });
  column->add(area);
  centre->add(column);
  root->add(toolkit::transparent_scroll_area(centre));
  tag_dialog_layer(root, page, s);
  return root;
}

QWidget* tags_page(const state::AppState& s) {
  auto* holder = new ui::toolkit::View(ui::toolkit::Axis::Column);
  const TagsPageState page = holder->scope().run([] { return make_tags_page_state(); });
  // The page's state lives in the holder's scope, so it ends with the page.
  QWidget* built = tags_page(s, page);
  theme::StyleRecord fill;
  fill.width = theme::Length::percent(100);
  fill.height = theme::Length::percent(100);
  fill.align_items = theme::AlignItems::Stretch;
  holder->set_layer(0, fill);
  holder->add(built);
  return holder;
}

}  // namespace vek::app::tags
