// The window callbacks' providers: what start-up left out is named, a provider declared
// absent is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/logic/window/state/callback_slots.h"

namespace vek::app::state {
namespace {

// Gives each gap as text: "provider" when the provider was never installed, "provider.member" when
// an installed one has an empty member. The order is the one missing_slots returns, and the tests
// compare it exactly.
std::vector<std::string> named(const CallbackSlots& c) {
  std::vector<std::string> out;
  for (const MissingSlot& m : missing_slots(c)) out.push_back(describe(m));
  return out;
}

// Every provider installed in full, as a complete start leaves them.
CallbackSlots complete() {
  CallbackSlots c;
  CallbackSlots::each_provider(c, [&](Provider id, auto& slots) {
    std::decay_t<decltype(slots)>::each(slots, [](std::string_view, auto& slot) {
      using F = typename std::decay_t<decltype(slot)>::element_type;
      // The generic lambda takes any arguments and returns nothing, so one stub fits every member
      // whose function type returns void; a member returning a value would not compile here.
      slot = std::make_shared<F>([](auto&&...) {});
    });
    // The state is kept apart from the members, so filling the slots is not enough: a provider
    // still marked NotInstalled is named whole.
    c.provided[static_cast<size_t>(id)] = ProviderState::Installed;
  });
  return c;
}

TEST(CallbackSlots, WhatStartUpLeftOutIsNamedByProviderAndMember) {
  EXPECT_EQ(named(complete()), std::vector<std::string>());
  EXPECT_EQ(missing_slots(CallbackSlots{}).size(), kProviderCount) << "none installed: each provider once";

  CallbackSlots c = complete();
  // Only the state changes. The members stay filled, yet "demo" is reported, without a member
  // name.
  c.provided[static_cast<size_t>(Provider::Demo)] = ProviderState::NotInstalled;
  ImportSlots partial;
  partial.commit_import = c.import.commit_import;
  partial.derive_review_plan = c.import.derive_review_plan;
  // Installing replaces the provider's whole set, so the apply_column_map that complete() had
  // filled is gone.
  install(c, partial);  // the column re-map forgotten
  // A background job's provider the same way: one left out whole, one short of a member.
  c.provided[static_cast<size_t>(Provider::Tags)] = ProviderState::NotInstalled;
  NoteSlots notes = c.jobs.notes;
  notes.discard_note_save = nullptr;
  install(c, notes);
  // The changes were made in the order demo, import, tags, notes; the result lists import, demo,
  // notes, tags, so it does not follow the order of the calls.
  EXPECT_EQ(named(c),
            (std::vector<std::string>{"import.apply_column_map", "demo", "notes.discard_note_save", "tags"}));

  declare_absent(c, Provider::Demo, "no runtime");
  // The empty set is installed first and the absence declared after it, which covers the members
  // the install left empty.
  install(c, ImportSlots{});
  declare_absent(c, Provider::Import, "not this run");
  install(c, TagSlots{});
  declare_absent(c, Provider::Tags, "not this run");
  install(c, complete().jobs.notes);
  EXPECT_EQ(named(c), std::vector<std::string>()) << "an absent provider's empty members are expected";
}

TEST(CallbackSlots, LeavingOutEmptiesAProviderOrOneMember) {
  CallbackSlots c = complete();
  EXPECT_TRUE(leave_out(c, "reads.run_off_thread"));
  EXPECT_TRUE(leave_out(c, "history"));
  EXPECT_TRUE(leave_out(c, "storage.compact_database"));
  // "history" comes back as its two members and not as one name: leaving a provider out empties
  // its slots but keeps it installed.
  EXPECT_EQ(named(c), (std::vector<std::string>{"history.history_fetch", "history.history_stale_refresh",
                                                "reads.run_off_thread", "storage.compact_database"}));
  // Names must match exactly, and a job's provider goes by its own name ("notes"), not by its path
  // in the struct. A refused name changes nothing, so the count below stays at 4.
  for (const char* unknown : {"", "nobody", "reads.nothing", "read.run_off_thread", "jobs.notes"})
    EXPECT_FALSE(leave_out(c, unknown)) << unknown;
  EXPECT_EQ(named(c).size(), 4u);
}

}  // namespace
}  // namespace vek::app::state
