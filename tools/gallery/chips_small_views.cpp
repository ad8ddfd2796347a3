/*
 * Lays out the kit's small display pieces in three sections: chips and date captions, dots with
 * labels and rows, then sized boxes, statistics and logo marks. The pieces get fixed values, so
 * nothing here depends on the clock or on loaded data. Several are shown at their edge cases, such
 * as an absent name, an empty row or a box of no size. Two local helpers serve the page: one draws
 * a border around pieces that would otherwise be invisible, the other makes small secondary text.
 */
#include <chrono>
#include <memory>

#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/chips.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "core/decimal.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace chips_parts {

using app::theme::StyleRecord;
using core::theme::ThemeToken;

// Sized boxes are empty: an outline shows the room they take.
toolkit::View* outlined(QWidget* box) {
  auto* f = new toolkit::View(toolkit::Axis::Row);
  // The colour is looked up inside the bound function and not once beforehand, so each run of the
  // binding reads the current theme colour.
  toolkit::bind(f, [] {
    StyleRecord s;
    s.set_border(1, app::theme::color(ThemeToken::BorderFocus));
    return s;
  });
  f->add(box);
  return f;
}

// The text is decoded as UTF-8 because callers pass signs such as × and ·, which take two bytes
// each. Reading it as Latin-1 would turn each into two wrong characters.
toolkit::TextLabel* small_text(const char* t) {
  auto* label = new toolkit::TextLabel(QString::fromUtf8(t));
  toolkit::bind(label, [] { return app::theme::small_secondary_text_style(); });
  return label;
}

}  // namespace chips_parts
}  // namespace

void chips_small_views_sheet(toolkit::View& page) {
  using namespace chips_parts;
  namespace c = ui::components;
  namespace th = app::theme;
  using std::chrono::year_month_day;
  // The date and the number of days left are separate arguments below. The captions therefore read
  // the same whatever the real date is, and the days need not fit this date.
  const year_month_day march5{std::chrono::year{2026}, std::chrono::March, std::chrono::day{5}};

  auto* chips = section(QStringLiteral("Chips and date captions"));
  auto* cr = flow(20, 10, app::theme::AlignItems::Start);
  cr->add(captioned(QStringLiteral("calendar chip"),
                    c::calendar_chip("Ex-div Mar 12", th::color(ThemeToken::EventDividend))));
  cr->add(captioned(QStringLiteral("today"), c::name_date_caption(std::string("Earnings"), march5, 0)));
  cr->add(captioned(QStringLiteral("tomorrow"), c::name_date_caption(std::string("Earnings"), march5, 1)));
  // 7 and 8 days are shown side by side because the colour changes between them; if that limit
  // moves, both numbers and captions have to move too.
  cr->add(captioned(QStringLiteral("7 days: earnings colour"),
                    c::name_date_caption(std::string("Earnings"), march5, 7)));
  cr->add(captioned(QStringLiteral("8 days: secondary"),
                    c::name_date_caption(std::string("Earnings"), march5, 8)));
  // An absent name is nullopt, which is not the same as an empty string.
  cr->add(captioned(QStringLiteral("no name"), c::name_date_caption(std::nullopt, march5, 3)));
  chips->add(cr);
  page.add(chips);

  auto* dots = section(QStringLiteral("Colour dots, labels and rows"));
  auto* dr = flow(20, 10, app::theme::AlignItems::Start);
  // Each dot takes a function that returns its colour, followed by its size. The three use
  // different series colours so they can be told apart.
  dr->add(captioned(QStringLiteral("dots 7, 8, 10"),
                    c::tight_row({c::color_dot([] { return th::series_color(0); }, 7),
                                  c::color_dot([] { return th::series_color(1); }, 8),
                                  c::color_dot([] { return th::series_color(2); }, 10)})));
  dr->add(captioned(QStringLiteral("muted label"), c::muted_label("SECTORS")));
  auto* toolbar = new toolkit::View(toolkit::Axis::Row);
  // The function is called on the spot by the trailing (), so the layer gets a finished style. It
  // needs no binding as it reads no theme colour.
  toolbar->set_layer(0, [] {
    StyleRecord s;
    s.align_items = app::theme::AlignItems::Center;
    return s;
  }());
  toolbar->add(c::caption_label("Layout"));
  toolbar->add(small_text("2 × 2"));
  toolbar->add(c::vertical_divider());
  toolbar->add(c::caption_label("Rows"));
  toolbar->add(small_text("3"));
  dr->add(captioned(QStringLiteral("caption labels, vertical divider"), toolbar));
  dr->add(captioned(QStringLiteral("tight row"),
                    c::tight_row({small_text("AAPL"), small_text("·"), small_text("NASDAQ")})));
  // With no children there is nothing to see in the row, so the outline marks where it is.
  dr->add(captioned(QStringLiteral("tight row, empty"), outlined(c::tight_row({}))));
  dots->add(dr);
  page.add(dots);

  auto* boxes = section(QStringLiteral("Sized boxes, key statistics and logo marks"));
  auto* br = flow(20, 10, app::theme::AlignItems::Start);
  // The numbers are width, then height, as in the caption.
  br->add(
      captioned(QStringLiteral("sized box 56 × 18"),
                outlined(c::sized_box(reactive::create_signal(app::components::BoxFrame{nullptr, 56, 18})))));
  br->add(captioned(
      QStringLiteral("sized box 120 × 24"),
      outlined(c::sized_box(reactive::create_signal(app::components::BoxFrame{nullptr, 120, 24})))));
  // The frame is left at its defaults, which the caption gives as 0 × 0; only the outline is left
  // to see.
  br->add(captioned(QStringLiteral("sized box 0 × 0"),
                    outlined(c::sized_box(reactive::create_signal(app::components::BoxFrame{})))));
  br->add(captioned(QStringLiteral("key statistic"),
                    c::key_stat_cell("Market cap", [] { return std::string("$2.91T"); })));
  // The dash is passed in as ordinary text; the cell is not asked here to detect a missing value.
  br->add(captioned(QStringLiteral("missing value"),
                    c::key_stat_cell("Fwd P/E", [] { return std::string("—"); })));
  br->add(captioned(QStringLiteral("logo 15"), c::logo_mark(15)));
  br->add(captioned(QStringLiteral("logo 20"), c::logo_mark(20)));
  br->add(captioned(QStringLiteral("logo 48"), c::logo_mark(48)));
  boxes->add(br);
  page.add(boxes);
}

}  // namespace vek::app::ui::gallery
