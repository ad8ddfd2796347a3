/*
 * Keeps the books on which start-up callbacks are in place: it turns providers into names, marks
 * one absent, lists the gaps and empties slots by name. The state in `provided` decides how a
 * record is judged, and its slots are looked at only once it is installed. Both walks go through
 * `each_provider`, so a provider left out there is neither reported nor found by name.
 */
#include "app/logic/window/state/callback_slots.h"

#include "log/log.h"

namespace vek::app::state {

std::string_view provider_name(Provider p) {
  switch (p) {
    case Provider::PriceSync: return "price_sync";
    case Provider::History: return "history";
    case Provider::SelfUpdate: return "self_update";
    case Provider::StartupTasks: return "startup_tasks";
    case Provider::Brokerage: return "brokerage";
    case Provider::StatementFile: return "statement_file";
    case Provider::Import: return "import";
    case Provider::Demo: return "demo";
    case Provider::ListSavers: return "list_savers";
    case Provider::Reads: return "reads";
    case Provider::Navigation: return "navigation";
    case Provider::Workspaces: return "workspaces";
    case Provider::WorkspaceFiles: return "workspace_files";
    case Provider::Preferences: return "preferences";
    case Provider::Settings: return "settings";
    case Provider::SavedViews: return "saved_views";
    case Provider::Notes: return "notes";
    case Provider::Accounts: return "accounts";
    case Provider::Tags: return "tags";
    case Provider::Storage: return "storage";
    case Provider::SearchIndex: return "search_index";
    case Provider::Transactions: return "transactions";
    case Provider::MarketData: return "market_data";
  }
  // Reached only by a value outside the enumerators; with no default case, the compiler can warn
  // when a new one lacks a name.
  return "?";
}

void declare_absent(CallbackSlots& c, Provider p, std::string_view why) {
  // Only the state changes; slots already filled stay filled, and a later `install` overrides the
  // mark.
  c.provided[static_cast<size_t>(p)] = ProviderState::Absent;
  vek::log::debug("vek", "callbacks absent this run",
                  {{"provider", std::string(provider_name(p))}, {"why", std::string(why)}});
}

std::vector<MissingSlot> missing_slots(const CallbackSlots& c) {
  std::vector<MissingSlot> out;
  CallbackSlots::each_provider(c, [&](Provider id, const auto& slots) {
    const ProviderState state = c.provided[static_cast<size_t>(id)];
    if (state == ProviderState::Absent) return;
    if (state == ProviderState::NotInstalled) {
      // One entry with an empty member stands for the whole record, so `describe` gives "import"
      // and not three dotted names.
      out.push_back({id, {}});
      return;
    }
    std::decay_t<decltype(slots)>::each(slots, [&](std::string_view member, const auto& slot) {
      // Two levels can be empty: the slot itself, and the callable it holds.
      if (!slot || !*slot) out.push_back({id, member});
    });
  });
  return out;
}

std::string describe(const MissingSlot& m) {
  std::string out(provider_name(m.provider));
  if (!m.member.empty()) out += "." + std::string(m.member);
  return out;
}

bool leave_out(CallbackSlots& c, std::string_view name) {
  const size_t dot = name.find('.');
  // Without a dot, `substr(0, npos)` takes the whole name; "import.commit_import" splits into
  // "import" and "commit_import".
  const std::string_view provider = name.substr(0, dot);
  const std::string_view member = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  bool found = false;
  CallbackSlots::each_provider(c, [&](Provider id, auto& slots) {
    if (provider_name(id) != provider) return;
    std::decay_t<decltype(slots)>::each(slots, [&](std::string_view m, auto& slot) {
      // An empty member matches every slot, so "import" and "import." both clear the record.
      // `provided` is untouched, so an installed record then shows up in `missing_slots` member by
      // member.
      if (member.empty() || m == member) {
        slot.reset();
        found = true;
      }
    });
  });
  return found;
}

}  // namespace vek::app::state
