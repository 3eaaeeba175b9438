// Placeholder expansion against a real script with a query module that has
// run on a real SQLite file.
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "callrunner/placeholders/PlaceholderExpander.h"
#include "callrunner/placeholders/PlaceholderExpansion.h"
#include "flowcore/modules/clsQueryClass.h"
#include "flowcore/script/colIVRS.h"
#include "tests/support/TestEnvironment.h"

using namespace flowcore;

namespace {

// The fixture builds a script with a digit menu holding "1234", a record module with a file name,
// a play module and a query module whose statement has already run, so tags have values to draw
// on.
class CallrunnerPlaceholders : public testing::Test {
 protected:
  void SetUp() override {
    // Each run writes its own database file: account '1234' with amount 12 and a note holding
    // placeholder text, and account '9' whose amount is NULL.
    dbPath_ = QDir(testenv::scratchFolder()).filePath("balance.db");
    {
      // The connection object goes out of scope before removeDatabase, so no handle still uses the
      // named connection when it is removed.
      auto db = QSqlDatabase::addDatabase("QSQLITE", "placeholder-setup");
      db.setDatabaseName(dbPath_);
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec("CREATE TABLE Accounts (Acct TEXT, Amount INTEGER, Note TEXT)"));
      ASSERT_TRUE(q.exec("INSERT INTO Accounts VALUES ('1234', 12, '@DBQ[Balance,Amount]')"));
      ASSERT_TRUE(q.exec("INSERT INTO Accounts VALUES ('9', NULL, 'x')"));
    }
    QSqlDatabase::removeDatabase("placeholder-setup");

    // Modules are keyed by their bracketed name; the tags name them without brackets and in any
    // letter case, as "@VAR[menu]" in the table shows.
    auto menu = script_.Add("[Menu]", mtDigitClass);
    menu->getModule()->Properties().Item("DigitBuffer").setValue("1234");
    auto record = script_.Add("[Message]", mtRecordClass);
    record->getModule()->Properties().Item("RecordFileName").setValue("/Rec/Call 1.wav");
    script_.Add("[Welcome]", mtPlayClass);
    auto balance = script_.Add("[Balance]", mtQueryClass);
    // The cast holds because the node was added as mtQueryClass; the pointer is kept so later
    // cases can rerun the query with other statements.
    query_ = std::static_pointer_cast<clsQueryClass>(balance->getModule());
    query_->setConnectionString(dbPath_);
    // The row this leaves current supplies every @DBQ[Balance,...] value: Amount gives 12 and Note
    // gives the text "@DBQ[Balance,Amount]".
    ASSERT_TRUE(
        query_->ExecuteRequest("SELECT Amount, Note FROM Accounts WHERE Acct = ?", {"1234"}));
  }

  PlaceholderExpander expander() {
    // The fixed date makes @DT[DATE] expand to "december, 13, 2026", and "/App/Folder" is what
    // @APPPATH[] gives.
    return PlaceholderExpander(&script_, "/App/Folder", QDate(2026, 12, 13));
  }
  // expandPrompt lowercases the result and trims its ends, but the folder text stays as given.
  // ReplacePlaceholders keeps the letter case of the text and its values.
  QString expandPrompt(const QString& text) { return expander().expandPrompt(text); }
  QString expand(const QString& text) { return expander().ReplacePlaceholders(text); }

  // This changes the value behind @VAR[Menu] for the following expansions.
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

// Each row runs once here and once in slices below, so the two ways of expanding must agree.
TEST_P(CallrunnerPlaceholderTable, ExpandsAPromptInLowerCase) {
  EXPECT_EQ(expandPrompt(GetParam().text), GetParam().expanded);
}

// The call server expands a prompt a slice at a time; a slice may end
// anywhere, one step after it started.
TEST_P(CallrunnerPlaceholderTable, ExpandsAPromptTheSameOneStepAtATime) {
  // advance(1) takes one step per call and returns true once the text is finished; text() then
  // holds the finished prompt.
  PlaceholderExpansion expansion(expander(), GetParam().text,
                                 PlaceholderExpansion::Finish::LowerCase);
  // This counts every call, including the final one, so a text that finished in its first step
  // would leave slices at 1.
  int slices = 1;
  while (!expansion.advance(1)) ++slices;
  EXPECT_EQ(expansion.text(), GetParam().expanded);
  EXPECT_TRUE(expansion.advance(1));  // done stays done
  EXPECT_EQ(expansion.text(), GetParam().expanded);
  EXPECT_GT(slices, 1);
}

// An unresolved or malformed tag loses only "@NAME[" and keeps its argument text. For example,
// "@CUR[99999999999]" gives "99999999999]" because the number exceeds 32 bits, and "@VAR[Welcome]"
// names a play module without a digit buffer.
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
                    ExpansionCase{"unclosed @VAR[Menu", "unclosed @var[menu"},
                    // "@DBQ[" needs a "," of the author's in the text as it stands:
                    // an expanded argument takes its own away.
                    ExpansionCase{"@DBQ[Balance,Amount] @DBQ[Balance,Amount]", "12 12"},
                    ExpansionCase{"@DBQ[Balance,Amount] then @DBQ[Balance]",
                                  "12 then @dbq[balance]"},
                    ExpansionCase{"@DBQ[Balance,Amount] @DBQ[Balance] x,", "12 balance] x,"},
                    // Only a "," before the "]" splits a date from its format.
                    ExpansionCase{"@DT[2026-12-13] , dd", "2026-12-13 , dd"},
                    ExpansionCase{"@NUM[1]@NUM[2]@VAR[Menu]]", "1.2.1234]"}));

// This uses the same fixture through ReplacePlaceholders, where the text and the values keep their
// letter case.
class CallrunnerPlaceholderCaseTable : public CallrunnerPlaceholders,
                                       public testing::WithParamInterface<ExpansionCase> {};

TEST_P(CallrunnerPlaceholderCaseTable, ExpandsOtherTextsInTheirOwnLetterCase) {
  EXPECT_EQ(expand(GetParam().text), GetParam().expanded);
}

// An unresolved tag behaves as it does in prompts: "@VAR[Nobody]" keeps "Nobody]". Number words
// are lower case here too.
INSTANTIATE_TEST_SUITE_P(
    Table, CallrunnerPlaceholderCaseTable,
    testing::Values(
        ExpansionCase{"Your Balance Is @dbq[Balance,Amount] Dollars", "Your Balance Is 12 Dollars"},
        ExpansionCase{"/usr/bin/Play @rec[message]", "/usr/bin/Play /Rec/Call 1.wav"},
        ExpansionCase{"@VAR[Nobody] Then", "Nobody] Then"}, ExpansionCase{"@DT[Hello]", "Hello"},
        ExpansionCase{"@AppPath[]/RecFiles", "/App/Folder/RecFiles"},
        // Number words are lower case in every text, not only in prompts.
        ExpansionCase{"Paid: @CUR[2500] Dollars", "Paid: two thousand five hundred Dollars"},
        ExpansionCase{"--amount=@CUR[1234]", "--amount=one thousand two hundred thirty-four"},
        ExpansionCase{"@CUR[-1000000]", "negative one million"}));

// A long text is expanded placeholder by placeholder like a short one.
TEST_F(CallrunnerPlaceholders, ExpandsEveryPlaceholderOfALongText) {
  // Each piece is a number, its SpellDigits form and its NumberToWords form.
  struct Piece {
    const char* number;
    const char* spelled;
    const char* words;  // with the blank that number words leave behind
  };
  const Piece pieces[] = {{"7", "7.", "seven "},
                          {"21", "2 , 1.", "twenty-one "},
                          {"105", "1 , 0 , 5.", "one hundred five "}};
  QString text;
  QString expected;
  // Fifteen thousand rounds of three tags give 45000 placeholders, cycling through the three
  // pieces by i % 3.
  for (int i = 0; i < 15000; ++i) {
    const Piece& piece = pieces[i % 3];
    text += QStringLiteral("@NUM[%1] @VAR[Menu] @CUR[%1],").arg(piece.number);
    // The blank that number words leave stays inside the text, because only the ends of the
    // finished prompt are trimmed.
    expected += QStringLiteral("%1 1234 %2,").arg(piece.spelled, piece.words);
  }
  // The query tag appended after 45000 others must still expand to 12.
  EXPECT_EQ(expandPrompt(text + "@DBQ[Balance,Amount]"), expected + "12");

  // In slices: many of them, each a bounded share of the work.
  PlaceholderExpansion expansion(expander(), text, PlaceholderExpansion::Finish::LowerCase);
  // advance() with no argument takes a slice of up to kSliceSteps steps.
  int slices = 1;
  while (!expansion.advance()) ++slices;
  // The LowerCase finish trims the ends, so the expected text is trimmed the same way.
  EXPECT_EQ(expansion.text(), expected.trimmed());
  // For example, if kSliceSteps were 1000, 45000 tags would need at least 45 slices, assuming each
  // tag costs at least one step.
  EXPECT_GE(slices, 3 * 15000 / PlaceholderExpansion::kSliceSteps);
}

// Row '9' has a NULL Amount, and the brackets around the tag show that nothing at all is left
// between them.
TEST_F(CallrunnerPlaceholders, AQueryThatFoundNothingGivesTheEmptyString) {
  ASSERT_TRUE(query_->ExecuteRequest("SELECT Amount FROM Accounts WHERE Acct = ?", {"9"}));
  EXPECT_EQ(expand("[@DBQ[Balance,Amount]]"), "[]");
}

// Script texts and values may hold any character, including any a
// implementation might be tempted to use as an in-band marker.
TEST_F(CallrunnerPlaceholders, NoTextOrValueCanPassForAnInsertedValue) {
  // U+E000 and U+E001 are Unicode private-use characters, the kind an expander could use to mark
  // inserted values within its working text.
  const QString open(QChar(0xE000));
  const QString close(QChar(0xE001));
  // This text is shaped like a marked value "0", written directly in the script text.
  const QString forged = open + "0" + close;
  // For each text, the result must not be null and must hold exactly as many U+E000 characters as
  // the input.
  for (const QString& text :
       {forged, open, close, forged + "@VAR[Menu]", "@VAR[Menu]" + open, open + "@CUR[5]",
        "@NUM[" + forged + "]", close + open + "9" + close, "@DT[" + open + ",dd]"}) {
    const QString expanded = expand(text);
    EXPECT_FALSE(expanded.isNull()) << text.toStdString();
    EXPECT_EQ(expanded.count(QChar(0xE000)), text.count(QChar(0xE000))) << text.toStdString();
  }
  // A value made of these characters comes back unchanged each time it is inserted.
  setDigits(open + "1" + close + open);
  EXPECT_EQ(expand("@VAR[Menu] @VAR[Menu]"),
            open + "1" + close + open + " " + open + "1" + close + open);
  // The quoted tag becomes a single "?" with its value bound, while the marker-like characters
  // typed in the statement stay in its text.
  const SqlStatement statement = expander().expandStatement("select '@VAR[Menu]', " + forged);
  EXPECT_EQ(statement.text, "select ?, " + forged);
  EXPECT_EQ(statement.values, QVariantList{open + "1" + close + open});
}

// Values are not searched for placeholders again; the folder tag alone names
// the application folder wherever it stands.
TEST_F(CallrunnerPlaceholders, ValuesAreNotSearchedForTagsAgainButNameTheFolder) {
  // Tags inside a value stay as text, except "@apppath[]", which becomes the folder. In a prompt
  // the folder keeps its case while the rest is lowercased.
  setDigits("@VAR[Menu]@apppath[]");
  EXPECT_EQ(expand("@VAR[Menu]"), "@VAR[Menu]/App/Folder");
  EXPECT_EQ(expandPrompt("@VAR[Menu]"), "@var[menu]/App/Folder");
  // Only a complete "@apppath[]" is replaced: the unclosed "@apppath[" at the end and the other
  // tags stay as typed.
  setDigits("@DBQ[Balance,Amount] @CUR[5] @DT[DATE] @apppath[");
  EXPECT_EQ(expand("@VAR[Menu]"), "@DBQ[Balance,Amount] @CUR[5] @DT[DATE] @apppath[");
}

// A prompt path kept in a table names a file of this installation; the
// tags beside it stay text, and in a statement the whole value, folder
// included, is one bound value.
TEST_F(CallrunnerPlaceholders, TheFolderTagInADatabaseValueNamesTheFolder) {
  {
    // A connection with another name adds row '77', whose note mixes folder tags with a @VAR tag.
    auto db = QSqlDatabase::addDatabase("QSQLITE", "placeholder-folder");
    db.setDatabaseName(dbPath_);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec("INSERT INTO Accounts VALUES ('77', 0, "
               "'@APPPATH[]/Prompts/X.wav @VAR[Menu] @apppath[]')"));
  }
  QSqlDatabase::removeDatabase("placeholder-folder");
  // Note of row '77' is now the current value behind @DBQ[Balance,Note].
  ASSERT_TRUE(query_->ExecuteRequest("SELECT Note FROM Accounts WHERE Acct = ?", {"77"}));

  // The apostrophe in the folder shows that the folder text passes whole into a bound value.
  PlaceholderExpander expander(&script_, "/App/O'Brien", QDate(2026, 12, 13));
  EXPECT_EQ(expander.ReplacePlaceholders("@DBQ[Balance,Note]"),
            "/App/O'Brien/Prompts/X.wav @VAR[Menu] /App/O'Brien");
  // Only the folder pieces keep their case; "prompts/x.wav" and "@var[menu]" are lowercased.
  EXPECT_EQ(expander.expandPrompt("Play @DBQ[Balance,Note]"),
            "play /App/O'Brien/prompts/x.wav @var[menu] /App/O'Brien");

  const QString value = "/App/O'Brien/Prompts/X.wav @VAR[Menu] /App/O'Brien";
  // Each quoted tag, quotes included, becomes one "?", and its whole expanded value is bound as
  // one value.
  const SqlStatement statement =
      expander.expandStatement("SELECT '@DBQ[Balance,Note]' AS Path, '@apppath[]' AS Folder");
  EXPECT_EQ(statement.text, "SELECT ? AS Path, ? AS Folder");
  EXPECT_EQ(statement.values, (QVariantList{value, "/App/O'Brien"}));
  // Running the statement returns both bound values unchanged, apostrophes included.
  ASSERT_TRUE(query_->ExecuteRequest(statement.text, statement.values));
  EXPECT_EQ(query_->getFieldValue("Path").toString(), value);
  EXPECT_EQ(query_->getFieldValue("Folder").toString(), "/App/O'Brien");
}

TEST_F(CallrunnerPlaceholders, StatementValuesAreBoundNotPasted) {
  // A digit buffer shaped like an SQL condition has to end up as data in a bound value.
  script_.Item("[Menu]")->getModule()->Properties().Item("DigitBuffer").setValue("1' OR '1'='1");
  PlaceholderExpander expander(&script_, "/App", QDate(2026, 1, 1));
  // @CUR[2] is bound as "two", without the blank that number words leave in text.
  const auto quoted =
      expander.expandStatement("SELECT * FROM T WHERE a = '@VAR[Menu]' AND b = @CUR[2]");
  EXPECT_EQ(quoted.text, "SELECT * FROM T WHERE a = ? AND b = ?");
  EXPECT_EQ(quoted.values, (QVariantList{"1' OR '1'='1", "two"}));
  // An unquoted tag is replaced by "?" and bound in the same way.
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
  // Compared as a bound value, the text matches no account, and the table still counts both rows
  // afterwards.
  ASSERT_TRUE(query_->ExecuteRequest(statement.text, statement.values));
  EXPECT_EQ(query_->getFieldValue(0).toInt(), 0);
  ASSERT_TRUE(query_->ExecuteRequest("SELECT COUNT(*) FROM Accounts", {}));
  EXPECT_EQ(query_->getFieldValue(0).toInt(), 2);
}

// Values read through the ODBC driver keep their database types (a date
// column gives a date); each is inserted as the system writes such a value.
class CallrunnerDatabaseValueText : public testing::Test {
 protected:
  // The default locale is saved because each case sets its own, and TearDown restores it.
  void SetUp() override {
    savedLocale_ = QLocale();
    const QString dbPath = QDir(testenv::scratchFolder()).filePath("events.db");
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "value-text-setup");
      db.setDatabaseName(dbPath);
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      // The columns cover date, time, date-time, decimal, integer and NULL values, so each kind of
      // database value is written once.
      ASSERT_TRUE(
          q.exec("CREATE TABLE Events (Due DATE, At TIME, Stamp DATETIME, "
                 "Midnight TIMESTAMP, Price NUMERIC(10,2), Half NUMERIC(10,2), "
                 "Tiny NUMERIC(10,2), Count INTEGER, Empty DATE)"));
      ASSERT_TRUE(
          q.exec("INSERT INTO Events VALUES ('2026-12-14', '10:05:09', "
                 "'2026-12-14 10:05:09', '2026-03-07 00:00:00', 250.00, 12.50, 0.05, "
                 "42, NULL)"));
    }
    QSqlDatabase::removeDatabase("value-text-setup");
    auto node = script_.Add("[Events]", mtQueryClass);
    auto query = std::static_pointer_cast<clsQueryClass>(node->getModule());
    // The ODBC form of the connection string makes values come back with their column types, such
    // as a date for Due.
    query->setConnectionString("DRIVER={SQLite3};Database=" + dbPath);
    // The single row stays current, so each @DBQ[Events,...] tag reads a column of it.
    ASSERT_TRUE(query->ExecuteRequest("SELECT * FROM Events", {}));
  }
  void TearDown() override { QLocale::setDefault(savedLocale_); }

  QString expand(const QString& text) {
    return PlaceholderExpander(&script_, "/App", QDate(2026, 1, 1)).ReplacePlaceholders(text);
  }

  colIVRS script_;
  QLocale savedLocale_;
};

struct ValueTextCase {
  const char* locale;
  const char* text;
  const char* expanded;
};

class CallrunnerDatabaseValueTextTable : public CallrunnerDatabaseValueText,
                                         public testing::WithParamInterface<ValueTextCase> {};

TEST_P(CallrunnerDatabaseValueTextTable, InsertsTheValueAsTheSystemWritesIt) {
  // The default locale decides how the date and time cases are written.
  QLocale::setDefault(QLocale(QLatin1String(GetParam().locale)));
  EXPECT_EQ(expand(GetParam().text), GetParam().expanded);
}

// The cases show that the time is dropped when it is midnight, as "3/7/2026" does. Decimals keep a
// point even under de_DE ("0.05"), and the inserted date text reads back through @DT.
INSTANTIATE_TEST_SUITE_P(
    Table, CallrunnerDatabaseValueTextTable,
    testing::Values(
        // Short date with a four-digit year, long time, the time left out at midnight.
        ValueTextCase{"en_US", "@DBQ[Events,Due]", "12/14/2026"},
        ValueTextCase{"en_US", "@DBQ[Events,At]", "10:05:09 AM"},
        ValueTextCase{"en_US", "@DBQ[Events,Stamp]", "12/14/2026 10:05:09 AM"},
        ValueTextCase{"en_US", "@DBQ[Events,Midnight]", "3/7/2026"},
        ValueTextCase{"de_DE", "@DBQ[Events,Stamp]", "14.12.2026 10:05:09"},
        ValueTextCase{"de_DE", "@DBQ[Events,Due]", "14.12.2026"},
        ValueTextCase{"C", "@DBQ[Events,Stamp]", "14 Dec 2026 10:05:09"},
        ValueTextCase{"en_US", "[@DBQ[Events,Empty]]", "[]"},
        // Decimals without trailing zeros.
        ValueTextCase{"en_US", "@DBQ[Events,Price]", "250"},
        ValueTextCase{"en_US", "@DBQ[Events,Half]", "12.5"},
        ValueTextCase{"de_DE", "@DBQ[Events,Tiny]", "0.05"},
        ValueTextCase{"en_US", "@DBQ[Events,Count]", "42"},
        // The inserted text reads back as the same date.
        ValueTextCase{"en_US", "@DT[@DBQ[Events,Stamp], yyyy-mm-dd]", "2026-12-14"},
        ValueTextCase{"en_US", "@DT[@DBQ[Events,Midnight], dd/mm/yyyy]", "07/03/2026"},
        ValueTextCase{"de_DE", "@DT[@DBQ[Events,Stamp], mmmm d yyyy]", "Dezember 14 2026"},
        ValueTextCase{"C", "@DT[@DBQ[Events,Due], dd/mm/yyyy]", "14/12/2026"}));

}  // namespace
