// The security page as a new user meets it: the real `vek` on the generated M portfolio,
// the largest holding opened from the holdings page through the palette, the compact
// header over the scrolled page, a tag chosen as the peer set and the 5Y window, Escape
// back through the visited security to the holdings page, the financials card of the
// security whose statements come from a real filer (quarterly, then TTM, the chart, the CSV
// export through a chooser that answers a fixed path), and the choices after a restart; the
// peer comparison's hand-made list kept as a tag; the price chart of the most-traded
// holding with its trades pinned, at 1M and with Events off, and a security without bars
// while offline.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/pages/palette/rows.h"
#include "app/logic/pages/security/research/financials.h"
#include "app/logic/pages/security/research/financials_export.h"
#include "app/logic/window/modules/module_card.h"
#include "app/logic/window/modules/module_grid.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/in_view.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/palette/view_view.h"
#include "app/ui/tests/event_counter.h"
#include "app/ui/tests/palette_keys.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/window_checks.h"
#include "app/ui/window/main_window.h"
#include "bench/support/portfolio.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::testing {
namespace {

using ui::toolkit::TextLabel;

struct Holding {
  std::string id;
  std::string symbol;
  std::string name;
};

// The holdings by their value over every account, largest first.
std::vector<Holding> holdings_by_value(const state::AppState& s) {
  std::map<std::string, core::Decimal> value;
  s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snap) {
    for (const state::PositionRow& r : snap.positions)
      if (!r.symbol.empty()) value[r.security_id] += r.value;
  });
  std::vector<std::pair<core::Decimal, Holding>> ranked;
  for (const state::HoldingRow& row : s.portfolio.holding_rows.get_untracked()) {
    auto it = value.find(row.security_id);
    if (it == value.end() || row.ticker.empty()) continue;
    ranked.push_back({it->second, Holding{row.security_id, row.ticker, row.name.value_or(row.ticker)}});
    value.erase(it);
  }
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Holding> out;
  for (auto& [_, h] : ranked) out.push_back(std::move(h));
  return out;
}

void open_from_palette(Running& app, const Holding& h) {
  const state::AppState& s = app.state();
  const palette::PaletteState pal = palette::make_palette_state();
  const palette::DispatchContext ctx{s, pal, std::nullopt, data::SystemClock::shared(), nullptr};
  palette::dispatch(ctx, palette::command::OpenSecurity{h.symbol, h.name, h.id});
}

QWidget* shown(Running& app, const char* name) {
  for (QWidget* w : app.window().findChildren<QWidget*>(QString::fromUtf8(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

ui::toolkit::View* module_card(Running& app, const std::string& id) {
  for (auto* c : app.window().findChildren<ui::toolkit::View*>(QStringLiteral("module-card")))
    if (c->isVisible() && c->property("module_id").toString().toStdString() == id) return c;
  return nullptr;
}

// The row of the open "+ set" list with the text: the list is the one whose rows run from
// "Related" to "Custom" (the sidebar shows the tag names too).
TextLabel* peer_list_row(Running& app, const QString& text) {
  for (auto* custom : app.window().findChildren<TextLabel*>()) {
    if (!custom->isVisible() || custom->text() != QStringLiteral("Custom")) continue;
    QWidget* list = custom->parentWidget();
    const auto rows = list->findChildren<TextLabel*>(QString(), Qt::FindDirectChildrenOnly);
    if (rows.empty() || rows.front()->text() != QStringLiteral("Related")) continue;
    for (auto* row : rows)
      if (row->text() == text) return row;
  }
  return nullptr;
}

void press_escape(Running& app) {
  app.window().activateWindow();
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &app.window();
  QTest::keyClick(target, Qt::Key_Escape);
}

// Answers every save dialog with one path and remembers the names it was offered.
class FixedChooser final : public platform::FileChooser {
 public:
  explicit FixedChooser(std::filesystem::path path) : path_(std::move(path)) {}
  std::optional<std::filesystem::path> save_file(const std::string& default_name) override {
    offered.push_back(default_name);
    return path_;
  }
  std::vector<std::string> offered;

 private:
  std::filesystem::path path_;
};

QWidget* chip_with_code(Running& app, const char* group, int code) {
  QWidget* row = shown(app, group);
  if (!row) return nullptr;
  for (QWidget* w : row->findChildren<QWidget*>())
    if (w->property("chip_code").isValid() && w->property("chip_code").toInt() == code) return w;
  return nullptr;
}

std::vector<std::string> ids_of(const std::vector<data::config::MetricPref>& list) {
  std::vector<std::string> out;
  for (const auto& p : list) out.push_back(p.id);
  return out;
}

TEST(SecurityPageEndToEnd, TheCompactHeaderPeerSetWindowAndEscapeBackThenAfterARestart) {
  // The held security whose periods the seeding takes from the real company-facts document.
  const std::string facts_symbol = bench::generate(bench::Size::M).research.facts_symbol;
  ASSERT_FALSE(facts_symbol.empty());
  auto chooser = std::make_shared<std::shared_ptr<FixedChooser>>();
  HarnessOptions options;
  options.seed = Seed::M;
  options.platform = [chooser](startup::Platform& p) { p.file_chooser = *chooser; };
  Harness harness(options);
  const std::filesystem::path export_path = harness.sandbox().home() / "fundamentals.csv";
  *chooser = std::make_shared<FixedChooser>(export_path);
  Holding largest;
  core::Tag tag;
  std::vector<std::string> module_order;
  std::vector<data::config::MetricPref> header_stats;
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const std::vector<Holding> ranked = holdings_by_value(s);
    ASSERT_GE(ranked.size(), 2u);
    largest = ranked[0];
    ASSERT_FALSE(s.subject.tags.get_untracked().empty()) << "M has tags";
    tag = s.subject.tags.get_untracked().front();

    app.open(state::View::Holdings);
    open_from_palette(app, largest);
    ASSERT_TRUE(app.wait_until([&] { return shown(app, "security-page") != nullptr; }));
    ASSERT_TRUE(
        app.wait_until([&] { return app.find_text(QString::fromStdString(largest.name)) != nullptr; }));

    // Unfolded, About and Key Statistics give the page room to scroll the header away.
    for (const char* id : {"key_stats", "about"}) {
      ui::toolkit::View* card = nullptr;
      ASSERT_TRUE(app.wait_until([&] { return (card = module_card(app, id)) != nullptr; })) << id;
      auto* chevron = card->findChild<ui::toolkit::View*>(QStringLiteral("module-chevron"));
      ASSERT_NE(chevron, nullptr);
      QTest::mouseClick(chevron, Qt::LeftButton);
    }
    ASSERT_TRUE(app.wait_until(
        [&] { return app.find_text(QStringLiteral("Loading company profile\u2026")) == nullptr; }));
    auto* area = qobject_cast<QScrollArea*>(shown(app, "security-scroll"));
    ASSERT_NE(area, nullptr);
    QWidget* block = shown(app, "security-header-block");
    ASSERT_NE(block, nullptr);
    // Judged once the area has grown its content to what the content asks: while a card just
    // built waits for it, the header block is squeezed and the page reads shorter than it is.
    const auto laid_out = [&] {
      QWidget* content = area->widget();
      const int asks = content->hasHeightForWidth() ? content->heightForWidth(content->width())
                                                    : content->sizeHint().height();
      return content->height() >= asks;
    };
    ASSERT_TRUE(app.wait_until([&] {
      return laid_out() && area->verticalScrollBar()->maximum() > block->height() + 60;
    })) << "the page is "
        << area->verticalScrollBar()->maximum() << " px longer than the window";
    EXPECT_EQ(shown(app, "compact-header"), nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_TRUE(app.wait_until([&] { return shown(app, "compact-header") != nullptr; }));
    QWidget* band = shown(app, "compact-header");
    EXPECT_EQ(band->mapTo(&app.window(), QPoint()).y(), area->mapTo(&app.window(), QPoint()).y())
        << "the band lies on the page's top edge";
    area->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(app.wait_until([&] { return shown(app, "compact-header") == nullptr; }));

    // A tag as the peer set, from "+ set"; its chip shows, chosen.
    QWidget* select = shown(app, "peer-set-select");
    ASSERT_NE(select, nullptr);
    EXPECT_NE(app.find_text(QStringLiteral("+ set")), nullptr);
    QTest::mouseClick(select, Qt::LeftButton, {}, select->rect().center());
    TextLabel* option = nullptr;
    const QString tag_name = QString::fromStdString(tag.name);
    ASSERT_TRUE(app.wait_until([&] { return (option = peer_list_row(app, tag_name)) != nullptr; }));
    QTest::mouseClick(option, Qt::LeftButton, {}, option->rect().center());
    const std::string key = core::unicode::to_upper(largest.symbol);
    ASSERT_TRUE(app.wait_until([&] {
      const auto sets = s.layout.peer_sets.get_untracked();
      auto it = sets.find(key);
      return it != sets.end() && it->second.kind == state::PeerSetChoice::Kind::Tag &&
             it->second.tag_id == tag.id.str();
    }));
    ASSERT_TRUE(app.wait_until([&] {
      for (QWidget* chip : app.window().findChildren<QWidget*>(QStringLiteral("peer-chip")))
        if (chip->isVisible())
          for (auto* l : chip->findChildren<TextLabel*>())
            if (l->text() == tag_name) return true;
      return false;
    }));
    EXPECT_NE(app.find_text(QStringLiteral("+ set")), nullptr) << "the caption stays";

    // The 5Y window.
    QWidget* windows = shown(app, "research-window");
    ASSERT_NE(windows, nullptr);
    QWidget* five = nullptr;
    for (QWidget* w : windows->findChildren<QWidget*>())
      if (w->property("chip_code").isValid() && w->property("chip_code").toInt() == 2) five = w;
    ASSERT_NE(five, nullptr);
    QTest::mouseClick(five, Qt::LeftButton, {}, five->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return s.layout.security_price_range.get_untracked() == 2; }));

    // Growth & Margins moved up a place from its menu.
    ui::toolkit::View* growth = module_card(app, "growth_margins");
    ASSERT_NE(growth, nullptr);
    QTest::mousePress(growth, Qt::RightButton, {}, QPoint(120, 20));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Move up")) != nullptr; }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Move up")));
    ASSERT_TRUE(app.wait_until([&] {
      const auto order = ids_of(s.layout.security_modules.get_untracked());
      return order.size() > 2 && order[1] == "growth_margins";
    }));
    module_order = ids_of(s.layout.security_modules.get_untracked());
    header_stats = s.layout.security_header_stats.get_untracked();

    // Escape: the security visited before this one, then the page the palette was used on.
    const state::RecentSecurity before{ranked[1].symbol, ranked[1].name, std::nullopt};
    s.nav.security_history.set({before});
    ASSERT_TRUE(app.wait_until([&] {
      return app.find_text(QString::fromStdString(ranked[1].name + " (" + ranked[1].symbol + ")")) != nullptr;
    })) << "the trail shows the security before";
    press_escape(app);
    ASSERT_TRUE(app.wait_until([&] { return s.subject.open_security.get_untracked() == before; }));
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Security);
    press_escape(app);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));
    EXPECT_FALSE(s.subject.open_security.get_untracked());

    // The financials card of the real filer: quarterly, then TTM, the chart, the export.
    auto facts = std::find_if(ranked.begin(), ranked.end(),
                              [&](const Holding& h) { return h.symbol == facts_symbol; });
    ASSERT_NE(facts, ranked.end()) << facts_symbol << " is held";
    open_from_palette(app, *facts);
    ASSERT_TRUE(app.wait_until([&] {
      const auto periods = s.loaded.fundamentals_periods.get_untracked();
      return periods && periods->count(core::unicode::to_upper(facts_symbol)) &&
             shown(app, "financials-chips");
    }));
    for (int code : {1, 2}) {
      QWidget* chip = nullptr;
      ASSERT_TRUE(app.wait_until(
          [&] { return (chip = chip_with_code(app, "research-frequency", code)) != nullptr; }));
      QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
      ASSERT_TRUE(app.wait_until([&] { return s.layout.security_statement_freq.get_untracked() == code; }));
    }
    QWidget* table_view = nullptr;
    ASSERT_TRUE(
        app.wait_until([&] { return (table_view = shown(app, "financials-metric-view")) != nullptr; }));
    const QPointer<QWidget> table_before(table_view);
    QWidget* chart_chip = nullptr;
    for (QWidget* chip : app.window().findChildren<QWidget*>(QStringLiteral("financials-mode")))
      for (auto* l : chip->findChildren<TextLabel*>())
        if (chip->isVisible() && l->text() == QStringLiteral("Chart")) chart_chip = chip;
    ASSERT_NE(chart_chip, nullptr);
    QTest::mouseClick(chart_chip, Qt::LeftButton, {}, chart_chip->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return !table_before && shown(app, "financials-yoy") != nullptr; }))
        << "the chart with its YoY strip in place of the table";

    QWidget* menu = shown(app, "financials-export");
    ASSERT_NE(menu, nullptr);
    auto* export_button = menu->findChild<ui::toolkit::View*>();
    ASSERT_NE(export_button, nullptr);
    QTest::mouseClick(export_button, Qt::LeftButton, {}, export_button->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return std::filesystem::exists(export_path); }));
    EXPECT_EQ((*chooser)->offered,
              std::vector<std::string>{"fundamentals-" + core::unicode::to_upper(facts_symbol) + "-ttm.csv"});
    std::ifstream written(export_path);
    const std::string text{std::istreambuf_iterator<char>(written), {}};
    // What the statements table holds at the 5Y window, quarters oldest first.
    const auto periods = s.loaded.fundamentals_periods.get_untracked();
    const auto quarters =
        core::fundamentals::periods_with_freq(periods->at(core::unicode::to_upper(facts_symbol)),
                                              core::PeriodFreq::Quarterly, core::ValuationWindow::Y5);
    ASSERT_GE(quarters.size(), 16u);
    EXPECT_EQ(text,
              security::financials::fundamentals_csv(security::financials::statement_table(quarters, true)));
    EXPECT_TRUE(text.starts_with("Metric,")) << text.substr(0, 80);
    EXPECT_NE(text.find("\nRevenue,"), std::string::npos);
    EXPECT_NE(text.find(",774699000"), std::string::npos) << "the quarter ended 31 January 2024, as filed";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
    app.quit();
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_EQ(ids_of(s.layout.security_modules.get_untracked()), module_order);
    EXPECT_EQ(s.layout.security_header_stats.get_untracked(), header_stats);
    EXPECT_EQ(s.layout.security_price_range.get_untracked(), 2);
    const auto sets = s.layout.peer_sets.get_untracked();
    auto it = sets.find(core::unicode::to_upper(largest.symbol));
    ASSERT_NE(it, sets.end());
    EXPECT_EQ(it->second.tag_id, tag.id.str());
    app.quit();
  });
  EXPECT_TRUE(second.clean()) << second.error << " status " << second.status;
}

// The valuation module of the largest holding: "Chart", then EV/EBITDA, then the bridge
// expanded with its six steps and the filing's source notes (the harness has no opener
// fake, so the note is not clicked: a click would reach the system's handler).
void check_the_valuation_chart_multiple_and_bridge(Running& app) {
  const state::AppState& s = app.state();
  const std::vector<Holding> ranked = holdings_by_value(s);
  ASSERT_FALSE(ranked.empty());
  app.open(state::View::Holdings);
  open_from_palette(app, ranked[0]);
  ASSERT_TRUE(app.wait_until([&] { return shown(app, "valuation-module") != nullptr; }));
  auto click = [&](const char* name) {
    auto* v = dynamic_cast<ui::toolkit::View*>(shown(app, name));
    ASSERT_NE(v, nullptr) << name;
    v->dispatch_click();
  };
  click("valuation-mode-Chart");
  ASSERT_TRUE(app.wait_until([&] { return shown(app, "valuation-chart") != nullptr; }));
  click("valuation-chip-tev_ebitda");
  ASSERT_TRUE(app.wait_until([&] { return s.layout.valuation_multiple.get_untracked() == "tev_ebitda"; }));
  ASSERT_TRUE(app.wait_until([&] { return shown(app, "valuation-chart") != nullptr; }));
  EXPECT_FALSE(s.subject.open_security.get_untracked() == std::nullopt);
  click("ev-bridge-header");
  ASSERT_TRUE(app.wait_until([&] {
    int rows = 0;
    for (QWidget* w : app.window().findChildren<QWidget*>(QStringLiteral("ev-bridge-row")))
      rows += w->isVisible() ? 1 : 0;
    return rows == 6;
  }));
  EXPECT_NE(app.find_text(QStringLiteral("Total Enterprise Value")), nullptr);
}

// The peer comparison of the largest holding as a new user meets it: the comparables table,
// "Custom" from "+ set", two holdings typed and picked from their suggestions, kept as a tag
// with "Save as tag" and "Create" (the tag holds both and becomes the peer set), then a
// peer's row opens its page and Escape comes back.
void check_the_peer_comparison_keeps_a_hand_made_list_as_a_tag_and_opens_a_peer(Running& app) {
  const state::AppState& s = app.state();
  const std::vector<Holding> ranked = holdings_by_value(s);
  ASSERT_GE(ranked.size(), 3u);
  const Holding& subject = ranked[0];
  const std::string key = core::unicode::to_upper(subject.symbol);
  app.open(state::View::Holdings);
  open_from_palette(app, subject);
  ASSERT_TRUE(app.wait_until([&] { return shown(app, "peers-table") != nullptr; })) << "the comparables";

  QWidget* select = shown(app, "peer-set-select");
  ASSERT_NE(select, nullptr);
  QTest::mouseClick(select, Qt::LeftButton, {}, select->rect().center());
  TextLabel* custom = nullptr;
  ASSERT_TRUE(
      app.wait_until([&] { return (custom = peer_list_row(app, QStringLiteral("Custom"))) != nullptr; }));
  QTest::mouseClick(custom, Qt::LeftButton, {}, custom->rect().center());

  std::vector<std::string> picked;
  for (const Holding* h : {&ranked[1], &ranked[2]}) {
    const QString symbol = QString::fromStdString(h->symbol);
    // Found again each time: every add rebuilds the editor.
    ui::components::TextInput* input = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      input = dynamic_cast<ui::components::TextInput*>(shown(app, "peers-ticker-input"));
      return input != nullptr;
    }));
    QTest::keyClicks(input->editor(), symbol);
    QWidget* suggestion = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      suggestion = nullptr;
      for (QWidget* row : app.window().findChildren<QWidget*>(QStringLiteral("peers-suggestion")))
        if (row->isVisible())
          for (auto* l : row->findChildren<TextLabel*>())
            if (l->text().compare(symbol, Qt::CaseInsensitive) == 0) suggestion = row;
      return suggestion != nullptr;
    })) << h->symbol;
    // The first by its row, the second by Return in the field.
    const bool by_key = h == &ranked[2];
    if (by_key) {
      input->editor()->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
      QTest::mouseClick(suggestion, Qt::LeftButton, {}, suggestion->rect().center());
    }
    picked.push_back(core::unicode::to_upper(h->symbol));
    ASSERT_TRUE(app.wait_until([&] {
      const auto sets = s.layout.peer_sets.get_untracked();
      auto it = sets.find(key);
      return it != sets.end() && it->second.tickers == picked;
    }));
    if (by_key) {
      // The next ticker can be typed at once: the rebuilt field has the focus.
      EXPECT_TRUE(app.wait_until([&] {
        auto* next = dynamic_cast<ui::components::TextInput*>(shown(app, "peers-ticker-input"));
        return next && QApplication::focusWidget() == next->editor();
      }));
    }
  }

  QWidget* save = nullptr;
  ASSERT_TRUE(app.wait_until([&] { return (save = shown(app, "peers-save-as-tag")) != nullptr; }));
  QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
  ui::components::TextInput* name = nullptr;
  ASSERT_TRUE(app.wait_until([&] {
    name = dynamic_cast<ui::components::TextInput*>(shown(app, "peers-tag-name"));
    return name != nullptr;
  }));
  EXPECT_EQ(name->editor()->text().toStdString(), key) << "the field starts as the ticker";
  name->editor()->selectAll();
  const std::string tag_name = key + " hand-picked";
  QTest::keyClicks(name->editor(), QString::fromStdString(tag_name));
  QWidget* create = shown(app, "peers-create-tag");
  ASSERT_NE(create, nullptr);
  QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());

  std::optional<core::Tag> made;
  ASSERT_TRUE(app.wait_until([&] {
    for (const core::Tag& t : s.subject.tags.get_untracked())
      if (t.name == tag_name) made = t;
    return made.has_value();
  }));
  ASSERT_TRUE(app.wait_until([&] {
    const state::TagMemberMap members = s.subject.tag_members.get_untracked();
    if (!members || !members->contains(made->id)) return false;
    std::vector<std::string> ids;
    for (const core::SecurityId& id : *members->at(made->id)) ids.push_back(id.str());
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> want = picked;
    std::sort(want.begin(), want.end());
    return ids == want;
  })) << "the tag holds both";
  const auto sets = s.layout.peer_sets.get_untracked();
  ASSERT_TRUE(sets.contains(key));
  EXPECT_EQ(sets.at(key).kind, state::PeerSetChoice::Kind::Tag);
  EXPECT_EQ(sets.at(key).tag_id, made->id.str());

  // A peer's row, once its overview has come in (the table is rebuilt when it does).
  const QString peer = QString::fromStdString(picked.front());
  ASSERT_TRUE(app.wait_until([&] {
    // Rows added to the shown table take their places on its next layout pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* table = shown(app, "peers-table");
    if (!table) return false;
    for (auto* l : table->findChildren<TextLabel*>())
      if (l->isVisible() && l->text() == peer) {
        QTest::mouseClick(l, Qt::LeftButton, {}, l->rect().center());
        return true;
      }
    return false;
  })) << "the peer's row";
  ASSERT_TRUE(app.wait_until([&] {
    const auto open = s.subject.open_security.get_untracked();
    return open && open->symbol == picked.front();
  }));
  press_escape(app);
  ASSERT_TRUE(app.wait_until([&] {
    const auto open = s.subject.open_security.get_untracked();
    return open && core::unicode::to_upper(open->symbol) == key;
  }));
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Security);
}

// The holding with the most buys, sells and dividends on file.
Holding most_traded(const state::AppState& s) {
  std::map<std::string, size_t> trades;
  for (const state::TransactionRow& r : s.portfolio.transaction_rows.get_untracked())
    if (r.kind == core::TransactionKind::Buy || r.kind == core::TransactionKind::Sell ||
        r.kind == core::TransactionKind::Dividend)
      ++trades[r.security_id];
  Holding best;
  size_t most = 0;
  for (const state::HoldingRow& row : s.portfolio.holding_rows.get_untracked()) {
    const size_t n = trades[row.security_id];
    if (row.ticker.empty() || n <= most) continue;
    most = n;
    best = Holding{row.security_id, row.ticker, row.name.value_or(row.ticker)};
  }
  return best;
}

// The pins the page's price chart paints now; none while it is not shown.
std::optional<size_t> chart_pins(Running& app) {
  auto* chart = dynamic_cast<ui::charts::ChartArea*>(shown(app, "price-chart-area"));
  if (!chart || chart->width() <= 0) return std::nullopt;
  size_t dots = 0;
  for (const app::charts::PaintOp& op : chart->current_scene())
    dots += std::holds_alternative<app::charts::Dot>(op);
  return dots;
}

bool chart_reads(Running& app, const std::string& text) {
  auto* chart = dynamic_cast<ui::charts::ChartArea*>(shown(app, "price-chart-area"));
  if (!chart) return false;
  for (const app::charts::PaintOp& op : chart->current_scene())
    if (const auto* t = std::get_if<app::charts::DrawText>(&op); t && t->text == text) return true;
  return false;
}

// The price chart of the most traded holding pins its trades, takes a range and Events off,
// and reads as offline for a symbol nothing is stored for; it leaves the network offline.
void check_the_price_chart_pins_trades_takes_a_range_and_events_off_and_reads_offline(Running& app) {
  const state::AppState& s = app.state();
  ASSERT_TRUE(app.wait_until([&] { return !s.portfolio.transaction_rows.get_untracked().empty(); }));
  const Holding traded = most_traded(s);
  ASSERT_FALSE(traded.id.empty());
  app.open(state::View::Holdings);
  open_from_palette(app, traded);
  size_t year_pins = 0;
  ASSERT_TRUE(app.wait_until([&] {
    year_pins = chart_pins(app).value_or(0);
    return year_pins > 0;
  })) << "the trades are pinned on the price chart";

  auto click = [&](const char* name) {
    auto* v = dynamic_cast<ui::toolkit::View*>(shown(app, name));
    ASSERT_NE(v, nullptr) << name;
    v->dispatch_click();
  };
  click("price-range-1M");
  ASSERT_TRUE(app.wait_until(
      [&] { return s.layout.security_chart_range.get_untracked() == state::DrawerRange::OneMonth; }));
  EXPECT_TRUE(app.wait_until([&] { return chart_pins(app).value_or(year_pins + 1) <= year_pins; }))
      << "a month holds no more trades than the year";
  // The chip is rebuilt on its flag: find it again for each click.
  click("price-chart-events");
  EXPECT_TRUE(app.wait_until([&] { return chart_pins(app) == size_t{0}; }))
      << "Events off takes the pins away";

  // A symbol nothing is stored for, with the network reported offline.
  open_from_palette(app, Holding{"", "ZZZQ", "No Such Co"});
  EXPECT_TRUE(app.wait_until([&] {
    if (s.status.network_state.get_untracked() != 2) s.status.network_state.set(2);
    return chart_reads(app, "Price history unavailable offline");
  }));
}

// The rightmost edge, in the scroll area's viewport, of any shown part of the page.
int rightmost_edge(QScrollArea* area) {
  int right = 0;
  for (QWidget* w : area->widget()->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->width() == 0) continue;
    right = std::max(right, w->mapTo(area->viewport(), QPoint(w->width(), 0)).x());
  }
  return right;
}

QWidget* shown_in(QScrollArea* area, const char* name) {
  for (QWidget* w : area->widget()->findChildren<QWidget*>(QString::fromUtf8(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

// The largest holding's page in a 1280 px window: its module bands whose cards do not fit
// side by side stack, so nothing of the page lies past the window's right edge; at 1900 px
// the financials and margins cards stand side by side again. The window gets its size back
// after. The width is set here: a window fits itself to its screen, and a widget suite that
// made the process's application first leaves the offscreen plugin's 800 px screen.
void check_the_page_is_no_wider_than_the_window_and_its_wide_cards_stack(Running& app) {
  const QSize size = app.window().size();
  app.window().resize(1280, 820);
  const std::vector<Holding> ranked = holdings_by_value(app.state());
  ASSERT_FALSE(ranked.empty());
  app.open(state::View::Holdings);
  open_from_palette(app, ranked[0]);
  QScrollArea* area = nullptr;
  ASSERT_TRUE(
      app.wait_until([&] { return (area = qobject_cast<QScrollArea*>(shown(app, "security-scroll"))); }));
  ASSERT_TRUE(app.wait_until([&] {
    return shown_in(area, "financials-module") && shown_in(area, "margins-card");
  })) << "the filer's statements fill the financials and margins cards";
  const auto top_of = [&](const char* name) {
    QWidget* w = shown_in(area, name);
    return w ? w->mapTo(area->viewport(), QPoint()).y() : -1;
  };

  EXPECT_TRUE(app.wait_until([&] { return area->widget()->width() <= area->viewport()->width(); }))
      << "the page is " << area->widget()->width() << " px wide in a " << area->viewport()->width()
      << " px view";
  EXPECT_TRUE(app.wait_until([&] { return rightmost_edge(area) <= area->viewport()->width(); }))
      << "a part of the page ends at " << rightmost_edge(area) << " px of " << area->viewport()->width();
  EXPECT_TRUE(app.wait_until([&] { return top_of("margins-card") > top_of("financials-module"); }))
      << "at 1280 px the margins card goes under the financials";

  app.window().resize(1900, 1000);
  EXPECT_TRUE(app.wait_until([&] {
    QWidget* fin = shown_in(area, "financials-module");
    QWidget* margins = shown_in(area, "margins-card");
    if (!fin || !margins) return false;
    const QPoint a = fin->mapTo(area->viewport(), QPoint());
    const QPoint b = margins->mapTo(area->viewport(), QPoint());
    return std::abs(a.y() - b.y()) < 200 && b.x() > a.x() + fin->width() / 2;
  })) << "with room the two cards stand side by side";
  EXPECT_LE(rightmost_edge(area), area->viewport()->width());
  app.window().resize(size);
}

// The mini tables shown on the page whose rows are built, each with its count of builds.
std::vector<QWidget*> shown_mini_tables(QScrollArea* area) {
  std::vector<QWidget*> out;
  for (QWidget* w : area->widget()->findChildren<QWidget*>())
    if (w->isVisible() && w->property("fitted_width").isValid()) out.push_back(w);
  return out;
}

// Every open card within a screen of the view has its body built (those further down wait to
// be scrolled to) and every shown mini table is fitted to the width it has now.
bool page_settled(Running& app, QScrollArea* area) {
  const modules::Layout layout = app.state().layout.security_modules;
  for (QWidget* card : area->widget()->findChildren<QWidget*>(QStringLiteral("module-card"))) {
    const std::string id = card->property("module_id").toString().toStdString();
    if (card->isVisible() && ui::toolkit::in_view(card, 0, 1) &&
        !card->findChild<QWidget*>(QStringLiteral("module-body")) &&
        !reactive::untrack([&] { return modules::module_is_collapsed(id, layout); }))
      return false;
  }
  for (QWidget* t : shown_mini_tables(area))
    if (t->property("fitted_width").toFloat() !=
        static_cast<float>(app::components::width_bucket(t->width())) * app::components::kBucketStep)
      return false;
  return true;
}

// Ctrl+K, the ticker typed and Return: the page settles on the security. `before_return`
// runs once the palette lists the ticker.
void open_from_palette(Running& app, const std::string& symbol, QScrollArea** area_out,
                       const std::function<void()>& before_return = {}, bool from_holdings = true) {
  const state::AppState& s = app.state();
  if (from_holdings) app.open(state::View::Holdings);
  QLineEdit* editor = palette_listing(app, symbol);
  ASSERT_NE(editor, nullptr) << symbol << " is on the palette's list";
  if (before_return) before_return();
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(app.wait_until([&] {
    const auto open = s.subject.open_security.get_untracked();
    return s.nav.current_view.get_untracked() == state::View::Security && open && open->symbol == symbol;
  }));
  QScrollArea* area = nullptr;
  ASSERT_TRUE(
      app.wait_until([&] { return (area = qobject_cast<QScrollArea*>(shown(app, "security-scroll"))); }));
  ASSERT_TRUE(app.wait_until([&] { return shown_in(area, "financials-module") && page_settled(app, area); }));
  // What the last turn left for the layout, then settled again.
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(app.wait_until([&] { return page_settled(app, area); }));
  *area_out = area;
}

// Ctrl+K, the ticker typed and Return in a 1280 px window, where the wide cards' bands stack:
// each mini table of the page is built once, at the width it keeps.
void check_each_mini_table_is_built_once_from_the_palette(Running& app) {
  const QSize size = app.window().size();
  app.window().resize(1280, 820);
  const std::vector<Holding> ranked = holdings_by_value(app.state());
  ASSERT_FALSE(ranked.empty());
  uint64_t cards_before = 0;
  QScrollArea* area = nullptr;
  open_from_palette(app, ranked[0].symbol, &area, [&] { cards_before = modules::module_cards_built(); });
  ASSERT_NE(area, nullptr);
  const std::vector<QWidget*> tables = shown_mini_tables(area);
  EXPECT_GE(tables.size(), 2u);
  for (QWidget* t : tables)
    EXPECT_EQ(t->property("builds").toInt(), 1) << "a table " << t->width() << " px wide";
  // The stack's grid is built once, for the width the page has: each card once.
  uint64_t cards = 0;
  for (QWidget* card : area->widget()->findChildren<QWidget*>(QStringLiteral("module-card")))
    if (card->isVisible()) ++cards;
  EXPECT_GT(cards, 0u);
  EXPECT_EQ(modules::module_cards_built() - cards_before, cards);
  app.window().resize(size);
}

// Each shown module badge: the widget its slot holds now and what it reads.
struct BadgeShown {
  QPointer<QWidget> widget;
  QString text;
};
std::map<QWidget*, BadgeShown> badges_shown(QScrollArea* area) {
  std::map<QWidget*, BadgeShown> out;
  for (QWidget* slot : area->widget()->findChildren<QWidget*>(QStringLiteral("module-badge"))) {
    if (!slot->isVisible()) continue;
    // Those over the page's own research go blank while the new holding's is read (as the
    // filings badge does while its list is read).
    QWidget* card = slot;
    while (card && !card->property("module_id").isValid()) card = card->parentWidget();
    const QString id = card ? card->property("module_id").toString() : QString();
    if (id == QLatin1String("estimates") || id == QLatin1String("ownership")) continue;
    for (QWidget* child : slot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (!child->isVisible()) continue;
      QStringList texts;
      for (const TextLabel* l : child->findChildren<TextLabel*>()) texts << l->text();
      if (const auto* l = qobject_cast<TextLabel*>(child)) texts << l->text();
      out[slot] = {child, texts.join(QStringLiteral("|"))};
    }
  }
  return out;
}

// Another holding opened from the palette over the page already built: a badge over the
// shared caches whose text stays keeps its widget, however often the caches are replaced.
// An open "+ set" list takes the keys, with the pointer resting on one of its rows: the
// page's tag key, which opens the tag picker while no list is open, tags nothing and leaves
// the list open.
TEST(SecurityPageEndToEnd, AnOpenSelectListKeepsThePagesKeysFromThePage) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const std::vector<Holding> ranked = holdings_by_value(s);
    ASSERT_FALSE(ranked.empty());
    open_from_palette(app, ranked[0]);
    QWidget* select = nullptr;
    ASSERT_TRUE(app.wait_until([&] { return (select = shown(app, "peer-set-select")) != nullptr; }));
    const auto key = [&](Qt::Key k) {
      QWidget* focused = QApplication::focusWidget();
      QTest::keyClick(focused ? focused : &app.window(), k);
      QCoreApplication::processEvents();
    };
    const auto tagging = [&] { return s.nav.tag_picker_target.get_untracked().has_value(); };
    key(Qt::Key_T);
    ASSERT_TRUE(app.wait_until(tagging, std::chrono::seconds(5))) << "the page's tag key";
    key(Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return !tagging(); }, std::chrono::seconds(5)));

    ui::test_support::pointer_click(&app.window(), ui::test_support::centre_in_window(select));
    auto* host = ui::toolkit::OverlayHost::find(&app.window());
    ASSERT_NE(host, nullptr);
    TextLabel* row = nullptr;
    ASSERT_TRUE(
        app.wait_until([&] { return (row = peer_list_row(app, QStringLiteral("Related"))) != nullptr; },
                       std::chrono::seconds(5)));
    ui::test_support::pointer_move(&app.window(), ui::test_support::centre_in_window(row));
    key(Qt::Key_T);
    EXPECT_FALSE(app.wait_until(tagging, std::chrono::milliseconds(300))) << "the page below got the key";
    EXPECT_NE(host->topmost(), nullptr) << "the list stays open";
    EXPECT_NE(peer_list_row(app, QStringLiteral("Related")), nullptr);
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// Another holding opened from the palette while Holdings shows: the page comes up with the
// new holding's modules only. The last holding's module bodies are taken down while the page
// is still hidden, never shown again on the way.
TEST(SecurityPageEndToEnd, TheLastHoldingsModulesAreNotShownWhenAnotherOpens) {
  Harness harness(Seed::M);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const std::vector<Holding> ranked = holdings_by_value(app.state());
    ASSERT_GE(ranked.size(), 2u);
    QScrollArea* area = nullptr;
    open_from_palette(app, ranked[0].symbol, &area);
    ASSERT_NE(area, nullptr);
    // Those below the first screen are built once the window rests.
    std::vector<QPointer<QWidget>> old_bodies;
    ASSERT_TRUE(app.wait_until([&] {
      old_bodies.clear();
      for (QWidget* body : area->widget()->findChildren<QWidget*>(QStringLiteral("module-body")))
        if (body->isVisible()) old_bodies.emplace_back(body);
      return old_bodies.size() >= 4;
    }));
    auto* count = new ui::test_support::EventCounter(QEvent::Show, &app.window());
    app.open(state::View::Holdings);
    for (const QPointer<QWidget>& body : old_bodies) {
      ASSERT_TRUE(body) << "a body went while the page was only hidden";
      body->installEventFilter(count);
    }
    open_from_palette(app, ranked[1].symbol, &area, {}, false);
    EXPECT_EQ(count->count, 0) << "the last holding's modules were shown again";
    size_t kept = 0;
    for (const QPointer<QWidget>& body : old_bodies)
      if (body && body->isVisible()) ++kept;
    EXPECT_EQ(kept, 0u) << "a body of the last holding is on the page";
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

TEST(SecurityPageEndToEnd, ABadgeThatReadsTheSameAfterAnotherHoldingOpensIsNotBuiltAgain) {
  Harness harness(Seed::M);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const std::vector<Holding> ranked = holdings_by_value(app.state());
    ASSERT_GE(ranked.size(), 2u);
    QScrollArea* area = nullptr;
    // The second holding's research read once first: opened again, no read of it is under
    // way, so no badge passes through a reading state that would rightly build it again.
    open_from_palette(app, ranked[1].symbol, &area);
    open_from_palette(app, ranked[0].symbol, &area);
    ASSERT_NE(area, nullptr);
    const std::map<QWidget*, BadgeShown> before = badges_shown(area);
    ASSERT_GE(before.size(), 3u);
    open_from_palette(app, ranked[1].symbol, &area);
    const std::map<QWidget*, BadgeShown> after = badges_shown(area);
    size_t same = 0;
    for (const auto& [slot, was] : before) {
      const auto now = after.find(slot);
      ASSERT_NE(now, after.end()) << "a badge's slot went with the switch";
      if (now->second.text != was.text) continue;
      ++same;
      EXPECT_EQ(now->second.widget.data(), was.widget.data())
          << "the badge reading " << was.text.toStdString() << " was built again";
    }
    EXPECT_GT(same, 0u) << "no badge reads the same for both holdings";
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

// The texts of the shown labels under `root`.
QStringList shown_texts(QWidget* root) {
  QStringList out;
  for (const TextLabel* l : root->findChildren<TextLabel*>())
    if (l->isVisible()) out << l->text();
  return out;
}

// Whether a shown label under `root` reads `text` or names it as a word ("Company 1" is not in
// "Company 16 designs…").
bool reads(QWidget* root, const std::string& text) {
  const QRegularExpression word(QStringLiteral("(^|\\W)") +
                                QRegularExpression::escape(QString::fromStdString(text)) +
                                QStringLiteral("($|\\W)"));
  for (const QString& shown : shown_texts(root))
    if (shown.contains(word)) return true;
  return false;
}

// Wheel steps over the page until `target` is wholly in its view.
bool scroll_to(QScrollArea* area, QWidget* target) {
  for (int i = 0; i < 80; ++i) {
    const QRect place(target->mapTo(area->viewport(), QPoint(0, 0)), target->size());
    if (area->viewport()->rect().contains(place)) return true;
    const QPointF at(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
    const int delta = place.top() < 0 ? 120 : -120;
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    QApplication::processEvents();
  }
  return false;
}

// The header's title as the page's host comes on screen: what a person sees first of it.
class TitleAtShow final : public QObject {
 public:
  explicit TitleAtShow(QWidget* host) : host_(host) {
    if (host) host->installEventFilter(this);
  }
  ~TitleAtShow() override {
    if (host_) host_->removeEventFilter(this);
  }
  TitleAtShow(const TitleAtShow&) = delete;
  TitleAtShow& operator=(const TitleAtShow&) = delete;
  std::optional<std::string> title;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == host_ && event->type() == QEvent::Show && !title) {
      auto* label = host_->findChild<TextLabel*>(QStringLiteral("header-title"));
      title = label ? label->text().toStdString() : std::string();
    }
    return false;
  }

 private:
  QPointer<QWidget> host_;
};

// Another holding opened from the palette, on the page itself and from Holdings, is shown by the
// page's widgets bound to it: its header and period returns read its figures and none of the
// first's, and a folded card below the first screen, scrolled to and opened by a press, builds
// its body with the holding's own profile; opened again for the other holding it follows.
TEST(SecurityPageEndToEnd, AnotherHoldingFromThePaletteShowsItsFiguresAndNoneOfTheLastOnes) {
  Harness harness(Seed::M);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const std::vector<Holding> ranked = holdings_by_value(app.state());
    ASSERT_GE(ranked.size(), 2u);
    const Holding& first = ranked[0];
    const Holding& second = ranked[1];
    QScrollArea* area = nullptr;
    open_from_palette(app, first.symbol, &area);
    ASSERT_NE(area, nullptr);
    QPointer<QWidget> title = shown_in(area, "header-title");
    QPointer<QWidget> returns = shown_in(area, "period-returns");
    ASSERT_TRUE(title && returns);
    EXPECT_EQ(qobject_cast<TextLabel*>(title.data())->text().toStdString(), first.name);

    // What the header block and the return tiles read of the holding shown.
    const auto check_shows = [&](const Holding& now, const Holding& before, const char* how) {
      ASSERT_TRUE(title && returns) << how << ": the header and the returns were built again";
      EXPECT_EQ(qobject_cast<TextLabel*>(title.data())->text().toStdString(), now.name) << how;
      // The header itself: the trail above it lists the holdings visited.
      QWidget* block = shown_in(area, "page-header");
      ASSERT_NE(block, nullptr);
      EXPECT_FALSE(reads(block, before.name)) << how << ": the header still reads " << before.name;
      EXPECT_FALSE(reads(block, before.symbol)) << how << ": the header still reads " << before.symbol;
      EXPECT_TRUE(reads(returns, now.symbol)) << how;
      EXPECT_FALSE(reads(returns, before.symbol)) << how << ": a return tile still reads " << before.symbol;
      EXPECT_TRUE(area->findChildren<QWidget*>(QStringLiteral("return-skeleton")).isEmpty()) << how;
    };

    open_from_palette(app, second.symbol, &area, {}, false);
    check_shows(second, first, "opened on the page");

    // The folded About card, below the first screen: scrolled to and opened by its header.
    ui::toolkit::View* about = module_card(app, "about");
    ASSERT_NE(about, nullptr);
    QWidget* header = about->findChild<QWidget*>(QStringLiteral("module-header"));
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(scroll_to(area, header));
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
    QWidget* profile = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      profile = about->findChild<QWidget*>(QStringLiteral("about-module"));
      return profile && profile->isVisible() && reads(profile, second.name);
    })) << "the opened card shows "
        << second.name << "'s profile";
    EXPECT_FALSE(reads(profile, first.name));

    // From Holdings the page comes on screen with the holding's header, not the last one's.
    std::optional<TitleAtShow> at_show;
    open_from_palette(app, first.symbol, &area, [&] {
      at_show.emplace(app.window().findChild<QWidget*>(QStringLiteral("page-security")));
    });
    ASSERT_TRUE(at_show && at_show->title) << "the page came on screen";
    EXPECT_EQ(*at_show->title, first.name) << "the page came on screen with another header";
    at_show.reset();
    check_shows(first, second, "opened from Holdings");
    // The page opens at its top: the card, further down, is built once scrolled to.
    ASSERT_TRUE(
        scroll_to(area, module_card(app, "about")->findChild<QWidget*>(QStringLiteral("module-header"))));
    ASSERT_TRUE(app.wait_until([&] {
      profile = module_card(app, "about")->findChild<QWidget*>(QStringLiteral("about-module"));
      return profile && profile->isVisible() && reads(profile, first.name);
    })) << "the open card follows to "
        << first.name;
    EXPECT_FALSE(reads(profile, second.name));
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

// A security opened after another starts at its top, whether the palette is opened on the
// page scrolled down or on another page in between.
TEST(SecurityPageEndToEnd, AnotherSecurityOpensAtItsTop) {
  Harness harness(Seed::M);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const std::vector<Holding> ranked = holdings_by_value(app.state());
    ASSERT_GE(ranked.size(), 2u);
    QScrollArea* area = nullptr;
    const auto scroll_down = [&] {
      QScrollBar* bar = area->verticalScrollBar();
      for (int i = 0; i < 30 && bar->value() < 600; ++i) {
        const QPointF at(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
        QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
        QApplication::processEvents();
      }
      return bar->value() >= 600;
    };
    open_from_palette(app, ranked[0].symbol, &area);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(scroll_down());
    open_from_palette(app, ranked[1].symbol, &area, {}, false);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "opened from the page scrolled down";
    ASSERT_TRUE(scroll_down());
    open_from_palette(app, ranked[0].symbol, &area);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "opened from Holdings";
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

// "+ Note" on the Notes module, clicked before the Notes page was ever shown in this run, on
// a window too narrow for the list beside the note: the new note takes the page. The list
// once covered it: the page got its first width after the note was asked for.
TEST(SecurityPageEndToEnd, PlusNoteBeforeTheNotesPageWasShownOpensTheNewNote) {
  Harness harness(Seed::M);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const std::vector<Holding> ranked = holdings_by_value(s);
    ASSERT_FALSE(ranked.empty());
    QScrollArea* area = nullptr;
    open_from_palette(app, ranked[0].symbol, &area);
    ASSERT_NE(area, nullptr);
    ui::toolkit::View* card = nullptr;
    ASSERT_TRUE(app.wait_until([&] { return (card = module_card(app, "notes")) != nullptr; }));
    TextLabel* add = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      auto* actions = card->findChild<QWidget*>(QStringLiteral("notes-actions"));
      if (!actions) return false;
      for (auto* label : actions->findChildren<TextLabel*>())
        if (label->isVisible() && label->text() == QStringLiteral("+ Note")) add = label;
      return add != nullptr;
    })) << "the Notes module shows its actions";
    // The wheel brings the button into view, clear of the compact header.
    const auto in_sight = [&] {
      const int y = add->mapTo(area->viewport(), add->rect().center()).y();
      return y > 150 && y < area->viewport()->height() - 40;
    };
    for (int i = 0; i < 200 && !in_sight(); ++i) {
      const QPointF mid(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
      QWheelEvent wheel(mid, area->viewport()->mapToGlobal(mid), {}, QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(area->viewport(), &wheel);
      QApplication::processEvents();
    }
    ASSERT_TRUE(in_sight());
    const QPoint at = ui::test_support::centre_in_window(add);
    ASSERT_TRUE(app.window().rect().contains(at));
    ASSERT_EQ(app.window().childAt(at), add) << "something lies over the button";
    ui::test_support::pointer_click(&app.window(), at);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Notes; }));
    EXPECT_TRUE(app.wait_until([&] {
      QWidget* centre = shown(app, "notes-centre");
      return !s.notes.list_visible.get_untracked() && centre && centre->width() > 0;
    })) << "the list still covers the new note";
    EXPECT_TRUE(s.notes.new_note.get_untracked());
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

// The checks of the security page that need no restart, in one start: the peer comparison's
// tag joins the tags but changes no figure the others read.
TEST(SecurityPageEndToEnd, ThePageFitsTheWindowItsChartsAndItsPeersReadAsTheyShould) {
  Harness harness(Seed::M);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    run_checks(app, {
                        {"each mini table is built once from the palette",
                         check_each_mini_table_is_built_once_from_the_palette},
                        {"the page is no wider than the window and its wide cards stack",
                         check_the_page_is_no_wider_than_the_window_and_its_wide_cards_stack},
                        {"the valuation chart, a multiple and the bridge",
                         check_the_valuation_chart_multiple_and_bridge},
                        {"the price chart pins trades, takes a range and Events off, and reads offline",
                         check_the_price_chart_pins_trades_takes_a_range_and_events_off_and_reads_offline},
                        {"the peer comparison keeps a hand-made list as a tag and opens a peer",
                         check_the_peer_comparison_keeps_a_hand_made_list_as_a_tag_and_opens_a_peer},
                    });
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
