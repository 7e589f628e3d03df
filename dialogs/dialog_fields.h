#pragma once
// What the two ledger dialogs share as windows: their fields, labels and
// buttons at twips positions, centring on the screen, and carrying out the
// key rules of entry/entry_rules.h on a text field.

#include <QString>
#include <optional>
#include <string>

#include "entry/entry_rules.h"

class QDialog;
class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace mivra {

class UserInterface;

// A one-line field in the fixed-pitch font, with its length limit, that
// takes only characters a ledger can hold (Windows-1252).
QLineEdit* MakeField(QWidget* parent, const char* name, int x, int y, int width, int height,
                     int max_length);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y,
                  int width, int height);
// Buttons that Enter in a field never presses.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x, int y,
                        int width, int height);

// A fixed dialog frame of `width` x `height` twips (outer size) without
// minimise and maximise buttons.
void SetFixedDialogFrame(QDialog* dialog, int width, int height);
void CentreOnScreen(QWidget* widget);

// The key a key press types, as the key rules see it: a Windows-1252
// character (Ctrl+letter its control character), Backspace or Enter. Nothing
// for keys that only move or edit (arrows, Tab, Delete) and for Escape.
std::optional<char> KeyOfPress(const QKeyEvent* event);

// Carries out a verdict on `field` for the key press it came from: the
// messages, the beep, and the key entered (or a replacement for it). True
// when the event has been dealt with and must not reach the field. Enter never
// reaches it, so no dialog button takes it.
bool ApplyKeyVerdict(QLineEdit* field, char key, const KeyVerdict& verdict, UserInterface& ui);

// Sets a Windows-1252 text only when it differs, so no change rule runs for
// nothing. FieldText (entry/entry_panel.h) reads a field the same way.
void UpdateFieldText(QLineEdit* field, const std::string& cp1252);

// Whether the field has lost the focus to another field or button of its own
// window, not for a while to a message box, a menu or another window.
bool LeavesField(const QEvent* focus_out);

}  // namespace mivra
