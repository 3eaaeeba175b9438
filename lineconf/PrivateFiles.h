#pragma once

#include <QByteArray>
#include <QString>

namespace lineconf {

// Files and folders that hold callers' data (the log with the digits callers
// enter, the call log, recordings) are created readable by their owner only,
// as the line configuration is: files 0600, folders 0700. What exists
// already keeps the permissions it has.
class PrivateFiles {
 public:
  static constexpr int kFileMode = 0600;
  static constexpr int kFolderMode = 0700;

  // Creates the folder and any missing parents, each private. True when it
  // exists afterwards.
  static bool makeFolder(const QString& path);
  // Creates an empty private file unless one exists (so a database opened
  // on it afterwards, and its journals, stay private). True when it exists.
  static bool makeFile(const QString& path);
  // Writes the whole buffer to an open file, going on after interrupted or
  // partial writes. Returns 0 or the errno of the failure.
  static int writeAll(int fd, const QByteArray& bytes);
};

}  // namespace lineconf
