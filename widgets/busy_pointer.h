#pragma once
// The hourglass for the length of a scope: long ledger operations show it and
// give the normal pointer back however they end.

#include <QApplication>

namespace mivra {

class BusyPointer {
  public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace mivra
