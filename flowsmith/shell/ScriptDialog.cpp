#include "ScriptDialog.h"

ScriptDialog::ScriptDialog(QWidget* owner) : QDialog(owner) { setAttribute(Qt::WA_DeleteOnClose); }

void ScriptDialog::done(int result) {
  if (result != QDialog::Accepted) m_changed = false;
  QDialog::done(result);
  if (m_completed) return;
  m_completed = true;
  emit CompleteEdit(m_changed);
}
