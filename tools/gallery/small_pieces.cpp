/*
 * Draws two gallery sections from small local builders. The first puts the same twelve allocation
 * members between two group rows, once collapsed and once expanded, so only the list's flag
 * differs. The second shows a divider style between lines of text and a fill style switched on and
 * off. Builders return views without placing them, and the sheet function nests them under
 * captions before adding each section to the page.
 */
#include <string>
#include <vector>

#include "app/logic/kit/status/status_styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/frame/layout_switchers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/allocation/member_list_view.h"
#include "reactive/reactive.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace small_pieces_parts {

using app::allocation::AllocationMember;
using app::theme::Length;
using app::theme::StyleRecord;
using core::theme::ThemeToken;

// A height of 0 or less leaves the style's height unset, so box(420, 0, true) fixes only the width
// and box(180, 90, true) fixes both. The bound lambda copies its arguments because it can run
// after this call has returned.
toolkit::View* box(double width, double height, bool bordered) {
  auto* v = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(v, [width, height, bordered] {
    StyleRecord s;
    s.width = Length::px(width);
    if (height > 0) s.height = Length::px(height);
    if (bordered) s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    s.background = app::theme::color(ThemeToken::BgSurface);
    return s;
  });
  return v;
}

toolkit::TextLabel* text(const char* s) {
  auto* l = new toolkit::TextLabel(QString::fromUtf8(s));
  toolkit::bind(l, [] {
    StyleRecord r = app::theme::body_primary_style();
    r.set_padding(12, 8);
    return r;
  });
  return l;
}

// The group row the members hang under, as the allocation page draws it.
toolkit::View* group_row(const char* name, const char* weight) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(row, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    s.set_padding(12, 8);
    s.column_gap = 8;
    s.align_items = app::theme::AlignItems::Center;
    return s;
  });
  auto* swatch = new toolkit::View;
  toolkit::bind(swatch, [] {
    StyleRecord s;
    s.width = Length::px(10);
    s.height = Length::px(10);
    s.radius = 2;
    s.background = app::theme::series_color(0);
    return s;
  });
  row->add(swatch);
  auto* label = new toolkit::TextLabel(QString::fromUtf8(name));
  toolkit::bind(label, [] {
    StyleRecord s = app::theme::body_primary_style();
    // The label takes the spare width, which pushes the share to the far end of the row.
    s.flex_grow = 1;
    return s;
  });
  row->add(label);
  auto* share = new toolkit::TextLabel(QString::fromUtf8(weight));
  toolkit::bind(share, app::theme::body_secondary_style);
  row->add(share);
  return row;
}

// The first name is far longer than the rest, so the sheet also shows a row short of room in a 420
// px box. Shares are ready-made text listed from largest to smallest; nothing here sorts or adds
// them.
std::vector<AllocationMember> twelve_members() {
  return {{"Northwind Systems Incorporated Class A Common Stock (Nasdaq Global Select)", "NRTH", "14.2%"},
          {"Contoso Devices", "CTSO", "11.8%"},
          {"Fabrikam", "FABR", "9.4%"},
          {"Widget Works", "WDGT", "8.7%"},
          {"Tailspin Toys", "TLSP", "7.9%"},
          {"Litware", "LITW", "6.3%"},
          {"Adventure Works", "ADVW", "5.1%"},
          {"Proseware", "PRSW", "4.6%"},
          {"Wingtip Holdings", "WNGT", "3.2%"},
          {"Alpine Ski House", "ALPN", "2.4%"},
          {"Coho Vineyard", "COHO", "1.0%"},
          {"Lucerne Publishing", "LUCP", "0.4%"}};
}

// A fixed frame holding a container that fills it while its flag is set.
toolkit::View* fill_when(bool flag) {
  auto* frame = box(180, 90, true);
  auto on = reactive::create_signal(flag);
  auto* filler = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(filler, [on] {
    // The helper takes a hidden flag, the opposite of on: fill_when(true) passes false and fills
    // the frame, fill_when(false) passes true and hides the filler.
    StyleRecord s = window::fill_hidden_style(!on.get());
    s.background = app::theme::color(ThemeToken::BgSelected);
    return s;
  });
  // Chosen once from the argument, not from the signal, so the wording would not follow a later
  // change of on.
  filler->add(text(flag ? "shown, filling" : "hidden"));
  frame->add(filler);
  return frame;
}

}  // namespace small_pieces_parts
}  // namespace

void small_pieces_sheet(toolkit::View& page) {
  using namespace small_pieces_parts;
  auto* members = section(QStringLiteral("Allocation member rows"));
  auto* row = flow(32, 16, app::theme::AlignItems::Start);
  auto* collapsed = box(420, 0, true);
  collapsed->add(group_row("Technology", "38.4%"));
  collapsed->add(ui::allocation::member_list(twelve_members(), false));
  // A second group row after the list shows where the list ends and how the next group meets it.
  collapsed->add(group_row("Health care", "12.9%"));
  row->add(captioned(QStringLiteral("allocation-members-collapsed"), collapsed));
  auto* expanded = box(420, 0, true);
  expanded->add(group_row("Technology", "38.4%"));
  expanded->add(ui::allocation::member_list(twelve_members(), true));
  expanded->add(group_row("Health care", "12.9%"));
  row->add(captioned(QStringLiteral("allocation-members-expanded"), expanded));
  members->add(row);
  page.add(members);

  auto* shared = section(QStringLiteral("Shared styles"));
  auto* shared_row = flow(32, 16, app::theme::AlignItems::Start);
  auto* panel = box(320, 0, true);
  panel->add(text("Activity Log"));
  // Each call builds a new divider, since one widget cannot sit at two places in the panel.
  auto rule = [] {
    auto* v = new toolkit::View;
    toolkit::bind(v, status::default_divider_style);
    return v;
  };
  panel->add(rule());
  panel->add(text("12:04:31  Prices updated"));
  panel->add(rule());
  panel->add(text("Last sync: 12:04"));
  shared_row->add(captioned(QStringLiteral("activity-divider"), panel));
  auto* both = flow(12, 12, app::theme::AlignItems::Start, false);
  both->add(fill_when(true));
  both->add(fill_when(false));
  shared_row->add(captioned(QStringLiteral("fill-when-on-off"), both));
  shared->add(shared_row);
  page.add(shared);
}

}  // namespace vek::app::ui::gallery
