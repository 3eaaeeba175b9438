// A run-program module's argument list: the script's text split as a command
// line, each value a placeholder inserts kept within its own argument.
#include <gtest/gtest.h>

#include <QHash>

#include "callrunner/actions/CommandLineArguments.h"

namespace {

// Stands in for the placeholder expander: replaces the placeholders it knows.
QString expandWith(const QString& text) {
  // The values hold blanks, quotes, shell characters or nothing, so splitting an inserted value
  // would change the expected lists.
  static const QHash<QString, QString> values = {
      {"@VAR[Num]", "one \"two three\" --flag=x"},
      {"@DBQ[Q, name]", "O'Brien; rm -rf /"},
      {"@VAR[Empty]", ""},
      {"@apppath[]", "/opt/my ivr"},
  };
  // Trims the given text, then replaces every known placeholder found in it.
  QString result = text.trimmed();
  for (auto it = values.begin(); it != values.end(); ++it) result.replace(it.key(), it.value());
  return result;
}

// e.g. "--id=@VAR[Num] last" gives two arguments, although the inserted value holds blanks and a
// quoted part.
TEST(CallrunnerCommandLineArguments, AnInsertedValueIsAlwaysExactlyOneArgument) {
  struct Case {
    QString commandLine;
    QStringList arguments;
  };
  const Case cases[] = {
      {"@VAR[Num]", {"one \"two three\" --flag=x"}},
      {"--id=@VAR[Num] last", {"--id=one \"two three\" --flag=x", "last"}},
      {"@DBQ[Q, name]", {"O'Brien; rm -rf /"}},
      {"@apppath[]/out.txt @VAR[Empty] end", {"/opt/my ivr/out.txt", "", "end"}},
      {"\"a @VAR[Num] b\"", {"a one \"two three\" --flag=x b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLineArguments::expanded(c.commandLine, expandWith), c.arguments)
        << c.commandLine.toStdString();
  }
}

// Blanks outside quotes split, "" is an empty argument, a doubled quote inside quotes is one
// literal quote, quotes join with adjacent text, an unclosed quote runs to the end, and brackets
// group nothing.
TEST(CallrunnerCommandLineArguments, TheScriptsOwnTextIsSplitAtBlanksOutsideQuotes) {
  struct Case {
    QString commandLine;
    QStringList arguments;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"one  two\tthree", {"one", "two", "three"}},
      {"one \"two three\" --flag=x", {"one", "two three", "--flag=x"}},
      {"\"\" x", {"", "x"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"pre\"quoted part\"post", {"prequoted partpost"}},
      {"\"unterminated quote", {"unterminated quote"}},
      {"@DT[DATE, dd mm yyyy] x", {"@DT[DATE, dd mm yyyy]", "x"}},
      {"mail@example.com [x y]", {"mail@example.com", "[x", "y]"}},
      {"@NUM[12 34", {"@NUM[12", "34"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLineArguments::split(c.commandLine), c.arguments)
        << c.commandLine.toStdString();
  }
}

TEST(CallrunnerCommandLineArguments, BlanksTheAuthorQuotedAtTheEndsStay) {
  // The quoted blanks around an empty value stay as "  ", and the leading blanks of "  x" stay
  // too.
  EXPECT_EQ(CommandLineArguments::expanded("\" @VAR[Empty] \" \"  x\"", expandWith),
            QStringList({"  ", "  x"}));
}

}  // namespace
