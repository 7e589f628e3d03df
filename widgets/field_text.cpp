/*
 * Converts texts between the core's byte strings and Qt's QString. ToQString hands each run of
 * valid UTF-8 to Qt in one piece and turns every byte outside such a run into a lone low
 * surrogate. FromQString finds those surrogates, writes their bytes back and encodes everything
 * else as UTF-8. The Windows-1252 and field helpers build on that pair.
 */
#include "widgets/field_text.h"

#include <QLineEdit>

#include "text/cp1252.h"

namespace mivra {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + a byte from 0x80 to 0xFF

// The length of the valid UTF-8 sequence starting at `at`, or 0.
std::size_t Utf8SequenceLength(const std::string& s, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    // For example, a lead byte of 0xC3 gives 2 and 0xE2 gives 3. Lead bytes 0xC0, 0xC1 and 0xF5 to
    // 0xFF get 0 at once, because they can only start overlong or out-of-range forms.
    std::size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (n == 0 || at + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
    // The second byte exists here because n is at least 2 and at + n was checked against the size.
    unsigned char second = byte(at + 1);
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return n;
}

}  // namespace

QString ToQString(const std::string& utf8) {
    QString out;
    out.reserve(static_cast<qsizetype>(utf8.size()));
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t start = i;
        std::size_t n = 0;
        while (i < utf8.size() && (n = Utf8SequenceLength(utf8, i)) != 0) i += n;
        if (i > start)
            out += QString::fromUtf8(utf8.data() + start, static_cast<qsizetype>(i - start));
        if (i < utf8.size()) {
            // A stray byte 0xE9, such as Latin-1 é, becomes U+DCE9.
            out += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(utf8[i])));
            ++i;
        }
    }
    return out;
}

std::string FromQString(const QString& s) {
    std::string out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t c = s[i].unicode();
        // A low surrogate that follows a high surrogate is the second half of a real pair decoded
        // from a 4-byte sequence, so it is not an escape.
        bool escaped = c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF &&
                       !(i > 0 && s[i - 1].isHighSurrogate());
        if (!escaped) continue;
        out += s.mid(start, i - start).toUtf8().toStdString();
        out += static_cast<char>(c - kEscapeBase);
        start = i + 1;
    }
    out += s.mid(start).toUtf8().toStdString();
    return out;
}

QString QStringFromCp1252(std::string_view cp1252) { return ToQString(Utf8FromCp1252(cp1252)); }

std::string Cp1252FromQString(const QString& s) { return Cp1252FromUtf8Lossy(FromQString(s)); }

std::string FieldText(const QLineEdit* field) { return Cp1252FromQString(field->text()); }

void SetFieldText(QLineEdit* field, std::string_view cp1252) {
    field->setText(QStringFromCp1252(cp1252));
}

void UpdateFieldText(QLineEdit* field, std::string_view cp1252) {
    // The comparison is made on the Windows-1252 bytes after the lossy conversion.
    if (FieldText(field) != cp1252) SetFieldText(field, cp1252);
}

}  // namespace mivra
