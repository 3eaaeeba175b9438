/*
 * Builds a sipp XML scenario from a caller number, a step list and an ending, writes it to a
 * numbered file in the scratch folder, and runs sipp on it under `timeout` for a single call. The
 * INVITE, BYE and REFER blocks are text templates filled by QString::arg, and steps become pause,
 * key-pcap, RTP-stream or transfer elements. Each run takes fresh loopback ports; when sipp ends
 * having failed to bind, the finished handler launches it again, at most kMaxBindRetries more
 * times. waitForSuccess judges the last run's exit, and report reads its error file.
 */
#include "CallerScenario.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "tests/support/TestEnvironment.h"

namespace {

// %1 is the caller number, used in From and Contact; %2 is the media port of the SDP offer.
// Bracketed words are sipp keywords filled per call. After an optional 100 and 180, the 200 must
// come before the ACK is sent.
const char* const kInvite = R"(
  <send retrans="500"><![CDATA[
      INVITE sip:ivr@[remote_ip]:[remote_port] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
      From: <sip:%1@[local_ip]:[local_port]>;tag=[pid]SIPpTag[call_number]
      To: <sip:ivr@[remote_ip]:[remote_port]>
      Call-ID: [call_id]
      CSeq: 1 INVITE
      Contact: <sip:%1@[local_ip]:[local_port]>
      Max-Forwards: 70
      Content-Type: application/sdp
      Content-Length: [len]

      v=0
      o=caller 1 1 IN IP[local_ip_type] [local_ip]
      s=-
      c=IN IP[media_ip_type] [media_ip]
      t=0 0
      m=audio %2 RTP/AVP 0 101
      a=rtpmap:0 PCMU/8000
      a=rtpmap:101 telephone-event/8000
      a=fmtp:101 0-15

    ]]></send>
  <recv response="100" optional="true"/>
  <recv response="180" optional="true"/>
  <recv response="200" rrs="true"/>
  <send><![CDATA[
      ACK [next_url] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
      [routes]
      From: <sip:%1@[local_ip]:[local_port]>;tag=[pid]SIPpTag[call_number]
      To: <sip:ivr@[remote_ip]:[remote_port]>[peer_tag_param]
      Call-ID: [call_id]
      CSeq: 1 ACK
      Max-Forwards: 70
      Content-Length: 0

    ]]></send>
)";

const char* const kCallerBye = R"(
  <send retrans="500"><![CDATA[
      BYE [next_url] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
      [routes]
      From: <sip:%1@[local_ip]:[local_port]>;tag=[pid]SIPpTag[call_number]
      To: <sip:ivr@[remote_ip]:[remote_port]>[peer_tag_param]
      Call-ID: [call_id]
      CSeq: 2 BYE
      Max-Forwards: 70
      Content-Length: 0

    ]]></send>
  <recv response="200"/>
)";

// Waits for the server's BYE and answers 200 OK by copying that BYE's own Via, From, To, Call-ID
// and CSeq headers.
const char* const kServerBye = R"(
  <recv request="BYE"/>
  <send><![CDATA[
      SIP/2.0 200 OK
      [last_Via:]
      [last_From:]
      [last_To:]
      [last_Call-ID:]
      [last_CSeq:]
      Content-Length: 0

    ]]></send>
)";

// %1 is the expected extension: check_it fails the call when the REFER's Refer-To header does not
// hold "sip:%1@". After the 202, a NOTIFY whose sipfrag body reads 200 OK reports the transfer's
// success, and its 200 is awaited.
const char* const kTransfer = R"(
  <recv request="REFER">
    <action>
      <ereg regexp="sip:%1@" search_in="hdr" header="Refer-To:" check_it="true" assign_to="target"/>
    </action>
  </recv>
  <Reference variables="target"/>
  <send><![CDATA[
      SIP/2.0 202 Accepted
      [last_Via:]
      [last_From:]
      [last_To:]
      [last_Call-ID:]
      [last_CSeq:]
      Contact: <sip:caller@[local_ip]:[local_port]>
      Content-Length: 0

    ]]></send>
  <send retrans="500"><![CDATA[
      NOTIFY [next_url] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
      [routes]
      From: <sip:caller@[local_ip]:[local_port]>;tag=[pid]SIPpTag[call_number]
      To: <sip:ivr@[remote_ip]:[remote_port]>[peer_tag_param]
      Call-ID: [call_id]
      CSeq: 2 NOTIFY
      Contact: <sip:caller@[local_ip]:[local_port]>
      Event: refer
      Subscription-State: terminated;reason=noresource
      Max-Forwards: 70
      Content-Type: message/sipfrag
      Content-Length: [len]

      SIP/2.0 200 OK
    ]]></send>
  <recv response="200"/>
)";

QString keyFile(const QString& key) {
  // "*" and "#" map to star and pound, and any other key is used as is, so "key:5" plays
  // dtmf_2833_5.pcap.
  const QString name = key == "*" ? "star" : key == "#" ? "pound" : key;
  return QStringLiteral("/usr/share/sip-tester/dtmf_2833_%1.pcap").arg(name);
}

}  // namespace

QString CallerScenario::scenarioText(const QString& callerNumber, const QStringList& steps,
                                     Ending ending, quint16 answerPort) {
  QString text = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<!DOCTYPE scenario SYSTEM \"sipp.dtd\">\n"
      "<scenario name=\"caller\">\n");
  // Zero keeps sipp's own [media_port] in the offer; a given port sends the server's audio there
  // instead.
  const QString mediaPort =
      answerPort == 0 ? QStringLiteral("[media_port]") : QString::number(answerPort);
  text += QString::fromLatin1(kInvite).arg(callerNumber, mediaPort);
  for (qsizetype i = 0; i < steps.size(); ++i) {
    const QString& step = steps[i];
    // Everything after the first colon, so an audio path that holds a colon stays whole.
    const QString value = step.section(u':', 1);
    // The server may answer the last key at once (a BYE, a REFER), which
    // sipp would take as unexpected while it still paused after the key.
    const bool serverActsNext = i + 1 < steps.size() ? steps[i + 1].startsWith("transfer:")
                                                     : ending == Ending::ServerHangsUp;
    const bool pauseAfterKey = !serverActsNext;
    // A step with any other prefix adds nothing to the scenario.
    if (step.startsWith("pause:"))
      text += QStringLiteral("  <pause milliseconds=\"%1\"/>\n").arg(value);
    else if (step.startsWith("key:"))
      text += QStringLiteral("  <nop><action><exec play_pcap_audio=\"%1\"/></action></nop>\n%2")
                  .arg(keyFile(value), pauseAfterKey ? "  <pause milliseconds=\"250\"/>\n" : "");
    else if (step.startsWith("audio:"))
      text += QStringLiteral("  <nop><action><exec rtp_stream=\"%1,1,0\"/></action></nop>\n")
                  .arg(value);
    else if (step.startsWith("transfer:"))
      text += QString::fromLatin1(kTransfer).arg(value);
  }
  // CallerVanishes adds neither block, so the scenario ends right after its steps and sipp leaves
  // without a BYE.
  if (ending == Ending::CallerHangsUp)
    text += QString::fromLatin1(kCallerBye).arg(callerNumber);
  else if (ending == Ending::ServerHangsUp)
    text += QString::fromLatin1(kServerBye);
  text += QStringLiteral("</scenario>\n");
  return text;
}

CallerScenario::CallerScenario(const QString& callerNumber, const QStringList& steps, Ending ending,
                               quint16 answerPort) {
  // A process-wide count keeps each scenario's files apart: the first scenario writes caller-1.xml
  // and logs to caller-1-errors.log.
  static int counter = 0;
  const QString folder = testenv::scratchFolder();
  file_ = QDir(folder).filePath(QStringLiteral("caller-%1.xml").arg(++counter));
  errorFile_ = QDir(folder).filePath(QStringLiteral("caller-%1-errors.log").arg(counter));
  QFile file(file_);
  if (file.open(QIODevice::WriteOnly))
    file.write(scenarioText(callerNumber, steps, ending, answerPort).toUtf8());
  process_.setProcessChannelMode(QProcess::MergedChannels);
}

CallerScenario::~CallerScenario() { testenv::stopTimedProcess(process_); }

void CallerScenario::start(quint16 targetPort) {
  targetPort_ = targetPort;
  // Connected with process_ as its context. Each finish of a run that failed to bind launches
  // again, so sipp runs at most four times.
  QObject::connect(&process_, &QProcess::finished, &process_, [this] {
    if (bindRetries_ >= kMaxBindRetries || !failedToBind()) return;
    ++bindRetries_;
    launch();
  });
  launch();
}

QStringList CallerScenario::sippArguments(int runSeconds, const QString& scenarioFile,
                                          const QString& errorFile) {
  // The first element is timeout's limit in seconds, then the sipp command with -p for SIP, -mp
  // for a four-port media block and -cp for its control port, each found free at this moment, and
  // -nostdin so it reads no keyboard.
  return {QString::number(runSeconds),
          "sipp",
          "-sf",
          scenarioFile,
          "-i",
          "127.0.0.1",
          "-mi",
          "127.0.0.1",
          "-p",
          QString::number(testenv::freeUdpPort()),
          "-mp",
          QString::number(testenv::freeUdpPortBlock(4)),
          "-cp",
          QString::number(testenv::freeUdpPort()),
          "-nostdin",
          "-trace_err",
          "-error_file",
          errorFile};
}

void CallerScenario::launch() {
  // Removing the previous run's error file keeps failedToBind from reading an older failure.
  QFile::remove(errorFile_);
  QStringList arguments = sippArguments(40, file_, errorFile_);
  // -m 1 ends sipp after one call; the target comes last, after every option.
  arguments << "-m"
            << "1" << QStringLiteral("127.0.0.1:%1").arg(targetPort_);
  process_.start("timeout", arguments);
  process_.waitForStarted();
}

bool CallerScenario::failedToBind() const {
  QFile errors(errorFile_);
  // Both a nonzero exit and the error text are needed, so a run that failed for any other reason
  // is not repeated.
  return process_.exitCode() != 0 && errors.open(QIODevice::ReadOnly) &&
         errors.readAll().contains("errno = 98");
}

bool CallerScenario::waitForSuccess(int timeoutMs) {
  (void)QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
  return process_.state() == QProcess::NotRunning &&
         process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

QString CallerScenario::report() const {
  QFile errors(errorFile_);
  QString text = QStringLiteral("sipp exit code %1\n").arg(process_.exitCode());
  // Only the last 4000 bytes of the error log are kept, so a long trace stays readable in the
  // assertion message.
  if (errors.open(QIODevice::ReadOnly)) text += QString::fromUtf8(errors.readAll().right(4000));
  return text;
}
