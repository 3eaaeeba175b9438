#pragma once

#include <QList>
#include <QVector>
#include <vector>

#include "MediaEvent.h"

namespace telephony {

// The items waiting to be sent, played back to back: each clock tick takes
// one frame of samples from them, silence after the last one.
class PlayoutQueue {
 public:
  // Queues an item and returns its id (never 0).
  quint64 enqueue(QVector<qint16> samples);

  // A fresh id for an item that is not queued.
  quint64 takeId() { return nextId_++; }

  // Fills count samples; reports items that start or finish in this frame.
  void fill(qint16* frame, int count, std::vector<MediaEvent>* events);

  // Drops every item; the one that started gets ItemFinished, not completed.
  void purge(std::vector<MediaEvent>* events);

  bool isEmpty() const { return items_.empty(); }

 private:
  struct Item {
    quint64 id = 0;
    QVector<qint16> samples;
    qsizetype position = 0;
    bool started = false;
  };

  // A QList rather than a std::deque: an empty deque already holds a 512-byte
  // block, and every call has a queue.
  QList<Item> items_;
  quint64 nextId_ = 1;
};

}  // namespace telephony
