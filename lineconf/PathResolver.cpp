#include "PathResolver.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "ApplicationFolder.h"

namespace lineconf {
namespace {

QString withSlashes(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

bool isAscii(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

QString joined(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  if (folder.endsWith(QLatin1Char('/'))) return folder + name;
  return folder + QLatin1Char('/') + name;
}

}  // namespace

QString PathResolver::resolve(const QString& path, const QString& baseFolder) {
  return PathResolver().resolvePath(path, baseFolder);
}

QString PathResolver::resolveFile(const QString& path, const QString& baseFolder) {
  PathResolver resolver;
  const QString resolved = resolver.resolvePath(path, baseFolder);
  // A name matched from a folder's listing was not looked at itself.
  const bool isFile = resolver.existingFiles_.contains(resolved) ||
                      (!resolver.existing_.contains(resolved) && QFileInfo(resolved).isFile());
  return isFile ? resolved : QString();
}

QString PathResolver::resolveInApplicationFolder(const QString& path) {
  return resolve(path, applicationFolder());
}

QString PathResolver::resolvePath(const QString& path, const QString& baseFolder) {
  if (path.isEmpty()) return QString();
  QString normalized = withSlashes(path);
  if (!baseFolder.isEmpty() && QDir::isRelativePath(normalized))
    normalized = joined(withSlashes(baseFolder), normalized);
  if (exists(normalized)) return normalized;
  return matchComponents(normalized);
}

QString PathResolver::matchComponents(const QString& path) {
  const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString current = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
  for (qsizetype i = 0; i < components.size(); ++i) {
    const QString& component = components.at(i);
    const bool isLast = i == components.size() - 1;
    QString next = joined(current, component);
    if (!exists(next)) {
      const QString match = findEntryIgnoringCase(current, component, !isLast);
      if (match.isEmpty()) {
        // Nothing on disk matches: keep the rest as written.
        current = joined(current, components.mid(i).join(QLatin1Char('/')));
        break;
      }
      next = joined(current, match);
    }
    current = next;
  }
  if (path.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/')))
    current += QLatin1Char('/');
  return current;
}

// What exists is remembered; a path in a folder already listed is answered
// from the listing; any other path is looked for on disk.
bool PathResolver::exists(const QString& path) {
  if (existing_.contains(path)) return true;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash > 0 && slash < path.size() - 1) {
    const auto listed = listings_.constFind(path.left(slash));
    if (listed != listings_.constEnd()) return listed->names.contains(path.mid(slash + 1));
  }
  const QFileInfo found(path);
  if (!found.exists()) return false;
  existing_.insert(path);
  if (found.isFile()) existingFiles_.insert(path);
  return true;
}

QString PathResolver::findEntryIgnoringCase(const QString& folder, const QString& name,
                                            bool folderOnly) {
  const Listing& found = listing(folder, folderOnly);
  const QString first = found.firstByFoldedName.value(name.toCaseFolded());
  if (!first.isEmpty() && first.compare(name, Qt::CaseInsensitive) == 0) return first;
  // Among ASCII names the folded name decides exactly. Beyond ASCII, case
  // folding and the case-blind comparison may disagree on a rare letter:
  // the entries are then compared one by one, as before.
  if (found.allAscii && isAscii(name)) return QString();
  for (const QString& entry : found.entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  return QString();
}

const PathResolver::Listing& PathResolver::listing(const QString& folder, bool folderOnly) {
  QHash<QString, Listing>& listings = folderOnly ? folderListings_ : listings_;
  const auto cached = listings.constFind(folder);
  if (cached != listings.constEnd()) return *cached;
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::Dirs;
  if (!folderOnly) filters |= QDir::Files;
  Listing made;
  // Sorted, so the same name is chosen every time when several differ only in case.
  made.entries = dir.entryList(filters, QDir::Name);
  made.allAscii = std::all_of(made.entries.cbegin(), made.entries.cend(), isAscii);
  made.names = QSet<QString>(made.entries.cbegin(), made.entries.cend());
  for (const QString& entry : made.entries) {
    const QString folded = entry.toCaseFolded();
    if (!made.firstByFoldedName.contains(folded)) made.firstByFoldedName.insert(folded, entry);
  }
  return *listings.insert(folder, std::move(made));
}

}  // namespace lineconf
