#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

// Reads a CSV or XLSX export back with an independent reader (Python's csv module, openpyxl):
// one list of cell texts a row (every sheet in turn), as JSON. A blank cell reads as "".
inline QJsonArray ReadBackSheet(const QString& path)
{
    const QString script =
        path.endsWith(u".xlsx")
            ? QStringLiteral("import json,sys,openpyxl\n"
                             "wb=openpyxl.load_workbook(sys.argv[1],read_only=True)\n"
                             "print(json.dumps([[c if c is not None else '' for c in r]"
                             " for ws in wb.worksheets for r in ws.iter_rows(values_only=True)]))")
            : QStringLiteral("import csv,json,sys\n"
                             "with open(sys.argv[1],encoding='utf-8-sig',newline='') as f:\n"
                             "    print(json.dumps(list(csv.reader(f))))");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qWarning("%s", python.readAllStandardError().constData());
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}
