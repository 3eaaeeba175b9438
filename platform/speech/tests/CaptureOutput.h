#pragma once

#include <QVector>
#include <deque>
#include <functional>

#include "platform/telephony/AudioPlayout.h"

// A playout that records what it is given instead of sending it anywhere.
// Instant: each item plays for one turn of the event loop. Manual: the item
// playing ends only when the test calls finishCurrent(). As on a real clock,
// the end of one item and the start of the next are signalled together.
class CaptureOutput : public telephony::AudioPlayout {
  Q_OBJECT

 public:
  enum class Pace { Instant, Manual };

  explicit CaptureOutput(Pace pace = Pace::Instant, QObject* parent = nullptr);

  ItemId enqueue(QVector<qint16> samples) override;
  void purge() override;

  // Stops as a call's media does when the call ends: the item playing is cut
  // short, queued items are dropped without a signal, and every item given
  // later finishes at once, not completed, without starting.
  void stop();

  // Manual pace: ends the item playing and starts the next. False when
  // nothing plays.
  bool finishCurrent();
  bool isPlaying() const { return playing_ != 0; }

  // The samples of every item played to its end, in order.
  QVector<QVector<qint16>> completed;
  // All of them joined.
  QVector<qint16> completedAudio() const;
  qint64 completedBytes() const { return completedAudio().size() * qint64(sizeof(qint16)); }
  int enqueuedCount = 0;
  // Called as each item arrives, before it plays.
  std::function<void()> onEnqueue;

 private:
  struct Item {
    ItemId id;
    QVector<qint16> samples;
  };

  void startNext();
  void scheduleStart();

  Pace pace_;
  std::deque<Item> queue_;
  ItemId playing_ = 0;
  QVector<qint16> playingSamples_;
  ItemId lastId_ = 0;
  bool stopped_ = false;
};
