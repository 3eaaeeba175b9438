/*
 * Static helpers that pair a QTabBar with page widgets stacked in one grid cell. create adds the
 * tabs and routes tab changes to show, place stacks the pages, and show makes only the chosen page
 * visible. create shows no page itself, so the first call to show decides which page is visible.
 */
#include "DialogPages.h"

#include <QGridLayout>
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

QLayout* DialogPages::place(const QList<QWidget*>& pages) {
  auto* place = new QGridLayout;
  place->setContentsMargins(0, 0, 0, 0);
  for (QWidget* page : pages) {
    QSizePolicy policy = page->sizePolicy();
    // The space stays reserved while hidden, so the shared cell keeps the largest page's size.
    policy.setRetainSizeWhenHidden(true);
    page->setSizePolicy(policy);
    place->addWidget(page, 0, 0);
  }
  return place;
}

void DialogPages::show(QTabBar* tabs, const QList<QWidget*>& pages, int index) {
  tabs->setCurrentIndex(index);
  for (int i = 0; i < pages.size(); ++i) pages[i]->setVisible(i == index);
}
