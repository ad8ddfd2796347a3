/*
 * Derives one module spec from each row of `page_modules()`, keeping the order, span and stretch
 * flag, with a line of text as the body.
 */
#include "app/ui/pages/security/security_stack_page.h"

#include <string>

#include "app/logic/kit/security/styles.h"
#include "app/logic/pages/security/page_frame.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::modules {

namespace {
// An id the catalog does not list is returned unchanged and serves as its own title.
std::string title_of(const std::string& id) {
  for (const auto& o : app::catalog::security_module_options().items)
    if (o.id == id) return o.label;
  return id;
}
}  // namespace

std::vector<ModuleSpec> security_stub_modules() {
  std::vector<ModuleSpec> out;
  for (const app::security::PageModule& row : app::security::page_modules()) {
    ModuleSpec spec;
    spec.id = std::string(row.id);
    spec.title = title_of(spec.id);
    spec.span = row.span;
    spec.stretch_body = row.stretch_body;
    // The text is composed here and owned by the builder, so it does not depend on `spec`, which
    // is moved away below.
    spec.body = view_builder([text = "The " + spec.title + " module"] {
      return toolkit::label(text, [] { return app::security::small_label_secondary_style(); });
    });
    out.push_back(std::move(spec));
  }
  return out;
}

}  // namespace vek::app::ui::modules
