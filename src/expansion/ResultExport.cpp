#include "ResultExport.h"

#include "ExportWriter.h"
#include "FileReplacer.h"
#include "XlsxExport.h"

#include <QDir>
#include <QFile>

QString ResultExport::ClipboardText(const QStringList& picked)
{
    QString text;
    for (const QString& phrase : picked) {
        if (!phrase.isEmpty())
            text += phrase + QStringLiteral("\r\n");
    }
    return text;
}

QString ResultExport::ProposedFileName(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

QString ResultExport::ExtensionOf(Format format)
{
    switch (format) {
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Xlsx:
        return QStringLiteral("xlsx");
    case Format::Txt:
        break;
    }
    return QStringLiteral("txt");
}

ResultExport::Target ResultExport::TargetFor(const QString& chosenPath, Format format)
{
    qsizetype cut = chosenPath.lastIndexOf(u'/');
#ifdef Q_OS_WIN
    cut = std::max(cut, chosenPath.lastIndexOf(u'\\'));
#endif
    Target target;
    target.extension = ExtensionOf(format);
    target.folder = cut < 0 ? QString() : chosenPath.first(cut);
    target.name = cut < 0 ? chosenPath : chosenPath.sliced(cut + 1);
    const QString suffix = u'.' + target.extension;
    if (format != Format::Txt && target.name.endsWith(suffix, Qt::CaseInsensitive)) {
        target.name.chop(suffix.size());
        target.path = chosenPath;
    } else {
        target.path = chosenPath + suffix;
    }
    return target;
}

bool ResultExport::WriteFile(const QString& path, const QStringList& picked, Format format)
{
    if (format == Format::Xlsx) {
        XlsxExport workbook(path);
        if (!workbook.Open())
            return false;
        for (const QString& phrase : picked)
            workbook.Write(phrase);
        return workbook.Finish();
    }
    // A file of the same name from an earlier export survives an export that fails half-way.
    FileReplacer file(path);
    if (!file.Open())
        return false;
    ExportWriter writer(file.Device(), ExportWriter::Encoding::Gbk,
                        format == Format::Csv ? ExportWriter::Layout::Csv
                                              : ExportWriter::Layout::Lines);
    for (const QString& phrase : picked)
        writer.Write(phrase);
    if (!writer.Finish()) {
        file.Cancel();
        return false;
    }
    return file.Commit();
}

QString ResultExport::OpenQuestion(const Target& target)
{
    return QStringLiteral("成功导出文件 [ %1.%2 ] \r\n到 [ %3 ] \r\n需要现在打开该文件吗 ？")
        .arg(target.name, target.extension, QDir::toNativeSeparators(target.folder));
}
