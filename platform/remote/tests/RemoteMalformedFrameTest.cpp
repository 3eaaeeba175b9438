// Bad bytes on the wire drop that one connection and nothing else.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QtEndian>

#include "RemoteTestSupport.h"
#include "platform/remote/RemoteClient.h"
#include "platform/remote/RemoteLine.h"
#include "platform/remote/RemoteServer.h"

using namespace remote;
using remotetest::waitUntil;

namespace {

// Prefixes the body with its byte count as a 4-byte big-endian length; a 6-byte body gets the
// header 00 00 00 06.
QByteArray withHeader(const QByteArray& body) {
  QByteArray header(4, '\0');
  qToBigEndian<quint32>(quint32(body.size()), header.data());
  return header + body;
}

// A frame with the given version and type byte and raw field bytes.
QByteArray frame(quint8 version, quint8 type, const QByteArray& fields) {
  // The body starts with a version byte, then a type byte. For example, frame(1, 1, int32s({7}))
  // gives a 6-byte body: 01 01 00 00 00 07.
  return withHeader(QByteArray(1, char(version)) + char(type) + fields);
}

// QDataStream writes each qint32 as 4 big-endian bytes by default, so int32s({1, 3}) is 8 bytes.
QByteArray int32s(std::initializer_list<qint32> values) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  for (qint32 v : values) out << v;
  return bytes;
}

// A header that claims length bytes with no body behind it, used to test the length checks before
// any body arrives.
QByteArray lengthOnly(quint32 length) {
  QByteArray header(4, '\0');
  qToBigEndian<quint32>(length, header.data());
  return header;
}

struct BadInput {
  const char* name;
  QByteArray bytes;
  bool senderCloses = false;  // the sender hangs up after writing
};

std::vector<BadInput> badInputs() {
  const QByteArray validCreate = RemoteMessage::createLine(1, 1).toFrame();
  QByteArray wrongVersion = validCreate;
  // Byte 4 is the first body byte, right after the 4-byte length, so only the version changes.
  wrongVersion[4] = char(RemoteMessage::kProtocolVersion + 1);
  // Each case is written raw by a second console, and its name becomes the test instance's name.
  return {
      {"TruncatedFields", frame(1, 1, int32s({7}))},
      {"OversizedLength", lengthOnly(RemoteMessage::kMaxBodySize + 1) + QByteArray(64, 'x')},
      {"HugeLength", lengthOnly(0xFFFFFFFFu)},
      {"ZeroLength", lengthOnly(0)},
      {"WrongVersion", wrongVersion},
      {"UnknownType", frame(1, 42, int32s({1}))},
      {"TrailingBytes", frame(1, 4, int32s({1, 0}))},
      {"OddStringLength", frame(1, 3, int32s({1, 3}) + "abc")},
      {"HugeStringLength", frame(1, 3, int32s({1, 0x7FFFFFF0}) + "abcd")},
      {"AnswerSentToServer", RemoteMessage::cellWrite(1, 1, 2, "x").toFrame()},
      {"Garbage", QByteArray("\x00\x00\x00\x05hello", 9)},
      {"HttpRequest", QByteArray("GET / HTTP/1.0\r\n\r\n")},
      {"HangsUpMidFrame", validCreate.left(validCreate.size() - 2), true},
  };
}

class RemoteMalformedFrameTest : public ::testing::TestWithParam<BadInput> {};

// A good console connects first so the test can show the bad one was dropped alone: the count
// falls from 2 to 1, no request is recorded and lastClientLeft does not fire.
TEST_P(RemoteMalformedFrameTest, DropsOnlyTheOffendingConnection) {
  const QString path = remotetest::freshSocketPath();
  RemoteServer server;
  ASSERT_TRUE(server.listen(path));
  remotetest::ServerRecorder recorder(server);
  RemoteClient goodClient;
  goodClient.connectToServer(path);
  ASSERT_TRUE(waitUntil([&] { return server.clientCount() == 1; }));

  QLocalSocket bad;
  bad.connectToServer(path);
  ASSERT_TRUE(bad.waitForConnected(5000));
  // Waiting until the server counts this socket makes sure its bytes reach a RemoteConnection
  // instead of racing the accept.
  ASSERT_TRUE(waitUntil([&] { return server.clientCount() == 2; }));
  bad.write(GetParam().bytes);
  bad.flush();
  // Only the cut-off frame case hangs up; in every other case the socket stays open, so the server
  // itself must close it.
  if (GetParam().senderCloses) bad.disconnectFromServer();

  ASSERT_TRUE(waitUntil([&] { return server.clientCount() == 1; }));
  EXPECT_TRUE(recorder.requests.isEmpty());
  EXPECT_EQ(recorder.lastClientLeftCount, 0);
  EXPECT_TRUE(server.isListening());
  // The bad socket must end up unconnected, which shows the server closed its side rather than
  // just ignoring the bytes.
  EXPECT_TRUE(waitUntil([&] { return bad.state() == QLocalSocket::UnconnectedState; }));

  // The other console is served as before.
  goodClient.createLine(5);
  ASSERT_TRUE(waitUntil([&] { return !recorder.requests.isEmpty(); }));
  // createLine(5) on the good client carries port 5, so the recorded request ends with it.
  EXPECT_TRUE(recorder.requests.first().endsWith("port 5"));
}

// Names each instance after its case, so the output shows which frame failed.
INSTANTIATE_TEST_SUITE_P(BadFrames, RemoteMalformedFrameTest, ::testing::ValuesIn(badInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

// The same rule on the console side: a fake QLocalServer sends raw bytes, and the client must
// disconnect and release its line unconfirmed (false).
TEST(RemoteClientMalformedFrameTest, ConsoleDropsAServerThatSendsBadFrames) {
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"oversized length", lengthOnly(0x7FFFFFFF)},
      {"wrong version", frame(9, 5, int32s({1}))},
      {"request sent to the console", RemoteMessage::createLine(1, 1).toFrame()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = remotetest::freshSocketPath();
    QLocalServer fakeServer;
    ASSERT_TRUE(fakeServer.listen(path));
    RemoteClient client;
    // The line is created before connecting, so there is an open line to release when the
    // connection drops.
    RemoteLine* line = client.createLine(1);
    QSignalSpy lineReleased(line, &RemoteLine::released);
    QSignalSpy gone(&client, &RemoteClient::disconnected);
    client.connectToServer(path);
    ASSERT_TRUE(fakeServer.waitForNewConnection(5000));
    QLocalSocket* toConsole = fakeServer.nextPendingConnection();
    toConsole->write(c.bytes);
    toConsole->flush();

    ASSERT_TRUE(waitUntil([&] { return gone.size() == 1; }));
    ASSERT_EQ(lineReleased.size(), 1);
    EXPECT_FALSE(lineReleased.at(0).at(0).toBool());
    EXPECT_FALSE(client.isConnected());
  }
}

// Every whole request a console wrote before hanging up is handled, in order,
// before the server hears that it left; a half-written one is dropped.
TEST(RemoteServerHangUpTest, RequestsSentJustBeforeHangingUpAreHandledInOrder) {
  const QString path = remotetest::freshSocketPath();
  RemoteServer server;
  ASSERT_TRUE(server.listen(path));
  remotetest::ServerRecorder recorder(server);
  QStringList seenWhenLeft;
  // Takes a snapshot of the requests at the moment clientLeft fires, to prove each whole request
  // was dispatched before it.
  QObject::connect(&server, &RemoteServer::clientLeft,
                   [&](RemoteConnection*) { seenWhenLeft = recorder.requests; });

  QLocalSocket console;
  console.connectToServer(path);
  ASSERT_TRUE(console.waitForConnected(5000));
  // The third create is cut one byte short, so it must never be recorded.
  const QByteArray half = RemoteMessage::createLine(3, 3).toFrame();
  console.write(RemoteMessage::createLine(1, 1).toFrame() +
                RemoteMessage::initTapi(1, {"line-a", 1, "/app", ""}).toFrame() +
                RemoteMessage::createLine(2, 2).toFrame() + RemoteMessage::release(1).toFrame() +
                half.left(half.size() - 1));
  console.disconnectFromServer();

  ASSERT_TRUE(waitUntil([&] { return recorder.lastClientLeftCount == 1; }));
  EXPECT_EQ(seenWhenLeft, (QStringList{"create 1 port 1", "init 1 line-a|1|/app|",
                                       "create 2 port 2", "release 1"}));
  EXPECT_EQ(recorder.leftWithLines, QList<QList<qint32>>{{2}});
}

// A console that stops reading (hung, or hostile) must not make the server
// buffer its cell writes without end: past a bound the server drops it as a
// console that left, and serves the others as before.
TEST(RemoteServerBacklogTest, DropsAConsoleThatNeverReads) {
  const QString path = remotetest::freshSocketPath();
  RemoteServer server;
  ASSERT_TRUE(server.listen(path));
  remotetest::ServerRecorder recorder(server);

  // A bare socket nobody reads from, so only the kernel's buffer takes bytes.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // qstrncpy always null-terminates, so sun_path stays a valid string even if the path is cut.
  qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const QByteArray create = RemoteMessage::createLine(1, 1).toFrame();
  ASSERT_EQ(::write(fd, create.constData(), size_t(create.size())), create.size());
  // Waiting for the create makes recorder.lastClient the connection of this raw socket.
  ASSERT_TRUE(waitUntil([&] { return recorder.lastClient != nullptr; }));

  // The QPointer becomes null once the server deletes the connection, which stops the loop from
  // writing to it.
  const QPointer<RemoteConnection> stuck(recorder.lastClient);
  const QString bigCell(30000, QLatin1Char('x'));
  // Counts two bytes per character of bigCell; kMaxUnreadBytes divided by that, plus 50, is more
  // writes than the bound allows.
  const int enoughWrites = int(RemoteMessage::kMaxUnreadBytes / (bigCell.size() * 2)) + 50;
  for (int i = 0; i < enoughWrites && stuck && stuck->isOpen(); ++i) {
    stuck->writeCell(1, 1, 2, bigCell);
    // Events are processed every 20 writes so the connection can try to send and the server can
    // act on the backlog.
    if (i % 20 == 0) QCoreApplication::processEvents();
  }
  ASSERT_TRUE(waitUntil([&] { return server.clientCount() == 0; }));
  ASSERT_EQ(recorder.leftWithLines.size(), 1);
  EXPECT_EQ(recorder.leftWithLines.first(), QList<qint32>{1});
  EXPECT_EQ(recorder.lastClientLeftCount, 1);
  ::close(fd);

  // A new console afterwards shows the server still listens; two requests means the first create
  // plus this one.
  RemoteClient next;
  next.connectToServer(path);
  next.createLine(2);
  EXPECT_TRUE(waitUntil([&] { return recorder.requests.size() == 2; }));
}

}  // namespace
