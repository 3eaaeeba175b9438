#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <memory>

#include "LineConfig.h"

namespace telephony {

class TelephonyAddress;

// The telephony layer's entry point: it reads the configured SIP lines of
// an application folder and offers them as addresses. Listing binds
// nothing; registering for call notifications starts a line (it listens,
// and registers at its PBX when it has one). Several of these objects may
// exist in one process; each starts only the addresses it was asked to.
//
// Addresses are shared by every telephony object of the process that read
// the same lines: an address lives while a listing, a caller or a
// registration holds it, so a server whose every line lists every line
// keeps one address object per line, not one per line per listing.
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

  using Address = QSharedPointer<TelephonyAddress>;

  // How long after SIP work the process gives memory the SIP stack freed
  // back to the system (the stack keeps a refused INVITE's transaction for
  // 32 s); a measurement of the process's memory waits this long.
  static constexpr int kMemoryReturnDelayMs = 35000;

  // Every configured line, in file order: the addresses still held from an
  // earlier listing, new ones for the others.
  QList<Address> addresses();
  // The configured line of that name (held or new), or null when no line
  // has it. A call server's line object wants only its own line: this
  // builds one address object, not one for every line not yet started.
  Address address(const QString& name);

  // Starts the address's line (one of this object's addresses); from then
  // on its calls are offered through the address's and the calls' signals,
  // and this object holds the address until unregistered. Returns a token
  // (never 0), or 0 and *error when the line cannot start.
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
  void stopRegistered();

  // One per reading of the file, shared by every object that read it.
  struct AddressTable {
    QList<QWeakPointer<TelephonyAddress>> entries;  // parallel to lines_
    QHash<QString, qsizetype> indexByName;          // line names are unique in a reading
  };
  static std::shared_ptr<AddressTable> sharedTable(const QList<LineSettings>& lines);
  Address addressAt(qsizetype index);

  QList<LineSettings> lines_;  // shared with the other objects that read the same file
  std::shared_ptr<AddressTable> addresses_;
  // A call server's line object starts one address: a plain list of the
  // few tokens is far smaller than a hash table per line.
  QList<std::pair<int, Address>> tokens_;
  QList<Address> stoppingAddresses_;  // unregistered, until they report stopped
  QStringList configurationErrors_;
  int nextToken_ = 1;
  int stopping_ = 0;
};

}  // namespace telephony
