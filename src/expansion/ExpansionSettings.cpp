#include "ExpansionSettings.h"

#include "IniFile.h"

#include <QDir>

namespace {

constexpr qsizetype kValueBuffer = 64;
const QString kDedupeKey = QStringLiteral("Dedupe");
const QString kLimitKey = QStringLiteral("LengthLimit");
const QString kMaxLengthKey = QStringLiteral("MaxLength");

// "1" and "0" only; anything else (a hand edit, junk) keeps the default.
bool Flag(const IniFile& ini, const QString& key, bool fallback)
{
    const QString v = ini.Value(ExpansionSettings::kSection, key, QString(), kValueBuffer);
    return v == u"1" ? true : v == u"0" ? false : fallback;
}

} // namespace

ExpansionSettings ExpansionSettings::Load(const QString& configFolder)
{
    ExpansionSettings s;
    if (configFolder.isEmpty())
        return s;
    const IniFile ini(QDir(configFolder).filePath(kFileName));
    s.dedupe = Flag(ini, kDedupeKey, s.dedupe);
    s.limitLength = Flag(ini, kLimitKey, s.limitLength);
    bool ok = false;
    const int n = ini.Value(kSection, kMaxLengthKey, QString(), kValueBuffer).toInt(&ok);
    if (ok && n >= 1 && n <= kLargestMaxLength)
        s.maxLength = n;
    return s;
}

bool ExpansionSettings::Save(const QString& configFolder) const
{
    if (configFolder.isEmpty())
        return false;
    IniFile ini(QDir(configFolder).filePath(kFileName));
    return ini.SetValue(kSection, kDedupeKey, dedupe ? u"1" : u"0") &&
           ini.SetValue(kSection, kLimitKey, limitLength ? u"1" : u"0") &&
           ini.SetValue(kSection, kMaxLengthKey, QString::number(maxLength));
}
