#include "Screenshot.h"

#include <QDir>
#include <QWidget>

#include "tests/support/TestEnvironment.h"

QImage saveScreenshot(QWidget& widget, const QString& name) {
  const QImage image = widget.grab().toImage();
  image.save(QDir(testenv::scratchFolder()).filePath(name + ".png"), "PNG");
  const QString keep = qEnvironmentVariable("FLOWBLOCKS_SHOT_DIR");
  if (!keep.isEmpty() && QDir().mkpath(keep)) {
    // Small widgets are kept four times enlarged as well, to be looked at.
    image.save(QDir(keep).filePath(name + ".png"), "PNG");
    image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(QDir(keep).filePath(name + "-x4.png"), "PNG");
  }
  return image;
}
