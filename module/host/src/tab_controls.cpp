/*
 * Enables the direct child widgets of the current tab page and disables those of the other pages,
 * leaving the pages themselves alone.
 */
#include "host/tab_controls.h"

#include <QTabWidget>
#include <QWidget>

namespace zam::host {

void EnableVisibleTabControls(QTabWidget& tab) {
    for (int i = 0; i < tab.count(); ++i) {
        QWidget* page = tab.widget(i);
        if (!page) continue;
        for (QWidget* control : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            control->setEnabled(i == tab.currentIndex());
    }
}

} // namespace zam::host
