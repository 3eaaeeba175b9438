/*
 * Owns the telephony service and the line's one audio address, registers that address for call
 * notifications, logs its registration changes and shuts the service down on release, writing
 * states to the line's row. open must succeed before registration or createCall can use an
 * address; the ring count decides when an offered call is answered.
 */
#include "LineAddress.h"

#include "LineStatusRow.h"
#include "callrunner/kernel/StepError.h"
#include "lineconf/clsLog.h"
#include "platform/telephony/LineConfig.h"
#include "platform/telephony/TelephonyAddress.h"
#include "platform/telephony/TelephonyService.h"

LineAddress::LineAddress(lineconf::clsLog& log, LineStatusRow& row, QObject* parent)
    : QObject(parent), log_(log), row_(row) {}

void LineAddress::log(const QString& text) { log_.setLog(text); }

bool LineAddress::open(const QString& sAddress, const QString& appFolder) {
  addressName_ = sAddress;
  // A child of this object, so Qt deletes it along with the line.
  tapi_ = new telephony::TelephonyService(this);
  QString error;
  if (!tapi_->initialize(appFolder, &error)) {
    // A failed start is logged and shown in the line's row; nothing else.
    log(QStringLiteral("<<Error>> Init Tapi :: Error :: %1 : %2")
            .arg(StepError::kObjectNotCreated)
            .arg(error));
    row_.writeIdentity(sAddress);
    row_.writeStatus(QStringLiteral("Error In Initializing TAPI Lines .... "));
    return false;
  }
  log(QStringLiteral("Tapi Initialised"));
  // Only this line's own address is built, so that starting N lines builds
  // N address objects, not N for every line.
  const auto candidate = tapi_->address(sAddress);
  // The address is kept only if it carries audio and its name is not reserved; otherwise address_
  // stays null and open fails below.
  if (candidate && candidate->supportsMediaType(telephony::TelephonyAddress::kMediaTypeAudio) &&
      !telephony::LineConfig::isReservedName(candidate->name()))
    address_ = candidate;
  if (!address_) {
    lineconf::clsLog::instance().setLog(QStringLiteral("Invalid Address ::") + sAddress);
    row_.writeIdentity(sAddress);
    row_.writeStatus(QStringLiteral("Device not found"));
    return false;
  }
  log(QStringLiteral("Address :: ") + address_->name());
  row_.writeIdentity(address_->name());
  connect(address_.data(), &telephony::TelephonyAddress::registrationChanged, this,
          &LineAddress::onRegistrationChanged);
  return true;
}

void LineAddress::RegisterNotification1() {
  log(QStringLiteral("Event Filter :: 98367"));
  // Registering again first drops the earlier token, so the address never holds two.
  if (token_ != 0) UnRegisterCallNotifications1();
  QString error;
  const int token = tapi_->registerCallNotifications(address_.data(), &error);
  // A zero token means the registration failed; token_ stays zero and the row shows the error.
  if (token == 0) {
    log(QStringLiteral("<<Error>> Register Tapi :: Error :: %1 : %2")
            .arg(StepError::kInvalidArgument)
            .arg(error));
    row_.writeStatus(QStringLiteral("Error In Initializing Device .... "));
    return;
  }
  token_ = token;
  log(QStringLiteral("Registration Token :: ") + QString::number(token_));
  row_.writeStatus(QStringLiteral("Waiting for call ...."));
}

void LineAddress::UnRegisterCallNotifications1() {
  log(QStringLiteral("Unregister Tapi"));
  // Without a token there is nothing to unregister, and the row shows the device as not set up.
  if (token_ != 0) {
    tapi_->unregisterNotifications(token_);
    token_ = 0;
    row_.writeStatus(QStringLiteral("Idle ...."));
  } else {
    row_.writeStatus(QStringLiteral("Error In Initializing Device ...."));
  }
}

// The operator reads the hourly log: a line registered at a PBX reports
// there whether it is reachable (never with its credentials).
void LineAddress::onRegistrationChanged(bool registered, int sipCode, const QString& reason) {
  // The SIP code and reason side by side, e.g. 403 and Forbidden give "403 Forbidden".
  const QString outcome = QStringLiteral("%1 %2").arg(sipCode).arg(reason);
  // Not registered with a 2xx code is an ordinary unregistration; any other code is logged as an
  // error.
  if (registered)
    log(QStringLiteral("Registration :: %1 :: Registered : ").arg(addressName_) + outcome);
  else if (sipCode >= 200 && sipCode < 300)
    log(QStringLiteral("Registration :: %1 :: Unregistered : ").arg(addressName_) + outcome);
  else
    log(QStringLiteral("<<Error>> Registration :: %1 :: Failed : ").arg(addressName_) + outcome);
}

void LineAddress::release(std::function<void()> done) {
  // The token is dropped without an unregister call; a line with no service runs done at once.
  token_ = 0;
  if (!tapi_) {
    if (done) done();
    return;
  }
  // done runs on the service's shutdownFinished signal, not when shutdown() returns.
  connect(tapi_, &telephony::TelephonyService::shutdownFinished, this, [done = std::move(done)] {
    if (done) done();
  });
  tapi_->shutdown();
}

telephony::TelephonyCall* LineAddress::createCall(const QString& number, QString* error) {
  // Without an address, as after a failed open, the result is null.
  return address_ ? address_->createCall(number, error) : nullptr;
}

void LineAddress::logOffering() {
  log(QStringLiteral("Tapi Event :: State : Offering"));
  ringsLogged_ = 0;
}

void LineAddress::logRing() {
  log(QStringLiteral("Tapi Event :: Address "));
  log(QStringLiteral("Ring Count :: ") + QString::number(ringsLogged_));
  ++ringsLogged_;
}

bool LineAddress::countRing() {
  ++ringsCounted_;
  // True only on the ring equal to settings_.Rings, e.g. with Rings 3 the third call returns true
  // and later rings return false until resetRingCount.
  return settings_.Rings == ringsCounted_;
}
