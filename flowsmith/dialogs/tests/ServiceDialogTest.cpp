// The query, e-mail, run-program, condition and open-script dialogs: their
// cases in the shared table, and what is their own.
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include "DialogTestFixture.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowcore/modules/clsCommon.h"
#include "flowsmith/dialogs/OdbcCatalog.h"
#include "tests/support/TestEnvironment.h"

using namespace flowcore;

namespace {

// Pairs a link list's object name with the property it writes; the middle value is always -1 here.
DialogCase::Link link(const char* list, const char* property) {
  return {QString::fromLatin1(list), -1, QString::fromLatin1(property)};
}

// Yields a shared-table step that types one "x" into the named line edit.
std::function<void(DialogTestFixture&)> typeText(const char* field) {
  return [field](DialogTestFixture& test) { test.typeInto(QString::fromLatin1(field), "x"); };
}

// Plain-text edits are looked up through control(); the ASSERT ends only this step when the field
// is missing.
std::function<void(DialogTestFixture&)> typeMultiLine(const char* field) {
  return [field](DialogTestFixture& test) {
    auto* text = test.control<QPlainTextEdit>(QString::fromLatin1(field));
    ASSERT_NE(text, nullptr) << field;
    QTest::keyClicks(text, "x");
  };
}

// Runs during static initialisation, so the cases are in the shared table before any test runs;
// the bool only exists to force the lambda to run.
const bool serviceCasesRegistered = [] {
  registerDialogCase({"Query",
                      mtQueryClass,
                      true,
                      {link("cboSuccess", "OnSuccess"), link("cboFail", "OnFail"),
                       link("cboNoRecord", "OnNoRecord")},
                      typeMultiLine("txtQuery")});
  registerDialogCase({"EMail",
                      mtEmailClass,
                      true,
                      {link("cboSuccess", "OnSuccess"), link("cboFail", "OnFail")},
                      typeText("txtTo")});
  registerDialogCase({"Executable",
                      mtExecuteApp,
                      true,
                      {link("cboSuccess", "OnSuccess"), link("cboFail", "OnFail")},
                      typeText("txtArguments")});
  registerDialogCase({"Condition",
                      mtCondition,
                      true,
                      {link("cboSuccess", "OnSuccess"), link("cboFail", "OnFail")},
                      typeMultiLine("txtCondition")});
  // OpenScript has no link lists and no edit step.
  registerDialogCase({"OpenScript", mtOpenScript, true, {}, nullptr});
  return true;
}();

// Runs `steps` on the modal window that `open` starts, once it is shown.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& steps) {
  bool ran = false;
  // Scheduled before open(), which blocks while the modal window runs its loop; the zero timer
  // fires inside that loop, when the window is the active modal widget.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ran = modal != nullptr;
    if (modal) steps(modal);
  });
  open();
  EXPECT_TRUE(ran) << "no modal window was shown";
}

void clickIn(QWidget* window, const char* name) {
  auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

// Tests for the query, e-mail, run-program, condition and open-script dialogs that go beyond the
// shared table.
class FlowsmithDialogService : public DialogTestFixture {
 public:
  std::shared_ptr<clsCommon> common() const {
    return std::dynamic_pointer_cast<clsCommon>(canvas->commonModule()->getModule());
  }
  QString text(int box, const char* property) const {
    // Reads a box property through the fixture as a string.
    return value(box, QString::fromLatin1(property)).toString();
  }
  void shoot(const char* name) {
    // Fails the test instead of dereferencing a dialog that did not open.
    ASSERT_TRUE(dialog);
    saveScreenshot(*dialog, QString::fromLatin1(name));
  }
};

TEST_F(FlowsmithDialogService, QueryStoresItsTextsAsTypedAndThreeLinksToOneBoxGiveOneArrow) {
  const int box = place(mtQueryClass, 3000, 2400);
  ASSERT_TRUE(openDialog(box));
  shoot("frmPropQuery");
  control<QPlainTextEdit>("txtQuery")->setPlainText("select * from t\nwhere id = '<digits>'");
  // The spaces around the connection string are stored as typed.
  typeInto("txtConString", " DSN=calls ");
  for (const char* list : {"cboSuccess", "cboFail", "cboNoRecord"})
    chooseLink(control<QComboBox>(list), box);
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(text(box, "QueryString"), "select * from t\nwhere id = '<digits>'");
  EXPECT_EQ(text(box, "ConnectionString"), " DSN=calls ");
  for (const char* property : {"OnSuccess", "OnFail", "OnNoRecord"})
    EXPECT_EQ(text(box, property), "[" + canvas->cmVexaModule(box)->Caption() + "]");
  EXPECT_GT(canvas->drawLine().LineMatrix(box, box), 0);
}

// A driver with the usual server fields needs no hand-typing; the password
// is never put in by the builder.
TEST_F(FlowsmithDialogService, ConnectionStringBuilderTakesTheServerFieldsOfADriver) {
  const int box = place(mtQueryClass, 3000, 2400);
  ASSERT_TRUE(openDialog(box));
  auto* field = control<QLineEdit>("txtConString");
  whileModal([&] { click("cmdBrowse"); },
             [](QWidget* builder) {
               builder->findChild<QRadioButton*>("optDriver")->setChecked(true);
               auto* driver = builder->findChild<QComboBox*>("cboDriver");
               // Made editable so a driver name can be set whether or not it is installed.
               driver->setEditable(true);
               driver->setEditText("PostgreSQL Unicode");
               for (const auto& [name, text] :
                    {std::pair{"txtServer", "db.example.org"}, {"txtPort", "5432"},
                     {"txtDatabase", "ivr calls"}, {"txtUser", "ivr"}})
                 QTest::keyClicks(builder->findChild<QLineEdit*>(name), text);
               // The port field rejects the letter, so 5432 is what reaches the string.
               QTest::keyClicks(builder->findChild<QLineEdit*>("txtPort"), "x");  // digits only
               clickIn(builder, "cmdOk");
             });
  // Attributes come in driver, server, port, database, user order; "ivr calls" is not braced
  // although it holds a space.
  EXPECT_EQ(field->text(),
            "DRIVER={PostgreSQL Unicode};SERVER=db.example.org;PORT=5432;"
            "DATABASE=ivr calls;UID=ivr");
  EXPECT_FALSE(field->text().contains("PWD", Qt::CaseInsensitive));
}

// The builder's string replaces what was typed; its Cancel keeps the field.
TEST_F(FlowsmithDialogService, ConnectionStringBuilderTestsAnSqliteFileAndReplacesTheField) {
  // A name holding a semicolon and a space, so the string must carry the path as one value.
  const QString database = QDir(testenv::scratchFolder()).filePath("calls; v2.db");
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "seed");
    db.setDatabaseName(database);
    ASSERT_TRUE(db.open());
    QSqlQuery(db).exec("create table t (id integer)");
    db.close();
  }
  // Removed only after the block, once the last handle to the "seed" connection is gone, as Qt
  // requires.
  QSqlDatabase::removeDatabase("seed");

  const int box = place(mtQueryClass, 3000, 2400);
  ASSERT_TRUE(openDialog(box));
  typeInto("txtConString", "typed by hand");
  auto* field = control<QLineEdit>("txtConString");

  // The builder's Cancel leaves the hand-typed text in the field.
  whileModal([&] { click("cmdBrowse"); }, [](QWidget* builder) { clickIn(builder, "cmdCancel"); });
  EXPECT_EQ(field->text(), "typed by hand");

  // Queued for the builder's cmdBrowseFile.
  fakes.files->answers.push_back(database);
  whileModal([&] { click("cmdBrowse"); },
             [](QWidget* builder) {
               // The file's "..." works only while its option is chosen.
               auto* browseFile = builder->findChild<QPushButton*>("cmdBrowseFile");
               for (const char* option : {"optDataSource", "optDriver", "optSqliteFile"}) {
                 auto* choice = builder->findChild<QRadioButton*>(option);
                 // Clicked near the left edge at mid-height, where the radio indicator lies; the
                 // options are visited so the SQLite one ends chosen.
                 QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
                 EXPECT_EQ(browseFile->isEnabled(), QByteArray(option) == "optSqliteFile")
                     << option;
               }
               clickIn(builder, "cmdBrowseFile");
               clickIn(builder, "cmdTest");
               saveScreenshot(*builder, "ConnectionStringBuilder");
               clickIn(builder, "cmdOk");
             });
  // For a SQLite file, the built string is the file path itself.
  EXPECT_EQ(field->text(), database);
  ASSERT_FALSE(fakes.messages->shown.isEmpty());
  EXPECT_EQ(fakes.messages->shown.last().text, "Test connection succeeded.");
}

TEST_F(FlowsmithDialogService, OdbcAttributesKeepOneValueWhateverItHolds) {
  // A plain value goes unbraced; one holding ';' is braced so it stays one value instead of
  // starting another attribute; '}' inside braces is doubled; leading or trailing spaces force
  // braces.
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"calls", "DSN=calls"},
      {"a;DRIVER=evil", "DSN={a;DRIVER=evil}"},
      {"x}y", "DSN={x}}y}"},
      {" padded ", "DSN={ padded }"},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(OdbcCatalog::attribute("DSN", entry.value), entry.expected) << entry.value;
  // Section names come from bracketed lines with the spaces around them trimmed and the ones
  // inside kept; key lines are skipped.
  EXPECT_EQ(OdbcCatalog::sectionNames("[SQLite3]\nDescription=x\n  [Postgre SQL]  \n"),
            QStringList({"SQLite3", "Postgre SQL"}));
}

TEST_F(FlowsmithDialogService, EMailSavesItsFieldsAndLeavesTheSmtpSettings) {
  const int box = place(mtEmailClass, 3000, 2400);
  // Set before opening; the dialog has no field for it and must leave it as it was.
  moduleOf(box).Properties().Item("SMTPServer").setValue(QString("relay.local"));
  ASSERT_TRUE(openDialog(box));
  shoot("frmPropEMail");
  typeInto("txtTo", "ops@example.org");
  typeInto("txtFrom", "ivr@example.org");
  typeInto("txtSubject", " Call from <callerid> ");
  control<QPlainTextEdit>("txtMessage")->setPlainText("line one\nline two");
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(text(box, "SendTo"), "ops@example.org");
  EXPECT_EQ(text(box, "MailFrom"), "ivr@example.org");
  EXPECT_EQ(text(box, "Subject"), " Call from <callerid> ");
  EXPECT_EQ(text(box, "Message"), "line one\nline two");
  EXPECT_EQ(text(box, "SMTPServer"), "relay.local");
}

// Browse for the attachment or the program: a chosen file fills the field,
// a cancelled file dialog changes nothing and does not mark the dialog.
TEST_F(FlowsmithDialogService, BrowseFillsTheFieldAndACancelChangesNothing) {
  const struct {
    int kind;
    const char* field;
    const char* filterPattern;
  } cases[] = {{mtEmailClass, "txtAttachment", "*"}, {mtExecuteApp, "TxtFileName", "*"}};
  // Incremented before each use, so the boxes land at x 4500 and 6000.
  float x = 3000;
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.field);
    const int box = place(entry.kind, x += 1500, 2400);
    ASSERT_TRUE(openDialog(box));
    // An empty answer stands for a cancelled file dialog: the field stays empty and the dialog is
    // not marked changed.
    fakes.files->answers.push_back(QString());
    click("cmdBrowse");
    EXPECT_EQ(control<QLineEdit>(entry.field)->text(), QString());
    EXPECT_FALSE(dialog->changed());
    fakes.files->answers.push_back("/opt/ivr/report.pdf");
    click("cmdBrowse");
    EXPECT_EQ(control<QLineEdit>(entry.field)->text(), "/opt/ivr/report.pdf");
    EXPECT_TRUE(fakes.files->requests.last().filter.contains(entry.filterPattern));
    pressOk();
    EXPECT_TRUE(closedWith(true));
  }
}

TEST_F(FlowsmithDialogService, RunModeIsStoredAsTheChosenPosition) {
  const struct {
    int choice;  // -1: only another field edited
    int stored;
  } cases[] = {{-1, 0}, {1, 1}, {0, 0}};
  for (const auto& entry : cases) {
    const int box = place(mtExecuteApp, 3000, 2400);
    ASSERT_TRUE(openDialog(box));
    auto* runMode = control<QComboBox>("cboRunMode");
    // Each case starts from a new box, which shows "0-Silent".
    EXPECT_EQ(runMode->currentText(), "0-Silent");
    if (entry.choice < 0)
      typeInto("txtArguments", "-v");
    else {
      runMode->setCurrentIndex(entry.choice);
      emit runMode->activated(entry.choice);
    }
    if (entry.choice == 1) shoot("FrmExecutable");
    pressOk();
    ASSERT_TRUE(closedWith(true));
    EXPECT_EQ(value(box, "RunMode").toInt(), entry.stored);
    // Stored as a 16-bit integer.
    EXPECT_EQ(value(box, "RunMode").typeId(), QMetaType::Short);
    // The box is focused and then deleted so the next case places a fresh one.
    canvas->cmVexaModule(box)->setFocus();
    canvas->DeleteModule();
  }
}

// The list shows the run mode the call engine will use: the number the
// stored text starts with, 0 for the empty start value.
TEST_F(FlowsmithDialogService, RunModeOpensAsTheCallEngineReadsIt) {
  const struct {
    QVariant stored;
    int shown;  // list position, -1 for none
  } cases[] = {{QString(), 0},
               {QString("1"), 1},
               {QString(" 1 Normal"), 1},
               {QString("0.6"), 1},
               {QString("2"), -1},
               {QString("Silent"), 0},
               {QVariant(true), 0},
               {QVariant::fromValue<qint16>(1), 1}};
  const int box = place(mtExecuteApp, 3000, 2400);
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.stored.toString().toStdString());
    moduleOf(box).Properties().Item("RunMode").setValue(entry.stored);
    ASSERT_TRUE(openDialog(box));
    EXPECT_EQ(control<QComboBox>("cboRunMode")->currentIndex(), entry.shown);
    // Cancel writes nothing, so only the value set above decides each case.
    pressCancel();
  }
}

TEST_F(FlowsmithDialogService, ConditionKeepsLineBreaksAndAnEmptyConditionIsEmpty) {
  const int box = place(mtCondition, 3000, 2400);
  // Two passes on one box: a two-line condition, then an empty one.
  for (const QString& condition : {QString("<digits> = 1\nor <digits> = 2"), QString()}) {
    ASSERT_TRUE(openDialog(box));
    if (condition.isEmpty()) shoot("frmPropCondition");
    control<QPlainTextEdit>("txtCondition")->setPlainText(condition);
    // The name edit makes OK count as an edit even when the condition is empty.
    typeInto("txtModuleName", "Check");
    pressOk();
    ASSERT_TRUE(closedWith(true));
    EXPECT_EQ(text(box, "Condition"), condition);
  }
}

// Only linked scripts are offered; the module's script is selected only
// when it matches exactly, letter case included.
TEST_F(FlowsmithDialogService, OpenScriptOffersTheLinkedScriptsAndStoresTheChoice) {
  common()->AddScript("/scripts/Billing.qvs");
  common()->AddScript("/scripts/Support.qvs");
  const int box = place(mtOpenScript, 3000, 2400);
  const struct {
    const char* stored;
    int selected;
  } cases[] = {{"/scripts/Support.qvs", 1}, {"/scripts/support.qvs", -1}, {"", -1}};
  for (const auto& entry : cases) {
    moduleOf(box).Properties().Item("ScriptName").setValue(QString(entry.stored));
    ASSERT_TRUE(openDialog(box));
    auto* scripts = control<QComboBox>("cboScripts");
    EXPECT_EQ(scripts->count(), 2);
    EXPECT_EQ(scripts->currentIndex(), entry.selected) << entry.stored;
    pressOk();
    // OK without an edit reports unmodified and leaves the stored name as set.
    EXPECT_TRUE(closedWith(false)) << "OK without an edit writes nothing";
    EXPECT_EQ(text(box, "ScriptName"), entry.stored);
  }
  ASSERT_TRUE(openDialog(box));
  shoot("FrmScripts");
  auto* scripts = control<QComboBox>("cboScripts");
  scripts->setCurrentIndex(0);
  // Emitted by hand because setCurrentIndex alone does not emit activated.
  emit scripts->activated(0);
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(text(box, "ScriptName"), "/scripts/Billing.qvs");
}

// Prompt files saved from inside the linked-scripts dialog, which is then
// cancelled, leave the script list and the choice as they were.
TEST_F(FlowsmithDialogService, AddNewSavingOnlyPromptFilesKeepsTheChoice) {
  common()->AddScript("/scripts/Billing.qvs");
  const int box = place(mtOpenScript, 3000, 2400);
  moduleOf(box).Properties().Item("ScriptName").setValue(QString("/scripts/Billing.qvs"));
  ASSERT_TRUE(openDialog(box));
  click("CmdAddNew");
  QWidget* linked = nullptr;
  // The linked-scripts dialog is a visible top-level widget, not the active modal one, so it is
  // searched for by name.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "FrmCommon" && widget->isVisible()) linked = widget;
  ASSERT_NE(linked, nullptr);
  fakes.files->answers.push_back("/p/beep.wav");
  whileModal([&] { clickIn(linked, "cmdWaveFiles"); },
             [](QWidget* promptSet) {
               clickIn(promptSet, "cmdBrowseBeep");
               clickIn(promptSet, "cmdOk");
             });
  // Cancelling the linked-scripts dialog keeps the beep path already saved by the prompt set.
  clickIn(linked, "cmdCancel");
  EXPECT_EQ(common()->BeepFileName(), "/p/beep.wav");
  EXPECT_TRUE(dialog->isEnabled());
  // The choice stays on Billing, and OK then completes once with the name unchanged.
  EXPECT_EQ(control<QComboBox>("cboScripts")->currentIndex(), 0);
  pressOk();
  EXPECT_EQ(completions->count(), 1);
  EXPECT_EQ(text(box, "ScriptName"), "/scripts/Billing.qvs");
}

// "&Add New": the linked-scripts dialog's saved change refreshes the list
// and clears the choice; its Cancel leaves both.
TEST_F(FlowsmithDialogService, AddNewRefreshesTheScriptListWhenTheLinkedScriptsChange) {
  common()->AddScript("/scripts/Billing.qvs");
  const int box = place(mtOpenScript, 3000, 2400);
  moduleOf(box).Properties().Item("ScriptName").setValue(QString("/scripts/Billing.qvs"));
  ASSERT_TRUE(openDialog(box));
  auto* scripts = control<QComboBox>("cboScripts");

  auto linkedScriptsDialog = [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "FrmCommon" && widget->isVisible()) return widget;
    return static_cast<QWidget*>(nullptr);
  };
  click("CmdAddNew");
  QWidget* linked = linkedScriptsDialog();
  ASSERT_NE(linked, nullptr);
  // The open-script dialog is disabled while the linked-scripts dialog is open.
  EXPECT_FALSE(dialog->isEnabled());
  // Disabled, it takes no input: its close box neither closes it nor
  // enables the canvas, so no second linked-scripts dialog can open.
  EXPECT_FALSE(dialog->close());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(completions->count(), 0);
  EXPECT_FALSE(canvas->isEnabled());
  clickIn(linked, "cmdCancel");
  EXPECT_TRUE(dialog->isEnabled());
  // Cancel enables the dialog again and keeps the choice.
  EXPECT_EQ(scripts->currentIndex(), 0);

  click("CmdAddNew");
  linked = linkedScriptsDialog();
  ASSERT_NE(linked, nullptr);
  fakes.files->answers.push_back("/scripts/Sales.qvs");
  clickIn(linked, "cmdBrowse");
  clickIn(linked, "CmdAddScript");
  clickIn(linked, "cmdOk");
  EXPECT_TRUE(dialog->isEnabled());
  // The saved change refreshes the list to both scripts and clears the choice, so OK stores an
  // empty script name.
  EXPECT_EQ(scripts->count(), 2);
  EXPECT_EQ(scripts->currentIndex(), -1);
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(text(box, "ScriptName"), QString());
  EXPECT_EQ(common()->ScriptCount(), 2);
}
