#include "CallServer.h"

#include "clsTapi.h"
#include "lineconf/clsLog.h"

CallServer::CallServer(QObject* parent) : QObject(parent) {
  connect(
      &server_, &remote::RemoteServer::lineCreated, this,
      [this](remote::RemoteConnection* client, qint32 lineId, int) { createLine(client, lineId); });
  connect(&server_, &remote::RemoteServer::settingsReceived, this,
          [this](remote::RemoteConnection* client, qint32 lineId,
                 const remote::RemoteLineSettings& values) {
            if (clsTapi* line = lines_.value({client, lineId})) line->setSettings(values);
          });
  connect(&server_, &remote::RemoteServer::initTapiRequested, this,
          [this](remote::RemoteConnection* client, qint32 lineId,
                 const remote::RemoteInitTapi& arguments) {
            if (clsTapi* line = lines_.value({client, lineId}))
              line->InitTAPI(arguments.addressName, arguments.rowNumber, arguments.appFolder,
                             arguments.scriptPath);
          });
  connect(&server_, &remote::RemoteServer::releaseRequested, this,
          [this](remote::RemoteConnection* client, qint32 lineId) {
            releaseLine(client, lineId, true);
          });
  connect(&server_, &remote::RemoteServer::clientLeft, this,
          [this](remote::RemoteConnection* client) {
            for (const LineKey& key : lines_.keys())
              if (key.client == client) releaseLine(client, key.lineId, false);
          });
  connect(&server_, &remote::RemoteServer::lastClientLeft, this, &CallServer::stopEverything);
}

CallServer::~CallServer() = default;

bool CallServer::listen(const QString& socketPath) { return server_.listen(socketPath); }

void CallServer::createLine(remote::RemoteConnection* client, qint32 lineId) {
  QPointer<remote::RemoteConnection> console(client);
  auto* line = new clsTapi(
      [console, lineId](int row, int column, const QString& text) {
        if (console && console->hasLine(lineId)) console->writeCell(lineId, row, column, text);
      },
      this);
  lines_.insert({client, lineId}, line);
}

void CallServer::releaseLine(remote::RemoteConnection* client, qint32 lineId, bool answer) {
  clsTapi* line = lines_.take({client, lineId});
  QPointer<remote::RemoteConnection> console(client);
  if (!line) {
    if (answer && console) console->answerRelease(lineId);
    return;
  }
  ++stopping_;
  line->release([this, line, console, lineId, answer] {
    if (answer && console) console->answerRelease(lineId);
    line->deleteLater();
    lineStopped();
  });
}

void CallServer::stopEverything() {
  exiting_ = true;
  for (const LineKey& key : lines_.keys()) releaseLine(key.client, key.lineId, false);
  if (stopping_ == 0) emit finished();
}

void CallServer::lineStopped() {
  --stopping_;
  if (exiting_ && stopping_ == 0 && lines_.isEmpty()) emit finished();
}
