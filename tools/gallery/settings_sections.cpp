// The Appearance, Performance and Allocation sections of the settings page, built over a
// draft and preferences of the sheet's own, each state a page column beside the next.
#include <QBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/toast/stack.h"
#include "app/logic/pages/settings/appearance.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/frame.h"
#include "app/logic/window/keymap/action_titles.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toast/toast_stack.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/pages/settings/sections_view.h"
#include "app/ui/window/frame/hotkey_dialog_view.h"
#include "core/config/config.h"
#include "data/keymap/keymap_store.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace settings_sections_parts {

using app::settings::SettingsContext;
using app::theme::Length;
using app::theme::StyleRecord;

// Handed to the page and the picker in place of the machine's installed fonts, so the sheet lists
// the same names wherever it is drawn.
const std::vector<std::string> kFamilies = {
    "DejaVu Sans", "DejaVu Sans Mono", "Inter",   "JetBrains Mono", "Liberation Sans", "Liberation Serif",
    "Noto Sans",   "Open Sans",        "PT Sans", "Source Sans 3",  ".Hidden UI"};

// A context whose files hold `user` (and `local`) and whose preferences start as given.
SettingsContext context(const std::string& user, const std::string& local = {}, bool hide_amounts = false) {
  // The layers and the preference signals are filled separately, and nothing here carries a value
  // from one to the other. A state such as hidden amounts must therefore give both the TOML text,
  // which says where the value comes from, and hide_amounts, which is the value in effect.
  SettingsContext ctx = settings_context(user, local);
  // Read when the context is made, so the page starts from the theme the gallery is being drawn
  // in, whatever ui.theme in the text says.
  ctx.prefs.theme = reactive::create_signal(app::theme::current());
  ctx.prefs.ui_font_family = reactive::create_signal(std::string("@theme-default"));
  ctx.prefs.hide_amounts = reactive::create_signal(hide_amounts);
  ctx.prefs.allocation_exclude_cash = reactive::create_signal(false);
  ctx.prefs.motion = reactive::create_signal(core::config::MotionConfig{});
  return ctx;
}

// States side by side from their top, each as tall as it needs (a wrapping row would lay
// the pages out at a height of its own guess).
toolkit::View* side_by_side() {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  StyleRecord s;
  s.column_gap = 24;
  s.align_items = app::theme::AlignItems::Start;
  s.padding.bottom = 24;
  row->set_layer(0, s);
  return row;
}

toolkit::View* popup_card(double width) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  // The popup style is made for a card floating at a point. Dropping its position and inset lets
  // the column lay the card out in its normal flow; without that it would be placed outside the
  // layout it is shown in.
  toolkit::bind(card, [width] {
    StyleRecord s = app::components::popup_card_style(0, 0, width);
    s.position.reset();
    s.inset = {};
    return s;
  });
  return card;
}

// A keyboard page's context: the keymap of its layers over a configuration folder that
// holds no user keymap, and the hotkey dialog's signals.
SettingsContext keyboard_context(const std::string& user, const std::string& local = {}) {
  // The configuration has to exist first, as the keymap is loaded from the layer names found in
  // it. The keymap is then fixed: it is computed once here, and a later change to the
  // configuration does not rebuild it.
  SettingsContext ctx = context(user, local);
  // Set before the load below, which dereferences this optional.
  ctx.keymap_folder = std::filesystem::temp_directory_path() / "vek-gallery-no-keymaps";
  // Read untracked because this is a single load while the fixture is built, not a computation
  // that should run again when the configuration changes.
  ctx.keys.keymap =
      reactive::create_signal(std::make_shared<const core::keymap::Keymap>(data::keymap::load_configured(
          *ctx.keymap_folder, app::settings::configured_keymaps(ctx.config.get_untracked()))));
  // The dialog starts closed, with no request and an empty capture. The page and the dialog must
  // be given these same signals, or a click on Record in one would not open the other.
  ctx.keys.hotkey_dialog_open = reactive::create_signal(false);
  ctx.keys.hotkey_request = reactive::create_signal(std::optional<app::state::HotkeyRequest>());
  ctx.keys.hotkey_capture = reactive::create_signal(app::state::HotkeyCapture{});
  return ctx;
}

// The shown widget of that name (inside the shortcut row of `row` when given).
QWidget* named_in(QWidget* root, const char* name, const std::string& row = {}) {
  // Names such as settings-shortcut-record occur in more than one row, and findChild returns a
  // single match, so a given row first narrows the search. "Global/SyncNow" becomes the object
  // name "settings-shortcut-Global/SyncNow"; if no such row exists root turns null and the result
  // is null, not a match from elsewhere on the page.
  if (!row.empty()) root = root->findChild<QWidget*>(QString::fromStdString("settings-shortcut-" + row));
  return root ? root->findChild<QWidget*>(QString::fromUtf8(name)) : nullptr;
}

void click_named(QWidget* root, const char* name, const std::string& row = {}) {
  // Sends a press and a release to the middle of the widget, in its own coordinates, so the click
  // takes the same path as a user's. A missing widget is skipped silently and the state stays as
  // it was before the click.
  if (QWidget* w = named_in(root, name, row)) QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Scrolls the column so the row stands near its top.
void scroll_to_shortcut(QWidget* root, const std::string& row) {
  // Works on a column that may not have been laid out yet, so it sizes the content and sets the
  // scroll range itself before it moves.
  auto* area = root->findChild<QScrollArea*>();
  QWidget* line = root->findChild<QWidget*>(QString::fromStdString("settings-shortcut-" + row));
  if (!area || !line || !area->widget()) return;
  // Gives the content its preferred size; before this the row's position could not be relied on.
  area->widget()->adjustSize();
  // A scroll bar clamps its value to its range, so the maximum is raised first; otherwise the
  // value set next could be cut back to the old limit.
  area->verticalScrollBar()->setMaximum(area->widget()->height());
  // Leaves 160 px above the row: one at y 900 scrolls to 740. A row nearer the top than that gives
  // a negative value, which the bar clamps to its minimum.
  area->verticalScrollBar()->setValue(line->mapTo(area->widget(), QPoint(0, 0)).y() - 160);
}

}  // namespace settings_sections_parts
}  // namespace

// Shared by the sheets that need a context with layers but set up their own inputs. Text that does
// not parse leaves its layer empty without a message, and empty text gives a layer with no keys. A
// new draft is created per call, so an edit in one column does not appear in another.
app::settings::SettingsContext settings_context(const std::string& user, const std::string& local) {
  app::settings::SettingsContext ctx;
  core::config::LayeredConfig layers;
  if (auto u = core::config::parse_toml(user); u.ok()) layers.user = *u;
  if (auto l = core::config::parse_toml(local); l.ok()) layers.local = *l;
  ctx.draft = app::settings::create_draft();
  ctx.config = reactive::create_signal(layers);
  // The closure owns a copy, since the local layers end with this call while the page may ask for
  // them later.
  ctx.disk_layers = [layers] { return layers; };
  return ctx;
}

// Nests the content in the page's frame and body styles and puts the result in a scroll area of
// fixed size, so a page taller than height is cut off at the bottom edge and scrolls, as in the
// window. The states pick heights to suit what they must show.
QWidget* settings_column(QWidget* content, double width, double height) {
  auto* frame = toolkit::box(toolkit::Axis::Column, app::settings::page_frame_style);
  frame->add(content);
  auto* body = toolkit::box(toolkit::Axis::Column, app::settings::page_body_style);
  body->add(frame);
  auto* inner = new toolkit::View(toolkit::Axis::Column);
  inner->add(body);
  // The stretch takes up the spare height below a short page; without it the body would be spread
  // over the full height.
  if (auto* rows = qobject_cast<QBoxLayout*>(inner->layout())) rows->addStretch(1);
  QScrollArea* area = toolkit::transparent_scroll_area(inner);
  // Qt sizes are whole pixels, so a fraction in width or height is cut off, not rounded.
  area->setFixedSize(static_cast<int>(width), static_cast<int>(height));
  auto* box = new toolkit::View(toolkit::Axis::Column);
  // The scroll area is transparent, so the outer box supplies the page's background. The colour is
  // read inside the binding and not once beforehand, which lets it follow the theme.
  toolkit::bind(box, [] {
    app::theme::StyleRecord s;
    s.background = app::theme::color(core::theme::ThemeToken::BgPrimary);
    return s;
  });
  box->add(area);
  return box;
}

void settings_appearance_sheet(toolkit::View& page) {
  using namespace settings_sections_parts;
  auto* row = side_by_side();
  row->add(captioned(QStringLiteral("loaded: the theme, Theme default font, motion on"),
                     settings_column(ui::settings::appearance_page(
                                         context("[ui]\ntheme = \"One Dark Vek\"\n"), kFamilies, false),
                                     760)));
  auto* right = new toolkit::View(toolkit::Axis::Column);
  // Held by a shared pointer because the list built from it keeps using the options and the value
  // after this function has ended.
  auto picker = std::make_shared<components::SearchSelectSpec>();
  picker->options = reactive::create_signal(app::settings::font_family_options(kFamilies));
  picker->value = reactive::create_signal(std::string("@theme-default"));
  picker->placeholder = std::string(app::settings::kFontFamilyPlaceholder);
  picker->max_list_height = app::settings::kFamilyPopupHeight;
  // The card and the list inside it are given the same width constant; they have to agree or the
  // list would not fit its card.
  auto* card = popup_card(app::settings::kFamilyPopupWidth);
  // The query signal starts as "sa", so the list is filtered from the start without typing. The
  // empty callback stands where the real popover has something to do, as there is no popover here.
  components::fill_search_select(card, picker, reactive::create_signal(std::string("sa")),
                                 app::settings::kFamilyPopupWidth, [] {});
  right->add(captioned(QStringLiteral("font-picker-filtered: \"sa\", labels beginning with it first"), card));
  page.add(row);
  row->add(right);
  auto* second = side_by_side();
  // The last argument, true in this state alone, tells the page that the system asks for reduced
  // motion; it is passed in so the picture does not depend on the machine's own setting.
  second->add(captioned(
      QStringLiteral("reduce-motion-detected: the OS asks for reduced motion; ui.font_size in local.toml"),
      settings_column(ui::settings::appearance_page(context("", "[ui]\nfont_size = 14\n"), kFamilies, true),
                      760)));
  // Hiding is stated twice on purpose, as text for the user layer and as the true that sets the
  // preference signal.
  second->add(captioned(
      QStringLiteral("amounts-hidden: Hide Amounts on, from user.toml"),
      settings_column(
          ui::settings::appearance_page(context("[ui]\nhide_amounts = true\n", "", true), kFamilies, false),
          760)));
  page.add(second);
}

void settings_performance_sheet(toolkit::View& page) {
  using namespace settings_sections_parts;
  auto* row = side_by_side();
  row->add(captioned(QStringLiteral("defaults: no performance table"),
                     settings_column(ui::settings::performance_page(context("")), 760, 420)));
  // Two keys of one table come from the user layer and the third from the local layer, so rows
  // with different sources stand on the same page.
  row->add(captioned(
      QStringLiteral("user-values: 0.045, 0.99 and a Sortino target; the confidence from local.toml"),
      settings_column(ui::settings::performance_page(
                          context("[performance]\nrisk_free_rate = 0.045\nsortino_target = 0.08\n",
                                  "[performance]\nvar_confidence = 0.99\n")),
                      760)));
  page.add(row);
}

void settings_allocation_sheet(toolkit::View& page) {
  using namespace settings_sections_parts;
  auto* row = side_by_side();
  row->add(captioned(QStringLiteral("defaults: no allocation table"),
                     settings_column(ui::settings::allocation_page(context("")), 760)));
  // session_filter_persist must stay above [allocation.targets]: in TOML a key belongs to the last
  // table header before it, and below that header it would become a target. The four targets add
  // up to 1: 0.6 + 0.2 + 0.15 + 0.05.
  const std::string configured =
      "[allocation]\ndefault_scheme = \"sector\"\ncenter_summary = \"weight\"\ntarget_drift_threshold = "
      "0.05\n"
      "session_filter_persist = false\n[allocation.targets]\nequity = 0.6\netf = 0.2\nfixed_income = 0.15\n"
      "cash = 0.05\n";
  row->add(captioned(QStringLiteral("configured: sector, weight, 5%, four targets; Remember off"),
                     settings_column(ui::settings::allocation_page(context(configured)), 760)));
  // Both layers set default_scheme, "sector" in the user text and "region" in the local one, which
  // shows the row when one layer overrides the other.
  row->add(captioned(QStringLiteral("narrow-720: the page column at 720 px; Default Scheme from local.toml"),
                     settings_column(ui::settings::allocation_page(
                                         context(configured, "[allocation]\ndefault_scheme = \"region\"\n")),
                                     720)));
  page.add(row);
}

void settings_keyboard_sheet(toolkit::View& page) {
  using namespace settings_sections_parts;
  auto* row = side_by_side();
  row->add(captioned(QStringLiteral("default-layers: no keymap setting, the custom shortcuts below"),
                     settings_column(ui::settings::keyboard_page(keyboard_context("")), 760, 1100)));
  row->add(captioned(
      QStringLiteral("vim-on: keymap = [\"vim\"] in user.toml, the switch on"),
      settings_column(ui::settings::keyboard_page(keyboard_context("keymap = [\"vim\"]\n")), 760, 1100)));
  row->add(captioned(
      QStringLiteral("narrow-720: the page column at 720 px, keymap in local.toml"),
      settings_column(ui::settings::keyboard_page(keyboard_context("", "keymap = [\"mine\", \"vim\"]\n")),
                      720, 1100)));
  page.add(row);

  auto* second = side_by_side();
  {
    // One context serves both the page and the dialog, so the click on the page and the capture
    // set below reach the same signals.
    const SettingsContext ctx = keyboard_context("");
    QWidget* shown = settings_column(ui::settings::keyboard_page(ctx), 760, 1100);
    // Done before the dialog goes on top, so the row being recorded stands in view behind it.
    scroll_to_shortcut(shown, "Global/SyncNow");
    // Installed before the click, so that the dialog is there to answer the request the click
    // makes.
    frame::install_hotkey_dialog(shown, ctx.keys);
    click_named(shown, "settings-shortcut-record", "Global/SyncNow");
    // Written after the click, so it takes the place of whatever capture the recording starts
    // with. Setting it directly puts the chord in the dialog without real key events.
    app::state::HotkeyCapture capture;
    capture.chords = {core::keymap::KeyChord{core::keymap::Key::character(U'k'), false, false, false, true}};
    ctx.keys.hotkey_capture.set(capture);
    second->add(captioned(QStringLiteral("recording-conflict: Record on Sync Now, Ctrl+K taken by the "
                                         "palette; the dialog says so and Save waits"),
                          shown));
  }
  {
    // A context of its own, so the dialog opened in the state before does not show here. One click
    // asks the question and no second click answers it, so the picture stays at the confirmation.
    const SettingsContext ctx = keyboard_context("");
    QWidget* shown = settings_column(ui::settings::keyboard_page(ctx), 760, 1100);
    click_named(shown, "settings-shortcuts-reset");
    second->add(captioned(QStringLiteral("reset-confirm: Reset to defaults asks before the user keymap goes"),
                          shown));
  }
  page.add(second);
}

void settings_network_sheet(toolkit::View& page) {
  using namespace settings_sections_parts;
  auto* row = side_by_side();
  row->add(captioned(QStringLiteral("defaults: no network table"),
                     settings_column(ui::settings::network_page(context("")), 760, 220)));
  // 120 is a number a user can write by hand though the page does not offer it as a choice; the
  // state shows what the row does with such a value.
  row->add(captioned(
      QStringLiteral("hand-written: 120 s in user.toml shows the first choice; 24/7 from local.toml"),
      settings_column(ui::settings::network_page(context("[network]\nsync_interval_secs = 120\n",
                                                         "[network]\nmarket_hours = \"24/7\"\n")),
                      760, 220)));
  page.add(row);
}

void settings_charts_sheet(toolkit::View& page) {
  using namespace settings_sections_parts;
  auto* row = side_by_side();
  row->add(captioned(QStringLiteral("defaults: no charts keys, no saved workspaces"),
                     settings_column(ui::settings::charts_page(context("")), 760, 1760)));
  // Not const, unlike the contexts above, because the workspace list is added to it afterwards.
  SettingsContext configured = context(
      "[charts]\ndefault_type = \"candles\"\ndefault_range = \"5Y\"\nshow_grid = true\n"
      "[charts.drawings]\ndefault_color = \"#E0AF68\"\nsnap = \"None\"\ndefault_width = 3\n"
      "[workspaces.export]\ndefault_directory = \"/home/me/Charts\"\n",
      "[charts]\ndefault_layout = \"two_by_two\"\n");
  std::vector<data::repo::WorkspaceSummary> saved;
  const char* names[] = {"Tech & Growth", "Dividend income", "Rates watch",
                         "Energy",        "Semis vs index",  "Crypto 24/7"};
  // The index is raised by one for the id, so the first name gets "ws-1" and the sixth "ws-6"; the
  // ids must differ for the rows to be told apart. The count follows the array, so names can be
  // added without touching the loop.
  for (size_t i = 0; i < std::size(names); ++i)
    saved.push_back({core::WorkspaceId("ws-" + std::to_string(i + 1)), names[i], {}});
  // Assigned before the context goes to charts_page below, as the page is built from what the
  // context holds at that time.
  configured.workspace_list = reactive::create_signal(saved);
  row->add(captioned(QStringLiteral("configured, workspaces-M: user.toml and local.toml values, six saved"),
                     settings_column(ui::settings::charts_page(configured), 760, 1760)));
  row->add(captioned(QStringLiteral("narrow-720: the page column at 720 px"),
                     settings_column(ui::settings::charts_page(context("")), 720, 1760)));
  {
    // What the field shows while its check runs: the typed text, not yet the symbol.
    QWidget* shown = settings_column(ui::settings::charts_page(context("")), 760, 1760);
    // The text is set on the inner editor, with no Return key and no change of focus, so the field
    // keeps "qqq" in lower case as typed. If the field is not found by its name the column shows
    // the plain defaults.
    if (auto* field =
            shown->findChild<ui::components::TextInput*>(QStringLiteral("settings-benchmark-symbol")))
      field->editor()->setText(QStringLiteral("qqq"));
    row->add(
        captioned(QStringLiteral("benchmark-checking: \"qqq\" typed, its check not yet answered"), shown));
  }
  page.add(row);
}

}  // namespace vek::app::ui::gallery
