/*
 * Records playout instead of sounding it: enqueue queues samples and posts a start, startNext
 * signals the front item's start, and finishCurrent keeps its samples in completed, signals the
 * end and starts the next at once. A playing_ of 0 means nothing plays.
 */
#include "CaptureOutput.h"

#include <QTimer>

CaptureOutput::CaptureOutput(Pace pace, QObject* parent) : AudioPlayout(parent), pace_(pace) {}

telephony::AudioPlayout::ItemId CaptureOutput::enqueue(QVector<qint16> samples) {
  ++enqueuedCount;
  if (stopped_) {
    const ItemId refused = ++lastId_;
    // Posted rather than emitted, so the end arrives after the caller already holds the returned
    // id.
    QTimer::singleShot(0, this, [this, refused] { emit itemFinished(refused, false); });
    return refused;
  }
  queue_.push_back({++lastId_, std::move(samples)});
  if (onEnqueue) onEnqueue();
  scheduleStart();
  return lastId_;
}

void CaptureOutput::scheduleStart() {
  QTimer::singleShot(0, this, [this] {
    if (!playing_) startNext();
  });
}

void CaptureOutput::purge() {
  queue_.clear();
  // Queued items are dropped silently; only the playing one gets an unfinished end.
  if (const ItemId cut = std::exchange(playing_, 0)) emit itemFinished(cut, false);
}

void CaptureOutput::stop() {
  stopped_ = true;
  purge();
}

void CaptureOutput::startNext() {
  if (queue_.empty()) return;
  playing_ = queue_.front().id;
  playingSamples_ = std::move(queue_.front().samples);
  queue_.pop_front();
  emit itemStarted(playing_);
  if (pace_ == Pace::Instant) {
    const ItemId id = playing_;
    // The id check skips the finish if a purge or a manual finish ended this item first.
    QTimer::singleShot(0, this, [this, id] {
      if (playing_ == id) finishCurrent();
    });
  }
}

bool CaptureOutput::finishCurrent() {
  if (!playing_) return false;
  completed.append(std::move(playingSamples_));
  emit itemFinished(std::exchange(playing_, 0), true);
  if (!playing_) startNext();
  return true;
}

QVector<qint16> CaptureOutput::completedAudio() const {
  QVector<qint16> all;
  for (const auto& item : completed) all += item;
  return all;
}
