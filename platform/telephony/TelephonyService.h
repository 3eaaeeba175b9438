#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

namespace telephony {

class TelephonyAddress;

// The telephony layer's entry point: it reads the configured SIP lines of
// an application folder and offers them as addresses. Listing binds
// nothing; registering for call notifications starts a line (it listens,
// and registers at its PBX when it has one). Several of these objects may
// exist in one process; each starts only the addresses it was asked to.
class TelephonyService : public QObject {
  Q_OBJECT

 public:
  explicit TelephonyService(QObject* parent = nullptr);
  ~TelephonyService() override;

  // Reads "Lines.ini" of the application folder (created with the default
  // line when missing). Lines with bad settings are left out and described
  // in configurationErrors(). False when no line could be read at all.
  bool initialize(const QString& appFolder, QString* error = nullptr);
  QStringList configurationErrors() const { return configurationErrors_; }

  // Every configured line, in file order.
  QList<TelephonyAddress*> addresses() const { return addresses_; }

  // Starts the address's line; from then on its calls are offered through
  // the address's and the calls' signals. Returns a token (never 0), or 0
  // and *error when the line cannot start.
  int registerCallNotifications(TelephonyAddress* address, QString* error = nullptr);
  // Stops the line of that token (see TelephonyAddress::stop).
  void unregisterNotifications(int token);

  // Stops every started line; shutdownFinished() follows once all have
  // freed their ports (at once when none was started).
  void shutdown();

 signals:
  void shutdownFinished();

 private:
  void lineStopped();

  QList<TelephonyAddress*> addresses_;
  QHash<int, TelephonyAddress*> tokens_;
  QStringList configurationErrors_;
  int nextToken_ = 1;
  int stopping_ = 0;
};

}  // namespace telephony
