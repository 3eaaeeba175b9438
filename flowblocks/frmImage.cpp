/*
 * Draws the library's pictures with QPainter instead of loading them. Each glyph function paints
 * on a 96 x 48 canvas. drawIcon gives that canvas a transparent, antialiased pixmap, drawToggle
 * makes the narrower chevron buttons, and drawAll builds the name-to-pixmap table. image() builds
 * that table on its first call and afterwards only looks names up, while iconNameForKind maps
 * module-type constants to those names.
 */
#include "frmImage.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "flowcore/modules/VexaModuleType.h"

namespace {

// Icons are drawn at twice their on-screen size (48 x 24 pixels) and shown
// stretched, so they stay crisp on high-density screens too.
constexpr int kIconWidth = 96;
constexpr int kIconHeight = 48;
// Toggles are narrower than icons but share their height of 48.
constexpr int kToggleWidth = 28;

const QColor kInk(30, 30, 70);
const QColor kPaper(255, 255, 240);

using Painter = std::function<void(QPainter&)>;

// Round caps and joins keep stroke ends smooth. Widths are in canvas pixels, which are shown at
// half size.
QPen ink(qreal width = 3) { return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Moving the origin to the canvas centre (48, 24) makes the rotation turn the handset about its
// middle. save and restore keep the rotation, pen and brush out of whatever the caller draws next.
void handset(QPainter& p, const QColor& colour, qreal angle) {
  p.save();
  p.translate(48, 24);
  p.rotate(angle);
  QPainterPath path;
  path.moveTo(-22, 6);
  path.cubicTo(-22, -14, 22, -14, 22, 6);
  path.lineTo(14, 8);
  path.lineTo(12, 0);
  path.cubicTo(4, -4, -4, -4, -12, 0);
  path.lineTo(-14, 8);
  path.closeSubpath();
  p.setPen(ink(2));
  p.setBrush(colour);
  p.drawPath(path);
  p.restore();
}

void endCall(QPainter& p) {
  handset(p, QColor(220, 40, 40), 0);
  p.setPen(QPen(QColor(220, 40, 40), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(70, 34, 86, 44);
}

void connect(QPainter& p) {
  handset(p, QColor(40, 170, 60), -20);
  p.setPen(QPen(QColor(40, 170, 60), 3, Qt::SolidLine, Qt::RoundCap));
  // Qt arc angles are in sixteenths of a degree, so each arc starts at -30° and sweeps 120°
  // counter-clockwise. The two arcs are nested.
  p.drawArc(QRectF(64, 6, 20, 20), -30 * 16, 120 * 16);
  p.drawArc(QRectF(58, 0, 32, 32), -30 * 16, 120 * 16);
}

void speaker(QPainter& p) {
  QPolygonF cone;
  cone << QPointF(26, 18) << QPointF(36, 18) << QPointF(50, 6) << QPointF(50, 42) << QPointF(36, 30)
       << QPointF(26, 30);
  p.setPen(ink(2));
  p.setBrush(kPaper);
  p.drawPolygon(cone);
  p.setPen(ink(3));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(46, 14, 16, 20), -60 * 16, 120 * 16);
  p.drawArc(QRectF(44, 6, 28, 36), -60 * 16, 120 * 16);
}

void keypad(QPainter& p) {
  p.setPen(ink(2));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(30, 3, 36, 42), 4, 4);
  p.setBrush(kInk);
  // A 4 x 3 grid of dots spaced 9 pixels apart. The last dot sits at (57, 38), inside the rounded
  // rectangle.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) p.drawEllipse(QPointF(39 + col * 9, 11 + row * 9), 2.5, 2.5);
}

void digitsText(QPainter& p, const QString& text) {
  p.setPen(ink(2));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(12, 8, 72, 32), 6, 6);
  QFont font = p.font();
  font.setPixelSize(22);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRectF(12, 8, 72, 32), Qt::AlignCenter, text);
}

// Reuses the framed-text drawing with the fixed text "123".
void numberBuffer(QPainter& p) { digitsText(p, QStringLiteral("123")); }

void transfer(QPainter& p) {
  p.setPen(ink(4));
  p.drawLine(18, 16, 70, 16);
  p.drawLine(78, 32, 26, 32);
  p.setBrush(kInk);
  p.setPen(ink(1));
  p.drawPolygon(QPolygonF{QPointF(66, 8), QPointF(80, 16), QPointF(66, 24)});
  p.drawPolygon(QPolygonF{QPointF(30, 24), QPointF(16, 32), QPointF(30, 40)});
}

void recording(QPainter& p) {
  p.setPen(ink(2));
  p.setBrush(QColor(220, 40, 40));
  p.drawEllipse(QPointF(30, 24), 12, 12);
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(54, 4, 16, 26), 8, 8);
  p.setBrush(Qt::NoBrush);
  // Start 180° with span 180° draws only the lower half of the ellipse, under the rounded
  // rectangle.
  p.drawArc(QRectF(48, 14, 28, 24), 180 * 16, 180 * 16);
  p.drawLine(62, 38, 62, 44);
  p.drawLine(54, 44, 70, 44);
}

void query(QPainter& p) {
  p.setPen(ink(2));
  p.setBrush(QColor(250, 210, 90));
  p.drawRect(QRectF(30, 10, 36, 28));
  p.drawEllipse(QRectF(30, 32, 36, 10));
  p.setPen(Qt::NoPen);
  // With no pen, this fill hides the upper half of the bottom ellipse, so only its lower curve
  // shows. The side lines are redrawn afterwards.
  p.drawRect(QRectF(31, 30, 34, 7));
  p.setPen(ink(2));
  p.drawLine(30, 10, 30, 37);
  p.drawLine(66, 10, 66, 37);
  p.drawEllipse(QRectF(30, 5, 36, 10));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(30, 15, 36, 10), 180 * 16, 180 * 16);
  p.drawArc(QRectF(30, 24, 36, 10), 180 * 16, 180 * 16);
}

void email(QPainter& p) {
  p.setPen(ink(2));
  p.setBrush(kPaper);
  const QRectF envelope(24, 8, 48, 32);
  p.drawRect(envelope);
  // The flap runs from both top corners to the point (48, 28).
  p.drawPolyline(QPolygonF{envelope.topLeft(), QPointF(48, 28), envelope.topRight()});
}

void execApp(QPainter& p) {
  p.setPen(ink(2));
  p.setBrush(kPaper);
  p.drawRect(QRectF(22, 6, 52, 36));
  p.setBrush(QColor(90, 90, 160));
  p.drawRect(QRectF(22, 6, 52, 8));
  p.setPen(ink(3));
  p.drawPolyline(QPolygonF{QPointF(32, 22), QPointF(40, 28), QPointF(32, 34)});
  p.drawLine(44, 35, 56, 35);
}

void openScript(QPainter& p) {
  p.setPen(ink(2));
  p.setBrush(kPaper);
  QPolygonF page;
  page << QPointF(30, 4) << QPointF(56, 4) << QPointF(66, 14) << QPointF(66, 44) << QPointF(30, 44);
  p.drawPolygon(page);
  p.drawPolyline(QPolygonF{QPointF(56, 4), QPointF(56, 14), QPointF(66, 14)});
  // Four text lines, at y 20, 26, 32 and 38.
  for (int y = 20; y <= 38; y += 6) p.drawLine(36, y, 60, y);
}

void condition(QPainter& p) {
  p.setPen(ink(2));
  p.setBrush(QColor(250, 210, 90));
  p.drawPolygon(QPolygonF{QPointF(48, 3), QPointF(72, 24), QPointF(48, 45), QPointF(24, 24)});
  QFont font = p.font();
  font.setPixelSize(22);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRectF(24, 3, 48, 42), Qt::AlignCenter, QStringLiteral("?"));
}

QPixmap drawIcon(const Painter& glyph) {
  QPixmap pixmap(kIconWidth, kIconHeight);
  // A QPixmap made from a size alone has undefined contents, so it is cleared to transparent
  // before the glyph is painted.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  glyph(p);
  return pixmap;
}

// A chevron pointing right (open to full) or left (close to compact).
QPixmap drawToggle(bool pointsRight) {
  QPixmap pixmap(kToggleWidth, kIconHeight);
  // Unlike the icons, the toggles get an opaque light background.
  pixmap.fill(QColor(235, 235, 255));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(ink(3));
  // Pointing right puts the tip at x 20 with the arms at 9. Pointing left mirrors this to a tip at
  // 8 and arms at 19.
  const qreal tip = pointsRight ? 20 : 8;
  const qreal back = pointsRight ? 9 : 19;
  p.drawPolyline(QPolygonF{QPointF(back, 14), QPointF(tip, 24), QPointF(back, 34)});
  return pixmap;
}

QHash<QString, QPixmap> drawAll() {
  const std::pair<const char*, Painter> icons[] = {
      {"imgEndCall", endCall},
      {"imgConnect", connect},
      {"imgPlayMessage", speaker},
      {"imgGetDigit", keypad},
      {"imgNumberBuffer", numberBuffer},
      {"imgTransfer", transfer},
      {"imgRecording", recording},
      {"imgQuery", query},
      {"imgEMail", email},
      {"imgExecApp", execApp},
      {"imgOpenScript", openScript},
      {"imgCondition", condition},
  };
  QHash<QString, QPixmap> images;
  // insert replaces an existing entry, so the twelve names must stay distinct.
  for (const auto& [name, glyph] : icons) images.insert(QString::fromLatin1(name), drawIcon(glyph));
  images.insert(QStringLiteral("imgShowFull"), drawToggle(true));
  images.insert(QStringLiteral("imgShowCompact"), drawToggle(false));
  return images;
}

}  // namespace

QPixmap frmImage::image(const QString& name) {
  // The table is built once, on the first call, and kept for the program's life. QPixmap needs a
  // QGuiApplication, so that first call must come after the application object exists.
  static const QHash<QString, QPixmap> images = drawAll();
  // value() returns a default, null pixmap for a name not in the table.
  return images.value(name);
}

// Some kinds share an icon: mtConnected and mtSendFax both show "imgConnect", and mtTimeout and
// mtPlayClass both show "imgPlayMessage". Any other kind gets an empty name, which has no entry in
// the table, so image() returns a null pixmap for it.
QString frmImage::iconNameForKind(int moduleType) {
  switch (moduleType) {
    case flowcore::mtTerminate:
      return QStringLiteral("imgEndCall");
    case flowcore::mtConnected:
    case flowcore::mtSendFax:
      return QStringLiteral("imgConnect");
    case flowcore::mtTimeout:
    case flowcore::mtPlayClass:
      return QStringLiteral("imgPlayMessage");
    case flowcore::mtDigitClass:
      return QStringLiteral("imgGetDigit");
    case flowcore::mtNumberClass:
      return QStringLiteral("imgNumberBuffer");
    case flowcore::mtTransferClass:
      return QStringLiteral("imgTransfer");
    case flowcore::mtRecordClass:
      return QStringLiteral("imgRecording");
    case flowcore::mtQueryClass:
      return QStringLiteral("imgQuery");
    case flowcore::mtEmailClass:
      return QStringLiteral("imgEMail");
    case flowcore::mtExecuteApp:
      return QStringLiteral("imgExecApp");
    case flowcore::mtOpenScript:
      return QStringLiteral("imgOpenScript");
    case flowcore::mtCondition:
      return QStringLiteral("imgCondition");
    default:
      return QString();
  }
}
