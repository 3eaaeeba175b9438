#pragma once

#include <QObject>
#include <QVector>

namespace telephony {

// Where a voice plays into: a queue of items of 8 kHz mono 16-bit audio,
// played one after another on a steady clock. A call's media session is one;
// tests may supply their own. Used from the thread that owns the object;
// the signals arrive on that thread.
class AudioPlayout : public QObject {
  Q_OBJECT

 public:
  using ItemId = quint64;
  static constexpr int kSampleRate = 8000;

  using QObject::QObject;
  ~AudioPlayout() override;

  // Appends an item to the queue and returns its id (never 0). An empty
  // item still starts and finishes, in its turn.
  virtual ItemId enqueue(QVector<qint16> samples) = 0;

  // Drops the item playing and every queued one. Each dropped item that had
  // started gets itemFinished(id, false); items that never started are
  // dropped without a signal.
  virtual void purge() = 0;

 signals:
  // The first sample of the item went out.
  void itemStarted(quint64 id);
  // The item ended: completed is false when purge() cut it short.
  void itemFinished(quint64 id, bool completed);
};

}  // namespace telephony
