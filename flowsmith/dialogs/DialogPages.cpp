#include "DialogPages.h"

#include <QTabBar>
#include <QWidget>

QTabBar* DialogPages::create(QWidget* owner, const QStringList& titles,
                             const QList<QWidget*>& pages) {
  auto* tabs = new QTabBar(owner);
  tabs->setObjectName(QStringLiteral("ciaTabControl1"));
  for (const QString& title : titles) tabs->addTab(title);
  for (int i = 0; i < pages.size(); ++i) {
    pages[i]->setObjectName(QStringLiteral("fraDigitProp"));
    pages[i]->setProperty("Index", i);
  }
  QObject::connect(tabs, &QTabBar::currentChanged, owner,
                   [tabs, pages](int index) { show(tabs, pages, index); });
  return tabs;
}

void DialogPages::show(QTabBar* tabs, const QList<QWidget*>& pages, int index) {
  tabs->setCurrentIndex(index);
  for (int i = 0; i < pages.size(); ++i) pages[i]->setVisible(i == index);
}
