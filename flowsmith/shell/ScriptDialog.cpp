#include "ScriptDialog.h"

#include <QCloseEvent>

ScriptDialog::ScriptDialog(QWidget* owner) : QDialog(owner) { setAttribute(Qt::WA_DeleteOnClose); }

void ScriptDialog::done(int result) {
  if (result != QDialog::Accepted) m_changed = false;
  QDialog::done(result);
  if (m_completed) return;
  m_completed = true;
  emit CompleteEdit(m_changed);
}

// While another dialog it opened is up this one is disabled, and a disabled
// window takes no input: not its close box either.
void ScriptDialog::closeEvent(QCloseEvent* event) {
  if (!isEnabled()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}
