/*
 * Lays out single settings rows apart from a real page, so that badges, control widths, long texts
 * and the source tooltip can be seen side by side. Small builders make the controls over signals
 * of their own, and the sheet puts them in rows inside columns of fixed width, grouped under
 * titled sections. The source of a value is passed to a row by hand, not worked out from a
 * configuration, so the text in a control and its badge have to be kept in agreement here. The
 * badge rows are built twice by the same function, at 760 and at 720 px, which makes the width the
 * one thing that differs.
 */
#include <string>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/pages/settings/rows.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/rows_view.h"
#include "reactive/reactive.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace settings_rows_parts {

using app::settings::RowWidth;
using app::settings::ValueSource;
using app::theme::Length;
using app::theme::StyleRecord;

// A column of rows as a section page lays them, `width` wide.
toolkit::View* rows_column(double width) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  col->set_layer(0, s);
  return col;
}

QWidget* text_control(const char* text) {
  return ui::settings::text_field(reactive::create_signal(std::string(text)));
}

// A field that takes the room it is given, as a fill row's control does.
QWidget* filling_text_control(const char* text) {
  // The look is taken from the select field's style and just the width is replaced. 100 percent
  // makes the field follow the room its row leaves, where text_control keeps the width text_field
  // gives it.
  auto* input = ui::components::text_input(reactive::create_signal(std::string(text)));
  toolkit::bind(
      input,
      [] {
        StyleRecord s = app::settings::select_field_style();
        s.width = Length::percent(100);
        return s;
      },
      1);
  return input;
}

QWidget* switch_control(bool on) { return ui::components::toggle_switch(reactive::create_signal(on)); }

QWidget* theme_select() {
  ui::components::SelectSpec spec;
  spec.options = {{"One Dark Vek", "One Dark Vek"}, {"Light Vek", "Light Vek"}};
  spec.value = reactive::create_signal(std::string("Light Vek"));
  // The closure captures copies of the options and the value signal, not the spec, which is moved
  // away below and is gone when this function returns. With "Light Vek" in the signal the lookup
  // finds the second option and yields its label.
  spec.trigger_text = [options = spec.options, value = spec.value] {
    return app::components::current_label(options, value.get()).label;
  };
  spec.full_width = true;
  return ui::components::select(std::move(spec));
}

// The rows of the badges state: one per source, with the three kinds of control.
void add_badge_rows(toolkit::View* col) {
  // The third argument is the default's text. Here the control says 300 and the default is "300
  // seconds", which fits the Default source; in the next row 250 differs from "200 entries", which
  // fits User.
  col->add(ui::settings::setting_row("Cache TTL (seconds)", text_control("300"), "300 seconds",
                                     ValueSource::Default));
  col->add(ui::settings::setting_row("Cache Size", text_control("250"), "200 entries", ValueSource::User));
  col->add(ui::settings::setting_row("Theme", theme_select(), "One Dark Vek", ValueSource::Local));
  // Off against a default of "On", so the switch differs from its default as a User source
  // implies; the switch after it agrees with its default and is given the Default source.
  col->add(ui::settings::setting_row("Price refresh", switch_control(false), "On", ValueSource::User));
  col->add(ui::settings::setting_row("Data export", switch_control(true), "On", ValueSource::Default));
  col->add(ui::settings::setting_row("A label far longer than its two hundred pixel column",
                                     text_control("12"), "12", ValueSource::Local));
}

// The badge's tooltip drawn open below the badge, where the window's overlay puts it.
toolkit::View* badge_with_tooltip() {
  // The tooltip is an ordinary label in a second row under the setting, since a still picture has
  // no pointer to hover with.
  auto* col = rows_column(760);
  col->add(ui::settings::setting_row("Cache Size", text_control("250"), "200 entries", ValueSource::User));
  auto* under = new toolkit::View(toolkit::Axis::Row);
  StyleRecord s;
  // The row must span the column, because End pushes the tip to the right edge of whatever width
  // the row has; a row as narrow as its content would leave the tip at the left.
  s.width = Length::percent(100);
  s.justify_content = app::theme::JustifyContent::End;
  s.padding.top = 4;
  under->set_layer(0, s);
  // Takes the same "200 entries" as the row above it, so the tip speaks of that row's default.
  // Change both together.
  auto* tip =
      new toolkit::TextLabel(QString::fromStdString(app::settings::value_source_tooltip_text("200 entries")));
  toolkit::bind(tip, [] { return app::theme::value_source_tooltip_style(); });
  under->add(tip);
  col->add(under);
  return col;
}

}  // namespace settings_rows_parts
}  // namespace

void settings_rows_sheet(toolkit::View& page) {
  using namespace settings_rows_parts;

  auto* badges = section(QStringLiteral("badges: default (no badge), user.toml, local.toml"));
  auto* badge_rows = rows_column(760);
  add_badge_rows(badge_rows);
  badges->add(badge_rows);
  page.add(badges);

  auto* fill = section(QStringLiteral("fill-row: the control takes the free width"));
  auto* fill_rows = rows_column(760);
  fill_rows->add(ui::settings::setting_row("Vault folder", filling_text_control("/home/me/Documents/Vault"),
                                           "notes", ValueSource::User, RowWidth::Fill));
  // A fill row with the Default source, next to one with the User source, shows how the free width
  // comes out with and without a badge.
  fill_rows->add(ui::settings::setting_row("Visible Columns", filling_text_control("symbol, value"), "all",
                                           ValueSource::Default, RowWidth::Fill));
  fill->add(fill_rows);
  page.add(fill);

  auto* info = section(QStringLiteral("info-row-long-path"));
  auto* info_rows = rows_column(760);
  // The adjacent literals join into one path with no blank in it, so there is no space at which
  // the value could be broken over lines.
  info_rows->add(ui::settings::info_row("Index Location",
                                        "/home/someone-with-a-long-name/.local/share/vek/profiles/"
                                        "research-2026/search/index/segments/current"));
  info_rows->add(ui::settings::info_row("Indexed Documents", "1284"));
  // An empty value is a case of its own: the row still has its label but no text to give it
  // height.
  info_rows->add(ui::settings::info_row("Empty value", ""));
  info->add(info_rows);
  page.add(info);

  auto* tooltip = section(QStringLiteral("badge-tooltip (after 600 ms)"));
  tooltip->add(badge_with_tooltip());
  page.add(tooltip);

  auto* narrow = section(QStringLiteral("narrow-720: a page column 720 px wide"));
  auto* narrow_rows = rows_column(720);
  // The rows are built afresh, not shared with the first section, because a widget can have one
  // parent at a time.
  add_badge_rows(narrow_rows);
  narrow->add(narrow_rows);
  page.add(narrow);
}

}  // namespace vek::app::ui::gallery
