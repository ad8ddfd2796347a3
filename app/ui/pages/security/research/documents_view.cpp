/*
 * Builds the toolkit views for a security's filings list, family filter, note actions and module
 * badges, while texts and filtering come from the app::security logic functions. The reactive
 * pieces share one shape: a host view whose dyn_child callback reads signals or a memo while
 * tracked, then builds its child inside untrack, so that reads made during construction do not
 * become rebuild triggers. Two signals join the filings pieces: family_chips writes family, the
 * footer button in filings_list writes shown, and module_body reads both and builds the list anew.
 * Badge texts pass through a memo first, so a cache replacement that leaves the text equal stops
 * there.
 */
#include "app/ui/pages/security/research/documents_view.h"

#include <utility>

#include "app/logic/kit/security/research/card_styles.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/security/header_block.h"
#include "app/logic/pages/security/research/badges.h"
#include "app/logic/pages/security/research/research_notes.h"
#include "app/logic/pages/security/research_bar.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/research_bar_view.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::ui::security {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// The style record is left at its defaults because the host only gives dyn_child a parent to fill;
// the look comes from the child.
View* host(const char* name) {
  View* h = ui::toolkit::box(Axis::Row, [] { return app::theme::StyleRecord{}; });
  h->setObjectName(QString::fromUtf8(name));
  return h;
}

// A missing selection travels on as nullopt, so callers hand the optional straight to the filings
// and badge lookups without unpacking it.
std::optional<std::string> selected_symbol(const state::AppState& s) {
  const std::optional<app::security::SecurityRef> selected = app::security::selected_ref(s);
  if (!selected) return std::nullopt;
  return selected->symbol;
}

// The EDGAR count, the source badges and the plain captions all come through here, so they share
// one object name and cannot be told apart by it.
View* caption(const std::string& text) {
  View* label = ui::toolkit::label(text, [] { return app::theme::caption_secondary_style(); });
  label->setObjectName(QStringLiteral("source-badge"));
  return label;
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

namespace filings {

// Draws one fixed state. The signal shown is not read for display, only advanced by the footer
// button; the longer list appears when module_body reacts and calls this again.
View* filings_list(const app::security::filings::FilingsListState& state, reactive::Signal<uint32_t> shown,
                   std::shared_ptr<app::platform::Opener> opener) {
  // The link callback holds its own shared_ptr copy, so the opener lives as long as the table's
  // links do. With a null opener a click does nothing.
  app::security::filings::FilingsView v =
      app::security::filings::filings_view(state, [opener](const std::string& url) {
        if (opener) app::platform::open_external(opener, url);
      });
  // A placeholder stands in for the whole column, so neither the table nor the footer is built
  // beside it.
  if (v.placeholder) return placeholder_label(std::string(*v.placeholder));
  View* column = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(0); });
  column->setObjectName(QStringLiteral("filings-list"));
  column->add(ui::components::mini_table(std::move(v.table)));
  // The footer depends on rows being held back: once shown covers the whole list, the button and
  // the "not shown" text go together.
  if (v.hidden > 0) {
    View* footer = ui::toolkit::box(Axis::Row, app::security::filings_head_style);
    footer->setObjectName(QStringLiteral("filings-footer"));
    ui::components::ButtonSpec more;
    more.label = app::security::filings::show_more_text(v.hidden);
    more.variant = app::components::ButtonVariant::Ghost;
    more.on_click = std::make_shared<const std::function<void()>>([shown] {
      // A click may come after the signal's owner is gone, hence the is_alive test. The step is
      // added to the current value, so with a page of 25 a list showing 25 goes to 50, then 75.
      if (shown.is_alive()) shown.set(shown.get_untracked() + app::security::filings::kPage);
    });
    footer->add(ui::components::button(std::move(more)));
    footer->add(ui::toolkit::label(app::security::filings::not_shown_text(v.hidden, v.total),
                                   [] { return app::theme::caption_secondary_style(); }));
    column->add(footer);
  }
  return column;
}

View* module_body(const state::AppState& s, reactive::Signal<std::optional<core::FilingFamily>> family,
                  reactive::Signal<uint32_t> shown, std::shared_ptr<app::platform::Opener> opener) {
  View* body = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(0); });
  body->setObjectName(QStringLiteral("filings-body"));
  // The loaded filings, family and shown are read here, outside untrack, so a change in one of
  // them rebuilds the list. The signals and the opener are captured by value because the callback
  // runs again long after module_body has returned.
  ui::toolkit::dyn_child(body, [s, family, shown, opener]() -> QWidget* {
    app::security::filings::FilingsListState state;
    state.filings =
        app::security::filings::filings_for(s.loaded.fundamentals_filings.get(), selected_symbol(s));
    state.family = family.get();
    state.shown = shown.get();
    return reactive::untrack([&] { return static_cast<QWidget*>(filings_list(state, shown, opener)); });
  });
  return body;
}

View* family_chips(reactive::Signal<std::optional<core::FilingFamily>> family) {
  View* row = ui::toolkit::box(Axis::Row, app::security::bar_chip_group_style);
  row->setObjectName(QStringLiteral("filing-family-chips"));
  for (const app::security::filings::FamilyChip& chip : app::security::filings::family_chips()) {
    // The first callback tells whether the chip is the active one, the second handles its click.
    // Each copies chip.family, since the loop's reference does not outlive the loop. Clicking the
    // active chip writes the same value again; it does not clear the filter.
    row->add(bar_chip(
        chip.label, [family, value = chip.family] { return family.get() == value; },
        [family, value = chip.family] { family.set(value); }));
  }
  return row;
}

View* badge_slot(const state::AppState& s) {
  View* slot = host("filings-badge");
  // The filings cache is replaced whole when any symbol's list arrives; the badge is built
  // again only when its own text changes.
  const auto text = slot->scope().run([&] {
    // Created inside the slot's scope, so the memo belongs to the view that reads it and not to
    // whichever scope happened to call badge_slot.
    return reactive::create_memo<std::optional<std::string>>([s] {
      return app::security::filings::edgar_badge_text(
          app::security::filings::edgar_count(s.loaded.fundamentals_filings.get(), selected_symbol(s)));
    });
  });
  ui::toolkit::dyn_child(slot, [text]() -> QWidget* {
    const std::optional<std::string> now = text.get();
    return reactive::untrack([&]() -> QWidget* { return now ? caption(*now) : empty_row(); });
  });
  return slot;
}

}  // namespace filings

namespace research_notes {

View* header_actions(const state::AppState& s, std::shared_ptr<const data::Clock> clock) {
  View* row = ui::toolkit::box(Axis::Row, app::security::bar_chip_group_style);
  row->setObjectName(QStringLiteral("notes-actions"));
  ui::toolkit::TextLabel* add =
      ui::toolkit::label("+ Note", [] { return app::theme::accent_text_button_style(); });
  // Returning Stop keeps the click from travelling on to a view around the label.
  add->set_on_click([s] {
    app::security::research_notes::new_note_for_security(s);
    return app::components::EventFlow::Stop;
  });
  ui::toolkit::TextLabel* brief =
      ui::toolkit::label("Generate brief", [] { return app::theme::accent_text_button_style(); });
  brief->set_on_click([s, clock] {
    // Without a clock no brief is generated, yet the click is still consumed below. The captured
    // shared_ptr keeps the clock alive for later clicks.
    if (clock) app::security::research_notes::generate_brief(s, *clock);
    return app::components::EventFlow::Stop;
  });
  row->add(add);
  row->add(brief);
  return row;
}

}  // namespace research_notes

namespace badges {

View* source_badge(const std::optional<std::string>& text) {
  // Leaving before the tooltip is made means an absent badge has no hover text either.
  if (!text) return empty_row();
  return ui::components::hint_tooltip(caption(*text), app::security::badges::kBadgeTooltip);
}

View* caption_badge(const std::optional<std::string>& text) { return text ? caption(*text) : empty_row(); }

namespace {
// A module badge's caption and whether it carries the source's tooltip.
struct BadgeText {
  std::optional<std::string> text;
  // Stored beside the text so that one memo value settles both what is shown and how it is
  // wrapped.
  bool tooltip = false;
  // The memo compares results with this. If the selection moves to a security whose badge reads
  // the same, the values are equal and the slot keeps its child.
  friend bool operator==(const BadgeText&, const BadgeText&) = default;
};
}  // namespace

// The id is turned into a Kind straight away and only the Kind is captured, so the returned
// builder does not depend on the characters behind the string_view. For the six known ids clock
// must be non-null, because each kind dereferences it when the badge is computed.
ui::modules::ViewBuilder module_badge(std::string_view id, const state::AppState& s,
                                      std::shared_ptr<const data::Clock> clock) {
  // The kinds differ in where the age comes from: Edgar uses the overviews and fundamentals
  // periods, Page the security research entry, and Map the overview map's fetch time.
  enum class Kind { Edgar, Page, Map };
  Kind kind;
  if (id == "financials" || id == "growth_margins" || id == "valuation")
    kind = Kind::Edgar;
  else if (id == "estimates" || id == "ownership")
    kind = Kind::Page;
  else if (id == "peers")
    kind = Kind::Map;
  else
    return nullptr;
  return ui::modules::view_builder([s, clock, kind]() -> QWidget* {
    // Slot and memo are made inside the builder, so each call yields an independent badge.
    View* slot = host("module-badge");
    // What the badge says, as a value: the caches it reads are replaced whole when another
    // symbol's figures arrive, and two securities fetched together read the same age.
    const auto text = slot->scope().run([&] {
      return reactive::create_memo<BadgeText>([s, clock, kind]() -> BadgeText {
        const std::optional<std::string> symbol = selected_symbol(s);
        switch (kind) {
          case Kind::Edgar:
            return {app::security::badges::edgar_badge_text(symbol, s.loaded.overviews.get(),
                                                            s.loaded.fundamentals_periods.get(), *clock),
                    true};
          case Kind::Page:
            return {
                app::security::badges::yahoo_badge_text(app::security::badges::page_overview_fetched_at(
                                                            symbol, s.loaded.security_research.get().get()),
                                                        *clock),
                false};
          case Kind::Map:
            return {
                app::security::badges::as_of_badge_text(
                    app::security::badges::overview_map_fetched_at(symbol, s.loaded.overviews.get()), *clock),
                true};
        }
        // The three cases above all return; this only gives the lambda a value on the path behind
        // the switch.
        return {};
      });
    });
    ui::toolkit::dyn_child(slot, [text]() -> QWidget* {
      // Edgar and Map texts arrive with tooltip set and go through source_badge; Page texts get
      // the plain caption.
      const BadgeText now = text.get();
      return reactive::untrack(
          [&]() -> QWidget* { return now.tooltip ? source_badge(now.text) : caption_badge(now.text); });
    });
    return slot;
  });
}

}  // namespace badges

}  // namespace vek::app::ui::security
