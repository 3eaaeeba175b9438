#include "FrmSplash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace linedeck {

FrmSplash::FrmSplash(QWidget* parent)
    // Not kept on top: the wizard that opens on a first start must come
    // above the splash, which stays up until the console window is shown.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FrmSplash"));
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(420, 240);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void FrmSplash::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient background(0, 0, 0, height());
  background.setColorAt(0, QColor(24, 60, 110));
  background.setColorAt(1, QColor(10, 24, 48));
  painter.fillRect(rect(), background);
  painter.setPen(Qt::white);
  QFont title = font();
  title.setPointSize(22);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Quorvel IVR"));
  QFont subtitle = font();
  subtitle.setPointSize(11);
  painter.setFont(subtitle);
  painter.drawText(rect().adjusted(0, 60, 0, 0), Qt::AlignCenter,
                   QStringLiteral("Runner (Beta) - starting the lines ..."));
}

void FrmSplash::keyPressEvent(QKeyEvent*) { close(); }

}  // namespace linedeck
