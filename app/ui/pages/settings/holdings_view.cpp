/*
 * Builds the holdings part of the settings window from a table of fields kept in the logic layer.
 * First a signal is made for each field from the live config and bound to the draft; then the
 * fields are walked in display order and each gets a control over its signal, so an edit travels
 * from control to signal to draft. The source mark on a row is worked out from the disk layers,
 * while the starting values come from the live ones. Both passes switch on the field's kind, and
 * they must agree on which of the three maps holds that kind.
 */
#include "app/ui/pages/settings/holdings_view.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/settings/holdings.h"
#include "app/logic/pages/settings/rows.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/settings/accounts_view.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/window/customize/helpers_view.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using app::theme::StyleRecord;
using logic::HoldingsField;
using logic::HoldingsFieldKind;
using T = core::theme::ThemeToken;

StyleRecord holdings_column() {
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.min_width = app::theme::Length::px(0);
  return s;
}

// The field signals of one build, by key.
struct Fields {
  // The map keys are views that own no characters, so the text behind each field's key must
  // outlive this struct.
  std::map<std::string_view, reactive::Signal<std::string>> texts;
  std::map<std::string_view, reactive::Signal<bool>> switches;
  std::map<std::string_view, reactive::Signal<std::vector<std::string>>> lists;
};

// Makes and binds the signals in table order, not display order; the maps let the later pass look
// them up by key in whatever order it needs.
Fields bind_fields(const logic::SettingsContext& ctx, const core::config::HoldingsConfig& record) {
  Fields out;
  for (const HoldingsField& f : logic::holdings_fields()) {
    // The alternative held in this value must match the field's kind: a bool for Bool, a list of
    // strings for Texts, and a string for the other kinds. std::get throws std::bad_variant_access
    // on a mismatch, so a new field needs both sides set together.
    const logic::HoldingsValue initial = logic::holdings_initial_value(record, f.key);
    switch (f.kind) {
      case HoldingsFieldKind::Bool: {
        const bool on = std::get<bool>(initial);
        auto field = reactive::create_signal(on);
        logic::bind_switch(ctx.draft, field, on, f.key);
        out.switches.emplace(f.key, field);
        break;
      }
      case HoldingsFieldKind::Texts: {
        const auto& list = std::get<std::vector<std::string>>(initial);
        auto field = reactive::create_signal(list);
        logic::bind_texts(ctx.draft, field, list, f.key);
        out.lists.emplace(f.key, field);
        break;
      }
      // A whole number is edited as text, which lets the same string select serve it. It differs
      // from the text kinds in its binder alone, and it lands in the same map.
      case HoldingsFieldKind::Integer: {
        const auto& text = std::get<std::string>(initial);
        auto field = reactive::create_signal(text);
        logic::bind_integer_text(ctx.draft, field, text, f.key);
        out.texts.emplace(f.key, field);
        break;
      }
      // These three kinds differ in the control they get later, not in how they are stored, so one
      // branch binds them all.
      case HoldingsFieldKind::Text:
      case HoldingsFieldKind::FreeText:
      case HoldingsFieldKind::AccountFilter: {
        const auto& text = std::get<std::string>(initial);
        auto field = reactive::create_signal(text);
        logic::bind_text(ctx.draft, field, text, f.key);
        out.texts.emplace(f.key, field);
        break;
      }
    }
  }
  return out;
}

// Serves both the Text and the Integer kind, since each holds its choice as a string.
QWidget* select_control(const HoldingsField& f, reactive::Signal<std::string> value) {
  components::SelectSpec spec;
  spec.options = f.options;
  spec.value = value;
  // The label is a function that reads the signal, so the closed select can follow the choice. It
  // captures the options and the signal by value because it runs after this function's reference
  // to the field may have ended.
  spec.trigger_text = [options = f.options, value] {
    return app::components::current_label(options, value.get()).label;
  };
  spec.min_width = 240;
  spec.full_width = true;
  toolkit::View* select = components::select(std::move(spec));
  select->setObjectName(QStringLiteral("settings-select-") + toolkit::text_of(f.key));
  return select;
}

// The account filter's row: its select is replaced whenever the accounts change, over the
// section's own field, so the chosen value stays.
toolkit::View* account_filter_row(const HoldingsField& f, reactive::Signal<std::string> value,
                                  const logic::SettingsContext& ctx, logic::ValueSource source) {
  // The slot stays in the setting row for good while its child is swapped, so the row itself need
  // not be rebuilt when the accounts change.
  auto* slot = new toolkit::View(toolkit::Axis::Row);
  StyleRecord full;
  full.width = app::theme::Length::percent(100);
  slot->set_layer(0, full);
  // The read of the rows is the one meant to make this closure run again. It captures the two
  // signals by value, as it is called again long after the context reference was passed in.
  toolkit::dyn_child(slot, [rows = ctx.accounts.rows, value]() -> QWidget* {
    std::vector<app::settings::AccountListRow> list;
    // The rows signal can be gone by the time this runs; the select is then built over an empty
    // account list instead of reading a dead signal.
    if (rows.is_alive()) list = rows.get();
    // Reads made while the select is built must not count as dependencies of the closure. Without
    // the untrack, a read of the chosen value there would replace the select each time the user
    // picks an entry.
    return reactive::untrack([&] { return account_filter_select(value, list); });
  });
  return setting_row(f.label, slot, f.default_text, source);
}
}  // namespace

toolkit::View* holdings_section(const app::settings::SettingsContext& ctx) {
  auto* page = toolkit::box(toolkit::Axis::Column, holdings_column);
  page->setObjectName(QStringLiteral("settings-holdings"));
  // An untracked snapshot: building the page must not subscribe the caller to the config.
  const core::config::LayeredConfig live = ctx.config.get_untracked();
  // The disk reader is optional; without one, the live layers also decide the source marks.
  const core::config::LayeredConfig disk = ctx.disk_layers ? ctx.disk_layers() : live;
  const core::config::HoldingsConfig record = logic::holdings_record(live);
  page->scope().run([&] {
    // This map set ends with the lambda. The controls are handed the signals themselves, so
    // nothing may keep a reference into the maps.
    const Fields fields = bind_fields(ctx, record);
    // Starts empty, so the first field always counts as a new group. With fields in groups A, A, B
    // the group changes at the first and the third. The display order must keep a group's fields
    // together, or its heading would appear twice.
    std::optional<logic::HoldingsGroup> group;
    for (const std::string_view key : logic::holdings_display_order()) {
      const HoldingsField& f = logic::holdings_field(key);
      if (group != f.group) {
        group = f.group;
        // A group may have no heading text; it is still remembered as the current group, but no
        // empty box is added.
        if (const std::string_view heading = logic::holdings_group_heading(f.group); !heading.empty()) {
          auto* box = new toolkit::View(toolkit::Axis::Column);
          box->add(customize::section_heading(toolkit::text_of(heading), T::TextPrimary));
          page->add(box);
        }
      }
      const logic::ValueSource source = logic::value_source(disk, f.key);
      switch (f.kind) {
        case HoldingsFieldKind::Bool: {
          // The lookup with at() throws std::out_of_range if the field was not stored under this
          // kind, so a case changed here must be changed in bind_fields too.
          auto* control = components::toggle_switch(fields.switches.at(f.key));
          control->setObjectName(QStringLiteral("settings-switch-") + toolkit::text_of(f.key));
          page->add(setting_row(f.label, control, f.default_text, source));
          break;
        }
        case HoldingsFieldKind::Texts: {
          // The chips offer the same column catalogue for each field of this kind, so a second
          // list field would also be a list of columns.
          auto* chips = column_chips(logic::holdings_column_catalog(), fields.lists.at(f.key));
          chips->setObjectName(QStringLiteral("settings-chips-") + toolkit::text_of(f.key));
          page->add(setting_row(f.label, chips, f.default_text, source, logic::RowWidth::Fill));
          break;
        }
        case HoldingsFieldKind::Text:
        case HoldingsFieldKind::Integer:
          page->add(setting_row(f.label, select_control(f, fields.texts.at(f.key)), f.default_text, source));
          break;
        case HoldingsFieldKind::FreeText: {
          auto* input = text_field(fields.texts.at(f.key));
          input->set_placeholder(toolkit::text_of(logic::kFreeTextPlaceholder));
          input->setObjectName(QStringLiteral("settings-text-") + toolkit::text_of(f.key));
          page->add(setting_row(f.label, input, f.default_text, source));
          break;
        }
        case HoldingsFieldKind::AccountFilter:
          page->add(account_filter_row(f, fields.texts.at(f.key), ctx, source));
          break;
      }
    }
  });
  return page;
}

}  // namespace vek::app::ui::settings
