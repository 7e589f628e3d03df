#pragma once
// What the dialogs share as windows: their fields, labels and buttons at
// twips positions, the fixed frame, centring on the screen, and telling a
// field really left from a focus lent for a while.

#include <QString>

class QDialog;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidgetItem;
class QWidget;

namespace mivra {

// A one-line field in the fixed-pitch font, with its length limit, that
// takes only characters a ledger can hold (Windows-1252).
QLineEdit* MakeField(QWidget* parent, const char* name, int x, int y, int width, int height,
                     int max_length);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y,
                  int width, int height);
// Buttons that Enter in a field never presses.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x, int y,
                        int width, int height);
// The same for a window that Qt's layouts arrange; `caption` is UTF-8.
QPushButton* MakeLayoutButton(QWidget* parent, const char* name, const char* caption);

// A table cell that shows what the user cannot change there.
QTableWidgetItem* MakeFixedItem(const QString& text);

// Enter presses the button of `form` that has the focus, as Space does; the
// fields keep their own Enter. For forms whose buttons are not pressed by
// Enter in a field (MakeButton), where the Markör tool moves the focus to
// the button that takes the entry.
void PressOnEnter(QWidget* form);

// A fixed dialog frame of `width` x `height` twips (outer size) without
// minimise and maximise buttons.
void SetFixedDialogFrame(QDialog* dialog, int width, int height);
// Centres a window of fixed size on the working area of its screen.
void CentreOnScreen(QWidget* widget);

// Whether the field has lost the focus to another field or button of its own
// window, not for a while to a message box, a menu or another window.
bool LeavesField(const QEvent* focus_out);

}  // namespace mivra
