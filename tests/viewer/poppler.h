#pragma once
// Reading PDF files back with poppler-utils, to compare them with the printed
// page layout. Each helper answers "nothing" when the tool is not installed.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace mivra::test {

// Output of a poppler tool, or nothing when it is not installed or failed.
inline std::optional<QString> Poppler(const QString& tool, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int PdfPages(const QString& path) {
    auto info = Poppler(QStringLiteral("pdfinfo"), {path});
    if (!info) return -1;
    for (const QString& line : info->split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    }
    return -1;
}

inline QString PdfText(const QString& path, int page) {
    return Poppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), QStringLiteral("-layout"), path, QStringLiteral("-")})
        .value_or(QString());
}

}  // namespace mivra::test
