/*
 * Builds small display pieces whose looks are passed as style functions instead of fixed values.
 * The tag host replaces its chips when a signal it reads changes; the other pieces are built once
 * and at most restyled. Click callbacks are moved into the widgets' handlers, so they live on
 * after the building call returns.
 */
#include "app/ui/window/security/shared_views_view.h"

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/security/filing_links.h"
#include "app/logic/kit/security/shared_views.h"
#include "app/logic/kit/security/shared_widgets.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/ui/kit/tags/tag_chips_view.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::security {

ui::toolkit::View* security_tags(std::string security_id, reactive::Signal<state::SymbolTagMap> symbol_tags,
                                 reactive::Signal<state::TagColorMap> tag_colors, TagClick on_click,
                                 std::optional<size_t> at_most) {
  // A flow, so the chips inside take the width the host is given and wrap
  // within it.
  auto* host = new ui::toolkit::View(ui::toolkit::Axis::Flow);
  host->setObjectName(QStringLiteral("security-tags"));
  // One shared handler serves each rebuild and both chip layouts, so the callback is moved in
  // once. It turns the chip's plain id back into a TagId and ignores the second string; an empty
  // callback leaves the click without effect.
  auto click = std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
      [on_click = std::move(on_click)](const std::string& id, const std::string&) {
        if (on_click) on_click(core::TagId(id));
      });
  ui::toolkit::dyn_child(
      host, [id = core::SecurityId(std::move(security_id)), symbol_tags, tag_colors, click, at_most] {
        std::vector<app::tags::TagChip> chips;
        // Both signals are read here, ahead of the untrack, and that is what makes a change in
        // either rebuild the chips.
        for (window::ResolvedTag& t : window::tags_of_symbol(id, symbol_tags.get(), tag_colors.get()))
          chips.push_back({std::move(t.id), std::move(t.name), t.color});
        return reactive::untrack([&] {
          // Tests whether a limit was given, not its size, so a limit of 0 still takes the
          // one-line form. With a limit of 3, five tags give three chips and "+2". The casts give
          // both returns one type, which the lambda's deduced return type requires.
          if (at_most) return static_cast<QWidget*>(tags::tag_chip_line(std::move(chips), click, *at_most));
          return static_cast<QWidget*>(tags::tag_chips(std::move(chips), click, tags::TagChipsLine::Wrap));
        });
      });
  return host;
}

ui::toolkit::TextLabel* sector_chip(const std::string& sector) {
  // The style function captures its own copy of the sector, since it can run after the caller's
  // string is gone, and asks for the current theme on each run.
  auto* chip = ui::toolkit::label(
      sector, [sector] { return app::security::sector_chip_style(app::theme::current(), sector); });
  chip->setObjectName(QStringLiteral("sector-chip"));
  chip->set_max_lines(1);
  return chip;
}

ui::toolkit::View* website_link(std::string website, std::shared_ptr<app::platform::Opener> opener) {
  ui::toolkit::View* pill = ui::toolkit::box(ui::toolkit::Axis::Row, app::security::website_link_style);
  pill->setObjectName(QStringLiteral("website-link"));
  pill->add(ui::toolkit::label("Visit website", app::security::website_link_text_style));
  pill->add(ui::toolkit::label("\u2197", app::theme::small_accent_style));
  // The handler shares ownership of the opener, which therefore stays alive as long as the pill
  // can be clicked.
  pill->set_on_click([website = std::move(website), opener = std::move(opener)] {
    app::security::open_website(opener, website);
    return app::components::EventFlow::Stop;
  });
  return pill;
}

ui::toolkit::TextLabel* placeholder_label(const std::string& message) {
  auto* l = ui::toolkit::label(message, app::theme::caption_secondary_padded_style);
  l->setObjectName(QStringLiteral("placeholder"));
  return l;
}

ui::toolkit::View* empty_row() {
  return ui::toolkit::box(ui::toolkit::Axis::Row, [] { return app::theme::StyleRecord{}; });
}

ui::toolkit::View* bar_chip(std::string_view label, std::function<bool()> active,
                            std::function<void()> choose) {
  auto* chip = new ui::toolkit::View(ui::toolkit::Axis::Row);
  chip->add(ui::toolkit::label(label, [] { return app::theme::StyleRecord(); }));
  // Calling active() inside the binding lets the signals it reads restyle the chip without
  // rebuilding it. Both callbacks are called unchecked, so neither may be empty.
  ui::toolkit::bind(chip, [active = std::move(active)] {
    return app::components::chip_style(app::theme::StyleRecord(), active());
  });
  // The click does not change the look itself: the chip turns active only when choose() alters
  // something that active() reads.
  chip->set_on_click([choose = std::move(choose)] {
    choose();
    return app::components::EventFlow::Stop;
  });
  return chip;
}

}  // namespace vek::app::ui::security
