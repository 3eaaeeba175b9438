#include "MessageBoxPresenter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QStyle>

#include "ConsoleIcon.h"

namespace linedeck {
namespace {

// A title bar holds the window's icon and three buttons (minimize, maximize,
// close) beside the title.
constexpr int kTitleBarItems = 4;

}  // namespace

void MessageBoxPresenter::show(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, kTitle, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("ConsoleMessageBox"));
  fitTitle(box);
  box.exec();
}

void MessageBoxPresenter::fitTitle(QMessageBox& box) {
  box.setWindowIcon(ConsoleIcon::icon());
  // The box fixes its own size from its layout each time it is shown, so the
  // width goes into the layout: a row that is only as wide as the title.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const QMargins margins = grid->contentsMargins();
  const int inner = widthForTitle(box) - margins.left() - margins.right();
  grid->addItem(new QSpacerItem(inner, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

int MessageBoxPresenter::widthForTitle(const QWidget& box) {
  const QStyle* style = box.style();
  // The window manager draws the title in the desktop's title font, most
  // often bold, not in the console's own (narrower) font; the wider of the
  // two measures counts.
  QFont desktopTitle = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  desktopTitle.setBold(true);
  QFont ownTitle = QApplication::font("QMdiSubWindowTitleBar");
  ownTitle.setBold(true);
  const QFontMetrics desktop(desktopTitle);
  const QFontMetrics own(ownTitle);
  const QFontMetrics& metrics =
      desktop.horizontalAdvance(box.windowTitle()) >= own.horizontalAdvance(box.windowTitle())
          ? desktop
          : own;
  const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &box);
  const int item = qMax(style->pixelMetric(QStyle::PM_TitleBarButtonSize, nullptr, &box),
                        style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box));
  const int spacing = metrics.averageCharWidth();
  return metrics.horizontalAdvance(box.windowTitle()) + 2 * frame +
         kTitleBarItems * (item + spacing) + 2 * spacing;
}

}  // namespace linedeck
