#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

namespace lineconf {

// The runtime's configuration: the ports (address name and script of each),
// the rings before answering, the speech rate, volume and voice, and the
// auto-start flag. Kept in the user's settings store (application and
// section "VexaIVRS", keys at the top level). Loaded on creation; written
// back on destruction and by save(); nothing is written in between except
// when an empty store is found on creation.
class clsSettings : public QObject {
  Q_OBJECT

 public:
  explicit clsSettings(QObject* parent = nullptr);
  ~clsSettings() override;

  bool AutoStart() const;
  void setAutoStart(bool blnAutoStart);

  // Ports are numbered 1 to NoofPort. Reading outside that range gives "";
  // writing outside it is ignored.
  QString ScriptName(qint16 Index) const;
  void setScriptName(qint16 Index, const QString& strScriptName);
  QString PortName(qint16 Index) const;
  void setPortName(qint16 Index, const QString& strPortName);

  // Changing the count keeps the ports that remain; new ports start empty.
  // A negative count is ignored.
  qint16 NoofPort() const;
  void setNoofPort(qint16 intNoOfPort);

  qint16 Rings() const;
  void setRings(qint16 intRings);
  qint16 Voice() const;
  void setVoice(qint16 intVoice);
  qint16 Volume() const;
  void setVolume(qint16 intVolume);
  qint16 Rate() const;
  void setRate(qint16 intRate);

  // Writes every value to the store now. False when the store could not be
  // written.
  bool save();

 signals:
  // Any value changed (not emitted when a value is set to what it was).
  void settingsChanged();

 private:
  void LoadSettings();
  void setDefaults();
  bool isPortIndex(qint16 index) const;
  void setPortField(QStringList& field, qint16 index, const QString& value);
  void setNumber(qint16& field, qint16 value);

  qint16 rate_ = 0;
  qint16 volume_ = 0;
  qint16 voice_ = 0;
  qint16 rings_ = 0;
  bool autoStart_ = false;
  // Element 0 is never used, so both lists hold NoofPort + 1 elements.
  QStringList portNames_{QString()};
  QStringList scriptNames_{QString()};
};

}  // namespace lineconf
