/*
 * Edits a list of note links in place and filters suggestions against it, both by link equality;
 * edits go through try_update, so a list already gone is left alone.
 */
#include "app/logic/pages/notes/link_chips.h"

#include <algorithm>

namespace vek::app::notes {

void add_link(const LinkList& links, const core::NoteLinkTarget& link) {
  links.try_update([&](std::vector<core::NoteLinkTarget>& list) {
    if (std::find(list.begin(), list.end(), link) == list.end()) list.push_back(link);
  });
}

void remove_link(const LinkList& links, const core::NoteLinkTarget& link) {
  links.try_update([&](std::vector<core::NoteLinkTarget>& list) { std::erase(list, link); });
}

std::vector<LinkSuggestion> unlinked_choices(const std::vector<LinkSuggestion>& suggestions,
                                             const LinkList& links) {
  std::vector<LinkSuggestion> out;
  const auto keep = [&](const std::vector<core::NoteLinkTarget>& list) {
    for (const LinkSuggestion& s : suggestions)
      if (std::find(list.begin(), list.end(), s.target) == list.end()) out.push_back(s);
  };
  // The tracked read needs a living signal. Otherwise the same filter runs over an empty list and
  // every suggestion is returned.
  if (links.is_alive()) {
    links.with(keep);
  } else {
    keep({});
  }
  return out;
}

std::string link_key(const core::NoteLinkTarget& link) {
  // The kind leads the key, so a tag and an account with the same id stay apart.
  std::string key(link.entity_type());
  key += ':';
  key += link.entity_id();
  return key;
}

}  // namespace vek::app::notes
