/*
 * Records one line's call audio. StartWaveIn connects the session's recordedAudio signal to
 * onRecordedAudio, which appends mu-law bytes to samples_ up to capacity_. isTimeOver reports when
 * that capacity is reached. SaveFile ends the recording through CloseWaveIn, takes the bytes, and
 * writes them with RecordingWaveFile into the "RecFiles" folder.
 */
#include "CallRecorder.h"

#include <QDir>
#include <utility>

#include "RecordingWaveFile.h"
#include "lineconf/PrivateFiles.h"

namespace callrunner {

namespace {

const QString kRecordingFolder = QStringLiteral("RecFiles");

}  // namespace

CallRecorder::CallRecorder(lineconf::clsLog& lineLog, lineconf::clsLog& processLog, QObject* parent)
    : QObject(parent), lineLog_(lineLog), processLog_(processLog) {}

// A recording still running is stopped and disconnected.
CallRecorder::~CallRecorder() { CloseWaveIn(); }

bool CallRecorder::StartWaveIn(telephony::MediaSession* session, qint16 recordSeconds) {
  // A missing session is checked first, so it reports 2 even when this recorder is already
  // recording.
  const int code = session == nullptr ? kNoAudioSource : recording_ ? kAlreadyRecording : 0;
  if (code != 0) {
    processLog_.setLog(
        QStringLiteral("Start Recording :: <<Error>> : Could Not Open Wave Device : %1").arg(code));
    return false;
  }
  limitSeconds_ = qMax<qint64>(recordSeconds, 0);
  // At 30 seconds the capacity is 240000 bytes; both 0 and a negative length give 8000, which is
  // one second.
  capacity_ = static_cast<qsizetype>(qMax<qint64>(limitSeconds_, 1) * kBytesPerSecond);
  samples_.clear();
  samples_.reserve(capacity_);
  session_ = session;
  tapConnection_ = connect(session, &telephony::MediaSession::recordedAudio, this,
                           &CallRecorder::onRecordedAudio);
  session->startRecording();
  recording_ = true;
  return true;
}

bool CallRecorder::isTimeOver() const {
  // With no limit, the full buffer never counts as time over; later audio is just dropped.
  return recording_ && limitSeconds_ > 0 && samples_.size() >= capacity_;
}

void CallRecorder::onRecordedAudio(const QByteArray& muLaw) {
  // Audio beyond the length asked for is dropped, as a device with no
  // buffer left would.
  const qsizetype room = capacity_ - samples_.size();
  // With no room left the packet is dropped whole; otherwise only its first `room` bytes are kept.
  if (room > 0) samples_.append(muLaw.constData(), qMin(room, muLaw.size()));
}

void CallRecorder::CloseWaveIn() {
  if (!recording_) return;
  // stopRecording() hands over the audio still on its way before it returns.
  if (session_) session_->stopRecording();
  // The tap is disconnected only after stopRecording, so audio delivered during the stop is still
  // appended.
  disconnect(tapConnection_);
  session_.clear();
  recording_ = false;
}

QString CallRecorder::SaveFile(const QString& applicationFolder, int rowNo,
                               const QDateTime& localTime) {
  CloseWaveIn();
  lineLog_.setLog(QStringLiteral("Close Wave In"));
  // Leaves samples_ empty, so recordedBytes() is 0 after a save.
  const QByteArray samples = std::exchange(samples_, QByteArray());

  const QString folder = QDir(applicationFolder).filePath(kRecordingFolder);
  // A folder that cannot be created is logged with error number 0.
  if (!lineconf::PrivateFiles::makeFolder(folder))
    return failSave(0, QStringLiteral("Cannot create ") + folder);
  const QString path = QDir(folder).filePath(RecordingWaveFile::fileName(localTime, rowNo));
  int errorNumber = 0;
  QString errorText;
  if (!RecordingWaveFile::write(path, samples, &errorNumber, &errorText))
    return failSave(errorNumber, errorText);

  lineLog_.setLog(QStringLiteral("Recorded File Name :: ") + path);
  return path;
}

QString CallRecorder::failSave(int errorNumber, const QString& errorText) {
  lineLog_.setLog(QStringLiteral("<<Error>> :: Save Recorded File :: Error :: %1 : %2")
                      .arg(errorNumber)
                      .arg(errorText));
  // The empty path tells the caller that nothing was written.
  return QString();
}

}  // namespace callrunner
