#include "ModuleDialog.h"

#include <QCloseEvent>

ModuleDialog::ModuleDialog(QWidget* owner) : QDialog(owner) { setAttribute(Qt::WA_DeleteOnClose); }

// A dialog that does not take this form reports an unchanged edit at once,
// so its canvas never stays disabled.
void ModuleDialog::Popup(const Node&, clsDrawLine*, frmScriptViewer*, qint16 aintIndex) {
  m_index = aintIndex;
  reject();
}

void ModuleDialog::Popup(const Node&, const Node&, frmScriptViewer*, qint16 aintIndex) {
  m_index = aintIndex;
  reject();
}

void ModuleDialog::done(int result) {
  if (result != QDialog::Accepted) m_changed = false;
  QDialog::done(result);
  if (m_completed) return;
  m_completed = true;
  emit CompleteEdit(m_index, m_changed);
}

// While another dialog it opened is up this one is disabled, and a disabled
// window takes no input: not its close box either.
void ModuleDialog::closeEvent(QCloseEvent* event) {
  if (!isEnabled()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}
