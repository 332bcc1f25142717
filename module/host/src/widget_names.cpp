#include "host/widget_names.h"

#include <QWidget>

namespace zam::host {

QHash<QString, QWidget*> widgetsByName(const QWidget& root) {
    QHash<QString, QWidget*> out;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (!name.isEmpty() && !out.contains(name)) out.insert(name, w);
    }
    return out;
}

} // namespace zam::host
