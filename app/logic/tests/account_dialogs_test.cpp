// The account dialogs without a display: what the new account form hands the creation job
// (or says instead), its labels and keys, the change-tracking dialog's rules, and the
// overlay host's card width and error clearing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/accounts/tracking_dialog.h"
#include "app/logic/window/accounts/account_form.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::accounts {
namespace {

using state::AccountFormRequest;

// A form's fields and a recording creation job, in a scope of the test's own.
class AccountFormSubmit : public ::testing::Test {
 protected:
  void SetUp() override {
    // Signals made inside `scope.run` belong to this child scope, so disposing it in TearDown
    // releases them without touching the root scope.
    scope = reactive::Scope::root().child();
    scope.run([&] {
      fields = make_account_form_fields(AccountFormRequest::NewFromAccounts, core::Currency::EUR);
      write_error = reactive::create_signal(std::optional<std::string>());
    });
    // The job stores what it is given and does nothing else, so `created` shows both how often the
    // form asked for an account and with which values.
    create = std::make_shared<const std::function<void(const core::AccountInput&)>>(
        [this](const core::AccountInput& in) { created.push_back(in); });
  }
  void TearDown() override { scope.dispose(); }

  reactive::Scope scope;
  AccountFormFields fields;
  state::Signal<std::optional<std::string>> write_error;
  CreateAccount create;
  std::vector<core::AccountInput> created;
};

// The four requests differ here in the tracking default alone: Onboarding starts on Snapshot, the
// three others on Ledger.
TEST_F(AccountFormSubmit, StartsEmptyOnTheBaseCurrencyAndOnlyOnboardingPreselectsSnapshot) {
  EXPECT_EQ(fields.name.get_untracked(), "");
  EXPECT_EQ(fields.type_key.get_untracked(), "brokerage");
  EXPECT_EQ(fields.currency.get_untracked(), "EUR");
  EXPECT_EQ(fields.color.get_untracked(), std::nullopt);
  EXPECT_FALSE(fields.tracking.get_untracked());
  for (const AccountFormRequest r : {AccountFormRequest::NewFromAccounts, AccountFormRequest::NewFromSettings,
                                     AccountFormRequest::NewFromCommand, AccountFormRequest::Onboarding}) {
    const bool snapshot =
        scope.run([&] { return make_account_form_fields(r, core::Currency::USD).tracking.get_untracked(); });
    EXPECT_EQ(snapshot, r == AccountFormRequest::Onboarding);
  }
}

// The fields are untouched, so the name is blank as well. With a job that form would get
// kNameNeededMessage; the storage message here shows that the missing job is looked at first.
TEST_F(AccountFormSubmit, WithoutAJobItSaysStorageIsUnavailableBeforeAnythingElse) {
  // Even a blank name, which otherwise does nothing, gets the message.
  submit_account_form(fields, nullptr, write_error);
  EXPECT_EQ(fields.error.get_untracked(), "Account storage is unavailable.");
  EXPECT_TRUE(created.empty());
}

// Each case fills the fields, submits once, and expects either a record or an error.
struct SubmitCase {
  const char* what;
  std::function<void(const AccountFormFields&)> fill;
  std::optional<std::string> error;  // none: the job gets a record
  // May stay empty when acceptance is all that matters. The loop tests it before the call, because
  // calling an empty std::function throws.
  std::function<void(const core::AccountInput&)> check = {};
};

TEST_F(AccountFormSubmit, TrimsChecksAndHandsOverTheRecord) {
  // Exactly at the limit, so that adding "b" gives 121 characters, the shortest text that is
  // refused.
  const std::string n120(120, 'a');
  const std::string e120 = [] {
    std::string s;
    // The result is 240 bytes but 120 scalars. It has to pass, which proves that the limit counts
    // scalars and not bytes.
    for (int i = 0; i < 120; ++i) s += "\u00e9";  // two bytes, one scalar
    return s;
  }();
  const std::vector<SubmitCase> cases = {
      {"blank name: nothing", [](const auto& f) { f.name.set("   "); }, std::nullopt},
      {"trimmed texts",
       [](const auto& f) {
         // U+3000 is the ideographic space: trimming has to cover Unicode spaces, not just the
         // ASCII ones.
         f.name.set("  Test Roth \u3000");
         f.institution.set("   ");
         f.account_number.set(" \t ");
       },
       std::nullopt,
       [](const core::AccountInput& in) {
         EXPECT_EQ(in.name, "Test Roth");
         // A blank institution arrives as an empty string, while a blank account number arrives as
         // no value at all. The two must not be mixed up by whoever reads the record.
         EXPECT_EQ(in.institution, "") << "the job stores Manual";
         EXPECT_EQ(in.account_number, std::nullopt);
         EXPECT_EQ(in.account_type, core::AccountType(core::AccountType::Brokerage));
         EXPECT_EQ(in.cash_currency, core::Currency::EUR);
         EXPECT_EQ(in.tracking, core::Tracking::Ledger);
       }},
      {"120 scalars pass", [&](const auto& f) { f.name.set(e120); }, std::nullopt,
       [&](const core::AccountInput& in) { EXPECT_EQ(in.name, e120); }},
      {"121 characters", [&](const auto& f) { f.name.set(n120 + "b"); },
       "account name is longer than 120 characters"},
      {"institution of 121",
       [&](const auto& f) {
         // A valid name, so that the institution is the one field that can cause the refusal.
         f.name.set("A");
         f.institution.set(n120 + "b");
       },
       "institution is longer than 120 characters"},
      {"a tab inside the name", [](const auto& f) { f.name.set("Joint\tAccount"); },
       "account name contains control characters (U+0009)"},
      {"custom blank is Other",
       [](const auto& f) {
         f.name.set("Pension");
         f.type_key.set("custom");
         // Blank after trimming, which is no error for a custom type: the record gets the name
         // "Other".
         f.custom_type.set("  ");
       },
       std::nullopt,
       [](const core::AccountInput& in) { EXPECT_EQ(in.account_type, core::AccountType::custom("Other")); }},
      {"custom named",
       [](const auto& f) {
         f.name.set("Pension");
         f.type_key.set("custom");
         f.custom_type.set(" HSA ");
       },
       std::nullopt,
       [](const core::AccountInput& in) { EXPECT_EQ(in.account_type, core::AccountType::custom("HSA")); }},
      // The type name shows in every account list, so it keeps to the name rule.
      {"custom name of 121",
       [&](const auto& f) {
         f.name.set("Pension");
         f.type_key.set("custom");
         f.custom_type.set(n120 + "b");
       },
       "Type name is longer than 120 characters"},
      {"custom name with a line break",
       [](const auto& f) {
         f.name.set("Pension");
         f.type_key.set("custom");
         // The break sits inside the text, where trimming cannot remove it, so the control
         // character rule has to catch it.
         f.custom_type.set("HSA\nplan");
       },
       "Type name contains control characters (U+000A)"},
      {"custom name with a right-to-left override",
       [](const auto& f) {
         f.name.set("Pension");
         f.type_key.set("custom");
         // U+202E is a format character and not a control character, so it needs a rule and a
         // message of its own.
         f.custom_type.set("HSA\u202e");
       },
       "Type name contains text direction characters (U+202E)"},
      {"another type ignores a custom name the rule refuses",
       [&](const auto& f) {
         f.name.set("Roth");
         f.type_key.set("roth_ira");
         // The same 121 characters are refused above under "custom". Here they pass, because the
         // custom name is checked only while that type is chosen.
         f.custom_type.set(n120 + "b");
       },
       std::nullopt},
      {"another type ignores the custom name",
       [](const auto& f) {
         f.name.set("Roth");
         f.type_key.set("roth_ira");
         f.custom_type.set("HSA");
       },
       std::nullopt,
       [](const core::AccountInput& in) {
         EXPECT_EQ(in.account_type, core::AccountType(core::AccountType::RothIra));
       }},
      {"unknown code is USD, colour, number and snapshot kept",
       [](const auto& f) {
         f.name.set("House");
         // A code the program does not know becomes USD and not the form's base currency, which is
         // EUR in this loop.
         f.currency.set("XYZ");
         f.color.set("teal");
         f.account_number.set(" 1234 ");
         f.tracking.set(true);
       },
       std::nullopt,
       [](const core::AccountInput& in) {
         EXPECT_EQ(in.cash_currency, core::Currency::USD);
         EXPECT_EQ(in.color, "teal");
         EXPECT_EQ(in.account_number, "1234");
         EXPECT_EQ(in.tracking, core::Tracking::Snapshot);
       }},
  };
  for (const SubmitCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The job adds to one list for the whole test, so it is emptied here to let the size check
    // below count this case alone.
    created.clear();
    // New fields for each case, so that text typed by an earlier one cannot decide the outcome.
    scope.run(
        [&] { fields = make_account_form_fields(AccountFormRequest::NewFromAccounts, core::Currency::EUR); });
    // Seeded before the submit to tell the outcomes apart: a refusal must leave this text in
    // place, an accepted form must clear it.
    write_error.set(std::string("earlier failure"));
    c.fill(fields);
    submit_account_form(fields, create, write_error);
    // A blank name has no `error` in its case and yet creates nothing, so it is told apart here
    // from the accepted forms, which also have none.
    const bool blank = account_name_blank(fields.name.get_untracked());
    if (c.error) {
      EXPECT_EQ(fields.error.get_untracked(), c.error);
      EXPECT_TRUE(created.empty());
      EXPECT_EQ(write_error.get_untracked(), "earlier failure") << "a refusal keeps the write error";
      // Any edit takes the refusal away: it said what was wrong with text that has changed.
      fields.account_number.set(" 1");
      EXPECT_EQ(fields.error.get_untracked(), std::nullopt);
      EXPECT_EQ(write_error.get_untracked(), "earlier failure");
    } else if (blank) {
      // Refused, and the line says why; it goes once a name is typed.
      EXPECT_EQ(fields.error.get_untracked(), std::string(kNameNeededMessage));
      EXPECT_TRUE(created.empty());
      fields.name.set("Roth");
      EXPECT_EQ(fields.error.get_untracked(), std::nullopt);
    } else {
      EXPECT_EQ(fields.error.get_untracked(), std::nullopt);
      // The seeded "earlier failure" is gone: an accepted submit starts with a clean line.
      EXPECT_EQ(write_error.get_untracked(), std::nullopt);
      // Has to be an ASSERT, since `created[0]` is read next and an empty list would make that
      // read invalid.
      ASSERT_EQ(created.size(), 1u);
      if (c.check) c.check(created[0]);
    }
  }
}

TEST_F(AccountFormSubmit, AnErrorThenASuccessClearsTheLineAndTheLineShowsTheOwnErrorFirst) {
  fields.name.set("Joint\tAccount");
  submit_account_form(fields, create, write_error);
  // Set after the refusal, so both errors exist at once and the next check decides which one the
  // line shows.
  write_error.set(std::string("Could not write"));
  EXPECT_EQ(form_error_text(fields.error.get_untracked(), write_error.get_untracked()),
            "account name contains control characters (U+0009)");
  fields.name.set("Joint Account");
  // Clears the write error as well. Editing the name had already removed the form's own error, so
  // the line is now empty.
  submit_account_form(fields, create, write_error);
  EXPECT_EQ(form_error_text(fields.error.get_untracked(), write_error.get_untracked()), std::nullopt);
  // One record from two submits: the refused one never reached the job.
  EXPECT_EQ(created.size(), 1u);
  write_error.set(std::string("Could not write"));
  EXPECT_EQ(form_error_text(fields.error.get_untracked(), write_error.get_untracked()), "Could not write");
}

// A quit with the form open: a form Add takes is handed to the creation job once (a creation
// asked for is awaited, not asked again); one Add refuses holds the quit and says so on its
// line; an empty form is let go.
TEST_F(AccountFormSubmit, AQuitAddsWhatWasTypedOrWaitsForARefusedForm) {
  const auto pending = scope.run([] { return reactive::create_signal(std::optional<std::string>()); });
  // Made once and used for the whole test while the fields change, so its answers have to come
  // from the fields as they are at each call.
  const state::TypedAtQuit at_quit = account_form_at_quit(fields, create, write_error, pending);
  EXPECT_FALSE(state::typed_holds_quit(at_quit)) << "nothing typed";
  EXPECT_TRUE(created.empty());

  // Any typed field makes the form count as filled in, even without the name that Add requires.
  fields.institution.set("Broker");
  EXPECT_TRUE(state::typed_holds_quit(at_quit)) << "no name: Add refuses";
  // The line joins two texts: why Add refuses, then that the quit is held.
  EXPECT_EQ(fields.error.get_untracked(),
            std::string(kNameNeededMessage) + ". " + std::string(state::kDialogQuitHeldLine));
  EXPECT_TRUE(created.empty());

  fields.name.set("Roth");
  // This question also does the work: no submit is called here, yet the job has its record right
  // after it.
  EXPECT_FALSE(state::typed_holds_quit(at_quit));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].name, "Roth");
  // The fields are still filled in, so a second pass could submit them again. The answer is true
  // because the creation is under way, and the count below stays at one.
  EXPECT_TRUE(state::keep_typed_at_quit(at_quit)) << "the creation asked for is awaited";
  EXPECT_EQ(created.size(), 1u) << "not asked twice";
}

TEST(AccountFormChoices, LabelsFallBackAsTheClosedSelectsShowThem) {
  EXPECT_EQ(account_type_label("roth_ira"), "Roth IRA");
  EXPECT_EQ(account_type_label("custom"), "Custom\u2026");
  // An unknown type key shows as Brokerage, and `account_type_from_key` falls back the same way
  // below, so the label and the stored type agree.
  EXPECT_EQ(account_type_label("hsa"), "Brokerage") << "a key from an older form";
  EXPECT_EQ(account_type_label(""), "Brokerage");
  // The count with the first and last code pins the list's ends; a currency added to the list has
  // to be entered here too.
  ASSERT_EQ(currency_choices().size(), 36u);
  EXPECT_EQ(currency_choices().front().value, "USD");
  EXPECT_EQ(currency_choices().back().value, "ISK");
  EXPECT_EQ(currency_label("EUR"), currency_choices()[1].label);
  // Unlike an account type, an unknown currency is shown as its own code and does not fall back to
  // a default.
  EXPECT_EQ(currency_label("XYZ"), "XYZ");
  EXPECT_EQ(currency_label(""), "");
  EXPECT_TRUE(is_custom_choice("custom"));
  EXPECT_FALSE(is_custom_choice("Custom"));
  EXPECT_EQ(account_type_from_key("401k", ""), core::AccountType(core::AccountType::Plan401k));
  EXPECT_EQ(account_type_from_key("trad_ira", ""), core::AccountType(core::AccountType::TradIra));
  // The custom text "x" is dropped, because the key is not "custom".
  EXPECT_EQ(account_type_from_key("whatever", "x"), core::AccountType(core::AccountType::Brokerage));
}

TEST(AccountFormKeys, EnterSubmitsAndEscapeClosesWhateverModifiersAreHeld) {
  int submits = 0;
  int closes = 0;
  const auto press = [&](keymap::ToolkitKey key, bool modifiers, keymap::KeyEventKind kind) {
    keymap::KeyPress p;
    p.kind = kind;
    p.key = key;
    // Holds all four modifiers together, so a handler that looked at any one of them would fail
    // the second pass.
    p.control = p.shift = p.alt = p.super = modifiers;
    return account_form_key_handler(
        p, [&] { ++submits; }, [&] { ++closes; });
  };
  for (const bool mods : {false, true}) {
    EXPECT_EQ(press(keymap::ToolkitKey::Enter, mods, keymap::KeyEventKind::Down),
              components::EventFlow::Stop);
    EXPECT_EQ(press(keymap::ToolkitKey::Escape, mods, keymap::KeyEventKind::Down),
              components::EventFlow::Stop);
  }
  EXPECT_EQ(press(keymap::ToolkitKey::Tab, false, keymap::KeyEventKind::Down),
            components::EventFlow::Continue);
  // Releasing Enter must pass through; otherwise one press of the key would submit twice, on the
  // way down and on the way up.
  EXPECT_EQ(press(keymap::ToolkitKey::Enter, false, keymap::KeyEventKind::Up),
            components::EventFlow::Continue);
  keymap::KeyPress letter;
  // A key holds either a toolkit key or the text it types, so the handler must cope with the text
  // form as well.
  letter.key = std::string("a");
  EXPECT_EQ(account_form_key_handler(
                letter, [&] { ++submits; }, [&] { ++closes; }),
            components::EventFlow::Continue);
  // One from each of the two passes of the loop. Tab, the released Enter and the letter added
  // nothing.
  EXPECT_EQ(submits, 2);
  EXPECT_EQ(closes, 2);
}

TEST(AccountFormColors, ASwatchTwiceKeepsItsColourAndAutoClearsIt) {
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    auto color = reactive::create_signal(std::optional<std::string>());
    EXPECT_EQ(pick_account_color(color, core::TagColor::Teal), components::EventFlow::Stop);
    // Picking the chosen swatch again is no toggle: the colour stays until it is cleared.
    pick_account_color(color, core::TagColor::Teal);
    EXPECT_EQ(color.get_untracked(), "teal");
    EXPECT_TRUE(swatch_chosen(color.get_untracked(), core::TagColor::Teal));
    EXPECT_FALSE(swatch_chosen(color.get_untracked(), core::TagColor::Blue));
    // The signal holds the colour as its lower-case key, and the comparison respects case.
    EXPECT_FALSE(swatch_chosen(std::string("Teal"), core::TagColor::Teal)) << "keys are exact";
    clear_account_color(color);
    EXPECT_EQ(color.get_untracked(), std::nullopt);
  });
  scope.dispose();
}

TEST(AccountOverlayHost, TheFormCardFollowsTheWindowWidth) {
  // The card is 64 narrower than the window, held between 240 and 640: 1000 would give 936 and is
  // cut to 640, 500 gives 436, and 250 would give 186 and is raised to 240.
  const std::pair<double, double> cases[] = {{1000, 640}, {704, 640}, {500, 436}, {304, 240}, {250, 240}};
  for (const auto& [window, card] : cases) EXPECT_EQ(form_card_width(window), card) << window;
  EXPECT_FALSE(form_stacked(640));
  EXPECT_FALSE(form_stacked(622)) << "the two sections still fit side by side";
  EXPECT_TRUE(form_stacked(621));
  // The height keeps the same margin and the same floor: 820 less 64 is 756, while 200 less 64 is
  // 136 and becomes 240.
  EXPECT_EQ(form_card_max_height(820), 756);
  EXPECT_EQ(form_card_max_height(200), 240);
}

TEST(AccountOverlayHost, ClosingTheFormClearsTheWriteErrorButAMessageSetWhileClosedStays) {
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    auto request = reactive::create_signal(std::optional<AccountFormRequest>());
    auto error = reactive::create_signal(std::optional<std::string>());
    // Links the two signals: from here on a change of `request` may clear `error`. The checks
    // follow each `set` directly, so the link has to act at once.
    clear_write_error_on_close(request, error);
    // No form is open at this point. The message survives because clearing depends on the step
    // from open to closed and not on the closed state itself.
    error.set(std::string("tracking change failed"));
    EXPECT_EQ(error.get_untracked(), "tracking change failed") << "set while closed: stays";

    request.set(AccountFormRequest::NewFromAccounts);
    EXPECT_EQ(error.get_untracked(), "tracking change failed") << "opening shows it";
    request.set(std::nullopt);
    EXPECT_EQ(error.get_untracked(), std::nullopt);

    request.set(AccountFormRequest::Onboarding);
    error.set(std::string("could not create"));
    // Goes from one open request to another without passing through the empty state, so the error
    // is kept.
    request.set(AccountFormRequest::NewFromSettings);
    EXPECT_EQ(error.get_untracked(), "could not create") << "another request is no closing";
    // Empties the request through the function the dialog uses, and the error goes with it as it
    // did for the direct `set` above.
    close_account_form(request);
    EXPECT_EQ(request.get_untracked(), std::nullopt);
    EXPECT_EQ(error.get_untracked(), std::nullopt);
  });
  scope.dispose();
}

TEST(TrackingDialog, ChangeIsBlockedForTheCurrentModeAndForSnapshotWithTransactions) {
  struct Case {
    bool choice, current, has_transactions, blocked;
  };
  // True stands for Snapshot in `choice` and `current`. A change is blocked when the two are
  // equal, or when Snapshot is chosen while there are transactions. The third row is blocked by
  // its transactions; the fifth has them too but goes to Ledger and is allowed.
  const Case cases[] = {
      {false, false, false, true}, {true, true, true, true},     // nothing to change
      {true, false, true, true},   {true, false, false, false},  // to Snapshot: only without transactions
      {false, true, true, false},  {false, true, false, false},  // to Ledger: always
  };
  for (const Case& c : cases)
    EXPECT_EQ(tracking_change_blocked(c.choice, c.current, c.has_transactions), c.blocked)
        << c.choice << c.current << c.has_transactions;
}

TEST(TrackingDialog, TheMessageCountsTransactionsInTheSingularAndPlural) {
  const auto message = [](uint64_t count) {
    // The last value says that the account is on Ledger now, the mode from which a switch to
    // Snapshot can be refused.
    return tracking_message(state::TrackingDialogRequest{"a", "House", count, false});
  };
  // Without transactions nothing stands in the way, so the text reassures and is not marked as a
  // warning.
  EXPECT_FALSE(message(0).warning);
  EXPECT_EQ(message(0).text, kTrackingReassurance);
  EXPECT_TRUE(message(1).warning);
  EXPECT_EQ(message(1).text,
            "This account has 1 transaction: only an account without any can switch to Snapshot. Keep "
            "Ledger, or add another account for snapshots.");
  EXPECT_EQ(message(3).text,
            "This account has 3 transactions: only an account without any can switch to Snapshot. Keep "
            "Ledger, or add another account for snapshots.");
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test
  // that leaves the rest of the sentence open.
  EXPECT_EQ(message(2133).text.rfind("This account has 2,133 transactions: ", 0), 0u)
      << "grouped, as every count a person reads";
  EXPECT_EQ(tracking_dialog_title({"a", "House fund", 0, false}), "Tracking for House fund");
}

TEST(TrackingDialog, ConfirmCallsTheJobOnceAndClosesUnlessBlockedByTransactions) {
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    std::vector<std::pair<std::string, bool>> calls;
    // Records the account and the chosen mode of each call, so the test can check both the
    // arguments and that a refused change makes no call.
    const ChangeTracking change = std::make_shared<const std::function<void(const core::AccountId&, bool)>>(
        [&](const core::AccountId& id, bool snapshot) { calls.emplace_back(id.str(), snapshot); });
    const state::TrackingDialogRequest fresh{"manual-1", "Test Roth", 0, false};
    auto open = reactive::create_signal(std::optional<state::TrackingDialogRequest>(fresh));
    // No transactions and a real change from Ledger to Snapshot: the job is called and the dialog
    // closes.
    confirm_tracking_change(fresh, true, open, change);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{"manual-1", true}}));
    EXPECT_EQ(open.get_untracked(), std::nullopt);

    const state::TrackingDialogRequest traded{"acct1", "Broker 1", 3, false};
    open.set(traded);
    // Three transactions block Snapshot. The job is not called, so the count stays at one from the
    // first account, and the dialog keeps its request.
    confirm_tracking_change(traded, true, open, change);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(open.get_untracked(), traded) << "stays open";

    // Without a job the dialog closes and nothing changes.
    confirm_tracking_change(traded, false, open, nullptr);
    // The choice was Ledger, which is already this account's mode. Nothing needs changing, and
    // unlike the block by transactions this does not hold the dialog open.
    EXPECT_EQ(open.get_untracked(), std::nullopt);
    EXPECT_EQ(calls.size(), 1u);

    // Opened again because the confirm above closed it; otherwise the cancel would have nothing to
    // clear.
    open.set(traded);
    cancel_tracking_change(open);
    EXPECT_EQ(open.get_untracked(), std::nullopt);

    auto choice = reactive::create_signal(false);
    // Choosing a mode changes the choice signal and stops the event; the job is reached through
    // the confirm step.
    EXPECT_EQ(select_tracking_mode(choice, true), components::EventFlow::Stop);
    EXPECT_TRUE(choice.get_untracked());
  });
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::accounts
