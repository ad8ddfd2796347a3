/*
 * Turns a theme into the colours of stock Qt widgets: one QPalette for the whole application, and
 * style sheet text for the menu bar, alerts and the file dialog. follow_native_look runs an effect
 * that reads the active theme, passes it to apply_native_look and then restyles the window's menu
 * bar. apply_native_look also stores a copy of the theme, which native_theme hands out later. The
 * alert and file dialog sheets are just built as text here; setting them on a widget is left to
 * the caller.
 */
#include "app/ui/kit/theme/native_look.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/ui/kit/toolkit/qss.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::theme {

namespace {
QColor qt(const core::theme::Theme& t, core::theme::ThemeToken token) {
  return toolkit::to_qcolor(app::theme::color(t, token));
}
QString css(const core::theme::Theme& t, core::theme::ThemeToken token) {
  return toolkit::css_colour(app::theme::color(t, token));
}
}  // namespace

// The three colour groups are filled alike except for WindowText, Text and ButtonText, which take
// the tertiary text colour when disabled. Placeholder text is tertiary in all three.
QPalette native_palette(const core::theme::Theme& t) {
  using core::theme::ThemeToken;
  QPalette p;
  const QColor surface = toolkit::to_qcolor(app::theme::elevated_background(t));
  // setColor with a group changes that group alone, so a role set for Active would not reach
  // Inactive or Disabled windows without this loop.
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool off = g == QPalette::Disabled;
    const QColor text = off ? qt(t, ThemeToken::TextTertiary) : qt(t, ThemeToken::TextPrimary);
    p.setColor(g, QPalette::Window, qt(t, ThemeToken::BgPrimary));
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Base, qt(t, ThemeToken::BgSurface));
    p.setColor(g, QPalette::AlternateBase, qt(t, ThemeToken::BgSidebar));
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::Button, surface);
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::BrightText, qt(t, ThemeToken::TextPrimary));
    p.setColor(g, QPalette::Highlight, qt(t, ThemeToken::BgSelected));
    p.setColor(g, QPalette::HighlightedText, qt(t, ThemeToken::TextPrimary));
    p.setColor(g, QPalette::ToolTipBase, surface);
    p.setColor(g, QPalette::ToolTipText, qt(t, ThemeToken::TextPrimary));
    p.setColor(g, QPalette::PlaceholderText, qt(t, ThemeToken::TextTertiary));
    p.setColor(g, QPalette::Link, qt(t, ThemeToken::TextAccent));
    // Light to Dark are the shades Qt styles use for bevels and frames. Two border colours serve
    // the four of them: subtle for the light pair, default for the dark pair.
    p.setColor(g, QPalette::Light, qt(t, ThemeToken::BorderSubtle));
    p.setColor(g, QPalette::Midlight, qt(t, ThemeToken::BorderSubtle));
    p.setColor(g, QPalette::Mid, qt(t, ThemeToken::BorderDefault));
    p.setColor(g, QPalette::Dark, qt(t, ThemeToken::BorderDefault));
    p.setColor(g, QPalette::Shadow, qt(t, ThemeToken::ShadowStrong));
  }
  return p;
}

// The arguments fill the markers by number: %1 is the sidebar background, %7 the tertiary text. %3
// stands for the bar's bottom line, the menu outline and the separator, so one argument colours
// all three.
QString menu_style_sheet(const core::theme::Theme& t) {
  using core::theme::ThemeToken;
  return QStringLiteral(
             "QMenuBar { background: %1; color: %2; border-bottom: 1px solid %3; }"
             "QMenuBar::item { background: transparent; padding: 3px 8px; border-radius: 4px; }"
             "QMenuBar::item:selected, QMenuBar::item:pressed { background: %4; }"
             "QMenu { background: %5; color: %2; border: 1px solid %3; padding: 4px; }"
             "QMenu::item { padding: 4px 24px 4px 10px; border-radius: 4px; }"
             "QMenu::item:selected { background: %6; }"
             "QMenu::item:disabled { color: %7; }"
             "QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }")
      // Outlined and divided as the window's own menus are: the subtle border is the raised
      // panel's own colour in a light theme.
      .arg(css(t, ThemeToken::BgSidebar), css(t, ThemeToken::TextPrimary), css(t, ThemeToken::BorderDefault),
           css(t, ThemeToken::BgHover), toolkit::css_colour(app::theme::elevated_background(t)),
           css(t, ThemeToken::BgSelected), css(t, ThemeToken::TextTertiary));
}

// Hover changes just the background and the default button just the border colour, so a hovered
// default button shows both. The label rule with the id adds weight alone and keeps the colour of
// the QLabel rule before it.
QString alert_style_sheet(const core::theme::Theme& t) {
  using core::theme::ThemeToken;
  return QStringLiteral(
             "QMessageBox { background: %1; }"
             "QMessageBox QLabel { color: %2; }"
             // The alert's title, inside the box: what happened, above the explanation.
             "QMessageBox QLabel#qt_msgbox_label { font-weight: 600; }"
             "QMessageBox QPushButton { background: %3; color: %2; border: 1px solid %4; border-radius: 6px;"
             " padding: 4px 16px; min-width: 64px; }"
             "QMessageBox QPushButton:hover { background: %5; }"
             "QMessageBox QPushButton:default { border-color: %6; }")
      .arg(toolkit::css_colour(app::theme::elevated_background(t)), css(t, ThemeToken::TextPrimary),
           css(t, ThemeToken::BgSurface), css(t, ThemeToken::BorderDefault), css(t, ThemeToken::BgHover),
           css(t, ThemeToken::BorderFocus));
}

// Markers match by number, not by where they first appear: %6, the selection, occurs in the text
// before %5, the hover colour. Inserting an argument in the middle therefore shifts the later
// numbers in the sheet. Every selector starts with QFileDialog, so the rules do not reach widgets
// outside such a dialog.
QString file_dialog_style_sheet(const core::theme::Theme& t) {
  using core::theme::ThemeToken;
  return QStringLiteral(
             "QFileDialog { background: %1; color: %2; }"
             "QFileDialog QLabel { color: %2; }"
             "QFileDialog QLineEdit, QFileDialog QComboBox { background: %3; color: %2; border: 1px solid %4;"
             " border-radius: 4px; padding: 3px 6px; selection-background-color: %6; }"
             "QFileDialog QComboBox QAbstractItemView { background: %3; color: %2; "
             "selection-background-color: %6; }"
             "QFileDialog QTreeView, QFileDialog QListView, QFileDialog QSidebar { background: %3; color: %2;"
             " border: 1px solid %4; alternate-background-color: %7; selection-background-color: %6;"
             " selection-color: %2; }"
             "QFileDialog QHeaderView::section { background: %1; color: %8; border: none;"
             " border-bottom: 1px solid %4; padding: 3px 6px; }"
             "QFileDialog QPushButton { background: %3; color: %2; border: 1px solid %4; border-radius: 6px;"
             " padding: 4px 16px; min-width: 64px; }"
             "QFileDialog QPushButton:hover { background: %5; }"
             "QFileDialog QPushButton:default { border-color: %9; }"
             "QFileDialog QPushButton:disabled { color: %8; }"
             "QFileDialog QToolButton { background: transparent; color: %2; border: none; border-radius: 4px;"
             " padding: 2px; }"
             "QFileDialog QToolButton:hover { background: %5; }")
      .arg(toolkit::css_colour(app::theme::elevated_background(t)), css(t, ThemeToken::TextPrimary),
           css(t, ThemeToken::BgSurface), css(t, ThemeToken::BorderDefault), css(t, ThemeToken::BgHover),
           css(t, ThemeToken::BgSelected), css(t, ThemeToken::BgSidebar), css(t, ThemeToken::TextSecondary),
           css(t, ThemeToken::BorderFocus));
}

namespace {
// Built on the first call, so it is ready whatever the order of static initialisation. The
// reference is writable: apply_native_look assigns through it.
core::theme::Theme& applied() {
  static core::theme::Theme theme = core::theme::built_in_default();
  return theme;
}
}  // namespace

void apply_native_look(const core::theme::Theme& theme) {
  applied() = theme;
  // The theme is stored before this check, so native_theme is right even when there is no
  // application or just a QCoreApplication, which has no palette.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QApplication::setPalette(native_palette(theme));
}

// The reference is to the shared copy, whose contents change at the next apply_native_look. Copy
// it to keep the old colours.
const core::theme::Theme& native_theme() { return applied(); }

void follow_native_look(QMainWindow& window) {
  // The effect can outlive the window. The palette belongs to the application and is still updated
  // then; the menu bar step is skipped.
  QPointer<QMainWindow> guard(&window);
  reactive::create_effect([guard] {
    const core::theme::Theme t = app::theme::current();
    apply_native_look(t);
    // QMainWindow::menuBar creates an empty bar when the window has none, so this is never a null
    // call.
    if (guard) guard->menuBar()->setStyleSheet(menu_style_sheet(t));
  });
}

}  // namespace vek::app::ui::theme
