/*
 * Checks typed tag names, filters securities by tag name, makes the tags page's signals and counts
 * changes for a page. The name checks go through core::tag::normalize_name and read its error. The
 * counter uses two effects that share a flag: one notes a change while the page is hidden, the
 * other settles it at the switch back. Pins are appended only after a search of the list.
 */
#include "app/logic/window/tags/tag_state.h"

#include <algorithm>
#include <memory>
#include <variant>

#include "app/logic/kit/toast/toast.h"
#include "core/name_rule.h"
#include "core/unicode.h"

namespace vek::app::tags {

namespace {
// Lower-cased, every White_Space character removed.
std::string squeezed_name(std::string_view name) {
  const std::string lowered = core::unicode::to_lower(name);
  std::string out;
  out.reserve(lowered.size());
  for (size_t i = 0; i < lowered.size();) {
    const size_t start = i;
    const int32_t c = core::unicode::next_scalar(lowered, i);
    if (c >= 0 && core::unicode::is_white_space(static_cast<char32_t>(c))) continue;
    out.append(lowered, start, i - start);
  }
  return out;
}
}  // namespace

bool tell_refused_tag_name(std::string_view title, const Result<std::string, core::CoreError>& name) {
  // The rule's error for an empty name serves as the mark of a blank one, so this stays silent
  // wherever blank_tag_name is true.
  if (name || name.error() == core::tag::normalize_name("").error()) return false;
  toast::push(toast::ToastKind::Error, title, name.error().fmt());
  return true;
}

std::optional<std::string> tag_name_refusal(std::string_view typed, std::span<const core::Tag> tags,
                                            const std::optional<core::TagId>& except) {
  auto name = core::tag::normalize_name(typed);
  if (!name) return name.error().fmt();
  // Skipping `except` lets a tag be renamed from "Theme 1" to "theme 1" without colliding with
  // itself.
  for (const core::Tag& t : tags)
    if ((!except || t.id != *except) && core::name_rule::same(t.name, *name))
      return "a tag named '" + t.name + "' already exists";
  return std::nullopt;
}

bool blank_tag_name(std::string_view typed) {
  const auto name = core::tag::normalize_name(typed);
  return !name && name.error() == core::tag::normalize_name("").error();
}

TagsPageState make_tags_page_state() {
  return {reactive::create_signal(false),
          reactive::create_signal(std::string()),
          reactive::create_signal(std::optional<core::TagColor>()),
          reactive::create_signal(std::optional<core::Tag>()),
          reactive::create_signal(std::optional<std::string>()),
          reactive::create_signal(0.0),
          reactive::create_signal(std::set<std::string>()),
          reactive::create_signal(components::table::Selection())};
}

bool matches_tag_terms(const core::SecurityId& security, const std::vector<std::string>& terms,
                       const state::SymbolTagMap& symbol_tags, const state::TagColorMap& colors) {
  // Tested before the maps, so that an empty filter passes a security even while they are null.
  if (terms.empty()) return true;
  if (!symbol_tags) return false;
  auto found = symbol_tags->find(security);
  if (found == symbol_tags->end() || !found->second) return false;
  std::vector<std::string> names;
  for (const core::TagId& id : *found->second) {
    if (!colors) break;
    if (auto look = colors->find(id); look != colors->end())
      names.push_back(squeezed_name(look->second.name));
  }
  if (names.empty()) return false;
  // Different terms may be met by different names: "te" and "gr" pass with "techgiants" and
  // "growth", but "gi" fails, as only the start of a name counts.
  return std::all_of(terms.begin(), terms.end(), [&](const std::string& term) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.starts_with(term); });
  });
}

reactive::Signal<uint64_t> revision_while_shown(reactive::Signal<state::View> current, state::View page,
                                                std::function<void()> track) {
  auto revision = reactive::create_signal<uint64_t>(0);
  auto stale = std::make_shared<bool>(false);
  auto first = std::make_shared<bool>(true);
  reactive::create_effect([current, page, track = std::move(track), revision, stale, first] {
    // Runs before either early return, so that each run reads its signals again and stays
    // subscribed to them; the first run does nothing else.
    track();
    if (*first) {
      *first = false;
      return;
    }
    // Read untracked: a page switch must not rerun this effect and pass for a change in the data.
    if (reactive::untrack([&] { return current.get(); }) != page) {
      *stale = true;
      return;
    }
    revision.set(revision.get_untracked() + 1);
  });
  reactive::create_effect([current, page, revision, stale] {
    // The view is read first, so the effect stays subscribed to it. Three changes while hidden
    // leave one flag, and the switch back moves the number once, say from 0 to 1.
    if (current.get() != page || !*stale) return;
    *stale = false;
    revision.set(revision.get_untracked() + 1);
  });
  return revision;
}

}  // namespace vek::app::tags

namespace vek::app::pins {

void add_security_pin(const reactive::Signal<std::vector<core::config::SidebarPinConfig>>& pins,
                      std::string_view symbol, std::string_view name) {
  using Pin = core::config::SidebarPinConfig;
  const std::string wanted = core::unicode::ascii_lower(symbol);
  // Looked up outside update, so a symbol already pinned, "abc" beside "ABC", returns without a
  // write. Pins of other kinds give a null pointer here and never match.
  const bool pinned = pins.with_untracked([&](const std::vector<Pin>& list) {
    return std::any_of(list.begin(), list.end(), [&](const Pin& p) {
      const auto* s = std::get_if<Pin::Security>(&p.pin);
      return s && core::unicode::ascii_lower(s->symbol) == wanted;
    });
  });
  if (pinned) return;
  pins.update([&](std::vector<Pin>& list) {
    list.push_back({Pin::Security{std::string(symbol), std::string(name)}});
  });
}

}  // namespace vek::app::pins
