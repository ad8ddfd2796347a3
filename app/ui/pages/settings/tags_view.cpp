/*
 * Builds the settings page on which tags are created, renamed, recoloured, pinned, deleted and
 * merged. One page state is made in the section's own reactive scope and copied into the rows, the
 * palette and the merge dialog, and those copies share the same signals. The tag list, the member
 * counts and the two row targets are joined into keyed records, and each record becomes one row. A
 * click changes the page state or goes out through the handles passed in with the inputs, and what
 * reads the changed signal is then built again.
 */
#include "app/ui/pages/settings/tags_view.h"

#include <QEvent>
#include <QLineEdit>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/live_sync.h"
#include "app/ui/kit/components/refusal_line.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/window/customize/helpers_view.h"
#include "app/ui/window/frame/dialog_host.h"
#include "app/ui/window/frame/wrapped_label.h"
#include "core/tag_colors.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

// A text label acts as the button: its style is a function of `negative`, and its click ends with
// Stop so that the widgets around it do not handle the same click.
toolkit::TextLabel* tag_button(std::string_view text, const QString& name, bool negative,
                               std::function<void()> run) {
  auto* b = toolkit::label(text, [negative] { return logic::danger_button_style(negative); });
  b->setObjectName(name);
  b->set_on_click([run = std::move(run)] {
    run();
    return toolkit::EventFlow::Stop;
  });
  return b;
}

// The rename field commits when its editor loses the keyboard focus.
class BlurCommit final : public QObject {
 public:
  // The editor is this object's parent, so the filter is deleted with the field and whoever
  // creates it need not keep the pointer.
  BlurCommit(QWidget* editor, std::function<void()> commit) : QObject(editor), commit_(std::move(commit)) {
    editor->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The commit runs before the editor sees the event, and the base class's result lets the
    // editor go on to handle its own focus loss.
    if (event->type() == QEvent::FocusOut) commit_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> commit_;
};

// With `what` as "row" and an id of "t1" the name is "settings-tag-row-t1", so each tag's row can
// be found by its id.
QString tag_object_name(std::string_view what, const core::TagId& id) {
  return QStringLiteral("settings-tag-") + toolkit::text_of(what) + QStringLiteral("-") +
         toolkit::text_of(id.str());
}

// One swatch for each colour in the core list, then the chip that gives up a chosen colour. The
// swatches come from that list, so a colour added there shows up here with no change to this
// function.
toolkit::View* palette(const core::Tag& tag, const TagsInputs& in, const TagsPageState& page) {
  auto* line = toolkit::box(toolkit::Axis::Row, logic::tag_palette_style);
  line->setObjectName(QStringLiteral("settings-tag-palette"));
  auto* swatches = toolkit::box(toolkit::Axis::Row, logic::tag_swatches_style);
  for (const core::TagColor color : core::TagColor::all()) {
    auto* swatch = new toolkit::View;
    swatch->setObjectName(QStringLiteral("settings-tag-swatch-") + toolkit::text_of(color.key()));
    toolkit::bind(swatch, [color] { return logic::tag_color_swatch_style(color); });
    // The handler outlives this call, while `tag` and `in` are references, so it copies the id,
    // the colour and the edit callback it needs.
    swatch->set_on_click([page, id = tag.id, color, edit = in.edit] {
      logic::pick_tag_color(page, id, color, edit);
      return toolkit::EventFlow::Stop;
    });
    swatches->add(swatch);
  }
  line->add(swatches);
  auto* automatic = toolkit::label(logic::kAutoChip, logic::small_chip_button_style);
  automatic->setObjectName(QStringLiteral("settings-tag-auto-color"));
  automatic->set_on_click([page, id = tag.id, edit = in.edit] {
    // A swatch passes its own colour; this chip passes no colour at all, through the same
    // function.
    logic::pick_tag_color(page, id, std::nullopt, edit);
    return toolkit::EventFlow::Stop;
  });
  line->add(automatic);
  line->add(toolkit::grow_spacer());
  return line;
}

StyleRecord full_width_style() {
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  // A minimum of zero lets the column become narrower than its contents instead of forcing the
  // page wider.
  s.min_width = app::theme::Length::px(0);
  return s;
}

// A row and what it shows; the key changes with any of it, so a kept row is still right.
struct ShownTag {
  core::Tag tag;
  size_t members = 0;
  bool renaming = false;
  bool palette_open = false;
  std::string key;
};

// Called as the list's source, this reads four signals with tracking, so a change in one of them
// makes all the records again; rows are then replaced only where a key differs.
std::vector<ShownTag> shown_tags(const TagsInputs& in, const TagsPageState& page) {
  const std::vector<core::Tag> tags = in.tags.get();
  const app::state::TagMemberMap members = in.members.get();
  const std::optional<core::TagId> renaming = page.rename_target.get();
  const std::optional<core::TagId> palette = page.palette_target.get();
  std::vector<ShownTag> out;
  out.reserve(tags.size());
  for (const core::Tag& tag : tags) {
    // An unset target equals no tag's id, so with nothing being renamed and no palette open both
    // flags are false for every tag.
    ShownTag t{tag, logic::member_count(members, tag.id), renaming == tag.id, palette == tag.id, {}};
    // A pinned tag "t1" named "Tech" whose colour key is "blue", with its palette open and 12
    // members, gets "t1\nTech\nblue\nP-O12". The three flags take one character each, so the count
    // after them cannot be misread. Something new shown in a row must be added here too, or a kept
    // row would go on showing the old value.
    t.key = tag.id.str() + '\n' + tag.name + '\n' + std::string(core::shown_tag_color(tag).key()) +
            (tag.pinned ? "\nP" : "\n-") + (t.renaming ? "R" : "-") + (t.palette_open ? "O" : "-") +
            std::to_string(t.members);
    out.push_back(std::move(t));
  }
  return out;
}
}  // namespace

toolkit::View* tags_section(const SettingsContext& ctx) { return tags_section(ctx.tags); }

toolkit::View* tags_section(const TagsInputs& in) {
  namespace logic = app::settings;
  auto* page = toolkit::box(toolkit::Axis::Column, logic::tags_page_style);
  page->setObjectName(QStringLiteral("settings-tags"));
  // What is created inside `run` belongs to the page's scope and ends with the page. Handlers can
  // still be called around that time, which is why they ask `is_alive` before they read a signal.
  page->scope().run([&] {
    const TagsPageState state = logic::create_tags_page_state();
    auto* heading = new toolkit::View(toolkit::Axis::Column);
    heading->add(customize::section_heading(toolkit::text_of(logic::kTagsHeading), T::TextPrimary));
    page->add(heading);
    page->add(wrapped(logic::kTagsIntro, logic::tags_intro_style));

    auto* create_row = toolkit::box(toolkit::Axis::Row, logic::create_row_style);
    auto create = [state, tags = in.tags, edit = in.edit] {
      // The list is read at the moment of the click or key press, so tags added since the page was
      // built are included, and the untracked read subscribes nothing.
      if (tags.is_alive())
        tags.with_untracked([&](const std::vector<core::Tag>& all) { logic::create_tag(state, all, edit); });
    };
    // Enter runs the same `create` as the button does; the empty last argument gives Escape no
    // action of its own.
    auto* field = components::form_field(state.new_text, toolkit::text_of(logic::kNewTagPlaceholder),
                                         [create](const app::keymap::KeyPress& press) {
                                           return app::components::enter_escape_key(press, create, {});
                                         });
    field->setObjectName(QStringLiteral("settings-new-tag"));
    toolkit::bind(field, logic::tag_name_input_style, 2);
    create_row->add(field);
    create_row->add(
        tag_button(logic::kCreateTagButton, QStringLiteral("settings-create-tag"), false, create));
    create_row->add(toolkit::grow_spacer());
    page->add(create_row);
    // Why the name was refused, below its field; its line is kept, so a refusal moves no
    // row's buttons under the pointer.
    auto* refusal = components::refusal_line(state.create_refusal, state.new_text,
                                             app::theme::refusal_line_room_style, true);
    refusal->setObjectName(QStringLiteral("settings-new-tag-refusal"));
    page->add(refusal);
    page->add(tag_rows(in, state));

    // The dialog host needs a plain bool signal, while the request is an optional value. This
    // effect keeps the bool in step with whether a request is present.
    reactive::create_effect(
        [merge = state.merge, open = state.merge_open] { logic::track_has_value(merge, open); });
    components::DialogSpec dialog;
    dialog.open = state.merge_open;
    dialog.width = 420;
    dialog.object_name = QStringLiteral("settings-merge-dialog");
    // The content is passed as a function, not as a finished widget, so it can be built from the
    // request that is pending when the dialog asks for it.
    dialog.content = [in, state] { return merge_tags_dialog(in, state); };
    // Dismissing the dialog takes the same path as its Cancel button, so both ways out leave the
    // same state behind.
    dialog.on_dismiss = [state] { logic::cancel_merge(state); };
    components::dialog_host(page, std::move(dialog));
  });
  return page;
}

toolkit::View* tag_rows(const TagsInputs& in, const TagsPageState& page) {
  namespace logic = app::settings;
  auto* host = toolkit::box(toolkit::Axis::Column, full_width_style);
  host->setObjectName(QStringLiteral("settings-tag-rows"));
  // Only the answer to "is the list empty" is remembered. Going from three tags to two keeps it
  // false and leaves the list standing; going from one to none flips it and swaps in the empty
  // line.
  const reactive::Memo<bool> none = host->scope().run([&] {
    return reactive::create_memo<bool>(
        [tags = in.tags] { return tags.with([](const std::vector<core::Tag>& t) { return t.empty(); }); });
  });
  toolkit::dyn_child(host, [in, page, none]() -> QWidget* {
    const bool empty = none.get();
    // A row that grows by its palette is laid out short when it replaces one row alone: the
    // list is built again as the palette opens or closes.
    page.palette_target.track();
    // Without this, signals read while the rows are built would become reasons to build the whole
    // list again. Only the emptiness and the palette target, both read above, may do that.
    return reactive::untrack([&]() -> QWidget* {
      auto* list = toolkit::box(toolkit::Axis::Column, full_width_style);
      if (empty) {
        auto* line = toolkit::label("", logic::tags_empty_style);
        line->setObjectName(QStringLiteral("settings-tags-empty"));
        // The sentence depends on the keymap, so it is bound: a changed shortcut updates the text
        // in place.
        toolkit::bind_text(line, [keymap = in.keymap] { return logic::tags_empty_text(keymap.get()); });
        list->add(line);
        return list;
      }
      // An edit rebuilds only the rows whose texts or state it changed.
      toolkit::keyed_list<ShownTag, std::string>(
          list, [in, page] { return shown_tags(in, page); }, [](const ShownTag& t) { return t.key; },
          [in, page](const ShownTag& t) {
            // The row is built from the record's values and not from live signals, so it can only
            // change by being replaced under a new key.
            return tag_row(t.tag, t.members, t.renaming, t.palette_open, in, page);
          });
      return list;
    });
  });
  return host;
}

// Builds one row in one of two forms, with the name as a label or as an edit field. `tag` is a
// snapshot, copied into the handlers, and the row is replaced when a shown part of it changes.
toolkit::View* tag_row(const core::Tag& tag, size_t members, bool renaming, bool palette_open,
                       const TagsInputs& in, const TagsPageState& page) {
  namespace logic = app::settings;
  auto* row = toolkit::box(toolkit::Axis::Column, logic::tag_row_style);
  row->setObjectName(tag_object_name("row", tag.id));
  auto* header = toolkit::box(toolkit::Axis::Row, logic::tag_header_style);
  auto* dot = new toolkit::View;
  dot->setObjectName(QStringLiteral("settings-tag-dot"));
  toolkit::bind(dot, [color = core::shown_tag_color(tag)] { return logic::tag_color_dot_style(color); });
  header->add(dot);
  if (renaming) {
    // The row outlives edits of other tags: the names to clash with are read at commit.
    auto commit = [page, tag, all = in.tags, edit = in.edit] {
      // A focus loss can arrive while the page is being taken down, so both signals are checked
      // first. Enter and the focus loss that follows it can both lead here for a single rename.
      if (page.rename_target.is_alive() && all.is_alive())
        logic::commit_tag_rename(page, tag, all.get_untracked(), edit);
    };
    auto* field = components::form_field(page.rename_text, QString(),
                                         [commit, page](const app::keymap::KeyPress& press) {
                                           return logic::rename_keys(press, commit, page);
                                         });
    field->setObjectName(QStringLiteral("settings-tag-rename-field"));
    toolkit::bind(field, logic::accent_box_style, 2);
    // The editor owns this object. It shares `commit` with the Enter key, so leaving the field and
    // pressing Enter save in the same way.
    new BlurCommit(field->editor(), commit);
    header->add(field);
    // The user can type at once, and the field has to hold the focus before losing it can commit
    // the name.
    toolkit::request_focus(field->editor());
  } else {
    auto* name = toolkit::label(tag.name, logic::tag_name_style);
    name->setObjectName(QStringLiteral("settings-tag-name"));
    header->add(name);
  }
  auto* count = toolkit::label(logic::member_count_text(members), logic::tag_count_style);
  count->setObjectName(QStringLiteral("settings-tag-count"));
  header->add(count);
  header->add(toolkit::grow_spacer());
  header->add(tag_button(tag.pinned ? "Unpin" : "Pin", QStringLiteral("settings-tag-pin"), false,
                         [page, tag, edit = in.edit] { logic::tag_pin_entry_action(page, tag, edit); }));
  header->add(tag_button("Rename", QStringLiteral("settings-tag-rename"), false,
                         [page, tag] { logic::start_rename(page, tag); }));
  header->add(tag_button("Recolor", QStringLiteral("settings-tag-recolor"), false,
                         [page, id = tag.id] { logic::toggle_palette(page, id); }));
  // Nothing is deleted here: the click only files a request, with the tag and the member count
  // that the row shows.
  header->add(tag_button(
      "Delete", QStringLiteral("settings-tag-delete"), true,
      [pending = in.pending_delete, tag, members] { logic::request_delete(pending, tag, members); }));
  row->add(header);
  // The palette sits under the header inside the same row, so it opens and closes with the row's
  // record.
  if (palette_open) row->add(palette(tag, in, page));
  return row;
}

toolkit::View* merge_tags_dialog(const TagsInputs& in, const TagsPageState& page) {
  namespace logic = app::settings;
  auto* column = toolkit::box(toolkit::Axis::Column, full_width_style);
  column->setObjectName(QStringLiteral("settings-merge"));
  // Read once and untracked: the dialog describes the request as it stood when it was built, and
  // the wording does not change under the user.
  const std::optional<logic::MergeRequest> merge = page.merge.get_untracked();
  // With no request left the caller still gets a widget, an empty column, and never a null
  // pointer.
  if (!merge) return column;
  auto* title = toolkit::label(logic::kMergeTitle, logic::dialog_title_style);
  column->add(title);
  column->add(wrapped(logic::merge_question(*merge), logic::merge_question_style));
  column->add(wrapped(logic::merge_explanation(*merge), logic::merge_explanation_style));
  auto* buttons = toolkit::box(toolkit::Axis::Row, app::settings::reset_buttons_style);
  buttons->add(tag_button(logic::kMergeCancel, QStringLiteral("settings-merge-cancel"), false,
                          [page] { logic::cancel_merge(page); }));
  // Confirming needs the edit callback because it changes tags; cancelling above only needs the
  // page state.
  buttons->add(tag_button(logic::kMergeConfirm, QStringLiteral("settings-merge-confirm"), false,
                          [page, edit = in.edit] { logic::confirm_merge(page, edit); }));
  column->add(buttons);
  return column;
}

}  // namespace vek::app::ui::settings
