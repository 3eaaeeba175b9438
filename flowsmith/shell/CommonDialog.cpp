/*
 * Holds the file-dialog settings as public fields and, in ShowOpen and ShowSave, packs them into a
 * FileChooser request, with the filter turned into Qt's form, for the designer's file chooser. The
 * result is written back into FileName; only Save passes the overwrite prompt flag.
 */
#include "CommonDialog.h"

#include <QStringList>

#include "DesignerServices.h"

CommonDialog::CommonDialog(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("dlgCommonDialog"));
}

QString CommonDialog::qtNameFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are taken in text/pattern pairs, and an odd last part is ignored; "Text (*.a)
  // |*.a|Other|*.b" keeps "Text (*.a)" and makes "Other (*.b)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString text = parts[i].trimmed();
    const QString pattern = parts[i + 1].trimmed();
    // Qt takes the patterns from the parentheses of the text.
    filters << (text.contains(QLatin1Char('(') + pattern + QLatin1Char(')'))
                    ? text
                    : text + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

void CommonDialog::ShowOpen(QWidget* parent) {
  const FileChooser::Request request{DialogTitle, FileName, InitDir, qtNameFilter(Filter), false};
  // The chosen path replaces FileName, so the next use starts from it.
  FileName = DesignerServices::files().chooseFileToOpen(parent, request);
}

void CommonDialog::ShowSave(QWidget* parent) {
  const FileChooser::Request request{DialogTitle, FileName, InitDir, qtNameFilter(Filter),
                                     (Flags & kOverwritePrompt) != 0};
  FileName = DesignerServices::files().chooseFileToSave(parent, request);
}
