/*
 * Edits a subject's hand-made peer list and turns such a list into a tag, working on signals that
 * the caller passes in. Typed text goes through ticker_suggestions and entered_ticker to
 * add_adhoc_ticker, which writes the list and empties the query. The tag form opens in
 * start_save_as_tag and ends in save_peer_set_as_tag, which save_as_tag_at_quit wraps for a quit.
 * The naming flag ties those three together: it is true while the form is open, and a save that
 * leaves it true was refused. Signals are tested with is_alive first, so a call that comes after
 * one is gone skips it.
 */
#include "app/logic/window/peers/peer_editor.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/tags/tag_state.h"
#include "core/ascii.h"
#include "core/name_rule.h"
#include "core/unicode.h"

namespace vek::app::peers {

namespace {
// The map and the lists in it are pointers that may be null; a null one, like an unknown security,
// counts as not in the tag.
bool in_tag(const state::SymbolTagMap& map, const std::string& security, const core::TagId& tag) {
  if (!map) return false;
  auto it = map->find(core::SecurityId(security));
  return it != map->end() && it->second &&
         std::find(it->second->begin(), it->second->end(), tag) != it->second->end();
}
}  // namespace

void add_adhoc_ticker(const reactive::Signal<PeerSets>& sets, const reactive::Signal<std::string>& query,
                      const std::string& subject, const std::string& ticker) {
  const std::string upper = core::unicode::to_upper(ticker);
  // One batch, so dependants see the longer list and the emptied query together.
  reactive::batch([&] {
    if (sets.is_alive())
      sets.update([&](PeerSets& map) {
        // try_emplace leaves an existing entry as it is, so the kind is set on a new one only.
        auto [it, inserted] = map.try_emplace(subject);
        if (inserted) it->second.kind = state::PeerSetChoice::Kind::AdHoc;
        state::PeerSetChoice& choice = it->second;
        // With 11 tickers listed a new one becomes the twelfth; with 12 it is dropped. These
        // returns leave only the inner lambda, so the query is still emptied below.
        if (choice.kind != state::PeerSetChoice::Kind::AdHoc || choice.tickers.size() >= kMaxAdhocPeers)
          return;
        for (const std::string& t : choice.tickers)
          if (core::ascii::equal_ignoring_case(t, upper)) return;
        choice.tickers.push_back(upper);
      });
    if (query.is_alive()) query.set(std::string());
  });
}

void remove_adhoc_ticker(const reactive::Signal<PeerSets>& sets, const std::string& subject,
                         const std::string& ticker) {
  if (!sets.is_alive()) return;
  sets.update([&](PeerSets& map) {
    // find rather than operator[], so that removing from an absent list creates no entry.
    auto it = map.find(subject);
    if (it == map.end() || it->second.kind != state::PeerSetChoice::Kind::AdHoc) return;
    // The comparison is exact, so the ticker must be spelled as stored: "abc" does not remove
    // "ABC". An entry that loses its last ticker stays as an empty hand-made list.
    std::erase(it->second.tickers, ticker);
  });
}

std::optional<std::string> peer_list_full_reason(std::string_view query, size_t listed) {
  if (listed < kMaxAdhocPeers || core::unicode::trim(query).empty()) return std::nullopt;
  return std::string(kPeerListFull);
}

std::optional<std::vector<Suggestion>> ticker_suggestions(std::string_view query, const SymbolSearch& search,
                                                          std::string_view subject,
                                                          std::span<const std::string> listed) {
  const std::string_view trimmed = core::unicode::trim(query);
  // No value means that no search was made; an empty vector means that the search ran and nothing
  // was left to offer.
  if (trimmed.empty() || !search) return std::nullopt;
  std::vector<std::string> excluded;
  for (const std::string& t : listed) excluded.push_back(core::unicode::to_upper(t));
  excluded.push_back(core::unicode::to_upper(subject));
  std::vector<Suggestion> out;
  // The limit applies before the filtering, and dropped hits are not replaced: 8 hits that include
  // the subject and 2 listed tickers leave 5 rows.
  for (const core::SearchHit& hit : search(trimmed, kSuggestionLimit)) {
    if (!std::holds_alternative<core::SecurityId>(hit.target)) continue;
    const std::string upper = core::unicode::to_upper(hit.ticker);
    if (std::find(excluded.begin(), excluded.end(), upper) != excluded.end()) continue;
    out.push_back({hit.ticker, hit.name});
  }
  return out;
}

std::optional<std::string> entered_ticker(std::string_view query,
                                          const std::optional<std::vector<Suggestion>>& shown) {
  if (!shown || shown->empty()) return std::nullopt;
  const std::string_view typed = core::unicode::trim(query);
  // An exact ticker beats the ranking: with rows ABC, AB the text "ab" takes AB, while "a" matches
  // neither and takes ABC.
  for (const Suggestion& s : *shown)
    if (core::ascii::equal_ignoring_case(s.symbol, typed)) return s.symbol;
  return shown->front().symbol;
}

bool enter_adhoc_ticker(const reactive::Signal<PeerSets>& sets, const reactive::Signal<std::string>& query,
                        const SymbolSearch& search, const std::string& subject,
                        std::span<const std::string> listed) {
  if (!query.is_alive()) return false;
  const std::string typed = query.get_untracked();
  // The box says the list is full and offers no row: nothing to take.
  if (peer_list_full_reason(typed, listed.size())) return false;
  // The rows are worked out again from the current text, so the pick does not depend on what was
  // last drawn.
  const auto ticker = entered_ticker(typed, ticker_suggestions(typed, search, subject, listed));
  if (!ticker) return false;
  add_adhoc_ticker(sets, query, subject, *ticker);
  // True says that a row was taken, not that the list grew: add_adhoc_ticker leaves a Related or
  // Tag choice alone.
  return true;
}

void track_width(const reactive::Signal<double>& width, double left, double right) {
  const double next = right - left;
  // The step is measured from the last stored width: after 800, 801 is ignored and 801.5 is
  // stored. Small moves in one direction therefore add up until they pass the step.
  if (width.is_alive() && std::abs(next - width.get_untracked()) > kWidthStep) width.set(next);
}

// The limit itself is wide: 1000 gives true, 999.5 false.
bool is_wide(double width) { return width >= kWideWidth; }

void update_wide_flag(const reactive::Signal<bool>& wide, double width) {
  if (wide.is_alive() && wide.get_untracked() != is_wide(width)) wide.set(is_wide(width));
}

void save_peer_set_as_tag(const std::string& subject, std::span<const std::string> peers,
                          const reactive::Signal<std::string>& name, const SaveContext& ctx,
                          const reactive::Signal<bool>& naming) {
  const std::string trimmed(core::unicode::trim(name.is_alive() ? name.get_untracked() : std::string()));
  // A refused name stays in the field to be mended, with the rule's reason.
  if (tags::tell_refused_tag_name("Tag not created", core::tag::normalize_name(trimmed))) return;
  if (ctx.mutate && !peers.empty() && !trimmed.empty()) {
    const std::string first = core::unicode::to_upper(peers.front());
    ctx.mutate(state::tag_edit::CreateAndTag{trimmed, first, peers.front(), {}});
    // The edit returns no id, so the tag is looked up by name. This needs mutate to have updated
    // the tags signal before it returns; otherwise nothing is found and the remaining steps are
    // skipped.
    std::optional<core::TagId> found;
    if (ctx.tags.is_alive())
      for (const core::Tag& t : ctx.tags.get_untracked())
        if (core::name_rule::same(t.name, trimmed)) {
          found = t.id;
          break;
        }
    if (found) {
      // A member edit toggles: only a peer not yet in the tag gets one, the first included
      // (an existing tag of that name may have refused it).
      for (const std::string& peer : peers) {
        const std::string security = core::unicode::to_upper(peer);
        // Read again for each peer, because the edits before it change the map. With peers A, B, B
        // an old map would toggle B in and then out again.
        const state::SymbolTagMap now =
            ctx.symbol_tags.is_alive() ? ctx.symbol_tags.get_untracked() : state::SymbolTagMap();
        if (in_tag(now, security, *found)) continue;
        ctx.mutate(state::tag_edit::ToggleMember{*found, security, peer});
      }
      if (ctx.sets.is_alive())
        ctx.sets.update([&](PeerSets& map) {
          // The whole entry is replaced, so the hand-made tickers leave it and the choice refers
          // to the tag alone.
          map[core::unicode::to_upper(subject)] =
              state::PeerSetChoice{state::PeerSetChoice::Kind::Tag, found->str(), {}};
        });
    }
  }
  // Also reached when nothing could be sent, as with no peers. Only the refusal above skips it,
  // and save_as_tag_at_quit relies on that to recognise a refused name.
  if (naming.is_alive()) naming.set(false);
}

state::TypedAtQuit save_as_tag_at_quit(std::string subject, std::vector<std::string> peers,
                                       reactive::Signal<std::string> name, SaveContext ctx,
                                       reactive::Signal<bool> naming) {
  state::TypedAtQuit out;
  out.what = "peer set's tag name";
  // The subject is copied here and moved into the save closure below; in the opposite order this
  // closure would capture a moved-from string.
  out.typed = [name, naming, subject] {
    if (!naming.is_alive() || !naming.get_untracked() || !name.is_alive()) return false;
    // The field opens on the subject's ticker: only a name typed over it is work to keep.
    const std::string typed(core::unicode::trim(name.get_untracked()));
    return !typed.empty() && typed != subject;
  };
  out.save = [subject = std::move(subject), peers = std::move(peers), name, ctx = std::move(ctx), naming] {
    save_peer_set_as_tag(subject, peers, name, ctx, naming);
    // The form stays open only on a refused name.
    return !naming.is_alive() || !naming.get_untracked();
  };
  out.held = [] {
    toast::push(toast::ToastKind::Error, "Vek didn't quit",
                "Mend the tag's name and create it, or cancel to drop it, then quit.");
  };
  return out;
}

void start_save_as_tag(const reactive::Signal<std::string>& name, const reactive::Signal<bool>& naming,
                       const std::string& subject) {
  // Batched, so the form does not open on an earlier name. Starting from the subject also lets
  // save_as_tag_at_quit tell an untouched field from a typed name.
  reactive::batch([&] {
    if (name.is_alive()) name.set(subject);
    if (naming.is_alive()) naming.set(true);
  });
}

}  // namespace vek::app::peers
