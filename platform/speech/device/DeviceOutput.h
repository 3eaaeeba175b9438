#pragma once

#include <QIODevice>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>

#include "platform/telephony/AudioPlayout.h"

class QAudioSink;

namespace speech {

// The machine's default sound device as a voice's output, for previews in
// the console and the designer. open() says whether there is a device; where
// there is none the items still start and finish (not completed), at once, so
// nobody waits for audio that cannot play.
class DeviceOutput : public telephony::AudioPlayout {
  Q_OBJECT

 public:
  explicit DeviceOutput(QObject* parent = nullptr);
  ~DeviceOutput() override;

  // Opens the default output device; false with errorString() "no sound
  // device" when the machine has none or it cannot be opened.
  bool open();
  bool isOpen() const { return device_ != nullptr; }
  QString errorString() const { return error_; }

  ItemId enqueue(QVector<qint16> samples) override;
  void purge() override;

 private:
  struct Item {
    ItemId id = 0;
    QByteArray pcm;
    qint64 written = 0;    // bytes of pcm given to the device so far
    qint64 startsAt = -1;  // device byte position of its first byte, once written
    qint64 endsAt = -1;    // device byte position after its last byte, once all written
    bool started = false;
  };

  void pump();
  struct Progress {
    ItemId id;
    bool finished;
  };

  void writeQueued();
  QVector<Progress> takeProgress();
  void discardWithoutDevice(ItemId id);
  qint64 playedBytes() const;

  QAudioSink* sink_ = nullptr;
  QPointer<QIODevice> device_;
  QTimer pumpTimer_;
  std::deque<Item> items_;
  qint64 bytesWritten_ = 0;
  ItemId lastId_ = 0;
  QString error_;
};

}  // namespace speech
