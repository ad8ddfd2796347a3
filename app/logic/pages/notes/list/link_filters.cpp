#include "app/logic/pages/notes/list/link_filters.h"

#include <algorithm>

namespace vek::app::notes {

namespace {
int kind_rank(const core::NoteLinkTarget& t) {
  if (t.is<core::NoteLinkTarget::Portfolio>()) return 0;
  if (t.is<core::NoteLinkTarget::Security>()) return 1;
  if (t.is<core::NoteLinkTarget::Tag>()) return 2;
  return 3;
}

std::string_view kind_word(const core::NoteLinkTarget& t) {
  constexpr std::string_view kWords[]{"Portfolio", "Security", "Tag", "Account"};
  return kWords[kind_rank(t)];
}
}  // namespace

std::vector<LinkFilterChoice> filter_choices(std::span<const core::UserEvent> notes,
                                             std::span<const core::Tag> tags,
                                             std::span<const IdName> accounts) {
  std::vector<core::NoteLinkTarget> seen;
  for (const core::UserEvent& note : notes)
    for (core::NoteLinkTarget& link : note.effective_links())
      if (std::find(seen.begin(), seen.end(), link) == seen.end()) seen.push_back(std::move(link));
  std::vector<LinkFilterChoice> out;
  out.reserve(seen.size());
  for (core::NoteLinkTarget& link : seen) {
    std::string label = link_label(link, tags, accounts);
    const std::string_view word = kind_word(link);
    out.push_back({std::move(link), std::move(label), word});
  }
  std::stable_sort(out.begin(), out.end(), [](const LinkFilterChoice& a, const LinkFilterChoice& b) {
    const int ra = kind_rank(a.target);
    const int rb = kind_rank(b.target);
    if (ra != rb) return ra < rb;
    return a.label < b.label;
  });
  return out;
}

std::string_view filter_check_text(const core::NoteLinkTarget& target,
                                   std::span<const core::NoteLinkTarget> filters) {
  return std::find(filters.begin(), filters.end(), target) != filters.end() ? "\u2713" : "";
}

void toggle_link_filter(const LinkFilters& filters, const core::NoteLinkTarget& target) {
  filters.update([&](std::vector<core::NoteLinkTarget>& list) {
    const auto it = std::find(list.begin(), list.end(), target);
    if (it != list.end()) {
      list.erase(it);
    } else {
      list.push_back(target);
    }
  });
}

void clear_link_filters(const LinkFilters& filters) { filters.set({}); }

}  // namespace vek::app::notes
