/*
 * Draws a gallery sheet of sidebar rows in two captioned columns, one mixing headers, entries and
 * captions, the other showing disclosures open and closed. Each row starts as a spec from entry(),
 * gets its optional parts, and is moved into sidebar_section, whose widget goes into a column.
 * Nothing here changes a signal after creating it, so the sheet shows fixed states.
 */
#include <QApplication>
#include <QEnterEvent>
#include <memory>

#include "app/logic/kit/components/icons.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/components/sidebar_section.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace sidebar_sheet_parts {

using app::components::SidebarRowKind;
using app::theme::StyleRecord;
using core::theme::ThemeToken;
namespace c = ui::components;

constexpr const char* kChartIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M3 17l6-6 4 4 8-8"/></svg>)";

// The pointer resting on the row, as Qt would report it.
QWidget* hovered(QWidget* row) {
  // The event can live on the stack because sendEvent delivers it before returning; postEvent
  // would need one on the heap. No leave event follows, so nothing here ends the hover.
  QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
  QApplication::sendEvent(row, &enter);
  return row;
}

std::shared_ptr<const std::function<bool()>> fixed(bool v) {
  return std::make_shared<const std::function<bool()>>([v] { return v; });
}

// Fills only the title, kind and active flag. Callers set leading, trailing, caption or
// hover_actions before moving the spec into sidebar_section, since it must not be relied on
// afterwards.
c::SidebarRowSpec entry(std::string title, SidebarRowKind kind, bool active = false) {
  c::SidebarRowSpec s;
  s.title = std::move(title);
  s.kind = kind;
  s.is_active = fixed(active);
  return s;
}

toolkit::View* column() {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(col, [] {
    StyleRecord s;
    s.width = app::theme::Length::px(240);
    s.padding = app::theme::Edges{10, 0, 10, 0};
    s.row_gap = 2;
    s.background = app::theme::color(ThemeToken::BgSidebar);
    s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    return s;
  });
  return col;
}

// Makes a new label on each call, because a Qt widget has only one parent and two rows carry a
// plus.
toolkit::TextLabel* add_glyph() {
  auto* plus = new toolkit::TextLabel(QStringLiteral("+"));
  toolkit::bind(plus, [] {
    StyleRecord s;
    s.font_size = 13;
    s.color = app::theme::color(ThemeToken::TextTertiary);
    return s;
  });
  return plus;
}

}  // namespace sidebar_sheet_parts
}  // namespace

void sidebar_sheet(toolkit::View& page) {
  using namespace sidebar_sheet_parts;
  auto* sheet_row = new toolkit::View(toolkit::Axis::Row);
  // The lambda is called on the spot, so the layer receives a finished record, where column()
  // binds a function. This style reads no theme colour.
  sheet_row->set_layer(0, [] {
    StyleRecord s;
    s.column_gap = 28;
    s.align_items = app::theme::AlignItems::Start;
    return s;
  }());

  // The main window's sidebar: headers and entries in their states.
  auto* main = column();
  auto header = entry("Overview", SidebarRowKind::SectionHeader);
  header.trailing = add_glyph();
  main->add(c::sidebar_section(std::move(header)));
  auto selected = entry("Holdings", SidebarRowKind::Primary, true);
  selected.leading = c::SidebarIcon{kChartIcon};
  main->add(c::sidebar_section(std::move(selected)));
  auto hover = entry("Allocation", SidebarRowKind::Primary);
  hover.leading = c::SidebarIcon{kChartIcon};
  main->add(hovered(c::sidebar_section(std::move(hover))));
  auto plain = entry("Performance", SidebarRowKind::Primary);
  plain.leading = c::SidebarIcon{kChartIcon};
  main->add(c::sidebar_section(std::move(plain)));
  auto charts = entry("Charts", SidebarRowKind::SectionHeader, true);
  charts.leading = c::SidebarDisclosure{reactive::create_signal(true), nullptr};
  main->add(hovered(c::sidebar_section(std::move(charts))));
  // Active flags are set per row and nothing here keeps them exclusive, so this entry is active in
  // the same column as Holdings and Charts.
  auto workspace = entry("Momentum screen", SidebarRowKind::Secondary, true);
  workspace.caption = "3 panes";
  main->add(c::sidebar_section(std::move(workspace)));
  auto other = entry("Dividend watch", SidebarRowKind::Secondary);
  other.caption = "1 pane";
  other.hover_actions = add_glyph();
  main->add(hovered(c::sidebar_section(std::move(other))));
  auto tags = entry("Tags", SidebarRowKind::SectionHeader);
  // The signal holds false for collapsed and true for expanded. The Growth entry is still added
  // below, because rows are siblings in the column and this signal is not shared with them.
  tags.leading = c::SidebarDisclosure{reactive::create_signal(false), nullptr};
  main->add(c::sidebar_section(std::move(tags)));
  auto tag = entry("Growth", SidebarRowKind::Secondary);
  tag.leading = c::SidebarDot{app::theme::tag_color(core::TagColor::Green)};
  main->add(c::sidebar_section(std::move(tag)));
  sheet_row->add(captioned(QStringLiteral("headers, selected, hovered, captions, dot"), main));

  // Collapsible entries.
  auto* groups = column();
  auto open = entry("Research", SidebarRowKind::Primary);
  open.leading = c::SidebarDisclosure{reactive::create_signal(true), nullptr};
  groups->add(c::sidebar_section(std::move(open)));
  auto child = entry("Peers", SidebarRowKind::Secondary);
  child.leading = c::SidebarDot{app::theme::tag_color(core::TagColor::Blue)};
  groups->add(c::sidebar_section(std::move(child)));
  auto closed = entry("Pinned", SidebarRowKind::Primary);
  closed.leading = c::SidebarDisclosure{reactive::create_signal(false), nullptr};
  // Only this entry gets the hover, so it differs from the collapsed header of the same title
  // below in both kind and pointer state.
  groups->add(hovered(c::sidebar_section(std::move(closed))));
  auto pinned_header = entry("Pinned", SidebarRowKind::SectionHeader);
  pinned_header.leading = c::SidebarDisclosure{reactive::create_signal(false), nullptr};
  groups->add(c::sidebar_section(std::move(pinned_header)));
  sheet_row->add(captioned(QStringLiteral("expanded, collapsed (hovered), header collapsed"), groups));
  page.add(sheet_row);
}

}  // namespace vek::app::ui::gallery
