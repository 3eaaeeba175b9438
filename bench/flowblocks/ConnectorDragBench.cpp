// Drags one box around a canvas on which 1,000 connectors lead to or from
// it (500 boxes, each linked both ways), and reports the frames per second
// of routing every connector and redrawing, offscreen.
//
//   flowblocks_drag_bench [frames]

#include <QApplication>
#include <QElapsedTimer>
#include <QPalette>
#include <QtMath>
#include <cstdio>
#include <vector>

#include "flowblocks/VexaDirection.h"
#include "flowblocks/VexaModule.h"
#include "flowblocks/clsSetDirPos.h"

namespace {

// Each partner box gets two connectors, one each way, so the scene holds 2 × 500 = 1,000
// connectors.
constexpr int kPartnerBoxes = 500;
constexpr int kCanvasWidth = 1600;
constexpr int kCanvasHeight = 1000;

struct Link {
  VexaModule* from;
  VexaModule* to;
  VexaDirection* line;
};

struct Scene {
  QWidget canvas;
  VexaModule* dragged = nullptr;
  std::vector<Link> links;
};

void build(Scene& scene) {
  scene.canvas.resize(kCanvasWidth, kCanvasHeight);
  scene.canvas.setAutoFillBackground(true);
  QPalette palette = scene.canvas.palette();
  palette.setColor(QPalette::Window, Qt::white);
  scene.canvas.setPalette(palette);
  scene.dragged = new VexaModule(&scene.canvas);
  scene.dragged->init(flowcore::mtDigitClass, QStringLiteral("2"));
  scene.dragged->ShowfullMode();
  // Partners in a grid over the canvas, compact.
  const int columns = 25;
  for (int i = 0; i < kPartnerBoxes; ++i) {
    auto* box = new VexaModule(&scene.canvas);
    box->init(flowcore::mtPlayClass, QString::number(i + 3));
    // Positions are in twips: a 25-column grid stepping 960 across and 720 down, so 500 boxes fill
    // 20 rows, the last at 300 + 19 × 720 = 13,980 down.
    box->moveTwips(300 + (i % columns) * 960.0f, 300 + (i / columns) * 720.0f);
    for (bool outgoing : {true, false}) {
      auto* line = new VexaDirection(&scene.canvas);
      // The first connector runs from the dragged box to the partner, the second back from the
      // partner.
      scene.links.push_back(outgoing ? Link{scene.dragged, box, line}
                                     : Link{box, scene.dragged, line});
    }
  }
  // Raised so the dragged box is stacked above the sibling widgets created after it.
  scene.dragged->raise();
}

// Moves the box along an ellipse around the canvas centre (12,000 by 7,500 twips at 15 twips a
// pixel), radii 6,000 and 4,000, 0.05 radians a frame, so a lap takes about 126 frames.
void placeDragged(Scene& scene, int frame) {
  const double angle = frame * 0.05;
  const float cx = kCanvasWidth * 15 / 2.0f, cy = kCanvasHeight * 15 / 2.0f;
  scene.dragged->moveTwips(cx + 6000 * float(qCos(angle)), cy + 4000 * float(qSin(angle)));
}

// Every connector is routed again each frame, whether or not it touches what moved.
void routeAll(Scene& scene, const clsSetDirPos& router) {
  for (const Link& link : scene.links) router.SetupLine(link.from, link.to, link.line);
}

// For example, 300 frames in 1.5e9 ns gives 200 frames a second.
double perSecond(int frames, qint64 nanoseconds) { return frames * 1e9 / double(nanoseconds); }

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless a platform is already set; this must happen before QApplication is built.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // At least one frame: a bad or zero argument would otherwise divide by zero in the per-frame
  // times.
  const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 300;

  Scene scene;
  QElapsedTimer timer;
  timer.start();
  build(scene);
  scene.canvas.show();
  clsSetDirPos router;
  routeAll(scene, router);
  // Delivers the first show and paint, so they count in the build time and not in the routing run.
  QApplication::processEvents();
  std::printf("scene: %d boxes, %zu connectors, canvas %dx%d px, built in %lld ms\n",
              kPartnerBoxes + 1, scene.links.size(), kCanvasWidth, kCanvasHeight, timer.elapsed());

  // Routing alone.
  timer.start();
  for (int f = 0; f < frames; ++f) {
    placeDragged(scene, f);
    routeAll(scene, router);
  }
  const qint64 routing = timer.nsecsElapsed();
  // Drains the updates the routing-only loop queued, so they do not land in the next measurement.
  QApplication::processEvents();

  // Routing and redrawing what changed, as the event loop does while dragging.
  timer.start();
  for (int f = 0; f < frames; ++f) {
    placeDragged(scene, f);
    routeAll(scene, router);
    // Posted events first, then the rest, so the queued updates are painted within the frame they
    // belong to.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  const qint64 updated = timer.nsecsElapsed();

  // Routing and repainting the whole canvas every frame (the worst case).
  timer.start();
  for (int f = 0; f < frames; ++f) {
    placeDragged(scene, f);
    routeAll(scene, router);
    // repaint paints at once rather than queueing, so every frame pays for the whole canvas.
    scene.canvas.repaint();
  }
  const qint64 repainted = timer.nsecsElapsed();

  std::printf("frames: %d per run\n", frames);
  std::printf("routing only:                      %8.1f frames/s (%.3f ms a frame)\n",
              perSecond(frames, routing), routing / 1e6 / frames);
  std::printf("routing + redraw of changed areas: %8.1f frames/s (%.3f ms a frame)\n",
              perSecond(frames, updated), updated / 1e6 / frames);
  std::printf("routing + full canvas repaint:     %8.1f frames/s (%.3f ms a frame)\n",
              perSecond(frames, repainted), repainted / 1e6 / frames);
  return 0;
}
