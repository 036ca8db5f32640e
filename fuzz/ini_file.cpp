// The INI reader and the profile-string writer on any bytes: a file edited by hand, joined from
// two files, or of another encoding. After a value is set, the written file must read back with
// the same sections and the value under its section.
#include "FuzzSupport.h"

#include "IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = Fuzz::Scratch() + QStringLiteral("/edited.ini");
    Fuzz::WriteFile(path, Fuzz::Bytes(data, size));

    IniFile ini(path);
    const QStringList sections = ini.Sections();
    for (qsizetype i = 0; i < sections.size() && i < 64; ++i) {
        for (const QString& value : ini.NumberedSection(sections[i], 260)) {
            FUZZ_CHECK(!value.isEmpty() && value.size() <= 259);
            FUZZ_CHECK(value == value.trimmed());
        }
        FUZZ_CHECK(ini.Value(sections[i], u"1", u"", 16).size() <= 15);
    }

    const QString section = sections.isEmpty() ? QStringLiteral("Sg") : sections.last();
    const bool written = ini.SetValue(section, u"7", u"v=1");
    FUZZ_CHECK(written);
    FUZZ_CHECK(ini.Value(section, u"7", u"", 1024) == QStringLiteral("v=1"));

    const IniFile again(path);
    FUZZ_CHECK(again.Sections() == ini.Sections());
    FUZZ_CHECK(again.Value(section, u"7", u"", 1024) == QStringLiteral("v=1"));
    return 0;
}
