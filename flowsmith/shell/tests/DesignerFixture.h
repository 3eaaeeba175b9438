#pragma once

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "DesignerTestSupport.h"
#include "flowblocks/VexaDirection.h"
#include "flowblocks/VexaModule.h"
#include "flowblocks/clsSetDirPos.h"
#include "flowsmith/shell/CanvasSurface.h"
#include "flowsmith/shell/ModuleDialogRegistry.h"
#include "flowsmith/shell/frmAppMain.h"
#include "flowsmith/shell/frmScriptViewer.h"

// A shown main window with its first canvas, fake services, and the steps
// the tests share.
inline QPoint pixels(float x, float y) {
  return QPoint(TwipsWidget::toPixels(x), TwipsWidget::toPixels(y));
}

class DesignerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes = FakeServices::install();
    main = std::make_unique<frmAppMain>();
    main->OpenWith();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    canvas = main->activeCanvas();
    ASSERT_NE(canvas, nullptr);
  }
  void TearDown() override {
    main.reset();
    FakeServices::uninstall();
  }

  // Large enough that the points the tests press and release lie on the
  // part of the surface a user sees (a release anywhere else is no drop).
  void showLargeWindow() {
    main->resize(1000, 720);
    QCoreApplication::processEvents();
  }

  void chooseTool(int kind) {
    for (auto* button : main->findChildren<QToolButton*>(QStringLiteral("cmdModule")))
      if (button->property("Index").toInt() == kind) QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(main->SelectedModuleType(), kind);
  }

  int place(int kind, float x, float y) {
    chooseTool(kind);
    QTest::mouseClick(canvas->picMain(), Qt::LeftButton, {}, pixels(x, y));
    return canvas->moduleUpperBound();
  }

  // Links box `from` to box `to` through the property, as a dialog would.
  void link(int from, const QString& property, int to) {
    ModuleDialogRegistry::instance().registerModuleDialog(
        canvas->cmVexaModule(from)->ModuleType(),
        [](QWidget* owner) { return new TestModuleDialog(owner); });
    canvas->cmVexaModule(from)->setFocus();
    canvas->ShowProperty();
    ASSERT_TRUE(TestModuleDialog::last);
    TestModuleDialog::last->finish(QString(), {{property, to}});
  }

  int arrowCount() const {
    int count = 0;
    for (int i = 1; i <= canvas->arrowUpperBound(); ++i)
      if (canvas->VexaDirection1(i)) ++count;
    return count;
  }

  // The arrow drawing the link from -> to lies where routing puts it.
  void expectRoutedArrow(int from, int to) {
    const int arrowIndex = canvas->drawLine().LineMatrix(from, to);
    ASSERT_GT(arrowIndex, 0) << from << "->" << to;
    VexaDirection* arrow = canvas->VexaDirection1(arrowIndex);
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->isVisibleTo(canvas->picMain()));
    const auto route = clsSetDirPos::ComputeRoute(canvas->cmVexaModule(from)->twipsRect(),
                                                  canvas->cmVexaModule(to)->twipsRect());
    EXPECT_FLOAT_EQ(arrow->Left(), route.Left);
    EXPECT_FLOAT_EQ(arrow->Top(), route.Top);
    EXPECT_FLOAT_EQ(arrow->Width(), route.Record.ControlWidth);
  }

  FakeServices fakes;
  std::unique_ptr<frmAppMain> main;
  frmScriptViewer* canvas = nullptr;
};
