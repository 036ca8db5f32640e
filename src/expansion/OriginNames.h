#pragma once

#include "RegionChoice.h"
#include "RowOrigin.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The texts behind the indices of a run's row origins: its keywords, its templates as ticked
// and the regions it put in.
struct OriginNames {
    // The template name of a keyword's own row.
    static inline const QString kKeywordRow = QStringLiteral("主词");

    QStringList keywords;
    QStringList templates;
    QStringList regions; // the list a region template ran over
    QString singleRegion;

    // The names of a run of these inputs (keywords already split).
    static OriginNames Of(const QStringList& keywords, const QStringList& templates,
                          const RegionChoice& region);

    QStringView Keyword(const RowOrigin& origin) const;
    // The template as ticked, or kKeywordRow.
    QStringView Template(const RowOrigin& origin) const;
    // Empty when no region was put in.
    QStringView Region(const RowOrigin& origin) const;
};
