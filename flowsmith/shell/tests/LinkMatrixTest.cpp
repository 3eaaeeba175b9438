// The link matrix on its own, as the data structure it is: no canvas window,
// no message boxes. What it refuses it answers, and its caller tells the
// author.

#include <gtest/gtest.h>

#include "flowsmith/shell/BoxesAndArrows.h"
#include "flowsmith/shell/DesignerServices.h"
#include "flowsmith/shell/clsDrawLine.h"
#include "flowsmith/shell/tests/DesignerTestSupport.h"

namespace {

// A canvas of boxes 0 to upperBound that has no widgets at all.
class BoxesOnly : public BoxesAndArrows {
 public:
  explicit BoxesOnly(int upperBound) : upperBound_(upperBound) {}
  int moduleUpperBound() const override { return upperBound_; }
  VexaModule* cmVexaModule(int) const override { return nullptr; }
  VexaDirection* VexaDirection1(int) const override { return nullptr; }
  QWidget* picMain() const override { return nullptr; }

 private:
  int upperBound_;
};

class FlowsmithLinkMatrix : public ::testing::Test {
 protected:
  void SetUp() override { services = FakeServices::install(); }
  void TearDown() override { FakeServices::uninstall(); }

  FakeServices services;
};

TEST_F(FlowsmithLinkMatrix, RefusesAnIndexBeyondTheBoxesByAnswerAndShowsNothing) {
  clsDrawLine matrix;
  const BoxesOnly threeBoxes(2);
  ASSERT_TRUE(matrix.Add(0, threeBoxes));
  ASSERT_TRUE(matrix.Add(2, threeBoxes));
  matrix.setLineMatrix(0, 2, 5);

  const BoxesOnly fourBoxes(3);
  for (int refused : {-1, 4, 40}) {
    EXPECT_FALSE(matrix.Add(refused, fourBoxes)) << refused;
    // Fitted to the canvas all the same, and nothing else changed.
    EXPECT_EQ(matrix.UpperBound(), 3) << refused;
    EXPECT_EQ(matrix.LineMatrix(0, 2), 5) << refused;
    EXPECT_TRUE(matrix.ModuleExist(2)) << refused;
    EXPECT_FALSE(matrix.ModuleExist(3)) << refused;
  }
  EXPECT_TRUE(services.messages->shown.isEmpty());

  EXPECT_TRUE(matrix.Add(3, fourBoxes));
  EXPECT_TRUE(matrix.ModuleExist(3));
  EXPECT_EQ(matrix.LineMatrix(0, 2), 5);
}

}  // namespace
