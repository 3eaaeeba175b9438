#pragma once

#include <QString>
#include <QStringList>

namespace linedeck {

// Starts the system's other programs from the application folder, with the
// application folder as working folder, without a shell and without waiting.
class ProgramStarter {
 public:
  // The program's path in the application folder.
  static QString programPath(const QString& programName);
  // True when the program file exists there.
  static bool exists(const QString& programName);
  // Starts the program with the arguments; false when it could not be started.
  // *processId, when given, receives the started process's id.
  static bool startDetached(const QString& programName, const QStringList& arguments = {},
                            qint64* processId = nullptr);
};

}  // namespace linedeck
