#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <vector>

namespace flowcore {

class OdbcConnection;

// The open ODBC connections one thread keeps between its queries, by
// connection string, as the database access layers of other systems pool
// theirs. Connecting costs a database server a process or a thread and a
// login (25 ms for PostgreSQL on an idle machine, hundreds under load),
// far more than a short query; a thread that serves one data source runs
// every query of that source on the same open connection.
class OdbcConnectionCache {
 public:
  // A connection idle longer than this is closed rather than used again:
  // servers and firewalls drop idle connections after a while.
  static constexpr qint64 kMaxIdleMs = 60000;
  // Connections one thread keeps at most; the longest idle goes first.
  static constexpr std::size_t kMaxKept = 4;

  OdbcConnectionCache();
  ~OdbcConnectionCache();
  OdbcConnectionCache(const OdbcConnectionCache&) = delete;
  OdbcConnectionCache& operator=(const OdbcConnectionCache&) = delete;

  // The calling thread's cache; its connections close when the thread ends.
  static OdbcConnectionCache& forThisThread();

  // A kept connection for the string, or null when there is none fit to use.
  std::unique_ptr<OdbcConnection> take(const QString& connectionString);
  // Keeps a connection that is still sound for the next query.
  void keep(const QString& connectionString, std::unique_ptr<OdbcConnection> connection);

 private:
  struct Kept {
    QString connectionString;
    std::unique_ptr<OdbcConnection> connection;
    QElapsedTimer idle;
  };
  void dropStale();

  std::vector<Kept> kept_;
};

}  // namespace flowcore
