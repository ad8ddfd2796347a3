// The new account form offscreen over a 1280 x 820 window (its sections side by side) and a
// 300 px one (the narrowest card, the sections stacked): opening the form up to its first
// laid-out frame; and, in the open currency list, one keystroke of the search (typing
// "dollar", then erasing it), from the key to the narrowed rows laid out and the old ones
// deleted. Each timed on the UI thread.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "app/logic/kit/theme/store.h"
#include "app/logic/window/accounts/account_form.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/accounts/account_dialogs_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace {

using vek::app::state::AccountFormRequest;

// The offscreen application (unless another benchmark of the process made it) and the theme
// every run reads.
void ensure_dialogs_application() {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-account-dialogs");
  vek::app::ui::test_support::install_default_theme();
}

// Posted work, then the widgets a rebuild let go of.
void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shown window of that width with the account dialogs' host installed, as the frame has it.
struct DialogsWindow {
  explicit DialogsWindow(int width) {
    scope = vek::reactive::Scope::root().child();
    s = scope.run([] { return vek::app::state::AppState::create_empty(); });
    window = std::make_unique<QWidget>();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(width, 820);
    scope.run([&] {
      const auto w = vek::reactive::create_signal(static_cast<double>(width));
      vek::app::ui::accounts::account_modals(window.get(), s, w);
    });
    window->show();
    settle();
  }
  ~DialogsWindow() {
    window.reset();
    QCoreApplication::processEvents();
    scope.dispose();
  }
  DialogsWindow(const DialogsWindow&) = delete;
  DialogsWindow& operator=(const DialogsWindow&) = delete;

  template <class T>
  T* shown(const char* name) const {
    for (auto* w : window->findChildren<T*>(name))
      if (w->isVisibleTo(window.get())) return w;
    return nullptr;
  }

  vek::reactive::Scope scope;
  vek::app::state::AppState s;
  std::unique_ptr<QWidget> window;
};

void BM_AccountFormOpen(benchmark::State& state) {
  ensure_dialogs_application();
  DialogsWindow d(static_cast<int>(state.range(0)));
  const auto request = d.s.flows.account_form_request;
  for (auto _ : state) {
    request.set(AccountFormRequest::NewFromAccounts);
    settle();
    state.PauseTiming();
    if (d.shown<QWidget>("account-form") == nullptr) {
      state.SkipWithError("the form did not open");
      break;
    }
    request.set(std::nullopt);
    settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AccountFormOpen)->Arg(1280)->Arg(300)->Unit(benchmark::kMillisecond);

// Arg 0 types the word a key at a time from an empty search; arg 1 erases it a Backspace at a
// time. Each word's start is set up untimed.
void BM_CurrencyFilterKeystroke(benchmark::State& state) {
  ensure_dialogs_application();
  constexpr std::string_view kWord = "dollar";
  const bool erasing = state.range(0) == 1;
  DialogsWindow d(1280);
  d.s.flows.account_form_request.set(AccountFormRequest::NewFromAccounts);
  settle();
  auto* trigger = d.shown<vek::app::ui::toolkit::View>("account-form-currency");
  if (trigger == nullptr) {
    state.SkipWithError("no currency select");
    return;
  }
  trigger->dispatch_click();
  settle();
  QLineEdit* search = nullptr;
  const QString placeholder =
      QString::fromUtf8(vek::app::accounts::kCurrencySearchPlaceholder.data(),
                        static_cast<qsizetype>(vek::app::accounts::kCurrencySearchPlaceholder.size()));
  for (auto* e : d.window->findChildren<QLineEdit*>())
    if (e->isVisibleTo(d.window.get()) && e->placeholderText() == placeholder) search = e;
  if (search == nullptr) {
    state.SkipWithError("the currency list did not open");
    return;
  }
  const QString word = QString::fromUtf8(kWord.data(), static_cast<qsizetype>(kWord.size()));
  size_t step = 0;
  for (auto _ : state) {
    const size_t at = step++ % kWord.size();
    if (at == 0) {
      state.PauseTiming();
      search->setText(erasing ? word : QString());
      settle();
      state.ResumeTiming();
    }
    const QChar c = word.at(static_cast<qsizetype>(at));
    const int key = erasing ? static_cast<int>(Qt::Key_Backspace) : static_cast<int>(c.toUpper().unicode());
    const QString text = erasing ? QString() : QString(c);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(search, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(search, &release);
    settle();
  }
  // Out of the loop, the check goes untimed.
  const QString expected = erasing ? word.left(word.size() - static_cast<qsizetype>(step % kWord.size()))
                                   : word.left(static_cast<qsizetype>(step % kWord.size()));
  if (step % kWord.size() != 0 && search->text() != expected)
    state.SkipWithError("the keys did not reach the search");
}
BENCHMARK(BM_CurrencyFilterKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
