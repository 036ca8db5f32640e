#pragma once

#include "ExpansionEngine.h"

#include <QString>

// The two run options the user sets beside the result list, kept between starts in a file of
// the config folder (GBK, CR LF, like the other INI files). A missing or damaged file gives the
// defaults: both off, so the program behaves as if the options did not exist.
struct ExpansionSettings {
    static inline const QString kFileName = QStringLiteral("expand_options.ini");
    static inline const QString kSection = QStringLiteral("Options");
    static constexpr int kDefaultMaxLength = 40;
    static constexpr int kLargestMaxLength = 9999;

    bool dedupe = false;
    bool limitLength = false;
    int maxLength = kDefaultMaxLength; // kept while the limit is off

    ExpansionOptions Options() const { return {dedupe, limitLength ? maxLength : 0}; }

    static ExpansionSettings Load(const QString& configFolder);
    // False when the folder is unknown or the file cannot be written.
    bool Save(const QString& configFolder) const;

    bool operator==(const ExpansionSettings&) const = default;
};
