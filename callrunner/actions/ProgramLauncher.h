#pragma once

#include <QString>
#include <QStringList>

// Starts a run-program module's file the way a desktop shell would, without
// a shell command line: a program with its arguments as a list, a document
// or sound file with the desktop's default program (xdg-open). A bare name
// is looked up on PATH, then in the application folder; a relative path is
// taken inside the application folder. The start is not waited for.
class ProgramLauncher {
 public:
  struct Outcome {
    bool started = false;
    QString reason;  // why it did not start
  };

  static Outcome start(const QString& file, const QStringList& arguments,
                       const QString& appFolder);

  // The file a name stands for, or "" when there is none.
  static QString locate(const QString& file, const QString& appFolder);
};
