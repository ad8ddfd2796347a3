/*
 * Builds the widget gallery as a tree of toolkit widgets, or a bare view while the input says it
 * is closed. The rows computed from the given kinds become headings and cards inside a scroll area
 * in the panel, and a root widget then takes the panel and its backdrop and positions both by hand
 * on each resize. The backdrop and the close button write false to the same open signal, while a
 * card's badge hands its click to the logic layer.
 */
#include "app/ui/pages/overview_grid/gallery_view.h"

#include <QByteArray>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <string>
#include <utility>

#include "app/logic/pages/overview_grid/ops.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/grid_view.h"

namespace vek::app::ui::overview_grid {

namespace {
using toolkit::box;
using toolkit::label;

// The QByteArray copies the bytes, so the text behind svg need not outlive the icon or end in a
// null character.
toolkit::SvgIcon* gallery_icon(std::string_view svg, std::function<app::theme::StyleRecord()> style) {
  auto* i = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  toolkit::bind(i, std::move(style));
  return i;
}

// Holds the backdrop over the whole page and the panel over its right edge, full height.
class GalleryRoot final : public toolkit::View {
 public:
  GalleryRoot(QWidget* backdrop, QWidget* panel)
      : View(toolkit::Axis::Column), backdrop_(backdrop), panel_(panel) {
    backdrop_->setParent(this);
    panel_->setParent(this);
    // setParent leaves a widget hidden, so both children need an explicit show.
    backdrop_->show();
    panel_->show();
    // The panel must stack above the backdrop: under it, presses aimed at the cards would land on
    // the backdrop and close the gallery.
    panel_->raise();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    View::resizeEvent(event);
    backdrop_->setGeometry(rect());
    const int w = static_cast<int>(logic::kGalleryPanelWidth);
    // Only the left edge follows the page's width: were the panel 400 wide, a 1000 px page would
    // put it at x = 600. On a page narrower than the panel x turns negative and the panel's left
    // part is cut off.
    panel_->setGeometry(width() - w, 0, w, height());
  }

 private:
  QWidget* backdrop_;
  QWidget* panel_;
};

toolkit::View* card(const state::AppState& s, const logic::GalleryCard& spec) {
  auto* row = box(toolkit::Axis::Row, logic::gallery_card_style);
  row->setObjectName(QString::fromStdString("gallery-card-" + std::string(spec.id)));
  auto* icon_box = box(toolkit::Axis::Row, logic::gallery_icon_box_style);
  icon_box->add(gallery_icon(spec.icon, logic::gallery_icon_style));
  row->add(icon_box);
  auto* text = box(toolkit::Axis::Column, logic::gallery_text_column_style);
  // The column's width is fixed, so each text's wrapped height is known when it is made.
  for (auto [line, style] : {std::pair{spec.title, &logic::gallery_card_title_style},
                             std::pair{spec.description, &logic::gallery_description_style},
                             std::pair{std::string_view(spec.size_line), &logic::gallery_size_line_style}}) {
    toolkit::TextLabel* l = label(line, *style);
    l->setMinimumHeight(l->heightForWidth(static_cast<int>(logic::kGalleryTextWidth)));
    text->add(l);
  }
  row->add(text);
  const bool added = spec.added;
  auto* badge =
      label(logic::gallery_badge_text(added), [added] { return logic::gallery_badge_style(added); });
  badge->setObjectName(QStringLiteral("gallery-badge"));
  // The handler may run long after spec is gone, so it owns copies of the id and title. The added
  // flag is also the one from build time and stays so until the card is built again.
  badge->set_on_click([s, kind = std::string(spec.id), title = std::string(spec.title), added] {
    logic::gallery_add_widget(s, kind, title, added);
    return toolkit::EventFlow::Stop;
  });
  row->add(badge);
  return row;
}
}  // namespace

toolkit::View* widget_gallery(const state::AppState& s, const logic::GalleryInput& input) {
  if (!input.open) return new toolkit::View;
  auto* backdrop = box(toolkit::Axis::Column, logic::gallery_backdrop_style);
  backdrop->setObjectName(QStringLiteral("gallery-backdrop"));
  // The handler captures the signal by value, so it does not depend on the reference s after this
  // function returns.
  backdrop->set_on_click([open = s.layout.widget_gallery_open] {
    open.set(false);
    return toolkit::EventFlow::Stop;
  });

  // Every press inside the panel stays there, away from the backdrop.
  auto* panel = new toolkit::PressBox(toolkit::Axis::Column, [](QWidget&, QMouseEvent*) { return true; });
  panel->setObjectName(QStringLiteral("gallery-panel"));
  toolkit::bind(panel, logic::gallery_panel_style);
  auto* header = box(toolkit::Axis::Row, logic::gallery_header_style);
  header->add(label(logic::kGalleryTitle, logic::gallery_title_style));
  header->add(toolkit::grow_spacer());
  auto* close = box(toolkit::Axis::Row, logic::gallery_close_style);
  close->setObjectName(QStringLiteral("gallery-close"));
  close->add(gallery_icon(logic::close_icon_svg(), [] {
    app::theme::StyleRecord st;
    st.width = app::theme::Length::px(14);
    st.height = app::theme::Length::px(14);
    return st;
  }));
  close->set_on_click([open = s.layout.widget_gallery_open] {
    open.set(false);
    return toolkit::EventFlow::Stop;
  });
  header->add(close);
  panel->add(header);

  auto* content = box(toolkit::Axis::Column, logic::gallery_content_style);
  // A row is either a heading or a card: a non-empty heading decides, and the row's card is then
  // not read.
  for (const logic::GalleryRow& row : logic::gallery_rows(input.kinds)) {
    if (!row.heading.empty())
      content->add(label(row.heading, logic::gallery_heading_style));
    else
      content->add(card(s, row.card));
  }
  // The spacer takes the height left over, so a short list stays at the panel's top.
  content->add(toolkit::grow_spacer());
  auto* scroll_box = box(toolkit::Axis::Column, logic::gallery_scroll_style);
  scroll_box->add(toolkit::transparent_scroll_area(content));
  panel->add(scroll_box);
  auto* root = new GalleryRoot(backdrop, panel);
  root->setObjectName(QStringLiteral("widget-gallery"));
  toolkit::bind(root, logic::gallery_root_style);
  return root;
}

}  // namespace vek::app::ui::overview_grid
