// Keyword files of any encoding: the kind detection, the decoding of every kind, the GBK decoder
// underneath and the split into keywords, also through the whole import of a .txt file.
#include "FuzzSupport.h"

#include "FileText.h"
#include "Gbk.h"
#include "KeywordImport.h"
#include "TextRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);

    // GBK: no byte vanishes, and a line feed always ends what comes before it, so a file decoded
    // whole splits into the same lines as its lines decoded one by one.
    const QString gbk = Gbk::Decode(bytes);
    FUZZ_CHECK(gbk.isEmpty() == bytes.isEmpty());
    const qsizetype lf = bytes.indexOf('\n');
    if (lf >= 0)
        FUZZ_CHECK(gbk == Gbk::Decode(bytes.first(lf)) + u'\n' + Gbk::Decode(bytes.sliced(lf + 1)));

    for (const auto unmarked : {FileText::Unmarked::Gbk, FileText::Unmarked::Utf8WhenValid}) {
        const FileText::Kind kind = FileText::DetectKind(bytes, unmarked);
        const QString text = FileText::Decode(bytes, unmarked);
        const qsizetype zero = bytes.indexOf('\0');
        const QByteArray beforeZero = zero < 0 ? bytes : bytes.first(zero);
        if (kind == FileText::Kind::Ansi)
            FUZZ_CHECK(text == Gbk::Decode(beforeZero));
        FUZZ_CHECK(!text.contains(QChar(u'\0')));

        const QStringList lines = KeywordImport::SplitLines(TextRules::Trimmed(text), 500);
        FUZZ_CHECK(lines.size() <= 500);
        for (const QString& line : lines) {
            FUZZ_CHECK(!line.contains(u'\n'));
            FUZZ_CHECK(line == TextRules::Trim(line));
        }
    }

    const QString path = Fuzz::Scratch() + QStringLiteral("/keywords.txt");
    Fuzz::WriteFile(path, bytes);
    const KeywordImport::Result result = KeywordImport::ReadFile(path);
    const FileText::ImportedText imported =
        FileText::DecodeImported(bytes, FileText::Unmarked::Utf8WhenValid);
    const QString text = TextRules::Trim(imported.text);
    if (imported.badLine > 0) {
        // A file that is not text is refused whole, at a line it has.
        FUZZ_CHECK(result.status == KeywordImport::Status::NotText);
        FUZZ_CHECK(result.badLine == imported.badLine);
        FUZZ_CHECK(imported.badLine <= imported.text.count(u'\n') + 1);
        FUZZ_CHECK(result.keywords.isEmpty());
    } else if (text.isEmpty()) {
        FUZZ_CHECK(result.status == KeywordImport::Status::NoContent);
    } else {
        FUZZ_CHECK(!text.contains(QChar(u'\0')));
        FUZZ_CHECK(result.status == KeywordImport::Status::Ok);
        FUZZ_CHECK(result.keywords == KeywordImport::SplitLines(text, KeywordImport::kLineCap));
        FUZZ_CHECK(!result.BoxText().isEmpty());
    }
    return 0;
}
