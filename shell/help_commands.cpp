// The information commands: Hjälp (manual, home page, support, about box),
// Arkiv: printing note, Verktyg: calculator, and the SRU visibility rule run
// each time the Rapporter menu opens.
#include <QAction>
#include <QMenu>

#include "platform/file_layer.h"
#include "shell/command_hooks.h"
#include "shell/help_rules.h"
#include "shell/main_window.h"

namespace mivra {

namespace {

// The manual is a local file: it opens at once in the desktop's program for
// web pages, and when nothing can show it the user hears where it lies.
void ShowManual(MainWindow& window) {
    std::string path = ManualPath(window.folders.program_folder);
    const bool exists = FileExists(path);
    if (exists && window.services().launcher.OpenWithDesktop(path)) return;
    window.Ask(ManualNotShown(path, exists));
}

void ShowHomePage(MainWindow& window) {
    if (!window.services().launcher.OpenWithDesktop(std::string(kHomePageAddress))) {
        window.Ask(HomePageNotice());
    }
}

void StartCalculator(MainWindow& window) {
    ProgramLauncher& launcher = window.services().launcher;
    std::optional<std::string> calculator = FindCalculator(launcher);
    if (!calculator || !launcher.Start(*calculator, {})) window.Ask(CalculatorMissing());
}

void HideSruForLaterYears(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger || !SruHiddenOnMenuOpen(ledger->properties.fiscal_start)) return;
    // The report commands own these items; they are looked up now because
    // they may be added after this handler is connected.
    if (QAction* sru = window.action("mnu_sru")) sru->setVisible(false);
    if (QAction* separator = window.action("separator3459")) separator->setVisible(false);
}

void AddSeparatorAfterItems(QMenu* menu) {
    if (!menu->actions().isEmpty()) menu->addSeparator();
}

}  // namespace

void InstallHelpCommands(MainWindow& window) {
    MainWindow* w = &window;

    QMenu* hjalp = window.menu("mnu_hjalp");
    QAction* handbok =
        window.AddAction(hjalp, "Handbok", QStringLiteral("Handbok"), QKeySequence(Qt::Key_F1));
    QObject::connect(handbok, &QAction::triggered, w, [w] { ShowManual(*w); });
    hjalp->addSeparator();
    QAction* hemsida = window.AddAction(hjalp, "hemsida", QStringLiteral("Hemsida"));
    QObject::connect(hemsida, &QAction::triggered, w, [w] { ShowHomePage(*w); });
    hjalp->addSeparator();
    QAction* support = window.AddAction(hjalp, "Support", QStringLiteral("Support"));
    QObject::connect(support, &QAction::triggered, w, [w] { w->Ask(SupportNote()); });
    hjalp->addSeparator();
    QAction* om = window.AddAction(hjalp, "Om_programmet", QStringLiteral("Om programmet"));
    QObject::connect(om, &QAction::triggered, w, [w] { w->Ask(AboutBox()); });

    QMenu* arkiv = window.menu("mnu_arkiv");
    AddSeparatorAfterItems(arkiv);
    QAction* skriv = window.AddAction(arkiv, "Skriv_ut", QStringLiteral("Skriv ut..."));
    QObject::connect(skriv, &QAction::triggered, w, [w] { w->Ask(PrintingNote()); });

    QMenu* verktyg = window.menu("mnu_verktyg");
    AddSeparatorAfterItems(verktyg);
    QAction* kalkylatorn = window.AddAction(verktyg, "kalkylatorn", QStringLiteral("Kalkylatorn"));
    QObject::connect(kalkylatorn, &QAction::triggered, w, [w] { StartCalculator(*w); });

    QObject::connect(window.menu("mnu_rapporter"), &QMenu::aboutToShow, w,
                     [w] { HideSruForLaterYears(*w); });
}

}  // namespace mivra
