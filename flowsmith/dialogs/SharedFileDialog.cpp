/*
 * Walks up the parent chain from a widget to the designer main window and returns its file dialog,
 * falling back to one static dialog.
 */
#include "SharedFileDialog.h"

#include <QWidget>

#include "flowsmith/shell/CommonDialog.h"
#include "flowsmith/shell/frmAppMain.h"

CommonDialog& SharedFileDialog::of(const QWidget* dialog) {
  for (const QWidget* widget = dialog; widget; widget = widget->parentWidget()) {
    if (const auto* main = qobject_cast<const frmAppMain*>(widget))
      if (main->dlgCommonDialog()) return *main->dlgCommonDialog();
  }
  static CommonDialog standIn;
  return standIn;
}
