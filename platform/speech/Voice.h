#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <deque>
#include <memory>

#include "SpeechRequest.h"
#include "VoiceCatalog.h"
#include "VoiceToken.h"
#include "platform/telephony/AudioPlayout.h"

namespace speech {

// A speech voice: speaks texts and wave files into an output, one stream
// after another, and reports when each stream starts and ends.
//
// Speak and SpeakStream never wait for the audio: they return the new
// stream's number at once (0 on failure, with errorString()) and the audio is
// rendered on the process's speech thread, then played by the output. A
// caller that must go on only after the speech has been played ("flags 0")
// continues when EndStream arrives with that number; nothing here blocks the
// caller's thread or runs a nested event loop, so one line's prompt never
// holds up another line.
//
// A long text reaches the output as several items, the first as soon as its
// first words are synthesised; StartStream comes with the first item and
// EndStream after the last.
//
// Lives on one thread, with its output; the events arrive on that thread.
class Voice : public QObject {
  Q_OBJECT

 public:
  enum SpeakFlags {
    SVSFDefault = 0,           // the caller waits for EndStream of the stream
    SVSFlagsAsync = 1,         // the caller goes on; the stream plays in turn
    SVSFPurgeBeforeSpeak = 2,  // first stop what is playing and drop what is queued
  };

  static constexpr int kMinRate = -10;
  static constexpr int kMaxRate = 10;
  static constexpr int kMaxVolume = 100;

  explicit Voice(QObject* parent = nullptr);
  ~Voice() override;

  // Where the speech goes (a call's media session, the sound device, ...).
  // Switching output stops what this voice was playing on the old one. The
  // voice should be the only one playing into the output, because a purge
  // drops everything the output holds.
  void setOutput(telephony::AudioPlayout* output);
  telephony::AudioPlayout* output() const { return output_; }

  // -10 (slowest) to 10 (fastest), 0 normal; applied to the next Speak.
  int Rate() const { return rate_; }
  void setRate(int rate);
  // 0 (silent) to 100 (full); applied to the next Speak or SpeakStream.
  int Volume() const { return volume_; }
  void setVolume(int volume);
  // The voice later texts are spoken with; a null token selects the first
  // installed voice.
  VoiceToken currentVoice() const;
  void setVoice(const VoiceToken& token);

  VoiceCatalog GetVoices() const;

  // Speaks a text. With SVSFPurgeBeforeSpeak and an empty text it only stops
  // what is playing, and returns 0 without an error.
  int Speak(const QString& text, int flags);
  // Plays a wave file of any common encoding. A file that cannot be read
  // returns 0 with errorString() set and raises no events.
  int SpeakStream(const QString& path, int flags);

  // Why the last Speak or SpeakStream returned 0.
  QString errorString() const { return error_; }

  // The words per minute the synthesiser is given for a Rate.
  static int wordsPerMinute(int rate);

 signals:
  // A stream's first sample went to the output (position 0).
  void StartStream(int streamNumber, qint64 streamPosition);
  // A stream ended: played out, stopped by a purge, or dropped because its
  // output stopped or went away. Every stream Speak or SpeakStream accepted
  // ends exactly once, also one that never started (then without StartStream,
  // at position 0); only releasing the voice itself ends its streams
  // silently. The position is the number of bytes of 8 kHz 16-bit audio of
  // the stream that were played.
  // When another stream of this voice is already queued, EndStream of the
  // one is raised together with StartStream of the next.
  void EndStream(int streamNumber, qint64 streamPosition);

 private:
  struct Stream {
    int number = 0;
    std::shared_ptr<SpeechRequest> request;
    std::deque<QVector<qint16>> pieces;              // rendered, not yet handed to the output
    bool lastRendered = false;                       // the last piece is in pieces or handed over
    // Handed over, not finished, with the number of samples of each.
    QHash<telephony::AudioPlayout::ItemId, qsizetype> items;
    telephony::AudioPlayout::ItemId lastItem = 0;    // the item whose end ends the stream
    qint64 bytes = 0;
    bool started = false;
    QElapsedTimer playing;
  };

  int queue(std::shared_ptr<SpeechRequest> request, int number);
  void prepare(int flags);
  int fail(const QString& error);
  void purge();
  void dropAll(bool purgeOutput);
  void onRendered(int number, QVector<qint16> samples, const QString& error, bool last);
  SpeechRequest::Completion renderedTo(int number);
  void handOverRendered();
  void onItemStarted(quint64 item);
  void onItemFinished(quint64 item, bool completed);
  // Takes out the streams whose audio the output holds but never started.
  std::deque<Stream> dropUnstartedItems();
  void endStream(int number, qint64 position, bool completed);
  void raisePendingEnd();
  std::deque<Stream>::iterator findItem(quint64 item);
  static qint64 playedBytes(const Stream& stream);

  QPointer<telephony::AudioPlayout> output_;
  QVector<QMetaObject::Connection> outputConnections_;
  int rate_ = 0;
  int volume_ = kMaxVolume;
  VoiceToken voice_;
  QString error_;
  int lastStreamNumber_ = 0;
  std::deque<Stream> streams_;  // in the order they were asked for
  // EndStream of a finished stream, held until the next stream starts.
  int pendingEndNumber_ = 0;
  qint64 pendingEndPosition_ = 0;
};

}  // namespace speech
