/*
 * Shows tooltip contents, info cards and shortcut hints on one page without any hovering. In the
 * first two sections a content widget goes to opened, which stacks it under an anchor label, and
 * the result is captioned and added to a flow, a section and then the page. The shortcut section
 * skips opened, because with_shortcut_hint takes the button itself. The captions are fixed text,
 * so those that speak of key bindings must be kept in step with the keymap by hand.
 */
#include <chrono>
#include <memory>

#include "app/logic/kit/components/card_styles.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace tooltips_parts {

using app::theme::StyleRecord;
using core::keymap::KeymapAction;

toolkit::TextLabel* anchor(const char* t) {
  auto* label = new toolkit::TextLabel(QString::fromUtf8(t));
  toolkit::bind(label, [] { return app::theme::caption_tertiary_style(); });
  return label;
}

// An anchor with its tooltip content drawn open just below it.
toolkit::View* opened(const char* anchor_text, QWidget* content) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  // Only layout values go in this record and no theme colour, so it is set once on the column,
  // where the labels bind a function.
  s.row_gap = 4;
  s.align_items = app::theme::AlignItems::Start;
  col->set_layer(0, s);
  // The order of the two adds sets the layout: the anchor comes first, the content lands below it.
  col->add(anchor(anchor_text));
  col->add(content);
  return col;
}

toolkit::View* button(const char* label) {
  ui::components::ButtonSpec spec;
  spec.label = std::string(label);
  spec.variant = app::components::ButtonVariant::Primary;
  return ui::components::button(std::move(spec));
}

}  // namespace tooltips_parts
}  // namespace

void tooltips_sheet(toolkit::View& page) {
  using namespace tooltips_parts;
  namespace c = ui::components;
  namespace lc = app::components;

  auto* hints = section(QStringLiteral("Hint, contrast and plain tooltips"));
  auto* hr = flow(26, 14, app::theme::AlignItems::Start);
  hr->add(captioned(QStringLiteral("hint (220 ms or click)"),
                    opened("Data source", c::hint_tooltip_label("Data source and age of the last fetch"))));
  // The shortcut is part of the literal here, so this sample does not follow a changed key
  // binding. The page tooltips below are built from a View value instead.
  auto* contrast = new toolkit::TextLabel(QStringLiteral("Refresh prices   Ctrl+R"));
  toolkit::bind(contrast, [] { return app::theme::contrast_tooltip_style(); });
  hr->add(captioned(QStringLiteral("contrast tooltip (icon buttons)"), opened("Refresh", contrast)));
  auto* plain = new toolkit::TextLabel(QStringLiteral("Flip the sort direction"));
  toolkit::bind(plain, [] { return app::theme::tooltip_style(); });
  hr->add(captioned(QStringLiteral("tooltip_style"), opened("Sort", plain)));
  auto* source = new toolkit::TextLabel(QStringLiteral("Default: 15 minutes"));
  toolkit::bind(source, [] { return app::theme::value_source_tooltip_style(); });
  hr->add(captioned(QStringLiteral("value source"), opened("default", source)));
  hr->add(captioned(QStringLiteral("page tooltip"),
                    opened("Charts", c::page_tooltip_label(app::state::View::Chart))));
  hr->add(captioned(QStringLiteral("page, unbound"),
                    opened("Notes", c::page_tooltip_label(app::state::View::Notes))));
  // One entry serves two samples. The lookup for AAPL at Brokerage finds it, dated 5 March 2025;
  // the lookup for MSFT with the same list finds nothing and shows the text for that case.
  const std::vector<lc::SnapshotEntry> snapshots = {
      {"AAPL", "Brokerage",
       std::chrono::year_month_day{std::chrono::year{2025}, std::chrono::March, std::chrono::day{5}}}};
  hr->add(captioned(
      QStringLiteral("snapshot"),
      opened("AAPL", c::hint_tooltip_label(lc::snapshot_tooltip_text("AAPL", "Brokerage", snapshots)))));
  hr->add(captioned(
      QStringLiteral("snapshot, none"),
      opened("MSFT", c::hint_tooltip_label(lc::snapshot_tooltip_text("MSFT", "Brokerage", snapshots)))));
  hints->add(hr);
  page.add(hints);

  auto* cards = section(QStringLiteral("Info cards"));
  auto* cr = flow(26, 14, app::theme::AlignItems::Start);
  // The three rows cover different fillings of the two optional fields: Price has neither, Diluted
  // shares has both ("10-Q" and "Jun 2025"), and Net debt has just the first. The closing text is
  // optional as well.
  lc::InfoCard info{"Enterprise value",
                    "EV = cap + debt − cash",
                    {{"Price", "$187.20", std::nullopt, std::nullopt},
                     {"Diluted shares", "15.5 B", std::string("10-Q"), std::string("Jun 2025")},
                     {"Net debt", "$48.1 B", std::string("latest"), std::nullopt}},
                    std::string("Figures in USD.")};
  cr->add(captioned(QStringLiteral("info card"), opened("EV", c::tooltip_card(info))));
  cr->add(captioned(
      QStringLiteral("info card, two lines"),
      opened("P/E", c::tooltip_card(lc::InfoCard{"Price / earnings", "187.20 / 6.43", {}, std::nullopt}))));
  cards->add(cr);
  page.add(cards);

  auto* shortcuts = section(QStringLiteral("Shortcut hints"));
  auto* sr = flow(26, 14, app::theme::AlignItems::Start);
  // The button and the action are passed separately, so the label must be matched to the action by
  // hand. The key in the caption holds as long as ImportCsv is bound to it.
  sr->add(captioned(
      QStringLiteral("bound (Ctrl+Shift+I)"),
      c::with_shortcut_hint(button("Import CSV"), KeymapAction::plain(KeymapAction::Kind::ImportCsv))));
  // open_view_action turns a View into the action that opens it, so this sample names the page and
  // not a KeymapAction kind.
  sr->add(
      captioned(QStringLiteral("bound sequence"),
                c::with_shortcut_hint(button("Open charts"), lc::open_view_action(app::state::View::Chart))));
  // This sample shows a button without a key cap, which depends on AddAccount having no binding;
  // once it gets one, another unbound action is needed here.
  sr->add(captioned(
      QStringLiteral("unbound: no key cap"),
      c::with_shortcut_hint(button("Add account"), KeymapAction::plain(KeymapAction::Kind::AddAccount))));
  shortcuts->add(sr);
  page.add(shortcuts);
}

}  // namespace vek::app::ui::gallery
