#pragma once

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

// One cell of a workbook as its sheet's XML holds it: the kind ("s" text, in the shared table or
// in place, "n" number, "b" boolean), the value (a text resolved from the shared strings) and the
// number format of its style ("#,##0.00", "dd.mm.yyyy"; empty for the general one).
struct TWorkbookCell
{
    QString Kind;
    QString Value;
    QString Format;
};

// The first sheet of an .xlsx file read back from the XML in its ZIP container: cells by
// reference ("B2") and the outline level of each row that has one.
struct TWorkbookCells
{
    QMap<QString, TWorkbookCell> Cells;
    QMap<int, int> OutlineLevels; // row number (1-based) -> level
    bool Read = false;

    QString Value(const QString &ARef) const { return Cells.value(ARef).Value; }
    // The values of row ARow (1-based) from column A up to the last written cell.
    QStringList Row(int ARow) const
    {
        QStringList values;
        for (auto it = Cells.cbegin(); it != Cells.cend(); ++it) {
            const QString ref = it.key();
            int digits = 0;
            while (digits < ref.size() && !ref.at(digits).isDigit())
                ++digits;
            if (ref.mid(digits).toInt() != ARow)
                continue;
            const int column = ref.at(0).unicode() - 'A';
            while (values.size() <= column)
                values << QString();
            values[column] = it.value().Value;
        }
        return values;
    }
    int LastRow() const
    {
        int last = 0;
        for (auto it = Cells.cbegin(); it != Cells.cend(); ++it) {
            int digits = 0;
            while (digits < it.key().size() && !it.key().at(digits).isDigit())
                ++digits;
            last = std::max(last, it.key().mid(digits).toInt());
        }
        return last;
    }

    // The content of the member AName of an open ZIP archive; empty when it has none.
    static QByteArray ZipMember(zip_t *AZip, const char *AName)
    {
        QByteArray data;
        zip_file_t *file = zip_fopen(AZip, AName, 0);
        if (!file)
            return data;
        char buffer[4096];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        zip_fclose(file);
        return data;
    }

    static TWorkbookCells Load(const QString &AFileName)
    {
        TWorkbookCells book;
        int error = 0;
        zip_t *zip = zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY, &error);
        if (!zip)
            return book;
        const auto read = [zip](const char *AName) {
            return ZipMember(zip, AName);
        };
        QStringList strings;
        QXmlStreamReader shared(read("xl/sharedStrings.xml"));
        while (!shared.atEnd()) {
            if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
                strings << shared.readElementText();
        }
        // The number format of each cell style.
        // The built-in formats a writer refers to by number only.
        QMap<int, QString> formats{{2, QStringLiteral("0.00")},
                                   {4, QStringLiteral("#,##0.00")},
                                   {14, QStringLiteral("m/d/yyyy")}};
        QStringList styleFormats;
        QXmlStreamReader styles(read("xl/styles.xml"));
        bool inCellXfs = false;
        while (!styles.atEnd()) {
            const auto token = styles.readNext();
            if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs")
                inCellXfs = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (styles.name() == u"numFmt")
                formats[styles.attributes().value("numFmtId").toInt()]
                    = styles.attributes().value("formatCode").toString();
            if (styles.name() == u"cellXfs")
                inCellXfs = true;
            if (inCellXfs && styles.name() == u"xf")
                styleFormats << formats.value(styles.attributes().value("numFmtId").toInt());
        }
        QXmlStreamReader sheet(read("xl/worksheets/sheet1.xml"));
        QString ref;
        TWorkbookCell cell;
        while (!sheet.atEnd()) {
            if (sheet.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (sheet.name() == u"row" && sheet.attributes().hasAttribute("outlineLevel"))
                book.OutlineLevels[sheet.attributes().value("r").toInt()]
                    = sheet.attributes().value("outlineLevel").toInt();
            if (sheet.name() == u"c") {
                ref = sheet.attributes().value("r").toString();
                cell = {};
                cell.Kind = sheet.attributes().value("t").toString();
                if (cell.Kind.isEmpty())
                    cell.Kind = QStringLiteral("n");
                cell.Format = styleFormats.value(sheet.attributes().value("s").toInt());
            }
            // A text written in place rather than in the shared table.
            if (sheet.name() == u"t" && cell.Kind == u"inlineStr") {
                cell.Kind = QStringLiteral("s");
                cell.Value = sheet.readElementText();
                book.Cells[ref] = cell;
            }
            if (sheet.name() == u"v") {
                const QString value = sheet.readElementText();
                cell.Value = cell.Kind == u"s" ? strings.value(value.toInt()) : value;
                book.Cells[ref] = cell;
            }
        }
        zip_close(zip);
        book.Read = true;
        return book;
    }
};
