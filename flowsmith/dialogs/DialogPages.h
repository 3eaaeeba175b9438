#pragma once

#include <QList>
#include <QStringList>

class QLayout;
class QTabBar;
class QWidget;

// The two-page layout of the digit-menu and number-input dialogs: a tab
// strip "ciaTabControl1" whose tabs show one page frame "fraDigitProp"
// each. Changing the page touches nothing else.
class DialogPages {
 public:
  static QTabBar* create(QWidget* owner, const QStringList& titles, const QList<QWidget*>& pages);
  // The pages in one place, sized for the largest, so the dialog keeps its
  // size whichever page is shown.
  static QLayout* place(const QList<QWidget*>& pages);
  // Shows page `index` and hides the others.
  static void show(QTabBar* tabs, const QList<QWidget*>& pages, int index);
};
