#pragma once
// Ledgers handed over by later starts of Mivra (a double-click on a ledger
// file while Mivra is open). Each is opened by the open command's own step,
// once start-up is done and no modal dialog or question is waiting for the
// user: opening another ledger under a dialog that works on the open one
// would pull the ledger away from under it.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace mivra {

class MainWindow;

class HandedOverLedgers final : public QObject {
    Q_OBJECT

  public:
    explicit HandedOverLedgers(MainWindow& window);

    // From the hand-over server: a path to open, or empty to bring the
    // window to the front.
    void Receive(const QString& path);
    // Start-up has opened its ledger; what was handed over meanwhile follows.
    void StartupDone();

  private:
    void OpenWaiting();

    MainWindow& window_;
    QStringList waiting_;
    QTimer retry_;
    bool ready_ = false;
    bool opening_ = false;
};

}  // namespace mivra
