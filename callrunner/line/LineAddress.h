#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <functional>

#include "callrunner/kernel/LineFiles.h"
#include "platform/remote/RemoteLineSettings.h"

namespace telephony {
class TelephonyAddress;
class TelephonyCall;
class TelephonyService;
}  // namespace telephony
namespace lineconf {
class clsLog;
}
class LineStatusRow;

// The line's side that lasts across calls: the telephony service, the SIP
// address the line answers on, its registration for call notifications, the
// line's settings, the files it works with and the count of an offered
// call's rings that decides when
// the call is answered. Calls come and go; this stays from the line's start
// to its stop.
class LineAddress : public QObject {
  Q_OBJECT

 public:
  LineAddress(lineconf::clsLog& log, LineStatusRow& row, QObject* parent = nullptr);

  void setSettings(const remote::RemoteLineSettings& settings) { settings_ = settings; }
  const remote::RemoteLineSettings& settings() const { return settings_; }
  LineFiles& files() { return files_; }
  const LineFiles& files() const { return files_; }

  // Starts the telephony service and takes the line's own address. A failure
  // is logged and shown in the line's row, and the line stays without an
  // address.
  bool open(const QString& sAddress, const QString& appFolder);
  telephony::TelephonyAddress* address() const { return address_.data(); }

  // Registers the address for call notifications (again, when it was); a
  // failure is logged and shown by itself.
  void RegisterNotification1();
  void UnRegisterCallNotifications1();
  int token() const { return token_; }

  // Frees the line's SIP port; done runs once it is free.
  void release(std::function<void()> done);

  // An outgoing call from the line's address, not yet connected; null with
  // error set when it cannot be made.
  telephony::TelephonyCall* createCall(const QString& number, QString* error);

  // The log lines of an offered call and of its rings, written when they
  // happen.
  void logOffering();
  void logRing();
  // Counts a ring of the call being offered: true on the ring the line's
  // settings answer on.
  bool countRing();
  // A new call is offered, or the call ended: its rings count from zero.
  void resetRingCount() { ringsCounted_ = 0; }

 private:
  void log(const QString& text);
  void onRegistrationChanged(bool registered, int sipCode, const QString& reason);

  lineconf::clsLog& log_;
  LineStatusRow& row_;
  remote::RemoteLineSettings settings_;
  LineFiles files_;
  QString addressName_;
  telephony::TelephonyService* tapi_ = nullptr;
  QSharedPointer<telephony::TelephonyAddress> address_;
  int token_ = 0;
  // The rings logged for the call being offered. The log is written as the
  // rings come, even while a step delays the count that answers the call.
  int ringsLogged_ = 0;
  qint16 ringsCounted_ = 0;
};
