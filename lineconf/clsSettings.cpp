#include "clsSettings.h"

#include <QSettings>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "clsLog.h"

namespace lineconf {
namespace {

const QString kRings = QStringLiteral("KEY_RINGS");
const QString kRate = QStringLiteral("KEY_RATE");
const QString kVolume = QStringLiteral("KEY_VOLUME");
const QString kVoice = QStringLiteral("KEY_VOICE");
const QString kPortCount = QStringLiteral("KEY_PORTCOUNT");
const QString kAutoStart = QStringLiteral("KEY_AUTOSTART");
const QString kPortName = QStringLiteral("KEY_PORTNAME");
const QString kScript = QStringLiteral("KEY_SCRIPT");
constexpr qint16 kDefaultVolume = 50;
// Rings taken for a "KEY_RINGS" that does not convert or is below one.
constexpr qint16 kRingsWhenUnreadable = 1;

QString portKey(const QString& prefix, int port) { return prefix + QString::number(port); }

// The store: application and organisation "VexaIVRS"; keys at the top level
// of Qt's INI file form its [General] section.
std::unique_ptr<QSettings> openStore() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("VexaIVRS"), QStringLiteral("VexaIVRS"));
}

// The value as stored. An unquoted comma in a hand-edited value makes Qt read
// a list; it is joined back so the text is not lost.
QString storedText(const QSettings& store, const QString& key) {
  const QVariant value = store.value(key);
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

void logInvalid(const QSettings& store, const QString& key, const QString& taken) {
  clsLog::instance().setLog(
      QStringLiteral("clsSettings :: LoadSettings :: Invalid value \"%1\" in %2, taken as %3")
          .arg(storedText(store, key), key, taken));
}

// Integer text as the store's values have always been read: any decimal
// number ("2", "2.0", " 3 ", "1e1"), taken to the nearest whole number with
// halves going to the even neighbour ("2.5" is 2, "3.5" is 4), within the
// 16-bit range.
std::optional<qint16> wholeNumber(const QString& text) {
  bool ok = false;
  const double number = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  const double rounded = std::nearbyint(number);  // the default mode rounds half to even
  if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
    return std::nullopt;
  return static_cast<qint16>(rounded);
}

// A stored value that does not convert is taken as missing and logged, so a
// hand-edited store never keeps the runtime from starting.
qint16 storedNumber(const QSettings& store, const QString& key, qint16 missing,
                    qint16 minimum = std::numeric_limits<qint16>::min()) {
  if (!store.contains(key)) return missing;
  const std::optional<qint16> value = wholeNumber(storedText(store, key));
  if (value && *value >= minimum) return *value;
  logInvalid(store, key, QString::number(missing));
  return missing;
}

// Only a missing "KEY_RINGS", or one that reads as 0 ("0", "0.0"), marks an
// empty store.
bool isEmptyStore(const QSettings& store) {
  if (!store.contains(kRings)) return true;
  return wholeNumber(storedText(store, kRings)) == qint16(0);
}

// "True", "False" (any case), or a number where non-zero is true.
std::optional<bool> parseFlag(const QString& text) {
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const double number = text.toDouble(&ok);
  if (ok) return number != 0;
  return std::nullopt;
}

QString flagText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

bool storedFlag(const QSettings& store, const QString& key, bool missing) {
  if (!store.contains(key)) return missing;
  const std::optional<bool> value = parseFlag(storedText(store, key).trimmed());
  if (value) return *value;
  logInvalid(store, key, flagText(missing));
  return missing;
}

}  // namespace

clsSettings::clsSettings(QObject* parent) : QObject(parent) { LoadSettings(); }

clsSettings::~clsSettings() { save(); }

bool clsSettings::AutoStart() const { return autoStart_; }

void clsSettings::setAutoStart(bool blnAutoStart) {
  if (autoStart_ == blnAutoStart) return;
  autoStart_ = blnAutoStart;
  emit settingsChanged();
}

QString clsSettings::ScriptName(qint16 Index) const {
  return isPortIndex(Index) ? scriptNames_.at(Index) : QString();
}

void clsSettings::setScriptName(qint16 Index, const QString& strScriptName) {
  setPortField(scriptNames_, Index, strScriptName);
}

QString clsSettings::PortName(qint16 Index) const {
  return isPortIndex(Index) ? portNames_.at(Index) : QString();
}

void clsSettings::setPortName(qint16 Index, const QString& strPortName) {
  setPortField(portNames_, Index, strPortName);
}

qint16 clsSettings::NoofPort() const { return static_cast<qint16>(portNames_.size() - 1); }

void clsSettings::setNoofPort(qint16 intNoOfPort) {
  if (intNoOfPort < 0 || intNoOfPort == NoofPort()) return;
  portNames_.resize(intNoOfPort + 1);
  scriptNames_.resize(intNoOfPort + 1);
  emit settingsChanged();
}

qint16 clsSettings::Rings() const { return rings_; }
void clsSettings::setRings(qint16 intRings) { setNumber(rings_, intRings); }
qint16 clsSettings::Voice() const { return voice_; }
void clsSettings::setVoice(qint16 intVoice) { setNumber(voice_, intVoice); }
qint16 clsSettings::Volume() const { return volume_; }
void clsSettings::setVolume(qint16 intVolume) { setNumber(volume_, intVolume); }
qint16 clsSettings::Rate() const { return rate_; }
void clsSettings::setRate(qint16 intRate) { setNumber(rate_, intRate); }

bool clsSettings::save() {
  const std::unique_ptr<QSettings> store = openStore();
  QSettings& settings = *store;
  settings.setValue(kRate, QString::number(rate_));
  settings.setValue(kVolume, QString::number(volume_));
  settings.setValue(kVoice, QString::number(voice_));
  settings.setValue(kRings, QString::number(rings_));
  settings.setValue(kPortCount, QString::number(NoofPort()));
  settings.setValue(kAutoStart, flagText(autoStart_));
  // Keys of ports beyond the count stay in the store; loading ignores them.
  for (int port = 1; port <= NoofPort(); ++port) {
    settings.setValue(portKey(kPortName, port), portNames_.at(port));
    settings.setValue(portKey(kScript, port), scriptNames_.at(port));
  }
  settings.sync();
  return settings.status() == QSettings::NoError;
}

void clsSettings::LoadSettings() {
  const std::unique_ptr<QSettings> store = openStore();
  if (isEmptyStore(*store)) {
    // No rings configured means an empty store: start from the defaults and
    // write them at once.
    setDefaults();
    save();
    return;
  }
  // A rings value that cannot be used is that key's problem only: the ports
  // and scripts load all the same.
  rings_ = storedNumber(*store, kRings, kRingsWhenUnreadable, 1);
  rate_ = storedNumber(*store, kRate, 0);
  volume_ = storedNumber(*store, kVolume, kDefaultVolume);
  voice_ = storedNumber(*store, kVoice, 0);
  const qint16 ports = storedNumber(*store, kPortCount, 0, 0);
  autoStart_ = storedFlag(*store, kAutoStart, false);
  portNames_ = QStringList(ports + 1);
  scriptNames_ = QStringList(ports + 1);
  for (int port = 1; port <= ports; ++port) {
    portNames_[port] = storedText(*store, portKey(kPortName, port));
    scriptNames_[port] = storedText(*store, portKey(kScript, port));
  }
}

void clsSettings::setDefaults() {
  rate_ = 0;
  volume_ = kDefaultVolume;
  voice_ = 0;
  rings_ = 0;
  portNames_ = QStringList{QString()};
  scriptNames_ = QStringList{QString()};
}

bool clsSettings::isPortIndex(qint16 index) const { return index >= 1 && index <= NoofPort(); }

void clsSettings::setPortField(QStringList& field, qint16 index, const QString& value) {
  if (!isPortIndex(index) || field.at(index) == value) return;
  field[index] = value;
  emit settingsChanged();
}

void clsSettings::setNumber(qint16& field, qint16 value) {
  if (field == value) return;
  field = value;
  emit settingsChanged();
}

}  // namespace lineconf
