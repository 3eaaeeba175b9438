/*
 * Implements both choices with QFileDialog's static functions, starting at a path built from the
 * request's folder and file name.
 */
#include "QtFileChooser.h"

#include <QDir>
#include <QFileDialog>

namespace {

// Folder "C:/scripts" with name "menu.txt" gives "C:/scripts/menu.txt"; either part alone is used
// as given.
QString startingPoint(const FileChooser::Request& request) {
  if (request.initialFolder.isEmpty()) return request.fileName;
  if (request.fileName.isEmpty()) return request.initialFolder;
  return QDir(request.initialFolder).filePath(request.fileName);
}

}  // namespace

QString QtFileChooser::chooseFileToOpen(QWidget* parent, const Request& request) {
  return QFileDialog::getOpenFileName(parent, request.title, startingPoint(request),
                                      request.filter);
}

QString QtFileChooser::chooseFileToSave(QWidget* parent, const Request& request) {
  QFileDialog::Options options;
  // QFileDialog asks before overwriting by default, so this only turns that question off.
  if (!request.confirmOverwrite) options |= QFileDialog::DontConfirmOverwrite;
  return QFileDialog::getSaveFileName(parent, request.title, startingPoint(request), request.filter,
                                      nullptr, options);
}
