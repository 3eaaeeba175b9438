#include "LineConfig.h"

#include <sys/stat.h>

#include <ctime>

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

namespace telephony {

namespace {

const char kFileName[] = "Lines.ini";
const QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner;
// The shortest registration a line asks for: registrars commonly refuse
// less (423 Interval Too Brief), and a shorter one only adds traffic.
const int kMinRegisterExpires = 60;

const char kDefaultFile[] =
    "; SIP lines of the call server, one group per line: [Line1], [Line2], ...\n"
    "; Keys: Name, SipAddress, SipPort, Registrar, User, Password,\n"
    ";       RtpPortMin, RtpPortMax, RingIntervalMs, RegisterExpires\n"
    "[Line1]\n"
    "Name=SIP Line 1\n"
    "SipAddress=127.0.0.1\n"
    "SipPort=5060\n"
    "RtpPortMin=10000\n"
    "RtpPortMax=10999\n"
    "RingIntervalMs=4000\n";

void report(QStringList* errors, const QString& text) {
  if (errors) errors->append(text);
}

bool createDefaultFile(const QString& path, QStringList* errors) {
  QFile file(path);
  // Created private from the start: the file may later hold PBX passwords.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivate)) {
    report(errors, QStringLiteral("Cannot create \"%1\": %2").arg(path, file.errorString()));
    return false;
  }
  file.write(kDefaultFile);
  return true;
}

// The file holds passwords: keep it readable by its owner only.
void keepPrivate(const QString& path) {
  QFile file(path);
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  if (file.permissions() & others) file.setPermissions(file.permissions() & ~others);
}

// Group names in the order they first appear in the file (QSettings sorts them).
QStringList groupsInFileOrder(const QString& path) {
  QStringList groups;
  QSet<QString> seen;  // a file of thousands of lines: no search of the list per header
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
  static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]]+)\\]"));
  while (!file.atEnd()) {
    const auto match = header.match(QString::fromUtf8(file.readLine()));
    if (!match.hasMatch()) continue;
    const QString group = match.captured(1).trimmed();
    if (!seen.contains(group)) {
      seen.insert(group);
      groups.append(group);
    }
  }
  return groups;
}

// A text value as written: QSettings splits unquoted commas into a list,
// which would otherwise lose a password or name that holds a comma.
QString readText(const QSettings& ini, const QString& key, const QString& fallback = {}) {
  const QVariant raw = ini.value(key, fallback);
  if (raw.typeId() == QMetaType::QStringList) return raw.toStringList().join(QLatin1Char(','));
  return raw.toString();
}

// Reads an unsigned port or number key; returns false (and describes the key)
// when present but not a number in [min, max].
bool readNumber(const QSettings& ini, const char* key, int min, int max, int* value,
                QString* problem) {
  const QVariant raw = ini.value(QLatin1String(key));
  if (!raw.isValid()) return true;
  bool ok = false;
  const int number = raw.toString().trimmed().toInt(&ok);
  if (!ok || number < min || number > max) {
    *problem = QStringLiteral("%1 \"%2\" is not a number from %3 to %4")
                   .arg(QLatin1String(key), raw.toString())
                   .arg(min)
                   .arg(max);
    return false;
  }
  *value = number;
  return true;
}

// Reads the current group into *line; returns an empty string or the reason
// the entry cannot be used. Never mentions the password.
QString readLine(const QSettings& ini, LineSettings* line) {
  line->name = readText(ini, QStringLiteral("Name")).trimmed();
  if (line->name.isEmpty()) return QStringLiteral("it has no Name");
  line->sipAddress =
      readText(ini, QStringLiteral("SipAddress"), QStringLiteral("127.0.0.1")).trimmed();
  if (QHostAddress(line->sipAddress).isNull())
    return QStringLiteral("SipAddress \"%1\" is not an IP address").arg(line->sipAddress);

  int sipPort = line->sipPort, rtpMin = line->rtpPortMin, rtpMax = line->rtpPortMax;
  int ring = line->ringIntervalMs, expires = line->registerExpires;
  QString problem;
  if (!readNumber(ini, "SipPort", 1, 65535, &sipPort, &problem) ||
      !readNumber(ini, "RtpPortMin", 1024, 65534, &rtpMin, &problem) ||
      !readNumber(ini, "RtpPortMax", 1025, 65535, &rtpMax, &problem) ||
      !readNumber(ini, "RingIntervalMs", 1, 3600000, &ring, &problem) ||
      !readNumber(ini, "RegisterExpires", 0, 2147483647, &expires, &problem))
    return problem;
  if (rtpMin >= rtpMax)
    return QStringLiteral("RtpPortMin %1 is not below RtpPortMax %2").arg(rtpMin).arg(rtpMax);
  line->sipPort = quint16(sipPort);
  line->rtpPortMin = quint16(rtpMin);
  line->rtpPortMax = quint16(rtpMax);
  line->ringIntervalMs = ring;
  line->registerExpires = qMax(expires, kMinRegisterExpires);

  line->registrar = readText(ini, QStringLiteral("Registrar")).trimmed();
  line->user = readText(ini, QStringLiteral("User")).trimmed();
  line->password = readText(ini, QStringLiteral("Password"));
  if (!line->registrar.isEmpty()) {
    if (!line->registrar.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive) &&
        !line->registrar.startsWith(QLatin1String("sips:"), Qt::CaseInsensitive))
      return QStringLiteral("Registrar \"%1\" is not a sip: address").arg(line->registrar);
    if (line->user.isEmpty()) return QStringLiteral("it has a Registrar but no User");
  }
  return {};
}

qint64 realTimeNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// What changes whenever the file's content may have changed: its identity,
// size and change times. The kernel stamps files from a coarse clock, so
// two writes a few milliseconds apart may share a stamp; a stamp is relied
// on only once it is older than that clock's step when it was taken.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  qint64 modifiedNs = 0;
  qint64 changedNs = 0;

  static FileStamp of(const QString& path) {
    FileStamp stamp;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
  }
  bool isSettledAt(qint64 statedAtNs) const {
    const qint64 kCoarseClockMarginNs = 100 * 1000000LL;
    return size >= 0 && changedNs < statedAtNs - kCoarseClockMarginNs &&
           modifiedNs < statedAtNs - kCoarseClockMarginNs;
  }
  bool operator==(const FileStamp&) const = default;
};

QList<LineSettings> parseFile(const QString& path, QStringList* errors) {
  QSettings ini(path, QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) {
    report(errors, QStringLiteral("Cannot read \"%1\"").arg(path));
    return {};
  }
  static const QRegularExpression lineGroup(QStringLiteral("^Line[0-9]+$"));
  QList<LineSettings> lines;
  QSet<QString> names;
  QSet<QString> endpoints;
  for (const QString& group : groupsInFileOrder(path)) {
    if (!lineGroup.match(group).hasMatch()) {
      report(errors,
             QStringLiteral("[%1] skipped: not a line group ([Line1], [Line2], ...)").arg(group));
      continue;
    }
    ini.beginGroup(group);
    LineSettings line;
    QString problem = readLine(ini, &line);
    ini.endGroup();
    const QString endpoint = line.sipAddress + QLatin1Char(':') + QString::number(line.sipPort);
    if (problem.isEmpty() && names.contains(line.name))
      problem = QStringLiteral("the Name \"%1\" is already used").arg(line.name);
    if (problem.isEmpty() && endpoints.contains(endpoint))
      problem = QStringLiteral("%1 is already used by another line").arg(endpoint);
    if (!problem.isEmpty()) {
      report(errors, QStringLiteral("[%1] skipped: %2").arg(group, problem));
      continue;
    }
    names.insert(line.name);
    endpoints.insert(endpoint);
    lines.append(line);
  }
  return lines;
}

}  // namespace

QString LineConfig::filePath(const QString& appFolder) {
  return appFolder + QLatin1Char('/') + QLatin1String(kFileName);
}

QList<LineSettings> LineConfig::load(const QString& appFolder, QStringList* errors) {
  const QString path = filePath(appFolder);
  // Every line object of a call server lists the lines: the parsed table is
  // shared while the file stays the same, so N lines hold one copy of it
  // instead of N, and the file is read again only when its stamp changed
  // (a file stamped too close to its reading is compared by its text).
  struct Parsed {
    FileStamp stamp;
    bool settled = false;
    QByteArray text;
    QList<LineSettings> lines;
    QStringList errors;
  };
  static QMutex mutex;
  static QHash<QString, Parsed> cache;
  qint64 statedAtNs = realTimeNs();
  FileStamp stamp = FileStamp::of(path);
  QMutexLocker lock(&mutex);
  auto cached = cache.find(path);
  // An unchanged file read before needs nothing but that one stat: it
  // exists, and was made private at that stamp (a change of its mode would
  // have changed the stamp).
  const auto unchanged = [&] {
    return cached != cache.end() && cached->settled && cached->stamp == stamp;
  };
  if (!unchanged()) {
    lock.unlock();
    if (!QFile::exists(path) && !createDefaultFile(path, errors)) return {};
    keepPrivate(path);
    statedAtNs = realTimeNs();
    stamp = FileStamp::of(path);
    lock.relock();
    cached = cache.find(path);
  }
  if (!unchanged()) {
    QFile file(path);
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (cached == cache.end() || cached->text != text) {
      Parsed parsed;
      parsed.text = text;
      parsed.lines = parseFile(path, &parsed.errors);
      cached = cache.insert(path, parsed);
    }
    cached->stamp = stamp;
    cached->settled = stamp.isSettledAt(statedAtNs);
  }
  if (errors) errors->append(cached->errors);
  return cached->lines;
}

bool LineConfig::isReservedName(const QString& name) {
  return name == QLatin1String("H323 Line") || name == QLatin1String("IPCONF LINE");
}

}  // namespace telephony
