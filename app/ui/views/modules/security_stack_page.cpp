/*
 * Builds the security page's module stack from a fixed table: each row gives a module's id, span
 * and stretch flag, the catalog gives its title, and the body is one label made from that title.
 * The page function makes the stack's context inside the content view's scope, adds the stack if
 * there is a context, and wraps the content in a scroll area either way.
 */
#include "app/ui/views/modules/security_stack_page.h"

#include <QScrollArea>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/animation/scheduler.h"
#include "app/logic/catalog/catalog.h"
#include "app/logic/theme/surface_styles.h"
#include "app/logic/ui_context/ui_context.h"
#include "app/logic/views/security/styles.h"
#include "app/ui/toolkit/bindings.h"
#include "app/ui/toolkit/scroll_area.h"

namespace vek::app::ui::modules {

namespace {
namespace security_stack_page_detail {

using app::theme::StyleRecord;

struct Row {
  const char* id;
  uint8_t span;
  bool stretch;
};
constexpr Row kModules[] = {
    {"chart", 12, false},    {"financials", 8, false}, {"growth_margins", 4, false}, {"valuation", 7, true},
    {"estimates", 7, false}, {"filings", 5, false},    {"ownership", 6, false},      {"peers", 12, false},
    {"notes", 6, false},     {"activity", 6, false},   {"key_stats", 6, false},      {"about", 6, false},
};

// Takes the first option with this id and falls back to the id itself, so a module the catalog
// does not list still has a title.
std::string title_of(const std::string& id) {
  for (const auto& o : app::catalog::security_module_options().items)
    if (o.id == id) return o.label;
  return id;
}

StyleRecord page_style() {
  StyleRecord s = app::theme::full_width_surface_style();
  s.padding = {16.0, 24.0, 24.0, 24.0};
  return s;
}

}  // namespace security_stack_page_detail
}  // namespace

std::vector<ModuleSpec> security_stub_modules() {
  namespace d = security_stack_page_detail;
  std::vector<ModuleSpec> out;
  for (const d::Row& row : d::kModules) {
    ModuleSpec spec;
    spec.id = row.id;
    spec.title = d::title_of(row.id);
    spec.span = row.span;
    spec.stretch_body = row.stretch;
    // The text is joined at capture, before spec is moved into the list: a title "Notes" gives
    // "The Notes module".
    spec.body = view_builder([text = "The " + spec.title + " module"] {
      return toolkit::label(text, [] { return app::security::small_label_secondary_style(); });
    });
    out.push_back(std::move(spec));
  }
  return out;
}

QWidget* security_stack_page(const state::AppState& s) {
  namespace d = security_stack_page_detail;
  auto* content = toolkit::box(toolkit::Axis::Column, d::page_style);
  content->setObjectName(QStringLiteral("security-modules-page"));
  std::optional<ModuleStackContext> ctx = content->scope().run([&] {
    auto token = std::make_shared<int>(0);
    // The cleanup does nothing when it runs; its capture holds the token for as long as the scope
    // keeps the callback.
    reactive::on_cleanup([token] {});
    const app::ui_context::UiContext* ui = app::ui_context::current();
    // The page's own focus request until the window holds one for the agent's requests.
    auto reveal = reactive::create_signal(std::optional<std::string>());
    // Without a current UI context the deferral gets a null scheduler.
    return app::modules::surface_stack_context(s, "security.modules", reveal,
                                               app::animation::Deferral{ui ? ui->scheduler : nullptr, token});
  });
  if (ctx) content->add(module_stack("security.modules", std::move(*ctx), security_stub_modules()));
  return toolkit::transparent_scroll_area(content);
}

}  // namespace vek::app::ui::modules
