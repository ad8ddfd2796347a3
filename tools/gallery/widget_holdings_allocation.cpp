// The overview's holdings and allocation cards on the seeded M portfolio: holdings in each
// mode, by account and with no position; allocation as a donut with its legend beside (M)
// and under (T) it, with amounts and weights (L), as bars, as a treemap (and a small one
// shown as bars), cash excluded, one account selected; then a strip with amounts hidden.
#include <QCoreApplication>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "tools/gallery/overview_card_rows.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace holdings_allocation_sheet {

using data::config::WidgetPref;
using data::config::WidgetSize;
namespace logic = app::overview_grid;
using logic::ops::list_value;
using logic::ops::text_value;

// Clicks the card's grouping pill, so it shows its positions by account.
void group_by_account(QWidget* card) {
  // The pill is found by its object name. If the card has none, as may happen when there is
  // nothing to group, the call does nothing and the card keeps its ungrouped look, so a renamed
  // pill would show up only in the picture.
  if (auto* pill = card->findChild<toolkit::View*>(QStringLiteral("overview-holdings-grouping")))
    pill->dispatch_click();
}

// A JSON true. The kind has to be set along with the boolean, since the kind tells readers which
// member holds the value.
core::json::Value yes() {
  core::json::Value v;
  v.kind = core::json::Value::Kind::Bool;
  v.boolean = true;
  return v;
}

// Follows the same course as the general card sheet: build and grab the main page, hide amounts,
// build and grab a strip, restore the preference, then tear down. Both images outlive the callback
// and are stacked after it.
QImage shoot(const std::string& theme) {
  QImage main_part, hidden_part;
  real_window(
      testing::Seed::M, app::state::View::Overview, QSize(1280, 820), theme, [&](testing::Running& app) {
        const state::AppState& s = app.state();
        // Owns the contexts and the bindings made in the scope.run() calls below; it must stay
        // undisposed until both pages are deleted.
        reactive::Scope scope = reactive::Scope::root().child();
        const logic::OverviewCtx ctx = scope.run([&] { return logic::make_overview_ctx(s); });
        // A second context over an empty state gives the card without positions, so the seeded
        // portfolio needn't be altered. The state is created inside the scope, so its signals last
        // as long as the cards that read them.
        const logic::OverviewCtx empty_ctx =
            scope.run([] { return logic::make_overview_ctx(state::AppState::create_empty()); });
        // Read untracked because the id is needed once as a plain value. With no accounts it falls
        // back to an empty string instead of indexing an empty list, and that string then goes
        // into the account filter further down.
        const std::string first_account =
            s.portfolio.portfolio_snapshot.with_untracked([](const state::PortfolioSnapshot& p) {
              return p.accounts.empty() ? std::string() : p.accounts[0].account_id;
            });
        // The counter is shared by the main page and the strip, so ids stay distinct across both.
        int n = 0;
        const auto id = [&n] { return "g" + std::to_string(++n); };

        auto* page = scope.run([] { return overview_page_column(); });
        scope.run([&] {
          auto* holdings = section(QStringLiteral("Holdings"));
          auto* holding_column = overview_card_column();
          OverviewCardRows holding_cards(holding_column);
          // One card for each mode at the same size, so the pictures differ only by the mode.
          for (const char* mode : {"movers", "largest", "winners", "losers"})
            holding_cards.add(overview_card(
                ctx, overview_pref(id(), "holdings", WidgetSize::M, {{"mode", text_value(mode)}}), false,
                QString::fromUtf8("mode \"%1\" · M").arg(QString::fromLatin1(mode))));
          // This card is kept in a variable because the grouping is not passed as an option here:
          // it is reached by clicking the finished card.
          QWidget* grouped = overview_card(
              ctx, overview_pref(id(), "holdings", WidgetSize::L, {{"mode", text_value("largest")}}), false,
              QStringLiteral("by account, largest · L"));
          // The click is dispatched straight to the view, so it works before the card is in a row
          // or on screen.
          group_by_account(grouped);
          holding_cards.add(grouped);
          holding_cards.add(overview_card(empty_ctx, overview_pref(id(), "holdings", WidgetSize::M, {}),
                                          false, QStringLiteral("no positions · M")));
          holdings->add(holding_column);
          page->add(holdings);

          auto* allocation = section(QStringLiteral("Allocation"));
          auto* allocation_column = overview_card_column();
          OverviewCardRows allocation_cards(allocation_column);
          // Saves repeating the context and kind for each allocation card. The options are taken
          // by value and moved on, so each call hands over its own map.
          const auto add = [&](WidgetSize size, std::map<std::string, core::json::Value> options,
                               const char* caption) {
            allocation_cards.add(overview_card(ctx,
                                               overview_pref(id(), "allocation", size, std::move(options)),
                                               false, QString::fromUtf8(caption)));
          };
          add(WidgetSize::M, {}, "donut, legend beside · M");
          add(WidgetSize::T, {}, "donut, legend under · T");
          add(WidgetSize::L, {{"dim", text_value("sector")}}, "sector, amounts and weights · L");
          add(WidgetSize::M, {{"dim", text_value("account")}, {"chart", text_value("bars")}},
              "account bars · M");
          add(WidgetSize::M, {{"dim", text_value("sector")}, {"chart", text_value("treemap")}},
              "sector treemap · M");
          // Same chart option as the treemap above, but at the smallest size used here; the
          // caption states the expected fallback to bars.
          add(WidgetSize::S, {{"chart", text_value("treemap")}}, "treemap at S shows bars");
          add(WidgetSize::M, {{"excash", yes()}}, "cash excluded · M");
          // The filter is a list even for a single account. Grouping by region keeps the card from
          // being one slice, as grouping by account would.
          add(WidgetSize::M, {{"accounts", list_value({first_account})}, {"dim", text_value("region")}},
              "one account, by region · M");
          add(WidgetSize::XL, {{"dim", text_value("account")}, {"legend", text_value("value")}},
              "by account, amounts · XL");
          allocation->add(allocation_column);
          page->add(allocation);
        });
        main_part = grab_overview_sheet(page);

        // Comes after the main grab, because the main page still exists and reads the same
        // preference.
        s.prefs.hide_amounts.set(true);
        auto* strip = scope.run([&] {
          auto* hidden = overview_page_column();
          auto* sec = section(QStringLiteral("Amounts hidden"));
          auto* column = overview_card_column();
          OverviewCardRows cards(column);
          cards.add(overview_card(ctx, overview_pref(id(), "allocation", WidgetSize::L, {}), false,
                                  QStringLiteral("donut · L")));
          QWidget* grouped = overview_card(ctx, overview_pref(id(), "holdings", WidgetSize::L, {}), false,
                                           QStringLiteral("by account · L"));
          // The strip's card is grouped by a click too, so amounts are also checked in the
          // by-account layout.
          group_by_account(grouped);
          cards.add(grouped);
          sec->add(column);
          hidden->add(sec);
          return hidden;
        });
        // Handles whatever the click and the building posted before the strip is first measured;
        // the grab adjusts the size before it does its own settling.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        hidden_part = grab_overview_sheet(strip);
        s.prefs.hide_amounts.set(false);
        // Both pages have no parent and are deleted by hand, ahead of the scope that their
        // bindings belong to.
        delete page;
        delete strip;
        scope.dispose();
      });
  return stacked_parts(main_part, hidden_part);
}

}  // namespace holdings_allocation_sheet
}  // namespace

// The size argument is unused; the page width is fixed and its height follows the cards.
QImage widget_holdings_allocation_shot(QSize, const std::string& theme) {
  return holdings_allocation_sheet::shoot(theme);
}

}  // namespace vek::app::ui::gallery
