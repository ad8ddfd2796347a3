// The security page's research modules as a new user meets them: the real `vek` on the
// generated M portfolio. The most-traded holding's transaction history and its link to the
// Transactions page, the ownership card's "Funds", a note reached through a tag; then a
// security with EDGAR filings (given 55 more annual reports): "10-K", "Show 25 more",
// "Generate brief" and "+ Note"; last the real company-facts security's margins in 5Y TTM
// overlay, a ratio's formula tooltip and "Copy formula".
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/notes/company_brief.h"
#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/pages/security/module_bodies.h"
#include "app/logic/pages/security/research/margins.h"
#include "app/logic/pages/security/research/research_notes.h"
#include "app/logic/pages/security/security_notes.h"
#include "app/logic/window/security/recent_transactions.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/main_window.h"
#include "bench/support/portfolio.h"
#include "core/money_fmt.h"
#include "core/unicode.h"
#include "data/repo/fundamentals.h"
#include "data/sync_fundamentals/refresh.h"

namespace vek::app::testing {
namespace {

using ui::toolkit::TextLabel;
using ui::toolkit::View;

struct Picks {
  std::string most_traded;  // a held security with the most transactions
  std::string edgar;        // the first of it and the other held ones with filings
  std::string facts;        // the one whose periods come from the company-facts document
  std::vector<data::repo::Filing> edgar_filings;
};

// From the generator the harness seeds with: the same portfolio, without reading the
// window's state.
Picks pick_securities() {
  const ::vek::bench::Portfolio p = ::vek::bench::generate(::vek::bench::Size::M);
  std::map<std::string, size_t> trades;
  for (const core::Transaction& t : p.transactions) ++trades[t.security_id.str()];
  Picks out;
  size_t best = 0;
  for (const core::Holding& h : p.holdings)
    if (trades[h.security_id.str()] > best) {
      best = trades[h.security_id.str()];
      out.most_traded = h.security_id.str();
    }
  std::map<std::string, std::vector<data::repo::Filing>> filings;
  for (const ::vek::bench::FilingRow& f : p.research.filings)
    filings[f.symbol].push_back({f.symbol, f.accession, f.cik, f.form, f.filing_date, f.report_date,
                                 f.primary_document, f.description});
  out.edgar = filings.contains(out.most_traded) ? out.most_traded : filings.begin()->first;
  out.edgar_filings = filings[out.edgar];
  out.facts = p.research.facts_symbol;
  return out;
}

void open_security(Running& app, const std::string& symbol) {
  const state::AppState& s = app.state();
  const palette::PaletteState pal = palette::make_palette_state();
  const palette::DispatchContext ctx{s, pal, std::nullopt, data::SystemClock::shared(), nullptr};
  palette::dispatch(ctx, palette::command::OpenSecurity{symbol, symbol, symbol});
}

View* module_card(Running& app, const std::string& id) {
  for (auto* c : app.window().findChildren<View*>(QStringLiteral("module-card")))
    if (c->isVisible() && c->property("module_id").toString().toStdString() == id) return c;
  return nullptr;
}

// Unfolds the card when its body is not there yet.
bool expand(Running& app, const std::string& id, const char* body) {
  View* card = nullptr;
  if (!app.wait_until([&] { return (card = module_card(app, id)) != nullptr; })) return false;
  if (!card->findChild<QWidget*>(QString::fromUtf8(body))) {
    auto* chevron = card->findChild<View*>(QStringLiteral("module-chevron"));
    if (!chevron) return false;
    QTest::mouseClick(chevron, Qt::LeftButton);
  }
  return app.wait_until([&] {
    QWidget* w = card->findChild<QWidget*>(QString::fromUtf8(body));
    return w && w->isVisible();
  });
}

TextLabel* label_in(QWidget* root, const QString& text) {
  if (!root) return nullptr;
  for (TextLabel* l : root->findChildren<TextLabel*>())
    if (l->isVisible() && l->text() == text) return l;
  return nullptr;
}

// Scrolled into the page's view first: a press goes where the pointer is, and the modules
// above may have pushed the widget below the window's edge.
void click(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) {
      area->ensureWidgetVisible(w);
      QApplication::processEvents();
      break;
    }
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A security with a note that reaches it through one of its tags, and that note.
std::optional<std::pair<std::string, security::LinkedNote>> via_tag_note(const state::AppState& s,
                                                                         const std::string& first_choice) {
  const security::SecurityTagIds tags = security::security_tag_ids(s.subject.symbol_tags.get_untracked());
  const std::vector<core::UserEvent> notes = s.subject.notes.get_untracked();
  std::vector<std::string> candidates{first_choice};
  for (const auto& [id, _] : tags) candidates.push_back(id.str());
  for (const std::string& symbol : candidates)
    for (security::LinkedNote& l : security::notes_for_security(notes, core::SecurityId(symbol), tags))
      if (l.match.via_tag) return std::pair{symbol, std::move(l)};
  return std::nullopt;
}

TEST(ResearchModulesEndToEnd, HistoryOwnershipNotesFilingsBriefAndMargins) {
  const Picks picks = pick_securities();
  ASSERT_FALSE(picks.most_traded.empty());
  ASSERT_FALSE(picks.facts.empty());
  Harness harness(Seed::M);
  // 60 annual reports in all, so the "10-K" list runs past one page.
  ASSERT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    std::vector<data::repo::Filing> filings = picks.edgar_filings;
    data::repo::Filing extra = filings.front();
    size_t annual = 0;
    for (const auto& f : filings) annual += f.form == "10-K";
    for (size_t i = annual; i < 60; ++i) {
      extra.form = "10-K";
      extra.accession = "0009999999-10-" + std::to_string(100000 + i);
      extra.filing_date = std::chrono::year_month_day{std::chrono::sys_days{std::chrono::year(1990) / 3 / 1} +
                                                      std::chrono::days{static_cast<int>(i)}};
      filings.push_back(extra);
    }
    ASSERT_TRUE(data::sync_fundamentals::write_filings(repo, picks.edgar, filings));
  }));

  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Holdings);

    // The most-traded holding's history: 30 rows and the link to the Transactions page.
    open_security(app, picks.most_traded);
    ASSERT_TRUE(expand(app, "activity", "recent-transactions"));
    const size_t listed = s.portfolio.transaction_rows.with_untracked(
        [&](const auto& rows) { return security::activity_rows(rows, picks.most_traded).size(); });
    ASSERT_GT(listed, 30u);
    View* activity = module_card(app, "activity");
    TextLabel* link = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      return (link = label_in(activity, QString::fromStdString(
                                            *security::recent_transactions_footer(listed)))) != nullptr;
    }));
    const QRegularExpression date(QStringLiteral("^[A-Z][a-z]{2} \\d{1,2}, \\d{4}$"));
    size_t dates = 0;
    for (TextLabel* l : activity->findChildren<TextLabel*>())
      if (l->isVisible() && date.match(l->text()).hasMatch()) ++dates;
    EXPECT_EQ(dates, 30u) << "one dated row per shown transaction";
    click(link);
    ASSERT_TRUE(
        app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Transactions; }));

    // "Funds" switches the holder table.
    open_security(app, picks.most_traded);
    ASSERT_TRUE(expand(app, "ownership", "ownership-card"));
    std::string fund;
    ASSERT_TRUE(app.wait_until([&] {
      const auto research = s.loaded.security_research.get_untracked();
      if (!research || !research->overview || research->overview->funds.empty()) return false;
      fund = research->overview->funds.front().holder;
      return true;
    }));
    View* ownership = module_card(app, "ownership");
    EXPECT_EQ(label_in(ownership, QString::fromStdString(fund)), nullptr) << "institutions first";
    click(label_in(ownership, QStringLiteral("Funds")));
    ASSERT_TRUE(app.wait_until(
        [&] { return label_in(module_card(app, "ownership"), QString::fromStdString(fund)); }));

    // A note that reaches a security through a tag, opened on the Notes page.
    const auto via = via_tag_note(s, picks.most_traded);
    ASSERT_TRUE(via) << "M links some notes to tags";
    if (via->first != picks.most_traded) open_security(app, via->first);
    const QString title = QString::fromStdString(via->second.note.title);
    TextLabel* heading = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      View* notes = module_card(app, "notes");
      heading = label_in(notes, title);
      if (!heading) return false;
      QWidget* card = heading->parentWidget()->parentWidget();
      for (TextLabel* l : card->findChildren<TextLabel*>())
        if (l->text().startsWith(QStringLiteral("via #"))) return true;
      return false;
    }));
    click(heading);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Notes; }));
    EXPECT_EQ(s.notes.selected_note.get_untracked(), via->second.note.id);

    // A security with EDGAR filings: "10-K", then "Show 25 more".
    open_security(app, picks.edgar);
    View* filings = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      filings = module_card(app, "filings");
      return filings && label_in(filings, QStringLiteral("10-K")) &&
             filings->findChild<QWidget*>("filings-list");
    }));
    click(label_in(filings, QStringLiteral("10-K")));
    ASSERT_TRUE(app.wait_until(
        [&] { return label_in(module_card(app, "filings"), QStringLiteral("35 of 60 not shown")); }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Show 25 more")));
    ASSERT_TRUE(app.wait_until(
        [&] { return label_in(module_card(app, "filings"), QStringLiteral("10 of 60 not shown")); }));

    // "Generate brief": the stored note holds the builder's text.
    const std::string brief_title = app::notes::brief_title(picks.edgar);
    ASSERT_TRUE(app.click_text(QStringLiteral("Generate brief")));
    std::optional<core::UserEvent> brief;
    ASSERT_TRUE(app.wait_until([&] {
      for (const core::UserEvent& n : s.subject.notes.get_untracked())
        if (n.title == brief_title) brief = n;
      return brief.has_value();
    }));
    const auto expected = security::research_notes::brief_input_for_selected(s, brief->event_date);
    ASSERT_TRUE(expected);
    EXPECT_EQ(brief->body, security::research_notes::brief_markdown(expected->input));

    // "+ Note": the Notes page with the security as the preset link.
    const NewNoteLinksSeen asked(s);
    ASSERT_TRUE(app.click_text(QStringLiteral("+ Note")));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Notes; }));
    EXPECT_TRUE(s.notes.new_note.get_untracked());
    EXPECT_EQ(
        asked.last(),
        (std::vector<core::NoteLinkTarget>{core::NoteLinkTarget::security(core::SecurityId(picks.edgar))}));

    // The company-facts security's margins: 5Y, TTM, Overlay, a ratio's formula and its copy.
    open_security(app, picks.facts);
    const auto chip = [&](const char* group, int code) -> QWidget* {
      for (QWidget* g : app.window().findChildren<QWidget*>(QString::fromUtf8(group)))
        if (g->isVisible())
          for (QWidget* w : g->findChildren<QWidget*>())
            if (w->property("chip_code").isValid() && w->property("chip_code").toInt() == code) return w;
      return nullptr;
    };
    QWidget* five = nullptr;
    ASSERT_TRUE(app.wait_until([&] { return (five = chip("research-window", 2)) != nullptr; }));
    click(five);
    QWidget* ttm = chip("research-frequency", 2);
    ASSERT_NE(ttm, nullptr);
    click(ttm);
    ASSERT_TRUE(app.wait_until([&] {
      return s.layout.security_price_range.get_untracked() == 2 &&
             s.layout.security_statement_freq.get_untracked() == 2;
    }));
    View* growth = module_card(app, "growth_margins");
    ASSERT_NE(growth, nullptr);
    click(label_in(growth, QStringLiteral("Overlay")));
    std::optional<security::research::RatioRow> derived;
    std::string derived_text;
    ASSERT_TRUE(app.wait_until([&] {
      const state::PeriodsCache periods = s.loaded.fundamentals_periods.get_untracked();
      const auto research = s.loaded.security_research.get_untracked();
      if (!periods || !periods->contains(picks.facts) || !research || !research->overview ||
          research->overview->symbol != picks.facts)
        return false;
      // The gross margin is the filings' own: its "Now" carries how it was computed.
      const auto rows = security::research::ratio_rows(periods->at(picks.facts), &*research->overview,
                                                       core::ValuationWindow::Y5);
      derived = rows[3];
      derived_text = security::research::ratio_table(rows, core::ValuationWindow::Y5, std::nullopt)
                         .rows[3]
                         .cells[0]
                         .text;
      return true;
    }));
    ASSERT_TRUE(derived->now.value && derived->now.derivation) << "the real filings give a gross margin";
    EXPECT_EQ(derived->label, "Gross Margin (TTM)");
    const QString row_label = QString::fromStdString(derived->label);
    const QString now_text = QString::fromStdString(derived_text);
    // The cell holding the ROE figure; null until the margins card shows it.
    const auto find_cell = [&]() -> TextLabel* {
      View* card = module_card(app, "growth_margins");
      if (!card || !card->findChild<QWidget*>("margins-card")) return nullptr;
      for (TextLabel* l : card->findChildren<TextLabel*>())
        if (l->isVisible() && l->text() == now_text)
          for (QWidget* up = l->parentWidget(); up && up != card; up = up->parentWidget())
            if (label_in(up, row_label)) return l;
      return nullptr;
    };
    // The offscreen platform moves no real pointer: the cell and the views around it are
    // told that it entered, as the window system would.
    const auto hover = [](TextLabel* cell) {
      QTest::mouseMove(cell, cell->rect().center());
      int depth = 0;
      for (QWidget* w = cell; w && depth < 5; w = w->parentWidget(), ++depth) {
        const QPointF at(2, 2);
        QEnterEvent enter(at, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &enter);
      }
    };
    QPointer<TextLabel> cell;
    ASSERT_TRUE(app.wait_until([&] { return (cell = find_cell()) != nullptr; }));
    hover(cell);
    // A late answer can rebuild the card under the pointer: the new cell is hovered again.
    ASSERT_TRUE(app.wait_until([&] {
      if (app.find_text(QString::fromStdString(derived->now.derivation->formula))) return true;
      if (!cell || !cell->isVisible()) {
        cell = find_cell();
        if (cell) hover(cell);
      }
      return false;
    })) << "the tooltip shows the formula";
    ASSERT_TRUE(cell);
    QTest::mousePress(cell, Qt::RightButton, {}, cell->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Copy formula")) != nullptr; }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Copy formula")));
    const std::string formula = components::formula_text(*derived->now.derivation);
    ASSERT_TRUE(app.wait_until([&] { return QGuiApplication::clipboard()->text().toStdString() == formula; }))
        << QGuiApplication::clipboard()->text().toStdString();
    app.quit();
  });
  ASSERT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

}  // namespace
}  // namespace vek::app::testing
