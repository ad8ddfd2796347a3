/*
 * Checks the settings page's account rows, display-name editor, base currency field and holdings
 * options through their logic, with signals in place of widgets. Account edits travel from the
 * editor's signals to a display job, here a function that records them; when a window draft is
 * supplied, the editor also follows that draft for the job's answer. The currency field goes
 * through a settings draft and a live configuration before a save reaches a temporary folder.
 * Tests that create signals first mark the main thread and open a child scope, which they dispose
 * at the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/settings/accounts.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/support/config/config.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/settings_save.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/window/accounts/account_form.h"
#include "core/config/config.h"
#include "data/config/config_store.h"

namespace vek::app::settings {
namespace {

using core::config::ConfigValue;
using core::config::LayeredConfig;

// A plain row with no nickname, display name, link or snapshots, so each test sets just the fields
// it is about. Its title falls back to the institution, "Alpha Securities".
AccountListRow account_row_of(std::string id) {
  AccountListRow r;
  r.id = std::move(id);
  r.type_label = "Brokerage";
  r.institution = "Alpha Securities";
  r.last_synced = "Never";
  return r;
}

TEST(SettingsAccountRow, TitleSubtitleAndButtonsFollowTheAccount) {
  // Title and subtitle are tested side by side because both draw on the nickname. In these rows
  // the first button flag follows tracking, and the second is off for the SnapTrade and Plaid
  // accounts but on for OFX and manual ones.
  struct Case {
    const char* what;
    AccountListRow row;
    std::string title;
    std::string subtitle;
    AccountRowButtons buttons;
  };
  std::vector<Case> cases;
  {
    // The display name wins the title with its odd spacing untouched, yet the subtitle still takes
    // the masked number from the nickname.
    AccountListRow r = account_row_of("a");
    r.display_name = "  Family  Roth ";
    r.nickname = "Alpha Securities Roth IRA - ****5678";
    r.type_label = "Roth IRA";
    r.linked_via = core::LinkedVia::SnapTrade;
    cases.push_back({"display name as stored; masked number; aggregator has no Change",
                     r,
                     "  Family  Roth ",
                     "Alpha Securities  \u00b7  Roth IRA  \u00b7  ****5678  \u00b7  SnapTrade",
                     {false, false}});
  }
  {
    // With no display name the title is the nickname without its institution and dash: "Alpha
    // Securities Roth IRA - ****5678" becomes "Roth IRA ****5678". The type in the subtitle still
    // comes from type_label, hence "Brokerage".
    AccountListRow r = account_row_of("b");
    r.nickname = "Alpha Securities Roth IRA - ****5678";
    r.linked_via = core::LinkedVia::Plaid;
    cases.push_back({"the nickname's short name",
                     r,
                     "Roth IRA ****5678",
                     "Alpha Securities  \u00b7  Brokerage  \u00b7  ****5678  \u00b7  Plaid",
                     {false, false}});
  }
  {
    // An account with no link normally ends in "Manual". Here the institution already says so,
    // compared without regard to case, and the word is left out.
    AccountListRow r = account_row_of("c");
    r.institution = "manual";
    r.tracking = true;
    r.latest_snapshot = core::Date(std::chrono::sys_days(std::chrono::year(2026) / 3 / 5));
    cases.push_back({"a manual institution says Manual once; the date carries its year",
                     r,
                     "manual",
                     "manual  \u00b7  Brokerage  \u00b7  as of Mar 5, 2026",
                     {true, true}});
  }
  {
    // Tracking is on but there is no snapshot date, so the subtitle says so instead of showing a
    // date.
    AccountListRow r = account_row_of("d");
    r.tracking = true;
    r.linked_via = core::LinkedVia::Ofx;
    cases.push_back({"snapshot without snapshots",
                     r,
                     "Alpha Securities",
                     "Alpha Securities  \u00b7  Brokerage  \u00b7  OFX  \u00b7  no positions yet",
                     {true, true}});
  }
  {
    // "Manuals" merely begins with the label. A prefix or substring comparison would wrongly drop
    // "Manual" from this row.
    AccountListRow r = account_row_of("e");
    r.institution = "Manuals";
    cases.push_back({"only the whole institution counts as the label",
                     r,
                     "Manuals",
                     "Manuals  \u00b7  Brokerage  \u00b7  Manual",
                     {false, true}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(account_title(c.row), c.title);
    EXPECT_EQ(account_subtitle(c.row), c.subtitle);
    EXPECT_EQ(account_row_buttons(c.row), c.buttons);
  }
}

// The section's editor state and a fake display job recording every edit.
class SettingsAccountEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
    // Made without a window draft, so a save that is accepted closes this editor at once. The test
    // of held saves builds its own editor with a draft.
    editor = scope.run([] { return create_account_editor(); });
    // The job is passed as a shared pointer, and a null one stands for having no job, a case
    // tested further down.
    action = std::make_shared<const std::function<void(const AccountDisplayEdit&)>>(
        [this](const AccountDisplayEdit& e) { edits.push_back(e); });
  }
  void TearDown() override { scope.dispose(); }

  reactive::Scope scope;
  AccountEditor editor;
  std::vector<AccountDisplayEdit> edits;
  DisplayEditAction action;
};

TEST_F(SettingsAccountEditor, SaveTrimsTheNameKeepsAKnownColourAndCloses) {
  AccountListRow a = account_row_of("a");
  a.display_name = "Old";
  start_account_display_edit(editor, a);
  EXPECT_EQ(editor.editing_account.get_untracked(), "a");
  EXPECT_EQ(editor.name_text.get_untracked(), "Old");

  editor.name_text.set("  Kids\u00a0 fund \u3000");
  // Trimming covers the no-break space and the ideographic space as well as ASCII blanks, but
  // leaves the inside alone: the no-break space between the words survives.
  save_account_display(editor, "a", std::string("teal"), action);
  // Blanks are put in first to show that opening the editor overwrites old text; the check below
  // would otherwise pass on a field that was already empty.
  editor.name_text.set(" \t\u00a0");
  start_account_display_edit(editor, account_row_of("a"));
  EXPECT_EQ(editor.name_text.get_untracked(), "") << "no display name stored: the field starts empty";
  editor.name_text.set(" \t\u00a0");
  // A name of nothing but blanks is sent as no name, which returns the account to its own title,
  // not as an empty string.
  save_account_display(editor, "a", std::nullopt, action);
  EXPECT_EQ(edits, (std::vector<AccountDisplayEdit>{{"a", "Kids\u00a0 fund", "teal"},
                                                    {"a", std::nullopt, std::nullopt}}));
  EXPECT_EQ(editor.editing_account.get_untracked(), std::nullopt);
}

// A name the account refuses failed its save after the editor had closed on it: the typed
// text went, with the reason only in a toast. It stays in the open editor, said at its field.
TEST_F(SettingsAccountEditor, ARefusedNameStaysInTheOpenEditorAndIsHandedOnNowhere) {
  start_account_display_edit(editor, account_row_of("a"));
  // One character over the limit. The 120-character name at the end of the test is accepted, which
  // pins the boundary from both sides.
  const std::string long_name(121, 'a');
  editor.name_text.set(long_name);
  EXPECT_EQ(accounts::account_name_refusal(long_name), "Account name is longer than 120 characters");
  // Save, a swatch and Auto all send the typed name along, so each of them has to refuse it; one
  // path left unchecked would put an edit in the list.
  save_account_display(editor, "a", std::string("teal"), action);
  pick_account_color(editor, "a", core::TagColor::Purple, action);
  clear_account_color(editor, "a", action);
  EXPECT_TRUE(edits.empty());
  EXPECT_EQ(editor.editing_account.get_untracked(), "a") << "the editor stays open";
  EXPECT_EQ(editor.name_text.get_untracked(), long_name) << "with the text as typed";
  // A hex escape takes in as many hex digits as follow it. The "n" is not one, so the escape ends
  // at 01 and the string holds a single control character.
  EXPECT_EQ(accounts::account_name_refusal("Bad\x01name"),
            "Account name contains control characters (U+0001)");
  EXPECT_EQ(accounts::account_name_refusal("  "), std::nullopt)
      << "a blank goes back to the account's own name";
  EXPECT_EQ(accounts::account_name_refusal(std::string(120, 'a')), std::nullopt);
}

// Another program holds the database past the write's wait: the editor had closed on Save and
// the typed name was gone, the reason only in a toast. With the window's draft it stays open,
// "Saving…", until the job's word; refused, the typed text and the reason stay with Save to
// try again; stored, it closes. A refusal that comes with the editor closed, or after the
// section was built again, opens it on the typed text.
TEST_F(SettingsAccountEditor, AHeldSaveKeepsTheEditorOnTheTypedNameUntilItsWord) {
  // Created apart from the editor because it has to outlive it: a second editor built later on the
  // same draft picks up the typed text.
  const auto draft =
      scope.run([] { return reactive::create_signal(std::optional<state::AccountDisplayDraft>()); });
  const AccountEditor drafted = scope.run([&] { return create_account_editor(draft); });
  // Plays the job's answer. It changes the current draft instead of making a new one, so the
  // ticket and typed name stay as the save left them. Held with no refusal means still waiting; a
  // refusal ends the wait.
  const auto as_drained = [&](std::optional<std::string> refusal, bool held = false) {
    std::optional<state::AccountDisplayDraft> d = draft.get_untracked();
    // ASSERT returns from this lambda alone, so it prevents reading an empty draft but does not
    // stop the test.
    ASSERT_TRUE(d);
    d->refusal = std::move(refusal);
    d->held = held;
    draft.set(std::move(d));
  };
  AccountListRow a = account_row_of("a");
  a.display_name = "Stored";
  start_account_display_edit(drafted, a);
  drafted.name_text.set("Kids fund");
  save_account_display(drafted, "a", std::nullopt, action);
  ASSERT_EQ(edits.size(), 1u);
  // A ticket other than 0 ties the edit to the draft that waits for it, so an answer can be
  // matched to its save.
  EXPECT_NE(edits[0].ticket, 0u);
  EXPECT_EQ(draft.get_untracked()->ticket, edits[0].ticket);
  EXPECT_EQ(drafted.editing_account.get_untracked(), "a") << "open while it is written";
  EXPECT_TRUE(draft_saving(draft.get_untracked(), "a"));
  // Both calls come while the first write is pending and are dropped, not queued, so the count
  // stays at 1.
  save_account_display(drafted, "a", std::nullopt, action);
  pick_account_color(drafted, "a", core::TagColor::Red, action);
  EXPECT_EQ(edits.size(), 1u) << "nothing more while it is written";

  as_drained(std::nullopt, true);
  EXPECT_EQ(draft_line(draft.get_untracked(), "a"), std::string(kDraftHeldLine));
  // A quit asked meanwhile waits for the word and says so; asked again, it goes.
  EXPECT_TRUE(display_hold_quit(drafted));
  // The first request to quit returned true, to hold the window, and changed the line shown. The
  // second returns false, so a person is not kept waiting against their will.
  EXPECT_EQ(draft_line(draft.get_untracked(), "a"), std::string(kDraftQuitHeldLine));
  EXPECT_FALSE(display_hold_quit(drafted));
  EXPECT_EQ(edits.size(), 1u) << "no second write";
  const std::string why =
      "Another program held the database (database is locked), so nothing changed; "
      "try again once it lets go.";
  // held falls back to false here, so the draft is no longer saving and carries a reason instead.
  as_drained(why);
  EXPECT_EQ(drafted.editing_account.get_untracked(), "a");
  EXPECT_EQ(drafted.name_text.get_untracked(), "Kids fund");
  EXPECT_EQ(draft_line(draft.get_untracked(), "a"), "The name was not saved. " + why);
  // The draft names its account, so the other rows show no line.
  EXPECT_EQ(draft_line(draft.get_untracked(), "b"), std::nullopt);
  EXPECT_FALSE(draft_saving(draft.get_untracked(), "a")) << "Save tries again";
  EXPECT_FALSE(display_hold_quit(drafted)) << "refused: the quit keeps it (keep_display_draft_at_quit)";

  // Closed meanwhile: "Display name" opens on the typed text, not the stored name.
  drafted.editing_account.set(std::nullopt);
  // The stored name is "Stored". Opening on that would throw away the text the person still has to
  // save.
  start_account_display_edit(drafted, a);
  EXPECT_EQ(drafted.name_text.get_untracked(), "Kids fund");
  // The section built again (the person went to another page and back) opens on it too.
  const AccountEditor rebuilt = scope.run([&] { return create_account_editor(draft); });
  EXPECT_EQ(rebuilt.editing_account.get_untracked(), "a");
  EXPECT_EQ(rebuilt.name_text.get_untracked(), "Kids fund");

  save_account_display(drafted, "a", std::nullopt, action);
  ASSERT_EQ(edits.size(), 2u);
  // Trying again clears the old reason at once, so the field does not show a refusal while the new
  // write is pending.
  EXPECT_EQ(draft.get_untracked()->refusal, std::nullopt);
  drafted.editing_account.set(std::nullopt);  // closed while it is written
  as_drained(why);
  EXPECT_EQ(drafted.editing_account.get_untracked(), "a") << "the refusal opens it again";
  EXPECT_EQ(drafted.name_text.get_untracked(), "Kids fund");

  save_account_display(drafted, "a", std::nullopt, action);
  // An empty draft is the word that the write succeeded. After Save that closes the editor.
  draft.set(std::nullopt);  // stored
  EXPECT_EQ(drafted.editing_account.get_untracked(), std::nullopt) << "stored: it closes";

  // A colour picked keeps the editor open once stored; Cancel gives a refused draft up.
  start_account_display_edit(drafted, a);
  pick_account_color(drafted, "a", core::TagColor::Teal, action);
  // The same word after a swatch leaves the editor open, so the draft's end alone does not decide;
  // what started the write matters too.
  draft.set(std::nullopt);
  EXPECT_EQ(drafted.editing_account.get_untracked(), "a");
  pick_account_color(drafted, "a", core::TagColor::Red, action);
  as_drained(why);
  // Cancel must empty the draft as well as close the editor. A refused draft left behind would
  // open the editor again on the next build of the section.
  cancel_account_display_edit(drafted, "a");
  EXPECT_EQ(draft.get_untracked(), std::nullopt);
  EXPECT_EQ(drafted.editing_account.get_untracked(), std::nullopt);
}

TEST_F(SettingsAccountEditor, SaveOfAnAccountWithAnUnknownStoredKeySendsNoColour) {
  // The job accepts only the eight keys: passing "grey" on would make the rename fail.
  for (const char* stored : {"grey", "Teal", ""}) {
    // Cleared on each pass so that index 0 is this pass's edit. The editor was not opened first:
    // saving works from the name field and the id it is given.
    edits.clear();
    editor.name_text.set("Renamed");
    save_account_display(editor, "a", std::string(stored), action);
    ASSERT_EQ(edits.size(), 1u) << stored;
    EXPECT_EQ(edits[0].display_name, "Renamed");
    // Keys are matched exactly, so "Teal" with a capital is as unknown as "grey". The colour is
    // dropped and the rename still goes through.
    EXPECT_EQ(edits[0].color, std::nullopt) << stored;
  }
}

TEST_F(SettingsAccountEditor, SwatchesAndAutoSendTheTypedNameAndStayOpen) {
  start_account_display_edit(editor, account_row_of("a"));
  editor.name_text.set(" Trading ");
  // The same swatch picked twice sends two edits; repeats are not filtered out. Each carries the
  // trimmed "Trading", while the field keeps its spaces.
  pick_account_color(editor, "a", core::TagColor::Purple, action);
  pick_account_color(editor, "a", core::TagColor::Purple, action);
  clear_account_color(editor, "a", action);
  EXPECT_EQ(edits,
            (std::vector<AccountDisplayEdit>{
                {"a", "Trading", "purple"}, {"a", "Trading", "purple"}, {"a", "Trading", std::nullopt}}));
  EXPECT_EQ(editor.editing_account.get_untracked(), "a");
  EXPECT_EQ(editor.name_text.get_untracked(), " Trading ") << "the text stays as typed";

  // Without a job nothing is sent and only Save closes.
  pick_account_color(editor, "a", core::TagColor::Red, nullptr);
  EXPECT_EQ(editor.editing_account.get_untracked(), "a");
  save_account_display(editor, "a", std::nullopt, nullptr);
  EXPECT_EQ(editor.editing_account.get_untracked(), std::nullopt);
  EXPECT_EQ(edits.size(), 3u);
}

TEST_F(SettingsAccountEditor, OneEditorAtATimeAndEscapeAndCancelSaveNothing) {
  AccountListRow a = account_row_of("a");
  a.display_name = "A name";
  AccountListRow b = account_row_of("b");
  b.display_name = "B name";
  start_account_display_edit(editor, a);
  editor.name_text.set("typed for A");
  // Opening B replaces A's text without saving it, since both rows share one name field and one
  // editing id.
  start_account_display_edit(editor, b);
  EXPECT_EQ(editor.editing_account.get_untracked(), "b");
  EXPECT_EQ(editor.name_text.get_untracked(), "B name");

  // Cancel checks the id against the open editor, so a late click from A's row cannot close B's.
  cancel_account_display_edit(editor, "a");
  EXPECT_EQ(editor.editing_account.get_untracked(), "b") << "A's Cancel no longer owns the editor";

  int saved = 0;
  const std::function<void()> save = [&] { ++saved; };
  keymap::KeyPress other;
  other.key = std::string("x");
  // Ordinary keys must pass on, or the letter would not reach the text field.
  EXPECT_EQ(account_editor_keys(other, save, editor), components::EventFlow::Continue);
  keymap::KeyPress escape;
  escape.key = keymap::ToolkitKey::Escape;
  // Escape is stopped here so that it closes the editor and nothing further out reacts to it as
  // well.
  EXPECT_EQ(account_editor_keys(escape, save, editor), components::EventFlow::Stop);
  EXPECT_EQ(editor.editing_account.get_untracked(), std::nullopt);
  EXPECT_EQ(saved, 0);
  keymap::KeyPress enter;
  enter.key = keymap::ToolkitKey::Enter;
  // Enter just calls the save callback, which here counts. The keys themselves send no edit, so
  // the list stays empty.
  account_editor_keys(enter, save, editor);
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(edits.empty());

  start_account_display_edit(editor, b);
  cancel_account_display_edit(editor, "b");
  EXPECT_EQ(editor.editing_account.get_untracked(), std::nullopt);
  EXPECT_EQ(editor.name_text.get_untracked(), "B name") << "Cancel keeps the text";
}

TEST(SettingsAccountEditorTexts, PlaceholderAndCanonicalKeys) {
  EXPECT_EQ(editor_placeholder(std::nullopt), "Display name");
  // The placeholder shows the title the account falls back to when the field is left blank,
  // shortened in the same way as in the rows.
  EXPECT_EQ(editor_placeholder(std::string("Alpha Securities Roth IRA - ****5678")), "Roth IRA ****5678");
  EXPECT_EQ(canonical_color_key(std::string("pink")), "pink");
  EXPECT_EQ(canonical_color_key(std::string("grey")), std::nullopt);
  EXPECT_EQ(canonical_color_key(std::nullopt), std::nullopt);
}

TEST(SettingsAccountButtons, AddManuallyOpensTheFormForSettings) {
  panic_hook::set_main_thread();
  const reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    auto request = reactive::create_signal(std::optional<state::AccountFormRequest>());
    add_account_manually_click(request);
    EXPECT_EQ(request.get_untracked(), state::AccountFormRequest::NewFromSettings);
    auto positions = reactive::create_signal(std::optional<std::string>());
    request_positions(positions, "a");
    request_positions(positions, "b");
    // The signal holds one request, so a second one replaces the first and does not queue behind
    // it.
    EXPECT_EQ(positions.get_untracked(), "b");
    auto tracking = reactive::create_signal(std::optional<state::TrackingDialogRequest>());
    AccountListRow row = account_row_of("c");
    row.nickname = "Alpha Securities Brokerage - ****1234";
    row.transaction_count = 12;
    row.tracking = true;
    request_tracking_change(tracking, row);
    // The request carries the id, the short name, the transaction count and the current tracking
    // state, so all of them must come from the same row.
    EXPECT_EQ(tracking.get_untracked(), (state::TrackingDialogRequest{"c", "Brokerage ****1234", 12, true}));
  });
  scope.dispose();
}

// An absent argument leaves the key unset in that layer, which is different from storing an empty
// code.
LayeredConfig with_base(std::optional<std::string> user, std::optional<std::string> local = std::nullopt) {
  LayeredConfig c;
  if (user) core::config::set_dotted(c.user, kBaseCurrencyKey, ConfigValue(*user));
  if (local) core::config::set_dotted(c.local, kBaseCurrencyKey, ConfigValue(*local));
  return c;
}

TEST(SettingsBaseCurrency, ChoicesAndTheShownCode) {
  const auto& choices = base_currency_choices();
  ASSERT_EQ(choices.size(), 36u);
  EXPECT_EQ(choices.front().value, "USD");
  EXPECT_EQ(choices.front().label, "USD \u00b7 US dollar");
  EXPECT_EQ(choices.back().value, "ISK");
  EXPECT_EQ(shown_base_currency(with_base(std::nullopt)), "USD");
  // A code outside the list is shown as USD, whereas base_currency_label below returns an unknown
  // code unchanged.
  EXPECT_EQ(shown_base_currency(with_base("XYZ")), "USD");
  // "GBp" is a common spelling for pence sterling. It is turned into the listed code GBX, so the
  // choice can be found.
  EXPECT_EQ(shown_base_currency(with_base("GBp")), "GBX");
  EXPECT_EQ(shown_base_currency(with_base("EUR", "CHF")), "CHF");
  // rfind with position 0 can match at the start alone, so this is a prefix test that leaves the
  // currency's name open.
  EXPECT_EQ(base_currency_label("GBX").rfind("GBX \u00b7 ", 0), 0u);
  EXPECT_EQ(base_currency_label("XYZ"), "XYZ");
}

// The field bound as the section binds it, over a live configuration and a config folder.
class SettingsBaseCurrencyDraft : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
  }
  void TearDown() override { scope.dispose(); }
  // The shown code, not the stored one, becomes both the field's value and the draft's baseline. A
  // stored "XYZ" therefore opens as USD with no change pending.
  reactive::Signal<std::string> bind(const LayeredConfig& layers) {
    return scope.run([&] {
      draft = create_draft();
      live = reactive::create_signal(layers);
      const std::string initial = shown_base_currency(layers);
      auto field = reactive::create_signal(initial);
      bind_live_text(draft, live, field, initial, kBaseCurrencyKey);
      return field;
    });
  }
  // Reads the user layer from disk, apart from the local one. A failed read and a missing key both
  // give nullopt, so a test expecting a value fails in either case.
  std::optional<ConfigValue> user_toml_value() const {
    auto layers = data::config::read_layers(dir.path());
    if (!layers.ok()) return std::nullopt;
    const ConfigValue* v = core::config::get_dotted(layers->user, kBaseCurrencyKey);
    // The pointer leads into layers, which ends with this function, so the value is copied out.
    return v ? std::optional<ConfigValue>(*v) : std::nullopt;
  }

  reactive::Scope scope;
  SettingsDraft draft;
  reactive::Signal<LayeredConfig> live;
  app::testing::TempDir dir;
};

TEST_F(SettingsBaseCurrencyDraft, AnUnknownCodeShowsUsdAndSaveWritesNothing) {
  const auto field = bind(with_base("XYZ"));
  EXPECT_EQ(field.get_untracked(), "USD");
  EXPECT_FALSE(has_unsaved_changes(draft));
  EXPECT_TRUE(save_into(draft, dir.path()).empty());
  // Showing USD is a display fallback. Saving it would replace the stored code without the person
  // having chosen anything.
  EXPECT_EQ(user_toml_value(), std::nullopt);
}

TEST_F(SettingsBaseCurrencyDraft, AChoiceConvertsAtOnceAndSaveWritesIt) {
  const auto field = bind(with_base(std::nullopt));
  field.set("GBX");
  // The field writes through to the live configuration as it changes, so totals can convert before
  // anything is on disk.
  EXPECT_EQ(config::base_currency(live.get_untracked()), core::Currency::GBX) << "readers see it before Save";
  EXPECT_TRUE(save_into(draft, dir.path()).empty());
  EXPECT_EQ(user_toml_value(), ConfigValue("GBX"));
}

TEST_F(SettingsBaseCurrencyDraft, ALocalValueKeepsItsBadgeAndTheTotals) {
  const LayeredConfig layers = with_base(std::nullopt, "CHF");
  const auto field = bind(layers);
  EXPECT_EQ(value_source(layers, kBaseCurrencyKey), ValueSource::Local);
  // The choice goes into the user layer, beneath the local CHF. Readers keep getting CHF, yet EUR
  // is still saved and would take effect once the local value is gone.
  field.set("EUR");
  EXPECT_EQ(config::base_currency(live.get_untracked()), core::Currency::CHF) << "local.toml wins";
  EXPECT_TRUE(save_into(draft, dir.path()).empty());
  EXPECT_EQ(user_toml_value(), ConfigValue("EUR"));
}

TEST(SettingsHoldingsPieces, ColumnTogglesAndAccountFilterOptions) {
  panic_hook::set_main_thread();
  const reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    auto columns = reactive::create_signal(std::vector<std::string>{"symbol", "value", "symbol"});
    // Symbol, value, symbol loses its first symbol and becomes value, symbol. One toggle removes
    // one occurrence, so a duplicate in stored settings takes two.
    toggle_column(columns, "symbol");
    EXPECT_EQ(columns.get_untracked(), (std::vector<std::string>{"value", "symbol"})) << "first occurrence";
    // Off and on again moves a column to the end, because toggling on appends and does not
    // remember the old place.
    toggle_column(columns, "value");
    toggle_column(columns, "value");
    EXPECT_EQ(columns.get_untracked(), (std::vector<std::string>{"symbol", "value"})) << "back at the end";
    auto empty = reactive::create_signal(std::vector<std::string>{});
    toggle_column(empty, "weight");
    EXPECT_EQ(empty.get_untracked(), std::vector<std::string>{"weight"});
  });
  scope.dispose();

  AccountListRow a = account_row_of("acc-1");
  a.nickname = "Alpha Securities Roth IRA - ****5678";
  const AccountListRow b = account_row_of("acc-2");
  const auto options = account_filter_options({a, b});
  // An ASSERT, since the lines below index up to 2 and would read past the end of a shorter list.
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].value, "all");
  EXPECT_EQ(options[0].label, "All accounts");
  EXPECT_EQ(options[1].value, "acc-1");
  EXPECT_EQ(options[1].label, "Roth IRA ****5678");
  EXPECT_EQ(options[2].label, "Alpha Securities");
  // The filter may still hold the id of an account that is no longer listed. It then shows "All
  // accounts" rather than a blank.
  EXPECT_EQ(components::current_label(options, "gone").label, "All accounts");
}

}  // namespace
}  // namespace vek::app::settings
