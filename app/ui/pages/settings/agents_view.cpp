/*
 * Builds the settings page for agent access: the main switch, the capability switches with their
 * summary, the path and command to copy, the skills with their export, and the status with recent
 * activity. agents_section runs the block builders in page order inside the page's scope, so the
 * effects they create belong to the page. The access signal joins the upper blocks: the capability
 * switches, their titles and the summary line read it. Switch changes go to the writer through
 * persist_on_change, and without a writer the switches take no clicks. The status block has a feed
 * of its own, filled by one refresh function.
 */
#include "app/ui/pages/settings/agents_view.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "app/logic/kit/clipboard/copy_feedback.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/rows.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/while_shown.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/window/customize/helpers_view.h"
#include "app/ui/window/frame/wrapped_label.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using app::theme::Length;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

// The theme is read at each call, so callers use this inside a style function rather than keeping
// its result, which would stay at the old size and colour after a theme change.
StyleRecord caption(T token) {
  const core::theme::Theme t = app::theme::current();
  StyleRecord s;
  s.font_size = app::theme::scaled_size(t, t.fonts.size_caption);
  s.color = app::theme::color(t, token);
  return s;
}

// Full width with a zero minimum, so long content is cut or wrapped instead of widening the page.
// Rows use it as well, passing the gap they want between their cells.
StyleRecord agents_column(double gap = 0) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

// Grows to push what follows to the end of the row; the 8 px minimum keeps text and switch apart
// when no space is left to grow into.
StyleRecord spacer_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(8);
  return s;
}

toolkit::View* agents_heading(std::string_view text) {
  toolkit::View* box = group_heading(text);
  box->setObjectName(QStringLiteral("settings-agents-heading"));
  return box;
}

toolkit::View* spacer() {
  auto* v = new toolkit::View;
  toolkit::bind(v, spacer_style);
  return v;
}

// A switch that takes clicks only while `enabled` answers true, on BgMuted with a
// BorderSubtle border while it does not.
toolkit::View* guarded_switch(reactive::Signal<bool> value, std::function<bool()> enabled) {
  toolkit::View* track = components::toggle_switch(value);
  // Set after toggle_switch has built the track, so that the test of `enabled` stands before the
  // change of value. The test runs at each click, not once when the switch is built.
  track->set_on_click([value, enabled] {
    if (enabled()) value.set(!value.get_untracked());
    return toolkit::EventFlow::Stop;
  });
  toolkit::bind(
      track,
      [enabled] {
        StyleRecord s;
        // An empty record leaves the switch's own look as it is; only the disabled state puts
        // anything over it.
        if (enabled()) return s;
        s.background = app::theme::color(T::BgMuted);
        s.set_border(1, app::theme::color(T::BorderSubtle));
        s.cursor = app::theme::Cursor::Default;
        return s;
      },
      1);
  // Keeps the widget's disabled state in step with the signals `enabled` reads. The effect is
  // created in whatever scope is current, so this function has to run inside one, as it does under
  // agents_section.
  reactive::create_effect([track, enabled] { track->set_disabled_state(!enabled()); });
  return track;
}

toolkit::View* access_block(const AgentsInputs& in) {
  // Saving hangs on the signal rather than on the switch, so the control below only has to change
  // the value.
  logic::persist_on_change(in.access, "agent.enabled", in.writer);
  auto* column = toolkit::box(toolkit::Axis::Column, [] { return agents_column(); });
  column->setObjectName(QStringLiteral("settings-agents-access"));
  auto* row = toolkit::box(toolkit::Axis::Row, logic::row_style);
  row->add(toolkit::label("Enable access", logic::row_label_style));
  row->add(spacer());
  // Copied as a plain bool: whether there is a writer is settled when the block is built, so this
  // switch is enabled or disabled for as long as the page stands.
  const bool has_writer = in.writer != nullptr;
  auto* control = guarded_switch(in.access, [has_writer] { return has_writer; });
  control->setObjectName(QStringLiteral("settings-agents-access-switch"));
  row->add(control);
  column->add(row);
  column->add(wrapped(logic::kAccessNote, logic::section_note_style));
  return column;
}

// One capability: its title, a description where it has one, and its switch. The switch depends on
// the writer and on the access signal together, and the title dims with access alone.
toolkit::View* capability_row(const logic::CapabilitySpec& spec, reactive::Signal<bool> value,
                              const AgentsInputs& in) {
  logic::persist_on_change(value, std::string(spec.key), in.writer);
  auto* row = toolkit::box(toolkit::Axis::Row, logic::row_style);
  row->setObjectName(QStringLiteral("settings-agents-capability"));
  const bool described = !spec.description.empty();
  auto* text = toolkit::box(toolkit::Axis::Column, [described] {
    StyleRecord s;
    s.width = Length::px(200);
    s.flex_shrink = 0;
    s.row_gap = 2;
    // A description raises the text column from 200 px to at least 240 px, the width within which
    // the description itself wraps.
    if (described) s.min_width = Length::px(240);
    return s;
  });
  // The title reads `access`, so it turns to the tertiary colour when access is switched off,
  // without the row being rebuilt.
  text->add(toolkit::label(spec.title, [access = in.access] {
    const core::theme::Theme t = app::theme::current();
    StyleRecord s;
    s.font_size = app::theme::scaled_size(t, t.fonts.size_body);
    s.color = app::theme::color(t, access.get() ? T::TextPrimary : T::TextTertiary);
    return s;
  }));
  if (described) {
    text->add(wrapped(spec.description, [] {
      StyleRecord s = caption(T::TextSecondary);
      s.text_overflow = app::theme::TextOverflow::Wrap;
      s.max_width = Length::px(240);
      return s;
    }));
  }
  row->add(text);
  row->add(spacer());
  const bool has_writer = in.writer != nullptr;
  // Turning access off disables this switch but does not touch its value, so the earlier choice is
  // still there when access comes back.
  auto* control = guarded_switch(value, [has_writer, access = in.access] {
    return logic::capability_toggle_enabled(has_writer, access.get());
  });
  control->setObjectName(QStringLiteral("settings-agents-cap-") + toolkit::text_of(spec.key));
  row->add(control);
  return row;
}

// Below the switches, so a longer or shorter line moves none of them.
QWidget* capabilities_summary_line(const AgentsInputs& in) {
  auto* line = wrapped("", logic::section_note_style);
  line->setObjectName(QStringLiteral("settings-agents-summary"));
  toolkit::bind_text(line, [access = in.access, caps = in.capabilities] {
    // Every run reads all five signals, so a change in each of them updates the line.
    // `capabilities` therefore has to hold at least five entries.
    std::array<bool, 5> on{};
    for (size_t i = 0; i < on.size(); ++i) on[i] = caps[i].get();
    return logic::capabilities_summary(access.get(), on);
  });
  return line;
}

toolkit::View* connect_block(const AgentsInputs& in) {
  // Worked out once from the executable's path; the path field, the note and the registration
  // command all use this one result, so they cannot disagree.
  const logic::BridgeLocation bridge = logic::bridge_location(in.executable);
  auto* column = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s = agents_column();
    s.padding.bottom = 8;
    return s;
  });
  column->setObjectName(QStringLiteral("settings-agents-connect"));
  column->add(toolkit::label("Bridge binary", [] {
    StyleRecord s = caption(T::TextSecondary);
    s.padding.bottom = 4;
    return s;
  }));
  auto* path = copy_field(bridge.path, in.clipboard);
  path->setObjectName(QStringLiteral("settings-agents-bridge-path"));
  column->add(path);
  if (bridge.unresolved) {
    auto* note = wrapped(logic::kBridgeUnresolvedNote, [] {
      StyleRecord s = caption(T::TextSecondary);
      s.padding.top = 4;
      s.text_overflow = app::theme::TextOverflow::Wrap;
      s.max_width = Length::px(560);
      return s;
    });
    note->setObjectName(QStringLiteral("settings-agents-bridge-note"));
    column->add(note);
  }
  column->add(toolkit::label("Register with Claude Code", [] {
    StyleRecord s = caption(T::TextSecondary);
    s.padding.top = 12;
    s.padding.bottom = 4;
    return s;
  }));
  // Starts with the command built from the path alone. Where a socket function is given, the
  // binding below replaces it with one that names the socket.
  auto* command = copy_field(logic::registration_command(bridge.path), in.clipboard);
  if (in.socket)
    toolkit::bind_text(command, [path = bridge.path, socket = in.socket, view = in.current_view] {
      // Tracking the current view has the command worked out again, with a fresh call of socket(),
      // when the view changes. The view signal may be absent, hence the test.
      if (view.is_alive()) view.track();
      return logic::registration_command(path, socket());
    });
  command->setObjectName(QStringLiteral("settings-agents-register"));
  column->add(command);
  return column;
}

toolkit::View* skills_block(const AgentsInputs& in) {
  auto* column = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s = agents_column();
    s.padding.bottom = 8;
    return s;
  });
  column->setObjectName(QStringLiteral("settings-agents-skills"));
  column->add(wrapped(logic::kPromptsNote, [] {
    StyleRecord s = caption(T::TextSecondary);
    s.width = Length::percent(100);
    s.padding.bottom = 6;
    s.text_overflow = app::theme::TextOverflow::Wrap;
    s.max_width = Length::px(560);
    return s;
  }));
  auto* prompts = toolkit::box(toolkit::Axis::Column, [] { return agents_column(); });
  for (const agent::tools::SkillDef& skill : agent::tools::kSkills) {
    auto* row = toolkit::box(toolkit::Axis::Row, [] {
      StyleRecord s = agents_column(12);
      s.align_items = app::theme::AlignItems::Center;
      s.padding.top = 6;
      s.padding.bottom = 6;
      return s;
    });
    row->setObjectName(QStringLiteral("settings-agents-prompt"));
    auto* words = toolkit::box(toolkit::Axis::Column, [] {
      StyleRecord s;
      s.flex_grow = 1;
      s.min_width = Length::px(0);
      s.row_gap = 2;
      return s;
    });
    words->add(toolkit::label(skill.title, app::theme::caption_primary_style));
    // One line, cut at the column's end: the command beside it never shrinks.
    words->add(toolkit::label(skill.description, [] {
      StyleRecord s = app::theme::small_secondary_text_style();
      s.text_overflow = app::theme::TextOverflow::Ellipsis;
      s.min_width = Length::px(0);
      return s;
    }));
    row->add(words);
    row->add(toolkit::label(logic::prompt_command_text(skill.name), [] {
      const core::theme::Theme t = app::theme::current();
      StyleRecord s;
      s.font_family = app::theme::resolve_font_family(t.fonts.mono, "monospace");
      s.font_size = app::theme::scaled_size(t, t.fonts.size_small);
      s.color = app::theme::color(t, T::TextSecondary);
      // The command keeps its full width, so the description beside it is what gives way in a
      // narrow pane.
      s.flex_shrink = 0;
      return s;
    }));
    prompts->add(row);
  }
  column->add(prompts);
  auto* status = wrapped("", [exported = in.skills_export] {
    StyleRecord s = caption(T::TextSecondary);
    s.width = Length::percent(100);
    s.padding.top = 8;
    s.text_overflow = app::theme::TextOverflow::Wrap;
    s.max_width = Length::px(560);
    // Until there is an export result the line is taken out of the layout, so its 8 px of top
    // padding leaves no gap above the button.
    if (!exported.get()) s.display = app::theme::Display::None;
    return s;
  });
  status->setObjectName(QStringLiteral("settings-agents-export-status"));
  toolkit::bind_text(status,
                     [exported = in.skills_export] { return logic::skills_export_status(exported.get()); });
  column->add(status);
  auto* button =
      labelled_button("Export skills\u2026", components::ButtonVariant::Secondary,
                      action([chooser = in.file_chooser, writer = in.writer, exported = in.skills_export] {
                        // The folder choice is passed as a function and not made beforehand, so
                        // export_skills decides when to ask for it. The result comes back through
                        // `exported`, which the status line above follows.
                        logic::export_skills([chooser] { return logic::choose_skills_folder(chooser.get()); },
                                             writer, exported);
                      }));
  button->setObjectName(QStringLiteral("settings-agents-export"));
  auto* holder = leading(button);
  // Layer 1 adds the space above the button over the style that leading() gave the holder.
  toolkit::bind(
      holder,
      [] {
        StyleRecord s;
        s.padding.top = 10;
        return s;
      },
      1);
  column->add(holder);
  return column;
}

toolkit::View* activity_list(const std::vector<agent::ActivityEvent>& events) {
  auto* list = toolkit::box(toolkit::Axis::Column, [] { return agents_column(); });
  list->setObjectName(QStringLiteral("settings-agents-activity-list"));
  // With no events the list is this one line, without the header row.
  if (events.empty()) {
    auto* none = toolkit::label(logic::kNoActivityText, app::theme::body_secondary_style);
    none->setObjectName(QStringLiteral("settings-agents-no-activity"));
    list->add(none);
    return list;
  }
  // The header row keeps the primary colour; an event's cells take their own.
  auto cell = [](std::string_view text, double width, std::optional<T> tone) {
    return toolkit::label(text, [width, tone] {
      StyleRecord s = app::theme::caption_primary_style();
      if (tone) s.color = app::theme::color(*tone);
      // A width above 0 makes a fixed column, and 0 marks the cell that grows and has its text
      // cut. The fixed ones take 72 + 160 + 64 = 296 px and the three gaps of 12 another 36, so in
      // a 600 px row the outcome gets 268 px.
      if (width > 0) {
        s.width = Length::px(width);
        s.flex_shrink = 0;
      } else {
        s.flex_grow = 1;
        s.min_width = Length::px(0);
        s.text_overflow = app::theme::TextOverflow::Ellipsis;
      }
      return s;
    });
  };
  auto row_of = [&](std::string_view time, std::string_view tool, std::string_view outcome,
                    std::string_view duration, bool event) {
    const auto tone = [&](logic::ActivityCell c) {
      // The tone depends on the cell and on the row's outcome. This lambda refers to row_of's
      // parameters, which works because it is called before row_of returns; the cells keep the
      // resulting tone by value.
      return event ? std::optional<T>(logic::activity_cell_tone(c, outcome)) : std::nullopt;
    };
    auto* row = toolkit::box(toolkit::Axis::Row, [] {
      StyleRecord s = agents_column(12);
      s.padding.top = 6;
      s.padding.bottom = 6;
      s.border_bottom = {1, app::theme::color(T::BorderSubtle)};
      return s;
    });
    row->add(cell(time, 72, tone(logic::ActivityCell::Time)));
    row->add(cell(tool, 160, tone(logic::ActivityCell::Tool)));
    row->add(cell(outcome, 0, tone(logic::ActivityCell::Outcome)));
    row->add(cell(duration, 64, tone(logic::ActivityCell::Duration)));
    return row;
  };
  // The header goes through the same row_of as the events, so its columns have the same widths.
  list->add(row_of("Time", "Tool", "Outcome", "Duration", false));
  for (const agent::ActivityEvent& event : events) {
    const logic::ActivityRowTexts texts = logic::activity_row_texts(event);
    auto* row = row_of(texts.time, texts.tool, texts.outcome, texts.duration, true);
    row->setObjectName(QStringLiteral("settings-agents-activity-row"));
    list->add(row);
  }
  return list;
}

toolkit::View* status_block(const AgentsInputs& in) {
  auto* column = toolkit::box(toolkit::Axis::Column, [] { return agents_column(8); });
  column->setObjectName(QStringLiteral("settings-agents-status"));
  const logic::ActivityFeed feed = logic::make_activity_feed();
  // One function fills the feed for the first reading, the poll and the Refresh button. It
  // captures copies of the feed's signals, so each caller updates the same state.
  auto refresh = [feed, presence = in.presence, log = in.activity] {
    logic::refresh_activity_feed(feed, presence.get(), log.get());
  };
  // Read once before anything is bound, so the block does not have to wait for the first poll to
  // show the present state.
  refresh();
  // The server starts a moment after access is switched on, and agents come and go: the
  // block reads again while it is on screen, so its line never contradicts the socket.
  toolkit::poll_while_shown(column, logic::kStatusPollMs, refresh);
  auto* row = toolkit::box(toolkit::Axis::Row, logic::row_style);
  row->add(toolkit::label("Socket", logic::row_label_style));
  auto* text = toolkit::label("", app::theme::body_secondary_style);
  text->setObjectName(QStringLiteral("settings-agents-socket"));
  // Follows the feed and not the server, so the text changes only after a refresh has written new
  // values.
  toolkit::bind_text(
      text, [feed] { return logic::agent_server_status_text(feed.listening.get(), feed.sessions.get()); });
  row->add(text);
  column->add(row);
  auto* button = labelled_button("Refresh", components::ButtonVariant::Secondary, action(refresh));
  button->setObjectName(QStringLiteral("settings-agents-refresh"));
  column->add(leading(button));
  column->add(toolkit::label("Recent activity", [] {
    const core::theme::Theme t = app::theme::current();
    StyleRecord s;
    s.font_size = app::theme::scaled_size(t, t.fonts.size_body);
    s.font_weight = t.fonts.weight_emphasis;
    s.color = app::theme::color(t, T::TextPrimary);
    s.padding.top = 12;
    s.padding.bottom = 4;
    return s;
  }));
  auto* host = toolkit::box(toolkit::Axis::Column, [] { return agents_column(); });
  // Only the list inside the host is rebuilt when the events change; the heading, the button and
  // the socket line above stay in place.
  toolkit::dyn_child(host, [events = feed.events]() -> QWidget* {
    const std::vector<agent::ActivityEvent> shown = events.get();
    return reactive::untrack([&] { return activity_list(shown); });
  });
  column->add(host);
  return column;
}
}  // namespace

// Narrows the context to its agents part, so the section can also be built from AgentsInputs
// alone.
toolkit::View* agents_section(const app::settings::SettingsContext& ctx) {
  return agents_section(ctx.agents);
}

toolkit::View* agents_section(const AgentsInputs& in) {
  namespace logic = app::settings;
  auto* page = toolkit::box(toolkit::Axis::Column, [] { return agents_column(); });
  page->setObjectName(QStringLiteral("settings-agents"));
  page->scope().run([&] {
    page->add(agents_heading("AI agent access"));
    page->add(access_block(in));
    page->add(agents_heading("Capabilities"));
    const auto specs = logic::capability_specs();
    // Spec i is paired with signal i, so both lists must keep the same order. The loop ends with
    // the shorter one, so neither is read past its end.
    for (size_t i = 0; i < specs.size() && i < in.capabilities.size(); ++i)
      page->add(capability_row(specs[i], in.capabilities[i], in));
    page->add(capabilities_summary_line(in));
    page->add(agents_heading("Connect an agent"));
    page->add(connect_block(in));
    page->add(agents_heading("Skills"));
    page->add(skills_block(in));
    page->add(agents_heading("Status"));
    page->add(status_block(in));
  });
  return page;
}

// A one-line field in the monospace font that copies its text when clicked. A null clipboard is
// allowed and stands for the system clipboard.
toolkit::TextLabel* copy_field(std::string_view text, std::shared_ptr<app::platform::Clipboard> clipboard) {
  auto* field = toolkit::label(text, [] {
    const core::theme::Theme t = app::theme::current();
    StyleRecord s;
    s.font_family = app::theme::resolve_font_family(t.fonts.mono, "monospace");
    s.font_size = app::theme::scaled_size(t, t.fonts.size_caption);
    s.color = app::theme::color(t, T::TextPrimary);
    s.background = app::theme::color(t, T::BgSurface);
    s.padding = {8, 10, 8, 10};
    s.set_border(1, app::theme::color(t, T::BorderSubtle));
    s.radius = 6;
    s.width = Length::percent(100);
    s.min_width = Length::px(0);
    s.text_overflow = app::theme::TextOverflow::Ellipsis;
    s.cursor = app::theme::Cursor::Pointer;
    s.hover.edit().background = app::theme::color(t, T::BgHover);
    return s;
  });
  field->set_on_click([field, clipboard = std::move(clipboard)]() mutable {
    // Created at the first click and kept in the closure for later ones, which is why the lambda
    // is mutable.
    if (!clipboard) clipboard = std::make_shared<platform::SystemClipboard>();
    // What the field shows now: a bound text may have changed since it was built.
    app::clipboard::copy_with_feedback(*clipboard, field->text().toStdString());
    return toolkit::EventFlow::Stop;
  });
  return field;
}

}  // namespace vek::app::ui::settings
