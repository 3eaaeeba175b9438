/*
 * Connects the remote server's signals to the handling of line objects, each keyed by the console
 * connection and that console's line id. A line is created on request and started only if no other
 * line object holds its telephone line. It is released either at the console's request, with an
 * answer, or when its console leaves, without one. Release is asynchronous: stopping_ rises before
 * release() and falls in its callback, which also frees the held name, so a telephone line stays
 * taken until its old object has stopped. After the last console leaves, finished() follows once
 * every stopping line has reported back.
 */
#include "CallServer.h"

#include "clsTapi.h"
#include "lineconf/clsLog.h"

namespace {

// The status row's columns, as the line object writes them.
constexpr int kRowNumberColumn = 0;
constexpr int kAddressColumn = 1;
constexpr int kStatusColumn = 2;

}  // namespace

CallServer::CallServer(QObject* parent) : QObject(parent) {
  connect(
      &server_, &remote::RemoteServer::lineCreated, this,
      [this](remote::RemoteConnection* client, qint32 lineId, int) { createLine(client, lineId); });
  connect(&server_, &remote::RemoteServer::settingsReceived, this,
          [this](remote::RemoteConnection* client, qint32 lineId,
                 const remote::RemoteLineSettings& values) {
            // Settings for an unknown or already released line are dropped.
            if (clsTapi* line = lines_.value({client, lineId})) line->setSettings(values);
          });
  connect(&server_, &remote::RemoteServer::initTapiRequested, this,
          [this](remote::RemoteConnection* client, qint32 lineId,
                 const remote::RemoteInitTapi& arguments) { initLine(client, lineId, arguments); });
  connect(&server_, &remote::RemoteServer::releaseRequested, this,
          [this](remote::RemoteConnection* client, qint32 lineId) {
            releaseLine(client, lineId, true);
          });
  connect(&server_, &remote::RemoteServer::clientLeft, this,
          [this](remote::RemoteConnection* client) {
            // keys() is a copy, so releaseLine() can take entries out of lines_ during the loop.
            for (const LineKey& key : lines_.keys())
              if (key.client == client) releaseLine(client, key.lineId, false);
          });
  connect(&server_, &remote::RemoteServer::lastClientLeft, this, &CallServer::stopEverything);
}

CallServer::~CallServer() = default;

bool CallServer::listen(const QString& socketPath) { return server_.listen(socketPath); }

void CallServer::createLine(remote::RemoteConnection* client, qint32 lineId) {
  // The guarded pointer turns null if the console disconnects, and from then on the line's status
  // writes are dropped; writes for a line id the console no longer has are dropped too.
  QPointer<remote::RemoteConnection> console(client);
  auto* line = new clsTapi(
      [console, lineId](int row, int column, const QString& text) {
        if (console && console->hasLine(lineId)) console->writeCell(lineId, row, column, text);
      },
      this);
  lines_.insert({client, lineId}, line);
}

void CallServer::initLine(remote::RemoteConnection* client, qint32 lineId,
                          const remote::RemoteInitTapi& arguments) {
  clsTapi* line = lines_.value({client, lineId});
  if (!line) return;
  // A repeated start request for the same object is ignored, so one object never holds two names.
  if (heldAddresses_.contains(line)) return;  // started once already
  if (isHeld(arguments.addressName)) {
    refuseSecondLine(client, lineId, arguments);
    return;
  }
  heldAddresses_.insert(line, arguments.addressName);
  heldNames_.insert(arguments.addressName);
  line->InitTAPI(arguments.addressName, arguments.rowNumber, arguments.appFolder,
                 arguments.scriptPath);
}

bool CallServer::isHeld(const QString& addressName) const {
  return heldNames_.contains(addressName);
}

// A second line object on one telephone line would hear that line's calls
// too, and both would run a script and write a call-log row for one call.
// The refused object goes at once; the console's later release of it is
// answered as for any line that has stopped.
void CallServer::refuseSecondLine(remote::RemoteConnection* client, qint32 lineId,
                                  const remote::RemoteInitTapi& arguments) {
  const QString reason =
      QStringLiteral("%1 already runs on another line of the call server").arg(arguments.addressName);
  lineconf::clsLog::instance().setLog(QStringLiteral("<<Error>> Call Server :: Line Refused : ") +
                                      reason);
  const int row = arguments.rowNumber;
  client->writeCell(lineId, row, kRowNumberColumn, QString::number(row));
  client->writeCell(lineId, row, kAddressColumn, arguments.addressName);
  client->writeCell(lineId, row, kStatusColumn, QStringLiteral("Error In Initializing Device .... "));
  client->refuseCreate(lineId, reason);
  lines_.take({client, lineId})->deleteLater();
}

void CallServer::releaseLine(remote::RemoteConnection* client, qint32 lineId, bool answer) {
  clsTapi* line = lines_.take({client, lineId});
  QPointer<remote::RemoteConnection> console(client);
  if (!line) {
    // No line under this key (never created, refused, or already stopping): a requested answer is
    // still sent.
    if (answer && console) console->answerRelease(lineId);
    return;
  }
  // Raised before release() is called, so the count stays right even if the callback runs inside
  // release().
  ++stopping_;
  line->release([this, line, console, lineId, answer] {
    if (heldAddresses_.contains(line)) heldNames_.remove(heldAddresses_.take(line));
    if (answer && console) console->answerRelease(lineId);
    line->deleteLater();
    lineStopped();
  });
}

void CallServer::stopEverything() {
  exiting_ = true;
  for (const LineKey& key : lines_.keys()) releaseLine(key.client, key.lineId, false);
  // With no release pending here, finished() is emitted at once; otherwise lineStopped() emits it
  // when the last one reports back.
  if (stopping_ == 0) emit finished();
}

void CallServer::lineStopped() {
  --stopping_;
  // Besides no release pending, lines_ must be empty, so a line still registered keeps the server
  // from finishing.
  if (exiting_ && stopping_ == 0 && lines_.isEmpty()) emit finished();
}
