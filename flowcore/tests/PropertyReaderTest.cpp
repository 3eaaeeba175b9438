// Properties by name on any module kind, in the required form (the
// interpreter's: a missing object, a missing property, a value beyond the
// getter's type all fail) and the defaulting form (the designer's), and the
// links of each kind with the key a caller presses.
#include <gtest/gtest.h>

#include <optional>

#include "flowcore/FlowcoreError.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/script/PropertyReader.h"
#include "flowcore/properties/ValueConversion.h"
#include "flowcore/script/clsModules.h"

using namespace flowcore;

namespace {

// Builds a fresh module of the given kind for each case, so no property written in one case can be
// seen by another.
std::shared_ptr<clsModules> node(VexaModuleType kind) {
  auto made = std::make_shared<clsModules>();
  made->setModuleName(QStringLiteral("[Box]"));
  made->initClass(kind);
  return made;
}

// One row of the table: a value written as text to a property of a module kind, then read back
// through the required number getter. Exactly one of read and failure is filled in, and an invalid
// stored value means nothing is written first.
struct NumberCase {
  const char* name;
  VexaModuleType kind;
  const char* property;
  QVariant stored;
  std::optional<qint32> read;  // empty: the required form fails
  std::optional<FlowcoreError::Kind> failure;
};

class PropertyReaderNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PropertyReaderNumbers, ReadWithTheGettersTypeOrFail) {
  const NumberCase& c = GetParam();
  const auto box = node(c.kind);
  // Rows whose property or module object is missing skip the write, because set on a name the kind
  // lacks throws (see the letter-case test) and would fail before the read under test.
  if (c.stored.isValid()) PropertyReader::set(*box, c.property, c.stored);
  // Rows that read successfully return here. The try block below runs only for rows that must
  // fail, where FAIL catches a number call that returned instead of throwing.
  if (c.read) {
    EXPECT_EQ(PropertyReader::number(*box, c.property), *c.read);
    return;
  }
  try {
    PropertyReader::number(*box, c.property);
    FAIL() << "no failure";
  } catch (const FlowcoreError& error) {
    EXPECT_EQ(error.kind(), *c.failure) << error.message().toStdString();
  }
}

// The numbers trace the getters' ranges: MaxLength takes 200 but not 300, which fits a byte's 0 to
// 255, while RecordLen takes 300 but not 70000, which is beyond the 65535 that sixteen bits hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyReaderNumbers,
    ::testing::Values(
        NumberCase{"ByteInRange", mtNumberClass, "MaxLength", QStringLiteral("200"), 200, {}},
        NumberCase{"ByteBeyond", mtNumberClass, "MaxLength", QStringLiteral("300"), {},
                   FlowcoreError::Kind::Conversion},
        NumberCase{"RecordLengthIsSixteenBits", mtRecordClass, "RecordLen", QStringLiteral("300"),
                   300, {}},
        NumberCase{"RecordLengthBeyond", mtRecordClass, "RecordLen", QStringLiteral("70000"), {},
                   FlowcoreError::Kind::Conversion},
        NumberCase{"NotANumber", mtDigitClass, "TimeOut", QStringLiteral("soon"), {},
                   FlowcoreError::Kind::Conversion},
        NumberCase{"PropertyTheKindLacks", mtPlayClass, "MaxLength", QVariant(), {},
                   FlowcoreError::Kind::MissingProperty},
        NumberCase{"NodeWithoutModuleObject", mtNothing, "TimeOut", QVariant(), {},
                   FlowcoreError::Kind::MissingObject}),
    [](const auto& info) { return std::string(info.param.name); });

// The designer's dialogs read what is written, whatever the getter's range,
// and show a fallback where nothing readable is.
TEST(PropertyReader, TheDefaultingFormNeverFails) {
  const auto number = node(mtNumberClass);
  // Both written values make the required form fail, as the numbers table shows. toLong's wider
  // range reads 300, while the text "soon" falls back to -1.
  PropertyReader::set(*number, QStringLiteral("MaxLength"), QStringLiteral("300"));
  PropertyReader::set(*number, QStringLiteral("TimeOut"), QStringLiteral("soon"));
  const auto readLong = [&](const char* name) {
    return PropertyReader::readOr(*number, QString::fromLatin1(name), ValueConversion::toLong, -1);
  };
  EXPECT_EQ(readLong("MaxLength"), 300);
  EXPECT_EQ(readLong("TimeOut"), -1);
  EXPECT_EQ(readLong("NoSuch"), -1);
  // A module without its module object gives the fallback here, where the required form throws
  // MissingObject.
  EXPECT_EQ(PropertyReader::readOr(*node(mtNothing), QStringLiteral("TimeOut"),
                                   ValueConversion::toLong, -1),
            -1);
}

TEST(PropertyReader, NamesAreFoundInAnyLetterCaseAndAbsentOnesDefault) {
  const auto menu = node(mtDigitClass);
  // The name is written in lower case and read in mixed case, so the lookup ignores letter case
  // both when setting and when reading.
  PropertyReader::set(*menu, QStringLiteral("ondigit1"), QStringLiteral("[Next]"));
  EXPECT_EQ(PropertyReader::text(*menu, QStringLiteral("OnDigit1")), "[Next]");
  EXPECT_EQ(PropertyReader::textOr(*menu, QStringLiteral("NoSuch"), QStringLiteral("x")), "x");
  // A name the kind lacks is reported in three ways: trySet returns false, set throws, and flagOr
  // without a fallback argument gives false.
  EXPECT_FALSE(PropertyReader::trySet(*menu, QStringLiteral("NoSuch"), 1));
  EXPECT_THROW(PropertyReader::set(*menu, QStringLiteral("NoSuch"), 1), FlowcoreError);
  EXPECT_FALSE(PropertyReader::flagOr(*menu, QStringLiteral("NoSuch")));
}

TEST(ModuleLinks, EachKeyOfAMenuHasItsLinkInTheMenusOrder) {
  const QStringList links = ModuleLinks::linkProperties(mtDigitClass);
  // The menu kind has 13 links: twelve keys, then OnTimeOut last.
  ASSERT_EQ(links.size(), 13);
  EXPECT_EQ(links.last(), "OnTimeOut");
  const QString keys = QStringLiteral("0123456789*#");
  // Key i maps to link i, so the order of the key string must match the order of linkProperties.
  // Any other character, such as a letter or a space, maps to the empty string.
  for (int i = 0; i < keys.size(); ++i) EXPECT_EQ(ModuleLinks::keyLink(keys[i]), links[i]);
  for (const QChar other : QStringLiteral("AD ")) EXPECT_EQ(ModuleLinks::keyLink(other), "");
}

}  // namespace
