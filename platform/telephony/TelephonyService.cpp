#include "TelephonyService.h"

#include "LineConfig.h"
#include "TelephonyAddress.h"
#include "TelephonyLog.h"

namespace telephony {

TelephonyService::TelephonyService(QObject* parent) : QObject(parent) {}

TelephonyService::~TelephonyService() = default;  // the addresses are children

bool TelephonyService::initialize(const QString& appFolder, QString* error) {
  qDeleteAll(addresses_);
  addresses_.clear();
  tokens_.clear();
  configurationErrors_.clear();
  const QList<LineSettings> lines = LineConfig::load(appFolder, &configurationErrors_);
  for (const QString& problem : configurationErrors_) qCWarning(lcTelephony).noquote() << problem;
  for (const LineSettings& line : lines) {
    auto* address = new TelephonyAddress(line, this);
    connect(address, &TelephonyAddress::stopped, this, &TelephonyService::lineStopped);
    addresses_.append(address);
  }
  if (lines.isEmpty() && !configurationErrors_.isEmpty()) {
    if (error) *error = configurationErrors_.join(QLatin1Char('\n'));
    return false;
  }
  return true;
}

int TelephonyService::registerCallNotifications(TelephonyAddress* address, QString* error) {
  if (!addresses_.contains(address)) {
    if (error) *error = QStringLiteral("Not an address of this telephony object");
    return 0;
  }
  if (!address->start(error)) return 0;
  const int token = nextToken_++;
  tokens_.insert(token, address);
  return token;
}

void TelephonyService::unregisterNotifications(int token) {
  if (TelephonyAddress* address = tokens_.take(token)) address->stop();
}

void TelephonyService::shutdown() {
  tokens_.clear();
  for (TelephonyAddress* address : std::as_const(addresses_)) {
    if (!address->isStarted()) continue;
    ++stopping_;
    address->stop();
  }
  if (stopping_ == 0) emit shutdownFinished();
}

void TelephonyService::lineStopped() {
  if (stopping_ > 0 && --stopping_ == 0) emit shutdownFinished();
}

}  // namespace telephony
