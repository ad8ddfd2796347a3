/*
 * Builds the full properties panel as a column of rows and wires it to the caller's signals:
 * clicks write them, while style functions and dynamic children read them and follow the change.
 * The link picker needs more than that, because its popover has a shown state apart from the
 * button's flag: one signal holds what is wanted, another what is shown, and an effect brings the
 * two together. Reactive reads go through try_get with a fallback, so a signal that cannot be read
 * counts as off or unset.
 */
#include "app/ui/pages/notes/editor/properties_panel_view.h"

#include <QPointer>
#include <utility>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/notes/editor/editor_styles.h"
#include "app/logic/pages/notes/editor/properties.h"
#include "app/ui/kit/components/anchored_popover.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/notes/editor/anchor_watch.h"
#include "app/ui/pages/notes/editor/property_rows_view.h"

namespace vek::app::ui::notes {

namespace logic = app::notes;
using toolkit::EventFlow;

namespace {
toolkit::View* date_value(const PropertiesPanelArgs& a) {
  auto* row = toolkit::box(toolkit::Axis::Flow, logic::date_value_style);
  auto* start = toolkit::box(toolkit::Axis::Row, logic::date_box_style);
  start->add(date_field(a.date_text, a.on_date_escape));
  row->add(start);

  // Rebuilt in a scope of its own each time the range flips.
  auto* end_group = toolkit::box(toolkit::Axis::Row, [] {
    app::theme::StyleRecord s;
    s.flex_shrink = 0;
    return s;
  });
  // The flag is the one tracked read, and an empty view stands in while it is off. The arguments
  // are captured by value because this function runs again after date_value has returned.
  toolkit::dyn_child(end_group, [a]() -> QWidget* {
    if (!a.has_end_date.try_get().value_or(false)) return new toolkit::View;
    // Building the field untracked keeps the signals it reads, such as the end date text, from
    // becoming dependencies here. Otherwise a keystroke could rebuild the very input being typed
    // in and lose its caret.
    return reactive::untrack([&] {
      auto* group = toolkit::box(toolkit::Axis::Row, logic::end_date_group_style);
      group->add(toolkit::label("\u2192", logic::range_arrow_style));
      auto* end = toolkit::box(toolkit::Axis::Row, logic::date_box_style);
      end->add(date_field(a.end_date_text, a.on_date_escape));
      group->add(end);
      return group;
    });
  });
  row->add(end_group);

  auto* range = toolkit::label(
      "range", [flag = a.has_end_date] { return logic::range_toggle_style(flag.try_get().value_or(false)); });
  range->setObjectName(QStringLiteral("note-range-toggle"));
  range->set_on_click([flag = a.has_end_date] {
    app::components::toggle_flag(flag);  // the end date text stays for the next time
    return EventFlow::Stop;
  });
  row->add(range);
  return row;
}

// "+ Link": flips the wanted flag; one overlay follows the flag, the button's moves and its
// removal.
toolkit::View* link_button(const PropertiesPanelArgs& a, toolkit::View* scope_owner) {
  const reactive::Signal<bool> wanted = a.link_picker_open;
  auto* button = toolkit::box(
      toolkit::Axis::Row, [wanted] { return logic::link_button_style(wanted.try_get().value_or(false)); });
  button->setObjectName(QStringLiteral("note-add-link"));
  button->add(toolkit::label("+ Link", logic::link_button_label_style));
  button->add(toolkit::label(logic::add_link_hint(), app::theme::small_secondary_text_style));
  button->set_on_click([wanted] {
    app::components::toggle_flag(wanted);
    return EventFlow::Stop;
  });

  // The track's signals are created in the panel's scope, the same one that holds the effect
  // reading them below, so both live and end together.
  app::components::AnchorTrack track;
  scope_owner->scope().run([&] {
    track = {reactive::create_signal(app::components::PopoverPoint{}),
             reactive::create_signal(app::components::PopoverSize{}),
             reactive::create_signal(std::optional<uint64_t>())};
  });
  QPointer<toolkit::View> guard(button);
  // Shared by the two watch callbacks and the effect, so every opening passes the same checks: the
  // button still exists, it is visible, and nothing is shown yet. The last check matters because
  // the final call is a toggle, which must not be reached with the picker already open.
  auto open = std::make_shared<std::function<void()>>();
  *open = [guard, track, wanted, sources = a.link_picker_context, links = a.links] {
    if (!guard || !guard->isVisible() || track.open.get_untracked()) return;
    ui::components::AnchoredPopoverSpec spec;
    spec.width = logic::kLinkPickerCardWidth;
    spec.content = open_link_picker_panel(sources, links);
    // A close has to clear the flag as well; left set, the effect would find a picker that is
    // wanted but not shown.
    spec.on_close = [wanted] { wanted.try_set(false); };
    ui::components::toggle_anchored_popover(guard, track.open, std::move(spec));
  };
  // The first callback tries to open whatever the flag says, the second only while the picker is
  // still wanted.
  auto* watch = new AnchorWatch(
      button, track, [open] { (*open)(); },
      [open, wanted] {
        if (wanted.try_get().value_or(false)) (*open)();
      });
  QPointer<AnchorWatch> watch_guard(watch);
  scope_owner->scope().run([&] {
    // Runs again when either the wish or the shown state changes. A click on the closed button
    // gives want true and shown false; once the popover is up, both are true. The action is
    // untracked, so signals read while the picker is being built do not retrigger the effect.
    reactive::create_effect([wanted, track, open, watch_guard] {
      const bool want = wanted.try_get().value_or(false);
      const bool shown = track.open.try_get().value_or(std::nullopt).has_value();
      reactive::untrack([&] {
        switch (logic::link_popover_step(want, shown)) {
          case logic::PopoverStep::Open: (*open)(); break;
          case logic::PopoverStep::Close:
            if (watch_guard) watch_guard->close_shown();
            break;
          case logic::PopoverStep::Keep: break;
        }
      });
    });
    // Closes a picker still on screen when the panel's scope ends; the guarded pointer covers a
    // watch that was destroyed first.
    reactive::on_cleanup([watch_guard] {
      if (watch_guard) watch_guard->close_shown();
    });
  });
  return button;
}

toolkit::View* links_value(const PropertiesPanelArgs& a, toolkit::View* scope_owner) {
  auto* row = toolkit::box(toolkit::Axis::Flow, logic::chip_value_style);
  row->add(link_chips(a.links, a.tags, a.accounts));
  row->add(link_suggestion_chips(a.links, a.suggestions));
  row->add(link_button(a, scope_owner));
  return row;
}

// The opener label comes from the caller because the web-address line needs the same view to hand
// the focus back to.
toolkit::View* attachments_value(const PropertiesPanelArgs& a, toolkit::View* url) {
  auto* row = toolkit::box(toolkit::Axis::Flow, logic::chip_value_style);
  row->add(attachment_chips(a.attachments, a.open_attachment));
  row->add(url);
  row->add(add_file_button(
      logic::AttachmentEdit{a.note_id, a.attachments, a.attachment_error, a.url_text, a.url_entry_open},
      a.file_chooser, a.vault));
  return row;
}
}  // namespace

// The colour is an optional index, so 0 is a real choice and differs from none. With 3 stored,
// swatch 3 is ringed and the others are not; with nothing stored, the comparison fails for every
// index and the automatic swatch is ringed instead.
toolkit::View* colour_swatches(reactive::Signal<std::optional<uint8_t>> color) {
  auto* value = toolkit::box(toolkit::Axis::Row, logic::colour_value_style);
  auto* swatches = toolkit::box(toolkit::Axis::Flow, logic::swatch_row_style);
  for (uint8_t i = 0; i < core::TagColor::kCount; ++i) {
    auto* swatch = toolkit::box(toolkit::Axis::Row, [color, i] {
      return logic::swatch_style(i, color.try_get().value_or(std::nullopt) == i);
    });
    swatch->setObjectName(QStringLiteral("note-swatch-%1").arg(i));
    swatch->set_on_click([color, i] {
      logic::set_note_color(color, i);
      return EventFlow::Stop;
    });
    swatches->add(swatch);
  }
  auto* automatic = toolkit::box(toolkit::Axis::Row, [color] {
    return logic::auto_swatch_style(!color.try_get().value_or(std::nullopt).has_value());
  });
  automatic->setObjectName(QStringLiteral("note-swatch-auto"));
  automatic->set_on_click([color] {
    logic::clear_note_color(color);
    return EventFlow::Stop;
  });
  swatches->add(automatic);
  value->add(swatches);
  value->add(toolkit::label("Auto follows the first link", app::theme::small_secondary_text_style));
  return value;
}

toolkit::View* properties_panel(PropertiesPanelArgs args) {
  auto* root = toolkit::box(toolkit::Axis::Column, logic::properties_panel_style);
  root->setObjectName(QStringLiteral("note-properties-panel"));
  root->add(property_row(app::components::calendar_icon_svg(), "Date", date_value(args)));
  root->add(property_row(logic::links_icon_svg(), "Links", links_value(args, root)));
  // Created before both rows that use it: the attachments row displays it, and the entry line
  // below keeps it as the target for returning focus.
  toolkit::View* url = url_opener(args.url_entry_open, app::notes::add_file_button_style);
  root->add(property_row(logic::attachments_icon_svg(), "Attachments", attachments_value(args, url)));
  // The address line is built once and stays in the tree; the flag changes its style alone, so the
  // input is not recreated on each opening.
  auto* url_line = toolkit::box(toolkit::Axis::Row, [open = args.url_entry_open] {
    return logic::url_line_style(open.try_get().value_or(false));
  });
  url_line->add(url_entry_row(
      UrlEntry{args.url_text, args.url_entry_open, args.attachments, args.attachment_error, url}));
  root->add(url_line);
  root->add(property_row(logic::color_icon_svg(), "Color", colour_swatches(args.color)));
  return root;
}

}  // namespace vek::app::ui::notes
