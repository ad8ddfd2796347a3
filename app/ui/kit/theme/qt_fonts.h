#pragma once
// The text engine behind the theme's font functions: Qt's font database, with the seven
// faces compiled into the program as resources.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/fonts.h"

namespace vek::app::ui::theme {

// Resource paths of the built-in faces (":/fonts/Inter-Regular.otf", …).
std::span<const std::string_view> built_in_font_resources();

class QtFontCatalog final : public app::theme::FontCatalog {
 public:
  void register_built_in_faces() override;
  std::vector<std::string> installed_families() override;
};

// Installs the Qt catalogue, registers the built-in faces and makes the interface family of
// the built-in default theme the application's font. Needs the application object.
void use_built_in_fonts();

}  // namespace vek::app::ui::theme
