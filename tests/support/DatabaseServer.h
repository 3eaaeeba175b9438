#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A PostgreSQL or MariaDB server of a test's (or a benchmark's) own: made in
// a new temporary folder, started on 127.0.0.1, stopped and removed with the
// object. It shares nothing with the machine's own servers (no configuration
// file of /etc, no system socket, no system data folder) or with other tests.
namespace testenv {

class DatabaseServer {
 public:
  enum class Kind { PostgreSql, MariaDb };

  // Creates the server's data in a new temporary folder (initdb, or the
  // bootstrap that mariadb-install-db runs), starts it on 127.0.0.1 on a
  // free TCP port (the server binds the port itself; when the port turns
  // out to be taken it picks another and starts again), creates database
  // "ivr" and user "ivr" with a random password, and waits until it answers.
  explicit DatabaseServer(Kind kind);
  // Stops the server (thawing it first if frozen) and removes the folder.
  ~DatabaseServer();

  DatabaseServer(const DatabaseServer&) = delete;
  DatabaseServer& operator=(const DatabaseServer&) = delete;

  bool started() const { return started_; }
  // Why the server could not start, with the tail of its log.
  QString failure() const { return failure_; }
  Kind kind() const { return kind_; }
  quint16 port() const { return port_; }
  // The ODBC driver's name as `odbcinst -q -d` lists it.
  QString driverName() const;
  // An ODBC connection string for database ivr as user ivr.
  QString odbcConnectionString() const;

  // Runs SQL in database ivr as the administrator through the server's own
  // command-line client (the password in an option file or the client's
  // environment, never on a command line); false with the client's message
  // in *error on failure.
  bool execute(const QString& sql, QString* error = nullptr) const;
  // The first field of the first row as text; empty when there is none.
  QString queryValue(const QString& sql) const;

  // SIGSTOP / SIGCONT to every process of the server: connections stay
  // open and nothing answers.
  void freeze();
  void thaw();

 private:
  bool start();
  bool makeFolders();
  bool createData();
  bool launchOnFreePort();
  enum class Launch { Ready, PortTaken, Failed };
  Launch launch();
  bool createDatabaseAndUser();

  QStringList serverArguments() const;
  QStringList sharedMariaDbOptions() const;
  QString logPath() const;
  QString socketFolder() const;
  QString clientProgram() const;
  QStringList clientArguments() const;
  QProcessEnvironment clientEnvironment() const;
  bool runClient(const QString& sql, const QString& database, QByteArray* output,
                 QString* error) const;
  bool runTool(const QString& program, const QStringList& arguments, const QString& inputFile,
               const QString& logName);
  void prepareChild(QProcess& process) const;
  bool runsAsServiceUser() const;
  bool writePrivateFile(const QString& name, const QByteArray& content) const;

  QList<qint64> processIds() const;
  void signalAll(int signal) const;
  void stop();
  bool fail(const QString& why, const QString& logName = QString());

  Kind kind_;
  QTemporaryDir folder_;
  QProcess server_;
  quint16 port_ = 0;
  QString adminPassword_;
  QString userPassword_;
  // The system user the server runs as when the tests run as root
  // (PostgreSQL refuses to run as root); -1 when it runs as the caller.
  int serviceUid_ = -1;
  int serviceGid_ = -1;
  bool started_ = false;
  bool frozen_ = false;
  QString failure_;
};

}  // namespace testenv
