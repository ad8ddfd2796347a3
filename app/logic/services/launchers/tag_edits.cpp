/*
 * Works out the tag state that follows from one edit, without touching the state it started from,
 * and puts it into the window's signals. The edit is dispatched by std::visit to the matching
 * overload of a visitor, which copies the state, changes the copy and returns it, or returns
 * nothing when there is nothing to show. Membership is held twice, by security and by tag, so
 * edits to it must change both maps. Colours are derived from the tag list and are resolved again
 * whenever an edit could alter them.
 */
#include "app/logic/services/launchers/tag_edits.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "app/logic/window/display/tag_helpers.h"
#include "core/name_rule.h"
#include "reactive/reactive.h"

namespace vek::app::services {

namespace {
namespace edit = state::tag_edit;
using SymbolMap = std::remove_const_t<state::SymbolTagMap::element_type>;
using MemberMap = std::remove_const_t<state::TagMemberMap::element_type>;
using Outcome = std::optional<TagEditOutcome>;

// A null map counts as empty. The copy is shallow: the member lists inside are shared pointers and
// stay shared until one is replaced.
template <class Map>
Map copy_of(const std::shared_ptr<const Map>& map) {
  return map ? *map : Map{};
}

// Adds `value` to the list under `key` or takes it out; a list left empty goes. The
// changed list is a new one: readers of the old one keep it whole.
template <class Map, class Value>
void set_membership(Map& map, const typename Map::key_type& key, const Value& value, bool member) {
  std::vector<Value> list;
  if (auto it = map.find(key); it != map.end() && it->second) list = *it->second;
  auto pos = std::find(list.begin(), list.end(), value);
  // Already as wanted, so the old list stays in place. Past this point the value is absent when
  // adding and present when removing, which is what makes the erase below valid.
  if (member == (pos != list.end())) return;
  if (member)
    list.push_back(value);
  else
    list.erase(pos);
  if (list.empty())
    map.erase(key);
  else
    map.insert_or_assign(key, std::make_shared<const std::vector<Value>>(std::move(list)));
}

bool holds(const state::SymbolTagMap& map, const core::SecurityId& security, const core::TagId& tag) {
  if (!map) return false;
  auto it = map->find(security);
  return it != map->end() && it->second &&
         std::find(it->second->begin(), it->second->end(), tag) != it->second->end();
}

// The tag (not `except`) whose name reads like `name`.
const core::Tag* find_named(const std::vector<core::Tag>& tags, std::string_view name,
                            const core::TagId* except = nullptr) {
  // Both names are compared by their key, not their spelling, so names that differ only in ways
  // the key ignores count as the same.
  const std::string wanted = core::name_rule::key(name);
  for (const core::Tag& t : tags)
    if ((!except || t.id != *except) && core::name_rule::key(t.name) == wanted) return &t;
  return nullptr;
}

// Points into the vector, so it is only good until the list is sorted or grows; callers finish
// their changes before calling resort.
core::Tag* find_id(std::vector<core::Tag>& tags, const core::TagId& id) {
  auto it = std::find_if(tags.begin(), tags.end(), [&](const core::Tag& t) { return t.id == id; });
  return it == tags.end() ? nullptr : &*it;
}

// Holds `before` by reference and so must not outlive the call that made it.
struct Apply {
  const TagMemory& before;
  core::Instant now;

  // A copy of the state that shares the unchanged maps.
  TagEditOutcome copy() const { return {before, std::nullopt}; }

  // Replaces the colours together with the order, from the sorted list. Needed after a change to a
  // name, a pin or a sort order.
  static void resort(TagEditOutcome& out) {
    out.next.tags = window::sorted_tags(std::move(out.next.tags));
    out.next.colors = window::resolved_tag_colors(std::span<const core::Tag>(out.next.tags));
  }

  // Changes both directions of the membership in one go, so symbol_tags and tag_members keep
  // mirroring each other.
  static void set_member(TagEditOutcome& out, const core::SecurityId& security, const core::TagId& tag,
                         bool member) {
    SymbolMap symbols = copy_of(out.next.symbol_tags);
    MemberMap members = copy_of(out.next.tag_members);
    set_membership(symbols, security, tag, member);
    set_membership(members, tag, security, member);
    out.next.symbol_tags = std::make_shared<const SymbolMap>(std::move(symbols));
    out.next.tag_members = std::make_shared<const MemberMap>(std::move(members));
  }

  // The normalised name, when no tag other than `except` has one that reads like it.
  std::optional<std::string> free_name(std::string_view typed, const core::TagId* except) const {
    auto name = core::tag::normalize_name(typed);
    if (!name || find_named(before.tags, *name, except)) return std::nullopt;
    return std::move(*name);
  }

  TagEditOutcome created(std::string name, std::optional<core::TagColor> color, const core::TagId& id) const {
    TagEditOutcome out = copy();
    core::Tag tag;
    tag.id = id.empty() ? core::TagId::mint() : id;
    tag.name = std::move(name);
    tag.color = color;
    tag.created_at = now;
    // Taken before the tag is moved into the list; callers need it to find a minted id.
    out.created_id = tag.id;
    out.next.tags.push_back(std::move(tag));
    resort(out);
    return out;
  }

  Outcome operator()(const edit::Create& e) const {
    auto name = free_name(e.name, nullptr);
    if (!name) return std::nullopt;
    return created(std::move(*name), e.color, e.id);
  }

  Outcome operator()(const edit::ToggleMember& e) const {
    TagEditOutcome out = copy();
    const core::SecurityId security(e.security_id);
    set_member(out, security, e.tag_id, !holds(before.symbol_tags, security, e.tag_id));
    return out;
  }

  Outcome operator()(const edit::CreateAndTag& e) const {
    auto name = core::tag::normalize_name(e.name);
    if (!name) return std::nullopt;
    const core::SecurityId security(e.security_id);
    // A name already in use is not refused here, unlike in a plain create: the security joins the
    // existing tag, and created_id stays empty because no tag was made.
    if (const core::Tag* existing = find_named(before.tags, *name)) {
      if (holds(before.symbol_tags, security, existing->id)) return std::nullopt;
      TagEditOutcome out = copy();
      set_member(out, security, existing->id, true);
      return out;
    }
    TagEditOutcome out = created(std::move(*name), std::nullopt, e.id);
    set_member(out, security, *out.created_id, true);
    return out;
  }

  Outcome operator()(const edit::Rename& e) const {
    // The tag itself is left out of the name check, so it can be renamed to another spelling of
    // its own name.
    auto name = free_name(e.name, &e.tag_id);
    if (!name) return std::nullopt;
    TagEditOutcome out = copy();
    core::Tag* tag = find_id(out.next.tags, e.tag_id);
    if (!tag) return std::nullopt;
    // A tag without a colour of its own gets the automatic one of its old name fixed now. This
    // must precede the name change, or the tag would change colour with its name.
    if (!tag->color) tag->color = core::automatic_tag_color(tag->name);
    tag->name = std::move(*name);
    resort(out);
    return out;
  }

  Outcome operator()(const edit::Recolor& e) const {
    TagEditOutcome out = copy();
    core::Tag* tag = find_id(out.next.tags, e.tag_id);
    if (!tag) return std::nullopt;
    tag->color = e.color;
    out.next.colors = window::resolved_tag_colors(std::span<const core::Tag>(out.next.tags));
    return out;
  }

  Outcome operator()(const edit::SetPinned& e) const {
    TagEditOutcome out = copy();
    core::Tag* tag = find_id(out.next.tags, e.tag_id);
    if (!tag) return std::nullopt;
    if (!e.pinned) {
      tag->sort_order.reset();
    } else if (!tag->sort_order) {
      // A newly pinned tag goes after the last pinned one: with orders 0, 1 and 4 it gets 5, and
      // with none it gets 0. A tag that already has an order keeps it, and unpinning clears it.
      std::optional<uint32_t> last;
      for (const core::Tag& t : out.next.tags)
        if (t.pinned && t.sort_order && (!last || *t.sort_order > *last)) last = t.sort_order;
      tag->sort_order = last ? *last + 1 : 0;
    }
    tag->pinned = e.pinned;
    resort(out);
    return out;
  }

  Outcome operator()(const edit::Reorder& e) const {
    TagEditOutcome out = copy();
    // Unknown ids keep their place in the count.
    for (size_t i = 0; i < e.tag_ids.size(); ++i) {
      // For the ids A, unknown, C, A gets 0 and C gets 2; an id listed twice ends at its later
      // position. Being listed also pins a tag, while tags not listed keep their pin and order.
      if (core::Tag* tag = find_id(out.next.tags, e.tag_ids[i])) {
        tag->sort_order = static_cast<uint32_t>(i);
        tag->pinned = true;
      }
    }
    resort(out);
    return out;
  }

  Outcome operator()(const edit::Delete& e) const {
    TagEditOutcome out = copy();
    const size_t removed = std::erase_if(out.next.tags, [&](const core::Tag& t) { return t.id == e.tag_id; });
    if (removed == 0) return std::nullopt;
    SymbolMap symbols = copy_of(out.next.symbol_tags);
    // The holders are collected first because set_membership erases a security whose list becomes
    // empty, which would invalidate the iterator of a loop running over the same map.
    std::vector<core::SecurityId> holders;
    for (const auto& [security, list] : symbols)
      if (list && std::find(list->begin(), list->end(), e.tag_id) != list->end()) holders.push_back(security);
    for (const core::SecurityId& security : holders) set_membership(symbols, security, e.tag_id, false);
    MemberMap members = copy_of(out.next.tag_members);
    members.erase(e.tag_id);
    out.next.symbol_tags = std::make_shared<const SymbolMap>(std::move(symbols));
    out.next.tag_members = std::make_shared<const MemberMap>(std::move(members));
    // Removing a tag leaves the others in order, so only the colours are resolved again.
    out.next.colors = window::resolved_tag_colors(std::span<const core::Tag>(out.next.tags));
    return out;
  }

  Outcome operator()(const edit::Merge&) const { return std::nullopt; }

  Outcome operator()(const edit::SetDescription& e) const {
    TagEditOutcome out = copy();
    core::Tag* tag = find_id(out.next.tags, e.tag_id);
    if (!tag) return std::nullopt;
    tag->description = e.description;
    return out;
  }
};
}  // namespace

std::optional<TagEditOutcome> apply_tag_edit(const TagMemory& before, const state::TagMutation& mutation,
                                             core::Instant now) {
  return std::visit(Apply{before, now}, mutation);
}

void apply_tag_edit_to_window(const state::SubjectState& subject, const state::TagMutation& mutation,
                              core::Instant now) {
  // Untracked, so an effect that applies an edit does not come to depend on the signals it then
  // sets.
  const TagMemory before{subject.tags.get_untracked(), subject.symbol_tags.get_untracked(),
                         subject.tag_members.get_untracked(), subject.tag_colors.get_untracked()};
  auto outcome = apply_tag_edit(before, mutation, now);
  if (!outcome) return;
  // The four values describe one state; set outside a batch, a view could run between two of them
  // and meet a tag list that doesn't match its maps.
  reactive::batch([&] {
    subject.tags.set(std::move(outcome->next.tags));
    subject.symbol_tags.set(std::move(outcome->next.symbol_tags));
    subject.tag_members.set(std::move(outcome->next.tag_members));
    subject.tag_colors.set(std::move(outcome->next.colors));
  });
}

}  // namespace vek::app::services
