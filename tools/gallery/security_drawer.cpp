// The drawer's column, 480 wide, on the seeded M portfolio's largest holding: before the
// loader answers, loaded, with another symbol's overview in the cache, offline (nothing
// fetched), amounts hidden and on the 5Y range.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/drawer_sections_view.h"
#include "bench/app/logic/drawer_fixture.h"
#include "core/unicode.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace security_drawer_sheet {

using app::theme::Length;
using app::theme::StyleRecord;

// The function-local static generates the M portfolio once, on the first call, and keeps it for
// the life of the program, so the sheet's six drawers read one holding. Callers get a const
// reference and must copy what they mean to change.
const bench::DrawerFixture& fixture() {
  static const bench::DrawerFixture f = bench::drawer_fixture(vek::bench::generate(vek::bench::Size::M));
  return f;
}

// What the overview and fundamentals signals hold before the drawer is built. Only Loaded sets the
// fundamentals periods; Offline sets neither signal, so both keep the values of an empty state.
enum class Cache : uint8_t { Loaded, OtherSymbol, Offline };

toolkit::View* drawer_frame(QWidget* column) {
  toolkit::View* frame = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = Length::px(480);
    s.background = app::theme::color(core::theme::ThemeToken::BgSurface);
    s.set_border(1, app::theme::color(core::theme::ThemeToken::BorderDefault));
    return s;
  });
  frame->add(column);
  return frame;
}

// Each call builds its own AppState, so a range or cache set for one picture cannot reach the
// next. answered and cache are independent: the loading picture passes false with Cache::Loaded,
// so overviews and periods are in place while the position detail is still unset.
QWidget* drawer_state(toolkit::View& page, bool answered, Cache cache, state::DrawerRange range) {
  const bench::DrawerFixture& f = fixture();
  const state::AppState s = page.scope().run([] { return state::AppState::create_empty(); });
  if (answered) s.loaded.position_detail.set(f.detail);
  // The loop below compares map keys exactly, so the ticker is put in upper case first.
  const std::string symbol = core::unicode::ascii_upper(f.detail.ticker);
  if (cache == Cache::Loaded) {
    s.loaded.overviews.set(f.overviews);
    s.loaded.fundamentals_periods.set(f.periods);
  } else if (cache == Cache::OtherSymbol) {
    // A late answer for the symbol shown before: this one's entry holds another company.
    auto other = std::make_shared<std::map<std::string, core::CompanyOverview>>();
    // Takes the first entry under a different key and files it under the shown symbol, so a lookup
    // by symbol succeeds but returns another company's figures. If the fixture had no other entry,
    // the map would stay empty.
    for (const auto& [key, o] : *f.overviews)
      if (key != symbol) {
        (*other)[symbol] = o;
        break;
      }
    s.loaded.overviews.set(other);
  }
  // The holding's tags as the window holds them after its edits.
  for (const core::Tag& tag : f.tags) {
    // Create comes first because the toggle refers to the tag by its id. The state starts without
    // tags, so one toggle makes the holding a member.
    services::apply_tag_edit_to_window(s.subject, state::tag_edit::Create{tag.name, tag.color, tag.id},
                                       core::Instant{});
    services::apply_tag_edit_to_window(
        s.subject, state::tag_edit::ToggleMember{tag.id, f.detail.security_id, f.detail.ticker},
        core::Instant{});
  }
  s.holdings.holdings_drawer_range.set(range);
  return page.scope().run([&] {
    security::DrawerInputs in;
    in.kind = app::security::DrawerKind::Holdings;
    in.holding = app::security::holding_data_for(s.loaded.position_detail, f.detail.security_id);
    in.range = s.holdings.holdings_drawer_range;
    // The picture has nothing to close, but the drawer still gets a callable.
    in.close = [] {};
    return drawer_frame(security::drawer_column(s, in));
  });
}

}  // namespace security_drawer_sheet
}  // namespace

void security_drawer_sheet(toolkit::View& page) {
  namespace d = security_drawer_sheet;
  using state::DrawerRange;
  auto* grid = flow(24, 24, app::theme::AlignItems::Start);
  grid->add(captioned(QStringLiteral("loading: the loader has not answered"),
                      d::drawer_state(page, false, d::Cache::Loaded, DrawerRange::OneYear)));
  grid->add(captioned(QStringLiteral("loaded: the largest M holding"),
                      d::drawer_state(page, true, d::Cache::Loaded, DrawerRange::OneYear)));
  grid->add(captioned(QStringLiteral("another symbol's overview cached"),
                      d::drawer_state(page, true, d::Cache::OtherSymbol, DrawerRange::OneYear)));
  grid->add(captioned(QStringLiteral("offline: nothing fetched"),
                      d::drawer_state(page, true, d::Cache::Offline, DrawerRange::OneYear)));
  const ui_context::UiContext* installed = ui_context::current();
  // A copy by value, since current() returns a pointer and can return null. With no context
  // installed, a default one is saved and is what gets installed afterwards.
  const ui_context::UiContext saved = installed ? *installed : ui_context::UiContext{};
  ui_context::UiContext masked = saved;
  masked.hide_amounts = reactive::create_signal(true);
  ui_context::install(masked);
  grid->add(captioned(QStringLiteral("amounts hidden"),
                      d::drawer_state(page, true, d::Cache::Loaded, DrawerRange::OneYear)));
  // Put back before the 5Y drawer is built, or that one would be built with amounts hidden too.
  ui_context::install(saved);
  grid->add(captioned(QStringLiteral("range 5Y"),
                      d::drawer_state(page, true, d::Cache::Loaded, DrawerRange::FiveYears)));
  page.add(grid);
}

}  // namespace vek::app::ui::gallery
