/*
 * Builds chips for the links in a list, a row of suggestions for links still outside it, and the
 * button that attaches a file. A click on "×" or on a suggestion changes only the shared list
 * signal and touches no widget. Both rows read that signal through keyed lists, so a link added
 * from a suggestion leaves the suggestion row and appears in the chip row of the same list.
 */
#include "app/ui/pages/notes/link_chips_view.h"

#include <string>
#include <utility>

#include "app/logic/kit/notes/link_labels.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/window/notes/name_table.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::notes {

namespace logic = app::notes;
using toolkit::EventFlow;

toolkit::View* link_chip(const core::NoteLinkTarget& link, app::notes::LinkList links, TagList tags,
                         AccountList accounts, LinkChipLook look) {
  // Where the tags can't be read, an empty list stands in, so the chip is built all the same.
  const std::vector<core::Tag> tag_list = tags.try_get().value_or(std::vector<core::Tag>());
  const std::string text = logic::link_label(link, tag_list, logic::name_table(accounts));
  auto* chip = toolkit::box(toolkit::Axis::Row, [look] { return logic::link_chip_style(look); });
  chip->setObjectName(QStringLiteral("link-chip"));
  chip->add(toolkit::label(text, [look] { return logic::link_chip_label_style(look); }));
  auto* remove = toolkit::label("\u00d7", [look] { return logic::link_chip_remove_style(look); });
  // The handler keeps its own list handle and link, since it runs long after the parameters are
  // gone.
  remove->set_on_click([links = std::move(links), link] {
    logic::remove_link(links, link);
    return EventFlow::Stop;
  });
  chip->add(remove);
  return chip;
}

toolkit::View* link_chips(app::notes::LinkList links, TagList tags, AccountList accounts, LinkChipLook look) {
  auto* row = toolkit::box(toolkit::Axis::Flow, [look] { return logic::link_chip_row_style(look); });
  toolkit::keyed_list<core::NoteLinkTarget, std::string>(
      row, [links] { return links.try_get().value_or(std::vector<core::NoteLinkTarget>()); },
      [](const core::NoteLinkTarget& link) { return logic::link_key(link); },
      [links, tags, accounts, look](const core::NoteLinkTarget& link) -> QWidget* {
        return link_chip(link, links, tags, accounts, look);
      });
  return row;
}

toolkit::View* link_suggestion_chip(const app::notes::LinkSuggestion& suggestion,
                                    app::notes::LinkList links) {
  auto* chip = toolkit::label(suggestion.label, logic::suggestion_chip_style);
  chip->setObjectName(QStringLiteral("link-suggestion"));
  chip->set_on_click([links = std::move(links), link = suggestion.target] {
    logic::add_link(links, link);
    return EventFlow::Stop;
  });
  return chip;
}

toolkit::View* link_suggestion_chips(app::notes::LinkList links,
                                     std::vector<app::notes::LinkSuggestion> suggestions) {
  auto* row =
      toolkit::box(toolkit::Axis::Flow, [] { return logic::link_chip_row_style(LinkChipLook::Plain); });
  // The whole set stays in the closure and is filtered against the list again as it changes:
  // suggestions A, B and C with B linked show A and C, and B returns once its link is removed.
  toolkit::keyed_list<logic::LinkSuggestion, std::string>(
      row,
      [links, suggestions = std::move(suggestions)] { return logic::unlinked_choices(suggestions, links); },
      [](const logic::LinkSuggestion& s) { return logic::link_key(s.target); },
      [links](const logic::LinkSuggestion& s) -> QWidget* { return link_suggestion_chip(s, links); });
  return row;
}

toolkit::View* add_file_button(app::notes::AttachmentEdit edit,
                               std::shared_ptr<app::platform::FileChooser> chooser,
                               app::notes::VaultDir vault) {
  auto* button = toolkit::label("+ File", logic::add_file_button_style);
  button->setObjectName(QStringLiteral("add-file"));
  // The handler shares ownership of the chooser, which therefore lives as long as the button can
  // be clicked; without one the click does nothing but stop here.
  button->set_on_click([edit = std::move(edit), chooser = std::move(chooser), vault = std::move(vault)] {
    if (chooser) logic::attach_file(edit, *chooser, vault);
    return EventFlow::Stop;
  });
  return button;
}

}  // namespace vek::app::ui::notes
