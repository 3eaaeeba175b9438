// Placeholder expansion against a real script with a query module that has
// run on a real SQLite file.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "callrunner/PlaceholderExpander.h"
#include "flowcore/clsQueryClass.h"
#include "flowcore/colIVRS.h"
#include "tests/support/TestEnvironment.h"

using namespace flowcore;

namespace {

class CallrunnerPlaceholders : public testing::Test {
 protected:
  void SetUp() override {
    dbPath_ = QDir(testenv::scratchFolder()).filePath("balance.db");
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "placeholder-setup");
      db.setDatabaseName(dbPath_);
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec("CREATE TABLE Accounts (Acct TEXT, Amount INTEGER, Note TEXT)"));
      ASSERT_TRUE(q.exec("INSERT INTO Accounts VALUES ('1234', 12, '@DBQ[Balance,Amount]')"));
      ASSERT_TRUE(q.exec("INSERT INTO Accounts VALUES ('9', NULL, 'x')"));
    }
    QSqlDatabase::removeDatabase("placeholder-setup");

    auto menu = script_.Add("[Menu]", mtDigitClass);
    menu->getModule()->Properties().Item("DigitBuffer").setValue("1234");
    auto record = script_.Add("[Message]", mtRecordClass);
    record->getModule()->Properties().Item("RecordFileName").setValue("/Rec/Call 1.wav");
    script_.Add("[Welcome]", mtPlayClass);
    auto balance = script_.Add("[Balance]", mtQueryClass);
    query_ = std::static_pointer_cast<clsQueryClass>(balance->getModule());
    query_->setConnectionString(dbPath_);
    ASSERT_TRUE(
        query_->ExecuteRequest("SELECT Amount, Note FROM Accounts WHERE Acct = ?", {"1234"}));
  }

  PlaceholderExpander expander() {
    return PlaceholderExpander(&script_, "/App/Folder", QDate(2026, 12, 13));
  }
  QString expandPrompt(const QString& text) { return expander().expandPrompt(text); }
  QString expand(const QString& text) { return expander().ReplacePlaceholders(text); }

  void setDigits(const QString& digits) {
    script_.Item("[Menu]")->getModule()->Properties().Item("DigitBuffer").setValue(digits);
  }

  QString dbPath_;
  colIVRS script_;
  std::shared_ptr<clsQueryClass> query_;
};

struct ExpansionCase {
  const char* text;
  const char* expanded;
};

class CallrunnerPlaceholderTable : public CallrunnerPlaceholders,
                                   public testing::WithParamInterface<ExpansionCase> {};

TEST_P(CallrunnerPlaceholderTable, ExpandsAPromptInLowerCase) {
  EXPECT_EQ(expandPrompt(GetParam().text), GetParam().expanded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CallrunnerPlaceholderTable,
    testing::Values(ExpansionCase{"Your Balance Is @DBQ[Balance,Amount] Dollars",
                                  "your balance is 12 dollars"},
                    ExpansionCase{"@DBQ[ Balance , Amount ]", "12"},
                    // A value that itself holds a placeholder is inserted unchanged.
                    ExpansionCase{"@DBQ[Balance,Note]", "@dbq[balance,amount]"},
                    ExpansionCase{"no comma @DBQ[Balance]", "no comma @dbq[balance]"},
                    ExpansionCase{"a, @DBQ[Balance] b]", "a, balance] b]"},
                    ExpansionCase{"@var[Menu] and @VAR[menu]", "1234 and 1234"},
                    ExpansionCase{"@REC[Message]", "/rec/call 1.wav"},
                    ExpansionCase{"@NUM[123]", "1 , 2 , 3."}, ExpansionCase{"x @NUM[] y", "x  y"},
                    ExpansionCase{"@CUR[21] dollars", "twenty-one  dollars"},
                    ExpansionCase{"@CUR[1234]", "one thousand two hundred thirty-four"},
                    ExpansionCase{"@NUM[@VAR[Menu]]", "1 , 2 , 3 , 4."},
                    ExpansionCase{"@DT[DATE]", "december, 13, 2026"},
                    ExpansionCase{"@DT[2026-12-13, dd/mm/yyyy]", "13/12/2026"},
                    ExpansionCase{"@DT[tomorrow, dd]", "tomorrow"},
                    ExpansionCase{"@DT[Hello]", "hello"},
                    // A missing module, or a kind without the property, loses the tag only.
                    ExpansionCase{"@VAR[Nobody] then @VAR[Menu]", "nobody] then @var[menu]"},
                    ExpansionCase{"@VAR[Welcome] @CUR[5]", "welcome] five"},
                    ExpansionCase{"@CUR[99999999999]", "99999999999]"},
                    ExpansionCase{"   Padded Text   ", "padded text"},
                    ExpansionCase{"@APPPATH[]/Greeting/Beep.wav", "/App/Folder/greeting/beep.wav"},
                    ExpansionCase{"unclosed @VAR[Menu", "unclosed @var[menu"}));

class CallrunnerPlaceholderCaseTable : public CallrunnerPlaceholders,
                                       public testing::WithParamInterface<ExpansionCase> {};

TEST_P(CallrunnerPlaceholderCaseTable, ExpandsOtherTextsInTheirOwnLetterCase) {
  EXPECT_EQ(expand(GetParam().text), GetParam().expanded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CallrunnerPlaceholderCaseTable,
    testing::Values(ExpansionCase{"Your Balance Is @dbq[Balance,Amount] Dollars",
                                  "Your Balance Is 12 Dollars"},
                    ExpansionCase{"/usr/bin/Play @rec[message]", "/usr/bin/Play /Rec/Call 1.wav"},
                    ExpansionCase{"@VAR[Nobody] Then", "Nobody] Then"},
                    ExpansionCase{"@DT[Hello]", "Hello"},
                    ExpansionCase{"@AppPath[]/RecFiles", "/App/Folder/RecFiles"}));

TEST_F(CallrunnerPlaceholders, AQueryThatFoundNothingGivesTheEmptyString) {
  ASSERT_TRUE(query_->ExecuteRequest("SELECT Amount FROM Accounts WHERE Acct = ?", {"9"}));
  EXPECT_EQ(expand("[@DBQ[Balance,Amount]]"), "[]");
}

// Script texts and values may hold any character, including any a
// implementation might be tempted to use as an in-band marker.
TEST_F(CallrunnerPlaceholders, NoTextOrValueCanPassForAnInsertedValue) {
  const QString open(QChar(0xE000));
  const QString close(QChar(0xE001));
  const QString forged = open + "0" + close;
  for (const QString& text :
       {forged, open, close, forged + "@VAR[Menu]", "@VAR[Menu]" + open, open + "@CUR[5]",
        "@NUM[" + forged + "]", close + open + "9" + close, "@DT[" + open + ",dd]"}) {
    const QString expanded = expand(text);
    EXPECT_FALSE(expanded.isNull()) << text.toStdString();
    EXPECT_EQ(expanded.count(QChar(0xE000)), text.count(QChar(0xE000))) << text.toStdString();
  }
  setDigits(open + "1" + close + open);
  EXPECT_EQ(expand("@VAR[Menu] @VAR[Menu]"), open + "1" + close + open + " " + open + "1" + close +
                                                  open);
  const SqlStatement statement = expander().expandStatement("select '@VAR[Menu]', " + forged);
  EXPECT_EQ(statement.text, "select ?, " + forged);
  EXPECT_EQ(statement.values, QVariantList{open + "1" + close + open});
}

TEST_F(CallrunnerPlaceholders, ValuesAreNotSearchedForTagsAgain) {
  setDigits("@VAR[Menu]@apppath[]");
  EXPECT_EQ(expand("@VAR[Menu]"), "@VAR[Menu]@apppath[]");
  EXPECT_EQ(expandPrompt("@VAR[Menu]"), "@var[menu]@apppath[]");
}

TEST_F(CallrunnerPlaceholders, StatementValuesAreBoundNotPasted) {
  script_.Item("[Menu]")->getModule()->Properties().Item("DigitBuffer").setValue("1' OR '1'='1");
  PlaceholderExpander expander(&script_, "/App", QDate(2026, 1, 1));
  const auto quoted =
      expander.expandStatement("SELECT * FROM T WHERE a = '@VAR[Menu]' AND b = @CUR[2]");
  EXPECT_EQ(quoted.text, "SELECT * FROM T WHERE a = ? AND b = ?");
  EXPECT_EQ(quoted.values, (QVariantList{"1' OR '1'='1", "two"}));
  const auto bare = expander.expandStatement("1 = @VAR[Menu]");
  EXPECT_EQ(bare.text, "1 = ?");
  EXPECT_EQ(bare.values, QVariantList{"1' OR '1'='1"});
}

TEST_F(CallrunnerPlaceholders, ABoundValueCannotChangeTheStatement) {
  script_.Item("[Menu]")
      ->getModule()
      ->Properties()
      .Item("DigitBuffer")
      .setValue("x'; DROP TABLE Accounts; --");
  PlaceholderExpander expander(&script_, "/App");
  const auto statement =
      expander.expandStatement("SELECT COUNT(*) FROM Accounts WHERE Acct = '@VAR[Menu]'");
  ASSERT_TRUE(query_->ExecuteRequest(statement.text, statement.values));
  EXPECT_EQ(query_->getFieldValue(0).toInt(), 0);
  ASSERT_TRUE(query_->ExecuteRequest("SELECT COUNT(*) FROM Accounts", {}));
  EXPECT_EQ(query_->getFieldValue(0).toInt(), 2);
}

}  // namespace
