#pragma once
// The signature the history, the underlag and the corrections are signed
// with: asked at the first start, changed under Inställningar, "Signatur...".

namespace mivra {

class MainWindow;

// Asks for a signature when the settings have none, saves the answer at once
// and gives the core the signature of this run.
void SetUpSignature(MainWindow& window);

// Asks for a new signature (the current one filled in) and saves it at once.
// False when the user cancelled or it could not be saved (after saying so).
bool ChangeSignature(MainWindow& window);

void InstallSignatureCommand(MainWindow& window);

}  // namespace mivra
