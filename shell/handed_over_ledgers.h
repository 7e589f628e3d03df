#pragma once
// Ledgers handed over by later starts of Mivra (a double-click on a ledger
// file while Mivra is open). Each is opened by the open command's own step,
// once start-up is done and every dialog is closed: opening another ledger
// would close a dialog that works on the open one and lose what was typed in
// it. A voucher typed but not posted is asked about first, as it would
// otherwise be posted into the other ledger.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace mivra {

class MainWindow;

// A dialog with this property set to true holds nothing a change of ledger
// could lose (a list that closes itself), so a hand-over need not wait for it.
inline constexpr const char* kNothingToLoseProperty = "nothingToLose";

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
    // Whether a dialog or question the user has not answered is up.
    static bool DialogOpen();

    MainWindow& window_;
    QStringList waiting_;
    QTimer retry_;
    bool ready_ = false;
    bool opening_ = false;
};

}  // namespace mivra
