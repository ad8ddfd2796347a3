// The chart inspector's Events tab without a display: the switches' calls, the note form and
// the requests that open it, the link choices, which notes a pane lists and in what order,
// and the range "Reveal on chart" asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/pages/chart/inspector/events_panel.h"
#include "app/logic/pages/chart/inspector/pane_note_list.h"

namespace vek::app::inspector {
namespace {

using core::NoteLinkTarget;
using core::PaneSubject;
using K = core::PaneSubject::Kind;

core::Date ymd(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// Makes one pane per inner list in the given order, so a position in the list is the pane index
// that the tests pass on.
core::ChartWorkspace workspace_of(std::vector<std::vector<PaneSubject>> panes) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-1");
  for (auto& subjects : panes) {
    core::Pane p;
    p.symbols = std::move(subjects);
    ws.panes.push_back(std::move(p));
  }
  return ws;
}

// An omitted title becomes the id. Two calls with the same arguments build equal notes, which the
// save hook test uses to compare a whole note.
core::UserEvent note(std::string id, core::Date date, std::vector<NoteLinkTarget> links,
                     std::string title = "") {
  core::UserEvent n;
  n.id = core::UserEventId(std::move(id));
  n.event_date = date;
  n.title = title.empty() ? n.id.str() : std::move(title);
  n.links = std::move(links);
  return n;
}

// The three helpers give links of different kinds, so a security and a tag with the same id are
// still different targets.
NoteLinkTarget sec(std::string s) { return NoteLinkTarget::security(core::SecurityId(std::move(s))); }
NoteLinkTarget tag(std::string s) { return NoteLinkTarget::tag(core::TagId(std::move(s))); }
NoteLinkTarget account(std::string s) { return NoteLinkTarget::account(core::AccountId(std::move(s))); }

// Builds the map from a symbol to its tag ids as the state holds it, with map and lists shared and
// read-only. A symbol given twice keeps its first list, because emplace doesn't overwrite.
state::SymbolTagMap memberships(std::vector<std::pair<std::string, std::vector<std::string>>> entries) {
  std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>> map;
  for (auto& [symbol, tags] : entries) {
    std::vector<core::TagId> ids;
    for (auto& t : tags) ids.emplace_back(t);
    map.emplace(core::SecurityId(symbol), std::make_shared<const std::vector<core::TagId>>(std::move(ids)));
  }
  return std::make_shared<const decltype(map)>(std::move(map));
}

// Sets TZ for the test and puts the old value back.
class ZoneGuard {
 public:
  // The value is copied into a string because the pointer from getenv may stop being valid once
  // setenv changes the variable.
  ZoneGuard() {
    if (const char* old = std::getenv("TZ")) old_ = old;
  }
  // tzset makes the C library take up the new TZ at once; setting the variable alone needn't
  // affect later conversions.
  void set(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // Runs on any way out of the test, a failed ASSERT included, so the zone doesn't leak into other
  // tests. A variable that wasn't set before is removed, which isn't the same as setting it to
  // nothing.
  ~ZoneGuard() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ wasn't set at the start.
  std::optional<std::string> old_;
};

// Records the pane index and the visibility passed with each call, in order. The callback holds a
// pointer to this object, so the object must outlive it and stay where it is.
struct Calls {
  std::vector<std::pair<size_t, core::EventVisibility>> seen;
  SetVisibility fn() {
    return [this](size_t pane, const core::EventVisibility& v) { seen.emplace_back(pane, v); };
  }
};

TEST(EventsTab, SwitchesOnAMissingPaneShowTheDefaultsAndPassTheIndexOn) {
  const auto ws = workspace_of({{{K::Ticker, "AAPL"}}});
  // The workspace has one pane, so index 4 doesn't exist and the defaults are shown instead. Those
  // have every layer on except splits.
  const core::EventVisibility shown = pane_visibility(ws, 4);
  EXPECT_EQ(shown, core::EventVisibility{});
  EXPECT_FALSE(shown.splits);
  EXPECT_TRUE(shown.enabled && shown.trades && shown.dividends && shown.earnings && shown.notes &&
              shown.filings);
  EXPECT_EQ(pane_visibility(std::nullopt, 0), core::EventVisibility{});

  Calls calls;
  click_show_events(4, shown, calls.fn());
  // Row 1 is dividends. The click starts from the visibility it is given, not from the previous
  // call, so this result isn't affected by the master switch click above.
  click_event_layer(4, shown, 1, calls.fn());
  ASSERT_EQ(calls.seen.size(), 2u);
  EXPECT_EQ(calls.seen[0].first, 4u) << "the page ignores an index past its panes";
  EXPECT_FALSE(calls.seen[0].second.enabled);
  EXPECT_FALSE(calls.seen[1].second.dividends);
}

TEST(EventsTab, MasterSwitchKeepsTheLayersAndLayersStayOperableWhileItIsOff) {
  core::EventVisibility stored;
  // Earnings is on by default, so turning it off gives a layer choice that would be noticed if a
  // click reset the layers.
  stored.earnings = false;
  Calls calls;
  click_show_events(0, stored, calls.fn());
  ASSERT_EQ(calls.seen.size(), 1u);
  // The expected result differs from the stored state in `enabled` alone, so comparing the whole
  // value also proves that no layer moved.
  core::EventVisibility off = stored;
  off.enabled = false;
  EXPECT_EQ(calls.seen[0].second, off);
  EXPECT_EQ(events_subtitle(off), "Markers hidden on this pane");
  EXPECT_EQ(events_subtitle(stored), "All markers on this pane");
  EXPECT_TRUE(layer_list_style(false).color.has_value()) << "dimmed while the master is off";
  EXPECT_FALSE(layer_list_style(true).color.has_value());

  // Row 2 is earnings. It goes from off to on although the master is off.
  click_event_layer(0, off, 2, calls.fn());
  ASSERT_EQ(calls.seen.size(), 2u);
  EXPECT_TRUE(calls.seen[1].second.earnings);
  EXPECT_FALSE(calls.seen[1].second.enabled) << "a layer leaves the master as it is";

  // This starts from `off`, where earnings is still off, and not from the value sent by the layer
  // click before it. Switching the master back on must therefore give exactly `stored`.
  click_show_events(0, off, calls.fn());
  EXPECT_EQ(calls.seen[2].second, stored) << "back on: the layer choice comes back";
  click_event_layer(0, stored, 9, calls.fn());
  EXPECT_EQ(calls.seen.size(), 3u) << "a row past the table calls nothing";
}

TEST(EventsTab, LinkTargetsOfPanes) {
  // Subjects are taken pane by pane in order and a repeated one is dropped, then the portfolio
  // closes the list once. Two subjects are the same when both kind and id match exactly: panes
  // AAPL and AAPL, MSFT give AAPL, MSFT, portfolio.
  const struct {
    const char* name;
    std::vector<std::vector<PaneSubject>> panes;
    std::vector<NoteLinkTarget> expected;
  } cases[] = {
      {"no panes", {}, {NoteLinkTarget::portfolio()}},
      {"shared ticker",
       {{{K::Ticker, "AAPL"}}, {{K::Ticker, "AAPL"}, {K::Ticker, "MSFT"}}},
       {sec("AAPL"), sec("MSFT"), NoteLinkTarget::portfolio()}},
      {"portfolio pane", {{{K::Portfolio, ""}}}, {NoteLinkTarget::portfolio()}},
      {"ticker and tag of one id",
       {{{K::Ticker, "AAPL"}, {K::Tag, "AAPL"}}},
       {sec("AAPL"), tag("AAPL"), NoteLinkTarget::portfolio()}},
      {"case matters",
       {{{K::Ticker, "AAPL"}, {K::Ticker, "aapl"}}},
       {sec("AAPL"), sec("aapl"), NoteLinkTarget::portfolio()}},
      {"account", {{{K::Account, "acc-1"}}}, {account("acc-1"), NoteLinkTarget::portfolio()}},
  };
  for (const auto& c : cases) EXPECT_EQ(pane_link_targets(workspace_of(c.panes).panes), c.expected) << c.name;

  const auto ws = workspace_of({{{K::Ticker, "C"}}});
  EXPECT_EQ(editor_link_options(ws, {sec("A"), sec("B")}),
            (std::vector<NoteLinkTarget>{sec("B"), sec("A"), sec("C"), NoteLinkTarget::portfolio()}))
      << "suggestions first, the last foremost";
  // A suggestion that is already an option keeps its place too: the portfolio is the last
  // suggestion here, yet it stays behind C instead of moving to the front.
  EXPECT_EQ(editor_link_options(ws, {sec("C"), NoteLinkTarget::portfolio()}),
            (std::vector<NoteLinkTarget>{sec("C"), NoteLinkTarget::portfolio()}))
      << "a suggestion among the options is not repeated";
  EXPECT_EQ(editor_link_options(std::nullopt, {}), std::vector<NoteLinkTarget>{NoteLinkTarget::portfolio()});
}

TEST(EventsTab, AddNoteDatesOnThePointersUtcDayInEveryZone) {
  ZoneGuard env;
  const double bar = 1710460800.0;  // 2024-03-15 00:00 UTC
  // POSIX zones have the sign reversed: UTC+10 is ten hours behind UTC and UTC-12 is twelve hours
  // ahead. The bar's midnight is 14 March 14:00 in the first, and the end of that day falls on 16
  // March in the second, so a conversion through local time would give the wrong date.
  for (const char* zone : {"UTC", "UTC+10", "UTC-12", "America/Los_Angeles"}) {
    env.set(zone);
    EXPECT_EQ(add_note_date(bar, ymd(2030, 1, 1)), ymd(2024, 3, 15)) << zone;
    // A tenth of a second before the next midnight. The seconds must be rounded down; rounding to
    // the nearest would give 86400 and so 16 March.
    EXPECT_EQ(add_note_date(bar + 86399.9, ymd(2030, 1, 1)), ymd(2024, 3, 15)) << zone;
  }
  EXPECT_EQ(add_note_date(std::nullopt, ymd(2030, 1, 1)), ymd(2030, 1, 1)) << "no pointer: today";
  // 1e300 doesn't fit a 64-bit integer, and converting such a double is undefined in C++, so the
  // range has to be checked first.
  EXPECT_EQ(add_note_date(1e300, ymd(2030, 1, 1)), ymd(2030, 1, 1)) << "off the calendar: today";
  // This one fits a 64-bit integer but lies billions of years back, far outside the years a chrono
  // date can hold.
  EXPECT_EQ(add_note_date(-1e17, ymd(2030, 1, 1)), ymd(2030, 1, 1));
}

TEST(EventsTab, AddNoteLinksThePanesFirstSubjectElseThePortfolio) {
  const auto ws = workspace_of({{{K::Portfolio, ""}}, {{K::Tag, "tag-7"}, {K::Ticker, "X"}}, {}});
  EXPECT_EQ(add_note_link(ws, 0), NoteLinkTarget::portfolio());
  // Position decides, not kind: the tag stands before the ticker in this pane, so the note is
  // linked to the tag.
  EXPECT_EQ(add_note_link(ws, 1), tag("tag-7"));
  EXPECT_EQ(add_note_link(ws, 2), NoteLinkTarget::portfolio()) << "a pane without subjects";
  EXPECT_EQ(add_note_link(ws, 9), NoteLinkTarget::portfolio()) << "past the panes";
  EXPECT_EQ(add_note_link(std::nullopt, 0), NoteLinkTarget::portfolio());
}

TEST(EventsTab, RequestsAndAddNoteReopenTheForm) {
  // Signals and effects made inside run() belong to this child scope, and dispose() ends them. A
  // failed ASSERT returns from the lambda alone, so the dispose below still runs.
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    PaneNoteForm form = make_pane_note_form(ymd(2024, 1, 1));
    auto request = reactive::create_signal(std::optional<state::ChartNoteDraft>(
        state::ChartNoteDraft{sec("AAPL"), {sec("MSFT")}, ymd(2024, 2, 2), false, ymd(2024, 2, 9)}));
    // The request is already waiting, so the effect handles it while it is being installed. It
    // fills and opens the form and then empties the signal, which keeps the same draft from
    // opening the form again.
    install_note_request_effect(request, form);
    EXPECT_FALSE(request.get_untracked()) << "a request written before the tab is taken once";
    EXPECT_TRUE(form.open.get_untracked());
    // The generation goes up by one at each opening, so a form that is reopened while still open
    // can be told from one left alone.
    EXPECT_EQ(form.generation.get_untracked(), 1u);
    EXPECT_EQ(form.links.get_untracked(), std::vector<NoteLinkTarget>{sec("AAPL")});
    EXPECT_EQ(form.link_suggestions.get_untracked(), std::vector<NoteLinkTarget>{sec("MSFT")});
    EXPECT_EQ(form.end_date.get_untracked(), ymd(2024, 2, 9));

    // The effect runs before set() returns, as the checks right after it need. This draft has no
    // suggestions and no end date, so the values of the first one must be cleared, not kept.
    request.set(state::ChartNoteDraft{tag("tag-1"), {}, ymd(2024, 3, 3), false, std::nullopt});
    EXPECT_EQ(form.generation.get_untracked(), 2u) << "the second request reopens";
    EXPECT_EQ(form.links.get_untracked(), std::vector<NoteLinkTarget>{tag("tag-1")});
    EXPECT_TRUE(form.link_suggestions.get_untracked().empty());
    EXPECT_FALSE(form.end_date.get_untracked());

    edit_pane_note(form, note("n-1", ymd(2023, 5, 5), {sec("AAPL")}));
    EXPECT_EQ(form.editing_id.get_untracked(), std::optional<std::string>("n-1"));
    // Gives the list a note of its own to point at, so that the reset by "Add note" below can be
    // seen.
    form.list_note_id.set("n-2");
    const auto ws = workspace_of({{{K::Ticker, "AAPL"}}});
    add_pane_note(form, std::nullopt, ws, 0, ymd(2024, 6, 1));
    EXPECT_FALSE(form.editing_id.get_untracked()) << "\"Add note\" drops the edit";
    EXPECT_FALSE(form.editing_note.get_untracked());
    EXPECT_FALSE(form.list_note_id.get_untracked());
    EXPECT_EQ(form.date.get_untracked(), ymd(2024, 6, 1));
    // Two requests, one edit and one "Add note" make four openings.
    EXPECT_EQ(form.generation.get_untracked(), 4u);
  });
  scope.dispose();
}

TEST(EventsTab, EditorHooksCloseTheFormAndDeleteOnlyAnExistingNote) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    PaneNoteForm form = make_pane_note_form(ymd(2024, 1, 1));
    std::vector<std::string> deleted;
    const NoteDeleteHook del = std::make_shared<const std::function<void(const std::string&)>>(
        [&](const std::string& id) { deleted.push_back(id); });

    open_pane_note_form(form, ymd(2024, 1, 1), std::nullopt, sec("AAPL"), {});
    // The hooks are built after the form is opened, since they depend on whether it holds an
    // existing note. With none there is no remove, although a delete hook was passed in.
    PaneNoteHooks fresh = pane_note_hooks(form, nullptr, del);
    EXPECT_FALSE(fresh.remove) << "a new note has no delete";
    fresh.save(note("n-9", ymd(2024, 1, 1), {}));
    EXPECT_FALSE(form.open.get_untracked()) << "no save hook: saving only closes";

    std::vector<std::string> saved;
    std::vector<std::optional<core::UserEvent>> opened;
    // Keeps the id of the saved note and, beside it, the note as it was when the form opened,
    // which is empty for a new note.
    const NoteSaveHook record = [&](const core::UserEvent& n, const std::optional<core::UserEvent>& was) {
      saved.push_back(n.id.str());
      opened.push_back(was);
    };
    edit_pane_note(form, note("n-1", ymd(2023, 5, 5), {sec("AAPL")}));
    PaneNoteHooks edit = pane_note_hooks(form, record, del);
    ASSERT_TRUE(edit.remove);
    (*edit.remove)("n-1");
    // Deleting passes the id on and also closes the form, which is why the note is opened again
    // below.
    EXPECT_EQ(deleted, std::vector<std::string>{"n-1"});
    EXPECT_FALSE(form.open.get_untracked());
    edit_pane_note(form, note("n-1", ymd(2023, 5, 5), {sec("AAPL")}));
    PaneNoteHooks reopened = pane_note_hooks(form, record, del);
    // The note as the form opened it goes with the save: the save is made over that copy.
    form.editing_note.set(std::nullopt);
    // The saved note has no links while the opened one had AAPL, so the check below can tell the
    // opened copy from the saved note. The form's own copy is gone by now, so it must come from
    // the hooks.
    reopened.save(note("n-1", ymd(2023, 5, 5), {}));
    EXPECT_EQ(saved, std::vector<std::string>{"n-1"});
    EXPECT_EQ(opened,
              (std::vector<std::optional<core::UserEvent>>{note("n-1", ymd(2023, 5, 5), {sec("AAPL")})}));
    open_pane_note_form(form, ymd(2024, 1, 1), std::nullopt, sec("AAPL"), {});
    // Opening for a new note must drop the note edited before, or this save would be made over
    // n-1.
    pane_note_hooks(form, record, del).save(note("n-8", ymd(2024, 1, 1), {}));
    EXPECT_EQ(opened.back(), std::nullopt) << "a new note";
    EXPECT_FALSE(pane_note_hooks(form, nullptr, nullptr).remove) << "no delete hook";
  });
  scope.dispose();
}

TEST(EventsTab, WhichNotesAPaneListsAndInWhatOrder) {
  // AAPL carries two tags, but `known` further down names just tag-tech, so tag-gone stands for a
  // membership whose tag has no name to show.
  const auto tags = memberships({{"AAPL", {"tag-tech", "tag-gone"}}});
  const std::vector<core::UserEvent> notes = {
      note("n-direct", ymd(2024, 1, 5), {tag("tag-tech"), sec("AAPL")}),
      note("n-via", ymd(2024, 1, 9), {tag("tag-tech")}),
      note("n-gone", ymd(2024, 1, 1), {tag("tag-gone")}),
      note("n-other", ymd(2024, 2, 1), {sec("MSFT")}),
      note("n-acct", ymd(2023, 12, 1), {account("acc-1")}),
  };
  auto ids = [](const std::vector<PaneNoteRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.note.id.str());
    return out;
  };
  const std::vector<PaneSubject> aapl = {{K::Ticker, "AAPL"}};
  // The newest note comes first, whatever the input order. A ticker takes notes linked to it or to
  // one of its tags; a tag pane takes notes linked to that tag; a portfolio pane takes the account
  // note but not those of single securities. Without subjects nothing matches, and Show all lists
  // everything.
  const struct {
    const char* name;
    std::vector<PaneSubject> subjects;
    bool show_all;
    std::vector<std::string> expected;
  } cases[] = {
      {"no subjects", {}, false, {}},
      {"no subjects, Show all", {}, true, {"n-other", "n-via", "n-direct", "n-gone", "n-acct"}},
      {"ticker pane", aapl, false, {"n-via", "n-direct", "n-gone"}},
      {"portfolio pane takes account notes", {{K::Portfolio, ""}}, false, {"n-acct"}},
      {"tag pane", {{K::Tag, "tag-tech"}}, false, {"n-via", "n-direct"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(pane_note_rows(notes, c.subjects, tags, c.show_all)), c.expected) << c.name;

  // The rows are n-via, n-direct and n-gone, in that order; the indexes below depend on it.
  const auto rows = pane_note_rows(notes, aapl, tags, false);
  std::vector<core::Tag> known(1);
  known[0].id = core::TagId("tag-tech");
  known[0].name = "Tech";
  EXPECT_EQ(via_label(rows[0], known), std::optional<std::string>("via #Tech"));
  EXPECT_EQ(rows[1].match, sec("AAPL")) << "a direct link wins over the tag";
  EXPECT_FALSE(via_label(rows[1], known));
  // The note is still listed, because the match goes by tag id; it is the caption that needs the
  // tag's name.
  EXPECT_FALSE(via_label(rows[2], known)) << "a tag no longer known shows no caption";
  EXPECT_FALSE(via_label(pane_note_rows(notes, {}, tags, true)[0], known)) << "Show all without a match";

  // The same two subjects as a tag and a ticker, with the tag first. Row 1 is n-direct, which
  // links to both, so the order of the pane's subjects picks the match, not the order of the
  // note's links.
  const auto first = pane_note_rows(notes, {{K::Tag, "tag-tech"}, {K::Ticker, "AAPL"}}, tags, false);
  EXPECT_EQ(first[1].match, tag("tag-tech")) << "the pane's first subject decides the match";

  // The second argument tells a state without any notes from one where notes exist but none is on
  // this pane. The first, when true, leaves the text empty.
  EXPECT_EQ(notes_empty_text(false, true), "No notes yet.");
  EXPECT_EQ(notes_empty_text(false, false), "No notes on this pane. Try Show all, or add one above.");
  EXPECT_EQ(notes_empty_text(true, false), "");
}

TEST(EventsTab, EqualDatesSortByIdDescendingTheLongerFirst) {
  const auto d = ymd(2024, 1, 1);
  // Note "0" has the smallest id but the latest date, so it shows that the date is compared first.
  // Among equal dates "b" is above "ab", and "ab" above its own prefix "a".
  const std::vector<core::UserEvent> notes = {note("a", d, {}), note("ab", d, {}), note("b", d, {}),
                                              note("0", ymd(2024, 1, 2), {})};
  std::vector<std::string> ids;
  // The tag memberships may be null; Show all still lists the notes.
  for (const auto& r : pane_note_rows(notes, {}, nullptr, true)) ids.push_back(r.note.id.str());
  EXPECT_EQ(ids, (std::vector<std::string>{"0", "b", "ab", "a"}));
}

TEST(EventsTab, RowsAreWrittenOnlyWhenTheListedNotesChange) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    PaneNoteInputs in;
    in.notes = reactive::create_signal(std::vector<core::UserEvent>{
        note("n-1", ymd(2024, 1, 1), {sec("AAPL")}), note("n-2", ymd(2024, 1, 2), {sec("MSFT")})});
    in.workspace =
        reactive::create_signal(std::optional<core::ChartWorkspace>(workspace_of({{{K::Ticker, "AAPL"}}})));
    in.pane = reactive::create_signal(size_t{0});
    in.symbol_tags = reactive::create_signal(state::SymbolTagMap());
    in.show_all = reactive::create_signal(false);
    const PaneNoteSignals out = install_pane_note_effects(in);
    int writes = 0;
    // Counts how often the rows signal is written. An effect runs once when it is created, so the
    // count starts at 1 and goes up with each write after that.
    reactive::create_effect([&, rows = out.rows] {
      rows.track();
      ++writes;
    });
    ASSERT_EQ(out.rows.get_untracked().size(), 1u);
    EXPECT_EQ(writes, 1);

    // The new name leaves the listed notes equal to the old ones, so the rows signal isn't written
    // and the list isn't built again.
    in.workspace.update([](auto& ws) { ws->name = "Renamed"; });
    EXPECT_EQ(writes, 1) << "an unrelated workspace change rebuilds nothing";

    const auto before = out.rows.get_untracked();
    in.show_all.set(true);
    EXPECT_EQ(out.rows.get_untracked().size(), 2u);
    in.show_all.set(false);
    EXPECT_EQ(out.rows.get_untracked(), before) << "Show all off again restores the rows";
    // One write for switching Show all on and one for switching it off, on top of the first run.
    EXPECT_EQ(writes, 3);

    // The title has no part in which notes are listed, but a row carries the note itself, so the
    // new rows differ from the old.
    in.notes.update([](auto& notes) { notes[0].title = "Retitled"; });
    EXPECT_EQ(writes, 4) << "a retitled note rebuilds";
    EXPECT_EQ(out.rows.get_untracked()[0].note.title, "Retitled");
  });
  scope.dispose();
}

TEST(EventsTab, RevealCentresTheWindowOnTheNote) {
  using RK = core::TimeRange::Kind;
  auto custom = [](core::Date a, core::Date b) {
    core::TimeRange r;
    r.kind = RK::Custom;
    r.from = a;
    r.to = b;
    return r;
  };
  const core::Date today = ymd(2024, 5, 10);
  const core::Date on = ymd(2023, 1, 1);
  // The current range gives the length in days, counted back from today, and half of it goes on
  // each side of the note. 1Y back from 2024-05-10 is 366 days, so 183 and 183. With an odd length
  // the extra day goes after: 3M back from 2025-05-15 is 89 days, so 44 before and 45 after. A
  // range that ends before it starts counts as 0 days.
  const struct {
    const char* name;
    core::TimeRange current;
    core::Date today;
    core::TimeRange expected;
  } cases[] = {
      {"1Y", {RK::Year1}, today, custom(ymd(2022, 7, 2), ymd(2023, 7, 3))},
      {"1M", {RK::Month1}, today, custom(ymd(2022, 12, 17), ymd(2023, 1, 16))},
      {"3M", {RK::Month3}, ymd(2025, 5, 15), custom(ymd(2022, 11, 18), ymd(2023, 2, 15))},
      {"span 0", custom(ymd(2024, 3, 10), ymd(2024, 3, 10)), today, custom(on, on)},
      {"ends before it starts", custom(ymd(2024, 3, 10), ymd(2024, 3, 1)), today, custom(on, on)},
      // Sixty months before 2024-05-10 is 1,827 days: 913 before, 914 after.
      {"MAX", {RK::All}, today, custom(ymd(2020, 7, 2), ymd(2025, 7, 3))},
  };
  for (const auto& c : cases) EXPECT_EQ(reveal_range(c.current, c.today, on), c.expected) << c.name;

  const core::Date edge = ymd(core::kLastTimeYear, 12, 30);
  // Half a year after 30 December would leave the last year the calendar allows, so the end is cut
  // to 31 December.
  const core::TimeRange far = reveal_range({RK::Year1}, today, edge);
  EXPECT_EQ(far.to, ymd(core::kLastTimeYear, 12, 31)) << "held at the calendar's end";
}

TEST(EventsTab, RevealCallsTheSetterWhenThereIsOne) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    std::vector<core::TimeRange> applied;
    // The signal starts with an empty setter, as when no chart has offered one, and the first
    // reveal must then do nothing instead of calling through a null pointer.
    auto setter = reactive::create_signal(RangeSetter());
    auto range = reactive::create_signal(core::TimeRange{core::TimeRange::Kind::Month1});
    reveal_on_chart(setter, range, ymd(2023, 1, 1), ymd(2024, 5, 10));
    EXPECT_TRUE(applied.empty());
    setter.set(std::make_shared<const std::function<void(const core::TimeRange&)>>(
        [&](const core::TimeRange& r) { applied.push_back(r); }));
    reveal_on_chart(setter, range, ymd(2023, 1, 1), ymd(2024, 5, 10));
    ASSERT_EQ(applied.size(), 1u);
    // One month back from 2024-05-10 is 30 days, and 15 days before the note is 17 December.
    EXPECT_EQ(applied[0].from, ymd(2022, 12, 17));
  });
  scope.dispose();
}

TEST(EventsTab, RowStylesFollowSelectionAndConfirmation) {
  EXPECT_TRUE(note_row_style(true).background.has_value());
  EXPECT_FALSE(note_row_style(false).background.has_value());
  // The row's actions and its delete confirmation take turns: while confirming, the actions are
  // hidden, and otherwise the confirmation is. A shown part leaves `display` unset, so this style
  // doesn't override its usual layout.
  EXPECT_EQ(note_actions_style(true).display, theme::Display::None);
  EXPECT_FALSE(note_actions_style(false).display.has_value());
  EXPECT_EQ(note_confirm_style(false).display, theme::Display::None);
  EXPECT_EQ(notes_empty_style(true).display, theme::Display::None);
}

}  // namespace
}  // namespace vek::app::inspector
