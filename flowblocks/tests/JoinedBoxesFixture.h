/*
 * Builds a shown, white-filled canvas holding a start box at (300, 300) twips above an end box at
 * (300, 1800) twips, then lays a connector between them with clsSetDirPos. A fixture's SetUp must
 * call buildCanvas before any test uses the three pointers, which stay null until then. The canvas
 * is the parent of both boxes and the connector, so they go when it does. A test that moves or
 * resizes a box calls route() again to lay the connector out anew.
 */
#pragma once

#include <gtest/gtest.h>

#include <QPalette>
#include <QTest>
#include <QWidget>

#include "flowblocks/VexaDirection.h"
#include "flowblocks/VexaModule.h"
#include "flowblocks/clsSetDirPos.h"

// A shown canvas with a white surface, the start box above the end box and a
// connector routed between them.
class JoinedBoxesFixture : public ::testing::Test {
 protected:
  void buildCanvas(QSize size) {
    canvas.resize(size);
    canvas.setAutoFillBackground(true);
    QPalette palette = canvas.palette();
    palette.setColor(QPalette::Window, Qt::white);
    canvas.setPalette(palette);
    from = new VexaModule(&canvas);
    from->init(flowcore::mtConnected, QStringLiteral("Connected"));
    from->moveTwips(300, 300);
    to = new VexaModule(&canvas);
    to->init(flowcore::mtTerminate, QStringLiteral("End Call"));
    to->moveTwips(300, 1800);
    line = new VexaDirection(&canvas);
    route();
    canvas.show();
    // An ASSERT here only leaves buildCanvas; the test body still runs after a failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  }

  void route() { clsSetDirPos().SetupLine(from, to, line); }

  QWidget canvas;
  VexaModule* from = nullptr;
  VexaModule* to = nullptr;
  VexaDirection* line = nullptr;
};
