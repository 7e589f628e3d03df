#include "widgets/field_look.h"

#include <QFontDatabase>
#include <QStringList>
#include <QValidator>

#include "text/cp1252.h"
#include "widgets/qt_services.h"

namespace mivra {
namespace {

constexpr double kFieldFontPoints = 9;

class Cp1252Validator final : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return Cp1252FromUtf8(FromQString(input)) ? Acceptable : Invalid;
    }
};

}  // namespace

QFont FieldFont() {
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"Fixedsys", "Liberation Mono"}) {
        if (families.contains(QString::fromLatin1(family))) {
            QFont font(QString::fromLatin1(family));
            font.setPointSizeF(kFieldFontPoints);
            return font;
        }
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Set the family explicitly: the system font resolves nothing of its own,
    // so a window's own font would otherwise win when the two are merged.
    font.setFamily(font.family());
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(kFieldFontPoints);
    return font;
}

QValidator* NewCp1252Validator(QObject* parent) { return new Cp1252Validator(parent); }

}  // namespace mivra
