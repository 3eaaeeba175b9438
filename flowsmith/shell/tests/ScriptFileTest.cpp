// Opening, saving and running through real script files: a script with
// every module kind and every link survives save and open with its boxes,
// places, links and arrows; save names; failed saves and refused files;
// the run command and its prompt.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>

#include "DesignerFixture.h"
#include "flowcore/script/ClsScript.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/script/clsModules.h"
#include "flowcore/script/colIVRS.h"
#include "lineconf/ApplicationFolder.h"
#include "tests/support/TestEnvironment.h"

using namespace flowcore;

namespace {

// One module as writeScript puts it into a file and expectScript expects it back on the canvas.
// kind is cast to VexaModuleType; left and top are the box's place; compact is its shown size.
// Each link names its target module by name, and ModuleLinks::linkValue turns that name into the
// stored property value.
struct ModuleSpec {
  const char* name;
  int kind;
  int left;
  int top;
  bool compact;
  QList<QPair<QString, QString>> links;  // property, target name
};

// Every kind; every link property of every kind; two keys to one target, a
// module linking to itself and a link to a module that does not exist.
QList<ModuleSpec> everyKind() {
  // The menu's links are the ten digit keys, star, hash and the time-out. Digits 0 and 1 both lead
  // to Account, and OnStar leads back to Menu itself.
  QList<QPair<QString, QString>> menu;
  const char* digitTargets[] = {"Account", "Account", "Record",   "Query", "Mail",
                                "Run",     "Check",   "Transfer", "Other", "End Call"};
  for (int digit = 0; digit <= 9; ++digit)
    menu.append(qMakePair(QString("OnDigit%1").arg(digit), QString(digitTargets[digit])));
  menu.append(qMakePair(QString("OnStar"), QString("Menu")));
  menu.append(qMakePair(QString("OnHash"), QString("Fax")));
  menu.append(qMakePair(QString("OnTimeOut"), QString("Late")));
  // Kinds 0 to 13 each appear once across these 14 modules. Mail's OnFail names Nowhere, which no
  // spec defines, so its value is stored and checked but no arrow is expected for it.
  return {
      {"Connected", 1, 1215, 675, true, {{"NextModule", "Welcome"}}},
      {"End Call", 0, 1215, 9000, true, {}},
      {"Welcome", 3, 4000, 675, false, {{"NextModule", "Menu"}}},
      {"Menu", 4, 4000, 2500, true, menu},
      {"Account", 5, 7000, 600, true, {{"OnSuccess", "Query"}, {"OnTimeOut", "Late"}}},
      {"Record", 7, 7000, 2000, true, {{"OnFinish", "End Call"}}},
      {"Query",
       8,
       10000,
       600,
       false,
       {{"OnSuccess", "Mail"}, {"OnFail", "End Call"}, {"OnNoRecord", "Welcome"}}},
      {"Mail", 9, 10000, 2500, true, {{"OnSuccess", "Run"}, {"OnFail", "Nowhere"}}},
      {"Run", 11, 10000, 4000, true, {{"OnSuccess", "Check"}, {"OnFail", "End Call"}}},
      {"Check", 13, 7000, 5000, true, {{"OnSuccess", "Transfer"}, {"OnFail", "Check"}}},
      {"Transfer", 6, 4000, 6500, true, {}},
      {"Other", 12, 7000, 7000, true, {}},
      {"Fax", 10, 10000, 7000, true, {}},
      {"Late", 2, 1215, 5000, true, {{"NextModule", "Menu"}}},
  };
}

// Builds the script in a colIVRS and writes it with ClsScript, bypassing the designer. Each module
// gets the description "About <name>", which expectScript reads back as the box text. A failed
// save fails the test with the writer's error text; as an ASSERT in a void helper, it returns only
// from this function.
void writeScript(const QString& path, const QList<ModuleSpec>& modules) {
  colIVRS script;
  for (const ModuleSpec& spec : modules) {
    auto node = script.Add(spec.name, VexaModuleType(spec.kind));
    auto module = node->getModule();
    module->setLeft(spec.left);
    module->setTop(spec.top);
    module->setCompact(spec.compact);
    module->setDescription(QString("About %1").arg(spec.name));
    for (const auto& [property, target] : spec.links)
      ModuleLinks::setValue(*node, property, ModuleLinks::linkValue(target));
  }
  // The common module is added after every spec and holds one linked script, which expectScript
  // reads back as ScriptName(1).
  auto common = script.Add("LinkScript", mtCommon);
  std::dynamic_pointer_cast<clsCommon>(common->getModule())->AddScript("other.qvs");
  ClsScript writer;
  ASSERT_TRUE(writer.SaveScript(path, script)) << writer.lastError().text().toStdString();
}

QString scratch(const QString& name) { return QDir(testenv::scratchFolder()).filePath(name); }

class FlowsmithScriptFile : public DesignerFixture {
 protected:
  // Queues path as the fake chooser's next answer and then triggers File Open as a user would. The
  // result is whichever canvas is active afterwards.
  frmScriptViewer* openThroughMenu(const QString& path) {
    fakes.files->answers = {path};
    main->findChild<QAction*>("mnuFileOpen")->trigger();
    return main->activeCanvas();
  }

  // Every link of every spec whose target exists has a routed arrow, and
  // there is no other arrow.
  void expectScript(frmScriptViewer* viewer, const QList<ModuleSpec>& modules) {
    // expectRoutedArrow and arrowCount take no viewer, so the fixture's canvas is pointed at this
    // one before they run.
    canvas = viewer;
    // This is a set, so several links between the same two boxes, such as Menu's digits 0 and 1 to
    // Account, expect a single arrow.
    QSet<QPair<int, int>> pairs;
    for (const ModuleSpec& spec : modules) {
      VexaModule* box = boxNamed(*viewer, spec.name);
      ASSERT_NE(box, nullptr) << spec.name;
      EXPECT_EQ(box->ModuleType(), spec.kind) << spec.name;
      EXPECT_EQ(box->Caption(), spec.name);
      EXPECT_EQ(box->Text(), QString("About %1").arg(spec.name));
      EXPECT_FLOAT_EQ(box->Left(), spec.left) << spec.name;
      EXPECT_FLOAT_EQ(box->Top(), spec.top) << spec.name;
      EXPECT_EQ(box->Compact(), spec.compact) << spec.name;
      for (const auto& [property, target] : spec.links) {
        // Every link's stored value must match, even a link to a module with no box, such as Mail
        // to Nowhere.
        EXPECT_EQ(ModuleLinks::value(*box->ModuleClass(), property),
                  ModuleLinks::linkValue(target));
        // A target with no box gives an index below zero here and adds no pair.
        const int to = boxIndexNamed(*viewer, target);
        if (to >= 0) pairs.insert({boxIndexNamed(*viewer, spec.name), to});
      }
    }
    for (const auto& [from, to] : pairs) expectRoutedArrow(from, to);
    // Every pair has an arrow and the counts are equal, so no extra arrow exists. For everyKind,
    // the 28 links, less the repeated Account digit and the Nowhere link, give 26 pairs, including
    // the self pairs Menu to Menu and Check to Check.
    EXPECT_EQ(arrowCount(), pairs.size());
    auto common = std::dynamic_pointer_cast<clsCommon>(viewer->commonModule()->getModule());
    ASSERT_TRUE(common);
    EXPECT_EQ(viewer->commonModule()->ModuleName(), "LinkScript");
    EXPECT_EQ(common->ScriptName(1), "other.qvs");
    // A script just opened, including one read back after a save, must not count as changed.
    EXPECT_FALSE(viewer->isChanged());
  }
};

TEST_F(FlowsmithScriptFile, EveryKindAndEveryLinkSurviveSaveAndOpen) {
  const QString source = scratch("every-kind.qvs");
  writeScript(source, everyKind());
  frmScriptViewer* opened = openThroughMenu(source);
  // An opened file's caption is its whole path with the extension, unlike the caption after a
  // save.
  EXPECT_EQ(opened->windowTitle(), source);
  EXPECT_EQ(opened->FileName(), source);
  expectScript(opened, everyKind());
  // Two keys of the menu lead to one box: one arrow.
  const int menu = boxIndexNamed(*opened, "Menu");
  // The arrow count in expectScript already allows only one arrow for this pair; here it must also
  // be present in the matrix.
  EXPECT_GT(opened->drawLine().LineMatrix(menu, boxIndexNamed(*opened, "Account")), 0);

  const QString copy = scratch("copy.qvs");
  fakes.files->answers = {copy};
  // SaveScript(true) asks for a name even though the script already has one.
  ASSERT_TRUE(opened->SaveScript(true));
  // After a save, the caption is the path without the appended .qvs.
  EXPECT_EQ(opened->windowTitle(), scratch("copy"));
  // The proposed name is the caption plus .qvs. An opened file's caption is its whole path, so the
  // proposal ends in .qvs.qvs.
  EXPECT_EQ(fakes.files->requests.last().fileName, source + ".qvs");
  expectScript(openThroughMenu(copy), everyKind());
}

TEST_F(FlowsmithScriptFile, SaveProposesTheCaptionAndAppendsTheExtensionExactly) {
  place(3, 4000, 1500);
  // The upper-case .QVS does not count as the extension. .qvs is appended exactly, so the file
  // becomes SCRIPT.QVS.qvs, and the caption keeps SCRIPT.QVS.
  const QString typed = scratch("SCRIPT.QVS");
  fakes.files->answers = {typed};
  ASSERT_TRUE(canvas->SaveScript());
  const FileChooser::Request request = fakes.files->requests.last();
  EXPECT_EQ(request.title, "Save");
  // A script that has never been saved proposes its caption, IVR Script 1, plus .qvs, with no
  // folder.
  EXPECT_EQ(request.fileName, "IVR Script 1.qvs");
  EXPECT_TRUE(request.confirmOverwrite);
  EXPECT_EQ(request.filter, "Quorvel IVR Script (*.qvs)");
  EXPECT_TRUE(QFile::exists(typed + ".qvs"));
  EXPECT_EQ(canvas->FileName(), typed + ".qvs");
  EXPECT_EQ(canvas->windowTitle(), typed);
  EXPECT_FALSE(canvas->isChanged());

  // Saved once, Save asks no more; the file is rewritten in place.
  place(4, 4000, 3000);
  ASSERT_TRUE(canvas->SaveScript());
  // There is still only the first save's request, because a named script is written without
  // asking.
  EXPECT_EQ(fakes.files->requests.size(), 1);
  ClsScript reader;
  const auto script = reader.ReadScript(typed + ".qvs");
  ASSERT_TRUE(script);
  // The order as read from the file: the two default modules, the two placed boxes in the order
  // they were placed, and the common module last.
  QStringList order;
  for (const auto& node : *script) order << node->ModuleName();
  EXPECT_EQ(order,
            QStringList({"[Connected]", "[End Call]", "[Play 2]", "[getDigit 3]", "[LinkScript]"}));
}

TEST_F(FlowsmithScriptFile, FailedSaveIsReportedAndChangesNothing) {
  const QString good = scratch("good.qvs");
  // A plain file named not-a-folder makes any path beneath it impossible to create, so the save
  // must fail.
  QFile blocker(scratch("not-a-folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString bad = scratch("not-a-folder/script.qvs");

  place(3, 4000, 1500);
  fakes.files->answers = {bad};
  EXPECT_FALSE(canvas->SaveScript());
  // Exactly one Critical message titled Invalid Script is shown. The unnamed script keeps its
  // empty name, its caption and its changed mark.
  ASSERT_EQ(fakes.messages->shown.size(), 1);
  EXPECT_EQ(fakes.messages->shown.last().title, "Invalid Script");
  EXPECT_EQ(fakes.messages->shown.last().icon, QMessageBox::Critical);
  EXPECT_EQ(canvas->FileName(), "");
  EXPECT_EQ(canvas->windowTitle(), "IVR Script 1");
  EXPECT_TRUE(canvas->isChanged());

  // A good save names the script first. A later failed Save As must keep that name and caption,
  // and the change made since.
  fakes.files->answers = {good};
  ASSERT_TRUE(canvas->SaveScript());
  place(3, 4000, 3000);
  fakes.files->answers = {bad};
  EXPECT_FALSE(canvas->SaveScript(true));
  EXPECT_EQ(canvas->FileName(), good);
  EXPECT_EQ(canvas->windowTitle(), scratch("good"));
  EXPECT_TRUE(canvas->isChanged());
}

TEST_F(FlowsmithScriptFile, RefusedOrMissingFileLeavesTheDefaultScript) {
  const QString refused = scratch("refused.qvs");
  QFile file(refused);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Play 2]\r\nType=3\r\n\r\n");  // no start module
  file.close();

  // While the refusal is shown the canvas behind it draws and the pointer
  // is the normal one again.
  bool surfaceDraws = false;
  bool busyPointer = true;
  // whileShown runs while the fake message box is up. The flags therefore record the active
  // canvas's drawing state and the override cursor at that moment.
  fakes.messages->whileShown = [&] {
    if (frmScriptViewer* shown = main->activeCanvas())
      surfaceDraws = shown->picMain()->updatesEnabled();
    busyPointer = QApplication::overrideCursor() != nullptr;
  };
  frmScriptViewer* opened = openThroughMenu(refused);
  fakes.messages->whileShown = nullptr;
  ASSERT_EQ(fakes.messages->shown.size(), 1);
  EXPECT_EQ(fakes.messages->shown.last().title, "Invalid Script");
  // The message names the refused file.
  EXPECT_TRUE(fakes.messages->shown.last().text.contains("refused.qvs"));
  EXPECT_TRUE(surfaceDraws);
  EXPECT_FALSE(busyPointer);
  // The caption names the file; the default script stays, and a plain Save
  // asks for a name rather than writing it over the refused file.
  EXPECT_EQ(opened->windowTitle(), refused);
  EXPECT_EQ(opened->FileName(), "");
  // An upper bound of 1 means the default script's two boxes, and LineMatrix(0, 1) of 1 is the one
  // arrow between them.
  EXPECT_EQ(opened->moduleUpperBound(), 1);
  EXPECT_EQ(opened->drawLine().LineMatrix(0, 1), 1);
  // The chooser's queued answer was used up by the open, so it cancels. A second request shows
  // that Save asked for a name, and refused.qvs keeps its bytes.
  EXPECT_FALSE(opened->SaveScript()) << "the fake chooser cancels";
  ASSERT_EQ(fakes.files->requests.size(), 2) << "the open, then the save";
  QFile kept(refused);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "[Play 2]\r\nType=3\r\n\r\n");

  // A missing file adds no message here and changes neither the caption nor the changed mark.
  opened->OpenScript(scratch("missing.qvs"));
  EXPECT_EQ(fakes.messages->shown.size(), 1);
  EXPECT_EQ(opened->windowTitle(), refused);
  EXPECT_FALSE(opened->isChanged());
}

TEST_F(FlowsmithScriptFile, RunHandsTheConsoleAnAbsolutePath) {
  const QString path = scratch("relative run.qvs");
  fakes.files->answers = {path};
  ASSERT_TRUE(canvas->SaveScript());
  // Opened as typed on a command line, relative to where the designer runs.
  const QString before = QDir::currentPath();
  // Making the script's folder current lets the bare file name open.
  ASSERT_TRUE(QDir::setCurrent(QFileInfo(path).absolutePath()));
  canvas->OpenScript("relative run.qvs");
  canvas->RunScript();
  // The folder is restored before the asserts, so a failing ASSERT does not leave later tests in
  // the scratch folder.
  QDir::setCurrent(before);
  ASSERT_EQ(canvas->FileName(), "relative run.qvs");
  ASSERT_EQ(fakes.programs->starts.size(), 1);
  // The console gets the absolute path even though FileName keeps the relative one. The console
  // runs in the application folder, where the relative name would not resolve.
  EXPECT_EQ(fakes.programs->starts.first().arguments,
            QStringList{QFileInfo(path).absoluteFilePath()});
}

// savedFirst saves before running, and answer is the reply queued for the save prompt. fileChosen
// queues a name for the chooser. asks and starts say whether a prompt must appear and whether the
// console must start.
struct RunCase {
  const char* name;
  bool savedFirst;
  QMessageBox::StandardButton answer;
  bool fileChosen;
  bool asks;
  bool starts;
};

class FlowsmithRun : public FlowsmithScriptFile, public ::testing::WithParamInterface<RunCase> {};

TEST_P(FlowsmithRun, RunStartsTheConsoleOnTheSavedScript) {
  const RunCase& c = GetParam();
  const QString path = scratch(QString("run-%1.qvs").arg(c.name));
  if (c.savedFirst) {
    fakes.files->answers = {path};
    ASSERT_TRUE(canvas->SaveScript());
  }
  // The answer is queued even when no prompt is expected; SavedUnchanged then expects no message
  // shown at all.
  fakes.messages->answers = {c.answer};
  if (c.fileChosen) fakes.files->answers = {path};
  canvas->RunScript();
  EXPECT_EQ(!fakes.messages->shown.isEmpty(), c.asks);
  if (c.asks) {
    EXPECT_EQ(fakes.messages->shown.first().text,
              "You must save the script before run.\nDo you want to save it Now?");
    EXPECT_EQ(fakes.messages->shown.first().icon, QMessageBox::Information);
  }
  ASSERT_EQ(fakes.programs->starts.size(), c.starts ? 1 : 0);
  if (!c.starts) return;
  const auto& start = fakes.programs->starts.first();
  // The console is linedeck in the application folder. It runs from that folder with the saved
  // path as its only argument.
  EXPECT_EQ(start.program, lineconf::applicationFolder() + "/linedeck");
  EXPECT_EQ(start.arguments, QStringList{path});
  EXPECT_EQ(start.workingFolder, lineconf::applicationFolder());
  EXPECT_TRUE(QFile::exists(path));
}

// NewSaveCancelled answers Yes but queues no file name, so the chooser cancels and nothing starts.
// NewSaved answers Yes and supplies a name. Each test takes its name from its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowsmithRun,
    ::testing::Values(RunCase{"SavedUnchanged", true, QMessageBox::Ok, false, false, true},
                      RunCase{"NewAnsweredNo", false, QMessageBox::No, false, true, false},
                      RunCase{"NewSaveCancelled", false, QMessageBox::Yes, false, true, false},
                      RunCase{"NewSaved", false, QMessageBox::Yes, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
