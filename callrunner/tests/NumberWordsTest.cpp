// Number words, digit spelling and reading the leading number of a text.
#include <gtest/gtest.h>

#include "callrunner/placeholders/NumberWords.h"

namespace {

// One table row: the text handed to leadingWholeNumber and the words expected for the number read
// from it.
struct WordsCase {
  const char* argument;
  const char* words;  // lower case, without the trailing blank
};

class CallrunnerNumberWords : public testing::TestWithParam<WordsCase> {};

TEST_P(CallrunnerNumberWords, WritesTheNumberInWords) {
  // The table expects "12.5" to give twelve and "13.5" to give fourteen, so a half goes to the
  // even neighbour, and "abc" still yields a value, zero.
  const auto number = NumberWords::leadingWholeNumber(GetParam().argument);
  ASSERT_TRUE(number.has_value());
  // trimmed() is needed because NumberToWords can end with a blank, as the edge cases below show.
  EXPECT_EQ(NumberWords::NumberToWords(*number).trimmed(), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CallrunnerNumberWords,
    testing::Values(WordsCase{"5", "five"}, WordsCase{"21", "twenty-one"},
                    WordsCase{"105", "one hundred five"}, WordsCase{"1000", "one thousand"},
                    WordsCase{"2000", "two thousand"},
                    WordsCase{"1234", "one thousand two hundred thirty-four"},
                    WordsCase{"12.5", "twelve"}, WordsCase{"13.5", "fourteen"},
                    WordsCase{"abc", "zero"}, WordsCase{"0", "zero"},
                    WordsCase{"-40", "negative forty"}, WordsCase{"1000005", "one million five"},
                    WordsCase{"2147483647",
                              "two billion one hundred forty-seven million four hundred "
                              "eighty-three thousand six hundred forty-seven"},
                    WordsCase{"-2147483648",
                              "negative two billion one hundred forty-seven million four hundred "
                              "eighty-three thousand six hundred forty-eight"}));

// The blank is left only when the final group below a thousand has words: 21 and 2000000021 end
// with one, while 1000 and 1100 do not.
TEST(CallrunnerNumberWordsEdges, OnlyTheLastGroupLeavesABlank) {
  EXPECT_EQ(NumberWords::NumberToWords(21), "twenty-one ");
  EXPECT_EQ(NumberWords::NumberToWords(1000), "one thousand");
  EXPECT_EQ(NumberWords::NumberToWords(1100), "one thousand one hundred");
  EXPECT_EQ(NumberWords::NumberToWords(2000000021), "two billion twenty-one ");
}

// 2147483648 is one past the largest 32-bit int; "1e12" is read as an exponent form, and that
// value is also out of range.
TEST(CallrunnerNumberWordsEdges, NumbersOutsideThirtyTwoBitsAreRefused) {
  EXPECT_FALSE(NumberWords::leadingWholeNumber("2147483648").has_value());
  EXPECT_FALSE(NumberWords::leadingWholeNumber("1e12").has_value());
}

TEST(CallrunnerNumberWordsEdges, SpellsCharacterByCharacter) {
  // Characters are joined with " , " and the result ends with "."; an empty text gives an empty
  // result without the period.
  EXPECT_EQ(NumberWords::SpellDigits("123"), "1 , 2 , 3.");
  EXPECT_EQ(NumberWords::SpellDigits("7"), "7.");
  EXPECT_EQ(NumberWords::SpellDigits(""), "");
}

}  // namespace
