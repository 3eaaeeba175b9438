#pragma once

#include <QStringList>

namespace linedeck {

// The console's start routine.
class ModMain {
 public:
  // Starts the call server, shows the splash and the console window and runs
  // the program until the console is closed. arguments: the program's own,
  // the first after the program name being an optional script path.
  static int Main(const QStringList& arguments);
};

}  // namespace linedeck
