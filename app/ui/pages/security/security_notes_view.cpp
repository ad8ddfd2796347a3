/*
 * Filters the user's notes down to those linked with one security and shows them as a column of
 * clickable cards, or as a placeholder when no symbol is chosen or nothing is linked.
 * `notes_panel` does the filtering once and hands the result to a closure that builds cards by
 * index over several turns, so the list it returns may still be filling. A card's texts are fixed
 * when it is built, while its styles are functions that can run again.
 */
#include "app/ui/pages/security/security_notes_view.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/security/research/card_styles.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/security/research/body_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::ui::security {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// With 100 linked notes, 8 cards are built at first and the other 92 take eight turns: seven of 12
// and a last one of 8.
constexpr size_t kCardsFirst = 8;
constexpr size_t kCardsPerTurn = 12;

// Stands in for an absent authorship or preview line, so a card has three children whatever its
// note holds.
View* zero_height_row() { return ui::toolkit::box(Axis::Row, app::theme::zero_height_style); }
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

View* note_card(const app::security::LinkedNote& linked, const reactive::Signal<state::TagColorMap>& tags,
                const std::optional<app::security::NoteAuthorship>& authorship,
                const app::security::NoteOpenSignals& open) {
  // The tag map is read untracked: building a card inside an effect does not make that effect
  // depend on the tag colours.
  const app::security::NoteCardTexts texts =
      app::security::note_card_texts(linked, tags.get_untracked(), authorship);
  View* card = ui::toolkit::box(Axis::Column, app::security::note_row_style);
  card->setObjectName(QStringLiteral("note-card"));
  card->setProperty("note_id", QString::fromStdString(linked.note.id.str()));
  View* header = ui::toolkit::box(Axis::Row, app::security::research::note_header_row_style);
  // The dot's colour is resolved against the current theme each time the style runs. The note's
  // own colour is copied in because the closure can outlive `linked`.
  header->add(ui::toolkit::box(Axis::Row, [colour = linked.note.color] {
    return app::security::research::note_dot_style(app::charts::event_pins::resolve_pin_color(
        app::charts::look_of(app::theme::current(), std::string()), colour));
  }));
  header->add(ui::toolkit::label(texts.date, [] { return app::theme::caption_secondary_noshrink_style(); }));
  header->add(ui::toolkit::label(texts.title, [] { return app::theme::caption_fill_text_style(); }));
  if (texts.via)
    header->add(ui::toolkit::label(*texts.via, [] { return app::theme::small_secondary_noshrink_style(); }));
  card->add(header);
  // The cast gives both branches one type, since `TextLabel*` and `View*` have no common type the
  // conditional could pick by itself.
  card->add(texts.authorship ? static_cast<QWidget*>(
                                   ui::toolkit::label(*texts.authorship, app::security::note_preview_style))
                             : zero_height_row());
  card->add(texts.preview ? static_cast<QWidget*>(ui::toolkit::label(
                                *texts.preview, [] { return app::theme::indented_secondary_style(); }))
                          : zero_height_row());
  card->set_on_click([open, id = linked.note.id] { return app::security::open_note(open, id); });
  return card;
}

View* notes_panel(const NotesPanelInput& input) {
  if (!input.symbol) return placeholder_label(std::string(app::security::kNoSecuritySelected));
  std::vector<app::security::LinkedNote> linked =
      app::security::notes_for_security(input.notes, core::SecurityId(*input.symbol), input.security_tags);
  if (linked.empty()) return placeholder_label(std::string(app::security::kNoLinkedNotes));
  View* list = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(2); });
  list->setObjectName(QStringLiteral("security-notes"));
  // A held security's tags can bring a hundred notes: the first cards come with
  // the page, the rest a few a turn after it.
  auto shared = std::make_shared<const std::vector<app::security::LinkedNote>>(std::move(linked));
  // The builder can run after this function has returned, so it shares ownership of the linked
  // notes and copies what it needs from `input` instead of keeping a reference.
  ui::toolkit::add_over_turns(
      list, shared->size(), kCardsFirst, kCardsPerTurn,
      [shared, tags = input.tags, authorship = input.authorship, open = input.open](size_t i) {
        const app::security::LinkedNote& l = (*shared)[i];
        // `authorship` may be an empty function, and calling an empty `std::function` throws, so
        // it is tested before each call.
        return note_card(l, tags, authorship ? authorship(l.note) : std::nullopt, open);
      });
  return list;
}

}  // namespace vek::app::ui::security
