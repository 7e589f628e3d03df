#pragma once
// What every entry field of the program shares, in the entry window and the
// dialogs alike: the fixed-pitch font and the rule that only texts a ledger
// can hold (Windows-1252) get into a field, typed or pasted.

#include <QFont>

class QObject;
class QValidator;

namespace mivra {

// Fixedsys where present; else Liberation Mono (installed by the set-up and
// reported fixed-pitch everywhere); else the system's fixed font.
QFont FieldFont();

// A validator that refuses any text with a character outside Windows-1252.
QValidator* NewCp1252Validator(QObject* parent);

}  // namespace mivra
