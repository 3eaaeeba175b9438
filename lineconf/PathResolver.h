#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lineconf {

// Turns a stored path into the path of the file it means on this system.
// Stored paths may use "\" as separator and may differ in letter case from
// the files on disk ("greeting\beep.wav" names "Greeting/beep.wav").
//
// The static functions look at the disk afresh each time. An object keeps
// what it has seen of the disk (the folders that exist, and each folder's
// listing), for many paths resolved together, such as a script's links: a
// folder is then listed once, not once per path that needs it matched.
class PathResolver {
 public:
  // "\" is read as "/". A relative path is taken inside `baseFolder` when one
  // is given (otherwise it stays relative). When the path does not exist as
  // written, it is matched one component at a time without regard to letter
  // case; components that match nothing are kept as written, so the result
  // still names where the file would be. An empty path gives "".
  static QString resolve(const QString& path, const QString& baseFolder = QString());

  // resolve() when the result names a regular file, otherwise "". A path
  // that exists as written costs one look at the disk.
  static QString resolveFile(const QString& path, const QString& baseFolder = QString());

  // resolve() with relative paths taken inside the application folder.
  static QString resolveInApplicationFolder(const QString& path);

  // resolve(), with what this object has already seen of the disk.
  QString resolvePath(const QString& path, const QString& baseFolder = QString());

 private:
  // One folder's entries (or its subfolders only), sorted by name, and the
  // first of them for each case-folded name.
  struct Listing {
    QStringList entries;
    QSet<QString> names;
    QHash<QString, QString> firstByFoldedName;
    bool allAscii = true;
  };

  QString matchComponents(const QString& path);
  bool exists(const QString& path);
  QString findEntryIgnoringCase(const QString& folder, const QString& name, bool folderOnly);
  const Listing& listing(const QString& folder, bool folderOnly);

  QSet<QString> existing_;
  QSet<QString> existingFiles_;  // those of existing_ that are regular files
  QHash<QString, Listing> listings_;        // by folder: its files and subfolders
  QHash<QString, Listing> folderListings_;  // by folder: its subfolders only
};

}  // namespace lineconf
