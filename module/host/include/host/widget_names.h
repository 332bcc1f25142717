#pragma once
#include <QHash>
#include <QString>

class QWidget;

namespace zam::host {

// The widgets under `root` by object name, from one walk over them; of two with one name, the
// first found (the design names are unique). For many look-ups at once, in place of a search
// of the whole tree per name.
QHash<QString, QWidget*> widgetsByName(const QWidget& root);

} // namespace zam::host
