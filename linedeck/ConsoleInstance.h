#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace linedeck {

// One console per user. The running console listens on a local socket of its
// own beside the call server's; a console started while it runs hands it its
// command line there and ends without touching the settings or the server.
//
// On the socket a start sends its command line as a quint32 byte count (big
// endian) and that many bytes of UTF-8; the running console answers with one
// byte once it has taken it.
class ConsoleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Claim {
    First,       // no console ran: this one is the running console now
    HandedOver,  // a running console took the command line
    Failed,      // neither: errorString() says why
  };

  static const QString kSocketName;
  // How long a start waits for the running console to take its command line,
  // and for a console that is itself starting to begin listening.
  static constexpr int kAnswerTimeoutMs = 10000;
  // Far more than any path: a longer message is not a command line.
  static constexpr quint32 kMaxCommandLineBytes = 64 * 1024;

  // The console's socket in the folder of the call server's socket.
  static QString socketPathBeside(const QString& serverSocketPath);

  explicit ConsoleInstance(const QString& socketPath, QObject* parent = nullptr);
  ~ConsoleInstance() override;

  // Hands the command line to the running console, or becomes the running
  // console and listens for later starts.
  Claim claim(const QString& commandLine);
  QString errorString() const { return error_; }
  QString socketPath() const { return socketPath_; }
  bool isListening() const;

 signals:
  // A later start's command line (empty when it was given none).
  void commandLineReceived(const QString& commandLine);

 private:
  enum class HandOver { Taken, NobodyListens, NoAnswer };

  HandOver handOver(const QString& commandLine);
  bool takeLock();
  bool listen();
  void acceptStarts();
  void readStart(QLocalSocket* socket);

  QString socketPath_;
  QString error_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace linedeck
