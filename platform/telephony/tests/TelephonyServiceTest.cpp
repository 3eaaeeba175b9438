#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include "platform/telephony/LineConfig.h"
#include "platform/telephony/TelephonyAddress.h"
#include "platform/telephony/TelephonyService.h"
#include "tests/support/TestEnvironment.h"

using telephony::LineConfig;
using telephony::TelephonyAddress;
using telephony::TelephonyService;

namespace {

bool portIsFree(quint16 port) {
  QUdpSocket probe;
  return probe.bind(QHostAddress::LocalHost, port);
}

class TelephonyServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ports = {testenv::freeUdpPort(), testenv::freeUdpPort()};
    QFile file(LineConfig::filePath(testenv::appFolder()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("[Line1]\nName=First\nSipPort=%1\n[Line2]\nName=Second\nSipPort=%2\n"
                              "[Line3]\nName=Broken\nSipPort=none\n")
                   .arg(ports[0])
                   .arg(ports[1])
                   .toUtf8());
  }
  QList<quint16> ports;
};

// Listing addresses binds nothing, so a console can list the lines that a
// call server in another process is serving.
TEST_F(TelephonyServiceTest, ListsTheConfiguredLinesWithoutTakingTheirPorts) {
  TelephonyService service;
  ASSERT_TRUE(service.initialize(testenv::appFolder()));
  ASSERT_EQ(service.addresses().size(), 2);
  EXPECT_EQ(service.addresses()[0]->name(), "First");
  EXPECT_EQ(service.addresses()[1]->name(), "Second");
  EXPECT_TRUE(service.addresses()[0]->supportsMediaType(TelephonyAddress::kMediaTypeAudio));
  EXPECT_FALSE(service.addresses()[0]->supportsMediaType(4));
  EXPECT_EQ(service.configurationErrors().size(), 1);
  EXPECT_TRUE(portIsFree(ports[0]));
  EXPECT_TRUE(portIsFree(ports[1]));
}

TEST_F(TelephonyServiceTest, RegisteringStartsOneLineAndUnregisteringFreesItsPort) {
  TelephonyService service;
  ASSERT_TRUE(service.initialize(testenv::appFolder()));
  const TelephonyService::Address first = service.addresses()[0];
  QString error;
  const int token = service.registerCallNotifications(first.data(), &error);
  ASSERT_NE(token, 0) << error.toStdString();
  EXPECT_FALSE(portIsFree(ports[0]));
  EXPECT_TRUE(portIsFree(ports[1]));

  // A second object cannot start the same line: its port is taken.
  TelephonyService other;
  ASSERT_TRUE(other.initialize(testenv::appFolder()));
  EXPECT_EQ(other.registerCallNotifications(other.addresses()[0].data(), &error), 0);
  EXPECT_FALSE(error.isEmpty());
  // Nor can it start an address it does not own.
  EXPECT_EQ(other.registerCallNotifications(first.data()), 0);

  QSignalSpy stopped(first.data(), &TelephonyAddress::stopped);
  service.unregisterNotifications(token);
  ASSERT_TRUE(stopped.wait(10000));
  EXPECT_TRUE(portIsFree(ports[0]));
}

// An address lives while somebody holds it: a listing nobody keeps costs
// nothing afterwards, a kept or started address stays the same object, and
// an unregistered one is let go once its line has stopped.
TEST_F(TelephonyServiceTest, AddressesLiveWhileHeldAndStartedOnesWhileRegistered) {
  TelephonyService service;
  ASSERT_TRUE(service.initialize(testenv::appFolder()));
  QWeakPointer<TelephonyAddress> dropped = service.addresses()[1].toWeakRef();
  EXPECT_TRUE(dropped.isNull());

  const TelephonyService::Address kept = service.addresses()[1];
  EXPECT_EQ(service.addresses()[1], kept);

  QWeakPointer<TelephonyAddress> started;
  QString error;
  int token = 0;
  {
    const TelephonyService::Address first = service.addresses()[0];
    started = first.toWeakRef();
    token = service.registerCallNotifications(first.data(), &error);
    ASSERT_NE(token, 0) << error.toStdString();
  }
  ASSERT_FALSE(started.isNull());
  EXPECT_TRUE(started.toStrongRef()->isStarted());
  EXPECT_EQ(service.addresses()[0], started.toStrongRef());

  QSignalSpy stopped(started.toStrongRef().data(), &TelephonyAddress::stopped);
  service.unregisterNotifications(token);
  ASSERT_TRUE(stopped.wait(10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return started.isNull(); }, 5000));
  EXPECT_TRUE(portIsFree(ports[0]));
}

// A line object looks up only its own line by name; a line skipped as
// malformed or missing from the file is not found.
TEST_F(TelephonyServiceTest, AddressByNameIsTheListedOneAndUnknownNamesAreNull) {
  TelephonyService service;
  ASSERT_TRUE(service.initialize(testenv::appFolder()));
  const TelephonyService::Address second = service.address("Second");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->name(), "Second");
  EXPECT_EQ(service.addresses()[1], second);
  for (const char* name : {"Broken", "Third", "", "second"})
    EXPECT_FALSE(service.address(name)) << name;
}

// Each start reads the file as it is then: a line added between two starts
// is seen by the second, and an address of one reading is not the other
// reading's line of the same name.
TEST_F(TelephonyServiceTest, ALineAddedBetweenTwoStartsIsSeenByTheSecond) {
  TelephonyService before;
  ASSERT_TRUE(before.initialize(testenv::appFolder()));
  EXPECT_FALSE(before.address("Third"));
  const TelephonyService::Address oldFirst = before.address("First");
  ASSERT_TRUE(oldFirst);

  QFile file(LineConfig::filePath(testenv::appFolder()));
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("[Line4]\nName=Third\nSipPort=9\n");  // never started: its port stays unbound
  file.close();

  TelephonyService after;
  ASSERT_TRUE(after.initialize(testenv::appFolder()));
  EXPECT_TRUE(after.address("Third"));
  EXPECT_EQ(after.addresses().size(), 3);
  EXPECT_EQ(after.configurationErrors().size(), 1);
  const TelephonyService::Address newFirst = after.address("First");
  ASSERT_TRUE(newFirst);
  EXPECT_NE(newFirst, oldFirst);
  QString error;
  EXPECT_EQ(before.registerCallNotifications(newFirst.data(), &error), 0);
  EXPECT_EQ(error, "Not an address of this telephony object");
  EXPECT_EQ(before.registerCallNotifications(nullptr, &error), 0);
  EXPECT_TRUE(portIsFree(ports[0]));
}

// The shared SIP root is served through Qt's event loop whichever event
// dispatcher it runs on: a started line answers a request at once. Runs
// itself again without glib.
TEST_F(TelephonyServiceTest, AStartedLineAnswersUnderEitherEventLoop) {
  TelephonyService service;
  ASSERT_TRUE(service.initialize(testenv::appFolder()));
  QString error;
  ASSERT_NE(service.registerCallNotifications(service.addresses()[0].data(), &error), 0)
      << error.toStdString();
  QUdpSocket caller;
  ASSERT_TRUE(caller.bind(QHostAddress::LocalHost, 0));
  const QByteArray options =
      QStringLiteral(
          "OPTIONS sip:ivr@127.0.0.1:%1 SIP/2.0\r\n"
          "Via: SIP/2.0/UDP 127.0.0.1:%2;branch=z9hG4bK-probe-1\r\n"
          "From: <sip:probe@127.0.0.1:%2>;tag=probe\r\nTo: <sip:ivr@127.0.0.1:%1>\r\n"
          "Call-ID: probe-1@127.0.0.1\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 70\r\n"
          "Content-Length: 0\r\n\r\n")
          .arg(ports[0])
          .arg(caller.localPort())
          .toUtf8();
  caller.writeDatagram(options, QHostAddress::LocalHost, ports[0]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return caller.hasPendingDatagrams(); }, 5000));
  QByteArray answer(int(caller.pendingDatagramSize()), '\0');
  caller.readDatagram(answer.data(), answer.size());
  EXPECT_TRUE(answer.startsWith("SIP/2.0 200")) << answer.toStdString();
  service.shutdown();
  if (qEnvironmentVariableIsSet("QT_NO_GLIB")) return;

  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_NO_GLIB", "1");
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=TelephonyServiceTest.AStartedLineAnswersUnderEitherEventLoop"});
  ASSERT_TRUE(child.waitForFinished(30000));
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
