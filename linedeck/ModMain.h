#pragma once

#include <QStringList>

namespace linedeck {

// The console's start routine.
class ModMain {
 public:
  // Starts the call server, shows the splash and the console window and runs
  // the program until the console is closed. arguments: the program's own,
  // all after the program name together being an optional script path.
  static int Main(const QStringList& arguments);

  // The whole command line after the program name as one text: a path with
  // blanks given without quotes arrives in several arguments.
  static QString commandLineText(const QStringList& arguments);

  // The command line as handed to a console already running: that console
  // has a working folder of its own, so a relative path naming a file here
  // goes as the full path.
  static QString commandLineForRunningConsole(const QString& commandLine);
};

}  // namespace linedeck
