#pragma once

#include <QString>

namespace remote {

// The arguments of a line's InitTAPI call: the address to open, the status
// row the line writes, the application folder and the script to run (may be
// empty: the server then uses its default script).
struct RemoteInitTapi {
  QString addressName;
  int rowNumber = 0;
  QString appFolder;
  QString scriptPath;

  friend bool operator==(const RemoteInitTapi&, const RemoteInitTapi&) = default;
};

}  // namespace remote
