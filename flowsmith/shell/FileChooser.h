#pragma once

#include <QString>

class QWidget;

// Asks the author for a file. Tests put a scripted stand-in in its place.
class FileChooser {
 public:
  // What the dialog shows: its title, the proposed file name (or starting
  // folder) and a Qt name filter ("Text (*.ext)").
  struct Request {
    QString title;
    QString fileName;
    QString initialFolder;
    QString filter;
    bool confirmOverwrite = false;
  };

  virtual ~FileChooser() = default;

  // The chosen path, or "" when the author cancelled.
  virtual QString chooseFileToOpen(QWidget* parent, const Request& request) = 0;
  virtual QString chooseFileToSave(QWidget* parent, const Request& request) = 0;
};
