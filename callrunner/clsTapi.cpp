#include "clsTapi.h"

#include "platform/speech/SpeechEngine.h"
#include "platform/telephony/TelephonyAddress.h"

clsTapi::clsTapi(CellWriter grid, QObject* parent) : QObject(parent), row_(std::move(grid)) {}

clsTapi::~clsTapi() = default;

void clsTapi::InitTAPI(const QString& sAddress, int iRowNo, const QString& sClAppPt,
                       const QString& strScriptName) {
  LineFiles& files = line_.files();
  if (!strScriptName.isEmpty()) files.strScriptFile = strScriptName;
  files.strClAppPath = sClAppPt;
  files.strBeepFileName = sClAppPt + QStringLiteral("\\greeting\\beep.wav");
  row_.setRowNumber(iRowNo);
  if (!line_.open(sAddress, sClAppPt)) return;
  connectLine();
  // A failed registration is logged and shown by itself; the line still
  // loads its scripts, though no call reaches it.
  line_.RegisterNotification1();
  log_.setLog(QStringLiteral("Token Number :: ") + QString::number(line_.token()));
  // The synthesiser loads on the speech thread now, not when the first
  // caller's voice needs it (the answer waited the whole load).
  speech::SpeechEngine::instance();
  session_.LoadScriptFile();
}

// The address's offered calls and rings reach the call session as they
// come; the session puts what changes the flow in the line's order of
// events.
void clsTapi::connectLine() {
  connect(line_.address(), &telephony::TelephonyAddress::callNotification, &session_,
          &CallSession::callArrived);
  connect(line_.address(), &telephony::TelephonyAddress::ringing, &session_,
          &CallSession::ringArrived);
}

void clsTapi::release(std::function<void()> done) {
  session_.release();
  line_.release(std::move(done));
}

QVariant clsTapi::dialout(const QString& number) {
  session_.dialout(number);
  return {};
}
