#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>

class QWidget;

namespace speech {
class DeviceOutput;
class Voice;
}  // namespace speech

namespace linedeck {

// What the console's windows share: the connection to the call log
// ("CallLog.db" in the application folder) and the voice that plays
// recordings on the sound device. Both are made on first use and kept.
class ModGeneral {
 public:
  static const QString kCallLogFileName;

  ModGeneral();
  ~ModGeneral();
  ModGeneral(const ModGeneral&) = delete;
  ModGeneral& operator=(const ModGeneral&) = delete;

  // True when the call-log connection is open afterwards. The file is never
  // created here: the call server creates it with its table.
  bool OpenConnection();
  QSqlDatabase connection() const;

  // Plays a wave file on the sound device and returns at once; a second file
  // plays after the first. Problems are shown in message boxes over parent.
  void PlayWaveFile(const QString& path, QWidget* parent);

 private:
  bool ensurePlaybackVoice(QWidget* parent);

  QString connectionName_;
  std::unique_ptr<speech::DeviceOutput> output_;
  std::unique_ptr<speech::Voice> voice_;
};

}  // namespace linedeck
