// The document on a canvas with no designer window: a real script file
// opened and saved again comes back the same, saving it twice gives the
// same bytes, and failed opens and saves leave the document as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

#include "flowblocks/VexaModule.h"
#include "flowcore/script/ClsScript.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/script/clsModules.h"
#include "flowcore/script/colIVRS.h"
#include "flowsmith/shell/ScriptCanvas.h"
#include "flowsmith/shell/ScriptDocument.h"
#include "tests/support/TestEnvironment.h"

using namespace flowcore;

namespace {

QString scratch(const QString& name) { return QDir(testenv::scratchFolder()).filePath(name); }

QString sampleScript() { return QStringLiteral(IVR_SOURCE_DIR) + "/data/Scripts/Sample.qvs"; }

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every module of a script file but the common one (a script without one
// gets the default one), a line each in the order of their names: name,
// kind, place and link values.
std::string modulesOf(const QString& path) {
  ClsScript reader;
  const auto script = reader.ReadScript(path);
  QStringList modules;
  if (!script) return {};
  for (const auto& node : *script) {
    if (node->ModuleType() == mtCommon) continue;
    QStringList facts{QString::number(node->ModuleType()),
                      QString::number(node->getModule()->Left()),
                      QString::number(node->getModule()->Top())};
    for (const QString& property : ModuleLinks::linkProperties(node->ModuleType()))
      facts << property + "=" + ModuleLinks::value(*node, property);
    modules << node->ModuleName() + " " + facts.join(' ');
  }
  modules.sort();
  return modules.join('\n').toStdString();
}

// A canvas on its own host widget and the document over it.
struct DocumentOnCanvas {
  DocumentOnCanvas() { document.loadDefault(); }
  QWidget host;
  ScriptCanvas canvas{&host};
  ScriptDocument document{canvas};
};

TEST(FlowsmithScriptDocument, OpenedScriptSavesBackTheSameAndSavingIsStable) {
  DocumentOnCanvas first;
  ASSERT_EQ(first.document.open(sampleScript()), ScriptDocument::OpenResult::Opened);
  EXPECT_EQ(first.document.fileName(), sampleScript());
  EXPECT_FALSE(first.document.isChanged());
  const int modules = int(QString::fromStdString(modulesOf(sampleScript())).count('\n')) + 1;
  EXPECT_EQ(first.canvas.moduleUpperBound(), modules - 1) << "a box for every module";

  ASSERT_TRUE(first.document.save(scratch("copy")));
  EXPECT_EQ(first.document.fileName(), scratch("copy.qvs")) << "the extension is appended";
  EXPECT_EQ(modulesOf(scratch("copy.qvs")), modulesOf(sampleScript()));

  DocumentOnCanvas second;
  ASSERT_EQ(second.document.open(scratch("copy.qvs")), ScriptDocument::OpenResult::Opened);
  ASSERT_TRUE(second.document.save(scratch("again.qvs")));
  EXPECT_EQ(second.document.fileName(), scratch("again.qvs"));
  EXPECT_EQ(bytesOf(scratch("again.qvs")), bytesOf(scratch("copy.qvs")));
}

TEST(FlowsmithScriptDocument, ChangesOnTheCanvasMarkItUntilSavedOrOpened) {
  DocumentOnCanvas opened;
  EXPECT_FALSE(opened.document.isChanged());
  const int play = opened.canvas.AddModuleAt(mtPlayClass, 4000, 1500);
  emit opened.canvas.cmVexaModule(play)->Change();
  EXPECT_TRUE(opened.document.isChanged());
  ASSERT_TRUE(opened.document.save(scratch("marked.qvs")));
  EXPECT_FALSE(opened.document.isChanged());
  opened.canvas.RemoveModule(play);
  EXPECT_TRUE(opened.document.isChanged());
}

struct OpenCase {
  const char* name;
  QByteArray content;  // no file when empty
  ScriptDocument::OpenResult result;
};

// A file that cannot be opened leaves the canvas, the common module and the
// file name as they were; the document counts as unchanged either way.
TEST(FlowsmithScriptDocument, UnopenedFilesLeaveTheScriptAsItWas) {
  const OpenCase cases[] = {
      {"missing", {}, ScriptDocument::OpenResult::NoSuchFile},
      {"no-start", "[Play 2]\r\nType=3\r\n\r\n", ScriptDocument::OpenResult::Refused},
  };
  for (const OpenCase& c : cases) {
    DocumentOnCanvas opened;
    const QString path = scratch(QString(c.name) + ".qvs");
    if (!c.content.isEmpty()) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.content);
    }
    opened.document.setFileName(scratch("before.qvs"));
    const auto common = opened.document.commonModule();
    const int play = opened.canvas.AddModuleAt(mtPlayClass, 4000, 1500);
    opened.document.setChanged(true);

    EXPECT_EQ(opened.document.open(path), c.result) << c.name;
    EXPECT_NE(opened.canvas.cmVexaModule(play), nullptr) << c.name;
    EXPECT_EQ(opened.canvas.drawLine().LineMatrix(0, 1), 1) << c.name;
    EXPECT_EQ(opened.document.commonModule(), common) << c.name;
    EXPECT_EQ(opened.document.fileName(), scratch("before.qvs")) << c.name;
    EXPECT_FALSE(opened.document.isChanged()) << c.name;
    if (c.result == ScriptDocument::OpenResult::Refused)
      EXPECT_EQ(opened.document.lastError().fileName(), path) << c.name;
  }
}

struct SaveCase {
  const char* name;
  std::function<void(DocumentOnCanvas&)> spoil;  // makes the save fail
  QString target;
};

TEST(FlowsmithScriptDocument, FailedSaveKeepsTheFileNameAndTheChanges) {
  QFile blocker(scratch("not-a-folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const SaveCase cases[] = {
      {"two modules of one name",
       [](DocumentOnCanvas& d) {
         d.canvas.cmVexaModule(2)->ModuleClass()->setModuleName("End Call");
       },
       scratch("clash")},
      {"folder is a file", [](DocumentOnCanvas&) {}, scratch("not-a-folder/script.qvs")},
  };
  for (const SaveCase& c : cases) {
    DocumentOnCanvas saved;
    saved.canvas.AddModuleAt(mtPlayClass, 4000, 1500);
    saved.document.setFileName(scratch("earlier.qvs"));
    saved.document.setChanged(true);
    c.spoil(saved);
    EXPECT_FALSE(saved.document.save(c.target)) << c.name;
    const QString written = c.target.endsWith(".qvs") ? c.target : c.target + ".qvs";
    EXPECT_EQ(saved.document.lastError().fileName(), written) << c.name;
    EXPECT_FALSE(saved.document.lastError().reason().isEmpty()) << c.name;
    EXPECT_FALSE(QFile::exists(written)) << c.name;
    EXPECT_EQ(saved.document.fileName(), scratch("earlier.qvs")) << c.name;
    EXPECT_TRUE(saved.document.isChanged()) << c.name;
  }
}

}  // namespace
