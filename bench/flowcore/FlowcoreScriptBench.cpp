// Saves a script of 10,000 modules of every kind to a file and reads it
// back, several rounds, and prints the best rate of each in modules per
// second.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "flowcore/script/ClsScript.h"

using namespace flowcore;

namespace {

constexpr int kModuleCount = 10000;
constexpr int kRounds = 5;

const VexaModuleType kKinds[] = {mtTerminate,   mtTimeout,       mtPlayClass,   mtDigitClass,
                                 mtNumberClass, mtTransferClass, mtRecordClass, mtQueryClass,
                                 mtEmailClass,  mtSendFax,       mtExecuteApp,  mtOpenScript,
                                 mtCondition};

colIVRS buildScript() {
  colIVRS script;
  script.Add("Connected", mtConnected)->getModule()->setDescription("Start");
  script.Add("LinkScript", mtCommon);
  for (int i = static_cast<int>(script.Count()); i < kModuleCount; ++i) {
    const VexaModuleType kind = kKinds[i % std::size(kKinds)];
    auto module = script.Add(QStringLiteral("Module %1").arg(i), kind)->getModule();
    module->setDescription(QStringLiteral("Module number %1").arg(i));
    module->setTop(i * 15);
    module->setLeft(i * 30);
    for (const char* link : {"NextModule", "OnSuccess", "OnFail", "OnDigit1"})
      if (module->Properties().Contains(link))
        module->Properties().Item(link).setValue(QStringLiteral("[Module %1]").arg(i + 1));
  }
  return script;
}

double perSecond(qint64 nanoseconds) {
  return kModuleCount * 1e9 / std::max<qint64>(nanoseconds, 1);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTemporaryDir dir;
  const QString fileName = dir.filePath("bench.qvs");
  const colIVRS script = buildScript();

  qint64 bestWrite = std::numeric_limits<qint64>::max();
  qint64 bestRead = std::numeric_limits<qint64>::max();
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    ClsScript writer;
    if (!writer.SaveScript(fileName, script)) {
      out << "save failed: " << writer.lastError().text() << Qt::endl;
      return 1;
    }
    bestWrite = std::min(bestWrite, timer.nsecsElapsed());

    timer.restart();
    ClsScript reader;
    const auto readBack = reader.ReadScript(fileName);
    bestRead = std::min(bestRead, timer.nsecsElapsed());
    if (!readBack || readBack->Count() != kModuleCount) {
      out << "read failed: " << reader.lastError().text() << Qt::endl;
      return 1;
    }
  }
  out << "script of " << kModuleCount << " modules, best of " << kRounds << " rounds" << Qt::endl;
  out << "write: " << qRound64(perSecond(bestWrite)) << " modules/s" << Qt::endl;
  out << "read:  " << qRound64(perSecond(bestRead)) << " modules/s" << Qt::endl;
  return 0;
}
