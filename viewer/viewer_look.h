#pragma once
// The viewer's font and icon. Reports are laid out in columns for Courier New;
// Liberation Mono has the same character widths and stands in where Courier
// New is not installed.

#include <QFont>
#include <QIcon>

namespace mivra {

// "Courier New" when installed, else "Liberation Mono", else the system's
// fixed-pitch font, at `points`.
QFont ViewerFont(qreal points);

QIcon TextvyIcon();

}  // namespace mivra
