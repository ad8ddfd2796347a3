// The tag page as a new user meets it in the real window on the seeded M portfolio: a card
// on the tags page opens it, pinning flips the button, the export writes every member, the
// toolbar opens the security picker for the tag, Escape leads back to the tags page, and the
// cards below the view build their bodies when scrolled to. A visit to the tags page by keys
// leaves no animation frame ticking behind it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegion>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/tags/handlers.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {
namespace tag_detail_e2e {

class SavingChooser final : public platform::FileChooser {
 public:
  explicit SavingChooser(std::filesystem::path path) : path_(std::move(path)) {}
  std::optional<std::filesystem::path> save_file(const std::string& default_name) override {
    offered.push_back(default_name);
    return path_;
  }
  // What the next dialogs answer, and none offered yet.
  void answer_with(std::filesystem::path path) {
    path_ = std::move(path);
    offered.clear();
  }
  std::vector<std::string> offered;

 private:
  std::filesystem::path path_;
};

QWidget* shown(Running& app, const char* name) {
  for (QWidget* w : app.window().findChildren<QWidget*>(QString::fromUtf8(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

std::string label_text(QWidget* w) {
  auto* label = qobject_cast<ui::toolkit::TextLabel*>(w);
  return label ? label->text().toStdString() : std::string();
}

size_t member_count(const state::AppState& s, const core::TagId& id) {
  const state::TagMemberMap map = s.subject.tag_members.get_untracked();
  if (!map) return 0;
  auto it = map->find(id);
  return it == map->end() || !it->second ? 0 : it->second->size();
}

std::vector<std::string> lines_of(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A tag of twelve members, else the one with the most.
std::optional<core::Tag> largest_tag(const state::AppState& s) {
  std::optional<core::Tag> out;
  size_t best = 0;
  for (const core::Tag& t : s.subject.tags.get_untracked()) {
    const size_t n = member_count(s, t.id);
    if (n == 12) return t;
    if (n > best) {
      best = n;
      out = t;
    }
  }
  return out;
}

// The tag page's scroll area: the one whose content holds the page's body.
QScrollArea* page_area(Running& app) {
  QWidget* body = shown(app, "tag-detail-body");
  if (!body) return nullptr;
  for (QWidget* p = body->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) return area;
  return nullptr;
}

// The page's module cards still showing a placeholder for their bodies.
size_t placeholders(Running& app) {
  size_t n = 0;
  for (QWidget* w : app.window().findChildren<QWidget*>(QStringLiteral("module-placeholder")))
    n += w->isVisible() ? 1 : 0;
  return n;
}

// Turns the wheel over the page one notch at a time, as a person scrolls, letting the bodies
// each notch brings into view be built, until `done` or the page's end.
bool wheel_down_until(Running& app, const std::function<bool()>& done) {
  for (int notch = 0; notch < 200; ++notch) {
    if (!app.wait_until([] { return ui::toolkit::later_turns_pending() == 0; })) return false;
    if (done()) return true;
    QScrollArea* area = page_area(app);
    if (!area) return false;
    // To the page's viewport: a wheel sent to the window goes no further than the widget
    // under it, where the window system's would go on to the area.
    const QPointF at = area->viewport()->rect().center();
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
  }
  // At the page's end: what is in view may still be waiting for its data on a busy machine.
  return app.wait_until([&] { return ui::toolkit::later_turns_pending() == 0 && done(); });
}

// The deepest widget under the centre: the control a pointer there would press.
QWidget* under_centre(QWidget* w) {
  QWidget* inner = w->childAt(w->rect().center());
  return inner ? inner : w;
}

// The row's name: its only label that is a direct child.
std::string first_label(QWidget* w) {
  auto* label = w ? w->findChild<ui::toolkit::TextLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  return label ? label->text().toStdString() : std::string();
}

// A card on the tags page opens an unpinned tag's page; its pin, export, picker and Escape
// back work. It leaves that tag pinned and the tags page shown.
void check_a_card_opens_the_page_whose_pin_export_picker_and_back_work(
    Running& app, SavingChooser& chooser, const std::filesystem::path& export_path) {
  const state::AppState& s = app.state();
  // An unpinned tag with members.
  std::optional<core::Tag> tag;
  for (const core::Tag& t : s.subject.tags.get_untracked())
    if (!t.pinned && member_count(s, t.id) > 0) tag = t;
  ASSERT_TRUE(tag) << "M has an unpinned tag with members";
  const size_t members = member_count(s, tag->id);

  app.open(state::View::Tags);
  ui::toolkit::View* card = nullptr;
  ASSERT_TRUE(app.wait_until([&] {
    for (auto* v : app.window().findChildren<ui::toolkit::View*>("tag-card"))
      if (v->isVisible() && v->property("tag_id").toString().toStdString() == tag->id.str()) card = v;
    return card != nullptr;
  }));
  // A card builds its figures once in view: scrolled to (once laid out), as a person would.
  QScrollArea* area = nullptr;
  for (QWidget* p = card->parentWidget(); p && !area; p = p->parentWidget())
    area = qobject_cast<QScrollArea*>(p);
  ASSERT_NE(area, nullptr);
  QWidget* name = nullptr;
  ASSERT_TRUE(app.wait_until([&] {
    area->ensureWidgetVisible(card, 0, 0);
    return (name = card->findChild<QWidget*>("tag-card-name")) != nullptr;
  }));
  click(name);

  ASSERT_TRUE(app.wait_until([&] { return shown(app, "tag-summary") != nullptr; }));
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Tag);
  EXPECT_NE(shown(app, "tag-toolbar"), nullptr);
  EXPECT_TRUE(
      app.wait_until([&] { return app.find_text(QStringLiteral("Transaction History")) != nullptr; }));
  EXPECT_NE(app.find_text(QStringLiteral("Members")), nullptr);

  // Pin: the header is built again with the other label.
  QWidget* pin = shown(app, "tag-pin");
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(label_text(pin), "Pin");
  click(pin);
  ASSERT_TRUE(app.wait_until([&] {
    QWidget* now = shown(app, "tag-pin");
    return now && label_text(now) == "Unpin";
  }));

  // Export: the header and one line per member.
  QWidget* exporter = shown(app, "tag-export-csv");
  ASSERT_NE(exporter, nullptr);
  click(exporter);
  ASSERT_TRUE(app.wait_until([&] { return std::filesystem::exists(export_path); }));
  const std::vector<std::string> lines = lines_of(export_path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Ticker,Name,LastPrice,DayChange,Quantity,MarketValue");
  EXPECT_EQ(lines.size(), members + 1);
  ASSERT_EQ(chooser.offered.size(), 1u);
  EXPECT_TRUE(chooser.offered[0].starts_with("tag-members-"));

  // "+ Add security": the picker for this tag.
  QWidget* add = shown(app, "tag-add-security");
  ASSERT_NE(add, nullptr);
  click(add);
  const QString title = QString::fromStdString("Add to " + tag->name);
  ASSERT_TRUE(app.wait_until([&] { return app.find_text(title) != nullptr; }));
  s.nav.security_picker_target.set(std::nullopt);
  ASSERT_TRUE(app.wait_until([&] { return app.find_text(title) == nullptr; }));

  // Back: Escape returns to the tags page.
  QTest::keyClick(&app.window(), Qt::Key_Escape);
  ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Tags; }));
  EXPECT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("ALL TAGS")) != nullptr; }));
}

// The largest tag's modules: a member opened from the table, the comparison's growth columns
// and their export, the chart drawn again over another range.
void check_the_modules_open_members_compare_export_and_redraw(Running& app, SavingChooser& chooser,
                                                              const std::filesystem::path& export_path) {
  const state::AppState& s = app.state();
  const std::optional<core::Tag> tag = largest_tag(s);
  ASSERT_TRUE(tag && member_count(s, tag->id) >= 2) << "M has a tag of several members";
  app.open(state::View::Tags);
  tags::open_tag_page(s, tag->id);
  ASSERT_TRUE(app.wait_until([&] { return shown(app, "tag-detail-body") != nullptr; }));
  // The members table is below the first screenful: built once scrolled to.
  ASSERT_TRUE(wheel_down_until(app, [&] { return shown(app, "tag-members-table") != nullptr; }));

  // With the pointer resting on the fourth row, Down, Down and open: the second row's member
  // in the drawer. The table is built again when the tag's prices arrive, so its rows are
  // found afresh.
  auto member_row = [&](int i) {
    return qobject_cast<ui::toolkit::View*>(
        app.window().findChild<QWidget*>(QStringLiteral("tag-member-row-%1").arg(i)));
  };
  std::string second;
  std::string third;
  ASSERT_TRUE(app.wait_until([&] {
    second = first_label(member_row(1));
    third = first_label(member_row(2));
    return !second.empty() && !third.empty() && member_row(3) != nullptr;
  }));
  ui::test_support::pointer_move(app.window().window(), ui::test_support::centre_in_window(member_row(3)));
  QTest::keyClick(&app.window(), Qt::Key_Down);
  QTest::keyClick(&app.window(), Qt::Key_Down);
  auto barred = [&](int i) {
    return member_row(i)->effective_style().border_left.color == app::theme::walked_bar_color();
  };
  EXPECT_TRUE(barred(1)) << "the row the keys walked to carries the bar";
  EXPECT_FALSE(barred(3)) << "the row under the pointer does not";
  QTest::keyClick(&app.window(), Qt::Key_Return);
  ASSERT_TRUE(app.wait_until([&] {
    const auto target = s.overlays.security_drawer_target.get_untracked();
    return target && target->name == second;
  }));
  // Down with the drawer open carries it to the next member, as a click on that row does.
  QTest::keyClick(&app.window(), Qt::Key_Down);
  const auto walked_to = s.overlays.security_drawer_target.get_untracked();
  EXPECT_TRUE(walked_to && walked_to->name == third) << "the drawer shows the member the keys walked to";
  s.overlays.security_drawer_target.set(std::nullopt);

  // "Growth": the growth columns, then the export of that table.
  ASSERT_TRUE(app.wait_until([&] { return shown(app, "peers-tab-growth") != nullptr; }));
  click(shown(app, "peers-tab-growth"));
  ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Rev CAGR 3Y")) != nullptr; }));
  ASSERT_TRUE(app.wait_until([&] { return shown(app, "tag-comps-export") != nullptr; }));
  click(under_centre(shown(app, "tag-comps-export")));
  ASSERT_TRUE(app.wait_until([&] { return std::filesystem::exists(export_path); }));
  ASSERT_EQ(chooser.offered.size(), 1u);
  EXPECT_EQ(chooser.offered[0], "tag-comps-growth.csv");
  const std::vector<std::string> lines = lines_of(export_path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Ticker,Name,Mkt Cap,Rev CAGR 3Y,52w Chg");

  // "1Y": the chart drawn again from the same prices over the other window. The seeded
  // prices end on 30 June 2026, so the year's window is the one still holding them when the
  // calendar has moved past their year.
  auto hash = [&] {
    QWidget* chart = shown(app, "tag-performance-chart");
    return chart ? chart->property("chart_hash").toULongLong() : 0;
  };
  // The prices arrive after the page opens; the month may hold none of them.
  ASSERT_TRUE(app.wait_until([&] { return s.loaded.tag_insights.get_untracked().has_value(); }));
  const qulonglong before = hash();
  ASSERT_NE(shown(app, "tag-range-1Y"), nullptr);
  click(shown(app, "tag-range-1Y"));
  EXPECT_TRUE(app.wait_until([&] { return hash() != before && hash() != 0; }));
}

// A pointer click on the card in view of the tag with the most members shows the page with
// its cards, the bodies of those in view built and the rest waiting as placeholders; scrolled
// to its end, every card has its body. Escape leads back.
void check_a_click_builds_the_bodies_in_view_and_the_rest_when_scrolled_to(Running& app) {
  const state::AppState& s = app.state();
  app.open(state::View::Tags);
  QWidget* name = nullptr;
  ASSERT_TRUE(app.wait_until([&] {
    name = nullptr;
    size_t most = 0;
    for (auto* v : app.window().findChildren<ui::toolkit::View*>("tag-card")) {
      QWidget* n = v->isVisible() ? v->findChild<QWidget*>("tag-card-name") : nullptr;
      if (!n || !n->visibleRegion().contains(n->rect().center())) continue;
      const size_t members = member_count(s, core::TagId(v->property("tag_id").toString().toStdString()));
      if (members > most) {
        most = members;
        name = n;
      }
    }
    return name != nullptr && ui::toolkit::later_turns_pending() == 0;
  }));
  ui::test_support::pointer_click(&app.window(), ui::test_support::centre_in_window(name));
  ASSERT_TRUE(app.wait_until(
      [&] { return shown(app, "tag-detail-body") != nullptr && ui::toolkit::later_turns_pending() == 0; }));
  size_t cards = 0;
  for (QWidget* w : app.window().findChildren<QWidget*>(QStringLiteral("module-card")))
    cards += w->isVisible() ? 1 : 0;
  ASSERT_GE(cards, 6u) << "the largest tag builds most cards";
  const size_t waiting = placeholders(app);
  EXPECT_GT(waiting, 0u) << "the cards below the view wait";
  EXPECT_LT(waiting, cards) << "the cards in view have their bodies";
  EXPECT_EQ(shown(app, "tag-members-table"), nullptr) << "the members card is below the view";

  EXPECT_TRUE(wheel_down_until(app, [&] { return placeholders(app) == 0; })) << "every card, scrolled to";
  EXPECT_NE(shown(app, "tag-members-table"), nullptr);
  QTest::keyClick(&app.window(), Qt::Key_Escape);
  EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Tags; }));
}

}  // namespace tag_detail_e2e

// Both in one start: the first leaves one tag pinned, which the second does not read.
TEST(TagDetailEndToEnd, ACardOpensThePageWhoseToolbarAndModulesWork) {
  using namespace tag_detail_e2e;
  auto chooser = std::make_shared<std::shared_ptr<SavingChooser>>();
  HarnessOptions options;
  options.seed = Seed::M;
  options.platform = [chooser](startup::Platform& p) { p.file_chooser = *chooser; };
  Harness harness(options);
  const std::filesystem::path members_path = harness.sandbox().home() / "members.csv";
  const std::filesystem::path comps_path = harness.sandbox().home() / "comps.csv";
  *chooser = std::make_shared<SavingChooser>(members_path);

  const Ended run = harness.run([&](Running& app) {
    app.window().resize(1280, 820);
    ASSERT_TRUE(app.wait_for_startup());
    {
      SCOPED_TRACE("a card opens the page whose pin, export, picker and back work");
      check_a_card_opens_the_page_whose_pin_export_picker_and_back_work(app, **chooser, members_path);
    }
    if (::testing::Test::HasFatalFailure()) return;
    {
      SCOPED_TRACE("a click builds the bodies in view and the rest when scrolled to");
      check_a_click_builds_the_bodies_in_view_and_the_rest_when_scrolled_to(app);
    }
    if (::testing::Test::HasFatalFailure()) return;
    (*chooser)->answer_with(comps_path);
    SCOPED_TRACE("the modules open members, compare, export and redraw");
    check_the_modules_open_members_compare_export_and_redraw(app, **chooser, comps_path);
  });
  EXPECT_TRUE(run.clean()) << run.error;
}

// The keys a person types for "g t" and the like, at the window.
void chord(Running& app, Qt::Key first, Qt::Key second) {
  QTest::keyClick(&app.window(), first);
  QTest::keyClick(&app.window(), second);
}

// What slides or fades on the page a visit hides waits for it to show: the frame clock
// stands meanwhile (it ticked every 16 ms for good), and once the page shows again its
// animations end and give their frames back.
TEST(TagDetailEndToEnd, AVisitToTagsByKeysLeavesTheFrameClockStanding) {
  using namespace tag_detail_e2e;
  HarnessOptions options;
  options.seed = Seed::M;
  Harness harness(options);
  const Ended run = harness.run([&](Running& app) {
    app.window().resize(1280, 820);
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const auto clock = ui_context::frame_clock();
    ASSERT_TRUE(clock);
    const state::View start = s.nav.current_view.get_untracked();

    chord(app, Qt::Key_G, Qt::Key_T);
    ASSERT_TRUE(app.wait_until([&] {
      return s.nav.current_view.get_untracked() == state::View::Tags && shown(app, "tag-card-name");
    }));
    QWidget* card = shown(app, "tag-card-name");
    ui::test_support::pointer_click(&app.window(), ui::test_support::centre_in_window(card));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Tag; }));
    ASSERT_TRUE(app.wait_until([&] { return !clock->pending; }))
        << "the frame clock still ticks with " << clock->active << " frames held after frame "
        << clock->frame.get_untracked();

    QTest::keyClick(&app.window(), Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Tags; }));
    ASSERT_TRUE(app.wait_until([&] { return !clock->pending; }));
    app.open(start);
    EXPECT_TRUE(app.wait_until([&] { return clock->active == 0 && !clock->pending; }))
        << clock->active << " frames still held with the first page shown again";
  });
  EXPECT_TRUE(run.clean()) << run.error;
}

// The members the keys walk run past the page's foot: Up from no row reaches the last member,
// which is scrolled into view, and Down wraps to the first, scrolled back to, so the keys never
// choose a row nobody sees.
TEST(TagDetailEndToEnd, TheMemberTheKeysWalkToIsScrolledIntoView) {
  using namespace tag_detail_e2e;
  HarnessOptions options;
  options.seed = Seed::M;
  Harness harness(options);
  const Ended run = harness.run([&](Running& app) {
    app.window().resize(1280, 820);
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    std::optional<core::Tag> tag;
    for (const core::Tag& t : s.subject.tags.get_untracked())
      if (!tag || member_count(s, t.id) > member_count(s, tag->id)) tag = t;
    ASSERT_TRUE(tag && member_count(s, tag->id) >= 20) << "M has a tag of many members";
    const int last = static_cast<int>(member_count(s, tag->id)) - 1;
    app.open(state::View::Tags);
    tags::open_tag_page(s, tag->id);
    ASSERT_TRUE(app.wait_until([&] { return shown(app, "tag-detail-body") != nullptr; }));
    auto member_row = [&](int i) {
      return app.window().findChild<QWidget*>(QStringLiteral("tag-member-row-%1").arg(i));
    };
    // Scrolled until the table's first rows show; its last stays below the page's foot.
    ASSERT_TRUE(wheel_down_until(app, [&] { return member_row(0) && member_row(last); }));
    auto wholly_shown = [&](int i) {
      QWidget* row = member_row(i);
      return row && row->visibleRegion() == QRegion(row->rect());
    };
    ASSERT_FALSE(wholly_shown(last)) << "the last member starts below the fold";
    ui::test_support::pointer_move(app.window().window(), ui::test_support::centre_in_window(member_row(0)));
    QTest::keyClick(&app.window(), Qt::Key_Up);
    EXPECT_TRUE(app.wait_until([&] { return wholly_shown(last); })) << "the last member, where the keys are";
    EXPECT_FALSE(wholly_shown(0));
    QTest::keyClick(&app.window(), Qt::Key_Down);
    EXPECT_TRUE(app.wait_until([&] { return wholly_shown(0); })) << "Down wraps to the first member";
  });
  EXPECT_TRUE(run.clean()) << run.error;
}

}  // namespace
}  // namespace vek::app::testing
