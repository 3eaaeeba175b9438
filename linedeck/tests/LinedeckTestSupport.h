#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "linedeck/MessagePresenter.h"
#include "platform/remote/RemoteServer.h"

// Helpers shared by the console's tests.
namespace linedecktest {

// Waits (running the event loop) until the condition holds or 10 s pass.
bool waitUntil(const std::function<bool()>& condition);

// A message box the console showed.
struct ShownMessage {
  QMessageBox::Icon icon;
  QString text;
};

// Answers the console's message boxes at once and keeps what they said.
// Installed for its lifetime.
class RecordingPresenter : public linedeck::MessagePresenter {
 public:
  RecordingPresenter();
  ~RecordingPresenter() override;
  void show(QWidget* parent, QMessageBox::Icon icon, const QString& text) override;

  QList<ShownMessage> messages;
  QStringList texts() const;
};

// The call server as the console sees it, in this process: records the
// requests of each line and answers releases (at once, or when told).
class FakeCallServer : public QObject {
  Q_OBJECT

 public:
  explicit FakeCallServer(const QString& socketPath);

  struct Line {
    qint32 id = 0;
    int port = 0;
    QList<remote::RemoteLineSettings> settings;
    QList<remote::RemoteInitTapi> inits;
    bool releaseRequested = false;
    bool released = false;
  };

  bool answerReleasesAtOnce = true;
  // Every request in order: "create <port>", "settings <port>", "init <port>", "release <port>".
  QStringList requests;

  QList<qint32> lineIds() const { return order_; }
  const Line& line(qint32 id) const { return lines_.find(id).value(); }
  // The line created last for the port.
  const Line* lineOfPort(int port) const;
  int count(const QString& request) const { return int(requests.count(request)); }

  void writeCell(qint32 lineId, int row, int column, const QString& text);
  // Answers every release asked for and not yet answered.
  void answerPendingReleases();
  // Drops every console connection, as a server that went away would.
  void dropConsoles();

  remote::RemoteServer server;

 private:
  QHash<qint32, Line> lines_;
  QList<qint32> order_;
  QHash<qint32, remote::RemoteConnection*> clients_;
};

// The same folders every test uses, under the process's own folders.
QString socketPath();
QString settingsFile();

// Writes the line configuration with one SIP line per name.
void writeLines(const QStringList& names);
// Writes the settings store: rings, rate, volume, voice and the ports
// (address, script), as the wizard would have left them.
void writeStore(int rings, int rate, int volume, int voice,
                const QList<QPair<QString, QString>>& ports);
// Reads a value of the settings store file as a new process would.
QString storedValue(const QString& key);
bool writeFile(const QString& path, const QByteArray& bytes);

// Saves a picture of the widget into the scratch folder; returns its path.
QString screenshot(QWidget* widget, const QString& name);

// Once a modal window of type T is up, runs the action on it. A window that
// never comes, or stays up after the action, is closed after a while so that
// a failing test ends instead of hanging.
template <class T>
void whenModal(std::function<void(T*)> action) {
  auto* poll = new QTimer;
  auto* safety = new QTimer;
  poll->setInterval(5);
  safety->setSingleShot(true);
  QObject::connect(poll, &QTimer::timeout, [poll, safety, action] {
    if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      action(window);
      safety->start(10000);
    }
  });
  QObject::connect(safety, &QTimer::timeout, [safety] {
    safety->deleteLater();
    if (QWidget* window = QApplication::activeModalWidget()) {
      ADD_FAILURE() << "modal window left open: " << window->objectName().toStdString();
      window->close();
    }
  });
  poll->start();
}

template <class T>
T* child(QWidget* root, const char* name) {
  T* found = root->findChild<T*>(QString::fromLatin1(name));
  if (!found) ADD_FAILURE() << "no child named " << name;
  return found;
}

}  // namespace linedecktest
