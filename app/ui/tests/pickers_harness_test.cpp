// The pickers as a new user meets them in the real window on the seeded M portfolio, with
// no remote search: a security added to a tag from its card's menu (kept after a restart),
// and a tag made from a holding's tag picker, pinned and deleted through its dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {
namespace pickers_harness {

// The result is a copy, so it outlives changes to the tag list. Names are compared exactly and the
// first match wins; no match gives an empty optional, which the test also uses as proof that a tag
// is gone.
std::optional<core::Tag> tag_named(const state::AppState& s, const std::string& name) {
  for (const core::Tag& t : s.subject.tags.get_untracked())
    if (t.name == name) return t;
  return std::nullopt;
}

// False covers four cases: the membership map is not loaded yet, the tag has no entry, its entry
// is null, or the security is not in it. Right after a start, false can therefore mean "not yet",
// so a check there has to poll.
bool is_member(const state::AppState& s, const core::TagId& tag, const std::string& security) {
  const state::TagMemberMap map = s.subject.tag_members.get_untracked();
  if (!map) return false;
  const auto found = map->find(tag);
  if (found == map->end() || !found->second) return false;
  return std::find(found->second->begin(), found->second->end(), core::SecurityId(security)) !=
         found->second->end();
}

// The object name belongs to the box around the field, so the line edit is looked up inside it.
// Null if either is absent; whether the field is visible is not checked.
QLineEdit* editor(QWidget& window, const char* field) {
  auto* box = window.findChild<QWidget*>(QString::fromUtf8(field));
  return box ? box->findChild<QLineEdit*>() : nullptr;
}

std::vector<QWidget*> shown(QWidget& window, const char* name) {
  std::vector<QWidget*> out;
  // findChildren also returns hidden widgets, such as those of a page or picker not on show, so
  // each one is filtered by visibility.
  for (QWidget* w : window.findChildren<QWidget*>(QString::fromUtf8(name)))
    if (w->isVisible()) out.push_back(w);
  return out;
}

// The security picker's rows as (symbol, mark).
std::vector<std::pair<QString, QString>> picker_rows(QWidget& window) {
  std::vector<std::pair<QString, QString>> out;
  for (QWidget* row : shown(window, "member-picker-row")) {
    const auto labels = row->findChildren<ui::toolkit::TextLabel*>();
    // The first label is read as the symbol and the last as the mark. Rows with fewer than three
    // labels are left out, so an index into the result counts only the rows kept.
    if (labels.size() >= 3) out.emplace_back(labels.front()->text(), labels.back()->text());
  }
  return out;
}

// The shown label reading `text` on a tag card (a pinned tag's name shows in the sidebar too).
QWidget* card_text(QWidget& window, const QString& text) {
  for (auto* label : window.findChildren<ui::toolkit::TextLabel*>()) {
    if (!label->isVisible() || label->text() != text) continue;
    // The climb starts at the label and goes up through its parents; a label with no tag card
    // above it is passed over and the search goes on.
    for (const QWidget* w = label; w; w = w->parentWidget())
      if (w->objectName() == QLatin1String("tag-card")) return label;
  }
  return nullptr;
}

void left_click(QWidget* w) {
  // The point is in the widget's own coordinates: a row 300 by 40 is pressed at (150, 20). A null
  // widget would crash here, so callers wait for the widget first.
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

void right_click(QWidget* w) {
  QTest::mousePress(w, Qt::RightButton, {}, QPoint(w->width() / 2, w->height() / 2));
  QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

}  // namespace pickers_harness

// One harness runs the application twice, so the second run reads what the first one stored. An
// ASSERT inside a run's lambda leaves only that lambda, which is why each run's result is checked
// again outside it.
TEST(PickersEndToEnd, AddingFromATagCardAndTaggingFromAHolding) {
  using namespace pickers_harness;
  Harness harness(Seed::M);
  // Declared outside the runs because the second run needs the tag and the security chosen in the
  // first.
  core::TagId card_tag;
  std::string added;
  const Ended first = harness.run([&](Running& app) {
    app.window().resize(1280, 820);
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_FALSE(s.subject.tags.get_untracked().empty());
    // A copy, since the tag list changes while the test goes on using this id and name.
    const core::Tag tag = s.subject.tags.get_untracked().front();
    card_tag = tag.id;
    // Takes the first security that has a ticker and is not in the tag yet, because Enter on a
    // member would take it out instead. Later checks look the member up by this ticker, so its id
    // must be the same text.
    for (const core::Security& sec : s.portfolio.securities.get_untracked())
      if (sec.ticker && !is_member(s, tag.id, sec.id.str())) {
        added = *sec.ticker;
        break;
      }
    ASSERT_FALSE(added.empty());

    // Tags page, a card's menu, "Add security…", its ticker typed: local rows; Enter on it.
    app.open(state::View::Tags);
    const QString card_name = QString::fromStdString(tag.name);
    // The card has to be on screen before the click, as card_text gives null until then.
    ASSERT_TRUE(app.wait_until([&] { return card_text(app.window(), card_name) != nullptr; }));
    right_click(card_text(app.window(), card_name));
    ASSERT_TRUE(
        app.wait_until([&] { return app.find_text(QStringLiteral("Add security\u2026")) != nullptr; }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Add security\u2026")));
    QLineEdit* field = editor(app.window(), "member-picker-field");
    ASSERT_NE(field, nullptr);
    // Nothing clicks the field: the picker must take the focus by itself when it opens.
    ASSERT_TRUE(app.wait_until([&] { return field->hasFocus(); }));
    EXPECT_NE(app.find_text(QString::fromStdString("Add to " + tag.name)), nullptr);
    QTest::keyClicks(field, QString::fromStdString(added));
    const QString symbol = QString::fromStdString(added);
    // The rows are read afresh on each call, since the list can change as the search answers.
    // Empty means the symbol is not listed at the moment.
    auto index = [&]() -> std::optional<size_t> {
      const auto rows = picker_rows(app.window());
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].first == symbol) return i;
      return std::nullopt;
    };
    ASSERT_TRUE(app.wait_until([&] { return index().has_value(); })) << "local rows appear";
    // The first row needs no key press, so the number of Downs equals the row's index: a symbol at
    // index 2 takes two.
    for (size_t i = 0; i < *index(); ++i) QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
    // The row may be missing for a moment while the list is redrawn, so its index is tested before
    // its mark is read.
    ASSERT_TRUE(app.wait_until([&] {
      const auto at = index();
      return at && picker_rows(app.window())[*at].second == QStringLiteral("\u2713");
    })) << "marked ✓ at once";
    EXPECT_TRUE(is_member(s, tag.id, added));
    // Enter leaves the picker open; the cleared target is what shows that Escape closed it.
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.security_picker_target.get_untracked(); }));

    // Holdings: a row's "Tags…", "Mega" typed, Enter: the tag is made with the security.
    app.open(state::View::Holdings);
    ASSERT_TRUE(app.wait_until([&] { return !shown(app.window(), "table-row").empty(); }));
    right_click(shown(app.window(), "table-row").front());
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Tags\u2026")) != nullptr; }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Tags\u2026")));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.tag_picker_target.get_untracked().has_value(); }));
    // Copied while the picker is open, because closing it clears the target and the holding is
    // needed again down to the last check.
    const state::SecurityTarget holding = *s.nav.tag_picker_target.get_untracked();
    ASSERT_TRUE(app.wait_until(
        [&] { return app.find_text(QString::fromStdString("Tag " + holding.symbol)) != nullptr; }));
    QLineEdit* tag_field = editor(app.window(), "tag-picker-field");
    ASSERT_NE(tag_field, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return tag_field->hasFocus(); }));
    QTest::keyClicks(tag_field, QStringLiteral("Mega"));
    QTest::keyClick(tag_field, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] { return tag_named(s, "Mega").has_value(); }));
    // There is no wait of its own here: the new tag and its member must reach the state together.
    EXPECT_TRUE(is_member(s, tag_named(s, "Mega")->id, holding.security_id));
    EXPECT_TRUE(tag_field->text().isEmpty()) << "the field empties after a create";
    QTest::keyClick(tag_field, Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.tag_picker_target.get_untracked(); }));

    // Keys alone: Down selects a row and "t" tags the row shown selected.
    QTest::keyClick(&app.window(), Qt::Key_Down);
    ASSERT_TRUE(app.wait_until([&] { return s.holdings.selected_row.get_untracked().has_value(); }))
        << "the selected row is not where the keys read it";
    // Noted before the key press, so the picker's target is compared with the row selected at that
    // time.
    const std::string selected = s.holdings.selected_row.get_untracked()->security_id;
    QTest::keyClick(&app.window(), Qt::Key_T);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.tag_picker_target.get_untracked().has_value(); }))
        << "t on a selected row opened no tag picker";
    EXPECT_EQ(s.nav.tag_picker_target.get_untracked()->security_id, selected);
    QLineEdit* keyed_field = editor(app.window(), "tag-picker-field");
    ASSERT_NE(keyed_field, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return keyed_field->hasFocus(); }));
    QTest::keyClick(keyed_field, Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.tag_picker_target.get_untracked(); }));

    // A click on another row opens its drawer and selects it, so "t" tags the row clicked,
    // not the one the keys had chosen.
    const state::HoldingRowKey keyed = *s.holdings.selected_row.get_untracked();
    const auto rows_shown = shown(app.window(), "table-row");
    // The third row is clicked, so at least three must be visible. The wait after it passes only
    // if that row differs from the one the keys had selected.
    ASSERT_GE(rows_shown.size(), 3u);
    left_click(rows_shown[2]);
    ASSERT_TRUE(app.wait_until([&] {
      const auto now = s.holdings.selected_row.get_untracked();
      return now && *now != keyed;
    })) << "the clicked row is not the selected one";
    const std::string clicked = s.holdings.selected_row.get_untracked()->security_id;
    QTest::keyClick(&app.window(), Qt::Key_T);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.tag_picker_target.get_untracked().has_value(); }))
        << "t after a click opened no tag picker";
    // The id was read after the selection moved, so a picker still aimed at the keyed row fails
    // here.
    EXPECT_EQ(s.nav.tag_picker_target.get_untracked()->security_id, clicked);
    QLineEdit* clicked_field = editor(app.window(), "tag-picker-field");
    ASSERT_NE(clicked_field, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return clicked_field->hasFocus(); }));
    QTest::keyClick(clicked_field, Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.tag_picker_target.get_untracked(); }));

    // Tags: the card shows its one member; pinned from its menu, then deleted through the
    // dialog; the holding stays.
    app.open(state::View::Tags);
    ASSERT_TRUE(app.wait_until([&] { return card_text(app.window(), QStringLiteral("Mega")) != nullptr; }));
    right_click(card_text(app.window(), QStringLiteral("Mega")));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Pin")) != nullptr; }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Pin")));
    ASSERT_TRUE(app.wait_until([&] { return tag_named(s, "Mega") && tag_named(s, "Mega")->pinned; }));
    // The card is looked up again after pinning rather than kept from before, as the page may have
    // rebuilt it.
    ASSERT_TRUE(app.wait_until([&] { return card_text(app.window(), QStringLiteral("Mega")) != nullptr; }));
    right_click(card_text(app.window(), QStringLiteral("Mega")));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Delete")) != nullptr; }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Delete")));
    // The count of 1 is the holding tagged on creation. The two pickers opened with "t" were
    // closed with Escape and must have added nothing.
    ASSERT_TRUE(app.wait_until([&] {
      return app.find_text(
                 QStringLiteral("Removes the tag from 1 security. Securities are never deleted.")) != nullptr;
    }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Delete tag")));
    // Both the state and the screen must let go of the tag; being pinned, its name could otherwise
    // linger in the sidebar after the card is gone.
    ASSERT_TRUE(app.wait_until(
        [&] { return !tag_named(s, "Mega") && app.find_text(QStringLiteral("Mega")) == nullptr; }));
    const auto rows = s.portfolio.holding_rows.get_untracked();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const state::HoldingRow& r) {
      return r.security_id == holding.security_id;
    }));
  });
  // An ASSERT, because a restart proves nothing if the first run did not end cleanly.
  ASSERT_TRUE(first.clean()) << first.error;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    // The members come in with the deferred start-up's later reads.
    EXPECT_TRUE(app.wait_until([&] { return is_member(app.state(), card_tag, added); }))
        << "kept after a restart";
    // Checked after the wait for the members, since before the tags are read a missing name would
    // say nothing about the delete.
    EXPECT_FALSE(tag_named(app.state(), "Mega"));
  });
  EXPECT_TRUE(second.clean()) << second.error;
}

}  // namespace
}  // namespace vek::app::testing
