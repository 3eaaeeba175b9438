/*
 * Plays queued sample vectors back to back into fixed-size frames, keeping each item's read
 * position and emitting started and finished events as fill() crosses item boundaries; purge()
 * ends playback early.
 */
#include "PlayoutQueue.h"

#include <algorithm>
#include <cstring>

namespace telephony {

quint64 PlayoutQueue::enqueue(QVector<qint16> samples) {
  Item item;
  item.id = takeId();
  item.samples = std::move(samples);
  items_.push_back(std::move(item));
  return items_.back().id;
}

void PlayoutQueue::fill(qint16* frame, int count, std::vector<MediaEvent>* events) {
  int filled = 0;
  while (!items_.empty() && filled <= count) {
    Item& item = items_.front();
    const qsizetype remaining = item.samples.size() - item.position;
    // With the frame full, only an empty, unstarted item goes on, so it starts and finishes in
    // this frame; any other item waits for the next tick.
    if (filled == count && (remaining > 0 || item.started)) break;
    if (!item.started) {
      item.started = true;
      events->push_back(MediaEvent::started(item.id));
    }
    const qsizetype n = std::min<qsizetype>(remaining, count - filled);
    if (n > 0) {
      std::memcpy(frame + filled, item.samples.constData() + item.position, n * sizeof(qint16));
      item.position += n;
      filled += static_cast<int>(n);
    }
    if (item.position < item.samples.size()) break;
    events->push_back(MediaEvent::finished(item.id, true));
    items_.pop_front();
  }
  // Pads the rest with silence, e.g. 60 samples left in the last item give 100 zeros in a
  // 160-sample frame.
  std::fill(frame + filled, frame + count, qint16{0});
}

void PlayoutQueue::purge(std::vector<MediaEvent>* events) {
  if (!items_.empty() && items_.front().started) {
    events->push_back(MediaEvent::finished(items_.front().id, false));
  }
  items_.clear();
}

}  // namespace telephony
