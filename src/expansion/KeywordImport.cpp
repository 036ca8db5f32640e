#include "KeywordImport.h"

#include "FileText.h"
#include "TextRules.h"

#include <QFile>
#include <QFileInfo>

QString KeywordImport::Result::BoxText() const
{
    QString text;
    for (const QString& keyword : keywords)
        text += keyword + QStringLiteral("\r\n");
    return text;
}

bool KeywordImport::HasAcceptedExtension(QStringView path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView extension = path.sliced(dot + 1);
    return extension == u"txt" || extension == u"csv";
}

QStringList KeywordImport::SplitLines(QStringView text, qsizetype lineCap)
{
    QStringList lines;
    while (!text.isEmpty() && lines.size() < lineCap) {
        const qsizetype lf = text.indexOf(u'\n');
        QStringView piece = lf < 0 ? text : text.first(lf);
        text = lf < 0 ? QStringView() : text.sliced(lf + 1);
        if (lf >= 0 && piece.endsWith(u'\r'))
            piece.chop(1);
        if (!piece.isEmpty())
            lines.append(TextRules::Trim(piece));
    }
    return lines;
}

KeywordImport::Result KeywordImport::ReadFile(const QString& path, qsizetype lineCap)
{
    if (!HasAcceptedExtension(path))
        return {Status::WrongExtension, {}};
    const QString trimmed = TextRules::Trim(path);
    const QFileInfo info(trimmed);
    QFile file(trimmed);
    if (trimmed.isEmpty() || !info.isFile() || !file.open(QIODevice::ReadOnly))
        return {Status::PathUnreadable, {}};
    if (file.size() > kMaxFileBytes)
        return {Status::TooLarge, {}};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {Status::CannotRead, {}};
    // A binary file is refused whole rather than read up to its first zero byte.
    const FileText::ImportedText decoded =
        FileText::DecodeImported(bytes, FileText::Unmarked::Utf8WhenValid);
    if (decoded.badLine > 0)
        return {Status::NotText, {}, decoded.badLine};
    const QString text = TextRules::Trim(decoded.text);
    if (text.isEmpty())
        return {Status::NoContent, {}};
    QStringList keywords = SplitLines(text, lineCap);
    if (keywords.isEmpty())
        return {Status::NoKeywords, {}};
    return {Status::Ok, std::move(keywords)};
}

QString KeywordImport::MessageText(Status status)
{
    switch (status) {
    case Status::Ok:
        return {};
    case Status::WrongExtension:
        return QStringLiteral("文件扩展名不正确");
    case Status::PathUnreadable:
        return QStringLiteral("导入文件路径错误或文件不可读");
    case Status::CannotRead:
        return QStringLiteral("无法导入的文档");
    case Status::NoContent:
        return QStringLiteral("该文档无内容");
    case Status::NoKeywords:
        return QStringLiteral("导入关键词为空！");
    case Status::TooLarge:
        return QStringLiteral("导入的文件过大（超过256MB），请拆分后再导入！");
    case Status::NotText:
        return QStringLiteral("该文件不是文本文件，无法导入！请选择每行一个关键词的TXT或CSV文件。");
    }
    return {};
}

QString KeywordImport::MessageTitle(Status status)
{
    if (status == Status::CannotRead || status == Status::NoContent || status == Status::NotText)
        return QStringLiteral("提示");
    return {};
}
