#pragma once

#include <QIcon>

namespace linedeck {

// The console's window icon (its main window, the wizard and the call log):
// a telephone handset over the line status grid, drawn at the usual sizes.
class ConsoleIcon {
 public:
  static QIcon icon();
};

}  // namespace linedeck
