// The field validator and the conversions at the window boundary: what the
// fields let in must be exactly what a ledger text can hold, and a ledger
// text must come back from a field byte for byte.
#include <QLineEdit>
#include <QValidator>
#include <QtTest>
#include <memory>
#include <string>

#include "widgets/field_look.h"
#include "widgets/field_text.h"

using namespace mivra;

class FieldTextTest : public QObject {
    Q_OBJECT

  private slots:
    void validatorTakesOnlyWindows1252() {
        struct Case {
            const char* utf8;
            QValidator::State state;
        } cases[] = {
            {"", QValidator::Acceptable},
            {"1930 BANK", QValidator::Acceptable},
            {"\xC3\xA5\xC3\xA4\xC3\xB6 \xE2\x82\xAC \xE2\x80\x9E",
             QValidator::Acceptable},                       // åäö € „
            {"Bank\xC4\x85", QValidator::Invalid},          // ą
            {"\xF0\x9F\x98\x80", QValidator::Invalid},      // an emoji (a surrogate pair)
            {"\xE2\x82\xAC\xC5\x82", QValidator::Invalid},  // € then ł
        };
        QLineEdit owner;
        QValidator* validator = NewCp1252Validator(&owner);
        for (const auto& c : cases) {
            QString text = QString::fromUtf8(c.utf8);
            int pos = 0;
            QCOMPARE(validator->validate(text, pos), c.state);
        }
    }

    void everyLedgerByteComesBackFromAField() {
        std::string all;
        for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
        QCOMPARE(Cp1252FromQString(QStringFromCp1252(all)), all);
        QCOMPARE(QStringFromCp1252("\xC5R \x80"), QString::fromUtf8("\xC3\x85R \xE2\x82\xAC"));

        QLineEdit field;
        SetFieldText(&field, "1930 \xD6VRIGT");
        QCOMPARE(field.text(), QString::fromUtf8("1930 \xC3\x96VRIGT"));
        QCOMPARE(FieldText(&field), std::string("1930 \xD6VRIGT"));
    }

    // A change rule runs on every change of its field; setting the text it
    // already has must not run it again.
    void updateSetsOnlyADifferentText() {
        QLineEdit field;
        int changes = 0;
        QObject::connect(&field, &QLineEdit::textChanged, [&changes] { ++changes; });
        UpdateFieldText(&field, "1920");
        UpdateFieldText(&field, "1920");
        QCOMPARE(changes, 1);
        UpdateFieldText(&field, "1920 BANK");
        QCOMPARE(changes, 2);
    }
};

QTEST_MAIN(FieldTextTest)
#include "field_text_test.moc"
