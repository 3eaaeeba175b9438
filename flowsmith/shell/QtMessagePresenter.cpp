#include "QtMessagePresenter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QStyle>

#include "ProgramIdentity.h"

namespace {

// Window managers draw the title in a bold face, often larger than the
// interface font, with up to four buttons (menu, minimize, maximize, close)
// around it and padding of their own on both sides of the title.
constexpr int kTitleBarButtons = 4;
constexpr int kTitlePaddingButtons = 2;
constexpr qreal kTitleFontGrowth = 1.25;

}  // namespace

int QtMessagePresenter::widthForTitle(const QString& title) {
  QFont font = QApplication::font();
  font.setBold(true);
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * kTitleFontGrowth);
  const QFontMetrics metrics(font);
  const int button =
      std::max(metrics.height() + 6, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
  return metrics.horizontalAdvance(title) + (kTitleBarButtons + kTitlePaddingButtons) * button;
}

std::unique_ptr<QMessageBox> QtMessagePresenter::makeBox(QWidget* parent, QMessageBox::Icon icon,
                                                         const QString& title, const QString& text,
                                                         QMessageBox::StandardButtons buttons) {
  auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
  box->setWindowIcon(ProgramIdentity::icon());
  // The box fixes its own size from its layout whenever it is shown, so the
  // width goes in as a spacer across the layout rather than a minimum size.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
    grid->addItem(new QSpacerItem(widthForTitle(title), 0, QSizePolicy::Minimum), grid->rowCount(),
                  0, 1, grid->columnCount());
  return box;
}

QMessageBox::StandardButton QtMessagePresenter::show(QWidget* parent, QMessageBox::Icon icon,
                                                     const QString& title, const QString& text,
                                                     QMessageBox::StandardButtons buttons) {
  const auto box = makeBox(parent, icon, title, text, buttons);
  return static_cast<QMessageBox::StandardButton>(box->exec());
}
