#include "shell/handed_over_ledgers.h"

#include <QApplication>
#include <QDialog>

#include "ledger/ledger_paths.h"
#include "shell/command_hooks.h"
#include "shell/main_window.h"
#include "shell/startup_rules.h"
#include "widgets/qt_services.h"

namespace mivra {
namespace {

// How often a waiting hand-over looks again whether the user has answered
// the dialog in the way.
constexpr int kRetryMs = 250;

}  // namespace

HandedOverLedgers::HandedOverLedgers(MainWindow& window) : QObject(&window), window_(window) {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &HandedOverLedgers::OpenWaiting);
}

void HandedOverLedgers::Receive(const QString& path) {
    waiting_ << path;
    OpenWaiting();
}

void HandedOverLedgers::StartupDone() {
    ready_ = true;
    OpenWaiting();
}

bool HandedOverLedgers::DialogOpen() {
    if (QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr) {
        return true;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(w) && w->isVisible() &&
            !w->property(kNothingToLoseProperty).toBool()) {
            return true;
        }
    }
    return false;
}

void HandedOverLedgers::OpenWaiting() {
    if (!ready_ || opening_ || window_.ended()) return;
    if (DialogOpen()) {
        retry_.start();
        return;
    }
    opening_ = true;
    while (!waiting_.isEmpty() && !window_.ended()) {
        const std::string path = FromQString(waiting_.takeFirst());
        if (window_.isMinimized()) window_.showNormal();
        window_.raise();
        window_.activateWindow();
        if (path.empty()) continue;
        // The second start sent only ledger paths; the check stays here too,
        // as anything of the same user may write to the socket.
        if (!HasLedgerExtension(path)) continue;
        if (!FileExists(path)) {
            window_.Ask({"Felmeddelande", "Bokföringsboken " + path + " finns inte.", Icon::Warning,
                         Buttons::Ok});
            continue;
        }
        // The open ledger handed over again only comes to the front: what is
        // typed belongs to it.
        if (SameFile(path, window_.ledger_path())) continue;
        if (EntryHoldsVoucher(window_)) {
            MessageBox question{"Öppna bokföring",
                                "Verifikationen är inte bokförd. Öppna " + path + " ändå?",
                                Icon::Question, Buttons::YesNoDefaultNo};
            if (window_.Ask(question) != Answer::Yes) continue;
            ClearVoucherRows(window_);
        }
        OpenChosenLedger(window_, path);
    }
    opening_ = false;
}

}  // namespace mivra
