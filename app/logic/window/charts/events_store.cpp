/*
 * Builds the markers a chart shows for trades and notes, keeps them in compact lists and turns
 * them into pins. build sorts transactions and notes into lists per security, per tag and for the
 * portfolio, and leaves each list in time order. markers_for_subjects relies on that order when it
 * merges the lists of the wanted subjects. MarkerList packs a marker into a slot with indices into
 * a table of texts and rebuilds it on reading, so what comes out is a copy. event_pin and
 * events_fingerprint take such full markers, one for drawing, the other for a hash of the list.
 */
#include "app/logic/window/charts/events_store.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <set>
#include <unordered_set>
#include <utility>

#include "app/logic/kit/charts/chart_dates.h"
#include "core/siphash.h"
#include "core/unicode.h"

namespace vek::app::events_store {

namespace {
// Fees and other kinds have no marker, and trade_marker passes that on as none. Without a default
// case the compiler can point out a kind added later and not handled here.
std::optional<EventMarkerKind> marker_kind(core::TransactionKind kind) {
  using K = core::TransactionKind;
  switch (kind) {
    case K::Buy: return EventMarkerKind::Buy;
    case K::Sell: return EventMarkerKind::Sell;
    case K::Dividend: return EventMarkerKind::Dividend;
    case K::Split: return EventMarkerKind::Split;
    case K::Interest:
    case K::Transfer: return EventMarkerKind::Cash;
    case K::Fee:
    case K::Other: break;
  }
  return std::nullopt;
}

// One note's markers: at most one per security, one per tag and one general.
struct NoteMarkers {
  // Pairs of list key and marker, in the order the links produced them; build files each marker
  // under its key.
  std::vector<std::pair<std::string, EventMarker>> per_security;
  std::vector<std::pair<std::string, EventMarker>> per_tag;
  std::optional<EventMarker> general;

  bool has_security(const std::string& id) const {
    return std::any_of(per_security.begin(), per_security.end(),
                       [&](const auto& e) { return e.first == id; });
  }
  bool has_tag(const std::string& id) const {
    return std::any_of(per_tag.begin(), per_tag.end(), [&](const auto& e) { return e.first == id; });
  }
};

using TagMembers = std::unordered_map<std::string, std::vector<std::string>>;

// Inverts the map from security to tags, so that a tag link finds its members with one lookup. A
// missing map or a null tag list just yields no members.
TagMembers members_of(const state::SymbolTagMap& symbol_tags) {
  TagMembers members;
  if (!symbol_tags) return members;
  for (const auto& [security, tags] : *symbol_tags) {
    if (!tags) continue;
    for (const core::TagId& tag : *tags) members[tag.str()].push_back(security.str());
  }
  // The symbol map is unordered: a fixed member order keeps builds alike.
  for (auto& [tag, list] : members) std::sort(list.begin(), list.end());
  return members;
}

NoteMarkers note_markers(const core::UserEvent& note, const TagMembers& members,
                         const state::TagColorMap& tags) {
  NoteMarkers out;
  // The first link that reaches a security decides its marker: a direct link ahead of a tag gives
  // one without `via`, and later links to that security add nothing.
  for (const core::NoteLinkTarget& link : note.effective_links()) {
    if (const auto* security = link.as<core::NoteLinkTarget::Security>()) {
      const std::string& id = security->id.str();
      if (!out.has_security(id)) out.per_security.emplace_back(id, note_marker(note, id, {}, {}, {}));
    } else if (const auto* tag = link.as<core::NoteLinkTarget::Tag>()) {
      const std::string& tag_id = tag->id.str();
      // Stays empty when the tag is not in the tag map; the members still get their markers.
      std::optional<std::string> via;
      if (tags) {
        if (auto it = tags->find(tag->id); it != tags->end()) via = "via #" + it->second.name;
      }
      if (auto it = members.find(tag_id); it != members.end()) {
        for (const std::string& member : it->second) {
          if (!out.has_security(member))
            out.per_security.emplace_back(member, note_marker(note, member, {}, {}, via));
        }
      }
      // Made even when the tag has no members, so the note can be found under the tag itself.
      if (!out.has_tag(tag_id)) out.per_tag.emplace_back(tag_id, note_marker(note, {}, {}, tag_id, {}));
    } else if (const auto* account = link.as<core::NoteLinkTarget::Account>()) {
      // Of several accounts the first is kept.
      if (!out.general) out.general = note_marker(note, {}, account->id.str(), {}, {});
    } else {
      // Overwrites where the account branch only fills a gap: a link of none of the three kinds
      // above wins over an account in either order, and the general marker then names no account.
      out.general = note_marker(note, {}, {}, {}, {});
    }
  }
  return out;
}

// Tests the fields that NoteTexts stores. A field added there has to be added here too, or a
// marker with only that field set would lose it when packed.
bool has_note_texts(const EventMarker& m) {
  return m.title || m.body || m.color || m.has_end || m.end_ts != 0 || m.end_date;
}

// Bits of Slot::present, which tell a stored 0 from an absent value: quantity and price without an
// amount give 1 + 4 = 5.
constexpr uint8_t kHasQuantity = 1;
constexpr uint8_t kHasAmount = 2;
constexpr uint8_t kHasPrice = 4;
}  // namespace

MarkerList::MarkerList(std::initializer_list<EventMarker> markers) {
  slots_.reserve(markers.size());
  for (const EventMarker& m : markers) push_back(m);
}

// Returns the text's position in the table counted from 1, adding a new text at the end; 0 stands
// for no text. An empty result is something else: the table is full, and push_back then keeps the
// marker whole.
std::optional<uint16_t> MarkerList::text_index(const std::optional<std::string>& text) {
  if (!text) return 0;
  // A list holds a few accounts and one security: the newest texts are the likeliest.
  for (size_t i = texts_.size(); i-- > 0;)
    if (texts_[i] == *text) return static_cast<uint16_t>(i + 1);
  // The largest index handed out is 65534: with 65533 texts one more fits, with 65534 the sum
  // reaches 65535 and a new text is turned away.
  if (texts_.size() + 1 >= UINT16_MAX) return std::nullopt;
  texts_.push_back(*text);
  return static_cast<uint16_t>(texts_.size());
}

std::optional<std::string> MarkerList::text_at(uint16_t index) const {
  if (index == 0) return std::nullopt;
  return texts_[index - 1];
}

void MarkerList::push_back(const EventMarker& m) {
  std::shared_ptr<const NoteTexts> texts;
  // A marker without such texts, as trade_marker makes them, costs no allocation here and leaves
  // the slot's `note` null.
  if (has_note_texts(m))
    texts = std::make_shared<const NoteTexts>(
        NoteTexts{m.title, m.body, m.color, m.has_end, m.end_ts, m.end_date});
  push_back(m, std::move(texts));
}

// `texts` has to hold the same title, body, colour and end as `m`: a packed marker is rebuilt from
// `texts` alone, and the copies in `m` are dropped.
void MarkerList::push_back(const EventMarker& m, std::shared_ptr<const NoteTexts> texts) {
  Slot slot;
  slot.ts = m.ts;
  // A slot has no room for earnings or filing figures, so markers with either are stored whole.
  if (!m.earnings && !m.filing) {
    const auto security = text_index(m.security);
    const auto name = text_index(m.security_name);
    const auto account = text_index(m.account);
    const auto via = text_index(m.via);
    const auto tag = text_index(m.tag);
    // The slot is filled only once all five indices exist. If the table refused one, control falls
    // through to the whole copy below.
    if (security && name && account && via && tag) {
      slot.quantity = m.quantity.value_or(0);
      slot.amount = m.amount.value_or(0);
      slot.price = m.price;
      slot.id = m.id;
      slot.note = std::move(texts);
      slot.date = m.date;
      slot.security = *security;
      slot.security_name = *name;
      slot.account = *account;
      slot.via = *via;
      slot.tag = *tag;
      slot.present = static_cast<uint8_t>((m.quantity ? kHasQuantity : 0) | (m.amount ? kHasAmount : 0) |
                                          (m.has_price ? kHasPrice : 0));
      slot.currency = m.currency;
      slot.kind = m.kind;
      slot.flag = m.flag;
      slots_.push_back(std::move(slot));
      return;
    }
  }
  // The slot still carries `ts`, so whole and packed markers sort together. The copy holds its own
  // texts, and the shared block goes unused.
  slot.whole = static_cast<uint32_t>(whole_.size());
  whole_.push_back(m);
  slots_.push_back(std::move(slot));
}

EventMarker MarkerList::operator[](size_t i) const {
  const Slot& slot = slots_[i];
  // The packed branch of push_back never sets `whole`, so the field's initial value has to be
  // kPacked.
  if (slot.whole != kPacked) return whole_[slot.whole];
  EventMarker m;
  // The optionals come back only where their bit is set, while the price is copied in any case and
  // has_price says whether it counts.
  if (slot.present & kHasQuantity) m.quantity = slot.quantity;
  if (slot.present & kHasAmount) m.amount = slot.amount;
  m.has_price = (slot.present & kHasPrice) != 0;
  m.price = slot.price;
  m.currency = slot.currency;
  if (slot.note) {
    m.has_end = slot.note->has_end;
    m.end_ts = slot.note->end_ts;
    m.end_date = slot.note->end_date;
    m.title = slot.note->title;
    m.body = slot.note->body;
    m.color = slot.note->color;
  }
  m.id = slot.id;
  m.security = text_at(slot.security);
  m.security_name = text_at(slot.security_name);
  m.account = text_at(slot.account);
  m.via = text_at(slot.via);
  m.tag = text_at(slot.tag);
  m.ts = slot.ts;
  m.date = slot.date;
  m.flag = slot.flag;
  m.kind = slot.kind;
  return m;
}

void MarkerList::sort_by_time() {
  // Stability keeps markers of equal time in the order they were added. Only the slots move; they
  // refer to whole_ and texts_ by index, which stays valid.
  std::stable_sort(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) { return a.ts < b.ts; });
}

size_t MarkerList::heap_bytes() const {
  // An empty string's capacity is what fits inside the object itself. Only a longer text has a
  // heap block, counted with one byte for its terminator. The note texts, which several lists may
  // share, are not part of the sum.
  const size_t inline_text = std::string().capacity();
  size_t bytes = slots_.capacity() * sizeof(Slot) + whole_.capacity() * sizeof(EventMarker) +
                 texts_.capacity() * sizeof(std::string);
  for (const Slot& slot : slots_)
    if (slot.id.capacity() > inline_text) bytes += slot.id.capacity() + 1;
  for (const std::string& text : texts_)
    if (text.capacity() > inline_text) bytes += text.capacity() + 1;
  return bytes;
}

std::optional<EventMarker> trade_marker(const state::TransactionRow& row, std::string_view display_name) {
  const auto kind = marker_kind(row.kind);
  if (!kind) return std::nullopt;
  EventMarker m;
  m.kind = *kind;
  // Signs are dropped, so a quantity of −10 shows as 10.
  m.quantity = std::abs(row.quantity.to_double());
  m.amount = std::abs(row.amount.to_double());
  m.price = row.price.to_double();
  m.currency = row.currency;
  // A price of zero or below counts as none, and event_pin leaves it out.
  m.has_price = m.price > 0;
  // A cash marker names no security; that absence is what sends it to the portfolio's list in
  // build.
  if (*kind != EventMarkerKind::Cash) {
    m.security = row.security_id;
    const std::string_view name = core::unicode::trim(display_name);
    if (!name.empty()) m.security_name = std::string(name);
  }
  m.id = row.id;
  m.account = row.account_id;
  m.date = row.trade_date;
  m.ts = charts::utc_midnight(row.trade_date);
  return m;
}

std::shared_ptr<const NoteTexts> note_texts(const core::UserEvent& note) {
  // Has to agree with what note_marker puts in the same fields, since build stores the markers of
  // the one with the texts of the other.
  NoteTexts t{note.title, note.body, note.color, false, 0, std::nullopt};
  if (note.end_date) {
    t.has_end = true;
    t.end_ts = charts::utc_midnight(*note.end_date);
    t.end_date = note.end_date;
  }
  return std::make_shared<const NoteTexts>(std::move(t));
}

EventMarker note_marker(const core::UserEvent& note, std::optional<std::string> security,
                        std::optional<std::string> account, std::optional<std::string> tag,
                        std::optional<std::string> via) {
  EventMarker m;
  m.kind = EventMarkerKind::Note;
  m.id = note.id.str();
  m.title = note.title;
  m.body = note.body;
  m.color = note.color;
  m.date = note.event_date;
  // UTC midnight, as for trades, so a note and a trade of one day have equal times.
  m.ts = charts::utc_midnight(note.event_date);
  if (note.end_date) {
    m.has_end = true;
    m.end_ts = charts::utc_midnight(*note.end_date);
    m.end_date = note.end_date;
  }
  m.security = std::move(security);
  m.account = std::move(account);
  m.tag = std::move(tag);
  m.via = std::move(via);
  return m;
}

std::vector<EventMarker> marker_keys(std::vector<EventMarker> markers) {
  // Dates as day counts; the security as given (absent stays apart from every text).
  std::set<std::pair<int64_t, std::optional<std::string>>> dividends;
  // Collected in a pass of its own because a Dividend may stand after its Buy. With both on
  // 2024-03-05 for one security the Buy goes and the Dividend stays; a Buy of another day or
  // security is kept.
  for (const EventMarker& m : markers) {
    if (m.kind == EventMarkerKind::Dividend) dividends.emplace(m.ts, m.security);
  }
  if (dividends.empty()) return markers;
  std::erase_if(markers, [&](const EventMarker& m) {
    return m.kind == EventMarkerKind::Buy && dividends.count({m.ts, m.security}) > 0;
  });
  return markers;
}

EventsStore build(const StoreInputs& inputs) {
  EventsStore store;
  if (inputs.transactions) {
    // The values are views into the securities' names, valid as long as the inputs are;
    // trade_marker copies the text it keeps. Of two securities with one id the first counts.
    std::unordered_map<std::string, std::string_view> names;
    if (inputs.securities) {
      for (const core::Security& s : *inputs.securities) names.emplace(s.id.str(), s.name);
    }
    auto marker_of = [&](const state::TransactionRow& row) {
      // A security missing from the list falls back on the name its row carries.
      auto it = names.find(row.security_id);
      return trade_marker(row, it != names.end() ? it->second : std::string_view(row.security_name));
    };
    // As `marker_keys` does, without holding every trade's marker at once: a Buy on the date
    // and of the security of a Dividend is its reinvestment.
    std::set<std::pair<int64_t, std::optional<std::string>>> dividends;
    for (const state::TransactionRow& row : *inputs.transactions)
      if (row.kind == core::TransactionKind::Dividend)
        if (auto m = marker_of(row)) dividends.emplace(m->ts, m->security);
    for (const state::TransactionRow& row : *inputs.transactions) {
      auto m = marker_of(row);
      if (!m) continue;
      if (m->kind == EventMarkerKind::Buy && dividends.count({m->ts, m->security}) > 0) continue;
      if (!m->security)
        store.portfolio.push_back(*m);
      else
        store.per_security[*m->security].push_back(*m);
    }
  }
  if (inputs.notes && !inputs.notes->empty()) {
    const TagMembers members = members_of(inputs.symbol_tags);
    for (const core::UserEvent& note : *inputs.notes) {
      NoteMarkers made = note_markers(note, members, inputs.tags);
      // One block per note: each packed marker made from it points here, so a long body linked to
      // many securities is held once.
      const std::shared_ptr<const NoteTexts> texts = note_texts(note);
      for (auto& [key, m] : made.per_security) store.per_security[key].push_back(m, texts);
      for (auto& [key, m] : made.per_tag) store.per_tag[key].push_back(m, texts);
      if (made.general) store.portfolio.push_back(*made.general, texts);
    }
  }
  // Trades were added before notes, so the stable sort leaves trades first within a day.
  store.portfolio.sort_by_time();
  for (auto& [key, list] : store.per_security) {
    list.sort_by_time();
    // Reading the list rebuilds each marker, a cost paid only where assertions are on.
    assert(std::all_of(list.begin(), list.end(), [&](const EventMarker& m) { return m.security == key; }) &&
           "per_security marker carries its key");
  }
  for (auto& [key, list] : store.per_tag) {
    list.sort_by_time();
    assert(std::all_of(list.begin(), list.end(), [&](const EventMarker& m) { return m.tag == key; }) &&
           "per_tag marker carries its key");
  }
  return store;
}

std::vector<EventMarker> markers_for_subjects(const EventsStore& store, const std::vector<MarkerKey>& keys) {
  std::vector<EventMarker> out;
  // Each stored list is in time order already: merging them in gathering order is the
  // stable sort of the whole, without sorting it again.
  std::vector<size_t> ends;
  const auto merge_last = [&] {
    // Everything before ends.back() is merged already, and the tail after it is the list just
    // added. Times 1, 5 followed by 3 become 1, 3, 5; on equal times the earlier part stays in
    // front. A list that added nothing needs no merge.
    if (!ends.empty() && ends.back() != out.size())
      std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(ends.back()), out.end(),
                         [](const EventMarker& a, const EventMarker& b) { return a.ts < b.ts; });
    ends.push_back(out.size());
  };
  std::unordered_set<std::string> taken;
  // Securities go first, so that `taken` knows their ids before a tag is looked at. Ids are
  // recorded here but not tested: a note on two wanted securities is listed once for each.
  for (const MarkerKey& key : keys) {
    if (key.kind != kSecurityKey || !key.text) continue;
    auto it = store.per_security.find(*key.text);
    if (it == store.per_security.end()) continue;
    for (const EventMarker& m : it->second) {
      out.push_back(m);
      taken.insert(m.id);
    }
    merge_last();
  }
  for (const MarkerKey& key : keys) {
    if (key.kind != kTagKey || !key.text) continue;
    auto it = store.per_tag.find(*key.text);
    if (it == store.per_tag.end()) continue;
    for (const EventMarker& m : it->second) {
      // Drops a marker whose id came already from a security or an earlier tag, as when a tag and
      // its member are both asked for. What remains is still in time order, as the merge needs.
      if (taken.insert(m.id).second) out.push_back(m);
    }
    merge_last();
  }
  // The portfolio's markers join whatever the keys are, even when there are none.
  out.insert(out.end(), store.portfolio.begin(), store.portfolio.end());
  merge_last();
  return out;
}

charts::EventPin event_pin(const EventMarker& m) {
  charts::EventPin p;
  // Converted by number, so both enums have to give the same value to the same kind.
  p.kind = static_cast<charts::EventKind>(static_cast<uint8_t>(m.kind));
  p.time = m.ts;
  // The flags has_end and has_price become absent values in the pin, so a zero kept beside a false
  // flag is not passed on as a real time or price.
  if (m.has_end) p.end_time = m.end_ts;
  p.date = m.date;
  p.end_date = m.end_date;
  p.quantity = m.quantity;
  p.amount = m.amount;
  if (m.has_price) p.price = m.price;
  p.currency = m.currency;
  if (m.earnings)
    p.earnings = charts::EarningsFigures{m.earnings->eps_actual, m.earnings->eps_estimate,
                                         m.earnings->revenue, m.earnings->period};
  // The id stands in when trade_marker found no name, or for a note, whose marker carries only the
  // id.
  p.subject = m.security_name ? m.security_name : m.security;
  p.title = m.title;
  p.body = m.body;
  p.footer = m.via;
  p.color = m.color;
  if (m.filing) {
    p.form = m.filing->form;
    p.extra = m.filing->document;
  }
  p.account_link = m.account;
  p.source_id = m.id;
  p.flag = m.flag;
  return p;
}

uint64_t events_fingerprint(std::span<const EventMarker> events) {
  core::SipHash13 h;
  // Time, kind, id, account and flag enter the hash, in list order. Lists that differ only in
  // texts or amounts give the same number.
  h.feed_u64(events.size());
  for (const EventMarker& e : events) {
    h.feed_u64(static_cast<uint64_t>(e.ts));
    h.feed_byte(static_cast<uint8_t>(e.kind));
    h.feed(e.id);
    // The presence byte keeps a missing account apart from an empty one.
    h.feed_byte(e.account ? 1 : 0);
    if (e.account) h.feed(*e.account);
    h.feed_byte(e.flag);
  }
  return h.finish();
}

}  // namespace vek::app::events_store
