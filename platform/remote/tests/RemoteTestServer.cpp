// A stand-in call server for tests: writes a started line's row as a real
// line would, answers a release once the line is "stopped", and exits when
// its last console leaves. Usage: remote_test_server <socket path>

#include <QCoreApplication>
#include <QTextStream>

#include "platform/remote/RemoteServer.h"

using namespace remote;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  RemoteServer server;
  if (!server.listen(QString::fromLocal8Bit(argv[1]))) {
    QTextStream(stderr) << server.errorString() << '\n';
    return 1;
  }
  QHash<qint32, int> rows;
  QObject::connect(&server, &RemoteServer::initTapiRequested,
                   [&](RemoteConnection* client, qint32 id, const RemoteInitTapi& a) {
                     rows.insert(id, a.rowNumber);
                     client->writeCell(id, a.rowNumber, 0, QString::number(a.rowNumber));
                     client->writeCell(id, a.rowNumber, 1, a.addressName);
                     client->writeCell(id, a.rowNumber, 2, QStringLiteral("Waiting for call ...."));
                   });
  QObject::connect(&server, &RemoteServer::releaseRequested,
                   [&](RemoteConnection* client, qint32 id) {
                     client->writeCell(id, rows.value(id), 2, QStringLiteral("Idle ...."));
                     client->answerRelease(id);
                   });
  QObject::connect(&server, &RemoteServer::lastClientLeft, &app, &QCoreApplication::quit);
  return app.exec();
}
