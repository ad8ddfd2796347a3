/*
 * Checks the note list from its data to its keys and menus: which notes are visible, how they are
 * grouped under date headings, and what selecting, opening, creating and deleting do to the page's
 * signals. Notes pass through visible_notes, which searches, filters and sorts them, and then
 * through date_group_label, which puts headings between them and relies on that order. The
 * navigation and menu tests work on a bundle of signals and compare its state after each action.
 * The last tests cover the texts of a row and how many link chips fit on it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/notes/list/link_filters.h"
#include "app/logic/pages/notes/list/note_list_actions.h"
#include "app/logic/pages/notes/list/note_list_model.h"
#include "app/logic/pages/notes/list/note_list_query.h"
#include "app/logic/pages/notes/list/note_row_texts.h"
#include "reactive/reactive.h"

namespace vek::app::notes {
namespace note_list_test {

using core::NoteLinkTarget;
using namespace std::chrono;

NoteLinkTarget sec(const char* id) { return NoteLinkTarget::security(core::SecurityId(id)); }
NoteLinkTarget acct(const char* id) { return NoteLinkTarget::account(core::AccountId(id)); }
NoteLinkTarget tag(const char* id) { return NoteLinkTarget::tag(core::TagId(id)); }

// Gives a UTC time, at noon unless told otherwise.
core::Instant at(int y, unsigned m, unsigned d, int hour = 12, int minute = 0) {
  return sys_days{year{y} / m / d} + hours{hour} + minutes{minute};
}

// The note's own date is 1 March 2025 whatever its edit time, so in tests that leave event_date
// alone the order rests on updated_at and then on the id. Callers that pass no links get AAPL.
core::UserEvent note(const std::string& id, std::string title, std::optional<std::string> body = std::nullopt,
                     std::vector<NoteLinkTarget> links = {sec("AAPL")},
                     core::Instant updated = at(2025, 3, 1)) {
  core::UserEvent n;
  n.id = core::UserEventId(id);
  n.title = std::move(title);
  n.body = std::move(body);
  n.links = std::move(links);
  n.updated_at = updated;
  n.event_date = year{2025} / 3 / 1;
  return n;
}

std::vector<std::string> ids(const std::vector<core::UserEvent>& notes) {
  std::vector<std::string> out;
  for (const auto& n : notes) out.push_back(n.id.str());
  return out;
}

// Reduces rows to their keys: "n:" and the id for a note, "h:" and the text for a heading, "h+:"
// for a heading of dates still ahead.
std::vector<std::string> keys(const std::vector<NoteListItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(list_row_key(i));
  return out;
}

// Sets the process's zone for one test; POSIX zone texts need no zone files.
struct ZoneGuard {
  // TZ and tzset act on the whole process, so the zone holds for all code until the guard goes out
  // of scope. The destructor unsets the variable, which leaves later tests in the system's default
  // zone.
  explicit ZoneGuard(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ZoneGuard() {
    ::unsetenv("TZ");
    ::tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;
};

TEST(NoteListVisible, SearchFiltersAndOrder) {
  // This note has no links and names MSFT in its scope alone, so it passes a security filter only
  // if the scope is read as a link. Its edit time equals that of note a, which leaves their order
  // to the ids.
  core::UserEvent legacy = note("legacy", "Old scope", std::nullopt, {});
  legacy.scope = core::NoteScope::security(core::SecurityId("MSFT"));
  const std::vector<core::UserEvent> all{
      note("a", "apple pie", std::nullopt, {tag("t1")}, at(2025, 3, 1)),
      note("b", "Fruit", "we like APPLES", {acct("x")}, at(2025, 3, 2)),
      note("c", "pie of apple", std::nullopt, {sec("aapl")}, at(2025, 3, 3)),
      note("d", "Banana", std::nullopt, {sec("AAPL")}, at(2025, 3, 3)),
      legacy,
  };
  struct Case {
    std::string query;
    std::vector<NoteLinkTarget> filters;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      // Trimmed, case-folded, title or body; a note without a body only by its title.
      {" Apple ", {}, {"c", "b", "a"}},
      // One substring, not words.
      {"apple pie", {}, {"a"}},
      // Equal times: the greater id first ("d" over "c", "legacy" over "a"); a blank query keeps all.
      {"   ", {}, {"d", "c", "b", "legacy", "a"}},
      // Two filters combine as alternatives; a legacy scope counts as a link.
      {"", {tag("t1"), sec("MSFT")}, {"legacy", "a"}},
      // Ids compare case-sensitively.
      {"", {sec("AAPL")}, {"d"}},
      // Both must pass: the search and the filters.
      {"apple", {acct("x"), sec("AAPL")}, {"b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(visible_notes(all, c.filters, c.query)), c.expected) << c.query;
}

// One date for a note's row, its heading and its place: the note's own date, whenever it
// was last edited.
TEST(NoteListGroups, HeadingsAndOrderFollowTheNotesOwnDate) {
  const core::Date today = year{2025} / 3 / 20;
  struct Case {
    core::Instant edited;
    core::Date dated;
    const char* heading;  // its row key
  };
  const Case cases[] = {
      {at(2025, 3, 20), year{2018} / 6 / 4, "h:JUNE 2018"},  // edited today, dated years back
      {at(2024, 6, 1), year{2025} / 3 / 20, "h:TODAY"},      // edited long ago, dated today
      // Dated ahead: its month (and year when not this one), never TODAY.
      {at(2025, 3, 20), year{2025} / 3 / 21, "h+:MARCH"},
      {at(2025, 3, 20), year{2025} / 4 / 2, "h+:APRIL"},
      {at(2025, 3, 20), year{2026} / 1 / 5, "h+:JANUARY 2026"},
      {at(2025, 3, 1), year{2025} / 3 / 19, "h:YESTERDAY"},
      {at(2025, 3, 20), year{2025} / 3 / 13, "h:LAST WEEK"},  // seven days back
      {at(2025, 3, 20), year{2025} / 3 / 12, "h:MARCH"},      // eight
      {at(2025, 3, 20), year{2024} / 12 / 20, "h:DECEMBER 2024"},
  };
  for (const Case& c : cases) {
    core::UserEvent n = note("n", "t", std::nullopt, {}, c.edited);
    n.event_date = c.dated;
    const std::vector<core::UserEvent> one{n};
    EXPECT_EQ(keys(date_group_label(one, today)), (std::vector<std::string>{c.heading, "n:n"})) << c.heading;
  }
  // The list runs in note-date order, so each heading comes once; an edit does not move a note.
  std::vector<core::UserEvent> all;
  const std::pair<const char*, core::Date> dated[] = {
      {"old", year{2018} / 6 / 4}, {"today", year{2025} / 3 / 20}, {"june", year{2018} / 6 / 20}};
  for (const auto& [id, date] : dated) {
    // The note "old" gets the newest edit time, so a list sorted by edits would wrongly start with
    // it. The id is wrapped in a string_view because comparing two char pointers would compare
    // addresses, not texts.
    core::UserEvent n =
        note(id, id, std::nullopt, {}, std::string_view(id) == "old" ? at(2025, 3, 20) : at(2024, 1, 1));
    n.event_date = date;
    all.push_back(n);
  }
  EXPECT_EQ(keys(date_group_label(visible_notes(all, {}, ""), today)),
            (std::vector<std::string>{"h:TODAY", "n:today", "h:JUNE 2018", "n:june", "n:old"}));
  // Notes dated ahead stand above TODAY under their month, apart from the month's past notes.
  std::vector<core::UserEvent> ahead;
  // Two headings read MARCH here, one over the 27th and 22nd and one over the 2nd, with TODAY
  // between them. Their different key prefixes keep the row keys unique.
  const std::pair<const char*, core::Date> ahead_dated[] = {{"past", year{2025} / 3 / 2},
                                                            {"call", year{2025} / 3 / 27},
                                                            {"now", year{2025} / 3 / 20},
                                                            {"soon", year{2025} / 3 / 22},
                                                            {"june", year{2025} / 6 / 24}};
  for (const auto& [id, date] : ahead_dated) {
    core::UserEvent n = note(id, id, std::nullopt, {}, at(2025, 3, 20));
    n.event_date = date;
    ahead.push_back(n);
  }
  EXPECT_EQ(keys(date_group_label(visible_notes(ahead, {}, ""), today)),
            (std::vector<std::string>{"h+:JUNE", "n:june", "h+:MARCH", "n:call", "n:soon", "h:TODAY", "n:now",
                                      "h:MARCH", "n:past"}));
  // Early January: last December carries its year.
  EXPECT_EQ(date_heading(year{2024} / 12 / 20, year{2025} / 1 / 3), "DECEMBER 2024");
  EXPECT_TRUE(date_group_label({}, today).empty());
}

TEST(NoteListModel, PublishesOnlyChangedLists) {
  auto notes = reactive::create_signal(
      std::vector<core::UserEvent>{note("a", "Alpha", std::nullopt, {}, at(2025, 3, 1)),
                                   note("b", "Beta", std::nullopt, {}, at(2025, 3, 2))});
  auto query = reactive::create_signal(std::string());
  auto filters = reactive::create_signal(std::vector<NoteLinkTarget>());
  // The current day comes from a function, fixed here at 2 March, so notes dated the 1st fall
  // under YESTERDAY whatever the clock says.
  NoteListModel m = note_list_model(notes, query, filters, [] { return core::Date{year{2025} / 3 / 2}; });
  int row_runs = 0;
  reactive::create_effect([&] {
    m.rows.with([](const auto&) {});
    ++row_runs;
  });
  // Both dated the 1st: one heading, the later edit first.
  EXPECT_EQ(keys(m.rows.get_untracked()), (std::vector<std::string>{"h:YESTERDAY", "n:b", "n:a"}));
  query.set("alp");
  // One run on creation and one for the search, which drops Beta.
  EXPECT_EQ(row_runs, 2);
  // An edit to a note the search hides changes nothing shown.
  notes.update([](auto& list) { list[1].title = "Beta two"; });
  // The rows come out equal to the previous ones, so no notification reaches the effect.
  EXPECT_EQ(row_runs, 2);
  query.set("");
  // Among notes of one date, an edit moves a note to the top; its heading stays its date's.
  notes.update([](auto& list) { list[0].updated_at = at(2025, 3, 2, 13); });
  EXPECT_EQ(keys(m.rows.get_untracked()), (std::vector<std::string>{"h:YESTERDAY", "n:a", "n:b"}));
}

// Bundles the list's signals with starting values that make changes visible: new-note mode starts
// on, so a test can see an action turn it off. The values go by position and must follow the
// member order of NoteListSignals.
struct Signals {
  NoteListSignals s{reactive::create_signal(std::optional<core::UserEventId>()),
                    reactive::create_signal(true),
                    reactive::create_signal(true),
                    reactive::create_signal(true),
                    reactive::create_signal(false),
                    reactive::create_signal(uint64_t{0})};
  std::optional<std::string> selected() const {
    auto id = s.selected_note.get_untracked();
    return id ? std::optional(id->str()) : std::nullopt;
  }
  void select(const std::string& id) { s.selected_note.set(core::UserEventId(id)); }
};

// Ids run from 0 to n-1 and equal the positions, so an expected id in the navigation table is also
// an index.
std::vector<core::UserEvent> numbered(int n) {
  std::vector<core::UserEvent> out;
  for (int i = 0; i < n; ++i) out.push_back(note(std::to_string(i), "n"));
  return out;
}

TEST(NoteListNav, MovesPagesAndWraps) {
  struct Case {
    int count;
    std::optional<std::string> selected;
    char op;  // m: move, p: page, o: open, f: first, l: last
    // Rows for a move and pages for a page step, negative for upwards; the other operations ignore
    // it.
    double amount;
    std::optional<std::string> expected;
  };
  // A move wraps round, from 4 on to 0, while a page step stops at the ends: from 15 of 20, a full
  // page down lands on 19. Half a page up goes six rows, from 15 to 9. With nothing selected, a
  // step down starts at the first note and a step up at the last.
  const std::vector<Case> cases{
      {5, "4", 'm', 1, "0"},
      {5, "0", 'm', -1, "4"},
      {5, std::nullopt, 'm', 1, "0"},
      {5, std::nullopt, 'm', -1, "4"},
      {5, std::nullopt, 'p', 1, "0"},
      {5, std::nullopt, 'p', -0.5, "4"},
      {20, "15", 'p', 1, "19"},
      {20, "15", 'p', -0.5, "9"},
      {5, "2", 'p', 1, "4"},
      // A note the search hides counts as not selected.
      {5, "hidden", 'm', 1, "0"},
      {5, "hidden", 'o', 0, "hidden"},
      {5, "2", 'f', 0, "0"},
      {5, "2", 'l', 0, "4"},
      // No notes: nothing moves.
      {0, "x", 'm', 1, "x"},
      {0, std::nullopt, 'p', 1, std::nullopt},
      {0, std::nullopt, 'f', 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Signals t;
    const auto visible = numbered(c.count);
    if (c.selected) t.select(*c.selected);
    switch (c.op) {
      case 'm': move_selection(visible, t.s, static_cast<ptrdiff_t>(c.amount)); break;
      case 'p': page_selection(visible, t.s, c.amount); break;
      case 'o': open_focused_note(visible, t.s); break;
      case 'f': select_first(visible, t.s); break;
      default: select_last(visible, t.s); break;
    }
    EXPECT_EQ(t.selected(), c.expected) << c.count << c.op << c.amount;
    // Selecting ends new-note mode; doing nothing leaves it.
    EXPECT_EQ(t.s.new_note.get_untracked(), c.selected == c.expected) << c.count << c.op << c.amount;
  }
}

TEST(NoteListNav, HandlesOpenAgainClearAndFocus) {
  Signals t;
  auto visible = numbered(3);
  int focused = 0;
  const auto nav = note_list_nav([&] { return visible; }, t.s,
                                 components::table::share_handler<void()>([&] { ++focused; }));
  int selections = 0;
  reactive::create_effect([&] {
    t.s.selected_note.track();
    ++selections;
  });
  (*nav.move_by)(1);
  (*nav.open)();
  EXPECT_EQ(t.selected(), "0");
  EXPECT_EQ(selections, 3) << "open sets the same id again so the page reacts";
  EXPECT_FALSE(nav.open_chart);
  visible.clear();
  (*nav.clear)();
  (*nav.focus_filter)();
  EXPECT_EQ(t.selected(), std::nullopt);
  EXPECT_EQ(focused, 1);
}

// Enter on the keys' note opens it as a click on its row does: the editor in place of the
// reading view, and the narrow layout's list folded away.
TEST(NoteListNav, OpenDoesWhatAClickOnTheRowDoes) {
  for (const bool narrow : {false, true}) {
    for (const bool reading : {false, true}) {
      Signals by_key;
      Signals by_click;
      for (Signals* t : {&by_key, &by_click}) {
        t->select("1");
        t->s.narrow.set(narrow);
        t->s.reading_view.set(reading);
      }
      // The two ways of opening are compared with each other, not with fixed values, so a change
      // to what a click does has to be made for the key as well.
      open_focused_note(numbered(3), by_key.s);
      open_from_list(by_click.s, core::UserEventId("1"), false);
      EXPECT_EQ(by_key.selected(), by_click.selected());
      EXPECT_EQ(by_key.s.reading_view.get_untracked(), by_click.s.reading_view.get_untracked())
          << "narrow " << narrow << ", reading " << reading;
      EXPECT_EQ(by_key.s.list_visible.get_untracked(), by_click.s.list_visible.get_untracked())
          << "narrow " << narrow << ", reading " << reading;
      EXPECT_FALSE(by_key.s.new_note.get_untracked());
    }
  }
}

TEST(NoteListActions, NewOpenAndDelete) {
  {
    Signals t;
    t.select("a");
    t.s.narrow.set(true);
    start_new_note(t.s);
    // New-note mode is already on after the first call, so that flag cannot report the second one;
    // the request counter does, by rising to 2.
    start_new_note(t.s);
    EXPECT_EQ(t.selected(), std::nullopt);
    EXPECT_TRUE(t.s.new_note.get_untracked());
    EXPECT_FALSE(t.s.reading_view.get_untracked());
    EXPECT_EQ(t.s.new_note_requests.get_untracked(), 2U) << "a second + New still asks for a fresh editor";
    EXPECT_FALSE(t.s.list_visible.get_untracked());
  }
  for (const bool narrow : {false, true}) {
    Signals t;
    t.s.narrow.set(narrow);
    // Without a deleter the menu has the two open entries alone, with no separator or delete
    // entry.
    auto menu = note_row_menu(t.s, core::UserEventId("b"), "B", nullptr,
                              reactive::create_signal(std::vector<state::ContextMenuItem>()));
    ASSERT_EQ(menu.size(), 2U);
    EXPECT_EQ(menu[0].label, "Open");
    EXPECT_EQ(menu[1].label, "Open in reading view");
    (*menu[1].action)();
    EXPECT_EQ(t.selected(), "b");
    EXPECT_FALSE(t.s.new_note.get_untracked());
    EXPECT_TRUE(t.s.reading_view.get_untracked()) << "the reading view wins over the selection's reset";
    EXPECT_EQ(t.s.list_visible.get_untracked(), !narrow);
    (*menu[0].action)();
    EXPECT_FALSE(t.s.reading_view.get_untracked());
  }
  for (const bool on_selected : {true, false}) {
    Signals t;
    t.select("a");
    std::vector<std::string> deleted;
    // Read while the deleter runs, to check the order of steps: the selection is cleared before
    // its note is deleted, so the deleted note is not left selected.
    std::optional<std::string> selected_when_called;
    const NoteDeleter deleter = std::make_shared<const std::function<void(const core::UserEventId&)>>(
        [&](const core::UserEventId& id) {
          deleted.push_back(id.str());
          selected_when_called = t.selected();
        });
    const auto open = reactive::create_signal(std::vector<state::ContextMenuItem>());
    auto menu = note_row_menu(t.s, core::UserEventId(on_selected ? "a" : "b"), "Q3 plan", deleter, open);
    ASSERT_EQ(menu.size(), 4U);
    EXPECT_TRUE(menu[2].separator);
    EXPECT_EQ(menu[3].label, "Delete note");
    EXPECT_TRUE(menu[3].keep_open) << "it asks in the menu first";
    (*menu[3].action)();
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(t.selected(), "a") << "asking leaves the selection";
    // The delete entry puts its question into this signal. A copy is taken, so the actions called
    // below do not depend on the signal keeping these items.
    const auto question = open.get_untracked();
    ASSERT_EQ(question.size(), 2U);
    EXPECT_EQ(question[0].label, "Cancel");
    EXPECT_FALSE(question[0].keep_open);
    (*question[0].action)();
    EXPECT_TRUE(deleted.empty()) << "Cancel deletes nothing";
    EXPECT_EQ(question[1].label, "Delete \u201cQ3 plan\u201d");
    (*question[1].action)();
    EXPECT_EQ(deleted, std::vector<std::string>{on_selected ? "a" : "b"});
    EXPECT_EQ(selected_when_called, on_selected ? std::nullopt : std::optional<std::string>("a"));
    EXPECT_EQ(t.s.new_note.get_untracked(), !on_selected);
  }
}

core::Tag make_tag(const char* id, std::string name) {
  core::Tag t;
  t.id = core::TagId(id);
  t.name = std::move(name);
  return t;
}

TEST(NoteListFilters, ChoicesOrderToggleAndClear) {
  const std::vector<core::Tag> tags{make_tag("t1", "Growth"), make_tag("t2", "alpha"),
                                    make_tag("t3", "ZETA")};
  const std::vector<IdName> accounts{{"a1", "Brokerage"}};
  core::UserEvent scoped = note("s", "scoped", std::nullopt, {});
  scoped.scope = core::NoteScope::security(core::SecurityId("IBM"));
  // Choices come from the links the notes carry: t1 is on no note and is left out, MSFT is on two
  // and appears once, and the unknown tag "gone" shows its id. IBM comes from the scope of the
  // last note.
  const std::vector<core::UserEvent> notes{
      note("1", "x", std::nullopt, {acct("a1"), tag("t2"), sec("MSFT")}),
      note("2", "y", std::nullopt, {tag("t3"), sec("MSFT"), tag("gone"), NoteLinkTarget::portfolio()}),
      scoped,
  };
  std::vector<std::string> rows;
  for (const auto& c : filter_choices(notes, tags, accounts))
    rows.push_back(c.label + "/" + std::string(c.kind_word));
  // The kinds follow in the order portfolio, security, tag, account. Within the tags capitals sort
  // before small letters, so ZETA stands before alpha.
  EXPECT_EQ(rows, (std::vector<std::string>{"Portfolio/Portfolio", "IBM/Security", "MSFT/Security",
                                            "ZETA/Tag", "alpha/Tag", "gone/Tag", "Brokerage/Account"}));
  EXPECT_TRUE(filter_choices({}, tags, accounts).empty());

  LinkFilters filters = reactive::create_signal(std::vector<NoteLinkTarget>());
  int notices = 0;
  reactive::create_effect([&] {
    filters.track();
    ++notices;
  });
  // A toggle adds an absent link and removes a present one: sec("a") goes in and out again, while
  // sec("A") is a different link and stays.
  for (const auto& t : {sec("A"), sec("a"), tag("t1"), sec("a")}) toggle_link_filter(filters, t);
  EXPECT_EQ(filters.get_untracked(), (std::vector<NoteLinkTarget>{sec("A"), tag("t1")}));
  EXPECT_EQ(filter_check_text(sec("A"), filters.get_untracked()), "\u2713");
  EXPECT_EQ(filter_check_text(sec("a"), filters.get_untracked()), "");
  EXPECT_EQ(filter_button_label(filters.get_untracked().size()), "+ Filter · 2");
  // A chosen link no note carries stays chosen until cleared.
  toggle_link_filter(filters, tag("nowhere"));
  clear_link_filters(filters);
  clear_link_filters(filters);
  EXPECT_TRUE(filters.get_untracked().empty());
  // One run on creation, four toggles, one more for "nowhere" and two clears make 8.
  EXPECT_EQ(notices, 8) << "each edit notifies once, clearing an empty list too";
  EXPECT_EQ(filter_button_label(0), "+ Filter");
}

TEST(NoteListEmptyState, ThreeTexts) {
  // The arguments are the number of notes shown, the search text and the number of filters. A
  // blank search counts as none, so this case means that there are no notes; one filter without a
  // search is enough for the no-match text.
  EXPECT_EQ(empty_state_text(0, "  ", 0), "No notes yet. Create one with + New.");
  EXPECT_EQ(empty_state_text(0, "zz", 0), "No notes match that search.");
  EXPECT_EQ(empty_state_text(0, "", 1), "No notes match that search.");
  EXPECT_EQ(empty_state_text(3, "zz", 1), "");
}

TEST(NoteListRowTexts, ChipsDatesPreviewAndColour) {
  // POSIX zone texts count the offset westwards, so XST-1 is one hour ahead of UTC. The origin's
  // 23:30 UTC on 3 March is 00:30 on the 4th there, which is the date the provenance shows.
  const ZoneGuard zone("XST-1");
  const std::vector<core::Tag> tags{make_tag("t1", "Growth")};
  const std::vector<IdName> accounts{{"a1", "Brokerage"}};
  // Seven links give four chips and leave 3 for the overflow. The heading, bullet and quote lines
  // of the body are passed over, and the first prose line becomes the preview without its bold
  // marks.
  core::UserEvent n =
      note("n", "Title", "# Heading\n- bullet\n* star\n> quote\n**Bold** prose",
           {sec("A"), tag("t1"), acct("a1"), NoteLinkTarget::portfolio(), sec("E"), sec("F"), sec("G")});
  n.event_date = year{2025} / 3 / 3;
  n.end_date = year{2025} / 3 / 9;
  n.attachments.push_back({});
  n.color = "teal";
  const data::repo::AgentNoteOrigin origin{"Ada", at(2025, 3, 3, 23, 30)};
  const NoteRowTexts t = note_row_texts(n, tags, accounts, origin);
  EXPECT_EQ(t.chips, (std::vector<std::string>{"A", "Growth", "Brokerage", "Portfolio"}));
  EXPECT_EQ(t.more, 3U);
  EXPECT_EQ(t.attached, "1 attached");
  EXPECT_EQ(t.provenance, "Generated by Ada · Mar 4, 2025");
  EXPECT_EQ(t.date, "Mar 3 \u2013 Mar 9, 2025");
  EXPECT_EQ(t.preview, "Bold prose");
  EXPECT_EQ(t.dot, core::TagColor::parse("teal"));

  n.links.resize(4);
  // This range crosses the new year, so the year is written on both sides; the range above lies
  // within 2025 and carries it once, at the end.
  n.event_date = year{2024} / 12 / 30;
  n.end_date = year{2025} / 1 / 2;
  n.body = "# only\n- a bullet";
  n.attachments.clear();
  // Colour names must match exactly, so a capital, a leading space, a hex value and an empty text
  // all give no dot.
  for (const char* colour : {"Teal", " teal", "#ff0000", ""}) {
    n.color = colour;
    const NoteRowTexts u = note_row_texts(n, tags, accounts, std::nullopt);
    EXPECT_EQ(u.dot, std::nullopt) << colour;
    EXPECT_EQ(u.chips.size(), 4U);
    EXPECT_EQ(u.more, 0U) << "exactly four links: no overflow";
    EXPECT_EQ(u.date, "Dec 30, 2024 \u2013 Jan 2, 2025");
    EXPECT_EQ(u.preview, std::nullopt);
    EXPECT_EQ(u.attached, std::nullopt);
    EXPECT_EQ(u.provenance, std::nullopt);
  }
}

// One line of chips: as many leading link chips as fit beside "+n" and the attachment
// count, which always shows; "+n" counts the chips left out and the links past the four.
TEST(NoteRowChipFit, TheLeadingChipsThatFitThenPlusNThenTheCount) {
  // A count of ten or more is wider, so the room that "+n" needs depends on how many links are
  // folded and changes with the number of chips tried.
  const auto overflow = [](size_t n) { return n < 10 ? 20.0 : 28.0; };
  const std::vector<double> four{40, 60, 50, 30};
  struct Case {
    const char* name;
    std::vector<double> chips;
    size_t more;
    double trailing;
    // A room of 0 stands for a row without a layout yet, and then no chip is folded.
    double room;
    // The chips shown, then the number for "+n", which includes the links past the four.
    RowChipFit want;
  };
  // Items stand 4 apart. The four chips take 180 and their three gaps 12, so 192 holds them all;
  // at 191 the last one gives way to "+1", and 40 + 60 + 50 + 20 with three gaps is 182. With a
  // count 70 wide and a room of 202, two chips, "+2" and the count fill the row exactly. In the
  // last case three folded chips and 8 further links make "+11", which is 28 wide.
  const Case cases[] = {
      {"all fit", four, 0, 0, 500, {4, 0}},
      {"all fit exactly", four, 0, 0, 40 + 60 + 50 + 30 + 3 * 4, {4, 0}},
      {"one pixel short folds the last into +1", four, 0, 0, 40 + 60 + 50 + 30 + 3 * 4 - 1, {3, 1}},
      {"links past four show beside the four", four, 3, 0, 500, {4, 3}},
      {"the count keeps its room", four, 0, 70, 40 + 60 + 20 + 70 + 3 * 4, {2, 2}},
      {"only the count and +n", four, 2, 70, 100, {0, 6}},
      {"too narrow for anything: +n and the count anyway", four, 0, 70, 10, {0, 4}},
      {"not laid out yet", four, 1, 70, 0, {4, 1}},
      {"no links", {}, 0, 70, 100, {0, 0}},
      {"a wider +n for ten and more", {30, 30, 30, 30}, 8, 0, 30 + 28 + 4, {1, 11}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fit_row_chips(c.chips, c.more, c.trailing, c.room, 4, overflow), c.want) << c.name;
  EXPECT_EQ(folded_chip_text(12), "+12");
}

}  // namespace note_list_test
}  // namespace vek::app::notes
