#pragma once
// Texts across the window boundary. The core keeps ledger and report texts as
// Windows-1252 bytes and its messages as UTF-8; Qt holds both as QString.
// Every conversion between them goes through these functions.

#include <QString>
#include <string>
#include <string_view>

class QLineEdit;

namespace mivra {

// UTF-8 (messages, paths) to and from QString.
// UTF-8 to QString and back. A byte that is no part of valid UTF-8 (a file
// name in Latin-1, say) becomes the lone surrogate U+DC80 + (byte - 0x80) and
// turns back into that very byte, so a path keeps its bytes on its way
// through the windows, as the file system knows it.
QString ToQString(const std::string& utf8);
std::string FromQString(const QString& s);

// Windows-1252 (ledger and report texts) to and from QString. A character
// Windows-1252 lacks becomes "?"; the fields' validator lets none in.
QString QStringFromCp1252(std::string_view cp1252);
std::string Cp1252FromQString(const QString& s);

// A field's text as Windows-1252 bytes, and back.
std::string FieldText(const QLineEdit* field);
void SetFieldText(QLineEdit* field, std::string_view cp1252);
// Sets the text only when it differs, so no change rule runs for nothing.
void UpdateFieldText(QLineEdit* field, std::string_view cp1252);

}  // namespace mivra
