/*
 * Answers an agent's requests to read or change what the window shows: the item lists of its
 * surfaces, the overview widgets and the current view. Settings work runs as tasks on the runtime
 * against the repository, while the live window is reached only through the mailbox. A change is
 * checked, stored, audited, posted to the window and then described from what was stored. Requests
 * that need the window's own answer go through await_ui_reply, which sends back either that answer
 * or an error once the deadline passes.
 */
#include "app/logic/services/agent_bridge/ui_bridge.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "app/logic/services/agent_bridge/repo_error.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/default_prefs.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"

namespace vek::app::agent_bridge {

namespace {
using agent::AgentError;
using agent::AgentReply;
using agent::AgentResult;
using agent::CancelToken;
using agent::ErrorCode;
using agent::dto::UiItemDto;
using agent::dto::UiSurfaceDtoInner;
using data::config::MetricPref;
using data::config::WidgetPref;

constexpr std::string_view kWidgetsSurface = "overview.widgets";
constexpr std::string_view kPresetKey = "overview.preset";

// For requests the caller has to change before trying again; upstream below marks its errors as
// worth repeating.
AgentError invalid(std::string message) { return AgentError::invalid_params(std::move(message)); }
AgentError upstream(std::string message) {
  return AgentError{std::move(message), true, ErrorCode::UpstreamError};
}
std::string quoted_pair(std::string_view a, std::string_view b) {
  return "'" + std::string(a) + "' for surface '" + std::string(b) + "'";
}

// The stored text; a missing key is none.
AgentResult<std::optional<std::string>> read_setting(const data::SqliteRepository& repo,
                                                     std::string_view key) {
  auto value = data::repo::get_setting(repo, key);
  if (!value) return Err(repo_error(std::move(value).error()));
  return std::move(value).value();
}

// A missing or unreadable list counts as empty.
AgentResult<std::vector<MetricPref>> read_metric_prefs(const data::SqliteRepository& repo,
                                                       std::string_view key) {
  auto text = read_setting(repo, key);
  if (!text) return Err(std::move(text).error());
  if (!*text) return std::vector<MetricPref>{};
  auto list = MetricPref::parse_list(**text);
  return list ? std::move(list).value() : std::vector<MetricPref>{};
}

// A missing or unreadable layout reaches resolve_layout as an empty list, so both are treated
// alike. Only a failed read of the setting is an error.
AgentResult<std::vector<WidgetPref>> read_layout(const data::SqliteRepository& repo) {
  auto text = read_setting(repo, data::config::kOverviewLayoutKey);
  if (!text) return Err(std::move(text).error());
  std::vector<WidgetPref> saved;
  if (*text)
    if (auto list = WidgetPref::parse_list(**text)) saved = std::move(list).value();
  return catalog::resolve_layout(std::move(saved));
}

// The result points into `all`, so the caller must keep that vector alive and unchanged while
// using it. An unknown id gives null.
const catalog::CatalogSurface* find_surface(const std::vector<catalog::CatalogSurface>& all,
                                            std::string_view id) {
  for (const auto& s : all)
    if (s.key == id) return &s;
  return nullptr;
}

std::string label_of(const catalog::CatalogSurface& surface, std::string_view id) {
  for (const auto& o : surface.items)
    if (o.id == id) return o.label;
  return {};
}

// The stored list is reconciled with the surface's defaults before it is described, just as
// prefs_from_items does before storing, so both paths yield lists of the same form.
AgentResult<UiSurfaceDtoInner> describe_surface(const data::SqliteRepository& repo,
                                                const catalog::CatalogSurface& surface) {
  auto stored = read_metric_prefs(repo, surface.pref_key);
  if (!stored) return Err(std::move(stored).error());
  auto defaults = catalog::default_items(surface.key);
  if (!defaults) return Err(upstream("no defaults registered for ui surface '" + surface.key + "'"));
  UiSurfaceDtoInner out{surface.key, surface.title, {}};
  for (const auto& p : window::reconcile_metric_prefs(*stored, *defaults))
    out.items.push_back(UiItemDto{p.id, label_of(surface, p.id), p.visible});
  return out;
}

// Gives one entry per widget kind, although a layout may hold several widgets of a kind. Kinds in
// the layout come first, in its order and marked visible; the remaining catalogue cards follow as
// not visible. A layout of kinds A, B, A with cards A, B, C gives A and B visible, then C hidden.
AgentResult<UiSurfaceDtoInner> describe_widgets(const data::SqliteRepository& repo) {
  auto layout = read_layout(repo);
  if (!layout) return Err(std::move(layout).error());
  UiSurfaceDtoInner out{std::string(kWidgetsSurface), "Overview widgets", {}};
  // Looks at the entries gathered so far, so the same test drops repeats in the first loop and
  // finds the cards still to add in the second.
  auto listed = [&](std::string_view kind) {
    return std::any_of(out.items.begin(), out.items.end(), [&](const UiItemDto& i) { return i.id == kind; });
  };
  for (const auto& w : *layout) {
    if (listed(w.kind)) continue;
    // A kind in the layout without a catalogue card is still listed, with an empty title.
    const auto* card = catalog::card_by_id(w.kind);
    out.items.push_back(UiItemDto{w.kind, card ? std::string(card->title) : std::string(), true});
  }
  for (const auto& card : catalog::cards())
    if (!listed(card.id))
      out.items.push_back(UiItemDto{std::string(card.id), std::string(card.title), false});
  return out;
}

// The first surface that fails ends the whole listing with its error, so a caller does not get a
// partial list.
AgentResult<std::vector<UiSurfaceDtoInner>> describe_all(const data::SqliteRepository& repo) {
  std::vector<UiSurfaceDtoInner> out;
  for (const auto& surface : catalog::build_catalog()) {
    auto d = describe_surface(repo, surface);
    if (!d) return Err(std::move(d).error());
    out.push_back(std::move(d).value());
  }
  auto widgets = describe_widgets(repo);
  if (!widgets) return Err(std::move(widgets).error());
  out.push_back(std::move(widgets).value());
  return out;
}

// The new layout an agent's widget list asks for, checked before anything is written.
AgentResult<std::vector<WidgetPref>> widgets_from_items(const data::SqliteRepository& repo,
                                                        const std::vector<agent::SetUiItem>& items) {
  const std::string surface(kWidgetsSurface);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!catalog::card_by_id(items[i].id))
      return Err(invalid("unknown widget kind " + quoted_pair(items[i].id, surface)));
    // Each id is compared with those before it: for A, B, A the third is refused when it meets the
    // first.
    for (size_t j = 0; j < i; ++j)
      if (items[j].id == items[i].id)
        return Err(invalid("duplicate widget kind " + quoted_pair(items[i].id, surface)));
  }
  auto current = read_layout(repo);
  if (!current) return Err(std::move(current).error());
  std::vector<std::string> used;
  // The ids of all current widgets are collected, including those about to be dropped, so a new
  // widget's number is chosen with them in view.
  for (const auto& w : *current) used.push_back(w.id);
  std::vector<WidgetPref> out;
  for (const auto& item : items) {
    // A hidden item is simply left out of the new layout, as is a kind the list does not mention.
    // The order of the visible items becomes the order of the layout.
    if (!item.visible) continue;
    auto kept = std::find_if(current->begin(), current->end(),
                             [&](const WidgetPref& w) { return w.kind == item.id; });
    // The first widget of that kind is kept whole, with its id, size and options. If the layout
    // had two of the kind, the second is dropped.
    if (kept != current->end()) {
      out.push_back(*kept);
      continue;
    }
    const auto* card = catalog::card_by_id(item.id);
    WidgetPref w;
    w.id = "w" + std::to_string(catalog::next_widget_number(used));
    w.kind = item.id;
    // The card cannot be null here because the first loop refused unknown ids. The card must list
    // at least one size, as front() on an empty list is undefined.
    w.size = card->sizes.front();
    w.visible = true;
    w.options = catalog::default_card_options(item.id);
    // The new id joins the list at once, so that the next widget added in this call takes it into
    // account.
    used.push_back(w.id);
    out.push_back(std::move(w));
  }
  // Reached when every item was hidden, such as a single item with visible false. An empty list
  // was already refused in set_now.
  if (out.empty())
    return Err(invalid("at least one widget must remain visible; use reset to restore the preset"));
  return out;
}

// Checks an agent's item list against the surface's options, then makes it into preferences in the
// order given. Nothing is written here, so a refused list leaves the stored one as it was.
AgentResult<std::vector<MetricPref>> prefs_from_items(const data::SqliteRepository& repo,
                                                      const catalog::CatalogSurface& surface,
                                                      const std::vector<MetricPref>& defaults,
                                                      const std::vector<agent::SetUiItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (std::none_of(surface.items.begin(), surface.items.end(),
                     [&](const catalog::CatalogOption& o) { return o.id == items[i].id; }))
      return Err(invalid("unknown item id " + quoted_pair(items[i].id, surface.key)));
    for (size_t j = 0; j < i; ++j)
      if (items[j].id == items[i].id)
        return Err(invalid("duplicate item id " + quoted_pair(items[i].id, surface.key)));
  }
  auto stored = read_metric_prefs(repo, surface.pref_key);
  if (!stored) return Err(std::move(stored).error());
  std::vector<MetricPref> requested;
  for (const auto& item : items) {
    auto before =
        std::find_if(stored->begin(), stored->end(), [&](const MetricPref& p) { return p.id == item.id; });
    // The agent's items say nothing about collapsing, so that flag is carried over from the stored
    // entry; an id with no stored entry starts expanded.
    requested.push_back(MetricPref{item.id, item.visible, before != stored->end() && before->collapsed});
  }
  return window::reconcile_metric_prefs(requested, defaults);
}

// Each task holds a shared pointer to the bridge, so host_ outlives the calls still in flight. The
// object must therefore be owned by a shared_ptr, as make_ui_bridge arranges; shared_from_this
// throws otherwise.
class AppUiBridge final : public agent::UiBridge, public std::enable_shared_from_this<AppUiBridge> {
 public:
  explicit AppUiBridge(UiBridgeHost host) : host_(std::move(host)) {}

  void list_surfaces(CancelToken cancel, AgentReply<std::vector<UiSurfaceDtoInner>> reply) override {
    on_runtime(cancel, [self = shared_from_this(), reply = std::move(reply)] {
      reply(describe_all(*self->host_.repo));
    });
  }

  void set_ui_preferences(std::string surface_id, std::optional<std::vector<agent::SetUiItem>> items,
                          bool reset, CancelToken cancel, AgentReply<UiSurfaceDtoInner> reply) override {
    on_runtime(cancel,
               [self = shared_from_this(), surface_id = std::move(surface_id), items = std::move(items),
                reset, reply = std::move(reply)] { reply(self->set_now(surface_id, items, reset)); });
  }

  void get_app_state(CancelToken cancel, AgentReply<agent::dto::AppStateDto> reply) override {
    on_runtime(cancel, [self = shared_from_this(), reply = std::move(reply)]() mutable {
      // The surfaces are read before the window is asked, so a repository error is answered at
      // once, without waiting on the window.
      auto surfaces = describe_all(*self->host_.repo);
      if (!surfaces) return reply(Err(std::move(surfaces).error()));
      await_ui_reply(self->host_, std::nullopt,
                     [surfaces = std::move(surfaces).value(),
                      reply = std::move(reply)](AgentResult<agent::WindowState> state) mutable {
                       if (!state) return reply(Err(std::move(state).error()));
                       reply(app_state(std::move(state).value(), std::move(surfaces)));
                     });
    });
  }

  void show_in_app(agent::WindowRequest request, CancelToken cancel,
                   AgentReply<agent::dto::AppStateDto> reply) override {
    await_ui_reply(host_, std::move(request),
                   [self = shared_from_this(), cancel,
                    reply = std::move(reply)](AgentResult<agent::WindowState> state) mutable {
                     if (!state) return reply(Err(std::move(state).error()));
                     // The surfaces are read only after the window has answered, so they show what
                     // is stored by then. An error from the window skips the read.
                     self->on_runtime(cancel, [self, state = std::move(state).value(),
                                               reply = std::move(reply)]() mutable {
                       auto surfaces = describe_all(*self->host_.repo);
                       if (!surfaces) return reply(Err(std::move(surfaces).error()));
                       reply(app_state(std::move(state), std::move(surfaces).value()));
                     });
                   });
  }

 private:
  template <class F>
  void on_runtime(const CancelToken& cancel, F body) const {
    // Cancellation is looked at once, just before the body starts: a call cancelled by then does
    // no work and sends no reply, while a body that has begun runs to its end.
    host_.runtime.spawn([cancel, body = std::move(body)]() mutable {
      if (cancel.cancelled()) return;
      body();
    });
  }

  static agent::dto::AppStateDto app_state(agent::WindowState state,
                                           std::vector<UiSurfaceDtoInner> surfaces) {
    agent::dto::AppStateDto out;
    out.view = std::move(state.view);
    out.selected_security = std::move(state.selected_security);
    out.selected_tag = std::move(state.selected_tag);
    for (auto v : agent::kAvailableViews) out.available_views.emplace_back(v);
    out.surfaces = std::move(surfaces);
    return out;
  }

  // Records which surface was changed, not the new items. Without a hook it does nothing.
  void audit(std::string_view surface) const {
    if (host_.audit) host_.audit("ui.preferences_set", std::string(surface));
  }

  // Runs on the runtime, through set_ui_preferences. With reset true the items are ignored;
  // otherwise they must be present and not empty. Each branch returns on the first error, before
  // the audit and the mailbox, so the window is told only of changes that were stored.
  AgentResult<UiSurfaceDtoInner> set_now(const std::string& surface_id,
                                         const std::optional<std::vector<agent::SetUiItem>>& items,
                                         bool reset) {
    const auto& repo = *host_.repo;
    if (surface_id == kWidgetsSurface) {
      std::vector<WidgetPref> layout;
      if (reset) {
        auto preset = read_setting(repo, kPresetKey);
        if (!preset) return Err(std::move(preset).error());
        // Only the exact names "Focus" and "Research" are used; a missing or different preset
        // falls back to "Default".
        const std::string name =
            *preset && (**preset == "Focus" || **preset == "Research") ? **preset : "Default";
        layout = catalog::resolve_layout(window::default_overview_layout(name));
      } else {
        if (!items || items->empty())
          return Err(invalid("items must list at least one widget kind; use reset to restore the preset"));
        auto built = widgets_from_items(repo, *items);
        if (!built) return Err(std::move(built).error());
        layout = std::move(built).value();
      }
      if (auto stored =
              data::repo::set_setting(repo, data::config::kOverviewLayoutKey, WidgetPref::write_list(layout));
          !stored)
        return Err(repo_error(std::move(stored).error()));
      audit(kWidgetsSurface);
      // The layout is moved away here, so this has to follow write_list above. The reply is then
      // built from the repository rather than from this variable.
      host_.mailbox.write([&](window::UiMailbox& m) { m.overview_widgets.put(std::move(layout)); });
      return describe_widgets(repo);
    }

    // Kept in a named local because `surface` points into it until the function returns.
    const auto all = catalog::build_catalog();
    const auto* surface = find_surface(all, surface_id);
    if (!surface) return Err(AgentError::not_found("no ui surface '" + surface_id + "'"));
    auto defaults = catalog::default_items(surface->key);
    if (!defaults) return Err(upstream("no defaults registered for ui surface '" + surface->key + "'"));
    std::vector<MetricPref> list;
    if (reset) {
      list = *defaults;
    } else {
      if (!items || items->empty())
        return Err(invalid("items must list at least one id; use reset to restore defaults"));
      auto built = prefs_from_items(repo, *surface, *defaults, *items);
      if (!built) return Err(std::move(built).error());
      list = std::move(built).value();
    }
    if (auto stored = data::repo::set_setting(repo, surface->pref_key, MetricPref::write_list(list)); !stored)
      return Err(repo_error(std::move(stored).error()));
    audit(surface->key);
    host_.mailbox.write([&](window::UiMailbox& m) {
      // Requests for these surfaces are appended, so several made before the window looks are all
      // kept, each with its own key.
      m.ui_pref_requests.push_back({surface->key, std::move(list)});
    });
    return describe_surface(repo, *surface);
  }

  UiBridgeHost host_;
};

// What the waiting side hears, however the wait ends; the first outcome wins.
struct PendingReply {
  std::atomic<bool> done{false};
  AgentReply<agent::WindowState> reply;

  void finish(AgentResult<agent::WindowState> outcome) {
    // exchange returns the previous value, so exactly one caller sees false and goes on, even if
    // the answer and the deadline arrive on different threads.
    if (done.exchange(true)) return;
    // The reply is moved to a local so that it leaves this object, which the deadline timer may
    // keep alive well after the answer.
    auto r = std::move(reply);
    r(std::move(outcome));
  }
};

AgentResult<agent::WindowState> from_window(std::optional<AgentResult<agent::WindowState>> answer) {
  // An answer without a value means no window state will come for this request, so it becomes an
  // AppUnreachable error instead of being left to the deadline.
  if (!answer)
    return Err(AgentError{"the Vek window stopped responding before the request was applied", false,
                          ErrorCode::AppUnreachable});
  return std::move(*answer);
}
}  // namespace

std::shared_ptr<agent::UiBridge> make_ui_bridge(UiBridgeHost host) {
  return std::make_shared<AppUiBridge>(std::move(host));
}

void await_ui_reply(const UiBridgeHost& host, std::optional<agent::WindowRequest> request,
                    agent::AgentReply<agent::WindowState> reply) {
  // Shared by the window's answer and the deadline timer; whichever calls finish first decides the
  // reply.
  auto pending = std::make_shared<PendingReply>();
  pending->reply = std::move(reply);
  // The window answers on its own thread, under the mailbox lock: the outcome moves to
  // the runtime before anyone acts on it.
  window::WindowReply answer(
      [runtime = host.runtime, pending](std::optional<agent::AgentResult<agent::WindowState>> got) {
        runtime.spawn(
            [pending, got = std::move(got)]() mutable { pending->finish(from_window(std::move(got))); });
      });
  host.mailbox.write([&](window::UiMailbox& m) {
    m.show_requests.push_back({std::move(request), std::move(answer)});
  });
  const auto& clock = host.runtime.clock();
  // The timer is not withdrawn when the window answers in time: it still fires, finds `done` set
  // and returns without replying.
  clock.call_at(host.runtime.io(), clock.now() + host.reply_deadline, [pending] {
    pending->finish(Err(agent::AgentError{"the Vek window did not apply the request within " +
                                              std::to_string(kWindowReplyDeadline.count()) + "s",
                                          true, agent::ErrorCode::Timeout}));
  });
}

}  // namespace vek::app::agent_bridge
