// The tags as a new user meets them in the real window on the seeded M portfolio: edits
// sent the way the tag picker sends them, and a tag made, coloured and pinned on the tags
// page, each still there after a restart.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/tags/tags_page.h"
#include "app/logic/window/state/tag_mutation.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/window_walk.h"
#include "app/ui/window/main_window.h"
#include "data/repo/repository.h"

namespace vek::app::testing {
namespace {

namespace edit = state::tag_edit;

std::optional<core::Tag> tag_named(const state::AppState& s, const std::string& name) {
  for (const core::Tag& t : s.subject.tags.get_untracked())
    if (t.name == name) return t;
  return std::nullopt;
}

std::vector<std::string> members_of(const state::AppState& s, const core::TagId& id) {
  std::vector<std::string> out;
  const state::TagMemberMap map = s.subject.tag_members.get_untracked();
  if (!map) return out;
  auto found = map->find(id);
  if (found == map->end() || !found->second) return out;
  for (const core::SecurityId& m : *found->second) out.push_back(m.str());
  std::sort(out.begin(), out.end());
  return out;
}

// Whether the widget sits in the page's section of that name.
bool in_section(const QWidget* w, const char* section) {
  for (; w; w = w->parentWidget())
    if (w->objectName() == QLatin1String(section)) return true;
  return false;
}

// Whether a shown label reading `text` sits in the page's section of that name (a pinned
// tag's name shows in the sidebar too).
bool shown_in_section(QWidget& window, const QString& text, const char* section) {
  for (const auto* label : window.findChildren<ui::toolkit::TextLabel*>())
    if (label->isVisible() && label->text() == text && in_section(label, section)) return true;
  return false;
}

// Whether the card of the tag `id` shows in the page's section of that name, its figures
// built or not (those of a card out of view wait for it).
bool card_in_section(QWidget& window, const core::TagId& id, const char* section) {
  for (const auto* card : window.findChildren<ui::toolkit::View*>("tag-card"))
    if (card->isVisible() && card->property("tag_id").toString().toStdString() == id.str() &&
        in_section(card, section))
      return true;
  return false;
}

void send(const state::AppState& s, const state::TagMutation& m) {
  ASSERT_TRUE(s.shared->callbacks.jobs.tags.tag_mutation);
  (*s.shared->callbacks.jobs.tags.tag_mutation)(m);
}

// Two tags in one start and its restart: one made the way the tag picker makes it, one made,
// coloured and pinned on the page; neither edit touches the other's tag.
TEST(TagsPageEndToEnd, ATagFromThePickerAndATealOnePinnedFromItsMenuAreAsMadeAfterARestart) {
  Harness harness(Seed::M);
  const Ended first = harness.run([&](Running& app) {
    app.window().resize(1280, 820);
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    {
      SCOPED_TRACE("made the way the picker makes it");
      send(s, edit::CreateAndTag{"Semis", "XAAA", "XAAA", {}});
      const std::optional<core::Tag> semis = tag_named(s, "Semis");
      ASSERT_TRUE(semis) << "shown at once";
      send(s, edit::ToggleMember{semis->id, "XAAB", "XAAB"});
      send(s, edit::Rename{semis->id, "Chips"});
      EXPECT_FALSE(tag_named(s, "Semis"));
      ASSERT_TRUE(tag_named(s, "Chips"));
      EXPECT_EQ(members_of(s, semis->id), (std::vector<std::string>{"XAAA", "XAAB"}));
    }

    SCOPED_TRACE("made on the page");
    app.open(state::View::Tags);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("ALL TAGS") != nullptr; }));
    ASSERT_TRUE(app.click_text("+ New tag"));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("New tag") != nullptr; }));
    auto* name = app.window().findChild<QWidget*>("tag-dialog-name");
    ASSERT_NE(name, nullptr);
    auto* field = name->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, "Fabs");
    auto* teal = app.window().findChild<QWidget*>("tag-swatch-teal");
    ASSERT_NE(teal, nullptr);
    QTest::mouseClick(teal, Qt::LeftButton, {}, teal->rect().center());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Fabs") != nullptr; }));
    EXPECT_EQ(app.find_text("New tag"), nullptr) << "the dialog closed";

    // Under ALL TAGS: the card sits in the section's grid.
    QWidget* card_name = app.find_text("Fabs");
    EXPECT_TRUE(in_section(card_name, "tag-section-all"));

    const std::optional<core::Tag> fabs = tag_named(s, "Fabs");
    ASSERT_TRUE(fabs);
    send(s, edit::ToggleMember{fabs->id, "XAAC", "XAAC"});

    QTest::mouseClick(card_name, Qt::RightButton, {}, card_name->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Pin") != nullptr; }));
    ASSERT_TRUE(app.click_text("Pin"));
    ASSERT_TRUE(app.wait_until([&] { return shown_in_section(app.window(), "Fabs", "tag-section-pinned"); }));
    EXPECT_TRUE(app.save_png("tags-fabs-pinned.png"));
  });
  ASSERT_TRUE(first.clean()) << first.error;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const std::optional<core::Tag> chips = tag_named(app.state(), "Chips");
    ASSERT_TRUE(chips);
    EXPECT_FALSE(tag_named(app.state(), "Semis"));
    EXPECT_EQ(members_of(app.state(), chips->id), (std::vector<std::string>{"XAAA", "XAAB"}));

    const std::optional<core::Tag> fabs = tag_named(app.state(), "Fabs");
    ASSERT_TRUE(fabs);
    EXPECT_TRUE(fabs->pinned);
    EXPECT_EQ(fabs->color, core::TagColor::Teal);
    EXPECT_EQ(members_of(app.state(), fabs->id), (std::vector<std::string>{"XAAC"}));
    app.open(state::View::Tags);
    EXPECT_TRUE(app.wait_until([&] { return shown_in_section(app.window(), "Fabs", "tag-section-pinned"); }));

    // Every tag pinned: no "ALL TAGS" heading over nothing.
    for (const core::Tag& t : app.state().subject.tags.get_untracked())
      if (!t.pinned) send(app.state(), edit::SetPinned{t.id, true});
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("ALL TAGS") == nullptr; }));
    EXPECT_TRUE(
        app.wait_until([&] { return card_in_section(app.window(), chips->id, "tag-section-pinned"); }));
  });
  EXPECT_TRUE(second.clean()) << second.error;
}

// A tag the database refuses to make: shown at once, then the refusal's toast, and the
// window goes back to the stored tags instead of showing the unsaved one until a restart.
TEST(TagsPageEndToEnd, ATagTheDatabaseRefusesLeavesTheWindowAsStored) {
  Harness harness(Seed::M);
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    auto conn = repo.connection();
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE((*conn)
                    ->execute_batch("CREATE TRIGGER refuse_new_tags BEFORE INSERT ON tags BEGIN "
                                    "SELECT RAISE(ABORT, 'disk full'); END;")
                    .ok());
  }));
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const size_t stored = s.subject.tags.get_untracked().size();
    send(s, edit::CreateAndTag{"Semis", "XAAA", "XAAA", {}});
    ASSERT_TRUE(tag_named(s, "Semis")) << "shown at once";
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Couldn't create tag") != nullptr; }));
    ASSERT_TRUE(app.wait_until([&] { return !tag_named(s, "Semis"); })) << "the stored tags came back";
    EXPECT_EQ(s.subject.tags.get_untracked().size(), stored);
  });
  EXPECT_TRUE(run.clean()) << run.error;
}

// The card grid by keys, the pointer resting on another card: Down chooses the first card
// shown and then the next, Enter opens the chosen card's tag (as a click on it does), never
// the one under the pointer.
TEST(TagsPageEndToEnd, TheCardGridTakesTheKeysWhereverThePointerRests) {
  Harness harness(Seed::M);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);
    WindowWalk walk(app, 0);
    walk.keys("g t");
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Tags; }));
    const std::vector<core::TagId> order = tags::card_order(s.subject.tags.get_untracked());
    ASSERT_GE(order.size(), 3u);
    const auto card_of = [&](const core::TagId& id) -> QWidget* {
      for (auto* card : window.findChildren<ui::toolkit::View*>("tag-card"))
        if (card->isVisible() && card->property("tag_id").toString().toStdString() == id.str()) return card;
      return nullptr;
    };
    ASSERT_TRUE(app.wait_until([&] { return card_of(order[2]) != nullptr; }));
    // Down from the first card goes to the one below it, in its column.
    const auto at = [&](const core::TagId& id) { return card_of(id)->mapTo(&window, QPoint()); };
    std::optional<core::TagId> below;
    for (size_t i = 1; i < order.size() && !below; ++i)
      if (card_of(order[i]) && at(order[i]).x() == at(order[0]).x() && at(order[i]).y() > at(order[0]).y())
        below = order[i];
    ASSERT_TRUE(below.has_value());
    ASSERT_NE(*below, order[2]);
    walk.rest_on(card_of(order[2]));
    walk.keys("Down Down Enter");
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Tag; }))
        << walk.replay_note();
    EXPECT_EQ(s.subject.selected_tag.get_untracked(), below) << "the keyed card, not the pointer's";
  });
  EXPECT_TRUE(run.clean()) << run.error;
}

}  // namespace
}  // namespace vek::app::testing
