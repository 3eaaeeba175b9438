#include "DatabaseServer.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

#include "PortWindows.h"

namespace testenv {
namespace {

// A server's port is one of this process's own (PortWindows), so no
// parallel test is handed it; a port some other program holds by the time
// the server binds it makes the server start again on another.
constexpr int kPortAttempts = 20;
// Generous: tests start many servers at once on a loaded machine.
constexpr int kToolMs = 180000;
constexpr int kReadyMs = 120000;
constexpr int kClientMs = 60000;
constexpr int kStopMs = 15000;
constexpr int kLogTailLines = 40;

const QString kMariaDbShare = QStringLiteral("/usr/share/mysql");

QString randomPassword() {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString password;
  for (int i = 0; i < 24; ++i)
    password += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(62)]);
  return password;
}

// The newest PostgreSQL installed under Debian's versioned folders.
QString postgresBinFolder() {
  const QDir root(QStringLiteral("/usr/lib/postgresql"));
  QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  std::sort(versions.begin(), versions.end(),
            [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
  for (const QString& version : versions)
    if (QFile::exists(root.filePath(version + "/bin/postgres")))
      return root.filePath(version + "/bin");
  return QStringLiteral("/usr/lib/postgresql/15/bin");
}

QString tailOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("(no log at %1)").arg(path);
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  return lines.mid(std::max<qsizetype>(0, lines.size() - kLogTailLines)).join(u'\n');
}

QByteArray fileFrom(const QString& path, qint64 offset) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) return {};
  return file.readAll();
}

qint64 parentOf(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  // "pid (name) state ppid ...": the name may hold blanks, so count after ')'.
  const QByteArray text = stat.readAll();
  return text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

}  // namespace

DatabaseServer::DatabaseServer(Kind kind)
    : kind_(kind),
      folder_(QDir::tempPath() + QStringLiteral("/ivrdb-XXXXXX")),
      adminPassword_(randomPassword()),
      userPassword_(randomPassword()) {
  started_ = start();
}

DatabaseServer::~DatabaseServer() { stop(); }

QString DatabaseServer::driverName() const {
  return kind_ == Kind::PostgreSql ? QStringLiteral("PostgreSQL Unicode")
                                   : QStringLiteral("MariaDB Unicode");
}

QString DatabaseServer::odbcConnectionString() const {
  return QStringLiteral("DRIVER={%1};SERVER=127.0.0.1;PORT=%2;DATABASE=ivr;UID=ivr;PWD=%3")
      .arg(driverName())
      .arg(port_)
      .arg(userPassword_);
}

bool DatabaseServer::execute(const QString& sql, QString* error) const {
  QByteArray output;
  return runClient(sql, QStringLiteral("ivr"), &output, error);
}

QString DatabaseServer::queryValue(const QString& sql) const {
  QByteArray output;
  if (!runClient(sql, QStringLiteral("ivr"), &output, nullptr)) return {};
  // psql ends fields and rows with NUL (-z -0); the MariaDB client's raw
  // batch output with tab and newline.
  const QByteArray ends = kind_ == Kind::PostgreSql ? QByteArray(1, '\0') : QByteArray("\t\n");
  qsizetype end = 0;
  while (end < output.size() && !ends.contains(output[end])) ++end;
  const QByteArray first = output.left(end);
  return QString::fromUtf8(first);
}

void DatabaseServer::freeze() {
  if (!started_ || frozen_) return;
  signalAll(SIGSTOP);
  frozen_ = true;
}

void DatabaseServer::thaw() {
  if (!frozen_) return;
  signalAll(SIGCONT);
  frozen_ = false;
}

// --- start ------------------------------------------------------------------

bool DatabaseServer::start() {
  return makeFolders() && createData() && launchOnFreePort() && createDatabaseAndUser();
}

bool DatabaseServer::runsAsServiceUser() const { return serviceUid_ >= 0; }

bool DatabaseServer::makeFolders() {
  if (!folder_.isValid()) return fail(QStringLiteral("cannot create a temporary folder"));
  // PostgreSQL refuses to run as root: as root, its files and processes
  // belong to the system's postgres user (the system's own server is not
  // touched). MariaDB runs as root when told to (--user=root).
  if (kind_ == Kind::PostgreSql && ::geteuid() == 0) {
    const passwd* user = ::getpwnam("postgres");
    if (!user) return fail(QStringLiteral("running as root and there is no user postgres"));
    serviceUid_ = int(user->pw_uid);
    serviceGid_ = int(user->pw_gid);
  }
  if (!QDir(folder_.path()).mkdir(QStringLiteral("sock")))
    return fail(QStringLiteral("cannot create the socket folder"));
  // MariaDB's temporary tables go to a folder of this server's own: in the
  // shared /tmp, servers bootstrapping at the same time take each other's.
  if (kind_ == Kind::MariaDb && !QDir(folder_.path()).mkdir(QStringLiteral("tmp")))
    return fail(QStringLiteral("cannot create the temporary folder"));
  QFile::setPermissions(socketFolder(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (runsAsServiceUser()) {
    for (const QString& path : {folder_.path(), socketFolder()})
      if (::chown(QFile::encodeName(path).constData(), uid_t(serviceUid_), gid_t(serviceGid_)) != 0)
        return fail(QStringLiteral("cannot give %1 to the user postgres").arg(path));
  }
  return true;
}

bool DatabaseServer::createData() {
  const QString data = folder_.filePath(QStringLiteral("data"));
  if (kind_ == Kind::PostgreSql) {
    if (!writePrivateFile(QStringLiteral("admin.pw"), adminPassword_.toUtf8() + "\n"))
      return fail(QStringLiteral("cannot write the administrator's password file"));
    const bool made = runTool(postgresBinFolder() + QStringLiteral("/initdb"),
                              {"-D", data, "-U", "postgres", "--auth=scram-sha-256",
                               "--pwfile=" + folder_.filePath(QStringLiteral("admin.pw")), "-E",
                               "UTF8", "--locale=C.UTF-8", "--no-sync", "--no-instructions"},
                              {}, QStringLiteral("init.log"));
    QFile::remove(folder_.filePath(QStringLiteral("admin.pw")));
    return made;
  }
  // What mariadb-install-db does, without the help tables, the sys schema
  // and the test database, which cost most of its time: the system tables,
  // and root@localhost only (reachable through the private socket; its
  // password is set once the server runs).
  QByteArray sql =
      "create database if not exists mysql;\nuse mysql;\nSET @auth_root_socket=NULL;\n";
  for (const char* name : {"mysql_system_tables.sql", "mysql_system_tables_data.sql"}) {
    QFile part(kMariaDbShare + u'/' + QLatin1String(name));
    if (!part.open(QIODevice::ReadOnly))
      return fail(QStringLiteral("cannot read %1").arg(part.fileName()));
    sql += part.readAll() + "\n";
  }
  sql +=
      "DELETE FROM mysql.global_priv WHERE User = 'root' AND Host <> 'localhost';\n"
      "DELETE FROM mysql.proxies_priv WHERE Host <> 'localhost';\n"
      "CREATE DATABASE ivr;\n";
  if (!QDir().mkdir(data)) return fail(QStringLiteral("cannot create %1").arg(data));
  if (!writePrivateFile(QStringLiteral("bootstrap.sql"), sql))
    return fail(QStringLiteral("cannot write the bootstrap statements"));
  QStringList arguments = {"--no-defaults",          "--bootstrap",
                           "--silent-startup",       "--datadir=" + data,
                           "--log-warnings=0",       "--enforce-storage-engine=",
                           "--max_allowed_packet=8M"};
  arguments += sharedMariaDbOptions();
  return runTool(QStringLiteral("/usr/sbin/mariadbd"), arguments,
                 folder_.filePath(QStringLiteral("bootstrap.sql")), QStringLiteral("init.log"));
}

// Options the bootstrap and the server must agree on, and the ones that make
// a throw-away server start fast: small files and buffers, no syncing.
QStringList DatabaseServer::sharedMariaDbOptions() const {
  QStringList options = {"--innodb-buffer-pool-size=8M",
                         "--innodb-log-file-size=4M",
                         "--innodb-data-file-path=ibdata1:4M:autoextend",
                         "--innodb-temp-data-file-path=ibtmp1:4M:autoextend",
                         "--innodb-use-native-aio=0",
                         "--innodb-flush-log-at-trx-commit=0",
                         "--innodb-doublewrite=0",
                         "--innodb-flush-method=nosync",
                         "--innodb-buffer-pool-load-at-startup=0",
                         "--innodb-buffer-pool-dump-at-shutdown=0",
                         "--character-set-server=utf8mb4",
                         "--collation-server=utf8mb4_general_ci",
                         "--tmpdir=" + folder_.filePath(QStringLiteral("tmp"))};
  if (::geteuid() == 0) options << QStringLiteral("--user=root");
  return options;
}

bool DatabaseServer::launchOnFreePort() {
  for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
    port_ = PortWindows::instance().take(1);
    switch (launch()) {
      case Launch::Ready:
        return true;
      case Launch::PortTaken:
        continue;
      case Launch::Failed:
        return false;
    }
  }
  return fail(QStringLiteral("every port tried was taken"), QStringLiteral("server.log"));
}

DatabaseServer::Launch DatabaseServer::launch() {
  const QString log = logPath();
  const qint64 logStart = QFileInfo(log).size();
  prepareChild(server_);
  server_.setProcessChannelMode(QProcess::MergedChannels);
  server_.setStandardInputFile(QProcess::nullDevice());
  server_.setStandardOutputFile(log, QIODevice::Append);
  const QString program = kind_ == Kind::PostgreSql ? postgresBinFolder() + "/postgres"
                                                    : QStringLiteral("/usr/sbin/mariadbd");
  server_.start(program, serverArguments());
  if (!server_.waitForStarted(kToolMs)) {
    fail(QStringLiteral("cannot run %1: %2").arg(program, server_.errorString()));
    return Launch::Failed;
  }
  const QByteArray ready = kind_ == Kind::PostgreSql
                               ? QByteArrayLiteral("database system is ready to accept connections")
                               : QByteArrayLiteral("ready for connections");
  QElapsedTimer waited;
  waited.start();
  // The wait for the process doubles as the pause between looks at the log.
  while (!server_.waitForFinished(5)) {
    if (fileFrom(log, logStart).contains(ready)) return Launch::Ready;
    if (waited.elapsed() > kReadyMs) {
      fail(QStringLiteral("the server did not become ready within %1 s").arg(kReadyMs / 1000),
           QStringLiteral("server.log"));
      stop();
      return Launch::Failed;
    }
  }
  if (fileFrom(log, logStart).contains("Address already in use")) return Launch::PortTaken;
  fail(QStringLiteral("the server ended at start (exit status %1)").arg(server_.exitCode()),
       QStringLiteral("server.log"));
  return Launch::Failed;
}

QStringList DatabaseServer::serverArguments() const {
  const QString port = QString::number(port_);
  if (kind_ == Kind::PostgreSql)
    return {"-D", folder_.filePath(QStringLiteral("data")),
            "-c", "listen_addresses=127.0.0.1",
            "-c", "port=" + port,
            "-c", "unix_socket_directories=" + socketFolder(),
            "-c", "fsync=off",
            "-c", "synchronous_commit=off",
            "-c", "full_page_writes=off",
            "-c", "shared_buffers=16MB",
            "-c", "autovacuum=off",
            "-c", "jit=off"};
  QStringList arguments = {"--no-defaults",
                           "--datadir=" + folder_.filePath(QStringLiteral("data")),
                           "--socket=" + socketFolder() + "/mysqld.sock",
                           "--pid-file=" + folder_.filePath(QStringLiteral("mysqld.pid")),
                           "--bind-address=127.0.0.1",
                           "--port=" + port,
                           "--skip-name-resolve",
                           "--skip-log-bin"};
  return arguments + sharedMariaDbOptions();
}

bool DatabaseServer::createDatabaseAndUser() {
  QString error;
  if (kind_ == Kind::PostgreSql) {
    // Tables the tests create as the administrator are the ivr user's to use.
    const QString sql =
        QStringLiteral(
            "CREATE ROLE ivr LOGIN PASSWORD '%1';\n"
            "CREATE DATABASE ivr OWNER ivr;\n"
            "\\connect ivr\n"
            "ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON TABLES TO ivr;\n"
            "ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON SEQUENCES TO "
            "ivr;\n")
            .arg(userPassword_);
    QByteArray output;
    if (!runClient(sql, QStringLiteral("postgres"), &output, &error))
      return fail(QStringLiteral("cannot create database and user ivr: %1").arg(error),
                  QStringLiteral("server.log"));
    return true;
  }
  // root@localhost has no password until this runs; the option file the
  // client reads gets the password once it is set.
  if (!writePrivateFile(QStringLiteral("client.cnf"),
                        QStringLiteral("[client]\nuser=root\nsocket=%1/mysqld.sock\n"
                                       "default-character-set=utf8mb4\n")
                            .arg(socketFolder())
                            .toUtf8()))
    return fail(QStringLiteral("cannot write the client's option file"));
  const QString sql = QStringLiteral(
                          "CREATE USER 'ivr'@'127.0.0.1' IDENTIFIED BY '%1';\n"
                          "GRANT ALL ON ivr.* TO 'ivr'@'127.0.0.1';\n"
                          "ALTER USER 'root'@'localhost' IDENTIFIED BY '%2';\n")
                          .arg(userPassword_, adminPassword_);
  QByteArray output;
  if (!runClient(sql, QStringLiteral("ivr"), &output, &error))
    return fail(QStringLiteral("cannot create user ivr: %1").arg(error),
                QStringLiteral("server.log"));
  if (!writePrivateFile(QStringLiteral("client.cnf"),
                        QStringLiteral("[client]\nuser=root\npassword=%1\n"
                                       "socket=%2/mysqld.sock\ndefault-character-set=utf8mb4\n")
                            .arg(adminPassword_, socketFolder())
                            .toUtf8()))
    return fail(QStringLiteral("cannot write the client's option file"));
  return true;
}

// --- processes --------------------------------------------------------------

// The child drops to the service user (when there is one) before it runs the
// program, and dies with the thread that started it: a test that crashes or
// is killed by its time-out leaves no server behind. The death signal is set
// after the change of user, which would clear it.
void DatabaseServer::prepareChild(QProcess& process) const {
  const int uid = serviceUid_;
  const int gid = serviceGid_;
  process.setChildProcessModifier([uid, gid] {
    if (gid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(gid)) != 0)) ::_exit(126);
    if (uid >= 0 && ::setuid(uid_t(uid)) != 0) ::_exit(126);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  });
}

bool DatabaseServer::runTool(const QString& program, const QStringList& arguments,
                             const QString& inputFile, const QString& logName) {
  QProcess tool;
  prepareChild(tool);
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.setStandardInputFile(inputFile.isEmpty() ? QProcess::nullDevice() : inputFile);
  tool.setStandardOutputFile(folder_.filePath(logName));
  tool.start(program, arguments);
  if (!tool.waitForStarted(kToolMs))
    return fail(QStringLiteral("cannot run %1: %2").arg(program, tool.errorString()));
  if (!tool.waitForFinished(kToolMs)) {
    tool.kill();
    tool.waitForFinished();
    return fail(QStringLiteral("%1 did not finish").arg(program), logName);
  }
  if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
    return fail(QStringLiteral("%1 failed (exit status %2)").arg(program).arg(tool.exitCode()),
                logName);
  return true;
}

QString DatabaseServer::clientProgram() const {
  return kind_ == Kind::PostgreSql ? postgresBinFolder() + QStringLiteral("/psql")
                                   : QStringLiteral("mariadb");
}

QStringList DatabaseServer::clientArguments() const {
  if (kind_ == Kind::PostgreSql)
    return {"-X", "-q",           "-A", "-t",
            "-z", "-0",           "-v", "ON_ERROR_STOP=1",
            "-h", socketFolder(), "-p", QString::number(port_),
            "-U", "postgres"};
  // --defaults-file must come first; the client then reads no other file.
  return {"--defaults-file=" + folder_.filePath(QStringLiteral("client.cnf")), "--batch",
          "--skip-column-names", "--raw"};
}

QProcessEnvironment DatabaseServer::clientEnvironment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (kind_ == Kind::PostgreSql) {
    environment.insert(QStringLiteral("PGPASSWORD"), adminPassword_);
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("30"));
  }
  return environment;
}

bool DatabaseServer::runClient(const QString& sql, const QString& database, QByteArray* output,
                               QString* error) const {
  QProcess client;
  client.setProcessEnvironment(clientEnvironment());
  QStringList arguments = clientArguments();
  if (kind_ == Kind::PostgreSql)
    arguments << "-d" << database;
  else
    arguments << database;
  client.start(clientProgram(), arguments);
  const auto failWith = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!client.waitForStarted(kClientMs))
    return failWith(QStringLiteral("cannot run %1: %2").arg(clientProgram(), client.errorString()));
  client.write(sql.toUtf8());
  client.closeWriteChannel();
  if (!client.waitForFinished(kClientMs)) {
    client.kill();
    client.waitForFinished();
    return failWith(
        QStringLiteral("%1 got no answer within %2 s").arg(clientProgram()).arg(kClientMs / 1000));
  }
  *output = client.readAllStandardOutput();
  if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
    return failWith(QString::fromUtf8(client.readAllStandardError()).trimmed());
  return true;
}

QList<qint64> DatabaseServer::processIds() const {
  QList<qint64> ids;
  const qint64 main = server_.processId();
  if (main <= 0) return ids;
  ids << main;
  // PostgreSQL runs a process per connection and per background task, all
  // children of the first; MariaDB is one process.
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
  for (const QString& entry : entries) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (numeric && pid != main && parentOf(pid) == main) ids << pid;
  }
  return ids;
}

void DatabaseServer::signalAll(int signal) const {
  // The first process first: a stopped PostgreSQL server starts no new
  // process while the others are looked up.
  const qint64 main = server_.processId();
  if (main <= 0) return;
  ::kill(pid_t(main), signal);
  for (qint64 pid : processIds())
    if (pid != main) ::kill(pid_t(pid), signal);
}

void DatabaseServer::stop() {
  if (server_.state() == QProcess::NotRunning) return;
  thaw();
  // The data is thrown away: PostgreSQL's immediate shutdown (its first
  // process waits for the others), and MariaDB killed outright.
  ::kill(pid_t(server_.processId()), kind_ == Kind::PostgreSql ? SIGQUIT : SIGKILL);
  if (!server_.waitForFinished(kStopMs)) {
    server_.kill();
    server_.waitForFinished(kStopMs);
  }
}

// --- files ------------------------------------------------------------------

QString DatabaseServer::logPath() const { return folder_.filePath(QStringLiteral("server.log")); }

QString DatabaseServer::socketFolder() const { return folder_.filePath(QStringLiteral("sock")); }

bool DatabaseServer::writePrivateFile(const QString& name, const QByteArray& content) const {
  QFile file(folder_.filePath(name));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const bool written = file.write(content) == content.size();
  file.close();
  if (runsAsServiceUser())
    return written && ::chown(QFile::encodeName(file.fileName()).constData(), uid_t(serviceUid_),
                              gid_t(serviceGid_)) == 0;
  return written;
}

bool DatabaseServer::fail(const QString& why, const QString& logName) {
  failure_ = why;
  if (!logName.isEmpty())
    failure_ +=
        QStringLiteral("\n--- end of %1 ---\n%2").arg(logName, tailOf(folder_.filePath(logName)));
  return false;
}

}  // namespace testenv
