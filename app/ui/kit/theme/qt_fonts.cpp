#include "app/ui/kit/theme/qt_fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "app/logic/kit/theme/fonts.h"
#include "core/theme/theme.h"
#include "log/log.h"

// Outside any namespace, as the resource's initialiser is declared there.
static void init_font_resource() { Q_INIT_RESOURCE(vek_fonts); }

namespace vek::app::ui::theme {

namespace {
constexpr std::string_view kLogTarget = "vek::theme";

constexpr std::array<std::string_view, 7> kBuiltInFontResources = {
    ":/fonts/Inter-Regular.otf",      ":/fonts/Inter-Medium.otf",          ":/fonts/Inter-SemiBold.otf",
    ":/fonts/Inter-Bold.otf",         ":/fonts/JetBrainsMono-Regular.ttf", ":/fonts/JetBrainsMono-Medium.ttf",
    ":/fonts/JetBrainsMono-Bold.ttf",
};
}  // namespace

std::span<const std::string_view> built_in_font_resources() { return kBuiltInFontResources; }

void QtFontCatalog::register_built_in_faces() {
  init_font_resource();
  for (std::string_view path : built_in_font_resources()) {
    QString resource = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    if (QFontDatabase::addApplicationFont(resource) < 0) {
      // The families stay available from the system when it has them; text still shows.
      log::warn(kLogTarget, "built-in font could not be registered", {{"font", std::string(path)}});
    }
  }
}

std::vector<std::string> QtFontCatalog::installed_families() {
  std::vector<std::string> out;
  const QStringList families = QFontDatabase::families();
  out.reserve(static_cast<size_t>(families.size()));
  for (const QString& family : families) out.push_back(family.toStdString());
  return out;
}

void use_built_in_fonts() {
  app::theme::install_font_catalog(std::make_shared<QtFontCatalog>());
  app::theme::register_built_in_fonts();
  // Until start-up installs the active theme, the window takes the default theme's family.
  std::string family =
      app::theme::resolve_font_family(core::theme::built_in_default().fonts.ui, "sans-serif");
  QFont font = QApplication::font();
  font.setFamily(QString::fromStdString(family));
  QApplication::setFont(font);
}

}  // namespace vek::app::ui::theme
