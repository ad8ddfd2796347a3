// Every kind of button and link the kit builds, pressed through the shown window's own event
// path with each pointer button: the right and the middle button do nothing, the left acts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/empty_state.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/components/markdown/renderer.h"
#include "app/ui/kit/components/markdown/word_flow.h"
#include "app/ui/kit/components/menu_item.h"
#include "app/ui/kit/components/month_calendar.h"
#include "app/ui/kit/components/segmented_control.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/sidebar_section.h"
#include "app/ui/kit/components/tabs.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui {
namespace {

namespace c = ui::components;
namespace lc = app::components;
using namespace std::chrono_literals;

// One kind: builds its control (counting what it does into `acted`, read after each click)
// and says where in the window a person would press it.
struct Kind {
  const char* name;
  std::function<QWidget*(std::shared_ptr<int> acted)> build;
  std::function<QPoint(QWidget* window)> target;
  // For kinds whose action is seen in the window rather than in a callback.
  std::function<int(QWidget* window)> observed = nullptr;
};

lc::Action counting(const std::shared_ptr<int>& acted) {
  return std::make_shared<const std::function<void()>>([acted] { ++*acted; });
}

QPoint at_text(QWidget* window, const char* text) {
  toolkit::TextLabel* label = test_support::label_reading(window, QString::fromUtf8(text));
  EXPECT_NE(label, nullptr) << text;
  return label ? test_support::centre_in_window(label) : QPoint();
}

std::vector<Kind> kinds() {
  std::vector<Kind> out;
  out.push_back(
      {"button",
       [](auto acted) { return c::button({.label = std::string("Delete"), .on_click = counting(acted)}); },
       [](QWidget* w) { return at_text(w, "Delete"); }});
  out.push_back({"ghost button",
                 [](auto acted) {
                   return c::button({.label = std::string("Flat"),
                                     .on_click = counting(acted),
                                     .size = lc::ButtonSize::Small,
                                     .variant = lc::ButtonVariant::Ghost});
                 },
                 [](QWidget* w) { return at_text(w, "Flat"); }});
  out.push_back({"icon button",
                 [](auto acted) {
                   c::IconButtonSpec spec;
                   spec.icon = c::GlyphSource{"+"};
                   spec.tooltip = std::string("Add");
                   spec.on_click = counting(acted);
                   return c::icon_button(std::move(spec));
                 },
                 [](QWidget* w) { return test_support::centre_in_window(w->findChild<toolkit::View*>()); }});
  out.push_back({"icon toggle",
                 [](auto acted) {
                   c::IconToggleSpec spec;
                   spec.content = new toolkit::TextLabel(QStringLiteral("Tg"));
                   spec.on_click = counting(acted);
                   return c::icon_toggle_button(std::move(spec));
                 },
                 [](QWidget* w) { return at_text(w, "Tg"); }});
  out.push_back({"switch",
                 [](auto acted) {
                   auto value = reactive::create_signal(false);
                   reactive::create_effect([value, acted, first = std::make_shared<bool>(true)] {
                     value.get();
                     if (!std::exchange(*first, false)) ++*acted;
                   });
                   return c::toggle_switch(value);
                 },
                 [](QWidget* w) { return test_support::centre_in_window(w->findChild<toolkit::View*>()); }});
  out.push_back({"segmented option",
                 [](auto acted) {
                   auto selected = reactive::create_signal(size_t{0});
                   reactive::create_effect([selected, acted] { *acted = static_cast<int>(selected.get()); });
                   return c::segmented_control({"25", "50"}, selected);
                 },
                 [](QWidget* w) { return at_text(w, "50"); }});
  out.push_back({"menu row",
                 [](auto acted) {
                   auto value = reactive::create_signal(std::string("a"));
                   return c::menu_item(
                       {{"a", "First"}, {"b", "Second"}}, value, [acted](std::string) { ++*acted; }, [] {});
                 },
                 [](QWidget* w) { return at_text(w, "Second"); }});
  out.push_back({"sidebar row",
                 [](auto acted) {
                   c::SidebarRowSpec spec;
                   spec.title = "Holdings";
                   spec.on_click = counting(acted);
                   return c::sidebar_section(std::move(spec));
                 },
                 [](QWidget* w) { return at_text(w, "Holdings"); }});
  out.push_back({"empty-state button",
                 [](auto acted) {
                   lc::EmptyStateSpec spec;
                   spec.title = "Nothing";
                   spec.primary = lc::EmptyStateAction{"Import", counting(acted)};
                   return c::empty_state(std::move(spec));
                 },
                 [](QWidget* w) { return at_text(w, "Import"); }});
  out.push_back({"empty-state link",
                 [](auto acted) {
                   lc::EmptyStateSpec spec;
                   spec.title = "Nothing";
                   spec.secondary = lc::EmptyStateAction{"Learn", counting(acted)};
                   return c::empty_state(std::move(spec));
                 },
                 [](QWidget* w) { return at_text(w, "Learn"); }});
  out.push_back(
      {"tab",
       [](auto acted) {
         c::TabBarOptions options;
         options.callbacks.on_select = [acted](const std::string& id) {
           if (id == "w2") ++*acted;
         };
         options.signals = {reactive::create_signal(std::optional<std::string>()),
                            reactive::create_signal(std::string()),
                            reactive::create_signal(std::optional<size_t>()),
                            reactive::create_signal(std::optional<size_t>())};
         options.registry = std::make_shared<c::TabRegistry::element_type>();
         options.flags.reorderable = true;
         return c::tab_bar(std::move(options), {{{"w1", "Main"}, {"w2", "Macro"}}, "w1", std::nullopt});
       },
       [](QWidget* w) { return at_text(w, "Macro"); }});
  out.push_back({"calendar day",
                 [](auto acted) {
                   const lc::Date day{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}};
                   return c::month_calendar(day, day, [acted](lc::Date) { ++*acted; });
                 },
                 [](QWidget* w) { return at_text(w, "17"); }});
  out.push_back({"markdown link",
                 [](auto acted) {
                   auto on_link = std::make_shared<const std::function<void(const std::string&)>>(
                       [acted](const std::string&) { ++*acted; });
                   return markdown::markdown_view("See [report](https://ir.example/ar)", on_link);
                 },
                 [](QWidget* w) {
                   auto* flow = w->findChild<markdown::WordFlow*>();
                   EXPECT_NE(flow, nullptr);
                   if (!flow) return QPoint();
                   return flow->mapTo(w, flow->word_rects().at(1).center().toPoint());
                 }});
  out.push_back({"select trigger",
                 [](auto) {
                   auto value = reactive::create_signal(std::string("a"));
                   c::SelectSpec spec;
                   spec.options = {{"a", "Alpha"}, {"b", "Beta"}};
                   spec.value = value;
                   spec.trigger_text = [] { return std::string("Alpha"); };
                   return c::select(std::move(spec));
                 },
                 [](QWidget* w) { return at_text(w, "Alpha"); },
                 [](QWidget* w) {
                   toolkit::OverlayHost* host = toolkit::OverlayHost::find(w);
                   return host ? static_cast<int>(host->size()) : 0;
                 }});
  return out;
}

class ButtonKinds : public test_support::WidgetSuite {};

TEST_F(ButtonKinds, OnlyThePrimaryButtonActsOnEveryKindOfButtonAndLink) {
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    auto acted = std::make_shared<int>(0);
    auto window = std::make_unique<QWidget>();
    window->resize(420, 360);
    QWidget* control = scope.run([&] { return kind.build(acted); });
    control->setParent(window.get());
    control->move(10, 10);
    control->resize(control->sizeHint().expandedTo(QSize(120, 24)));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    test_support::settle_views();
    auto count = [&] { return kind.observed ? kind.observed(window.get()) : *acted; };
    for (const Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
      test_support::pointer_click(window.get(), kind.target(window.get()), b);
      test_support::settle_views();
      EXPECT_EQ(count(), 0) << "button " << b;
    }
    test_support::pointer_click(window.get(), kind.target(window.get()));
    test_support::settle_views();
    EXPECT_EQ(count(), 1) << "the left button acts";
    test_support::pointer_move(window.get(), QPoint(400, 350));
  }
}

}  // namespace
}  // namespace vek::app::ui
