/*
 * Paints the window icon with QPainter on transparent pixmaps, in one 32-unit coordinate space
 * scaled to each pixel size, and collects all sizes in one QIcon.
 */
#include "ConsoleIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace linedeck {

namespace {

QPixmap picture(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Scaling lets every size share the drawing's coordinates: at 16 pixels each unit is half a
  // pixel, at 64 it is two.
  painter.scale(size / 32.0, size / 32.0);
  // The status grid: a white sheet with three rows.
  painter.setPen(QPen(QColor(24, 60, 110), 1.5));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(3, 3, 26, 26), 3, 3);
  for (int row = 0; row < 3; ++row) painter.drawLine(QLineF(7, 9.5 + 4 * row, 25, 9.5 + 4 * row));
  // The handset across its foot.
  QPainterPath handset;
  handset.moveTo(5, 22);
  handset.cubicTo(9, 18, 23, 18, 27, 22);
  handset.lineTo(25, 27);
  handset.lineTo(21, 25);
  handset.lineTo(21, 23);
  handset.cubicTo(18, 22, 14, 22, 11, 23);
  handset.lineTo(11, 25);
  handset.lineTo(7, 27);
  handset.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 40, 40));
  painter.drawPath(handset);
  return pixmap;
}

}  // namespace

QIcon ConsoleIcon::icon() {
  QIcon icon;
  // QIcon picks among the added pixmaps by size, so each size is drawn rather than scaled from one
  // picture.
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(picture(size));
  return icon;
}

}  // namespace linedeck
