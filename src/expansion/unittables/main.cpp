// Writes the tables UnitTable::Encode looks the units up in, each as the body of a C++ array
// initialiser: what Qt's GBK codec and QString::toUtf8 give for every unit of the basic plane on
// its own. Made at build time, so the programs open no codec to encode and pay nothing on first
// use.
#include "UnitTable.h"

#include <QFile>
#include <QStringEncoder>

#include <cstdio>
#include <functional>

namespace {

bool WriteTable(const QString& path, int width,
                const std::function<QByteArray(QStringView unit)>& encode)
{
    QByteArray text = "// Made by qrvn_unit_tables.\n";
    for (char32_t c = 0; c < 0x10000; ++c) {
        std::uint32_t entry = UnitTable::kSurrogate;
        if (!QChar::isSurrogate(c)) {
            const char16_t unit = char16_t(c);
            const QByteArray bytes = encode(QStringView(&unit, 1));
            if (bytes.size() > width) {
                std::fprintf(stderr, "qrvn_unit_tables: U+%04X takes %d bytes in %s\n", unsigned(c),
                             int(bytes.size()), qPrintable(path));
                return false;
            }
            entry = UnitTable::Entry(bytes);
        }
        text += "0x" + QByteArray::number(entry, 16) + (c % 8 == 7 ? ",\n" : ", ");
    }
    QFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.flush())
        return true;
    std::fprintf(stderr, "qrvn_unit_tables: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qrvn_unit_tables GBK_OUTPUT UTF8_OUTPUT\n");
        return 2;
    }
    QStringEncoder gbk("GBK");
    if (!gbk.isValid()) {
        std::fprintf(stderr, "qrvn_unit_tables: no GBK codec\n");
        return 1;
    }
    const bool written = WriteTable(QString::fromLocal8Bit(argv[1]), 2,
                                    [&](QStringView unit) {
                                        const QByteArray bytes = gbk.encode(unit);
                                        gbk.resetState();
                                        return bytes;
                                    }) &&
                         WriteTable(QString::fromLocal8Bit(argv[2]), 3,
                                    [](QStringView unit) { return unit.toUtf8(); });
    return written ? 0 : 1;
}
