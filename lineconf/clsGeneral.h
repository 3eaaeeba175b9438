#pragma once

#include <QString>

namespace lineconf {

// Utilities shared by the console and the designer.
class clsGeneral {
 public:
  // The extension of script files, without the dot.
  static QString ScriptExtension();

  // True when a file (not a folder) exists at the path. The path goes through
  // PathResolver, so "\" separators and a different letter case still find
  // the file; a relative path is taken inside `baseFolder` when one is given.
  // False for an empty path.
  static bool IsFileExists(const QString& astrFilePath, const QString& baseFolder = QString());
};

}  // namespace lineconf
