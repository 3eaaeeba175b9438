#include "DeviceOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace speech {

namespace {

constexpr int kPumpIntervalMs = 10;
constexpr qint64 kBytesPerSecond = telephony::AudioPlayout::kSampleRate * 2;
const QString kNoDevice = QStringLiteral("no sound device");

QAudioFormat narrowbandFormat() {
  QAudioFormat format;
  format.setSampleRate(telephony::AudioPlayout::kSampleRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  return format;
}

}  // namespace

DeviceOutput::DeviceOutput(QObject* parent) : AudioPlayout(parent) {
  pumpTimer_.setInterval(kPumpIntervalMs);
  connect(&pumpTimer_, &QTimer::timeout, this, &DeviceOutput::pump);
}

DeviceOutput::~DeviceOutput() {
  if (sink_) sink_->stop();
}

bool DeviceOutput::open() {
  if (device_) return true;
  error_.clear();
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    error_ = kNoDevice;
    return false;
  }
  delete sink_;
  sink_ = new QAudioSink(device, narrowbandFormat(), this);
  // Where there is no sound server start() fails at once, without a state change.
  device_ = sink_->start();
  if (!device_ || sink_->error() != QAudio::NoError) {
    device_ = nullptr;
    error_ = kNoDevice;
    return false;
  }
  bytesWritten_ = 0;
  return true;
}

telephony::AudioPlayout::ItemId DeviceOutput::enqueue(QVector<qint16> samples) {
  const ItemId id = ++lastId_;
  if (!device_) {
    QTimer::singleShot(0, this, [this, id] { discardWithoutDevice(id); });
    return id;
  }
  Item item;
  item.id = id;
  item.pcm = QByteArray(reinterpret_cast<const char*>(samples.constData()),
                        samples.size() * qsizetype(sizeof(qint16)));
  items_.push_back(std::move(item));
  if (!pumpTimer_.isActive()) pumpTimer_.start();
  QTimer::singleShot(0, this, &DeviceOutput::pump);
  return id;
}

void DeviceOutput::discardWithoutDevice(ItemId id) {
  emit itemStarted(id);
  emit itemFinished(id, false);
}

void DeviceOutput::purge() {
  auto dropped = std::move(items_);
  items_.clear();
  // What was already written stays in the device's buffer: restart the sink
  // so the cut is heard at once.
  if (sink_ && device_) {
    sink_->reset();
    device_ = sink_->start();
    bytesWritten_ = 0;
  }
  for (const Item& item : dropped)
    if (item.started) emit itemFinished(item.id, false);
}

void DeviceOutput::pump() {
  writeQueued();
  const QVector<Progress> progress = takeProgress();
  if (items_.empty()) pumpTimer_.stop();
  // Signals go out after the queue is updated: a listener may purge or enqueue.
  for (const Progress& step : progress) {
    if (step.finished)
      emit itemFinished(step.id, true);
    else
      emit itemStarted(step.id);
  }
}

void DeviceOutput::writeQueued() {
  if (!device_) return;
  for (Item& item : items_) {
    if (item.endsAt >= 0) continue;
    if (item.startsAt < 0) item.startsAt = bytesWritten_;
    const qint64 chunk = std::min<qint64>(sink_->bytesFree(), item.pcm.size() - item.written);
    const qint64 taken = chunk > 0 ? device_->write(item.pcm.constData() + item.written, chunk) : 0;
    if (taken > 0) {
      item.written += taken;
      bytesWritten_ += taken;
    }
    if (item.written < item.pcm.size()) return;  // the device is full for now
    item.endsAt = bytesWritten_;
  }
}

// Starts and ends that the device has reached, in the order they are heard.
QVector<DeviceOutput::Progress> DeviceOutput::takeProgress() {
  QVector<Progress> progress;
  const qint64 played = playedBytes();
  while (!items_.empty()) {
    Item& item = items_.front();
    if (item.startsAt < 0 || played < item.startsAt) break;
    if (!item.started) {
      item.started = true;
      progress.append({item.id, false});
    }
    if (item.endsAt < 0 || played < item.endsAt) break;
    progress.append({item.id, true});
    items_.pop_front();
  }
  return progress;
}

qint64 DeviceOutput::playedBytes() const {
  if (!sink_) return 0;
  // A drained device has played everything, whatever its clock says.
  if (sink_->state() == QAudio::IdleState) return bytesWritten_;
  return sink_->processedUSecs() * kBytesPerSecond / 1000000;
}

}  // namespace speech
