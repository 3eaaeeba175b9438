/*
 * Routes every message through one process-wide presenter: current() returns the installed one, or
 * else a static MessageBoxPresenter made on the first call.
 */
#include "MessagePresenter.h"

#include "MessageBoxPresenter.h"

namespace linedeck {
namespace {

// Not owned: the installer must keep it alive until it installs nullptr or another presenter.
MessagePresenter* installedPresenter = nullptr;

}  // namespace

const QString MessagePresenter::kTitle = QStringLiteral("Quorvel IVR");

MessagePresenter::~MessagePresenter() = default;

MessagePresenter& MessagePresenter::current() {
  static MessageBoxPresenter boxes;
  return installedPresenter ? *installedPresenter : boxes;
}

void MessagePresenter::install(MessagePresenter* presenter) { installedPresenter = presenter; }

void MessagePresenter::showMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  current().show(parent, icon, text);
}

}  // namespace linedeck
