#pragma once

#include <QString>

namespace flowcore {

// The reserved module names every script uses and the script file extension.
class clsGeneral {
 public:
  static QString STATE_CONNECTED() { return QStringLiteral("[Connected]"); }
  static QString STATE_END() { return QStringLiteral("[End Call]"); }
  static QString COMMON_NAME() { return QStringLiteral("[LinkScript]"); }
  static QString VexaScriptExt() { return QStringLiteral(".qvs"); }
};

}  // namespace flowcore
