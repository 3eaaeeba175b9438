// Saves a script of 10,000 modules of every kind to a file and reads it
// back, several rounds, and prints the best rate of each in modules per
// second. Then reads scripts of 10,000 and 100,000 links ("AddScript="
// lines, each naming a script of its own) with every script they link, and
// prints the time of each: reading a script's links must stay linear in
// their number. The links are resolved as the call server resolves them
// (letter case and "\\" matched on disk), so a missing one has its folder
// looked through.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <memory>
#include <ctime>

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/ClsScript.h"
#include "lineconf/PathResolver.h"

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
    for (QLatin1String link : {ModuleProperty::NextModule, ModuleProperty::OnSuccess,
                               ModuleProperty::OnFail, ModuleProperty::KeyLinks[1]})
      if (module->Properties().Contains(link))
        module->Properties().Item(link).setValue(QStringLiteral("[Module %1]").arg(i + 1));
  }
  return script;
}

double perSecond(qint64 nanoseconds) {
  return kModuleCount * 1e9 / std::max<qint64>(nanoseconds, 1);
}

double processorMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// A main script linking `links` scripts, one in ten of them on disk (the
// others are missing, as a script may name files that are gone), and the
// time ReadAllScript takes over all of them, in milliseconds of processor
// time (a busy machine stretches the wall-clock time, not this); -1 on
// failure.
double readLinkedScripts(const QString& folder, int links, QTextStream& out) {
  QByteArray text = "[Connected]\r\nType=1\r\n\r\n[LinkScript]\r\nType=98\r\n";
  for (int i = 0; i < links; ++i) {
    const QString name = QStringLiteral("%1/linked-%2.qvs").arg(folder).arg(i);
    text += "AddScript=" + name.toUtf8() + "\r\n";
    if (i % 10 != 0) continue;
    QFile linked(name);
    if (!linked.open(QIODevice::WriteOnly)) return -1;
    linked.write("[Connected]\r\nType=1\r\n");
  }
  const QString mainName = QStringLiteral("%1/main-%2.qvs").arg(folder).arg(links);
  QFile main(mainName);
  if (!main.open(QIODevice::WriteOnly)) return -1;
  main.write(text);
  main.close();

  const double startMs = processorMs();
  ClsScript reader;
  auto resolver = std::make_shared<lineconf::PathResolver>();
  reader.setPathResolver(
      [resolver](const QString& stored) { return resolver->resolvePath(stored); });
  const auto set = reader.ReadAllScript(mainName);
  const double elapsedMs = processorMs() - startMs;
  if (!set || set->Count() != 1 + (links + 9) / 10) {
    out << "reading the links failed: " << reader.lastError().text() << Qt::endl;
    return -1;
  }
  return elapsedMs;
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

  for (const int links : {10000, 100000}) {
    QTemporaryDir linkDir;
    const double ms = readLinkedScripts(linkDir.path(), links, out);
    if (ms < 0) return 1;
    out << "script of " << links << " links (one in ten on disk), read with them: " << ms
        << " ms of processor time" << Qt::endl;
  }
  return 0;
}
