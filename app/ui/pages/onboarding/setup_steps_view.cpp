// The two setup steps: bring in your portfolio, and make it yours.

#include <QByteArray>
#include <QPointer>
#include <QScrollArea>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/status/connect_progress.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/onboarding/personalize.h"
#include "app/logic/pages/onboarding/sources.h"
#include "app/logic/window/frame/window_publish.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_focus.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/pages/onboarding/icons.h"
#include "app/ui/pages/onboarding/overlay_view.h"
#include "app/ui/window/frame/wrapped_label.h"
#include "data/themes/load.h"

namespace vek::app::ui::onboarding {

namespace {
using app::components::EventFlow;
using app::theme::Length;
using app::theme::StyleRecord;
using logic::SourceKind;

// Width is set after the extra style has run, so a width in that style is overwritten with 100
// percent while its other fields stay. An empty function gives a plain full-width column.
toolkit::View* full_column(std::function<StyleRecord()> extra = {}) {
  return toolkit::box(toolkit::Axis::Column, [extra] {
    StyleRecord s = extra ? extra() : StyleRecord{};
    s.width = Length::percent(100);
    return s;
  });
}

// Each kind returns from its own case, so the return after the switch serves only a value outside
// the four enumerators.
std::string_view icon_of(SourceKind kind) {
  switch (kind) {
    case SourceKind::Brokerage: return icons::kRefresh;
    case SourceKind::Statement: return icons::kDownload;
    case SourceKind::Manual: return icons::kBriefcaseFilled;
    case SourceKind::Demo: return icons::kCharts;
  }
  return icons::kCharts;
}

// What is captured decides whether a badge can change. The brokerage badge reads its linking
// signal and the demo badge its loaded and loading signals on every run, so bind_text in
// source_card can refresh them. The configured flag is handed on as it was when the card was
// built.
std::function<std::string()> badge_of(const logic::OnboardingContext& c, SourceKind kind) {
  switch (kind) {
    case SourceKind::Brokerage:
      return [configured = c.brokerage_configured, linking = c.brokerage_linking] {
        return logic::brokerage_badge_text(configured, linking.get());
      };
    case SourceKind::Demo:
      return [loaded = c.demo_loaded, loading = c.demo_loading] {
        return logic::demo_badge_text(loaded.get(), loading.get());
      };
    // Statement and Manual land here. The enabled flag is worked out once, when the lambda is
    // made, so these badges keep their text for the life of the card.
    default: return [enabled = logic::source_enabled(c, kind)] { return logic::plain_badge_text(enabled); };
  }
}

// A row lays its texts out at their hinted heights: a wrapped line hints the height it takes
// at the width the card leaves it.
QWidget* wrapped(const std::string& text) {
  // The 300 px cap is bound as a style, so a long body or note breaks into lines instead of
  // widening the card.
  auto* label = new frame::WrappedLabel(toolkit::text_of(text));
  toolkit::bind(label, [] {
    StyleRecord s = logic::source_body_style();
    s.max_width = Length::px(300);
    return s;
  });
  return label;
}

// The enabled flag is read once and copied into the icon, title, badge and card styles and into
// the click handler. They therefore agree with each other, and a later change of the flag shows
// only on a card that is built anew.
QWidget* source_card(const logic::OnboardingContext& c, const logic::SourceCardTexts& texts) {
  const bool enabled = logic::source_enabled(c, texts.kind);
  auto* card = toolkit::box(toolkit::Axis::Row, [enabled] { return logic::source_card_style(enabled); });
  // The number in the name is the enumerator's value, shared with the badge below: a kind of value
  // 2 gives "onboarding-source-2" and "onboarding-badge-2". Reordering SourceKind renames both.
  card->setObjectName(QStringLiteral("onboarding-source-%1").arg(static_cast<int>(texts.kind)));
  auto* tile = toolkit::box(toolkit::Axis::Row, logic::source_icon_tile_style);
  const std::string_view svg = icon_of(texts.kind);
  // The length is passed along because a string_view need not end in a null character. QByteArray
  // makes its own copy of the bytes.
  auto* icon = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  toolkit::bind(icon, [enabled] { return app::theme::source_card_icon_style(enabled); });
  tile->add(icon);
  card->add(tile);
  auto* text = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    // The text column takes the width that the icon tile and the badge leave free, and the zero
    // minimum lets it get narrower than its texts would ask for.
    s.flex_grow = 1;
    s.min_width = Length::px(0);
    return s;
  });
  text->add(toolkit::label(texts.title, [enabled] { return logic::source_title_style(enabled); }));
  text->add(wrapped(texts.body));
  if (!texts.note.empty()) text->add(wrapped(texts.note));
  card->add(text);
  auto* badge = toolkit::label("", [enabled] { return logic::source_badge_style(enabled); });
  badge->setObjectName(QStringLiteral("onboarding-badge-%1").arg(static_cast<int>(texts.kind)));
  toolkit::bind_text(badge, badge_of(c, texts.kind));
  card->add(badge);
  // Disabled cards get the handler too: source_click receives the flag and Stop is returned either
  // way. The context is captured by copy because the click comes long after the caller's reference
  // has ended.
  card->set_on_click([c, kind = texts.kind, enabled] {
    logic::source_click(c, kind, enabled);
    return EventFlow::Stop;
  });
  return card;
}
}  // namespace

QWidget* sources_step(const logic::OnboardingContext& c) {
  auto* col = full_column();
  col->add(eyebrow(logic::kSourcesEyebrow));
  col->add(toolkit::label(logic::kSourcesTitle, within(c, 520, logic::title_style)));
  col->add(toolkit::label(logic::kSourcesBody, within(c, 520, logic::body_style)));
  auto* cards = full_column([] {
    StyleRecord s;
    s.row_gap = 8;
    s.column_gap = 8;
    s.margin.top = 18;
    return s;
  });
  // Stays null when source_cards lists no Manual card, and the focus rule at the end of the step
  // is then skipped.
  QWidget* by_hand = nullptr;
  for (const logic::SourceCardTexts& t : logic::source_cards(c.brokerage_configured)) {
    QWidget* card = source_card(c, t);
    if (t.kind == SourceKind::Manual) by_hand = card;
    cards->add(card);
  }
  col->add(cards);
  // Shared by the style and the text of the status line, each of which calls it for itself, so
  // both follow the same signals. A missing progress text becomes an empty string, and any nonzero
  // account count becomes true. The network signal is checked for being alive before it is read;
  // once it is gone, the line counts as not offline.
  auto label = [c] {
    return app::status::connect_progress_label(
        c.connect_error.get(), c.brokerage_linking.get(), c.connect_progress.get().value_or(std::string()),
        c.connect_notice.get(), c.accounts_added.get() != 0, c.demo_loading.get(), c.demo_loaded.get(),
        c.network_state.is_alive() && c.network_state.get() == window::kNetworkOffline);
  };
  auto* status = toolkit::label("", [label] {
    const auto l = label();
    // No label at all counts as no error, so the idle line gets the ordinary style.
    return logic::status_line_style(l && l->error);
  });
  status->setObjectName(QStringLiteral("onboarding-status-line"));
  // A space holds the line's height while there is nothing to say.
  toolkit::bind_text(status, [label] {
    const auto l = label();
    return l ? l->text : std::string(" ");
  });
  col->add(status);
  toolkit::View* foot = footer(c, logic::OnboardingPage::Connect, "Continue", nullptr);
  col->add(foot);
  // An account made by hand is the step done: the keys go on at Continue, not back on the
  // card that opened the form.
  if (by_hand) {
    // The button is looked up by object name inside the footer, so that name has to match the one
    // the footer gives it. QPointer turns null if the button is destroyed before the focus comes
    // back.
    QPointer<QWidget> next = foot->findChild<QWidget*>(QStringLiteral("onboarding-primary"));
    // The count is read when the function is called, not when the step is built. With 0 accounts,
    // or a count that can't be read, it returns null; with 1 or more it returns the Continue
    // button.
    toolkit::focus_back_to(by_hand, [next, added = c.accounts_added]() -> QWidget* {
      return added.try_get().value_or(0) > 0 ? next.data() : nullptr;
    });
  }
  return card_frame(c.overlay_size, col, 520);
}

toolkit::View* keymap_choice_card(reactive::Signal<core::config::LayeredConfig> config,
                                  std::string_view title, std::string_view description, bool vim,
                                  window::ConfigWriteTarget target) {
  auto* tile = toolkit::box(toolkit::Axis::Column, [config, vim] {
    // A tile is lit when the configured mode equals its own flag. With vim off, the Default tile
    // compares false with false and lights up, while the Vim tile compares false with true and
    // does not.
    return logic::keymap_tile_style(config.with([](const auto& l) { return logic::vim_selected(l); }) == vim);
  });
  tile->setObjectName(vim ? QStringLiteral("onboarding-keymap-vim")
                          : QStringLiteral("onboarding-keymap-default"));
  tile->add(toolkit::label(std::string(title), app::theme::body_emphasis_primary_style));
  tile->add(toolkit::label(std::string(description), logic::keymap_subtitle_style));
  // The write target is moved into the handler, which owns it from here on and passes it to
  // choose_keymap on every click.
  tile->set_on_click([config, vim, target = std::move(target)] {
    logic::choose_keymap(config, vim, target);
    return app::components::EventFlow::Stop;
  });
  return tile;
}

// Theme and keymap clicks act at once, through current_theme and choose_keymap; neither waits for
// the button in the footer.
QWidget* personalize_step(const logic::OnboardingContext& c) {
  auto* col = full_column();
  col->add(eyebrow(logic::kPersonalizeEyebrow));
  col->add(toolkit::label(logic::kPersonalizeTitle, within(c, 520, logic::title_style)));
  col->add(toolkit::label(logic::kPersonalizeBody, within(c, 520, logic::body_style)));

  auto* inner = full_column();
  inner->add(toolkit::label("Theme", app::theme::body_emphasis_primary_style));
  auto* tiles = toolkit::box(toolkit::Axis::Flow,
                             [] { return app::theme::tour_row_style(app::theme::TourRow::Tiles); });
  tiles->setObjectName(QStringLiteral("onboarding-theme-tiles"));
  for (const core::theme::Theme& theme : data::themes::load_all()) {
    // A tile is matched to the current theme by name alone, so two themes of the same name could
    // not be told apart. Both closures hold copies, since the loop's reference ends with the loop.
    auto* tile = toolkit::label(theme.name, [current = c.current_theme, name = theme.name] {
      return app::components::choice_pill_style(
          name, current.with([](const core::theme::Theme& t) { return t.name; }));
    });
    tile->set_on_click([current = c.current_theme, theme] {
      current.set(theme);
      return EventFlow::Stop;
    });
    tiles->add(tile);
  }
  inner->add(tiles);
  inner->add(toolkit::label("Keyboard", logic::keyboard_label_style));
  auto* keys = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.column_gap = 10;
    s.row_gap = 10;
    s.margin.top = 10;
    return s;
  });
  // The flag is both the value a tile writes when clicked and the one it is compared with. One
  // entry has it false and the other true, so one tile of the pair is lit at any time.
  struct Choice {
    const char* title;
    const char* subtitle;
    bool vim;
  };
  for (const Choice& k : {Choice{"Default", "Standard shortcuts", false},
                          Choice{"Vim mode", "j/k navigation (experimental)", true}})
    keys->add(keymap_choice_card(c.app_config, k.title, k.subtitle, k.vim, c.config_target));
  inner->add(keys);
  // Only the theme and keyboard choices sit inside the 300 px limit and scroll beyond it. The
  // headings and the footer are added to the outer column and stay in view.
  auto* scroll = full_column([] {
    StyleRecord s;
    s.max_height = Length::px(300);
    s.margin.top = 12;
    return s;
  });
  scroll->setObjectName(QStringLiteral("onboarding-personalize-scroll"));
  QScrollArea* area = toolkit::fitting_scroll_area(inner);
  toolkit::theme_scroll_bars(area);
  scroll->add(area);
  col->add(scroll);
  col->add(footer(c, logic::OnboardingPage::Personalize, "Start the tour", nullptr));
  return card_frame(c.overlay_size, col, 520);
}

}  // namespace vek::app::ui::onboarding
