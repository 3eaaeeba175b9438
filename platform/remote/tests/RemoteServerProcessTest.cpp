// The console side against a server in its own process, started just before.

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>

#include "RemoteTestSupport.h"
#include "platform/remote/RemoteClient.h"
#include "platform/remote/RemoteLine.h"

using namespace remote;
using remotetest::waitUntil;

namespace {

TEST(RemoteServerProcessTest, LineRunsAndStopsInAServerProcessThatExitsWhenTheConsoleLeaves) {
  const QString path = remotetest::freshSocketPath();
  QProcess server;
  server.setProcessChannelMode(QProcess::ForwardedChannels);
  server.start(QStringLiteral(REMOTE_TEST_SERVER), {path});
  ASSERT_TRUE(server.waitForStarted(5000));

  // Connect at once: the client retries until the server listens.
  RemoteClient client;
  client.connectToServer(path);
  RemoteLine* line = client.createLine(1);
  QStringList cells;
  QObject::connect(line, &RemoteLine::cellWritten, [&](int row, int column, const QString& text) {
    cells << QStringLiteral("%1:%2 %3").arg(row).arg(column).arg(text);
  });
  line->setSettings(RemoteLineSettings{2, 0, 100, 0});
  line->InitTAPI("Line A", 1, "/app", "/app/Main.qvs");

  ASSERT_TRUE(waitUntil([&] { return cells.size() == 3; }));
  EXPECT_EQ(cells, QStringList({"1:0 1", "1:1 Line A", "1:2 Waiting for call ...."}));

  QList<bool> outcomes;
  line->release([&](bool confirmed) { outcomes << confirmed; });
  ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); }));
  EXPECT_EQ(outcomes, QList<bool>{true});
  EXPECT_EQ(cells.size(), 3);  // the stopping line's last write was dropped

  client.disconnectFromServer();
  ASSERT_TRUE(server.waitForFinished(5000));
  EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(server.exitCode(), 0);
}

}  // namespace
