#pragma once
// The guide (Form6): a small window of instructions beside an example voucher
// filled into the entry fields.

namespace mivra {

class MainWindow;

// Shows the guide window (placing it when it is not open) and fills in the example.
void ShowGuide(MainWindow& window);
// Hides and unloads the guide window when it is open ("Rensa").
void CloseGuide(MainWindow& window);

}  // namespace mivra
