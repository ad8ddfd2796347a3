#pragma once
// The event markers charts pin on their time axis, and the store that files the user's
// trades and notes by security and by tag once, so a pane fetches its markers with a map
// lookup per subject instead of a scan. Built and read on the window's thread; a built
// store is shared read-only and replaced whole.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/tag_maps.h"
#include "core/by_index.h"
#include "core/note.h"
#include "core/records.h"

namespace vek::app::events_store {

// Stored as one byte, 0 to 7 in this order.
enum class EventMarkerKind : uint8_t { Buy, Sell, Dividend, Split, Cash, Earnings, Filing, Note };
using MarkerKind = EventMarkerKind;

struct MarkerEarnings {
  std::optional<double> eps_actual;
  std::optional<double> eps_estimate;
  std::optional<double> revenue;
  std::string period;  // "Q4 2024"
  friend bool operator==(const MarkerEarnings&, const MarkerEarnings&) = default;
};

struct MarkerFiling {
  std::string form;
  std::string accession;
  std::string document;  // the filing's link
  friend bool operator==(const MarkerFiling&, const MarkerFiling&) = default;
};

// Bit 0 of `flag`: the event is still to come.
inline constexpr uint8_t kUpcomingFlag = 1;

struct EventMarker {
  std::optional<double> quantity;  // a magnitude
  std::optional<double> amount;    // a magnitude
  bool has_price = false;
  double price = 0;                               // with its sign
  core::Currency currency = core::Currency::USD;  // of the amount and the price
  bool has_end = false;
  int64_t end_ts = 0;  // 00:00 UTC of end_date, Unix seconds
  std::optional<MarkerEarnings> earnings;
  std::string id;
  std::optional<std::string> security;  // the key of a per-security marker
  std::optional<std::string> security_name;
  std::optional<std::string> account;
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<std::string> color;
  std::optional<MarkerFiling> filing;
  std::optional<std::string> via;  // "via #tag" for a note reached through a tag
  std::optional<std::string> tag;  // the key of a per-tag marker
  int64_t ts = 0;                  // 00:00 UTC of date, Unix seconds
  core::Date date{};
  std::optional<core::Date> end_date;
  uint8_t flag = 0;
  EventMarkerKind kind = EventMarkerKind::Note;
  friend bool operator==(const EventMarker&, const EventMarker&) = default;
};

// A note's texts, shared by every marker of the note (a note on a tag marks each member).
struct NoteTexts {
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<std::string> color;
  bool has_end = false;
  int64_t end_ts = 0;
  std::optional<core::Date> end_date;
};

// Markers as the store files them, in their order, in about 100 bytes each instead of the 632
// of a marker: the few account, security, name and tag texts of a list kept once, a note's
// texts shared, optional figures as plain numbers. A marker with earnings or a filing is kept
// whole. Read back, each marker is the one filed.
class MarkerList {
 public:
  using Iterator = core::by_index::Iterator<MarkerList, EventMarker>;

  MarkerList() = default;
  MarkerList(std::initializer_list<EventMarker> markers);

  void push_back(const EventMarker& marker);
  // The same with the marker's note texts as `texts` already holds them, shared.
  void push_back(const EventMarker& marker, std::shared_ptr<const NoteTexts> texts);
  size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  EventMarker operator[](size_t i) const;
  EventMarker front() const { return (*this)[0]; }
  EventMarker back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
  std::vector<EventMarker> markers() const { return {begin(), end()}; }
  // Stable: markers of one time keep their order.
  void sort_by_time();
  // The markers kept whole rather than packed, and the heap the list holds (shared texts
  // not counted).
  size_t whole_count() const { return whole_.size(); }
  size_t heap_bytes() const;

 private:
  static constexpr uint32_t kPacked = UINT32_MAX;
  struct Slot {
    double quantity = 0;
    double amount = 0;
    double price = 0;
    int64_t ts = 0;
    std::string id;
    std::shared_ptr<const NoteTexts> note;
    core::Date date{};
    uint32_t whole = kPacked;  // into `whole_` for a marker kept whole
    uint16_t security = 0;     // each into `texts_`, one past; 0 for none
    uint16_t security_name = 0;
    uint16_t account = 0;
    uint16_t via = 0;
    uint16_t tag = 0;
    uint8_t present = 0;  // bits: quantity, amount, price
    core::Currency currency = core::Currency::USD;
    EventMarkerKind kind = EventMarkerKind::Note;
    uint8_t flag = 0;
  };
  std::optional<uint16_t> text_index(const std::optional<std::string>& text);
  std::optional<std::string> text_at(uint16_t index) const;

  std::vector<Slot> slots_;
  std::vector<EventMarker> whole_;
  std::vector<std::string> texts_;
};

struct EventsStore {
  MarkerList portfolio;  // Cash markers, and notes on an account or the portfolio
  std::unordered_map<std::string, MarkerList> per_security;  // by security id
  std::unordered_map<std::string, MarkerList> per_tag;       // by tag id
};
using SharedEventsStore = std::shared_ptr<const EventsStore>;

// A transaction's marker: Buy, Sell, Dividend and Split keep their kind and security,
// Interest and Transfer are Cash without one, Fee and Other give none. `display_name` is
// the security's name, trimmed; empty gives none.
std::optional<EventMarker> trade_marker(const state::TransactionRow& row, std::string_view display_name);
// A note's texts as its markers share them.
std::shared_ptr<const NoteTexts> note_texts(const core::UserEvent& note);
// A note's marker placed under the given keys; the note's texts are copied.
EventMarker note_marker(const core::UserEvent& note, std::optional<std::string> security,
                        std::optional<std::string> account, std::optional<std::string> tag,
                        std::optional<std::string> via);
// Drops every Buy on the date and of the security of a Dividend in the list (the
// dividend's reinvestment), the rest in order.
std::vector<EventMarker> marker_keys(std::vector<EventMarker> markers);

// What a build reads; null maps are empty.
struct StoreInputs {
  const std::vector<state::TransactionRow>* transactions = nullptr;
  const std::vector<core::UserEvent>* notes = nullptr;
  state::SymbolTagMap symbol_tags;                          // security id to its tag ids
  state::TagColorMap tags;                                  // tag id to its name
  const std::vector<core::Security>* securities = nullptr;  // display names
};
// Every list is in time order; equal times keep trades before notes, notes in input order.
EventsStore build(const StoreInputs& inputs);

// What a pane asks the store for: a security (kind 0, its id) or a tag (kind 3, its id);
// other kinds are skipped.
struct MarkerKey {
  uint8_t kind = 0;
  std::optional<std::string> text;
  friend bool operator==(const MarkerKey&, const MarkerKey&) = default;
};
inline constexpr uint8_t kSecurityKey = 0;
inline constexpr uint8_t kTagKey = 3;

// The markers of the securities, then of the tags less those already taken, then the
// general ones, in time order (gathering order among equal times).
std::vector<EventMarker> markers_for_subjects(const EventsStore& store, const std::vector<MarkerKey>& keys);

// The chart pin a marker draws as, every field carried over.
charts::EventPin event_pin(const EventMarker& m);

// A hash of the event list, order included: the ribbon's change check.
uint64_t events_fingerprint(std::span<const EventMarker> events);

}  // namespace vek::app::events_store
