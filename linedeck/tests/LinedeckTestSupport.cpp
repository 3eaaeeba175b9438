/*
 * Provides the helpers the console tests share: a bounded wait on the event loop, a message
 * presenter that records boxes instead of showing them, an in-process fake call server, and
 * writers and readers for the line configuration and settings store files. The fake server learns
 * about lines only through the RemoteServer signals it connects in its constructor. Each request
 * is appended to requests as text, and the line's record in lines_ is updated under its id. order_
 * keeps the creation order of the ids, and clients_ maps each id to its connection so that replies
 * can be sent back later.
 */
#include "LinedeckTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include "tests/support/TestEnvironment.h"

namespace linedecktest {

// qWaitFor keeps processing events while it polls the condition, and returns false if 10000 ms
// pass first.
bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

// The constructor calls install(this) and the destructor calls install(nullptr), so this presenter
// is installed only while the object lives.
RecordingPresenter::RecordingPresenter() { install(this); }
RecordingPresenter::~RecordingPresenter() { install(nullptr); }

// The parent is ignored and nothing is displayed, so show returns at once and the code under test
// carries on as if the box had been dismissed.
void RecordingPresenter::show(QWidget*, QMessageBox::Icon icon, const QString& text) {
  messages.append({icon, text});
}

QStringList RecordingPresenter::texts() const {
  QStringList result;
  for (const ShownMessage& message : messages) result << message.text;
  return result;
}

FakeCallServer::FakeCallServer(const QString& socketPath) {
  using remote::RemoteConnection;
  // A failed listen is recorded as a non-fatal test failure, and construction continues.
  if (!server.listen(socketPath)) ADD_FAILURE() << server.errorString().toStdString();
  connect(&server, &remote::RemoteServer::lineCreated, this,
          [this](RemoteConnection* client, qint32 id, int port) {
            // A reused id overwrites the earlier record, but it is appended to order_ again, so
            // one id can appear twice in order_.
            lines_[id] = Line{id, port, {}, {}, false, false};
            order_ << id;
            clients_[id] = client;
            requests << QStringLiteral("create %1").arg(port);
          });
  connect(&server, &remote::RemoteServer::settingsReceived, this,
          [this](RemoteConnection*, qint32 id, const remote::RemoteLineSettings& values) {
            // operator[] inserts a default Line with port 0 if no create was seen for this id.
            lines_[id].settings << values;
            requests << QStringLiteral("settings %1").arg(lines_[id].port);
          });
  connect(&server, &remote::RemoteServer::initTapiRequested, this,
          [this](RemoteConnection*, qint32 id, const remote::RemoteInitTapi& arguments) {
            lines_[id].inits << arguments;
            requests << QStringLiteral("init %1").arg(lines_[id].port);
          });
  connect(&server, &remote::RemoteServer::releaseRequested, this,
          [this](RemoteConnection* client, qint32 id) {
            lines_[id].releaseRequested = true;
            requests << QStringLiteral("release %1").arg(lines_[id].port);
            // When answerReleasesAtOnce is false, the release stays pending until
            // answerPendingReleases is called.
            if (answerReleasesAtOnce) {
              lines_[id].released = true;
              client->answerRelease(id);
            }
          });
  connect(&server, &remote::RemoteServer::clientLeft, this, [this](RemoteConnection* client) {
    // Entries are set to nullptr rather than erased, so the line records survive and later replies
    // to that client are skipped.
    for (auto it = clients_.begin(); it != clients_.end(); ++it)
      if (it.value() == client) it.value() = nullptr;
  });
}

const FakeCallServer::Line* FakeCallServer::lineOfPort(int port) const {
  // Walking order_ backwards makes the most recent line win: if port 5070 was created as id 3 and
  // then as id 7, id 7 is returned.
  for (auto it = order_.crbegin(); it != order_.crend(); ++it)
    if (lines_[*it].port == port) return &lines_.find(*it).value();
  return nullptr;
}

void FakeCallServer::writeCell(qint32 lineId, int row, int column, const QString& text) {
  // value() yields nullptr for an unknown id or a departed client, so nothing is sent.
  if (remote::RemoteConnection* client = clients_.value(lineId))
    client->writeCell(lineId, row, column, text);
}

void FakeCallServer::answerPendingReleases() {
  for (Line& line : lines_) {
    // Lines with no request, or already answered, are skipped, so each release is answered at most
    // once.
    if (!line.releaseRequested || line.released) continue;
    // The line is marked released even when its client has left.
    line.released = true;
    if (remote::RemoteConnection* client = clients_.value(line.id)) client->answerRelease(line.id);
  }
}

void FakeCallServer::dropConsoles() {
  for (remote::RemoteConnection* client : std::as_const(clients_))
    if (client) client->close();
}

QString socketPath() { return testenv::scratchFolder() + QStringLiteral("/callrunner.socket"); }

QString settingsFile() {
  return testenv::configFolder() + QStringLiteral("/VexaIVRS/VexaIVRS.ini");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  // The parent folder is created first. The result is true only if the file opened and every byte
  // was written.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void writeLines(const QStringList& names) {
  QByteArray text;
  // For names {"A","B"} this writes sections [Line1] with Name=A and SipPort=5070, then [Line2]
  // with Name=B and SipPort=5071.
  for (int i = 0; i < names.size(); ++i)
    text += QStringLiteral("[Line%1]\nName=%2\nSipPort=%3\n\n")
                .arg(i + 1)
                .arg(names[i])
                .arg(5070 + i)
                .toUtf8();
  // ASSERT_TRUE in a void helper returns only from writeLines, not from the calling test.
  ASSERT_TRUE(writeFile(testenv::appFolder() + QStringLiteral("/Lines.ini"), text));
}

void writeStore(int rings, int rate, int volume, int voice,
                const QList<QPair<QString, QString>>& ports) {
  QSettings store(settingsFile(), QSettings::IniFormat);
  // Clearing first drops every key left by an earlier test or call, so the store holds exactly
  // what follows. Port keys are numbered from 1.
  store.clear();
  store.setValue(QStringLiteral("KEY_RINGS"), QString::number(rings));
  store.setValue(QStringLiteral("KEY_RATE"), QString::number(rate));
  store.setValue(QStringLiteral("KEY_VOLUME"), QString::number(volume));
  store.setValue(QStringLiteral("KEY_VOICE"), QString::number(voice));
  store.setValue(QStringLiteral("KEY_PORTCOUNT"), QString::number(ports.size()));
  store.setValue(QStringLiteral("KEY_AUTOSTART"), QStringLiteral("False"));
  for (int i = 0; i < ports.size(); ++i) {
    store.setValue(QStringLiteral("KEY_PORTNAME%1").arg(i + 1), ports[i].first);
    store.setValue(QStringLiteral("KEY_SCRIPT%1").arg(i + 1), ports[i].second);
  }
  // sync flushes to disk, so separately constructed QSettings or clsSettings objects read these
  // values.
  store.sync();
}

QString storedValue(const QString& key) {
  QSettings store(settingsFile(), QSettings::IniFormat);
  // A fresh QSettings object reads the current file each time. A missing key yields an empty
  // string.
  return store.value(key).toString();
}

QString screenshot(QWidget* widget, const QString& name) {
  const QString path = testenv::scratchFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
  widget->grab().save(path, "PNG");
  // Kept outside the test's temporary folders, so they can be looked at.
  const QString keep = QDir::tempPath() + QStringLiteral("/linedeck-screens");
  QDir().mkpath(keep);
  // The old copy is removed first because QFile::copy does not overwrite an existing file.
  QFile::remove(keep + QLatin1Char('/') + name + QStringLiteral(".png"));
  QFile::copy(path, keep + QLatin1Char('/') + name + QStringLiteral(".png"));
  return path;
}

}  // namespace linedecktest
