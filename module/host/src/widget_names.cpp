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
        // The first widget of a name stays (one look-up: a key found keeps its widget).
        if (!name.isEmpty()) {
            QWidget*& slot = out[name];
            if (!slot) slot = static_cast<QWidget*>(child);
        }
        collect(*child, out);
    }
}

} // namespace

QHash<QString, QWidget*> widgetsByName(const QWidget& root) {
    QHash<QString, QWidget*> out;
    // A window holds about a thousand widgets: the table is made once at that size.
    out.reserve(1024);
    collect(root, out);
    return out;
}

} // namespace zam::host
