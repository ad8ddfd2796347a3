/*
 * Builds the research sheet from made-up companies and fixed texts: comparison tables, a scatter
 * plot, sparklines, formulas and a glossary paragraph. The helpers prepare data and boxes, and
 * research_sheet arranges them in captioned sections. States that normally need a pointer are
 * produced in code: the copy menu is filled by calling its handler, and the hovered point by
 * pinning the pointer. Both address the subject company by index 0, so it has to stay first in the
 * table and among the scatter points.
 */
#include <QLayout>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/components/formula_view.h"
#include "app/ui/kit/components/glossary_view.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/scatter_view.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "core/decimal.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace research_parts {

namespace lc = app::components;
using app::theme::Length;
using app::theme::StyleRecord;
using core::theme::ThemeToken;

// The x value is the index, so {10, 11} becomes the points (0, 10) and (1, 11). The result is
// shared and const, which lets several views draw from one series.
std::shared_ptr<const lc::SparkSeries> series(std::vector<double> ys) {
  lc::SparkSeries s;
  for (size_t i = 0; i < ys.size(); ++i) s.push_back({static_cast<double>(i), ys[i]});
  return std::make_shared<const lc::SparkSeries>(std::move(s));
}

lc::MiniTableCell cell(std::string text, lc::CellTone tone = lc::CellTone::Primary) {
  lc::MiniTableCell c;
  c.text = std::move(text);
  c.tone = tone;
  return c;
}

lc::MiniTableRow peer(std::string label, std::string name, std::vector<lc::MiniTableCell> cells,
                      lc::RowKind kind = lc::RowKind::Normal) {
  lc::MiniTableRow r;
  r.label = std::move(label);
  // An empty name leaves the sublabel unset instead of setting it to an empty text.
  if (!name.empty()) r.sublabel = std::move(name);
  r.cells = std::move(cells);
  r.kind = kind;
  return r;
}

// A peer comparison as the security page shows it: the subject highlighted, medians below.
lc::MiniTable peers_table(std::optional<lc::ContextMenuHost> menu) {
  lc::MiniTable t;
  t.context_menu = std::move(menu);
  t.label_header = "COMPANY";
  t.columns = {"P/E", "REV GROWTH", "MARGIN", "1Y"};
  // One width per column, in the order of the headings; the cells of each row follow the same
  // order. The columns take 60 + 84 + 68 + 100 = 312 px, and with the label's 150 the table asks
  // for 462.
  t.widths = std::vector<float>{60, 84, 68, 100};
  t.label_width = 150;
  // The texts as the page writes them: multiples with "×", percents signed, a column at one
  // number of places; a margin is a level, so it keeps the primary colour.
  const auto multiple = [](const char* v, lc::CellTone tone = lc::CellTone::Primary) {
    return cell(core::money_fmt::multiple_text(core::dec(v), 1), tone);
  };
  // Takes a fraction, not a percentage: "0.124" with one place stands for 12.4 percent and "-0.06"
  // with none for minus 6. The tone is passed in by hand, so it has to be chosen to suit the sign.
  const auto change = [](const char* fraction, uint32_t places, lc::CellTone tone) {
    return cell(core::money_fmt::signed_pct_text(core::dec(fraction), places), tone);
  };
  const auto level = [](const char* fraction, lc::CellTone tone = lc::CellTone::Primary) {
    return cell(core::money_fmt::signed_pct_text(core::dec(fraction), 1), tone);
  };
  lc::MiniTableCell growth = change("0.124", 1, lc::CellTone::Positive);
  // The inputs agree with the cell's text: 94.9 / 84.4 - 1 is about 0.124. This is the cell whose
  // copy menu table_with_menu opens, so the derivation has to be attached here.
  growth = lc::with_derivation(growth, core::Derivation{"Revenue growth",
                                                        "revenue / prior revenue - 1",
                                                        {{"revenue", "$94.9B", "10-K", "FY2025"},
                                                         {"prior revenue", "$84.4B", "10-K", "FY2024"}},
                                                        std::nullopt});
  lc::MiniTableCell spark = change("0.18", 0, lc::CellTone::Positive);
  // The text and the line are separate inputs. The series gives only the shape; the 18 percent is
  // not calculated from it.
  spark.sparkline = series({10, 11, 10.5, 12, 13, 12.6, 14, 15.2, 14.8, 16});
  lc::MiniTableCell down = change("-0.06", 0, lc::CellTone::Negative);
  down.sparkline = series({16, 15, 15.5, 14, 13.2, 14, 13, 12.4, 12.9, 12});
  lc::MiniTableCell flat = change("0.02", 0, lc::CellTone::Secondary);
  flat.sparkline = series({10, 10.4, 9.8, 10.2, 10.6, 10.1, 10.3, 10.5, 10.4, 10.2});
  // Median and mean are typed in, not computed, so a changed peer means changing them too. For P/E
  // the middle of 22.4, 27.8 and 31.2 is 27.8, and the mean is 81.4 / 3 = 27.1; for growth the
  // mean is (0.124 + 0.081 - 0.013) / 3 = 0.064.
  t.rows = {
      peer("NRTH", "Northwind Systems", {multiple("31.2"), growth, level("0.241"), spark},
           lc::RowKind::Highlight),
      peer("CTSO", "Contoso Devices",
           {multiple("27.8"), change("0.081", 1, lc::CellTone::Positive), level("0.195"), down}),
      peer("FABR", "Fabrikam",
           {multiple("22.4"), change("-0.013", 1, lc::CellTone::Negative), level("0.112"), flat}),
      peer("Median", "",
           {multiple("27.8", lc::CellTone::Muted), change("0.081", 1, lc::CellTone::Muted),
            level("0.195", lc::CellTone::Muted), change("0.02", 0, lc::CellTone::Muted)},
           lc::RowKind::Summary),
      peer("Mean", "",
           {multiple("27.1", lc::CellTone::Muted), change("0.064", 1, lc::CellTone::Muted),
            level("0.183", lc::CellTone::Muted), change("0.047", 0, lc::CellTone::Muted)},
           lc::RowKind::Summary),
  };
  return t;
}

toolkit::View* fixed_box(double width, double height) {
  auto* v = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  // A height of 0 or less leaves the box as tall as its content.
  if (height > 0) s.height = Length::px(height);
  v->set_layer(0, s);
  return v;
}

// The page's copy menu drawn where it opened, over the table.
toolkit::View* copy_menu_card(const std::vector<state::ContextMenuItem>& entries, double x, double y) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(card, [x, y] {
    StyleRecord s = lc::popup_card_style(x, y, 150);
    // Fixed at 128 px however many entries there are, so another number of entries needs another
    // height here.
    s.height = Length::px(4 * 30 + 8);
    return s;
  });
  for (const state::ContextMenuItem& e : entries) {
    auto* row = new toolkit::TextLabel(QString::fromStdString(e.label));
    // Compares addresses to find the first entry, which works because e is a reference into the
    // vector. The answer is stored as a bool, so the binding keeps nothing that points into
    // entries after the call. With no entries the loop body, and with it front(), is not reached.
    toolkit::bind(row, [first = &e == &entries.front()] { return lc::list_row_style(first); });
    card->add(row);
  }
  return card;
}

toolkit::View* table_with_menu() {
  auto frame = fixed_box(560, 0);
  auto entries = reactive::create_signal(std::vector<state::ContextMenuItem>{});
  auto position = reactive::create_signal(std::optional<state::WindowPoint>{});
  // The same pair of signals goes into the table and into the handler call below, so a real right
  // click and the prepared one write to the same place.
  lc::ContextMenuHost host{entries, position};
  auto table = std::make_shared<const lc::MiniTable>(peers_table(host));
  frame->add(components::mini_table(*table));
  // What a right click on the subject's growth value opens.
  lc::row_context_menu(true, {330, 62}, table, 0, 1, host, std::make_shared<platform::SystemClipboard>());
  // Must come after the handler has filled entries, as the list is read once and the card does not
  // follow later changes. The point is the one given to the handler.
  frame->add(copy_menu_card(entries.get_untracked(), 330, 62));
  frame->add(fixed_box(560, 40));  // room for the menu below the last row
  return frame;
}

toolkit::View* export_header() {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  StyleRecord s;
  s.align_items = app::theme::AlignItems::Center;
  s.column_gap = 8;
  row->set_layer(0, s);
  auto* title = new toolkit::TextLabel(QStringLiteral("Peer comparison"));
  toolkit::bind(title, [] { return lc::label13_style(); });
  row->add(title);
  auto config = reactive::create_signal(core::config::LayeredConfig{});
  // The export function returns an empty optional, so the menu can be shown without a file behind
  // it.
  row->add(components::table_menu(config, "peer comps",
                                  [] { return std::optional<app::csv_export::ExportFile>(); }));
  return row;
}

// The true flag marks the subject. It must stay first, because the sheet pins the pointer to
// position 0. Growth is a fraction and P/E a plain multiple.
std::vector<lc::ScatterPoint> comparables() {
  // Unwraps the result without a check, so it is meant for plain finite literals like the ones
  // below.
  auto d = [](double v) { return *core::Decimal::from_double_shortest(v); };
  return {
      {"NRTH", "Northwind Systems", d(0.124), d(31.2), true},
      {"CTSO", "Contoso Devices", d(0.081), d(27.8), false},
      {"FABR", "Fabrikam", d(-0.013), d(22.4), false},
      {"WDGT", "Widget Works", d(0.052), d(18.9), false},
      {"TLSP", "Tailspin", d(0.163), d(41.5), false},
      {"LITW", "Litware", d(0.027), d(14.6), false},
  };
}

// Returns the widget it was given, so sizing can be done inside a captioned call.
QWidget* sized(QWidget* w, int width, int height) {
  w->setFixedSize(width, height);
  return w;
}

toolkit::View* still_term_card(const lc::GlossaryEntry& entry) {
  auto* box = fixed_box(298, 170);
  toolkit::bind(box, [] {
    StyleRecord s = lc::popover_box_style({}, 160);
    // The card stands in the column under the paragraph, so the floating position and its offsets
    // are dropped.
    s.position.reset();
    s.inset = {};
    s.width = Length::px(298);
    s.height = Length::px(170);
    return s;
  });
  box->add(components::term_card(std::string(entry.term), std::string(entry.explanation)));
  return box;
}

}  // namespace research_parts
}  // namespace

void research_sheet(toolkit::View& page) {
  using namespace research_parts;

  auto* tables = section(QStringLiteral("Mini tables"));
  auto* trow = flow(30, 14, app::theme::AlignItems::Start);
  auto* with_header = new toolkit::View(toolkit::Axis::Column);
  StyleRecord col;
  col.row_gap = 6;
  with_header->set_layer(0, col);
  with_header->add(export_header());
  with_header->add(table_with_menu());
  trow->add(
      captioned(QStringLiteral("highlight and summary rows, sparklines; the copy menu of a derived value"),
                with_header));
  // The table asks for 462 px, so at 330 it has to be fitted. It also gets no context menu host.
  auto* narrow = fixed_box(330, 0);
  narrow->add(components::mini_table(peers_table(std::nullopt)));
  trow->add(captioned(QStringLiteral("fitted to 330 px"), narrow));
  tables->add(trow);
  page.add(tables);

  auto* plots = section(QStringLiteral("Scatter and sparklines"));
  auto* prow = flow(30, 14, app::theme::AlignItems::Start);
  lc::ScatterData data;
  data.x_title = "Revenue growth";
  data.y_title = "P/E";
  data.points = std::make_shared<const std::vector<lc::ScatterPoint>>(comparables());
  data.x_percent = true;
  auto hovered = reactive::create_signal(std::optional<size_t>());
  auto* scatter = new components::ScatterView(reactive::create_signal(data), hovered);
  // The size must match the one given to scatter_layout below; otherwise the computed positions
  // would not be where the widget draws its points.
  sized(scatter, 440, 260);
  // Without a layout the plot is simply left unhovered. The pointer is put 2 px right of and 1 px
  // below the subject, so the hover has to come from finding a near point and not from an exact
  // hit.
  if (auto layout = lc::scatter_layout(*data.points, 440, 260))
    scatter->pin_pointer(QPointF(layout->positions[0].x + 2, layout->positions[0].y + 1));
  prow->add(captioned(QStringLiteral("comparables, the subject hovered (log P/E axis off: 41.5 / 14.6 < 8)"),
                      scatter));
  auto* sparks = new toolkit::View(toolkit::Axis::Column);
  StyleRecord sc;
  sc.row_gap = 12;
  sparks->set_layer(0, sc);
  // Used by both the line and the area view, so the two can be compared on the same data.
  const auto rising = series({10, 10.8, 10.2, 11.6, 12.1, 11.4, 12.9, 13.6, 13.1, 14.4, 15.2});
  auto* line = new components::SparklineView(
      reactive::create_signal(lc::SparklineData{rising, app::theme::color(ThemeToken::TextPositive)}));
  sparks->add(captioned(QStringLiteral("sparkline 100 × 30"), sized(line, 100, 30)));
  auto* area = new components::AreaSparklineView(reactive::create_signal(lc::AreaSparklineData{
      rising, app::theme::color(ThemeToken::TextAccent), app::theme::color(ThemeToken::ChartAreaFillStart),
      app::theme::color(ThemeToken::ChartAreaFillEnd)}));
  sparks->add(captioned(QStringLiteral("area sparkline 180 × 48"), sized(area, 180, 48)));
  // Highest and lowest value are equal here, so the range is 5 - 5 = 0 and scaling by it would
  // divide by zero. The case shows what is drawn instead.
  auto* flat = new components::SparklineView(reactive::create_signal(
      lc::SparklineData{series({5, 5, 5}), app::theme::color(ThemeToken::TextSecondary)}));
  sparks->add(captioned(QStringLiteral("a flat series: through the middle"), sized(flat, 100, 30)));
  prow->add(sparks);
  plots->add(prow);
  page.add(plots);

  auto* formulas = section(QStringLiteral("Formulas"));
  auto* frow = flow(40, 14, app::theme::AlignItems::Start);
  // Each pair is a caption and its formula source. The last source has two opening and three
  // closing braces, so it cannot be parsed as a whole and shows the fallback. The 16 in the
  // captions is the size passed to math_view below and has to change with it.
  const std::pair<const char*, const char*> shown[] = {
      {"SMA at 16", "\\text{SMA}_t = \\frac{1}{N} \\sum_{i=t-N+1}^{t} P_i"},
      {"EMA at 16",
       "\\text{EMA}_t = \\alpha P_t + (1 - \\alpha) \\text{EMA}_{t-1}, \\alpha = \\frac{2}{N + 1}"},
      {"RSI at 16", "\\text{RSI} = 100 - \\frac{100}{1 + \\frac{\\bar{U}}{\\bar{D}}}"},
      {"root, hat and index", "\\sigma = \\sqrt{\\frac{1}{N} \\sum (x_i - \\hat{\\mu})^2} \\ne \\sqrt[3]{x}"},
      {"unbalanced: shown raw", "\\frac{1}{N}} \\sum x_i"},
  };
  for (const auto& [caption, text] : shown)
    frow->add(captioned(QString::fromUtf8(caption), components::math_view(text, 16)));
  formulas->add(frow);
  page.add(formulas);

  auto* glossary = section(QStringLiteral("Glossary paragraph"));
  auto* grow = flow(30, 14, app::theme::AlignItems::Start);
  // Static, so the spans outlive this function and a view may go on referring to them. The terms
  // mix cases, "ema" beside "SMA", and end with one that has no glossary entry, so both outcomes
  // of a lookup appear in one paragraph.
  static const std::vector<lc::RichSpan> spans = {
      {lc::RichSpan::Kind::Text, "The "},
      {lc::RichSpan::Kind::Term, "ema"},
      {lc::RichSpan::Kind::Text, " reacts faster than the "},
      {lc::RichSpan::Kind::Term, "SMA"},
      {lc::RichSpan::Kind::Text, " of the same "},
      {lc::RichSpan::Kind::Term, "lookback"},
      {lc::RichSpan::Kind::Text, ": its smoothing factor is "},
      {lc::RichSpan::Kind::Math, "\\alpha = \\frac{2}{N+1}"},
      {lc::RichSpan::Kind::Text, ". A cross of the two can "},
      {lc::RichSpan::Kind::Term, "whipsaw"},
      {lc::RichSpan::Kind::Text, " in a sideways market; readings above 70 are "},
      {lc::RichSpan::Kind::Term, "overbought"},
      {lc::RichSpan::Kind::Text, " and crossings are "},
      {lc::RichSpan::Kind::Term, "crossovers"},
      {lc::RichSpan::Kind::Text, " (not in the glossary)."},
  };
  auto* paragraph = fixed_box(520, 120);
  paragraph->add(components::glossary_view(spans));
  auto* open = new toolkit::View(toolkit::Axis::Column);
  StyleRecord oc;
  oc.row_gap = 4;
  open->set_layer(0, oc);
  open->add(paragraph);
  // The lookup result is used without a check, so the term named here must be one the glossary
  // holds.
  open->add(still_term_card(*lc::glossary_lookup("ema")));
  grow->add(captioned(QStringLiteral("terms underlined; the card of \"EMA\" open below it"), open));
  glossary->add(grow);
  page.add(glossary);
}

}  // namespace vek::app::ui::gallery
