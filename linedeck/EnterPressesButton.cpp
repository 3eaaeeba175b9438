/*
 * Installs one filter object, owned by the window, on the window's buttons, and turns an
 * unmodified Enter or Return press on an enabled button into a click.
 */
#include "EnterPressesButton.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace linedeck {

void EnterPressesButton::installOn(QWidget* window) {
  auto* filter = new EnterPressesButton(window);
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    button->installEventFilter(filter);
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // The keypad's Enter carries the keypad modifier, so it is masked off; Enter with Shift or Ctrl
  // is left to other handlers.
  const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
  auto* button = qobject_cast<QAbstractButton*>(watched);
  if (!enter || held != Qt::NoModifier || !button || !button->isEnabled()) return false;
  button->click();
  return true;
}

}  // namespace linedeck
