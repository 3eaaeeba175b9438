#include "MessageBoxPresenter.h"

namespace linedeck {

void MessageBoxPresenter::show(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, kTitle, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("ConsoleMessageBox"));
  box.exec();
}

}  // namespace linedeck
