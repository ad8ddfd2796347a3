/*
 * Builds a bar with chips for window and frequency, a peer-set selector and a button that opens
 * the module menu. The window and frequency chips read and write the same layout signal, so a
 * click lights the right chip without further wiring. The peer part works differently: its chips
 * have a fixed active state, and the whole selector is rebuilt when a memo of the peer state
 * yields a new value. Views are created in reading order, from left to right.
 */
#include "app/ui/pages/security/research_bar_view.h"

#include <QMouseEvent>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/popovers.h"
#include "app/logic/pages/security/header_stats.h"
#include "app/logic/window/peers/peer_set.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"

namespace vek::app::ui::security {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// "Layout": a primary press opens the module menu at the press in window
// coordinates; every press stops here.
class LayoutButton final : public View {
 public:
  explicit LayoutButton(app::customize::ModuleGridContext ctx) : View(Axis::Row), ctx_(std::move(ctx)) {}

 protected:
  // Accepting comes before the button test, so that a right or middle press is not passed on to
  // the parent either. The position arrives relative to this button and is mapped to the top-level
  // window for the menu.
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = mapTo(window(), event->position().toPoint());
    app::customize::show_module_menu(ctx_, std::nullopt, at.x(), at.y());
  }
  // Qt hands an ignored mouse event on to the parent, so the release is accepted to match the
  // press.
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

 private:
  // An own copy, since the menu is opened long after layout_button has returned.
  app::customize::ModuleGridContext ctx_;
};

View* layout_button(const app::customize::ModuleGridContext& ctx) {
  auto* button = new LayoutButton(ctx);
  button->setObjectName(QStringLiteral("research-layout"));
  ui::toolkit::bind(button, app::security::layout_button_style);
  button->add(ui::toolkit::label("Layout", [] { return app::theme::StyleRecord(); }));
  // The length is given explicitly, so the icon text need not end in a null character.
  auto* chevron = new ui::toolkit::SvgIcon(QByteArray(
      app::security::kChevronDownSvg.data(), static_cast<int>(app::security::kChevronDownSvg.size())));
  // Presses on the chevron go to the button beneath it, which makes the whole button one target.
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  ui::toolkit::bind(chevron, app::security::layout_chevron_style);
  button->add(chevron);
  return ui::components::hint_tooltip(button, app::security::kLayoutTip);
}

// One group of chips over a code signal: the chip of the current code active.
View* chip_group(std::span<const app::security::BarChoice> choices, reactive::Signal<uint8_t> code,
                 const char* name) {
  View* group = ui::toolkit::box(Axis::Row, app::security::bar_chip_group_style);
  group->setObjectName(QString::fromUtf8(name));
  // The code is copied into both closures, as c ends with each pass of the loop. The active test
  // compares with the signal, so if the current code matches none of the choices, no chip is lit.
  for (const app::security::BarChoice& c : choices) {
    View* chip = bar_chip(
        c.label, [code, value = c.code] { return code.get() == value; },
        [code, value = c.code] { code.set(value); });
    // Stored as a plain int, so a chip can be identified by its code and not by its label.
    chip->setProperty("chip_code", int(c.code));
    group->add(ui::components::hint_tooltip(chip, c.tooltip));
  }
  return group;
}
}  // namespace

// Offers the choice in two ways, as chips and as a select. It takes a snapshot of the state, so
// the caller has to build it again when the state changes.
ui::toolkit::View* peer_set_selector(const state::AppState& s, const app::security::PeerSetState& state) {
  View* outer = ui::toolkit::box(Axis::Row, app::security::peer_selector_style);
  outer->setObjectName(QStringLiteral("peer-set-selector"));
  View* chips = ui::toolkit::box(Axis::Row, app::security::bar_chip_group_style);
  for (const app::security::PeerChip& chip : app::security::peer_chips(state)) {
    // The active flag is captured as a value and does not follow a click by itself. The click
    // stores the choice, and the highlight moves when the selector is rebuilt from the new state.
    View* box = bar_chip(
        chip.label, [active = chip.active] { return active; },
        [sets = s.layout.peer_sets, symbol = state.symbol, choice = chip.choice] {
          app::security::choose_peer_chip(sets, symbol, choice);
        });
    box->setObjectName(QStringLiteral("peer-chip"));
    chips->add(box);
  }
  outer->add(chips);

  // The select follows the tag list on its own; its value is the current
  // choice's key. The caption fits the select's minimum width; it takes no more
  // of the bar than that.
  auto* select_slot = ui::toolkit::box(Axis::Row, [] {
    app::theme::StyleRecord st;
    st.width = app::theme::Length::px(peers::kPeerSetSelectWidth);
    return st;
  });
  reactive::Signal<std::string> key;
  // Created in the scope of the slot and not in the builder below, so the chosen key survives when
  // a new tag list replaces the select.
  select_slot->scope().run([&] { key = reactive::create_signal(peers::peer_set_key(state.choice)); });
  ui::toolkit::dyn_child(select_slot, [s, key, symbol = state.symbol]() -> QWidget* {
    // Read outside untrack, so a change of the tags runs this builder again. The select is made
    // inside it, so reading other signals there causes no rebuild.
    std::vector<app::security::TagChoice> tags = s.subject.tags.with(
        [](const std::vector<core::Tag>& list) { return app::security::tag_choices(list); });
    return reactive::untrack([&]() -> QWidget* {
      ui::components::SelectSpec spec;
      spec.options = peers::peer_set_options(tags);
      spec.value = key;
      // The text is constant: the trigger shows the caption whichever set is chosen.
      spec.trigger_text = [] { return std::string(peers::kPeerSetCaption); };
      // Both the key and the stored peer sets are passed on, because the select displays the one
      // and the rest of the app state holds the other.
      spec.on_change = [s, key, symbol](const std::string& chosen) {
        app::components::store_peer_source(key, s.layout.peer_sets, symbol, chosen);
      };
      spec.min_width = peers::kPeerSetSelectWidth;
      auto* select = ui::components::select(std::move(spec));
      select->setObjectName(QStringLiteral("peer-set-select"));
      return select;
    });
  });
  outer->add(select_slot);
  return outer;
}

ui::toolkit::View* research_bar(const state::AppState& s, const app::customize::ModuleGridContext& modules) {
  View* bar = ui::toolkit::box(Axis::Flow, app::security::research_bar_style);
  bar->setObjectName(QStringLiteral("research-bar"));
  bar->add(ui::components::hint_tooltip(ui::components::caption_label("Window"),
                                        app::security::kWindowCaptionTip));
  bar->add(chip_group(app::security::window_choices(), s.layout.security_price_range, "research-window"));
  bar->add(ui::components::vertical_divider());
  bar->add(
      chip_group(app::security::frequency_choices(), s.layout.security_statement_freq, "research-frequency"));
  bar->add(ui::components::vertical_divider());
  bar->add(ui::components::caption_label("Peers"));

  // Rebuilt only when the state differs, so an unrelated change keeps an open
  // select.
  auto* peers_slot = new View(Axis::Row);
  // Declared outside so the builder below can capture it, and created inside the slot's scope so
  // it belongs to the slot.
  reactive::Memo<std::optional<app::security::PeerSetState>> peer_state;
  peers_slot->scope().run([&] {
    peer_state = reactive::create_memo<std::optional<app::security::PeerSetState>>(
        [s] { return app::security::peer_set_state(s); });
  });
  ui::toolkit::dyn_child(peers_slot, [s, peer_state]() -> QWidget* {
    const std::optional<app::security::PeerSetState> state = peer_state.get();
    // Without a peer state the slot stays empty, while the "Peers" caption before it remains.
    if (!state) return nullptr;
    return reactive::untrack([&] { return static_cast<QWidget*>(peer_set_selector(s, *state)); });
  });
  // The tooltip is attached to the slot, which stays in place when the selector inside it is
  // replaced.
  bar->add(ui::components::hint_tooltip(peers_slot, app::security::kPeersTip));
  // Separates the choices from the Layout button, which comes last.
  bar->add(ui::toolkit::box(Axis::Row, app::security::bar_spacer_style));
  bar->add(layout_button(modules));
  return bar;
}

}  // namespace vek::app::ui::security
