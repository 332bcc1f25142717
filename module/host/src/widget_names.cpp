#include "host/widget_names.h"

#include <QWidget>

namespace zam::host {

namespace {

// Depth first, in the order of the children, as a recursive search by name goes; only widgets
// hold widgets, so the other objects (actions, layouts) are passed over without a cast.
void collect(const QObject& parent, QHash<QString, QWidget*>& out) {
    for (QObject* child : parent.children()) {
        if (!child->isWidgetType()) continue;
        const QString name = child->objectName();
        if (!name.isEmpty() && !out.contains(name)) out.insert(name, static_cast<QWidget*>(child));
        collect(*child, out);
    }
}

} // namespace

QHash<QString, QWidget*> widgetsByName(const QWidget& root) {
    QHash<QString, QWidget*> out;
    collect(root, out);
    return out;
}

} // namespace zam::host
