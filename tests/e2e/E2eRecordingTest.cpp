// A caller's message recorded through a real call: sipp streams known
// mu-law audio into a record module; the recording file, its header and its
// samples, and the call-log row that names it.
#include <QDir>
#include <QFile>
#include <QtEndian>

#include "CallServerFixture.h"
#include "CallerScenario.h"

void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

constexpr int kRecordSeconds = 3;

// 1.5 s of a ramp of mu-law codes, none of them a code of silence.
QByteArray knownAudio() {
  QByteArray audio;
  for (int i = 0; i < 12000; ++i) audio.append(char(0x10 + i % 0x60));
  return audio;
}

QByteArray withoutSilence(QByteArray samples) {
  samples.removeIf([](char c) { return quint8(c) == 0xff || quint8(c) == 0x7f; });
  return samples;
}

class E2eRecording : public CallServerFixture {};

TEST_F(E2eRecording, TheCallersAudioLandsInTheRecordingFileAndTheRow) {
  const QString script = writeScript(
      "Record.qvs",
      {"[Connected]\nType=1\nNextModule=[Message]",
       QStringLiteral("[Message]\nType=7\nRecordLen=%1\nPlayBeep=False\nStopOnDigit=False\n"
                      "OnFinish=[End Call]")
           .arg(kRecordSeconds),
       "[End Call]\nType=0"});
  const QString rawFile = QDir(appFolder_).filePath("message.ulaw");
  QFile raw(rawFile);
  ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
  raw.write(knownAudio());
  raw.close();

  startServer(1);
  startLine(0, script);
  // The stream starts once the recording surely runs, and ends before it does.
  CallerScenario caller("300", {"pause:500", "audio:" + rawFile},
                        CallerScenario::Ending::ServerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));

  const QStringList files = QDir(appFolder_ + "/RecFiles").entryList({"*.wav"}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  const QString path = QDir(appFolder_ + "/RecFiles").filePath(files.first());
  EXPECT_TRUE(files.first().endsWith("-1.wav")) << files.first().toStdString();
  QFile wave(path);
  ASSERT_TRUE(wave.open(QIODevice::ReadOnly));
  const QByteArray bytes = wave.readAll();
  ASSERT_GE(bytes.size(), 44);
  const char* h = bytes.constData();
  const qsizetype dataSize = bytes.size() - 44;
  EXPECT_EQ(bytes.left(4), "RIFF");
  EXPECT_EQ(qFromLittleEndian<quint32>(h + 4), 36 + dataSize);
  EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
  EXPECT_EQ(qFromLittleEndian<quint32>(h + 16), 16u);
  EXPECT_EQ(qFromLittleEndian<quint16>(h + 20), 7);  // mu-law
  EXPECT_EQ(qFromLittleEndian<quint16>(h + 22), 1);
  EXPECT_EQ(qFromLittleEndian<quint32>(h + 24), 8000u);
  EXPECT_EQ(qFromLittleEndian<quint32>(h + 28), 8000u);
  EXPECT_EQ(qFromLittleEndian<quint16>(h + 32), 1);
  EXPECT_EQ(qFromLittleEndian<quint16>(h + 34), 8);
  EXPECT_EQ(bytes.mid(36, 4), "data");
  EXPECT_EQ(qFromLittleEndian<quint32>(h + 40), quint32(dataSize));
  // The record timer ends the recording when it holds RecordLen seconds.
  EXPECT_EQ(dataSize, kRecordSeconds * 8000);
  // What the caller sent, whole and in order, with silence around it.
  EXPECT_TRUE(withoutSilence(bytes.mid(44)) == knownAudio())
      << "non-silent bytes recorded: " << withoutSilence(bytes.mid(44)).size();

  const QStringList row = callLogRows().first();
  EXPECT_EQ(row[3], path);
  EXPECT_EQ(row[2], "[Connected] : Message Recorded : " + path + "  [Message]  [End Call]");

  EXPECT_TRUE(containsInOrder(
      logLines(), {"[Message] :: Recording ", "Start Recording ", "Record Timer :: Time over",
                   "Stop Recording", "Close Wave In", "Recorded File Name :: " + path,
                   "Process Module :: [Message]", "Module Type :: 7", "Next Module :: [End Call]",
                   "Process Module :: [End Call]", "Disconnect Call "}));
}

}  // namespace
