#pragma once

#include <QString>

namespace lineconf {

// Turns a stored path into the path of the file it means on this system.
// Stored paths may use "\" as separator and may differ in letter case from
// the files on disk ("greeting\beep.wav" names "Greeting/beep.wav").
class PathResolver {
 public:
  // "\" is read as "/". A relative path is taken inside `baseFolder` when one
  // is given (otherwise it stays relative). When the path does not exist as
  // written, it is matched one component at a time without regard to letter
  // case; components that match nothing are kept as written, so the result
  // still names where the file would be. An empty path gives "".
  static QString resolve(const QString& path, const QString& baseFolder = QString());

  // resolve() with relative paths taken inside the application folder.
  static QString resolveInApplicationFolder(const QString& path);

 private:
  static QString matchComponents(const QString& path);
  static QString findEntryIgnoringCase(const QString& folder, const QString& name, bool folderOnly);
};

}  // namespace lineconf
