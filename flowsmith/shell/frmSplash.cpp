/*
 * Draws the splash and About window by hand: a blue border around a white panel, the connect
 * image, the program title in large bold blue type, and a wrapped description ending with the
 * application version. ShowMe stores whether a key or mouse press should close the window, then
 * runs it modally. The two press handlers read that flag: when it is set they accept the dialog,
 * otherwise they pass the event on to QDialog.
 */
#include "frmSplash.h"

#include <QCoreApplication>
#include <QPainter>

#include "ProgramIdentity.h"
#include "flowblocks/frmImage.h"

frmSplash::frmSplash(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmSplash"));
  setWindowTitle(ProgramIdentity::title());
  setFixedSize(420, 220);
}

// When the window is shown with show() instead of ShowMe, the flag keeps its default of false, so
// presses do not close it.
void frmSplash::ShowMe(bool ablnUnloadOnMouseClick) {
  m_unloadOnMouseClick = ablnUnloadOnMouseClick;
  exec();
}

void frmSplash::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(128, 128, 255));
  // The 6-pixel inset leaves the blue fill showing as the border.
  painter.fillRect(rect().adjusted(6, 6, -6, -6), Qt::white);
  painter.drawPixmap(QRect(24, 30, 96, 48), frmImage::image(QStringLiteral("imgConnect")));
  QFont title = font();
  title.setPointSize(16);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(QColor(32, 37, 238));
  painter.drawText(QRect(24, 90, width() - 48, 40), Qt::AlignLeft | Qt::AlignVCenter,
                   ProgramIdentity::title());
  QFont plain = font();
  plain.setPointSize(9);
  painter.setFont(plain);
  painter.setPen(Qt::black);
  painter.drawText(QRect(24, 140, width() - 48, 60), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("Draw call-flow scripts, save them and run them on the "
                                  "console.\nVersion ") +
                       QCoreApplication::applicationVersion());
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
  if (m_unloadOnMouseClick) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmSplash::mousePressEvent(QMouseEvent* event) {
  if (m_unloadOnMouseClick) {
    accept();
    return;
  }
  QDialog::mousePressEvent(event);
}
