// The typed getters over values stored as text (as a script file leaves
// them) or with other tags, and the tags the typed setters store.
#include <gtest/gtest.h>

#include <functional>

#include "flowcore/FlowcoreError.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/modules/clsDigitClass.h"
#include "flowcore/modules/clsExecAppClass.h"
#include "flowcore/script/clsModules.h"
#include "flowcore/modules/clsPlayClass.h"
#include "flowcore/modules/clsRecordClass.h"

using namespace flowcore;

namespace {

using Getter = std::function<QVariant(ModuleObject&)>;

// The getter of class T named by member, which may be declared in a base.
template <typename T, typename Base, typename R>
Getter get(R (Base::*member)() const) {
  // T is given and Base is deduced from the member pointer, so a getter declared in a base is
  // called on the derived class. dynamic_cast to a reference throws std::bad_cast when the module
  // is not a T. The result is wrapped with the getter's exact return type, so its typeId can be
  // checked.
  return [member](ModuleObject& module) {
    return QVariant::fromValue((dynamic_cast<T&>(module).*member)());
  };
}

struct ConversionCase {
  VexaModuleType kind;
  const char* property;
  QVariant stored;
  Getter getter;
  // An invalid QVariant here, kFails, means the getter must throw instead of returning.
  QVariant expected;  // invalid: the getter must fail
};

const QVariant kFails;

// Worked cases: isTextMsg reads "tRUE" as true, "0" as false, "-1" and a qint16 2 as true, and
// refuses "maybe" or "". ReplayCount takes 0 to 255, refusing 300 and -1, and reads "2.5" as 2.
// Top refuses 3000000000 as beyond qint32, and RecordLen refuses 40000 as beyond qint16.
std::vector<ConversionCase> conversionCases() {
  const Getter textMsg = get<clsPlayClass>(&clsPlayClass::isTextMsg);
  const Getter replay = get<clsPlayClass>(&clsPlayClass::ReplayCount);
  const Getter top = get<clsPlayClass>(&clsPlayClass::Top);
  const Getter recordLen = get<clsRecordClass>(&clsRecordClass::RecordLen);
  const Getter runMode = get<clsExecAppClass>(&clsExecAppClass::RunMode);
  const Getter next = get<clsPlayClass>(&clsPlayClass::NextModule);
  const Getter desc = get<clsPlayClass>(&clsPlayClass::Description);
  // For RunMode, "2.7" gives 3, "2.5" gives 2, "  4 windows" gives its leading 4, "hidden" gives
  // 0, and 99999 fails. Text getters turn a bool into "True", numbers into digits, and an invalid
  // value into "".
  return {
      {mtPlayClass, "isTextMsg", "False", textMsg, false},
      {mtPlayClass, "isTextMsg", "tRUE", textMsg, true},
      {mtPlayClass, "isTextMsg", "0", textMsg, false},
      {mtPlayClass, "isTextMsg", "-1", textMsg, true},
      {mtPlayClass, "isTextMsg", QVariant::fromValue<qint16>(2), textMsg, true},
      {mtPlayClass, "isTextMsg", "maybe", textMsg, kFails},
      {mtPlayClass, "isTextMsg", "", textMsg, kFails},
      {mtPlayClass, "ReplayCount", "12", replay, QVariant::fromValue<quint8>(12)},
      {mtPlayClass, "ReplayCount", "255", replay, QVariant::fromValue<quint8>(255)},
      {mtPlayClass, "ReplayCount", "300", replay, kFails},
      {mtPlayClass, "ReplayCount", "-1", replay, kFails},
      {mtPlayClass, "ReplayCount", "two", replay, kFails},
      {mtPlayClass, "ReplayCount", "2.5", replay, QVariant::fromValue<quint8>(2)},
      {mtPlayClass, "Top", "123456", top, QVariant::fromValue<qint32>(123456)},
      {mtPlayClass, "Top", "-15", top, QVariant::fromValue<qint32>(-15)},
      {mtPlayClass, "Top", "3000000000", top, kFails},
      {mtPlayClass, "Top", "1x", top, kFails},
      {mtRecordClass, "RecordLen", "32767", recordLen, QVariant::fromValue<qint16>(32767)},
      {mtRecordClass, "RecordLen", "40000", recordLen, kFails},
      {mtExecuteApp, "RunMode", "1", runMode, QVariant::fromValue<qint16>(1)},
      {mtExecuteApp, "RunMode", "2.7", runMode, QVariant::fromValue<qint16>(3)},
      {mtExecuteApp, "RunMode", "2.5", runMode, QVariant::fromValue<qint16>(2)},
      {mtExecuteApp, "RunMode", "  4 windows", runMode, QVariant::fromValue<qint16>(4)},
      {mtExecuteApp, "RunMode", "hidden", runMode, QVariant::fromValue<qint16>(0)},
      {mtExecuteApp, "RunMode", "99999", runMode, kFails},
      {mtPlayClass, "NextModule", true, next, QString("True")},
      {mtPlayClass, "NextModule", QVariant::fromValue<qint32>(42), next, QString("42")},
      {mtPlayClass, "Description", QVariant::fromValue<quint8>(7), desc, QString("7")},
      {mtPlayClass, "Description", QVariant(), desc, QString("")},
  };
}

}  // namespace

TEST(FlowcoreValueConversion, TypedGettersConvertStoredValuesOrFail) {
  for (const ConversionCase& c : conversionCases()) {
    SCOPED_TRACE(testing::Message() << c.property << " = " << c.stored.toString().toStdString());
    clsModules node;
    // Each case gets a fresh node set up for its kind, so the property exists and no earlier case
    // leaves a value behind.
    node.initClass(c.kind);
    ModuleObject& module = *node.getModule();
    // setValue stores the raw variant and bypasses the typed setters, just as a file read would.
    module.Properties().Item(c.property).setValue(c.stored);
    if (!c.expected.isValid()) {
      EXPECT_THROW(c.getter(module), FlowcoreError);
      // A failing getter must leave the stored value as it was.
      EXPECT_EQ(module.Properties().Item(c.property).Value(), c.stored);  // left as it was
    } else {
      const QVariant actual = c.getter(module);
      // The type is checked on its own, because QVariant equality alone can match equal numbers of
      // different types.
      EXPECT_EQ(actual.typeId(), c.expected.typeId());
      EXPECT_EQ(actual, c.expected);
    }
  }
}

TEST(FlowcoreValueConversion, TypedSettersStoreTheirOwnType) {
  clsPlayClass play;
  // 70000 is beyond qint16, so the stored qint32 shows that Top keeps its full width.
  play.setTop(70000);
  play.setReplayCount(3);
  play.setIsTextMsg(false);
  play.setNextModule("[Menu]");
  clsRecordClass record;
  record.setRecordLen(-2);
  clsExecAppClass exec;
  exec.setRunMode(1);
  const struct {
    const colProperty& bag;
    const char* name;
    QVariant expected;
  } cases[] = {
      {play.Properties(), "Top", QVariant::fromValue<qint32>(70000)},
      {play.Properties(), "ReplayCount", QVariant::fromValue<quint8>(3)},
      {play.Properties(), "isTextMsg", QVariant::fromValue(false)},
      {play.Properties(), "NextModule", QVariant::fromValue(QString("[Menu]"))},
      {record.Properties(), "RecordLen", QVariant::fromValue<qint16>(-2)},
      {exec.Properties(), "RunMode", QVariant::fromValue<qint16>(1)},
  };
  for (const auto& c : cases) {
    const QVariant stored = c.bag.Item(c.name).Value();
    EXPECT_EQ(stored.typeId(), c.expected.typeId()) << c.name;
    EXPECT_EQ(stored, c.expected) << c.name;
  }
  EXPECT_EQ(play.Properties().Item("Top").PropType(), 3);  // the declaration stays
}

TEST(FlowcoreValueConversion, OnDigitIndexesBeyondNineAreIgnored) {
  clsDigitClass digit;
  // Indexes 10 and 255 are past the last digit, 9, and must change nothing.
  for (quint8 i = 0; i < 10; ++i) digit.setOnDigit(i, QStringLiteral("[D%1]").arg(i));
  digit.setOnDigit(10, "[Ten]");
  digit.setOnDigit(255, "[Many]");
  EXPECT_EQ(digit.OnDigit9(), "[D9]");
  const struct {
    quint8 index;
    QString expected;
  } cases[] = {{0, "[D0]"}, {9, "[D9]"}, {10, ""}, {255, ""}};
  for (const auto& c : cases) EXPECT_EQ(digit.getOnDigit(c.index), c.expected) << int(c.index);
  // No property at all may hold "[Ten]", so the ignored call wrote nowhere.
  for (const VexaProperty& p : digit.Properties()) EXPECT_NE(p.Value().toString(), "[Ten]");
}

// Indexes 0 to 20 map to FileName0 to FileName20. After that 21 to 27 map to the tens FileName30
// to FileName90, and 28 to 31 to the hundred, thousand, million and billion files. From 32 on
// there is no property. A fresh clsCommon per case lets an ignored index be checked by finding
// every PropType 8 property still empty.
TEST(FlowcoreValueConversion, CommonPromptFilesMapIndexesToProperties) {
  const struct {
    qint16 index;
    const char* property;  // nullptr: no property, getter "" and setter ignored
  } numberCases[] = {{0, "FileName0"},        {20, "FileName20"},         {21, "FileName30"},
                     {27, "FileName90"},      {28, "FileName100"},        {29, "FileName1000"},
                     {30, "FileName1000000"}, {31, "FileName1000000000"}, {32, nullptr},
                     {400, nullptr}};
  for (const auto& c : numberCases) {
    clsCommon common;
    common.setFileName(c.index, "prompt.wav");
    if (c.property) {
      EXPECT_EQ(common.Properties().Item(c.property).Value().toString(), "prompt.wav") << c.index;
      EXPECT_EQ(common.FileName(c.index), "prompt.wav") << c.index;
    } else {
      EXPECT_EQ(common.FileName(c.index), "") << c.index;
      for (const VexaProperty& p : common.Properties()) {
        if (p.PropType() == 8) {
          EXPECT_TRUE(p.Value().toString().isEmpty()) << p.Name().toStdString();
        }
      }
    }
  }
  clsCommon common;
  // Month indexes count from 0, so 0 stores in Month1. Index 12 is ignored and reads back as "". A
  // negative index throws, for the file getter as for the month setter.
  common.setMonthFile(0, "jan.wav");
  common.setMonthFile(11, "dec.wav");
  common.setMonthFile(12, "none.wav");
  EXPECT_EQ(common.Properties().Item("Month1").Value().toString(), "jan.wav");
  EXPECT_EQ(common.MonthFile(11), "dec.wav");
  EXPECT_EQ(common.MonthFile(12), "");
  EXPECT_THROW(common.FileName(-1), FlowcoreError);
  EXPECT_THROW(common.setMonthFile(-1, "x"), FlowcoreError);
}

// AddScript keeps the first spelling and drops repeats that differ only in case, so the count is
// 2. ScriptName counts from 1 and gives "" for 0, negatives and past the end. RemoveScript matches
// without regard to case, and an unknown name changes nothing.
TEST(FlowcoreValueConversion, LinkedScriptListIgnoresRepeatsInAnyCase) {
  clsCommon common;
  common.AddScript("Sales.qvs");
  common.AddScript("SALES.QVS");
  common.AddScript("Support.qvs");
  EXPECT_EQ(common.ScriptCount(), 2);
  EXPECT_EQ(common.ScriptName(1), "Sales.qvs");
  EXPECT_EQ(common.ScriptName(0), "");
  EXPECT_EQ(common.ScriptName(-3), "");
  EXPECT_EQ(common.ScriptName(common.ScriptCount() + 1), "");
  common.RemoveScript("sales.qvs");
  common.RemoveScript("missing.qvs");
  EXPECT_EQ(common.ScriptCount(), 1);
  EXPECT_EQ(common.ScriptName(1), "Support.qvs");
}
