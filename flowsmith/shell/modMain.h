#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class frmAppMain;

// The designer's start routine.
class modMain {
 public:
  // Shows the splash window, then the main window with the script named on
  // the command line (when that file exists), then closes the splash.
  static std::unique_ptr<frmAppMain> Main(const QStringList& arguments);

  // The script path the command line names: everything after the program
  // name as one text, or "" when no file of that name exists.
  static QString scriptPathFrom(const QStringList& arguments);
};
