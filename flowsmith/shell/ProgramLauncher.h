#pragma once

#include <QString>
#include <QStringList>

// Starts another program without waiting for it. Tests put a recording
// stand-in in its place.
class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;

  // The arguments reach the program one by one, never through a shell.
  virtual bool startDetached(const QString& program, const QStringList& arguments,
                             const QString& workingFolder) = 0;
};
