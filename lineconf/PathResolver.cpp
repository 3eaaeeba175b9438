#include "PathResolver.h"

#include <QDir>
#include <QFileInfo>

#include "ApplicationFolder.h"

namespace lineconf {
namespace {

QString withSlashes(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

QString joined(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  if (folder.endsWith(QLatin1Char('/'))) return folder + name;
  return folder + QLatin1Char('/') + name;
}

}  // namespace

QString PathResolver::resolve(const QString& path, const QString& baseFolder) {
  if (path.isEmpty()) return QString();
  QString normalized = withSlashes(path);
  if (!baseFolder.isEmpty() && QDir::isRelativePath(normalized))
    normalized = joined(withSlashes(baseFolder), normalized);
  if (QFileInfo::exists(normalized)) return normalized;
  return matchComponents(normalized);
}

QString PathResolver::resolveInApplicationFolder(const QString& path) {
  return resolve(path, applicationFolder());
}

QString PathResolver::matchComponents(const QString& path) {
  const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString current = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
  for (qsizetype i = 0; i < components.size(); ++i) {
    const QString& component = components.at(i);
    const bool isLast = i == components.size() - 1;
    QString next = joined(current, component);
    if (!QFileInfo::exists(next)) {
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

QString PathResolver::findEntryIgnoringCase(const QString& folder, const QString& name,
                                            bool folderOnly) {
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::Dirs;
  if (!folderOnly) filters |= QDir::Files;
  // Sorted, so the same name is chosen every time when several differ only in case.
  const QStringList entries = dir.entryList(filters, QDir::Name);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  return QString();
}

}  // namespace lineconf
