// The global search over a plain window, each state a picture of its own: the held rows of
// the seeded M portfolio, remote results, searching, unavailable, no matches, favourites
// first, the indexing banner and a 600 px window.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/symbol_picker/symbol_picker_view.h"
#include "bench/support/portfolio.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace symbol_picker_shots {

constexpr int kHeight = 820;

// Generated on first use and then kept, so the pictures share one list, and the ids that the
// favourites picture takes from it belong to securities in the portfolio.
const std::vector<core::Security>& m_securities() {
  static const std::vector<core::Security> securities = bench::generate(bench::Size::M).securities;
  return securities;
}

// One state: a plain window `width` wide with the search over it, set up by `act`.
QImage picture(int width, bool banner,
               const std::function<void(const app::symbol_picker::PickerState&)>& act) {
  // Declared outside the scope because it has to outlast the page and the signals made inside.
  QImage image;
  const reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    const app::state::AppState s = app::state::AppState::create_empty();
    s.portfolio.securities.set(m_securities());
    auto* page = new toolkit::View(toolkit::Axis::Column);
    // Lets show() lay out the page for the grab without a window appearing on the screen.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->setFixedSize(width, kHeight);
    toolkit::bind(page, [] { return app::theme::window_background_style(); });
    app::symbol_picker::PickerState p = app::symbol_picker::make_picker_state(s);
    // Puts a new signal in place instead of setting the old one, so it has to happen before
    // overlay is given p. What act does later only sets values in signals the overlay already has.
    if (banner) p.index_status = reactive::create_signal(std::optional<std::string>("building"));
    // The search services are default constructed. Remote results and the searching and failed
    // flags are written into p by act instead.
    symbol_picker::overlay(page, s, p, window::SymbolSearchServices{}, app::symbol_picker::PickRoutes{});
    p.open.set(true);
    act(p);
    page->show();
    // Layout has to settle before the grab, or the image could catch widgets at provisional sizes.
    settle_geometry(*page);
    image = page->grab().toImage();
    // The page has no parent, so it is deleted by hand, and before scope.dispose(), so that no
    // widget is left bound to disposed signals.
    delete page;
  });
  scope.dispose();
  QApplication::processEvents();
  return image;
}

}  // namespace symbol_picker_shots
}  // namespace

QImage symbol_picker_shot(QSize size, const std::string& theme) {
  using namespace symbol_picker_shots;
  using P = app::symbol_picker::PickerState;
  std::vector<Shot> shots;
  auto shot = [&](const char* caption, int width, bool banner, std::function<void(const P&)> act) {
    shots.push_back({QString::fromUtf8(caption), picture(width, banner, act)});
  };
  shot("empty: the held rows of the M portfolio, then the portfolio", 1280, false, [](const P&) {});
  shot("remote: 'ap' with held rows and remote results, the third row highlighted", 1280, false,
       [](const P& p) {
         p.query.set("ap");
         p.remote.set({{"AAPL", "Apple Inc.", "NMS", "EQUITY"},
                       {"APD", "Air Products and Chemicals", "NYQ", "EQUITY"},
                       {"APO", "Apollo Global Management", "NYQ", "EQUITY"},
                       {"AP-UN.TO", "Allied Properties REIT", "TOR", "EQUITY"},
                       {"APX.L", "Apex Fund Holdings", "LSE", "MUTUALFUND"}});
         // Counts from zero, so 2 is the third row.
         p.selected.set(2);
       });
  // The three 'zzzz' pictures share their query and differ in a flag: searching here, failed in
  // the next, neither in the last.
  shot("searching: 'zzzz' while the remote search runs", 1280, false, [](const P& p) {
    p.query.set("zzzz");
    p.searching.set(true);
  });
  shot("unavailable: the remote search failed and nothing local matched", 1280, false, [](const P& p) {
    p.query.set("zzzz");
    p.failed.set(true);
  });
  shot("no-match: nothing anywhere for 'zzzz'", 1280, false, [](const P& p) { p.query.set("zzzz"); });
  shot("favorites: two favourites first, starred", 1280, false, [](const P& p) {
    const auto& sec = m_securities();
    // at() throws if the list is too short, so this picture needs a portfolio of at least ten
    // securities.
    p.favorites.set({sec.at(5).id.str(), sec.at(9).id.str()});
  });
  shot("indexing: the banner while the symbol index is built", 1280, true, [](const P&) {});
  shot("narrow-600: the remote list in a 600 px window", 600, false, [](const P& p) {
    p.query.set("ap");
    p.remote.set(
        {{"AAPL", "Apple Inc.", "NMS", "EQUITY"}, {"APX.L", "Apex Fund Holdings", "LSE", "MUTUALFUND"}});
  });
  return shot_grid(shots, size, theme == "Light Vek");
}

}  // namespace vek::app::ui::gallery
