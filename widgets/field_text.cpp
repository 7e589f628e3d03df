#include "widgets/field_text.h"

#include <QLineEdit>

#include "text/cp1252.h"

namespace mivra {

QString QStringFromCp1252(std::string_view cp1252) { return ToQString(Utf8FromCp1252(cp1252)); }

std::string Cp1252FromQString(const QString& s) { return Cp1252FromUtf8Lossy(FromQString(s)); }

std::string FieldText(const QLineEdit* field) { return Cp1252FromQString(field->text()); }

void SetFieldText(QLineEdit* field, std::string_view cp1252) {
    field->setText(QStringFromCp1252(cp1252));
}

void UpdateFieldText(QLineEdit* field, std::string_view cp1252) {
    if (FieldText(field) != cp1252) SetFieldText(field, cp1252);
}

}  // namespace mivra
