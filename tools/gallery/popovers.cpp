/*
 * Lays out select lists and popover cards held open in the page itself, so that states which
 * otherwise need a click can be seen at rest. popovers_sheet builds two sections, and small
 * helpers supply their pieces. The closed and the open theme select share one signal, so a choice
 * made in one shows in the other. Most cards take the application's floating style and then drop
 * its position; flipped_popover keeps it, because there the computed placement is the thing on
 * show.
 */
#include <QLayout>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace popovers_parts {

namespace lc = app::components;
using app::theme::StyleRecord;
using lc::SelectOption;

const std::vector<SelectOption> kThemes = {
    {"dark", "Dark"}, {"light", "Light"}, {"system", "Follow the system"}};
// The order matters: the multi-select shows the first five entries, AUD to GBP, and its chosen EUR
// and CHF must be among them. The searchable select gets all eight; ignoring case, "us" occurs in
// the AUD entry (Australian) as well as in the USD one.
const std::vector<SelectOption> kCurrencies = {
    {"AUD", "AUD · Australian dollar"}, {"CAD", "CAD · Canadian dollar"},
    {"CHF", "CHF · Swiss franc"},       {"EUR", "EUR · Euro"},
    {"GBP", "GBP · Pound sterling"},    {"JPY", "JPY · Japanese yen"},
    {"USD", "USD · US dollar"},         {"HUF", "HUF · Hungarian forint"}};

// A column of a fixed width as tall as its content needs at that width (the sheet's
// wrapping rows ask only for natural sizes).
class FixedWidthBox final : public toolkit::View {
 public:
  explicit FixedWidthBox(int width) : toolkit::View(toolkit::Axis::Column), width_(width) {
    StyleRecord s;
    s.width = app::theme::Length::px(width);
    set_layer(0, s);
  }
  // Asks the layout for the height at width_, so wrapped text counts with all its lines. Before a
  // layout exists the height is 0.
  QSize sizeHint() const override { return {width_, layout() ? layout()->totalHeightForWidth(width_) : 0}; }
  // The minimum equals the hint, so a parent layout does not squeeze the box below the height its
  // text needs.
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  int width_;
};

// A popover card drawn where the page lays it out, not floating.
toolkit::View* still_card(double width) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  // Captures the width by value, since the binding can run after this function has returned.
  toolkit::bind(card, [width] {
    StyleRecord s = lc::popup_card_style(0, 0, width);
    s.position.reset();
    s.inset = {};
    return s;
  });
  return card;
}

toolkit::View* column(double gap) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.row_gap = gap;
  // Start keeps each child at its own width instead of stretching it across the column.
  s.align_items = app::theme::AlignItems::Start;
  col->set_layer(0, s);
  return col;
}

toolkit::View* theme_select(reactive::Signal<std::string> value) {
  components::SelectSpec spec;
  spec.options = kThemes;
  spec.value = value;
  // A function and not a fixed text: it reads the signal whenever it is called, so the trigger
  // follows the choice. With "light" it gives "Light".
  spec.trigger_text = [value] { return lc::label_or_value(kThemes, value.get()); };
  spec.min_width = 180;
  return components::select(std::move(spec));
}

// The select with its list drawn open under it.
toolkit::View* open_select(reactive::Signal<std::string> value) {
  auto* col = column(4);
  col->add(theme_select(value));
  // The same 180 as the select's min_width, so that list and trigger line up.
  auto* list = still_card(180);
  for (const SelectOption& o : kThemes) {
    auto* row = new toolkit::TextLabel(QString::fromStdString(o.label));
    const std::string v = o.value;
    // Reading the signal inside the binding lets the highlight move with the choice. With "light"
    // only the second row compares equal. The rows are plain labels without a click handler.
    toolkit::bind(row, [value, v] { return lc::select_row_style(value.get() == v); });
    list->add(row);
  }
  col->add(list);
  return col;
}

// A window-sized frame with an anchor near its bottom edge and the card where the placement
// puts it: flipped above.
toolkit::View* flipped_popover() {
  constexpr double kW = 300, kH = 220;
  auto* frame = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(frame, [] {
    StyleRecord s;
    s.width = app::theme::Length::px(kW);
    s.height = app::theme::Length::px(kH);
    s.set_border(1, app::theme::color(core::theme::ThemeToken::BorderSubtle));
    s.radius = 6;
    return s;
  });
  // The anchor covers y 180 to 204 in a frame 220 high. That leaves 16 px below it, too little for
  // a card of 120, and 180 px above.
  const lc::PopoverAnchor anchor{40, 180, 90, 24};
  auto* chip = new toolkit::TextLabel(QStringLiteral("Sector ▾"));
  toolkit::bind(chip, [anchor] {
    StyleRecord s = lc::list_row_style(true);
    s.position = app::theme::Position::Absolute;
    s.inset.left = anchor.x;
    s.inset.top = anchor.y;
    s.width = app::theme::Length::px(anchor.width);
    s.height = app::theme::Length::px(anchor.height);
    return s;
  });
  frame->add(chip);
  auto* card = new toolkit::View(toolkit::Axis::Column);
  card->add(
      components::check_menu_rows({{"tech", "Technology"}, {"health", "Health care"}, {"energy", "Energy"}},
                                  std::string("tech"), nullptr, nullptr));
  const lc::PopoverSize size{170, 120};
  // If no placement comes back, the card falls to a default point instead of reading an empty
  // optional.
  const auto at = lc::place_popover(anchor, {}, size, {kW, kH}).value_or(lc::PopoverPoint{});
  toolkit::bind(card, [at, size] {
    StyleRecord s = lc::popover_box_style(at, 160);
    // Width and height are forced to the size the placement was computed for; a card of another
    // height would leave a gap to the anchor or cover it.
    s.width = app::theme::Length::px(size.width);
    s.height = app::theme::Length::px(size.height);
    return s;
  });
  frame->add(card);
  return frame;
}

}  // namespace popovers_parts
}  // namespace

void popovers_sheet(toolkit::View& page) {
  using namespace popovers_parts;

  auto* selects = section(QStringLiteral("Select lists"));
  auto* row = flow(30, 14, app::theme::AlignItems::Start);
  auto value = reactive::create_signal(std::string("light"));
  row->add(captioned(QStringLiteral("closed"), theme_select(value)));
  row->add(captioned(QStringLiteral("open, the current row highlighted"), open_select(value)));

  auto selection = reactive::create_signal(std::vector<std::string>{"EUR", "CHF"});
  auto* multi = still_card(220);
  components::MultiSelectSpec ms;
  ms.options = {kCurrencies.begin(), kCurrencies.begin() + 5};
  ms.selection = selection;
  // Counted from ms.options, so it has to follow that assignment and come before ms is moved away.
  ms.option_count = ms.options.size();
  multi->add(components::multi_select_list(std::move(ms)));
  row->add(captioned(QStringLiteral("multi-select, two of five chosen"), multi));

  auto search = std::make_shared<components::SearchSelectSpec>();
  search->options = reactive::create_signal(kCurrencies);
  search->value = reactive::create_signal(std::string("USD"));
  search->placeholder = "Search currencies...";
  auto* searching = still_card(240);
  components::fill_search_select(searching, search, reactive::create_signal(std::string("us")), 240, [] {});
  row->add(captioned(QStringLiteral("searchable select narrowed to \"us\""), searching));
  selects->add(row);
  page.add(selects);

  auto* floating = section(QStringLiteral("Anchored popovers"));
  auto* frow = flow(30, 14, app::theme::AlignItems::Start);
  frow->add(captioned(QStringLiteral("near the bottom edge: flipped above the anchor"), flipped_popover()));
  auto* glossary = column(6);
  glossary->add(components::glossary_term("Sharpe ratio", ""));
  // The width here and the 298 in the bound style must agree, because the height hint is worked
  // out for the constructor's value.
  auto* term_box = new FixedWidthBox(298);
  toolkit::bind(term_box, [] {
    StyleRecord s = lc::popover_box_style({}, 160);
    s.position.reset();
    s.inset = {};
    s.width = app::theme::Length::px(298);
    return s;
  });
  term_box->add(components::term_card(
      "Sharpe ratio",
      "Return above the risk-free rate per unit of volatility. Higher is better; below 1 the extra return "
      "barely pays for the swings."));
  glossary->add(term_box);
  frow->add(captioned(QStringLiteral("glossary term and its card"), glossary));
  floating->add(frow);
  page.add(floating);
}

}  // namespace vek::app::ui::gallery
