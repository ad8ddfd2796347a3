#pragma once
// Font families: the faces compiled into the program, the set of families the text engine
// knows, and which family a request resolves to. The text engine sits behind FontCatalog
// (Qt's font database in app/ui, a fake in tests).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek::app::theme {

class FontCatalog {
 public:
  virtual ~FontCatalog() = default;
  // Hands the faces compiled into the program to the text engine.
  virtual void register_built_in_faces() = 0;
  // The family names of every face the engine knows (system and registered faces), as it
  // spells them; read under the engine's own lock.
  virtual std::vector<std::string> installed_families() = 0;
};

// The catalogue the functions below consult, installed once by start-up before any family
// is resolved. Until then no family counts as installed. Installing another one (tests do)
// starts its registration and family set afresh.
void install_font_catalog(std::shared_ptr<FontCatalog> catalog);

// Registers the built-in faces once per installed catalogue; later calls do nothing.
void register_built_in_fonts();

// The family names of the installed catalogue as the engine spells them, asked afresh
// (after the built-in faces are registered); none without a catalogue.
std::vector<std::string> installed_family_names();

// Whether the family is known, compared lower-cased. The set is built on first use
// (registering the built-in faces first) and never refreshed.
bool is_family_installed(std::string_view family);

// `requested` as given when, trimmed and lower-cased, it is a generic family (serif,
// sans-serif, monospace, cursive, fantasy) or an installed one; `fallback` when it is blank
// or unknown.
std::string resolve_font_family(std::string_view requested, std::string_view fallback);
// The current theme's code family, resolved so, with monospace as the fallback.
std::string mono_family();

// The interface family: the font-family setting when it names a family other than
// "@theme-default", else the active theme's `ui` family, resolved with fallback
// "sans-serif"; an empty setting gives "sans-serif".
std::string ui_font_family();

}  // namespace vek::app::theme
