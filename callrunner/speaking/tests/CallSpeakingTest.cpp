/*
 * Tests PromptExpressionPlayer against a script built in memory. Its "[LinkScript]" prompt set
 * names every prompt after its number or month, so queued files read as "n1 n100" or "m3". A table
 * pairs expressions with their result and prompts. Further tests check what is logged for missing
 * prompts, a missing prompt set and an overflowing amount. A last table checks which date forms
 * PromptDateReader reads.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "callrunner/speaking/PromptDateReader.h"
#include "callrunner/speaking/PromptExpressionPlayer.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/script/colIVRS.h"
#include "tests/support/TestEnvironment.h"

using callrunner::PromptExpressionPlayer;

// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// A script whose prompt set names each number's file "n<number>.wav" and
// each month's "m<month>.wav"; FileName5 is left empty.
std::unique_ptr<flowcore::colIVRS> scriptWithPromptSet() {
  auto script = std::make_unique<flowcore::colIVRS>();
  // The player finds the prompt set by this exact node name. The dynamic_cast to a reference
  // throws std::bad_cast if the module is not a clsCommon.
  auto node = script->Add(QStringLiteral("[LinkScript]"), flowcore::mtCommon);
  auto& common = dynamic_cast<flowcore::clsCommon&>(*node->getModule());
  const int numbers[] = {0,  1,  2,  3,  4,  5,  6,   7,    8,       9,         10,
                         11, 12, 13, 14, 15, 16, 17,  18,   19,      20,        30,
                         40, 50, 60, 70, 80, 90, 100, 1000, 1000000, 1000000000};
  // Index i is named after numbers[i], so the bound 32 must stay equal to the array's length.
  for (qint16 index = 0; index < 32; ++index)
    common.setFileName(index, QStringLiteral("n%1.wav").arg(numbers[index]));
  // Blanked after the loop so queue() drops it: "@num[515]" gives only n1, "@cur[-45]" only n40
  // and "@cur[105]" only n1 n100.
  common.setFileName(5, QString());
  // Month index 0 is named m1, so March appears as m3.
  for (qint16 month = 0; month < 12; ++month)
    common.setMonthFile(month, QStringLiteral("m%1.wav").arg(month + 1));
  return script;
}

// Stands in for the line's placeholder expansion: one known placeholder,
// and everything in lower case.
QString expand(const QString& text) {
  // The replacement ignores case. Lower-casing afterwards makes date and month texts reach
  // PromptDateReader in lower case.
  return QString(text)
      .replace(QStringLiteral("@var[account]"), QStringLiteral("987"), Qt::CaseInsensitive)
      .toLower();
}

struct ExpressionCase {
  const char* expression;
  bool result;
  const char* files;  // the prompts queued, blank-separated ("n1 n2"), without ".wav"
};

// Removes ".wav" wherever it occurs, so a recording keeps its folders: "/srv/ivr/recfiles/a".
QString promptNames(const QStringList& files) {
  QStringList names;
  for (const QString& file : files) names << QString(file).remove(QStringLiteral(".wav"));
  return names.join(QLatin1Char(' '));
}

class CallSpeakingExpressions : public ::testing::TestWithParam<ExpressionCase> {};

}  // namespace

// Each case gets a fresh script and player, so files() holds only that expression's prompts.
TEST_P(CallSpeakingExpressions, QueuesThePromptsOfTheExpression) {
  const ExpressionCase& c = GetParam();
  const auto script = scriptWithPromptSet();
  PromptExpressionPlayer player(script.get(), expand);
  EXPECT_EQ(player.PlayRevisedFiles(QString::fromUtf8(c.expression)), c.result) << c.expression;
  EXPECT_EQ(promptNames(player.files()), QString::fromUtf8(c.files)) << c.expression;
}

// Cases to trace: "@cur[2026]" is 2, 1000, then 26 as 20 and 6. "@cur[2147483647]" is the largest
// qint32, and "@cur[3000000000]" overflows and returns false. "@" and unknown tags return true
// with nothing queued. "@cur[" has no inner text and returns false.
INSTANTIATE_TEST_SUITE_P(
    Table, CallSpeakingExpressions,
    ::testing::Values(
        // Not an expression: a plain prompt file.
        ExpressionCase{"greeting/welcome.wav", false, ""},
        // Digits one by one; other characters say nothing; an empty prompt is skipped.
        ExpressionCase{"@num[123]", true, "n1 n2 n3"}, ExpressionCase{"@NUM[4-2]", true, "n4 n2"},
        ExpressionCase{"@num[515]", true, "n1"}, ExpressionCase{"@num[]", true, ""},
        ExpressionCase{"@num[@var[account]]", true, "n9 n8 n7"},
        // Amounts, without their sign; nothing readable is 0.
        ExpressionCase{"@cur[-45]", true, "n40"}, ExpressionCase{"@cur[-46]", true, "n40 n6"},
        ExpressionCase{"@cur[0]", true, "n0"}, ExpressionCase{"@cur[abc]", true, "n0"},
        ExpressionCase{"@cur[2026]", true, "n2 n1000 n20 n6"},
        ExpressionCase{"@cur[105]", true, "n1 n100"},
        ExpressionCase{"@cur[107]", true, "n1 n100 n7"}, ExpressionCase{"@cur[12.5]", true, "n12"},
        ExpressionCase{"@cur[13.5]", true, "n14"}, ExpressionCase{"@cur[100]", true, "n1 n100"},
        ExpressionCase{"@cur[1000]", true, "n1 n1000"},
        ExpressionCase{"@cur[1000000]", true, "n1 n1000000"},
        ExpressionCase{"@cur[20]", true, "n20"}, ExpressionCase{"@cur[21]", true, "n20 n1"},
        ExpressionCase{"@cur[999999]", true, "n9 n100 n90 n9 n1000 n9 n100 n90 n9"},
        ExpressionCase{"@cur[2147483647]", true,
                       "n2 n1000 n1 n100 n40 n7 n1000000 n4 n100 n80 n3 n1000 n6 n100 n40 n7"},
        // Too large for a whole number: nothing, and the expression fails.
        ExpressionCase{"@cur[3000000000]", false, ""},
        // Dates: month, day, year (before 2000 in two halves).
        ExpressionCase{"@dt[2026-03-07]", true, "m3 n7 n2 n1000 n20 n6"},
        ExpressionCase{"@dt[11/6/1999]", true, "m11 n6 n19 n90 n9"},
        ExpressionCase{"@dt[december, 13, 2026]", true, "m12 n13 n2 n1000 n20 n6"},
        ExpressionCase{"@DT[7 March 2000 14:30]", true, "m3 n7 n2 n1000"},
        ExpressionCase{"@dt[tomorrow]", true, ""}, ExpressionCase{"@dt[2026-02-30]", true, ""},
        // A recording is played by its path.
        ExpressionCase{"@rec[/srv/ivr/recfiles/a.wav]", true, "/srv/ivr/recfiles/a"},
        ExpressionCase{"@rec[]", true, ""},
        // Unknown tags say nothing; a tag without its end is a failure.
        ExpressionCase{"@xyz[12]", true, ""}, ExpressionCase{"@", true, ""},
        ExpressionCase{"@cur[", false, ""}));

// FileName21 and Month0 are missing and logged with number 9. Month13 is refused before any
// lookup, so only n7 is queued and "Month13" never appears in the log.
TEST(CallSpeakingPlayers, MissingPromptsAreLoggedAndSkipped) {
  const auto script = scriptWithPromptSet();
  PromptExpressionPlayer player(script.get(), expand);
  player.PlayDigit(QStringLiteral("21"));  // no FileName21 in a prompt set
  player.PlayMonth(QStringLiteral("0"));   // no Month0
  player.PlayMonth(QStringLiteral("13"));  // above 12: nothing, quietly
  player.PlayDigit(QStringLiteral("7"));
  EXPECT_EQ(player.files(), QStringList{QStringLiteral("n7.wav")});
  const QString log = testenv::logText();
  EXPECT_TRUE(log.contains("Callrunner:clsTapi:PlayDigit:<<Error>> : 9 : "));
  EXPECT_TRUE(log.contains("Callrunner:clsTapi:PlayMonth:<<Error>> : 9 : "));
  EXPECT_FALSE(log.contains("Month13"));
}

TEST(CallSpeakingPlayers, ScriptWithoutPromptSetSaysNothingAndLogsEachPrompt) {
  flowcore::colIVRS script;
  PromptExpressionPlayer player(&script, expand);
  // Each prompt fails and is logged on its own, so the expression still returns true: one month
  // and five number prompts for 7 March 2026.
  EXPECT_TRUE(player.PlayRevisedFiles(QStringLiteral("@dt[2026-03-07]")));
  EXPECT_TRUE(player.files().isEmpty());
  const QString log = testenv::logText();
  EXPECT_EQ(log.count("Callrunner:clsTapi:PlayMonth:<<Error>>"), 1);
  EXPECT_EQ(log.count("Callrunner:clsTapi:PlayDigit:<<Error>>"), 5);  // 7, 2, 1000, 20, 6

  // A null script takes the same path: nothing is queued and the result is still true.
  PromptExpressionPlayer noScript(nullptr, expand);
  EXPECT_TRUE(noScript.PlayRevisedFiles(QStringLiteral("@num[1]")));
  EXPECT_TRUE(noScript.files().isEmpty());
}

TEST(CallSpeakingPlayers, FailureOfTheExpressionIsLoggedAndKeepsEarlierPrompts) {
  const auto script = scriptWithPromptSet();
  PromptExpressionPlayer player(script.get(), expand);
  player.PlayNumber(QStringLiteral("8"));
  // 3000000000 overflows roundedWhole inside PlayNumber. PlayRevisedFiles logs it with number 6
  // and returns false, and the n8 queued earlier stays.
  EXPECT_FALSE(player.PlayRevisedFiles(QStringLiteral("@cur[3000000000]")));
  EXPECT_EQ(player.files(), QStringList{QStringLiteral("n8.wav")});
  EXPECT_TRUE(testenv::logText().contains("Callrunner:clsTapi:PlayRevisedFiles:<<Error>> : 6 : Overflow"));
}

TEST(CallSpeakingDates, ReadsTheCommonDateForms) {
  struct Case {
    const char* text;
    QDate date;
  };
  // Month-first forms, with case ignored and a trailing time dropped. "13/13/2026" has no month
  // 13, and "" or "12" fit no format.
  const Case cases[] = {
      {"2026-03-07", QDate(2026, 3, 7)},
      {"3/7/2026", QDate(2026, 3, 7)},
      {"03-07-2026", QDate(2026, 3, 7)},
      {"march 7, 2026", QDate(2026, 3, 7)},
      {"MARCH, 07, 2026", QDate(2026, 3, 7)},
      {"7 march 2026", QDate(2026, 3, 7)},
      {"mar 7, 2026", QDate(2026, 3, 7)},
      {" 11/5/1999 2:30:00 pm ", QDate(1999, 11, 5)},
      {"13/13/2026", QDate()},
      {"date", QDate()},
      {"", QDate()},
      {"12", QDate()},
  };
  for (const Case& c : cases) {
    const auto date = callrunner::PromptDateReader::read(QString::fromUtf8(c.text));
    // A nullopt becomes an invalid QDate, so cases that expect no date compare equal.
    EXPECT_EQ(date.value_or(QDate()), c.date) << c.text;
  }
}
