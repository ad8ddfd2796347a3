/*
 * Checks a small table from column fitting to copied text and colours. Texts are measured into the
 * widths they need, fit_columns returns a table whose widths suit the room available, and the
 * layout functions place cells by those widths. Copying flattens the same rows into tab-separated
 * text, either directly or through context menu entries that own what they copy. The tests with
 * toasts share one queue and the tests of looks install a theme for the whole process, so each
 * sets up that shared state before relying on it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/toast_fixture.h"
#include "core/theme/token.h"
#include "data/themes/load.h"

namespace vek::app::components {
namespace {

using core::theme::ThemeToken;

// Reports success for each copy and keeps the text, so the toasts seen in these tests come from
// the copying code's own choice between copied and nothing to copy.
class RecordingClipboard final : public platform::Clipboard {
 public:
  platform::ClipboardOutcome set_text(const std::string& text) override {
    copies.push_back(text);
    return platform::ClipboardOutcome::Copied;
  }
  std::vector<std::string> copies;
};

MiniTableCell cell(std::string text) {
  MiniTableCell c;
  c.text = std::move(text);
  return c;
}

// The cells get text alone; a test that needs a subtext, sparkline or derivation adds it to the
// finished row.
MiniTableRow row(std::string label, std::vector<std::string> cells, RowKind kind = RowKind::Normal) {
  MiniTableRow r;
  r.label = std::move(label);
  for (auto& t : cells) r.cells.push_back(cell(std::move(t)));
  r.kind = kind;
  return r;
}

// The base table for the width sums. A table takes 12 px, plus 8 for each column, plus its label
// and column widths, so with a label of 100 this one is 12 + 16 + 100 + 200 = 328 wide.
MiniTable two_columns(float label, std::optional<std::vector<float>> mins = std::nullopt) {
  MiniTable t;
  t.label_header = "Company";
  t.columns = {"P/E", "Growth"};
  t.widths = std::vector<float>{100, 100};
  t.min_widths = std::move(mins);
  t.label_width = label;
  return t;
}

// The four inputs cover each mix of source and date: both, date alone, neither, and source alone.
// The last source contains a tab, to show that it is flattened when copied. The label and note are
// set so that their absence from the copied text means something.
core::Derivation growth_derivation() {
  core::Derivation d;
  d.label = "Revenue growth";
  d.formula = "(revenue / prior revenue) - 1";
  d.inputs = {{"revenue", "$120M", "10-K", "2025-12-31"},
              {"prior revenue", "$100M", std::nullopt, "2024-12-31"},
              {"years", "1", std::nullopt, std::nullopt},
              {"restated", "no", "filing\tnotes", std::nullopt}};
  d.note = "not copied";
  return d;
}

// Room is taken in order: first from columns with weight, then from all columns in proportion, and
// last from the label. A column stops at its minimum, or at 52 when none is given, and the label
// stops at 76 even if the table is then still too wide.
TEST(MiniTableFit, ShrinksFlexibleColumnsThenAllThenTheLabel) {
  struct Case {
    const char* name;
    MiniTable table;
    float available;
    std::vector<float> widths;
    float label;
  };
  MiniTable weighted = two_columns(100);
  weighted.weights = std::vector<float>{0, 1};
  MiniTable narrow_label = two_columns(60, std::vector<float>{80, 80});
  MiniTable unfitted = two_columns(100);
  unfitted.fit = false;
  MiniTable long_widths = two_columns(100);
  long_widths.widths = std::vector<float>{100, 100, 500};
  MiniTable no_columns;
  no_columns.label_width = 200;
  // At 240 the base table is 88 too wide. Shared equally that is 44 a column, giving 56 and 56.
  // With minimums of 80 the columns and gaps take 188, which leaves the label 52, so it is held at
  // 76. In the weighted case the first column ends near 73.7 and the label near 86.3. Without
  // columns the label gets 120 - 12 = 108.
  const Case cases[] = {
      {"both flexible share the excess", two_columns(100), 240, {56, 56}, 100},
      {"minimums hold, the label gives way to 76",
       two_columns(100, std::vector<float>{80, 80}),
       240,
       {80, 80},
       76},
      // The excess of 88 falls on the one flexible column first: 100 - 88 = 12, held at 52.
      // The second pass then shrinks both by 112 / 152 (the second stays at its minimum), and
      // the label takes what is still over.
      {"weight 0 shrinks only in the second pass",
       weighted,
       240,
       {100 * 112.0F / 152.0F, 52},
       100 - (16 + 100 * 112.0F / 152.0F + 52 + 100 + 12 - 240)},
      {"a label below 76 is raised to 76", narrow_label, 200, {80, 80}, 76},
      {"fit off keeps the preferred widths", unfitted, 100, {100, 100}, 100},
      {"only the first n preferred widths count", long_widths, 240, {56, 56}, 100},
      {"without columns only the label shrinks", no_columns, 120, {}, 108},
  };
  for (const Case& c : cases) {
    const MiniTable fitted = fit_columns(c.table, c.available);
    // The fallback has two widths. For the table without columns the fitted widths must therefore
    // be an empty list and not absent, or the size check would fail.
    const std::vector<float> widths = fitted.widths.value_or(std::vector<float>{100, 100});
    // Ends the test if the sizes differ, so the loop below cannot index past the shorter list.
    ASSERT_EQ(widths.size(), c.widths.size()) << c.name;
    for (size_t i = 0; i < widths.size(); ++i)
      EXPECT_NEAR(widths[i], c.widths[i], 1e-3) << c.name << " column " << i;
    EXPECT_FLOAT_EQ(fitted.label_width, c.label) << c.name;
  }
}

// Six pixels a character, whatever the style: what a narrow card can fit is plain arithmetic.
double six_per_char(std::string_view text, const theme::StyleRecord&) {
  double n = 0;
  // Counts characters and not bytes: UTF-8 continuation bytes have the top bits 10 and add
  // nothing. "23.4×" is six bytes but five characters, so it measures 30.
  for (unsigned char ch : text) n += (ch & 0xC0) != 0x80 ? 6 : 0;
  return n;
}

// A valuation module's period table: a label and five multiples, 80 + 5 × 68 preferred.
MiniTable period_table() {
  // No list of widths is given, so each column prefers column_width. With the gaps the table wants
  // 12 + 40 + 80 + 340 = 472, more than any of the widths it is fitted to below.
  MiniTable t;
  t.label_header = "Period";
  t.columns = {"P/E", "TEV/Revenue", "TEV/EBITDA", "P/B", "P/S"};
  t.label_width = 80;
  t.column_width = 68;
  t.rows = {row("FY2024", {"23.4\u00d7", "5.1\u00d7", "14.0\u00d7", "3.2\u00d7", "4.4\u00d7"}),
            row("FY2023", {"n/m", "4.9\u00d7", "12.8\u00d7", "3.0\u00d7", "4.1\u00d7"})};
  return t;
}

TEST(MiniTableFit, AColumnOfFiguresNeverGoesBelowItsContentAndAnOverfullTableScrolls) {
  const MiniTable table = period_table();
  // Each need is the widest of the header and the cells, plus 2 px. The headers decide the two TEV
  // columns and the figures decide the other three.
  const ContentWidths needs = content_widths(table, six_per_char);
  // "TEV/Revenue" 66 + 2; "23.4×" 30 + 2, "3.2×" 24 + 2; the label "Period" / "FY2024" 36 + 2.
  EXPECT_EQ(needs.columns, (std::vector<float>{32, 68, 62, 26, 26}));
  EXPECT_EQ(needs.label, 38);

  struct Case {
    float available;
    bool sideways;
  };
  // 336: a 360 px module's card. The old 52 px floor with the 76 px label asked 388 there and
  // cut the last columns; at the content's widths the table fits. 240 cannot hold them: it scrolls.
  for (const Case& c : {Case{336, false}, Case{320, false}, Case{240, true}, Case{100, true}}) {
    SCOPED_TRACE(c.available);
    // The needs add up to 12 + 40 + 214 + 38 = 304. That is why 320 still fits without scrolling
    // while 240 does not. Passing them lets columns go below the usual 52 as well as keeping them
    // from being cut.
    const MiniTable fitted = fit_columns(table, c.available, &needs);
    ASSERT_TRUE(fitted.widths);
    for (size_t i = 0; i < needs.columns.size(); ++i)
      EXPECT_GE((*fitted.widths)[i] + 1e-3F, needs.columns[i]) << table.columns[i] << " is cut";
    EXPECT_GE(fitted.label_width, needs.label);
    EXPECT_EQ(scrolls_sideways(fitted, c.available), c.sideways) << table_width(fitted);
    if (!c.sideways) {
      // Half a pixel is allowed for rounding, since the widths are fractions added up as floats.
      EXPECT_LE(table_width(fitted), c.available + 0.5F);
    }
  }

  // Without the content measured the old floors stand, and the table runs past the card.
  EXPECT_TRUE(scrolls_sideways(fit_columns(table, 336), 336));
}

TEST(MiniTableFit, AFigureWiderThanItsColumnWidensItAndATextColumnStillGivesWay) {
  MiniTable t = two_columns(100);
  // A left-aligned column is treated as text, whose cells may be shortened, so its long cell does
  // not count towards its need. "P/E" alone gives 18 + 2 = 20.
  t.left_align = std::vector<bool>{true, false};
  t.rows = {row("Filer", {"A long description of the filing that may end in an ellipsis", "$1,234,567.89"})};
  const ContentWidths needs = content_widths(t, six_per_char);
  EXPECT_EQ(needs.columns[0], 20) << "a text column counts its header only";
  // The second column prefers 60, less than the 80 its figure needs: 13 characters at 6 px, plus
  // 2.
  t.widths = std::vector<float>{100, 60};
  // Room to spare: the figure's column is widened to its 80, the rest stays.
  const MiniTable roomy = fit_columns(t, 1000, &needs);
  EXPECT_EQ(roomy.widths, (std::vector<float>{100, 80}));
  // Short of room: the text column shrinks to its 52, the figure keeps its 80.
  const MiniTable narrow = fit_columns(t, 240, &needs);
  // With the figure's column at 80 the table is 308 wide and has to lose 68. The text column gives
  // 48 and stops at 52, not at its measured 20; the label has to supply the rest.
  EXPECT_NEAR((*narrow.widths)[0], 52, 1e-3);
  EXPECT_FLOAT_EQ((*narrow.widths)[1], 80);
}

TEST(MiniTableFit, NothingAvailableOrEnoughRoomLeavesTheTableAlone) {
  // Zero and negative widths mean there is nothing to fit to, so the table is returned as it was
  // and not squeezed to its minimums. 328 is exactly the table's own width, the narrowest room in
  // which nothing has to shrink.
  for (float available : {0.0F, -5.0F, 328.0F, 1000.0F}) {
    const MiniTable fitted = fit_columns(two_columns(100), available);
    EXPECT_EQ(fitted.widths, (std::vector<float>{100, 100})) << available;
    EXPECT_EQ(fitted.label_width, 100) << available;
  }
}

// Measured columns: a value with its rank note beside it takes the width the two need, and
// fitting to a narrow card takes the room from elsewhere, never from that need.
TEST(MiniTableFit, MeasuredColumnsTakeWhatTheirTextsNeedAndFittingKeepsIt) {
  // 6 px a byte in every style, 7 in the note's: enough to tell which style was asked.
  const table::MeasureWidth measure = [](std::string_view text, const theme::StyleRecord& style) {
    // Tells the note's style by its font size, so this works as long as no other measured style
    // has the same size as the subtext.
    const bool note = style.font_size == subtext_style().font_size;
    return static_cast<double>(text.size()) * (note ? 7.0 : 6.0);
  };
  MiniTable t;
  t.label_header = "Company";
  t.columns = {"Mkt Cap", "P/E", "A long header"};
  t.column_width = 72;
  t.label_width = 150;
  MiniTableRow subject = row("XAAS", {"$195.32B", "30.0×", "1"});
  subject.cells[0].subtext = "1/5";  // 48 + 4 + 21 = 73: one past the column
  // The series is empty, yet the cell still reserves the sparkline's width and the 4 px gap before
  // it.
  subject.cells[1].sparkline = std::make_shared<const SparkSeries>();
  t.rows = {subject, row("XAAB", {"CHF 1,234.56B", "—", "2"})};  // 78

  // The first column needs 78 because "CHF 1,234.56B" has 13 bytes, which beats the 73 of the
  // value with its note. The third needs 78 for its header. Unlike content_widths, this adds no 2
  // px to the text.
  const MiniTable measured = with_content_widths(t, measure);
  ASSERT_TRUE(measured.widths && measured.min_widths);
  // "30.0×" is six bytes: 36, and the sparkline beside it.
  EXPECT_EQ(*measured.widths, (std::vector<float>{78, 36 + 4 + kCellSparkWidth, 78}));
  // With minimums equal to the widths, a later fit has no column to shrink and must turn to the
  // label.
  EXPECT_EQ(*measured.min_widths, *measured.widths);
  EXPECT_EQ(measured.label_width, 150);  // names may end in an ellipsis; amounts may not

  // A narrow card: the label column gives way, the measured columns keep their need.
  const MiniTable fitted = fit_columns(measured, 300);
  ASSERT_TRUE(fitted.widths);
  for (size_t i = 0; i < 3; ++i) EXPECT_GE((*fitted.widths)[i], (*measured.min_widths)[i]) << i;
  EXPECT_LT(fitted.label_width, 150);
  // Short texts keep the column's own width.
  MiniTable narrow = t;
  // "Mkt Cap" measures 42 and the figures less, so the first two columns stay at 72. Measuring can
  // widen a column but does not narrow it. The third is still 78 because of its header.
  narrow.rows = {row("XAAS", {"$5B", "1×", "1"})};
  EXPECT_EQ(*with_content_widths(narrow, measure).widths, (std::vector<float>{72, 72, 78}));
}

// Six 68 px columns over a 96 px label: at their least (52 each, the label at 76) they take
// 88 + 60 a column.
TEST(MiniTableFit, ATableThatDropsColumnsKeepsTheFirstThatFitAtTheirLeast) {
  // column_width is not set, so the columns prefer the default of 68.
  MiniTable periods;
  periods.label_header = "Metric";
  periods.label_width = 96;
  periods.columns = {"FY25", "FY24", "FY23", "FY22", "FY21", "FY20"};
  periods.min_widths = std::vector<float>(6, 52);
  periods.rows = {row("Revenue", {"$6B", "$5B", "$4B", "$3B", "$2B", "$1B"}),
                  row("EPS", {"6.00", "5.00", "4.00", "3.00", "2.00", "1.00"})};
  periods.drop_last_columns = true;
  struct Case {
    float available;
    size_t kept;
  };
  // Six columns need 88 + 360 = 448, so one pixel less drops the last. At 300 three need 268 and a
  // fourth would need 328. At 120 even one column needs 148, but the first is kept all the same,
  // so the table may then be wider than its box.
  for (const Case c : {Case{1000, 6}, Case{448, 6}, Case{447, 5}, Case{300, 3}, Case{120, 1}}) {
    const MiniTable fitted = fit_columns(periods, c.available);
    ASSERT_EQ(fitted.columns.size(), c.kept) << c.available;
    EXPECT_EQ(fitted.columns.front(), "FY25") << c.available;
    // Cells and minimum widths have to be cut along with the columns. Cells left over would be
    // placed in the last column.
    for (const MiniTableRow& r : fitted.rows)
      EXPECT_EQ(r.cells.size(), c.kept) << r.label << " " << c.available;
    EXPECT_EQ(fitted.min_widths->size(), c.kept) << c.available;
    if (c.kept > 1) {
      EXPECT_LE(table_width(fitted), c.available) << "inside its box at " << c.available;
    }
  }
  MiniTable overflowing = periods;
  overflowing.drop_last_columns = false;
  const MiniTable kept = fit_columns(overflowing, 300);
  EXPECT_EQ(kept.columns.size(), 6u) << "a table that keeps its columns runs past a narrow box";
  EXPECT_GT(table_width(kept), 300);
}

TEST(MiniTableFit, TheWidthIsTrackedInStepsOf24) {
  // The bucket is the width divided by 24 and rounded down: 250 / 24 gives 10, which stands for
  // 240. Widths below one step, negative ones included, all give 0.
  EXPECT_EQ(width_bucket(250), 10u);  // built for 240, not 250
  EXPECT_EQ(width_bucket(23.9), 0u);
  EXPECT_EQ(width_bucket(0), 0u);
  EXPECT_EQ(width_bucket(-3), 0u);
  // A move counts when it is more than 1 px in either direction: 251.5 is 1.5 above 250, and 248.9
  // is 1.1 below.
  EXPECT_FALSE(width_moved(250, 251));
  EXPECT_TRUE(width_moved(250, 251.5));
  EXPECT_TRUE(width_moved(250, 248.9));
}

TEST(MiniTableLayout, ExtraCellsTakeTheLastColumnAndTheTableWidthCountsGaps) {
  MiniTable t = two_columns(100);
  // Each list is one entry short of the two columns. The missing width comes from column_width,
  // the missing weight is 1 and the missing alignment is to the right.
  t.widths = std::vector<float>{90};
  t.column_width = 70;
  t.weights = std::vector<float>{0};
  t.left_align = std::vector<bool>{true};
  const ColumnLayout layout = column_layout(t);
  EXPECT_EQ(layout.widths, (std::vector<float>{90, 70}));
  // Index 5 is past both columns, so the cell takes the place of the last one. A row with too many
  // cells still gets a place for each.
  const CellPlace first = cell_place(layout, 0), extra = cell_place(layout, 5);
  EXPECT_EQ(first.width, 90);
  EXPECT_EQ(first.weight, 0);
  EXPECT_TRUE(first.left);
  EXPECT_EQ(extra.width, 70);
  EXPECT_EQ(extra.weight, 1);
  EXPECT_FALSE(extra.left);
  EXPECT_EQ(cell_place(column_layout(MiniTable{}), 0).width, 68) << "no columns at all";
  // 16 for two gaps of 8, 160 for the columns, 100 for the label and 12 that does not depend on
  // the columns.
  EXPECT_FLOAT_EQ(table_width(t), 16 + 160 + 100 + 12);

  const std::vector<MiniTableRow> rows = {row("a", {}), row("median", {}, RowKind::Summary), row("b", {}),
                                          row("mean", {}, RowKind::Summary)};
  // The index of the first summary row is returned even though a normal row follows it. Without a
  // summary row the result is nullopt and not the row count.
  EXPECT_EQ(first_summary_row(rows), 1u);
  EXPECT_EQ(first_summary_row(std::span(rows).first(1)), std::nullopt);
}

// Tabs and line breaks separate cells and rows in the copied text, so those inside a text are
// turned into spaces. Otherwise one cell would spread over several when pasted. Each character is
// replaced on its own: "8\t1x\r\nnow" becomes "8 1x  now", with two spaces for CR LF.
TEST(MiniTableCopy, TextsAreFlatTabSeparatedLinesWithoutATrailingLineFeed) {
  MiniTable t;
  t.label_header = "Peer\tset";
  t.columns = {"P/E", "EV\n/EBITDA"};
  t.rows = {row("ACME", {"12.3x", "8\t1x\r\nnow"}), row("Summary", {"11x"}, RowKind::Summary)};
  t.rows[0].sublabel = "not copied";
  EXPECT_EQ(header_line(t), "Peer set\tP/E\tEV /EBITDA");
  EXPECT_EQ(row_line(t.rows, 0), "ACME\t12.3x\t8 1x  now");
  EXPECT_EQ(table_text(t), "Peer set\tP/E\tEV /EBITDA\nACME\t12.3x\t8 1x  now\nSummary\t11x");
  EXPECT_EQ(value_text(t.rows, 0, 1), "8 1x  now") << "a tab is one space, CR LF two";
  // nullopt means there is no such cell, which differs from a cell with an empty text: copying the
  // first is silent, copying the second shows a toast.
  EXPECT_EQ(value_text(t.rows, 1, 1), std::nullopt) << "past the row's cells";

  MiniTable bare;
  bare.label_header = "Item";
  EXPECT_EQ(table_text(bare), "Item") << "no rows: the header line alone";
  bare.rows = {row("x", {"1", "2"})};
  EXPECT_EQ(table_text(bare), "Item\nx\t1\t2") << "rows still list every cell";
}

TEST(MiniTableCopy, FormulaLinesNameEachInputWithItsSourceAndDate) {
  // Each input is its name and value, then the source and the date where present. A missing part
  // takes its separator with it, so "years: 1" has no trailing dot. Neither the derivation's label
  // nor its note appears.
  EXPECT_EQ(formula_text(growth_derivation()),
            "(revenue / prior revenue) - 1\n"
            "revenue: $120M · 10-K · 2025-12-31\n"
            "prior revenue: $100M · 2024-12-31\n"
            "years: 1\n"
            "restated: no · filing notes");
}

TEST(MiniTableCopy, ACellCopyGoesThroughTheFeedbackAndAMissingCellSaysNothing) {
  // Clears toasts left in the shared queue by earlier tests, since the count below must cover
  // these copies alone.
  testing::drain_toasts();
  RecordingClipboard clipboard;
  const std::vector<MiniTableRow> rows = {row("ACME", {"two\nlines", ""})};
  // The four calls are a cell with text, a column past the row's end, a row past the table's end,
  // and an empty cell. The first reaches the clipboard. The two misses do nothing at all, and the
  // empty cell gives a toast without a copy.
  copy_cell(clipboard, rows, 0, 0);
  copy_cell(clipboard, rows, 0, 7);
  copy_cell(clipboard, rows, 3, 0);
  copy_cell(clipboard, rows, 0, 1);
  EXPECT_EQ(clipboard.copies, std::vector<std::string>{"two lines"});
  const auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0].title, "Copied to clipboard");
  EXPECT_EQ(toasts[1].title, "Nothing to copy") << "an empty cell";
}

// Holds a menu host whose signals live in the fixture's scope, and a table with one row. The
// clipboard is shared, because menu entries may run after the call that made them has returned.
class MiniTableMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      host = {reactive::create_signal(std::vector<state::ContextMenuItem>{}),
              reactive::create_signal(std::optional<state::WindowPoint>{})};
    });
    auto t = std::make_shared<MiniTable>();
    t->label_header = "Company";
    t->columns = {"Growth", "Margin"};
    t->rows = {row("ACME", {"20%", "12%"})};
    // Only the first cell gets a derivation, so the two cells of the row show the menu with and
    // without its formula entry.
    t->rows[0].cells[0] = with_derivation(t->rows[0].cells[0], growth_derivation());
    table = t;
    testing::drain_toasts();
  }
  void TearDown() override { scope.dispose(); }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& e : host.entries.get_untracked()) out.push_back(e.label);
    return out;
  }
  // Runs an entry as a click would. The entry has to exist and have an action: at() throws on a
  // bad index, and the action is dereferenced without a check.
  void run(size_t entry) const { (*host.entries.get_untracked().at(entry).action)(); }

  reactive::Scope scope;
  ContextMenuHost host;
  std::shared_ptr<const MiniTable> table;
  std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
};

TEST_F(MiniTableMenu, OnlyASecondaryPressOpensTheMenuAtThePointer) {
  // A press that is not secondary goes on to other handlers and leaves the menu's position unset.
  // A secondary one is stopped here.
  EXPECT_EQ(row_context_menu(false, {5, 6}, table, 0, 0, host, clipboard), EventFlow::Continue);
  EXPECT_EQ(host.position.get_untracked(), std::nullopt);
  // No column means that the pointer is over the label, so there is no value to copy. Each later
  // press replaces the entries of the one before.
  EXPECT_EQ(row_context_menu(true, {5, 6}, table, 0, std::nullopt, host, clipboard), EventFlow::Stop);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Copy row", "Copy table"})) << "over the label cell";
  EXPECT_EQ(host.position.get_untracked(), (state::WindowPoint{5, 6}));

  row_context_menu(true, {5, 6}, table, 0, 1, host, clipboard);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Copy value", "Copy row", "Copy table"})) << "no derivation";
  row_context_menu(true, {5, 6}, table, 0, 0, host, clipboard);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Copy value", "Copy row", "Copy table", "Copy formula"}));
}

TEST_F(MiniTableMenu, EntriesCopyWhatTheyNameAndOutliveTheTable) {
  row_context_menu(true, {0, 0}, table, 0, 0, host, clipboard);
  table.reset();  // a rebuild drops the table's copy; the entries hold their own
  // Runs the entries in menu order, value, row, table and formula, so the indexes into `copies`
  // below match the labels checked in the test above.
  for (size_t i = 0; i < 4; ++i) run(i);
  ASSERT_EQ(clipboard->copies.size(), 4u);
  EXPECT_EQ(clipboard->copies[0], "20%");
  EXPECT_EQ(clipboard->copies[1], "ACME\t20%\t12%");
  EXPECT_EQ(clipboard->copies[2], "Company\tGrowth\tMargin\nACME\t20%\t12%");
  // The formula is 29 characters long. The input lines that follow it in the copy are checked in
  // the formula test.
  EXPECT_EQ(clipboard->copies[3].substr(0, 29), "(revenue / prior revenue) - 1");
  EXPECT_EQ(testing::drain_toasts().size(), 4u);
}

TEST(MiniTableCells, ASecondDerivationReplacesTheFirst) {
  core::Derivation a, b;
  a.formula = "a";
  b.formula = "b";
  const MiniTableCell c = with_derivation(with_derivation(cell("1"), a), b);
  ASSERT_TRUE(c.derivation);
  EXPECT_EQ(c.derivation->formula, "b");
  MiniTableRow r;
  r.cells = {cell("1")};
  // Formula comes last when it is offered, so finding Table at the end shows that it was left out.
  EXPECT_EQ(copy_entries(r, 0).back(), CopyEntry::Table) << "no formula to copy without a derivation";
}

TEST(MiniTableLooks, MissingPrimaryAndBorderKeysDrawGrey) {
  auto scope = reactive::Scope::root().child();
  // A copy of the default theme with two tokens taken out, so that styles which ask for them have
  // to fall back. The other tokens stay, and the expectations below read them through
  // theme::color.
  core::theme::Theme bare = core::theme::built_in_default();
  bare.tokens.erase(ThemeToken::TextPrimary);
  bare.tokens.erase(ThemeToken::BorderDefault);
  // In the root scope: the installed theme outlives this test, and tests after it read it.
  auto theme_signal = reactive::Scope::root().run([&] { return reactive::create_signal(bare); });
  // The installed signal serves the whole process, after this test too. A test that needs all the
  // tokens installs its own, as the contrast test does.
  theme::install_theme_signal(theme_signal);
  EXPECT_EQ(tone_color(CellTone::Primary), theme::kFallbackGrey);
  EXPECT_EQ(summary_separator_style(300).border_top.color, theme::kFallbackGrey);
  EXPECT_EQ(derivation_underline_style().border_bottom.color, theme::kFallbackGrey);
  EXPECT_EQ(tone_color(CellTone::Muted), theme::color(ThemeToken::TextSecondary));
  // A tone outside the enum gets the secondary text colour, the same as Muted, and not the
  // fallback grey.
  EXPECT_EQ(tone_color(static_cast<CellTone>(9)), theme::color(ThemeToken::TextSecondary));

  // The last argument marks the final row, which drops the bottom border. A highlighted row keeps
  // its tint there: the accent colour at a tenth of its strength.
  const theme::StyleRecord last = data_row_style(false, 300, RowKind::Highlight, true);
  EXPECT_FALSE(last.border_bottom.width) << "the last row has no bottom border";
  EXPECT_EQ(last.background, theme::fade(theme::color(ThemeToken::TextAccent), 0.1));
  EXPECT_TRUE(data_row_style(false, 300, RowKind::Normal, false).border_bottom.width);
  EXPECT_EQ(data_row_style(false, 300, RowKind::Summary, false).padding.top, 3);
  EXPECT_EQ(aligned_cell_box_style(68, 0, true).justify_content, theme::JustifyContent::Start);
  scope.dispose();
}

// Every text of a mini table is one a person reads (the header, a median row, a company's
// name under its ticker, a filing's date): 4.5:1 on every surface a table sits on, in every
// built-in theme.
TEST(MiniTableLooks, EveryTextReadsAtFourAndAHalfToOneInEveryBuiltInTheme) {
  // Made in the root scope because the theme stays installed after this test ends.
  auto theme_signal =
      reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
  theme::install_theme_signal(theme_signal);
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    // Set before the inks are collected, since the style functions read the installed theme when
    // they are called. Built once outside the loop, the list would test the first theme's inks on
    // the other themes' surfaces.
    theme_signal.set(t);
    const std::pair<const char*, core::theme::Color> inks[] = {
        {"header", *header_label_style().color},
        {"row label", *row_label_style(RowKind::Normal).color},
        {"summary label", *row_label_style(RowKind::Summary).color},
        {"sublabel", *sublabel_style().color},
        {"subtext", *subtext_style().color},
        {"muted cell", tone_color(CellTone::Muted)},
        {"secondary cell", tone_color(CellTone::Secondary)},
        {"negative cell", tone_color(CellTone::Negative)},
    };
    // Eight inks on three surfaces make 24 pairs for each theme. The tiny allowance keeps a ratio
    // of exactly 4.5 from failing on rounding.
    for (const ThemeToken surface : {ThemeToken::BgPrimary, ThemeToken::BgSurface, ThemeToken::BgElevated})
      for (const auto& [name, ink] : inks)
        EXPECT_GE(theme::contrast_ratio(ink, theme::color(surface)), 4.5 - 1e-9)
            << name << " on " << core::theme::token_name(surface);
  }
  // Puts the default theme back, so that later tests do not read whichever theme came last in the
  // loop.
  theme_signal.set(core::theme::built_in_default());
}

}  // namespace
}  // namespace vek::app::components
