#pragma once
// The SIE commands of the Arkiv menu: "Exportera SIE 4...", "Importera SIE..."
// and "Läs in verifikationer (SIE)...".
//
// The organisation number and the clearing account are asked in small input
// dialogs (object names "SieExport" and "SieClearingAccount"); tests answer
// them from a zero-time QTimer through QApplication::activeModalWidget().

class QMenu;

namespace mivra {

class MainWindow;

void InstallSieCommands(MainWindow& window, QMenu* arkiv);

}  // namespace mivra
