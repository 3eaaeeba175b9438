#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include "lineconf/clsLog.h"
#include "platform/telephony/media/MediaSession.h"

namespace callrunner {

// One line's recorder: takes the caller's audio from the call's recording
// tap (8 kHz mu-law on the media clock, silence where packets are missing)
// into memory and writes it as the recording file when the recording ends.
// Each line owns its own, so lines record at the same time without touching
// each other. Lives on the line's thread, with the media session.
class CallRecorder : public QObject {
  Q_OBJECT

 public:
  static constexpr int kBytesPerSecond = 8000;
  // Result codes of a start that failed, written to the process log.
  static constexpr int kNoAudioSource = 2;
  static constexpr int kAlreadyRecording = 4;

  // lineLog takes the line's own progress lines; processLog the lines the
  // call server writes to its process-wide log.
  explicit CallRecorder(lineconf::clsLog& lineLog,
                        lineconf::clsLog& processLog = lineconf::clsLog::instance(),
                        QObject* parent = nullptr);
  ~CallRecorder() override;

  // Starts taking the call's audio for recordSeconds seconds (the record
  // module's RecordLen). With 0 the recording has no time limit of its own
  // (a key or the end of the call ends it) and holds at most one second.
  // False, with a line in the process log, when there is no session or this
  // recorder is already recording.
  bool StartWaveIn(telephony::MediaSession* session, qint16 recordSeconds);

  bool isRecording() const { return recording_; }
  // True once the recording holds the seconds asked for (never for 0): the
  // record timer then ends it.
  bool isTimeOver() const;
  qsizetype recordedBytes() const { return samples_.size(); }

  // Ends the recording and writes it into "RecFiles" of applicationFolder
  // (created when missing), named from localTime and the line's row.
  // Returns the file's full path, or "" (and an error line in the line's
  // log) when the file could not be written.
  QString SaveFile(const QString& applicationFolder, int rowNo,
                   const QDateTime& localTime = QDateTime::currentDateTime());

 private:
  void onRecordedAudio(const QByteArray& muLaw);
  void CloseWaveIn();
  QString failSave(int errorNumber, const QString& errorText);

  lineconf::clsLog& lineLog_;
  lineconf::clsLog& processLog_;
  QPointer<telephony::MediaSession> session_;
  QMetaObject::Connection tapConnection_;
  bool recording_ = false;
  qint64 limitSeconds_ = 0;
  qsizetype capacity_ = 0;
  QByteArray samples_;
};

}  // namespace callrunner
