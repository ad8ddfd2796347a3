// The palette's flows as a new user meets them: the real `vek` on the generated S
// portfolio, the palette's session and effects over the window state, a flow answered the
// way the palette's keys answer it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/pages/palette/context_entries.h"
#include "app/logic/pages/palette/effects.h"
#include "app/logic/pages/palette/symbols.h"
#include "app/logic/pages/palette/view.h"
#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"
#include "data/repo/tags.h"
#include "reactive/reactive.h"

namespace vek::app::testing {
namespace {

namespace k = palette::command;

// The selectable row whose label reads `label`, if the published list has one.
std::optional<size_t> pse_choice(const palette::PaletteSession& session, const std::string& label) {
  // Reads the list as it stands, without waiting, so a list must already have been published. The
  // ordinal returned is what `activate_row` takes.
  for (const palette::PaletteRow& r : session.results.get_untracked()->rows)
    if (const auto* c = std::get_if<palette::row::Choice>(&r); c && c->label == label) return c->ordinal;
  return std::nullopt;
}

TEST(PaletteStepsEndToEnd, ANewTagMadeFromASecurityPageHoldsThatSecurity) {
  Harness harness(Seed::S);
  // Declared outside the run because the database check after it needs the id.
  std::string security_id;
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const auto rows = s.portfolio.holding_rows.get_untracked();
    ASSERT_FALSE(rows.empty());
    const state::HoldingRow& held = rows.front();
    security_id = held.security_id;
    const std::string symbol = held.ticker.empty() ? held.security_id : held.ticker;

    // Owns the session's signals and effects, so that one `dispose` ends them all.
    reactive::Scope scope = reactive::Scope::root().child();
    palette::PaletteSession session;
    // Created inside the scope so that it owns them. The session is assigned to the outer variable
    // because the steps below drive it after this block.
    scope.run([&] {
      session = palette::make_palette_session();
      const auto merged =
          palette::make_symbol_search(s.status, s.nav.palette_query, palette::symbol_search_services(s),
                                      s.portfolio.securities)
              .merged;
      auto status = reactive::create_signal(uint8_t{0});
      const palette::PaletteRuntime rt{s,      session, nullptr, std::nullopt, data::SystemClock::shared(),
                                       nullptr};
      (void)palette::install_palette_effects(rt, {nullptr, merged, status});
    });
    // The runtime built above ends with its block; this one covers the same session, so the
    // installed effects see what it changes.
    const palette::PaletteRuntime rt{s, session, nullptr, std::nullopt, data::SystemClock::shared(), nullptr};
    // No security id is passed, so the page has to find the security by its symbol.
    palette::dispatch(
        palette::DispatchContext{s, session.palette, std::nullopt, data::SystemClock::shared(), nullptr},
        k::OpenSecurity{symbol, held.name.value_or(symbol), std::nullopt});
    // The page must be up before the palette opens, because the context is captured at opening.
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Security; }));

    // Opening captures the security page's subject; its "Add … to tag…" entry opens the
    // tag step at once, the security being known.
    s.nav.palette_open.set(true);
    // Read with no wait after `set`, so the effect that captures the context has to run within
    // that call.
    const palette::PaletteContext ctx = session.palette.context.get_untracked();
    ASSERT_TRUE(ctx.subject);
    const auto entries = palette::contextual_entries(ctx);
    const auto add = std::find_if(entries.begin(), entries.end(), [](const palette::PaletteEntry& e) {
      return e.id == "action.tag.add_security";
    });
    ASSERT_NE(add, entries.end());
    EXPECT_EQ(add->title, "Add " + symbol + " to tag\u2026");
    // Running the entry must leave the palette open with one step on its stack, where the next
    // query is read as a tag name.
    palette::run_entry(rt, *add);
    ASSERT_EQ(session.steps.get_untracked().size(), 1u);

    s.nav.palette_query.set("Moonshots");
    // The label carries the typed name in curly quotes and has to match exactly. Like the context,
    // the list is read right after the query is set.
    const auto create = pse_choice(session, "Create tag \u201cMoonshots\u201d");
    // Tests that a row was found, not its number; an ordinal of 0 passes.
    ASSERT_TRUE(create);
    palette::activate_row(rt, *create);
    EXPECT_FALSE(s.nav.palette_open.get_untracked());
    // The palette closes at once, but the tag is saved in the background, so its arrival in the
    // window state is polled.
    EXPECT_TRUE(app.wait_until([&] {
      for (const core::Tag& t : s.subject.tags.get_untracked())
        if (t.name == "Moonshots") return true;
      return false;
    }));
    // Ends the effects while the window state they read is still alive, before the app quits.
    scope.dispose();
    app.quit();
  });
  ASSERT_TRUE(end.clean()) << end.error << " status " << end.status;

  // What the database holds after the run.
  bool checked = false;
  // A failed ASSERT in here leaves only the lambda. `checked` then stays false and the last
  // expectation fails as well.
  ASSERT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    const auto tags = data::repo::list_tags(repo);
    ASSERT_TRUE(tags.ok());
    const auto tag =
        std::find_if(tags->begin(), tags->end(), [](const core::Tag& t) { return t.name == "Moonshots"; });
    ASSERT_NE(tag, tags->end());
    const auto members = data::repo::list_security_tag_memberships(repo);
    ASSERT_TRUE(members.ok());
    // Matches on both ids, so neither a tag without members nor another security in it is enough.
    checked = std::any_of(members->begin(), members->end(), [&](const data::repo::SecurityTagMembership& m) {
      return m.tag_id == tag->id && m.security_id.str() == security_id;
    });
  }));
  EXPECT_TRUE(checked) << "no membership of " << security_id;
}

}  // namespace
}  // namespace vek::app::testing
