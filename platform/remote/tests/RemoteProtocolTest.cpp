// The console and the server talking over a real local socket in one process.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "RemoteTestSupport.h"
#include "platform/remote/RemoteClient.h"
#include "platform/remote/RemoteLine.h"
#include "platform/remote/RemoteServer.h"

using namespace remote;
using remotetest::waitUntil;

namespace {

// One cell write, compared field by field by the defaulted equality.
struct Cell {
  int row;
  int column;
  QString text;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Collects the cells a line proxy passes on to the console's grid.
struct GridRow {
  // Records each cellWritten of one line in arrival order, so a test compares a row's writes as a
  // list.
  explicit GridRow(RemoteLine* line) {
    QObject::connect(line, &RemoteLine::cellWritten, [this](int row, int column, const QString& t) {
      cells.append(Cell{row, column, t});
    });
  }
  QList<Cell> cells;
};

class RemoteProtocolTest : public ::testing::Test {
 protected:
  // Each test gets a fresh path and a listening server; recorder is declared after server, so it
  // is built from a server that already exists.
  void SetUp() override {
    socketPath = remotetest::freshSocketPath();
    ASSERT_TRUE(server.listen(socketPath)) << server.errorString().toStdString();
  }

  void connectClient(RemoteClient& c) {
    c.connectToServer(socketPath);
    ASSERT_TRUE(waitUntil([&] { return c.isConnected(); }));
  }

  // Creates a started line the server knows about.
  RemoteLine* startLine(int port) {
    // before + 2 counts the create and the init that this helper sends.
    const int before = int(recorder.requests.size());
    RemoteLine* line = client.createLine(port);
    line->InitTAPI(QStringLiteral("Line %1").arg(port), port, QStringLiteral("/app"));
    EXPECT_TRUE(waitUntil([&] { return recorder.requests.size() >= before + 2; }));
    return line;
  }

  // Messages arrive in the order sent: once a marker cell reaches the marker
  // line, every earlier cell write has been handled.
  void flushThrough(RemoteLine* markerLine, GridRow& markerRow) {
    const int before = int(markerRow.cells.size());
    // Column 2 of the marker line's own row passes the proxy's checks, so the marker is recorded.
    recorder.lastClient->writeCell(markerLine->lineId(), markerLine->row(), 2,
                                   QStringLiteral("marker"));
    ASSERT_TRUE(waitUntil([&] { return markerRow.cells.size() > before; }));
  }

  QString lastRequest() const {
    return recorder.requests.isEmpty() ? QString() : recorder.requests.last();
  }

  QString socketPath;
  RemoteServer server;
  remotetest::ServerRecorder recorder{server};
  RemoteClient client;
};

TEST_F(RemoteProtocolTest, CreateSettingsAndInitTapiReachTheServerInOrder) {
  connectClient(client);
  RemoteLine* line = client.createLine(3);
  // The four fields appear as rings, rate, volume and voice in the recorded text.
  line->setSettings(RemoteLineSettings{2, 1, 80, 4});
  line->InitTAPI("Office Line", 3, "/opt/ivr", "/opt/ivr/Main.qvs");

  ASSERT_TRUE(waitUntil([&] { return recorder.requests.size() >= 3; }));
  const QString id = QString::number(line->lineId());
  EXPECT_EQ(recorder.requests,
            QStringList({"create " + id + " port 3",
                         "settings " + id + " rings 2 rate 1 volume 80 voice 4",
                         "init " + id + " Office Line|3|/opt/ivr|/opt/ivr/Main.qvs"}));
}

TEST_F(RemoteProtocolTest, RequestsMadeWhileTheServerStartsAreSentOnceItListens) {
  // Closing first leaves nobody at the path, so the client can send its create and init only after
  // the listen below.
  server.close();
  RemoteClient early;
  early.connectToServer(socketPath);
  RemoteLine* line = early.createLine(1);
  line->InitTAPI("Line 1", 1, "/app");
  QCoreApplication::processEvents();
  EXPECT_FALSE(early.isConnected());

  // Listening again on the same path works because close() released the lock.
  ASSERT_TRUE(server.listen(socketPath));
  ASSERT_TRUE(waitUntil([&] { return recorder.requests.size() >= 2; }));
  const QString id = QString::number(line->lineId());
  EXPECT_EQ(recorder.requests,
            QStringList({"create " + id + " port 1", "init " + id + " Line 1|1|/app|"}));
}

TEST_F(RemoteProtocolTest, ClientGivesUpWhenNoServerAppears) {
  server.close();
  RemoteClient lonely;
  QSignalSpy failed(&lonely, &RemoteClient::connectFailed);
  RemoteLine* line = lonely.createLine(1);
  QSignalSpy lineReleased(line, &RemoteLine::released);
  lonely.connectToServer(socketPath, 300);
  ASSERT_TRUE(failed.wait(5000));
  // A line whose connection never came is released unconfirmed: released carries false.
  ASSERT_EQ(lineReleased.size(), 1);
  EXPECT_FALSE(lineReleased.at(0).at(0).toBool());
}

TEST_F(RemoteProtocolTest, SettingsAreResentOnlyWhenTheyChange) {
  connectClient(client);
  RemoteLine* line = client.createLine(1);
  const RemoteLineSettings first{1, 0, 100, 0};
  const RemoteLineSettings changed{3, 0, 100, 0};
  // Equal settings are sent once: five calls give three messages, first, changed, then first
  // again.
  line->setSettings(first);
  line->setSettings(first);
  line->setSettings(changed);
  line->setSettings(changed);
  line->setSettings(first);
  line->InitTAPI("Line 1", 1, "/app");

  ASSERT_TRUE(waitUntil([&] { return lastRequest().startsWith("init"); }));
  QStringList settings = recorder.requests.filter("settings");
  // section(' ', 3) drops "settings <id> rings", leaving only the values; "settings 5 rings 1 rate
  // 0 ..." becomes "1 rate 0 ...".
  for (QString& s : settings) s = s.section(' ', 3);
  EXPECT_EQ(settings, QStringList({"1 rate 0 volume 100 voice 0", "3 rate 0 volume 100 voice 0",
                                   "1 rate 0 volume 100 voice 0"}));
}

TEST_F(RemoteProtocolTest, CellWritesReachOnlyTheRowOfTheirLine) {
  connectClient(client);
  RemoteLine* one = startLine(1);
  RemoteLine* two = startLine(2);
  GridRow rowOne(one), rowTwo(two);

  struct Write {
    RemoteLine* line;
    int row;
    int column;
    const char* text;
    bool passes;
  };
  // Line one has row 1 and line two row 2; a write passes only for columns 0 to 2 of its own
  // line's row, and row 0 is never passed.
  const Write writes[] = {
      {one, 1, 0, "1", true},
      {one, 1, 1, "Line 1", true},
      {two, 2, 2, "Waiting for call ....", true},
      {one, 1, 2, "Call Connected ....", true},
      {one, 2, 2, "someone else's row", false},
      {two, 1, 2, "someone else's row", false},
      {one, 1, 3, "no such column", false},
      {one, 1, -1, "no such column", false},
      {one, 0, 0, "header row", false},
  };
  for (const Write& w : writes)
    recorder.lastClient->writeCell(w.line->lineId(), w.row, w.column, w.text);
  flushThrough(two, rowTwo);

  QList<Cell> expectedOne, expectedTwo;
  for (const Write& w : writes) {
    if (w.passes) (w.line == one ? expectedOne : expectedTwo).append(Cell{w.row, w.column, w.text});
  }
  // The marker written by flushThrough also lands on row 2.
  expectedTwo.append(Cell{2, 2, "marker"});
  EXPECT_EQ(rowOne.cells, expectedOne);
  EXPECT_EQ(rowTwo.cells, expectedTwo);
}

TEST_F(RemoteProtocolTest, ReleaseIsAnsweredOnlyWhenTheServerSaysTheLineStopped) {
  connectClient(client);
  RemoteLine* stopping = startLine(1);
  RemoteLine* other = startLine(2);
  GridRow stoppingRow(stopping), otherRow(other);
  QList<bool> outcomes;
  QSignalSpy releasedSignal(stopping, &RemoteLine::released);

  // The callback gets its outcome only once the release is finished; until the server answers,
  // outcomes stays empty.
  stopping->release([&](bool confirmed) { outcomes.append(confirmed); });
  ASSERT_TRUE(waitUntil(
      [&] { return lastRequest() == QStringLiteral("release %1").arg(stopping->lineId()); }));

  // The line is still stopping: its writes are dropped, and the console
  // still waits.
  recorder.lastClient->writeCell(stopping->lineId(), 1, 2, "Idle ....");
  flushThrough(other, otherRow);
  EXPECT_TRUE(outcomes.isEmpty());
  EXPECT_TRUE(stoppingRow.cells.isEmpty());

  // answerRelease is the server's confirmation, and only now does the console finish the release.
  recorder.lastClient->answerRelease(stopping->lineId());
  ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); }));
  EXPECT_EQ(outcomes, QList<bool>{true});
  ASSERT_EQ(releasedSignal.size(), 1);
  EXPECT_TRUE(releasedSignal.at(0).at(0).toBool());

  // Late writes of the stopped line still land nowhere.
  recorder.lastClient->writeCell(stopping->lineId(), 1, 2, "late");
  flushThrough(other, otherRow);
  EXPECT_TRUE(stoppingRow.cells.isEmpty());
}

TEST_F(RemoteProtocolTest, ReleasingTwiceOrDeletingAReleasedProxySendsOneRelease) {
  connectClient(client);
  RemoteLine* line = startLine(1);
  const qint32 id = line->lineId();
  // Two releases and a delete of the same proxy must produce exactly one release request.
  line->release();
  line->release();
  delete line;
  startLine(2);  // requests arrive in order: any second release came before this
  EXPECT_EQ(recorder.requests.filter("release"), QStringList{QStringLiteral("release %1").arg(id)});
}

TEST_F(RemoteProtocolTest, DeletingAProxyReleasesItsLine) {
  connectClient(client);
  RemoteLine* line = startLine(4);
  const qint32 id = line->lineId();
  delete line;
  ASSERT_TRUE(waitUntil([&] { return lastRequest() == QStringLiteral("release %1").arg(id); }));
}

TEST_F(RemoteProtocolTest, LosingTheServerFinishesPendingReleasesUnconfirmed) {
  connectClient(client);
  RemoteLine* line = startLine(1);
  QList<bool> outcomes;
  line->release([&](bool confirmed) { outcomes.append(confirmed); });
  ASSERT_TRUE(waitUntil([&] { return lastRequest().startsWith("release"); }));

  QSignalSpy gone(&client, &RemoteClient::disconnected);
  // Closing the server drops the connection, which finishes the pending release with false.
  server.close();
  ASSERT_TRUE(gone.wait(5000));
  EXPECT_EQ(outcomes, QList<bool>{false});
}

TEST_F(RemoteProtocolTest, ServerTellsWhichLinesAClientLeftOpenAndWhenTheLastOneLeft) {
  RemoteClient first, second;
  connectClient(first);
  connectClient(second);
  RemoteLine* kept = first.createLine(1);
  RemoteLine* dropped = first.createLine(2);
  // A released line is not reported when its console leaves, so only kept is expected.
  dropped->release();
  second.createLine(3);
  ASSERT_TRUE(waitUntil([&] { return recorder.requests.size() >= 4; }));
  const qint32 keptId = kept->lineId();

  first.disconnectFromServer();
  ASSERT_TRUE(waitUntil([&] { return recorder.leftWithLines.size() == 1; }));
  EXPECT_EQ(recorder.leftWithLines.at(0), QList<qint32>{keptId});
  EXPECT_EQ(recorder.lastClientLeftCount, 0);
  EXPECT_EQ(server.clientCount(), 1);

  second.disconnectFromServer();
  ASSERT_TRUE(waitUntil([&] { return recorder.lastClientLeftCount == 1; }));
  EXPECT_EQ(recorder.leftWithLines.size(), 2);
  EXPECT_EQ(server.clientCount(), 0);
}

TEST_F(RemoteProtocolTest, ServerRefusalOfACreateReachesTheProxy) {
  // The refusal is made from the lineCreated slot, and its reason reaches the proxy through
  // createFailed.
  QObject::connect(&server, &RemoteServer::lineCreated, [](RemoteConnection* c, qint32 id, int) {
    c->refuseCreate(id, "no more lines");
  });
  connectClient(client);
  RemoteLine* line = client.createLine(9);
  QSignalSpy failed(line, &RemoteLine::createFailed);
  ASSERT_TRUE(failed.wait(5000));
  EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("no more lines"));
}

}  // namespace
