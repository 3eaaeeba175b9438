#include "TelephonyService.h"

#include "LineConfig.h"
#include "TelephonyAddress.h"
#include "TelephonyLog.h"

namespace telephony {

TelephonyService::TelephonyService(QObject* parent) : QObject(parent) {}

TelephonyService::~TelephonyService() { stopRegistered(); }

void TelephonyService::stopRegistered() {
  // The lines started through this object end with it (or with a new
  // reading of the lines); an address somebody still holds stays as a
  // stopped listing.
  for (const Address& address : std::as_const(tokens_)) address->stop();
  tokens_.clear();
}

bool TelephonyService::initialize(const QString& appFolder, QString* error) {
  stopRegistered();
  configurationErrors_.clear();
  lines_ = LineConfig::load(appFolder, &configurationErrors_);
  addresses_ = QList<QWeakPointer<TelephonyAddress>>(lines_.size());
  for (const QString& problem : configurationErrors_) qCWarning(lcTelephony).noquote() << problem;
  if (lines_.isEmpty() && !configurationErrors_.isEmpty()) {
    if (error) *error = configurationErrors_.join(QLatin1Char('\n'));
    return false;
  }
  return true;
}

QList<TelephonyService::Address> TelephonyService::addresses() {
  QList<Address> listed;
  listed.reserve(lines_.size());
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    Address address = addresses_[i].toStrongRef();
    if (!address) {
      address = Address(new TelephonyAddress(lines_[i]));
      connect(address.data(), &TelephonyAddress::stopped, this, &TelephonyService::lineStopped);
      addresses_[i] = address;
    }
    listed.append(address);
  }
  return listed;
}

int TelephonyService::registerCallNotifications(TelephonyAddress* address, QString* error) {
  Address held;
  for (const QWeakPointer<TelephonyAddress>& own : std::as_const(addresses_)) {
    held = own.toStrongRef();
    if (held && held.data() == address) break;
    held.reset();
  }
  if (!held) {
    if (error) *error = QStringLiteral("Not an address of this telephony object");
    return 0;
  }
  if (!held->start(error)) return 0;
  const int token = nextToken_++;
  tokens_.insert(token, held);
  return token;
}

void TelephonyService::unregisterNotifications(int token) {
  // Held until it has stopped: its stack frees the port on its own time.
  if (const Address address = tokens_.take(token)) {
    stoppingAddresses_.append(address);
    address->stop();
  }
}

void TelephonyService::shutdown() {
  for (const Address& address : std::as_const(tokens_)) {
    if (!address->isStarted()) continue;
    ++stopping_;
    stoppingAddresses_.append(address);
    address->stop();
  }
  tokens_.clear();
  if (stopping_ == 0) emit shutdownFinished();
}

void TelephonyService::lineStopped() {
  // Released later: the address is still inside its own signal.
  auto* stopped = qobject_cast<TelephonyAddress*>(sender());
  for (qsizetype i = 0; i < stoppingAddresses_.size(); ++i) {
    if (stoppingAddresses_[i].data() != stopped) continue;
    QMetaObject::invokeMethod(
        this, [held = stoppingAddresses_.takeAt(i)] {}, Qt::QueuedConnection);
    break;
  }
  if (stopping_ > 0 && --stopping_ == 0) emit shutdownFinished();
}

}  // namespace telephony
