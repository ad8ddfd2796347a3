// The security views' small pieces offscreen: amount cells masking in place, styles that
// follow a theme switch, the tile grid's rows, the live tag row, the data age and the
// website pill's click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/kit/security/shared_views.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/window/modules/module_card.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/security/table_cells_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/pages/security/compact_header_view.h"
#include "app/ui/pages/security/lots_view.h"
#include "app/ui/pages/security/page_header_view.h"
#include "app/ui/pages/security/page_view.h"
#include "app/ui/pages/security/tiles_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/security/shared_views_view.h"
#include "data/clock.h"

namespace vek::app::ui::security {
namespace {

using ui::toolkit::TextLabel;
using ui::toolkit::View;

// Builds the security page's views offscreen and judges them by what the widget tree then holds:
// label texts, object names, geometry and pointer identity. Views are mostly made inside
// scope.run; a test then changes a signal (hidden amounts, theme, tag membership, loaded
// research), lets the event loop turn where layout or rebuilding needs it, and reads the tree
// again. Holding on to a widget pointer across a change is how several tests tell an update in
// place from a rebuild. The fixture puts the built-in theme back before each test, so a theme
// switch in one does not reach the next.
std::vector<std::string> texts_of(QWidget* root) {
  std::vector<std::string> out;
  for (TextLabel* l : root->findChildren<TextLabel*>()) out.push_back(l->text().toStdString());
  return out;
}

// Every widget of the tree ends inside its parent, and every label cut to fit says so
// with an ellipsis; the labels cut.
std::vector<TextLabel*> expect_inside(QWidget* root) {
  std::vector<TextLabel*> cut;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // Visibility is asked relative to root, so what lies in a hidden branch is skipped and its
    // unused geometry raises no false alarm.
    if (!w->isVisibleTo(root) || !w->parentWidget()) continue;
    // QRect::right() is x + width - 1, hence the - 1 here: a child at x 10, 90 wide, in a parent
    // 100 wide ends at 99 and passes. Only the right edge is checked; height is not.
    EXPECT_LE(w->geometry().right(), w->parentWidget()->width() - 1)
        << w->objectName().toStdString() << " in " << w->parentWidget()->objectName().toStdString();
    if (auto* l = qobject_cast<TextLabel*>(w)) {
      // repaint paints at once, where update would only queue it, so the cut state read next
      // belongs to the label's present size. It does nothing for a widget that is not on screen,
      // so callers show the root first.
      l->repaint();
      if (!l->is_cut()) continue;
      EXPECT_TRUE(l->shown_text().endsWith(QChar(0x2026))) << l->shown_text().toStdString();
      cut.push_back(l);
    }
  }
  return cut;
}

// Ids run from tag-0 to tag-(n-1), the same ones tagged() hands out, so a membership and its looks
// made with the same n match. With n = 12 the last is tag-11.
std::shared_ptr<std::unordered_map<core::TagId, state::TagLook>> tag_looks(int n) {
  auto looks = std::make_shared<std::unordered_map<core::TagId, state::TagLook>>();
  for (int i = 0; i < n; ++i)
    (*looks)[core::TagId("tag-" + std::to_string(i))] = {"Tag number " + std::to_string(i),
                                                         core::TagColor::Blue};
  return looks;
}

// Membership for one security alone; any other id finds no entry in the map.
state::SymbolTagMap tagged(const std::string& id, int n) {
  std::vector<core::TagId> ids;
  for (int i = 0; i < n; ++i) ids.emplace_back("tag-" + std::to_string(i));
  auto map = std::make_shared<
      std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
  (*map)[core::SecurityId(id)] = std::make_shared<const std::vector<core::TagId>>(std::move(ids));
  return map;
}

// Records what would have been opened in place of opening it. The website test polls seen() while
// an open may still be running elsewhere, so both sides take the mutex.
class RecordingOpener final : public app::platform::Opener {
 public:
  Result<Unit, app::platform::OpenError> open(const app::platform::OpenTarget& target) override {
    std::lock_guard lock(mu);
    opened.push_back(target.text);
    return Unit{};
  }
  Result<Unit, app::platform::OpenError> reveal(const std::filesystem::path&) override { return Unit{}; }
  // Returns a copy made under the lock, so the caller can compare it while further opens are
  // recorded.
  std::vector<std::string> seen() {
    std::lock_guard lock(mu);
    return opened;
  }
  std::mutex mu;
  std::vector<std::string> opened;
};

class SecurityPieces : public ui::test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    theme_signal().set(core::theme::built_in_default());
  }
};

// The amount's label is found once and compared by pointer after hiding, so a cell rebuilt with a
// new label would fail even if its text were right. The mask is five bullets for the nine
// characters of "$1,440.00", so its length says nothing of the amount. The plain text cell "12"
// has to stay readable throughout.
TEST_F(SecurityPieces, AmountCellsMaskInPlaceAndOtherCellsNever) {
  const core::theme::Color ink{200, 200, 200, 255};
  // The row has no Qt parent to delete it, so the unique_ptr owns it.
  std::unique_ptr<View> row(scope.run([&] {
    return lot_table_row({lot_header_cell("Cost", false, 1.5F), lot_text_cell("12", false, ink, 1),
                          lot_amount_cell("$1,440.00", ink, 1.5F)});
  }));
  auto* amount = row->findChild<TextLabel*>(QStringLiteral("lot-amount"));
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(texts_of(row.get()), (std::vector<std::string>{"Cost", "12", "$1,440.00"}));
  hidden.set(true);
  EXPECT_EQ(row->findChild<TextLabel*>(QStringLiteral("lot-amount")), amount);
  EXPECT_EQ(texts_of(row.get()), (std::vector<std::string>{"Cost", "12", "\u2022\u2022\u2022\u2022\u2022"}));
  hidden.set(false);
  EXPECT_EQ(amount->text().toStdString(), "$1,440.00");
  // The amount's cell sits at the end whatever its column's header says.
  auto* cell = qobject_cast<View*>(amount->parentWidget());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->effective_style().justify_content, app::theme::JustifyContent::End);
}

// A lot's gain pill is as wide as its text; its column is not, so amounts, masked or not,
// end at one x in every row, under their header.
TEST_F(SecurityPieces, LotColumnsLineUpWhateverTheirTextsAndWithAmountsHidden) {
  const auto dec = [](const char* t) { return core::Decimal::parse(t).value(); };
  app::security::AccountLots account;
  account.label = "Brokerage";
  // The two lots differ widely in their numbers, 1 and 100 against 1234.5 and 2, so their texts
  // differ in width and a column sized by its own text would visibly shift between rows.
  account.lots = {{core::LotId("t-1"), std::chrono::year{2024} / 1 / 2, dec("1"), dec("100")},
                  {core::LotId("t-2"), std::chrono::year{2023} / 5 / 6, dec("1234.5"), dec("2")}};
  LotsTableParams params;
  params.price = dec("101.25");
  params.today = std::chrono::year{2025} / 1 / 1;
  auto window = std::make_unique<QWidget>();
  View* table = scope.run([&] { return lots_table(params, account); });
  // The window owns the table from here on. Parenting comes before the window is shown, so the
  // table appears with it and needs no show of its own.
  table->setParent(window.get());
  table->setGeometry(0, 0, 440, 200);
  window->resize(440, 200);
  window->show();
  // Maps each right edge into the table's coordinates, since x values of widgets with different
  // parents cannot be compared directly.
  const auto right_edges = [&](const char* name) {
    std::vector<int> out;
    for (QWidget* w : table->findChildren<QWidget*>(QString::fromUtf8(name)))
      out.push_back(w->mapTo(table, QPoint(w->width(), 0)).x());
    return out;
  };
  for (const bool masked : {false, true}) {
    SCOPED_TRACE(masked);
    hidden.set(masked);
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    const auto rows = table->findChildren<View*>(QStringLiteral("lot-row"));
    // An assert, not an expect, because cells[0] to cells[2] are indexed below.
    ASSERT_EQ(rows.size(), 3u);  // the header and two lots
    std::vector<std::vector<int>> cells;
    for (View* row : rows) {
      std::vector<int> edges;
      // Direct children only, so each entry is one column of this row, in column order.
      for (QWidget* c : row->findChildren<QWidget*>(QStringLiteral("lot-cell"), Qt::FindDirectChildrenOnly))
        edges.push_back(c->mapTo(table, QPoint(c->width(), 0)).x());
      cells.push_back(edges);
    }
    // Whole vectors are compared, so a row with a missing or an extra cell fails as well as one
    // with a shifted edge.
    EXPECT_EQ(cells[1], cells[0]) << "the first lot's cells under the header's";
    EXPECT_EQ(cells[2], cells[0]) << "the second lot's cells under the header's";
    const std::vector<int> amounts = right_edges("lot-amount");
    ASSERT_EQ(amounts.size(), 6u);
    // The six labels come in tree order, three for each lot, and the header has none. Column 0 of
    // the first lot is therefore compared with index 3, column 1 with index 4 and column 2 with
    // index 5.
    for (size_t column = 0; column < 3; ++column) EXPECT_EQ(amounts[column], amounts[column + 3]) << column;
  }
  hidden.set(false);
}

// A table measured while amounts are hidden leaves room for its figures, so showing them
// again cuts none of them.
TEST_F(SecurityPieces, ALotsTableBuiltWithAmountsHiddenCutsNoFigureWhenTheyShow) {
  const auto dec = [](const char* t) { return core::Decimal::parse(t).value(); };
  app::security::AccountLots account;
  account.label = "Brokerage";
  account.lots = {{core::LotId("t-1"), std::chrono::year{2021} / 3 / 4, dec("123456.789"), dec("8765.43")}};
  LotsTableParams params;
  params.price = dec("9876.54");
  params.today = std::chrono::year{2025} / 1 / 1;
  // Hidden before the table is built, so that its least width below is measured while the masks
  // are what it shows.
  hidden.set(true);
  auto window = std::make_unique<QWidget>();
  View* table = scope.run([&] { return lots_table(params, account); });
  table->setParent(window.get());
  // The table gets exactly the least width it asks for, with nothing to spare. If that width had
  // been worked out from the short masks, the longer figures would be cut once shown.
  const int narrowest = table->minimumSizeHint().width();
  table->setGeometry(0, 0, narrowest, 200);
  window->resize(narrowest, 200);
  window->show();
  hidden.set(false);
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  table->repaint();
  auto amounts = table->findChildren<TextLabel*>(QStringLiteral("lot-amount"));
  ASSERT_EQ(amounts.size(), 3);
  // The gain's label sits inside its pill under another name, so the search for lot-amount misses
  // it; it is added here and makes the fourth figure.
  for (View* gain : table->findChildren<View*>(QStringLiteral("lot-gain")))
    amounts += gain->findChildren<TextLabel*>();
  ASSERT_EQ(amounts.size(), 4) << "the gain's text besides the three amounts";
  for (TextLabel* amount : amounts) {
    EXPECT_FALSE(amount->is_cut()) << amount->text().toStdString();
    // A label can also be narrower than it asks without reporting a cut, so its width is held
    // against its size hint too.
    EXPECT_GE(amount->width(), amount->sizeHint().width()) << amount->text().toStdString();
  }
}

// The same chip object is read before and after the switch, with no event turn between, so its
// style has to follow the theme signal at once.
TEST_F(SecurityPieces, ASectorChipFollowsAThemeSwitchWithoutARebuild) {
  std::unique_ptr<TextLabel> chip(scope.run([] { return sector_chip("technology"); }));
  EXPECT_EQ(chip->text().toStdString(), "technology");
  const float before = *chip->effective_style().font_size;
  // The sector's blue, moved just far enough to read at 4.5:1 on its tint.
  EXPECT_EQ(chip->effective_style().color,
            app::security::sector_chip_style(app::theme::current(), "technology").color);
  // The tint is the base colour at 0.14 opacity: 0.14 of 255 is 35.7, rounded to 36, the alpha
  // that is checked again after the switch.
  EXPECT_EQ(*chip->effective_style().background,
            app::theme::fade(core::theme::Color{0x50, 0x91, 0xD7, 255}, 0.14));
  core::theme::Theme larger = core::theme::built_in_default();
  // Expecting exactly twice the earlier font size relies on the default theme's scale being 1.
  larger.fonts.scale = 2.0;
  theme_signal().set(larger);
  EXPECT_FLOAT_EQ(*chip->effective_style().font_size, before * 2);
  EXPECT_EQ(chip->effective_style().background->a, 36);
}

// Four pairs need two rows of three, six places, so two fillers; three pairs fill one row and need
// none. An empty list gives a grid with no children at all, not a row of fillers. Values are known
// to come above captions because texts_of lists labels in tree order and the value comes first.
TEST_F(SecurityPieces, GridRowsAreFilledToThreeAndValuesSitAboveCaptions) {
  const StatPairs four = {{"P/E", "29.4"}, {"Beta", "1.2"}, {"Yield", "0.5%"}, {"EPS", "6.1"}};
  std::unique_ptr<View> grid(scope.run([&] { return stat_tile_grid(four); }));
  EXPECT_EQ(grid->findChildren<View*>(QStringLiteral("stat-tile")).size(), 4);
  EXPECT_EQ(grid->findChildren<View*>(QStringLiteral("stat-tile-filler")).size(), 2);
  EXPECT_EQ(texts_of(grid.get()).front(), "29.4");
  std::unique_ptr<View> three(scope.run([&] { return stat_tile_grid({four.begin(), four.begin() + 3}); }));
  EXPECT_TRUE(three->findChildren<View*>(QStringLiteral("stat-tile-filler")).isEmpty());
  std::unique_ptr<View> none(scope.run([] { return stat_tile_grid({}); }));
  EXPECT_TRUE(none->findChildren<View*>().isEmpty());
  std::unique_ptr<View> compact(scope.run([&] { return compact_stat_tiles(four, 110); }));
  EXPECT_EQ(texts_of(compact.get())[0], "29.4");
  EXPECT_EQ(texts_of(compact.get())[1], "P/E");
}

// A drawer's profile with a long sector and industry: the grid asks no more than the
// drawer's column, and the long values wrap whole inside their tiles.
TEST_F(SecurityPieces, LongProfileValuesWrapInsideANarrowGrid) {
  const StatPairs profile = {{"Sector", "Communication Services"},
                             {"Industry", "Semiconductor Equipment & Materials Services"},
                             {"Employees", "164,000"}};
  std::unique_ptr<View> grid(scope.run([&] { return stat_tile_grid(profile); }));
  const int column = 400;  // a drawer's column, less its padding and scroll bar
  // Checked before the resize: a grid that asks for more than the column would push the drawer
  // wider instead of wrapping.
  EXPECT_LE(grid->minimumSizeHint().width(), column);
  grid->resize(column, 200);
  grid->show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  // A resize can be held back by a widget's minimum size. If the grid had stayed wider than 400,
  // finding nothing cut below would prove nothing.
  ASSERT_EQ(grid->width(), column);
  EXPECT_TRUE(expect_inside(grid.get()).empty()) << "no value is cut";
}

// Two opposite behaviours: the tag row is live and changes when its signal does, while the data
// age is plain text worked out once at build.
TEST_F(SecurityPieces, TheTagRowFollowsMembershipAndTheAgeIsFixedWhenBuilt) {
  auto looks = std::make_shared<std::unordered_map<core::TagId, state::TagLook>>();
  (*looks)[core::TagId("tag-1")] = {"Core", core::TagColor::Blue};
  // Membership starts as a null map, the state before any tags are loaded, and the row must take
  // that as having no tags.
  auto members = scope.run([] { return reactive::create_signal<state::SymbolTagMap>(nullptr); });
  auto colors = scope.run([&] { return reactive::create_signal<state::TagColorMap>(looks); });
  std::vector<std::string> clicked;
  std::unique_ptr<View> tags(scope.run([&] {
    return security_tags("AAPL", members, colors,
                         [&](const core::TagId& id) { clicked.push_back(id.str()); });
  }));
  EXPECT_TRUE(texts_of(tags.get()).empty());
  auto map = std::make_shared<
      std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
  (*map)[core::SecurityId("AAPL")] =
      std::make_shared<const std::vector<core::TagId>>(std::vector{core::TagId("tag-1")});
  // The row is read right after the set, without an event turn, so the chip has to be there as
  // soon as the signal changes.
  members.set(map);
  ASSERT_EQ(texts_of(tags.get()), std::vector<std::string>{"Core"});
  tags->findChild<TextLabel*>(QStringLiteral("tag-chip"))->dispatch_click();
  // The click reports the tag's id, "tag-1", and not the name "Core" that the chip shows.
  EXPECT_EQ(clicked, std::vector<std::string>{"tag-1"});

  // Ninety seconds before the test's clock: one whole minute and a half, shown as 1m since the age
  // is cut to whole minutes. The wall time is first cast to Instant's own precision so the two can
  // be subtracted into an Instant.
  const core::Instant fetched =
      std::chrono::time_point_cast<core::Instant::duration>(clock->wall()) - std::chrono::seconds(90);
  std::unique_ptr<View> block(scope.run(
      [&] { return titled_block_with_age("Valuation", fetched, *clock, new View(ui::toolkit::Axis::Row)); }));
  EXPECT_EQ(texts_of(block.get()), (std::vector<std::string>{"Valuation", "as of 1m ago"}));
  clock->advance(std::chrono::hours(2));
  // Two hours later by the clock the text is still the one from build time.
  EXPECT_EQ(texts_of(block.get()).back(), "as of 1m ago");
  std::unique_ptr<View> plain(scope.run([&] {
    return titled_block_with_age("Ownership", std::nullopt, *clock, new View(ui::toolkit::Axis::Row));
  }));
  // With no fetch time there is no age label at all, not an empty one.
  EXPECT_EQ(texts_of(plain.get()), std::vector<std::string>{"Ownership"});
}

// The compact band over a scrolled page stays one line high with sixteen tags (they wrapped
// to about 170 px at L): the first three, then "+13", whose tooltip names the others.
TEST_F(SecurityPieces, TheCompactHeaderShowsThreeTagsAndFoldsTheRestIntoOneChip) {
  auto looks = std::make_shared<std::unordered_map<core::TagId, state::TagLook>>();
  std::vector<core::TagId> ids;
  // These ids start at 1, unlike those of tag_looks. Sixteen tags less the three shown leave 13,
  // the "+13" expected below.
  for (int i = 1; i <= 16; ++i) {
    ids.emplace_back("tag-" + std::to_string(i));
    (*looks)[ids.back()] = {"Theme number " + std::to_string(i), core::TagColor::Blue};
  }
  auto map = std::make_shared<
      std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
  (*map)[core::SecurityId("AAPL")] = std::make_shared<const std::vector<core::TagId>>(ids);
  auto members = scope.run([&] { return reactive::create_signal<state::SymbolTagMap>(map); });
  auto colors = scope.run([&] { return reactive::create_signal<state::TagColorMap>(looks); });
  app::security::CompactHeaderSnapshot snap;
  snap.selection = app::security::SecurityRef{"AAPL", "Apple Inc.", std::nullopt};
  snap.held_key = "AAPL";
  snap.name = "Apple Inc.";
  std::vector<std::string> clicked;
  std::unique_ptr<View> row(scope.run([&] {
    return compact_header_row(snap, members, colors,
                              [&](const core::TagId& id) { clicked.push_back(id.str()); });
  }));
  row->resize(1200, 40);
  row->show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  std::vector<std::string> chips;
  for (auto* chip : row->findChildren<TextLabel*>(QStringLiteral("tag-chip")))
    chips.push_back(chip->text().toStdString());
  EXPECT_EQ(chips, (std::vector<std::string>{"Theme number 1", "Theme number 2", "Theme number 3"}));
  auto* more = row->findChild<TextLabel*>(QStringLiteral("tag-chips-more"));
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->text(), QStringLiteral("+13"));
  // The limit is taken from the name label's own height, so it follows the font in use instead of
  // fixing a pixel count. A second line of chips would go past it.
  const int line = row->findChild<TextLabel*>(QStringLiteral("compact-name"))->sizeHint().height();
  EXPECT_LE(row->sizeHint().height(), line + 16) << "one line";
  // The size hint says only what the row asks for; equal y positions show that the folding chip
  // really landed on the same line as the first tag.
  EXPECT_EQ(more->mapTo(row.get(), QPoint(0, 0)).y(),
            row->findChild<TextLabel*>(QStringLiteral("tag-chip"))->mapTo(row.get(), QPoint(0, 0)).y());
  row->findChild<TextLabel*>(QStringLiteral("tag-chip"))->dispatch_click();
  EXPECT_EQ(clicked, std::vector<std::string>{"tag-1"});

  // Three tags all show; a fourth folds into "+1".
  for (const size_t count : {3u, 4u}) {
    (*map)[core::SecurityId("AAPL")] =
        std::make_shared<const std::vector<core::TagId>>(ids.begin(), ids.begin() + count);
    // The signal gets a copy under a new pointer. The map it was created with is the very one
    // edited above, so setting that pointer again would hand it the value it already holds.
    members.set(std::make_shared<
                std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>(*map));
    ui::test_support::settle_views();
    EXPECT_EQ(row->findChildren<TextLabel*>(QStringLiteral("tag-chip")).size(), 3);
    // One comparison covers both passes: with three tags the folding chip must be absent, with
    // four it must be present.
    EXPECT_EQ(row->findChild<TextLabel*>(QStringLiteral("tag-chips-more")) != nullptr, count == 4);
  }
}

TEST_F(SecurityPieces, TheWebsitePillOpensWebAddressesOnly) {
  auto opener = std::make_shared<RecordingOpener>();
  for (const char* site : {"mailto:ir@example.com", "file:///etc/passwd", "example.com"}) {
    // Each pill is destroyed at the end of its pass, possibly before its open has run; the opener
    // is shared, so the recorded list outlives the pills.
    std::unique_ptr<View> pill(scope.run([&] { return website_link(site, opener); }));
    pill->dispatch_click();
  }
  // Waits for the open in steps of 10 ms, two seconds at most, and stops at the first entry.
  for (int i = 0; i < 200 && opener->seen().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait above ends with the first address recorded, so a moment more is given for an unwanted
  // mailto or file open to turn up and fail the comparison.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(opener->seen(), std::vector<std::string>{"https://example.com"});
}

}  // namespace
}  // namespace vek::app::ui::security

namespace vek::app::ui::security {
namespace {

// A held security with many tags, five accounts and a long tag name, in a narrow page:
// the chips and the accounts flow onto further lines, nothing runs past the header.
TEST_F(SecurityPieces, AHeaderWithManyTagsAndAccountsStaysInsideANarrowPage) {
  // Twelve tags, tag-0 to tag-11. The last is renamed to eighty wide letters, more than a 420
  // pixel line can hold, so it alone must be cut while the others must wrap whole.
  auto looks = tag_looks(12);
  (*looks)[core::TagId("tag-11")].name = std::string(80, 'W');
  auto members = scope.run([] { return reactive::create_signal<state::SymbolTagMap>(tagged("ACME", 12)); });
  auto colors = scope.run([&] { return reactive::create_signal<state::TagColorMap>(looks); });
  auto target =
      scope.run([] { return reactive::create_signal<std::optional<state::SecurityTarget>>(std::nullopt); });
  app::security::HeaderSnapshot snap;
  snap.selection = app::security::SecurityRef{"ACME", "Acme Corporation", std::string("ACME")};
  snap.held_key = "ACME";
  for (int i = 0; i < 5; ++i) {
    state::PositionRow row;
    row.security_id = "ACME";
    row.account_name = "Brokerage account number " + std::to_string(i);
    row.quantity = core::Decimal(10 + i);
    row.value = core::Decimal(1000 * (i + 1));
    snap.held_rows.push_back(row);
  }
  const HeaderContext ctx{members, colors, nullptr, target, nullptr, core::Date{}};
  std::unique_ptr<View> header(scope.run([&] { return page_header(snap, ctx); }));
  header->resize(420, 600);
  header->show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();

  // As in the narrow grid test, a header that refused 420 would make the checks for overrun and
  // cuts pass without meaning.
  ASSERT_EQ(header->width(), 420) << "the header's least width fits the page";
  const std::vector<TextLabel*> cut = expect_inside(header.get());
  const auto chips = header->findChildren<TextLabel*>(QStringLiteral("tag-chip"));
  ASSERT_EQ(chips.size(), 12);
  // Chips that all stood on one line would share a y; the last one lower than the first shows that
  // they flowed on.
  EXPECT_GT(chips.back()->mapTo(header.get(), QPoint()).y(), chips.front()->mapTo(header.get(), QPoint()).y())
      << "the chips wrap";
  ASSERT_EQ(cut.size(), 1u) << "only the tag too long for any line is cut";
  // text() keeps the full name while shown_text(), checked in expect_inside, ends with the
  // ellipsis.
  EXPECT_EQ(cut.front()->text().toStdString(), std::string(80, 'W'))
      << "its whole name stays for the tooltip";
  auto* add = header->findChild<TextLabel*>(QStringLiteral("add-tag"));
  ASSERT_NE(add, nullptr);
  // The button for adding a tag must stay in reach even after twelve chips.
  EXPECT_TRUE(add->isVisibleTo(header.get()));
}

// The mailbox hands the page a fresh copy of the research whenever it arrives, most often with
// this security's figures as they were: the header and the period returns keep their widgets
// then, and when a figure they show changes they show it in place.
TEST_F(SecurityPieces, ResearchArrivingAgainKeepsTheHeaderAndReturnsAndANewFigureShowsInPlace) {
  using namespace std::chrono;
  // Every call makes a new record, so two results never share a pointer even when their figures
  // are equal; views that compared pointers alone would rebuild. Only last_close differs between
  // calls.
  const auto research = [](int64_t last_close) {
    auto r = std::make_shared<state::SecurityResearch>();
    r->overview = core::CompanyOverview{};
    r->overview->symbol = "ACME";
    r->overview->name = "Acme";
    for (int i = 0; i < 400; ++i) {
      core::PriceBar bar;
      bar.security_id = core::SecurityId("ACME");
      // One bar a day, 400 in all, from 2 January 2024 to 4 February 2025, which lies six days
      // before the test's clock and gives the period returns over a year of prices to work from.
      bar.ts = core::Instant(sys_days(year(2024) / January / day(2)) + days(i) + hours(21));
      // Closes repeat 10 to 16 by day number modulo 7, except the last bar, i = 399, which takes
      // last_close.
      bar.close = core::Decimal(i + 1 == 400 ? last_close : int64_t{10 + i % 7});
      r->prices.push_back(bar);
    }
    return std::shared_ptr<const state::SecurityResearch>(std::move(r));
  };
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  state::RecentSecurity open;
  open.symbol = "ACME";
  s.subject.open_security.set(open);
  s.loaded.security_research.set(research(40));
  const auto clock = std::make_shared<data::ManualClock>(sys_days(year(2025) / February / day(10)));
  std::unique_ptr<QWidget> page(scope.run([&] { return security_page(s, nullptr, clock); }));
  page->resize(1280, 900);
  page->show();
  ui::test_support::settle_views();
  const auto named = [&](const char* name) { return page->findChild<QWidget*>(QString::fromLatin1(name)); };
  // A QPointer turns null when its widget is deleted, so it still being set later proves that the
  // same widget survived. A raw pointer would dangle and could not be asked.
  QPointer<QWidget> price = named("header-price");
  QPointer<QWidget> title = named("header-title");
  QPointer<QWidget> returns = named("period-returns");
  ASSERT_TRUE(price && title && returns);
  const auto figures = [&] {
    QStringList out;
    for (auto* l : returns->findChildren<ui::toolkit::TextLabel*>(QStringLiteral("return-value")))
      out << l->text();
    return out;
  };
  const QStringList at_40 = figures();

  // A new record with equal content: nothing on screen has changed, so nothing may be rebuilt.
  s.loaded.security_research.set(research(40));
  ui::test_support::settle_views();
  EXPECT_TRUE(price) << "the same figures in a new record";
  EXPECT_TRUE(returns) << "the same figures in a new record";

  s.loaded.security_research.set(research(44));
  ui::test_support::settle_views();
  // The title and the returns must survive a new close. The price is looked up afresh by name
  // instead, so this step asks only that it reads $44.00.
  EXPECT_TRUE(title) << "a new last close keeps the header";
  EXPECT_TRUE(returns) << "a new last close keeps the returns";
  ASSERT_TRUE(named("header-price"));
  EXPECT_NE(ui::test_support::label_reading(named("header-price"), QStringLiteral("$44.00")), nullptr);
  // figures() reads through this pointer, so it must be set before the call below.
  ASSERT_TRUE(returns);
  EXPECT_NE(figures(), at_40) << "the tiles read the new close's returns";
  // The page goes first and its queued work is run out while the state and the clock it uses still
  // exist.
  page.reset();
  ui::test_support::settle_views();
}

// Another security opened while its research is on its way: the module bodies that read it
// hold a placeholder meanwhile (those that do not, the notes and the activity, follow the
// security once the window has painted), and each is built once when its research comes, not
// with the security before's research and again with its own: the first card's with the
// research, the others together after that has painted.
TEST_F(SecurityPieces, ModuleBodiesWaitForTheOpenSecuritysResearchAndAreBuiltOnceWhenItComes) {
  // The symbol is set on the record itself as well as in its overview, so the record can be
  // matched to the open security.
  const auto research = [](const char* symbol) {
    auto r = std::make_shared<state::SecurityResearch>();
    r->symbol = symbol;
    r->overview = core::CompanyOverview{};
    r->overview->symbol = symbol;
    r->overview->name = std::string(symbol) + " Inc";
    return std::shared_ptr<const state::SecurityResearch>(std::move(r));
  };
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  s.subject.open_security.set(state::RecentSecurity{"ACME", "Acme", std::nullopt});
  s.loaded.security_research.set(research("ACME"));
  const auto clock =
      std::make_shared<data::ManualClock>(std::chrono::sys_days(std::chrono::year(2025) / 2 / 10));
  std::unique_ptr<QWidget> page(scope.run([&] { return security_page(s, nullptr, clock); }));
  page->resize(1280, 900);
  page->show();
  ui::test_support::settle_views();
  // Counts visible widgets of the given name for each module card, climbing from each to the
  // nearest ancestor that carries a module_id; one with no such ancestor is left out. Because it
  // counts, a card holding two bodies gives 2 and fails a comparison with the first map.
  const auto shown = [&](const char* name) {
    std::map<std::string, int> out;  // by module id
    for (QWidget* w : page->findChildren<QWidget*>(QString::fromLatin1(name))) {
      if (!w->isVisibleTo(page.get())) continue;
      QWidget* card = w;
      while (card && !card->property("module_id").isValid()) card = card->parentWidget();
      if (card) ++out[card->property("module_id").toString().toStdString()];
    }
    return out;
  };
  const std::map<std::string, int> bodies = shown("module-body");
  ASSERT_GE(bodies.size(), 4u);
  ASSERT_TRUE(bodies.contains("notes"));

  // The counter is a running total, so each step below takes its value first and checks the
  // difference.
  const uint64_t before = app::modules::module_bodies_built();
  // Both signals change in one batch, so no effect sees BETA open without also seeing that its
  // research is awaited.
  reactive::batch([&] {  // as the open's effect does
    s.subject.open_security.set(state::RecentSecurity{"BETA", "Beta", std::nullopt});
    s.loaded.security_research_awaited.set(std::string("BETA"));
  });
  // The turns the page's steps take, the rest after a paint among them.
  const auto settle_turns = [] {
    // At least three rounds, then up to 400 while later turns are still pending. The bound makes a
    // turn that never finishes fail the checks below instead of hanging the test.
    for (int i = 0; i < 3 || (i < 400 && ui::toolkit::later_turns_pending() > 0); ++i) {
      ui::test_support::settle_views();
      if (ui::toolkit::later_turns_pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  settle_turns();
  // Starts from the cards really on the page and keeps only these two, so the expected count is
  // right whether or not the activity card is present.
  std::map<std::string, int> unread = bodies;  // the bodies that read no research
  std::erase_if(unread, [](const auto& b) { return b.first != "notes" && b.first != "activity"; });
  EXPECT_EQ(app::modules::module_bodies_built() - before, unread.size())
      << "only the bodies that read no research built while BETA's is on its way, each once";
  const std::map<std::string, int> waiting = shown("module-placeholder");
  const std::map<std::string, int> still = shown("module-body");
  EXPECT_EQ(still, unread);
  // Each card shows either a body or a placeholder, so together they must come to the number of
  // cards at the start; none may vanish while waiting.
  EXPECT_EQ(waiting.size() + still.size(), bodies.size());

  const uint64_t unread_built = app::modules::module_bodies_built();
  reactive::batch([&] {  // as its arrival does
    s.loaded.security_research.set(research("BETA"));
    s.loaded.security_research_awaited.set(std::nullopt);
  });
  // Read straight after the batch, before any event turn, so only work done by the arrival itself
  // is counted.
  EXPECT_EQ(app::modules::module_bodies_built() - unread_built, 1u)
      << "the turn the research lands in builds the first card's body alone";
  ASSERT_TRUE(waiting.contains("chart"));
  EXPECT_EQ(shown("module-body").count("chart"), 1u);
  settle_turns();
  // The cards out of reach of the view open one at a time once the window idles.
  for (int i = 0; i < 300 && !shown("module-placeholder").empty(); ++i) {
    ui::test_support::settle_views();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Counted from before the arrival, so the first card is included. With six cards of which two
  // read no research, four wait: one is built on arrival and three later. A body built twice would
  // push the total over.
  EXPECT_EQ(app::modules::module_bodies_built() - unread_built, waiting.size())
      << "each waiting body built once";
  EXPECT_EQ(shown("module-body"), bodies);
  EXPECT_TRUE(shown("module-placeholder").empty());
  page.reset();
  ui::test_support::settle_views();
}

}  // namespace
}  // namespace vek::app::ui::security
