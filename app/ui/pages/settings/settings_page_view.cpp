/*
 * Builds the settings page and ties it to the application state. The AppState form of
 * settings_page gathers signals, section context, save actions and status into one FrameInputs,
 * has the other form build the widgets, then adds effects, keys and quit handling to the finished
 * page. Below the title the page is made of nested regions: the narrow or wide layout, the open
 * flag, the search text and the chosen section each rebuild only their own part. Such a region
 * reads its one signal first and builds under untrack, so signals read while building don't cause
 * further rebuilds. The footer and the unsaved-changes dialog act on the same frame signals and
 * save actions.
 */
#include "app/ui/pages/settings/settings_page_view.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/pages.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/pages/settings/sections.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/filter_bar.h"
#include "app/ui/kit/components/sidebar_section.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/settings/about_view.h"
#include "app/ui/pages/settings/accounts_view.h"
#include "app/ui/pages/settings/agents_view.h"
#include "app/ui/pages/settings/holdings_view.h"
#include "app/ui/pages/settings/notes_view.h"
#include "app/ui/pages/settings/privacy_view.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/pages/settings/sections_view.h"
#include "app/ui/pages/settings/sync_view.h"
#include "app/ui/pages/settings/tags_view.h"
#include "app/ui/pages/settings/usage_view.h"
#include "app/ui/window/customize/helpers_view.h"
#include "app/ui/window/frame/dialog_host.h"
#include "app/ui/window/frame/wrapped_label.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

// A section row of the navigation list, with the Sync or About dot after its label.
QWidget* nav_row(logic::SettingsSection section, const FrameInputs& in) {
  components::SidebarRowSpec row;
  row.title = std::string(logic::section_label(section));
  row.kind = app::components::SidebarRowKind::Primary;
  row.on_click = action([f = in.frame, section] { logic::select_section(f, section); });
  // A function over the section signal rather than a fixed bool, so the highlight can move without
  // the list being built again.
  row.is_active = std::make_shared<const std::function<bool()>>(
      [current = in.frame.section, section] { return current.get() == section; });
  if (section == logic::SettingsSection::Sync || section == logic::SettingsSection::About) {
    // The dot is made whether or not there is something to report; its style is bound to the
    // status signals, so news arriving while the list shows changes the dot in place.
    auto* dot = new toolkit::View;
    dot->setObjectName(QStringLiteral("settings-nav-dot"));
    if (section == logic::SettingsSection::Sync) {
      toolkit::bind(dot, [alert = in.status.sync_alert] {
        return logic::nav_dot_style(logic::sync_nav_dot(alert.get()));
      });
    } else {
      toolkit::bind(dot, [release = in.status.release, flow = in.status.update_flow] {
        return logic::nav_dot_style(logic::about_nav_dot(release.get(), flow.get()));
      });
    }
    row.trailing = dot;
  }
  auto* view = components::sidebar_section(std::move(row));
  view->setObjectName(QStringLiteral("settings-nav-") + toolkit::text_of(logic::section_label(section)));
  return view;
}

toolkit::View* title_row() {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::page_header_style);
  row->setObjectName(QStringLiteral("settings-title"));
  row->add(toolkit::label("Settings", app::theme::page_title_text_style));
  return row;
}

toolkit::View* footer(const FrameInputs& in) {
  auto* bar = toolkit::box(toolkit::Axis::Column, logic::footer_style);
  bar->setObjectName(QStringLiteral("settings-footer"));
  auto* row = toolkit::box(toolkit::Axis::Row, logic::footer_row_style);
  // The state text, its colour and both buttons all ask nothing_to_save, so they can't disagree
  // about whether there are changes.
  auto* state =
      toolkit::label("", [f = in.frame] { return logic::save_state_style(logic::nothing_to_save(f)); });
  state->setObjectName(QStringLiteral("settings-save-state"));
  toolkit::bind_text(
      state, [f = in.frame] { return std::string(logic::save_state_text(logic::nothing_to_save(f))); });
  row->add(state);
  row->add(toolkit::grow_spacer());
  // One test shared by Discard and Save changes.
  auto disabled =
      std::make_shared<const std::function<bool()>>([f = in.frame] { return logic::nothing_to_save(f); });
  auto* discard = labelled_button("Discard", components::ButtonVariant::Secondary,
                                  action([f = in.frame] { logic::discard_changes(f); }), disabled);
  discard->setObjectName(QStringLiteral("settings-discard"));
  row->add(discard);
  auto* save = labelled_button("Save changes", components::ButtonVariant::Primary,
                               action([f = in.frame, actions = in.save] { logic::save_changes(f, actions); }),
                               disabled);
  save->setObjectName(QStringLiteral("settings-save"));
  row->add(save);
  bar->add(row);
  return bar;
}
}  // namespace

QWidget* settings_page(const state::AppState& s) {
  FrameInputs in;
  in.frame = app::settings::create_frame_signals(s.nav, s.prefs, s.flows);
  in.context = app::settings::run_context(s, in.frame);
  // One opener serves notes, the about card and usage. It is set after run_context, whose result
  // replaces the whole context and would wipe it out.
  in.context.notes.opener = std::make_shared<platform::DesktopOpener>();
  in.context.about.card.opener = in.context.notes.opener;
  in.context.usage.opener = in.context.notes.opener;
  in.context.about.card.relaunch = relaunch_into_update;
  in.save = app::settings::run_save_actions(s.shared.get());
  // Filled by position, so the order here has to match the order of the members: sync alert,
  // release, update flow.
  in.status = {s.status.sync_alert, s.status.release_status, s.status.update_flow_state};
  // The inputs must be complete by now. The page and its callbacks take copies, so a field set
  // after this call would not reach them.
  auto* page = settings_page(in);
  // The effects and the save key are installed in the page's scope, which ties them to this page
  // and not to the code that opened it.
  page->scope().run([&] {
    app::settings::install_frame_effects(in.frame, s.keys.keymap, app::settings::run_keymap_loader());
    app::settings::install_save_key(in.frame, s.nav.settings_save_request, in.save);
  });
  // The section list takes the list keys while the page shows, "/" the search field.
  page->scope().run([&] {
    // The search handler is handed to the application's list navigator and may be called after the
    // page is gone. The QPointer turns null when the page is destroyed, and the handler then does
    // nothing.
    QPointer<QWidget> host(page);
    auto focus_search = app::components::table::share_handler<void()>([host] {
      if (!host) return;
      // The field is looked up at each key press because the layouts replace it. In the narrow
      // layout with a section open there is none, and the loop does nothing. isVisibleTo asks
      // whether the field would show if the page did, so a hidden one is passed over.
      for (auto* input : host->findChildren<components::TextInput*>(QStringLiteral("settings-search")))
        if (input->isVisibleTo(host) && input->editor()) input->editor()->setFocus(Qt::ShortcutFocusReason);
    });
    const auto registration = app::components::table::keyboard_nav(
        s.nav.list_navigator, app::settings::section_keys(in.frame, std::move(focus_search)),
        s.nav.current_view, state::View::Settings);
    // The navigator belongs to the application state, not to the page, so the registration has to
    // be released by hand. This must stay inside scope().run, which is what makes the cleanup the
    // page's own.
    reactive::on_cleanup([registration] { app::components::table::release_nav(registration); });
  });
  // A quit keeps what the window shows applied, as it keeps a note's last keys.
  toolkit::before_quit(page,
                       [f = in.frame, save = in.save] { app::settings::keep_pending_at_quit(f, save); });
  // The page's width is kept for the next build of the page.
  toolkit::watch_width(page, [kept = s.nav.settings_width](double w) {
    // The signal belongs to the application state and may be gone before the last width report, so
    // is_alive is asked before it is read. The kept width is written only when width_moved finds a
    // difference that counts.
    if (kept.is_alive() && app::settings::width_moved(kept.get_untracked(), w)) kept.set(w);
  });
  return page;
}

// Takes the inputs by value and keeps them, so the page holds its signals and actions however long
// the caller's FrameInputs lasts.
SettingsPageView::SettingsPageView(FrameInputs inputs)
    : toolkit::View(toolkit::Axis::Column), inputs_(std::move(inputs)) {
  setObjectName(QStringLiteral("settings-page"));
}

toolkit::View* settings_page(const FrameInputs& in) {
  namespace logic = app::settings;
  auto* root = new SettingsPageView(in);
  toolkit::bind(root, logic::fill_style);
  // Everything is built in the root's scope, so the memo, the changing body and the dialog belong
  // to the page itself.
  root->scope().run([&] {
    root->add(title_row());
    auto* body = toolkit::box(toolkit::Axis::Column, [] {
      StyleRecord st = logic::fill_style();
      // The body takes the height the title leaves. The minimum of 0 lets it become lower than its
      // content, which then scrolls inside while the footer stays in reach.
      st.flex_grow = 1;
      st.min_height = app::theme::Length::px(0);
      return st;
    });
    body->setObjectName(QStringLiteral("settings-body"));
    // The memo reduces the width to one bool, and the body depends on that bool alone. Going from
    // 900 to 880, for example, rebuilds nothing as long as is_narrow answers the same for both.
    // Read directly, the width would rebuild the body at every step of a resize and drop the focus
    // and scroll position with it.
    const auto narrow =
        reactive::create_memo<bool>([width = in.frame.width] { return logic::is_narrow(width.get()); });
    toolkit::dyn_child(body, [narrow, in]() -> QWidget* {
      // Read outside untrack on purpose: this is the one signal that may rebuild the body. Moved
      // inside, the layout would no longer switch.
      const bool one_column = narrow.get();
      return reactive::untrack([&] { return frame_body(in, one_column); });
    });
    root->add(body);
    components::DialogSpec dialog;
    dialog.open = in.frame.dialog_open;
    dialog.width = logic::kDialogWidth;
    dialog.object_name = QStringLiteral("settings-unsaved-dialog");
    dialog.content = [in] { return unsaved_changes_dialog(in); };
    // Dismissing the dialog does the same as its Keep editing button, so closing it is not taken
    // for Discard or Save.
    dialog.on_dismiss = [f = in.frame] { logic::keep_editing(f); };
    components::dialog_host(root, std::move(dialog));
  });
  // This width drives the choice of layout. The watcher added by the AppState form is a separate
  // one, which keeps the width for the next time the page is built.
  toolkit::watch_width(root, [f = in.frame](double w) { logic::store_width(f, w); });
  return root;
}

// The wide layout shows list and page side by side and never reads page_open. The narrow one shows
// one of the two, so only there does the flag choose.
toolkit::View* frame_body(const FrameInputs& in, bool narrow) {
  namespace logic = app::settings;
  if (narrow) {
    auto* column = toolkit::box(toolkit::Axis::Column, logic::fill_style);
    column->setObjectName(QStringLiteral("settings-narrow"));
    // Only page_open swaps list and page here. A new section with the flag unchanged leaves this
    // column standing and changes the page body further down.
    toolkit::dyn_child(column, [in]() -> QWidget* {
      const bool open = in.frame.page_open.get();
      return reactive::untrack([&] { return nav_column(in, open); });
    });
    return column;
  }
  auto* row = toolkit::box(toolkit::Axis::Row, logic::fill_style);
  row->setObjectName(QStringLiteral("settings-wide"));
  auto* nav = toolkit::box(toolkit::Axis::Column, logic::nav_column_style);
  nav->setObjectName(QStringLiteral("settings-nav"));
  nav->add(search_field(in));
  row->add(nav);
  auto* pane = toolkit::box(toolkit::Axis::Column, logic::main_pane_style);
  pane->add(page_column(in));
  row->add(pane);
  return row;
}

toolkit::View* nav_column(const FrameInputs& in, bool open) {
  namespace logic = app::settings;
  if (!open) {
    auto* list = toolkit::box(toolkit::Axis::Column, logic::nav_fill_style);
    // The same object name as the list column of the wide layout, so a lookup by name finds the
    // list in either.
    list->setObjectName(QStringLiteral("settings-nav"));
    list->add(search_field(in));
    return list;
  }
  auto* column = toolkit::box(toolkit::Axis::Column, logic::page_column_style);
  auto* header = toolkit::box(toolkit::Axis::Column, logic::nav_header_style);
  auto* row = toolkit::box(toolkit::Axis::Row, logic::nav_header_row_style);
  components::ButtonSpec back;
  back.label = std::string("\u2039 Settings");
  back.variant = components::ButtonVariant::Ghost;
  back.size = components::ButtonSize::Small;
  // Clearing the flag is all that Back does: frame_body reads it and puts the list in place of
  // this column. The chosen section and the draft are not touched here.
  back.on_click = action([open_flag = in.frame.page_open] { open_flag.set(false); });
  auto* back_button = components::button(std::move(back));
  back_button->setObjectName(QStringLiteral("settings-back"));
  row->add(back_button);
  auto* title = toolkit::label("", app::theme::subtitle_text_style);
  title->setObjectName(QStringLiteral("settings-section-title"));
  // Bound rather than set once, since a change of section replaces only the page body and leaves
  // this header in place.
  toolkit::bind_text(title, [f = in.frame] { return logic::section_title(f); });
  row->add(title);
  row->add(toolkit::grow_spacer());
  header->add(row);
  column->add(header);
  column->add(page_column(in));
  return column;
}

toolkit::View* search_field(const FrameInputs& in) {
  namespace logic = app::settings;
  auto* column = toolkit::box(toolkit::Axis::Column, logic::fill_style);
  auto* box = toolkit::box(toolkit::Axis::Column, logic::search_box_style);
  components::TextInput* input = components::text_input(in.frame.query);
  input->setObjectName(QStringLiteral("settings-search"));
  input->set_placeholder(toolkit::text_of(logic::kSearchPlaceholder));
  input->clear_on_escape();
  toolkit::bind(input, logic::search_field_style, 1);
  components::style_editor(input, logic::search_field_style);
  box->add(input);
  column->add(box);
  auto* region = new toolkit::View(toolkit::Axis::Column);
  // The input stands outside this region. Each keystroke changes the query and rebuilds the list;
  // were the input inside, it would be replaced while being typed in and lose focus and cursor.
  toolkit::dyn_child(region, [in]() -> QWidget* {
    const std::string text = in.frame.query.get();
    return reactive::untrack([&] { return section_nav_list(text, in); });
  });
  auto* content = new toolkit::View(toolkit::Axis::Column);
  content->add(region);
  // The stretch takes the spare height, so a list shorter than the scroll area stays at the top
  // and its rows aren't spread out. The cast is needed because layout() returns a plain QLayout,
  // which has no addStretch.
  if (auto* rows = qobject_cast<QBoxLayout*>(content->layout())) rows->addStretch(1);
  QScrollArea* scroll = toolkit::transparent_scroll_area(content);
  column->add(scroll);
  return column;
}

toolkit::View* section_nav_list(const std::string& search_text, const FrameInputs& in) {
  namespace logic = app::settings;
  auto* list = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.padding = {0, 4, 8, 4};
    return s;
  });
  list->setObjectName(QStringLiteral("settings-nav-list"));
  const std::vector<logic::NavGroup> groups = logic::filter_sections(search_text);
  // The text matches no section, so the list holds only this line. Returning an empty list would
  // leave a blank column with no reason given.
  if (groups.empty()) {
    auto* none = toolkit::label(logic::kNoMatchText, logic::no_match_style);
    none->setObjectName(QStringLiteral("settings-no-match"));
    list->add(none);
    return list;
  }
  // Headings and rows keep the order filter_sections gives. A heading uses the same component as a
  // row but gets no click handler and no active test.
  for (const logic::NavGroup& group : groups) {
    components::SidebarRowSpec heading;
    heading.title = std::string(group.heading);
    heading.kind = app::components::SidebarRowKind::SectionHeader;
    list->add(components::sidebar_section(std::move(heading)));
    for (logic::SettingsSection section : group.sections) list->add(nav_row(section, in));
  }
  return list;
}

toolkit::View* page_column(const FrameInputs& in) {
  namespace logic = app::settings;
  auto* column = toolkit::box(toolkit::Axis::Column, logic::page_column_style);
  column->setObjectName(QStringLiteral("settings-page-column"));
  auto* body = toolkit::box(toolkit::Axis::Column, logic::page_body_style);
  body->setObjectName(QStringLiteral("settings-section-page"));
  // Choosing another section builds a new page. The builders read the configuration untracked, so
  // a setting changed while the page shows does not rebuild it under the control being used.
  toolkit::dyn_child(body, [in]() -> QWidget* {
    const logic::SettingsSection section = in.frame.section.get();
    return reactive::untrack([&] { return section_pages(in.context, section); });
  });
  auto* content = new toolkit::View(toolkit::Axis::Column);
  content->add(body);
  if (auto* rows = qobject_cast<QBoxLayout*>(content->layout())) rows->addStretch(1);
  column->add(toolkit::controls_scroll_area(content));
  // Added to the column and not to the scrolled content, so the save state and its buttons stay in
  // view on a long page. It also lies outside the region that changes with the section, so it is
  // built once for the column.
  column->add(footer(in));
  return column;
}

toolkit::View* unsaved_changes_dialog(const FrameInputs& in) {
  namespace logic = app::settings;
  auto* column = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.min_width = app::theme::Length::px(0);
    return s;
  });
  column->add(toolkit::label(logic::kDialogTitle, logic::dialog_title_style));
  column->add(wrapped(logic::kDialogText, app::theme::section_hint_style));
  auto* row = toolkit::box(toolkit::Axis::Row, logic::dialog_button_row_style);
  auto* keep = labelled_button("Keep editing", components::ButtonVariant::Secondary,
                               action([f = in.frame] { logic::keep_editing(f); }));
  keep->setObjectName(QStringLiteral("settings-keep-editing"));
  row->add(keep);
  // Separates Keep editing at the start from the two buttons that end the edit, Discard and Save.
  row->add(toolkit::grow_spacer());
  auto* discard = labelled_button("Discard", components::ButtonVariant::Secondary,
                                  action([f = in.frame] { logic::guard_discard(f); }));
  discard->setObjectName(QStringLiteral("settings-guard-discard"));
  row->add(discard);
  auto* save = labelled_button("Save", components::ButtonVariant::Primary,
                               action([f = in.frame, actions = in.save] { logic::guard_save(f, actions); }));
  save->setObjectName(QStringLiteral("settings-guard-save"));
  row->add(save);
  column->add(row);
  return column;
}

toolkit::View* section_pages(const SettingsContext& ctx, SettingsSection section) {
  namespace logic = app::settings;
  auto* frame = toolkit::box(toolkit::Axis::Column, logic::page_frame_style);
  // The name is made from the section's label, so renaming a label also changes the name by which
  // the page can be found.
  frame->setObjectName(QStringLiteral("settings-page-") + toolkit::text_of(logic::section_label(section)));
  switch (section) {
    case SettingsSection::Notifications: frame->add(notifications_page(ctx)); break;
    case SettingsSection::Search: frame->add(search_page(ctx)); break;
    case SettingsSection::Appearance: frame->add(appearance_page(ctx)); break;
    case SettingsSection::Performance: frame->add(performance_page(ctx)); break;
    case SettingsSection::Allocation: frame->add(allocation_page(ctx)); break;
    case SettingsSection::Keyboard: frame->add(keyboard_page(ctx)); break;
    case SettingsSection::Accounts: frame->add(accounts_section(ctx)); break;
    case SettingsSection::Holdings: frame->add(holdings_section(ctx)); break;
    case SettingsSection::Notes: frame->add(notes_section(ctx)); break;
    case SettingsSection::Tags: frame->add(tags_section(ctx)); break;
    case SettingsSection::Privacy: frame->add(privacy_section(ctx)); break;
    case SettingsSection::AiAgents: frame->add(agents_section(ctx)); break;
    case SettingsSection::Network: frame->add(network_page(ctx)); break;
    case SettingsSection::Charts: frame->add(charts_page(ctx)); break;
    // The braces give `in` a scope of its own; without them the later cases would jump past its
    // initialisation, which C++ does not allow. rescan may be empty and is tested before it is
    // dereferenced, in which case the page opens without starting a measurement.
    case SettingsSection::Usage: {
      const app::settings::UsageInputs& in = ctx.usage;
      // Opening the section measures unless a measurement is already shown or running.
      if (!in.report.get_untracked() && in.actions.rescan) logic::start_if_idle(in.busy, *in.actions.rescan);
      frame->add(usage_page(in));
      break;
    }
    case SettingsSection::Sync: frame->add(sync_section(ctx)); break;
    case SettingsSection::About: frame->add(about_section(ctx)); break;
    // A section with no case of its own gets its label as heading and a placeholder text, so a new
    // enum value already shows something. With a default here, compilers do not usually warn about
    // a forgotten case.
    default: {
      auto* column = toolkit::box(toolkit::Axis::Column, section_column_style);
      column->add(
          customize::section_heading(toolkit::text_of(logic::section_label(section)), T::TextPrimary));
      column->add(wrapped(logic::section_placeholder_text(logic::section_label(section)),
                          logic::section_intro_style));
      frame->add(column);
      break;
    }
  }
  return frame;
}

toolkit::View* notifications_page(const SettingsContext& ctx) {
  namespace logic = app::settings;
  auto* page = toolkit::box(toolkit::Axis::Column, section_column_style);
  page->setObjectName(QStringLiteral("settings-notifications"));
  auto* rows = toolkit::box(toolkit::Axis::Column, section_column_style);
  const core::config::LayeredConfig live = ctx.config.get_untracked();
  // Two views of the configuration are used: live gives the state of each switch, disk the source
  // named in its badge. Without a disk_layers function live serves for both.
  const core::config::LayeredConfig disk = ctx.disk_layers ? ctx.disk_layers() : live;
  for (const logic::NotificationSwitch& entry : logic::notification_switches()) {
    const bool on = logic::notification_switch_on(live, entry.key);
    // The same `on` starts the signal and goes to bind_live_switch, so both begin from one value.
    // A second read of the configuration could differ from the first.
    auto value = reactive::create_signal(on);
    logic::bind_live_switch(ctx.draft, ctx.config, value, on, entry.key);
    auto* control = components::toggle_switch(value);
    control->setObjectName(QStringLiteral("settings-switch-") + toolkit::text_of(entry.key));
    // "On" is the default text for every switch in this list, so a switch that is off by default
    // would need its own text here.
    rows->add(setting_row(entry.label, control, "On", logic::value_source(disk, entry.key)));
  }
  page->add(rows);
  page->add(wrapped(logic::kNotificationsNote, logic::section_intro_style));
  return page;
}

toolkit::View* search_page(const SettingsContext& ctx) {
  namespace logic = app::settings;
  auto* page = toolkit::box(toolkit::Axis::Column, section_column_style);
  page->setObjectName(QStringLiteral("settings-search-page"));
  const core::config::LayeredConfig live = ctx.config.get_untracked();
  const core::config::LayeredConfig disk = ctx.disk_layers ? ctx.disk_layers() : live;
  // Read again at each commit of the index: an import, a new account or a rebuild while the
  // page shows changes it.
  const auto committed = page->scope().run([&] { return logic::live_document_count(ctx); });
  const std::string location =
      logic::index_location_text(committed.get_untracked().has_value(), ctx.data_dir);
  const auto rebuild_index = logic::rebuild_action(ctx);

  page->add(customize::section_heading(QStringLiteral("Index"), T::TextPrimary));
  page->add(info_row("Index Location", location));
  // Uses the info_row form that takes a function, so a new count changes this text alone. The
  // fields below keep what has been typed in them.
  auto* count =
      info_row("Indexed Documents", [committed] { return logic::document_count_text(committed.get()); });
  count->setObjectName(QStringLiteral("settings-indexed-documents"));
  page->add(count);
  page->add(wrapped(logic::kIndexDescription, logic::section_description_style));
  // rebuild_index may be null. The button is then disabled for the life of the page, as a plain
  // bool is passed and not a test, and the click function checks the pointer again before calling
  // through it.
  auto* rebuild =
      labelled_button("Rebuild index", components::ButtonVariant::Secondary, action([run = rebuild_index] {
                        if (run) (*run)();
                      }),
                      rebuild_index == nullptr);
  rebuild->setObjectName(QStringLiteral("settings-rebuild-index"));
  page->add(leading(rebuild));

  page->add(customize::section_heading(QStringLiteral("Prefix Cache"), T::TextPrimary));
  auto* cache = toolkit::box(toolkit::Axis::Column, section_column_style);
  // The order matters: the live text is read once, starts the signal, and is then given to
  // bind_integer_text with it, so the field and the draft begin from the same text. Only then is
  // the row built on that signal.
  const std::string size_text = logic::cache_size_text(live);
  auto size = reactive::create_signal(size_text);
  logic::bind_integer_text(ctx.draft, size, size_text, logic::kCacheSizeKey);
  // The signal goes in twice, to the input that edits it and to the check that judges it. The
  // default "200 entries" is a literal used for the badge, so a new built-in default has to be
  // repeated here.
  cache->add(
      setting_row("Cache Size",
                  number_field_with_refusal(text_field(size), size, ctx.draft,
                                            std::string(logic::kCacheSizeKey), logic::NumberText::Whole),
                  "200 entries", logic::value_source(disk, logic::kCacheSizeKey)));
  // The same steps as for the size, with a signal and key of their own; a mixed-up pair would
  // store one field's number under the other's key. "300 seconds" is a literal too.
  const std::string ttl_text = logic::cache_ttl_text(live);
  auto ttl = reactive::create_signal(ttl_text);
  logic::bind_integer_text(ctx.draft, ttl, ttl_text, logic::kCacheTtlKey);
  cache->add(
      setting_row("Cache TTL (seconds)",
                  number_field_with_refusal(text_field(ttl), ttl, ctx.draft, std::string(logic::kCacheTtlKey),
                                            logic::NumberText::Whole),
                  "300 seconds", logic::value_source(disk, logic::kCacheTtlKey)));
  page->add(cache);
  return page;
}

}  // namespace vek::app::ui::settings
