/*
 * Tests the recording file. The header bytes and the name pattern are checked directly. End-to-end
 * cases have an RtpSender send mu-law RTP frames over loopback to a MediaSession, record them with
 * CallRecorder and save them under the app folder's RecFiles. Further cases cover an early stop,
 * two lines at once, a folder that cannot be made, a write cut short by a file-size limit, a
 * second save within the same second, refused starts and a session destroyed mid-recording.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <memory>

#include "RtpSender.h"
#include "callrunner/recording/CallRecorder.h"
#include "callrunner/recording/RecordingWaveFile.h"
#include "platform/speech/WaveFileReader.h"
#include "platform/telephony/media/MediaSession.h"
#include "tests/support/TestEnvironment.h"

using callrunner::CallRecorder;
using callrunner::RecordingWaveFile;
using telephony::MediaSession;

namespace {

// Upper bound on every wait for the recorder, in milliseconds.
constexpr int kWaitMs = 15000;
// One 20 ms frame: 160 bytes at 8000 one-byte samples per second.
constexpr int kFrame = 160;
const char kSilence = char(0xFF);
// A fixed save time keeps the expected file names predictable.
const QDateTime kSavedAt(QDate(2026, 12, 13), QTime(13, 20, 53));

// Gives an empty array when the file cannot be opened, so the size assertions fail rather than the
// test stopping.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ten frames, each of its own byte value, so order and completeness show.
QByteArray knownAudio(char first) {
  QByteArray audio;
  // Frame i is filled with byte first + i, e.g. 0x10 gives runs 0x10 to 0x19.
  for (int i = 0; i < 10; ++i) audio += QByteArray(kFrame, char(first + i));
  return audio;
}

// One call's media: a session on loopback and the caller sending to it.
struct CallAudio {
  CallAudio() {
    // Rounds the free port down to an even number.
    const quint16 base = testenv::freeUdpPort() & ~1;
    QString error;
    session = MediaSession::open(QHostAddress::LocalHost, base, base + 200, &error);
    EXPECT_NE(session, nullptr) << error.toStdString();
    // Starts only on a successful open, so a failed open is reported here and the test's own null
    // check stops it.
    if (session)
      session->start(QHostAddress::LocalHost, caller.port(), MediaSession::Codec::Pcmu, 101);
  }
  void send(const QByteArray& audio) {
    // Packets of kFrame bytes, the last one shorter if the audio is not a whole number of frames.
    for (qsizetype at = 0; at < audio.size(); at += kFrame)
      caller.sendFrame(audio.mid(at, kFrame), session->localPort());
  }

  RtpSender caller;
  std::unique_ptr<MediaSession> session;
};

class CallRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(appDir.isValid()); }

  bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kWaitMs);
  }

  // Each test gets a fresh app folder under the scratch folder, removed with the test object.
  QTemporaryDir appDir{testenv::scratchFolder() + QStringLiteral("/app-XXXXXX")};
  lineconf::clsLog log;
};

// Everything of the file apart from one stretch is silence.
void expectOnlySilenceAround(const QByteArray& data, const QByteArray& sent) {
  // indexOf finds the sent block only if all of it arrived contiguous and in order.
  const qsizetype at = data.indexOf(sent);
  ASSERT_GE(at, 0) << "the sent audio is not in the recording whole and in order";
  // The test expects the bytes before and after the sent block to be silence.
  EXPECT_EQ(data.left(at), QByteArray(at, kSilence));
  const qsizetype after = at + sent.size();
  EXPECT_EQ(data.mid(after), QByteArray(data.size() - after, kSilence));
}

}  // namespace

TEST(CallRecordingFile, HeaderIsTheClassicMuLawForm) {
  const QByteArray expected = QByteArray::fromHex(
      "52494646"  // RIFF
      "444e0000"  // 36 + 20000
      "57415645"  // WAVE
      "666d7420"  // "fmt "
      "10000000"  // 16
      "0700"
      "0100"  // mu-law, one channel
      "401f0000"
      "401f0000"  // 8000 samples and bytes per second
      "0100"
      "0800"        // block align 1, 8 bits
      "64617461"    // data
      "204e0000");  // 20000
  EXPECT_EQ(RecordingWaveFile::header(20000), expected);

  // With no data, the RIFF size at offset 4 holds only the 36 header bytes and the data size at
  // offset 40 is zero.
  const QByteArray empty = RecordingWaveFile::header(0);
  EXPECT_EQ(empty.size(), 44);
  EXPECT_EQ(empty.mid(4, 4), QByteArray::fromHex("24000000"));
  EXPECT_EQ(empty.mid(40, 4), QByteArray::fromHex("00000000"));
}

TEST(CallRecordingFile, NameUsesOneFixedPatternWhateverTheLocale) {
  struct Case {
    QDateTime at;
    int row;
    const char* name;
  };
  const Case cases[] = {
      {kSavedAt, 1, "12-13-2026--1-20-53--PM-1.wav"},
      {QDateTime(QDate(2026, 3, 7), QTime(0, 5, 9)), 12, "3-7-2026--12-05-09--AM-12.wav"},
      {QDateTime(QDate(1999, 11, 5), QTime(12, 0, 0)), 3, "11-5-1999--12-00-00--PM-3.wav"},
  };
  // The default locale is restored afterwards so later tests run under the usual one.
  const QLocale saved;
  for (const char* locale : {"en_US", "de_DE", "ja_JP"}) {
    QLocale::setDefault(QLocale(QLatin1String(locale)));
    for (const Case& c : cases)
      EXPECT_EQ(RecordingWaveFile::fileName(c.at, c.row), QLatin1String(c.name)) << locale;
  }
  QLocale::setDefault(saved);
}

TEST_F(CallRecordingTest, RecordsTheCallersAudioForRecordLenSeconds) {
  CallAudio call;
  ASSERT_NE(call.session, nullptr);
  CallRecorder recorder(log);
  // A two-second limit.
  ASSERT_TRUE(recorder.StartWaveIn(call.session.get(), 2));
  const QByteArray sent = knownAudio(0x10);
  call.send(sent);
  ASSERT_TRUE(waitFor([&] { return recorder.isTimeOver(); }));

  const QString path = recorder.SaveFile(appDir.path(), 1, kSavedAt);
  EXPECT_EQ(path, appDir.path() + QStringLiteral("/RecFiles/12-13-2026--1-20-53--PM-1.wav"));
  EXPECT_FALSE(recorder.isRecording());
  const QByteArray file = readFile(path);
  // The file holds the full limit, 2 × 8000 = 16000 data bytes plus the 44-byte header, although
  // only 1600 bytes were sent.
  ASSERT_EQ(file.size(), 44 + 2 * 8000);
  EXPECT_EQ(file.left(44), RecordingWaveFile::header(2 * 8000));
  expectOnlySilenceAround(file.mid(44), sent);

  // An independent reader takes it as 8 kHz audio of the same length.
  speech::WaveFileReader reader(path);
  QVector<qint16> samples;
  ASSERT_TRUE(reader.read(samples)) << reader.errorString().toStdString();
  EXPECT_EQ(samples.size(), 2 * 8000);

  const QString text = testenv::logText();
  EXPECT_TRUE(text.contains("Close Wave In"));
  EXPECT_TRUE(text.contains("Recorded File Name :: " + path));
}

TEST_F(CallRecordingTest, StoppedEarlyKeepsWhatWasRecorded) {
  CallAudio call;
  ASSERT_NE(call.session, nullptr);
  CallRecorder recorder(log);
  ASSERT_TRUE(recorder.StartWaveIn(call.session.get(), 5));
  const QByteArray sent = knownAudio(0x30);
  call.send(sent);
  // Waits for 20 frames (3200 bytes), twice what was sent, so silence is recorded as well, while
  // the five-second limit is still running.
  ASSERT_TRUE(waitFor([&] { return recorder.recordedBytes() >= 20 * kFrame; }));
  EXPECT_FALSE(recorder.isTimeOver());

  const QByteArray file = readFile(recorder.SaveFile(appDir.path(), 4, kSavedAt));
  ASSERT_GT(file.size(), 44);
  const quint32 dataSize = quint32(file.size() - 44);
  // Saving early keeps less than the full 40000 bytes, in whole frames only.
  EXPECT_LT(dataSize, 5u * 8000u);
  EXPECT_EQ(dataSize % kFrame, 0u);
  EXPECT_EQ(file.left(44), RecordingWaveFile::header(dataSize));
  expectOnlySilenceAround(file.mid(44), sent);
}

TEST_F(CallRecordingTest, TwoLinesRecordAtOnceWithoutTouchingEachOther) {
  CallAudio first, second;
  ASSERT_NE(first.session, nullptr);
  ASSERT_NE(second.session, nullptr);
  CallRecorder one(log), two(log);
  // One second each, so each file is 8044 bytes.
  ASSERT_TRUE(one.StartWaveIn(first.session.get(), 1));
  ASSERT_TRUE(two.StartWaveIn(second.session.get(), 1));
  const QByteArray sentOne = knownAudio(0x11);
  const QByteArray sentTwo = knownAudio(0x41);
  first.send(sentOne);
  second.send(sentTwo);
  ASSERT_TRUE(waitFor([&] { return one.isTimeOver() && two.isTimeOver(); }));

  const QString pathOne = one.SaveFile(appDir.path(), 1, kSavedAt);
  const QString pathTwo = two.SaveFile(appDir.path(), 2, kSavedAt);
  // The same save time with rows 1 and 2 still gives two different names.
  ASSERT_NE(pathOne, pathTwo);
  EXPECT_TRUE(pathTwo.endsWith("--PM-2.wav"));
  const QByteArray fileOne = readFile(pathOne);
  const QByteArray fileTwo = readFile(pathTwo);
  ASSERT_EQ(fileOne.size(), 44 + 8000);
  ASSERT_EQ(fileTwo.size(), 44 + 8000);
  expectOnlySilenceAround(fileOne.mid(44), sentOne);
  expectOnlySilenceAround(fileTwo.mid(44), sentTwo);
}

TEST_F(CallRecordingTest, RecordingThatCannotBeWrittenIsReportedNotStored) {
  CallAudio call;
  ASSERT_NE(call.session, nullptr);
  // A file where the folder should be: neither the folder nor the recording can be made.
  QFile blocker(appDir.path() + QStringLiteral("/RecFiles"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  CallRecorder recorder(log);
  ASSERT_TRUE(recorder.StartWaveIn(call.session.get(), 1));
  call.send(knownAudio(0x20));
  ASSERT_TRUE(waitFor([&] { return recorder.isTimeOver(); }));
  // A failed save returns an empty path and logs no file name.
  EXPECT_EQ(recorder.SaveFile(appDir.path(), 1, kSavedAt), QString());
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_TRUE(testenv::logText().contains("<<Error>> :: Save Recorded File :: Error :: "));
  EXPECT_FALSE(testenv::logText().contains("Recorded File Name :: "));
}

// Stands in for a full disk: no file of the process may grow past 4000 bytes
// (the recording needs 8044), so the write fails as it would with no space
// left. The log names the system's reason, and no partial file stays.
TEST_F(CallRecordingTest, ASaveThatFailsMidWriteLogsTheSystemsReason) {
  CallAudio call;
  ASSERT_NE(call.session, nullptr);
  CallRecorder recorder(log);
  ASSERT_TRUE(recorder.StartWaveIn(call.session.get(), 1));
  call.send(knownAudio(0x20));
  ASSERT_TRUE(waitFor([&] { return recorder.isTimeOver(); }));

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that going past the limit makes the write fail with EFBIG instead of
  // ending the process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered; the hard limit stays, so the saved limit can be restored.
  const rlimit small{4000, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const QString path = recorder.SaveFile(appDir.path(), 1, kSavedAt);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(path, QString());
  // The log carries the errno value and its system text.
  EXPECT_TRUE(testenv::logText().contains(
      QStringLiteral("<<Error>> :: Save Recorded File :: Error :: %1 : %2")
          .arg(EFBIG)
          .arg(QString::fromLocal8Bit(std::strerror(EFBIG)))))
      << testenv::logText().toStdString();
  EXPECT_EQ(QDir(appDir.path() + "/RecFiles").entryList(QDir::Files), QStringList());
}

TEST_F(CallRecordingTest, SavingAgainWithinTheSameSecondReplacesTheFile) {
  CallAudio call;
  ASSERT_NE(call.session, nullptr);
  CallRecorder recorder(log);
  ASSERT_TRUE(recorder.StartWaveIn(call.session.get(), 1));
  // No audio is sent, yet the one-second recording still fills 8000 data bytes.
  ASSERT_TRUE(waitFor([&] { return recorder.isTimeOver(); }));
  const QString first = recorder.SaveFile(appDir.path(), 1, kSavedAt);
  ASSERT_EQ(readFile(first).size(), 44 + 8000);

  // A zero-second recording saved with the same time and row reuses the first name and so replaces
  // the file with a shorter one.
  ASSERT_TRUE(recorder.StartWaveIn(call.session.get(), 0));
  const QString second = recorder.SaveFile(appDir.path(), 1, kSavedAt);
  EXPECT_EQ(second, first);
  EXPECT_LT(readFile(second).size(), 44 + 8000);
  // Hidden files are counted too, so any leftover file would show.
  EXPECT_EQ(QDir(appDir.path() + "/RecFiles").entryList(QDir::Files | QDir::Hidden).size(), 1)
      << "no temporary file is left behind";
}

TEST_F(CallRecordingTest, StartWithoutAudioOrWhileRecordingFails) {
  CallRecorder recorder(log);
  // A start without a media session is refused and leaves the recorder idle.
  EXPECT_FALSE(recorder.StartWaveIn(nullptr, 5));
  EXPECT_FALSE(recorder.isRecording());

  CallAudio call;
  ASSERT_NE(call.session, nullptr);
  ASSERT_TRUE(recorder.StartWaveIn(call.session.get(), 5));
  // A second start while recording is refused and the first recording goes on.
  EXPECT_FALSE(recorder.StartWaveIn(call.session.get(), 5));
  EXPECT_TRUE(recorder.isRecording());

  const QString text = testenv::logText();
  // Each refusal logs its own number.
  EXPECT_TRUE(text.contains("Start Recording :: <<Error>> : Could Not Open Wave Device : 2"));
  EXPECT_TRUE(text.contains("Start Recording :: <<Error>> : Could Not Open Wave Device : 4"));
}

TEST_F(CallRecordingTest, CallThatEndsFirstStillGivesTheFile) {
  // Held by pointer so the media session can be destroyed while the recording runs.
  auto call = std::make_unique<CallAudio>();
  ASSERT_NE(call->session, nullptr);
  CallRecorder recorder(log);
  ASSERT_TRUE(recorder.StartWaveIn(call->session.get(), 3));
  ASSERT_TRUE(waitFor([&] { return recorder.recordedBytes() >= 5 * kFrame; }));
  const qsizetype held = recorder.recordedBytes();
  call.reset();  // the media session goes with the call
  const QByteArray file = readFile(recorder.SaveFile(appDir.path(), 2, kSavedAt));
  // The test expects the file to hold exactly the bytes recorded before the session went.
  ASSERT_EQ(file.size(), 44 + held);
  EXPECT_EQ(file.left(44), RecordingWaveFile::header(quint32(held)));
}
