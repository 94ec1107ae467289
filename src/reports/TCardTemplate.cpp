/*
 * Parses the card template's XML: a card-template root holding variable elements and one page
 * element, whose children are the card's objects with their geometry in millimetres.
 * TTemplateReader reads the stream in a single pass, and every check reports through Fail. Fail
 * raises the first error on the XML reader, which stops all later reads, so only that message
 * reaches the caller, prefixed with a line number. ReadRoot assigns the template only when it
 * finishes without an error.
 */
#include "TCardTemplate.h"

#include <QIODevice>
#include <QXmlStreamReader>

namespace {

const QString RootElement = QStringLiteral("card-template");

// Reads the elements of one template; the first fault stops it with a message.
class TTemplateReader
{
public:
    explicit TTemplateReader(QIODevice &ADevice)
        : FXml(&ADevice)
    {}

    bool Read(TCardTemplate *ATemplate, QString *AError)
    {
        // readNextStartElement skips the prolog to the first element; false without an error means
        // the file has no element at all.
        if (FXml.readNextStartElement()) {
            if (FXml.name() != RootElement)
                Fail(QStringLiteral("ожидался элемент <%1>").arg(RootElement));
            else
                ReadRoot(ATemplate);
            // Whatever follows the root must still be well-formed.
            while (!FXml.hasError() && !FXml.atEnd())
                FXml.readNext();
        } else if (!FXml.hasError()) {
            Fail(QStringLiteral("файл пуст"));
        }
        if (FXml.hasError()) {
            // The message is the reader's error string, so it is either the XML parser's own error
            // or the first Fail text.
            if (AError)
                *AError = QStringLiteral("строка %1: %2")
                              .arg(FXml.lineNumber())
                              .arg(FXml.errorString());
            return false;
        }
        return true;
    }

private:
    void Fail(const QString &AText)
    {
        // Keeps the first message, which a later raiseError, often only a consequence of the first
        // fault, would otherwise replace.
        if (!FXml.hasError())
            FXml.raiseError(AText);
    }

    qreal Number(const QString &AName, qreal ADefault, bool ARequired = false)
    {
        const QStringView text = FXml.attributes().value(AName);
        // An absent attribute and an empty one both count as missing.
        if (text.isEmpty()) {
            if (ARequired)
                Fail(QStringLiteral("нет атрибута %1").arg(AName));
            return ADefault;
        }
        bool ok = false;
        const qreal value = text.toDouble(&ok);
        // The value is returned even after a failure; callers carry on, and the raised error makes
        // the whole read fail.
        if (!ok || value < 0)
            Fail(QStringLiteral("атрибут %1: ожидается неотрицательное число").arg(AName));
        return value;
    }

    QString Text(const QString &AName) const { return FXml.attributes().value(AName).toString(); }

    void ReadRoot(TCardTemplate *ATemplate)
    {
        TCardTemplate result;
        bool hasPage = false;
        // Ends at the first error or at the root's end tag, where readNextStartElement returns
        // false.
        while (!FXml.hasError() && FXml.readNextStartElement()) {
            if (FXml.name() == QLatin1String("variable")) {
                const QString name = Text(QStringLiteral("name"));
                if (name.isEmpty())
                    Fail(QStringLiteral("у переменной нет имени"));
                // A repeated variable name keeps its last value.
                result.ScriptVariables.insert(name, Text(QStringLiteral("value")));
                // Moves to the variable's end tag, so any content inside it is ignored.
                FXml.skipCurrentElement();
            } else if (FXml.name() == QLatin1String("page") && !hasPage) {
                hasPage = true;
                ReadPage(&result);
            } else {
                Fail(QStringLiteral("неизвестный элемент <%1>").arg(FXml.name()));
            }
        }
        if (!hasPage)
            Fail(QStringLiteral("нет элемента <page>"));
        if (!FXml.hasError())
            *ATemplate = result;
    }

    void ReadPage(TCardTemplate *ATemplate)
    {
        // Missing attributes give an A4 page with 10 mm margins.
        ATemplate->PageSize
            = QSizeF(Number(QStringLiteral("width"), 210), Number(QStringLiteral("height"), 297));
        ATemplate->Margins = QMarginsF(Number(QStringLiteral("margin-left"), 10),
                                       Number(QStringLiteral("margin-top"), 10),
                                       Number(QStringLiteral("margin-right"), 10),
                                       Number(QStringLiteral("margin-bottom"), 10));
        // Each child start element is one object, and ReadObject consumes it up to its end tag, so
        // the loop sees only siblings.
        while (!FXml.hasError() && FXml.readNextStartElement()) {
            TCardObject object;
            const QStringView kind = FXml.name();
            if (kind == QLatin1String("rectangle"))
                object.Kind = TCardObjectKind::Rectangle;
            else if (kind == QLatin1String("text"))
                object.Kind = TCardObjectKind::Text;
            else if (kind == QLatin1String("formatted-text"))
                object.Kind = TCardObjectKind::FormattedText;
            else if (kind == QLatin1String("barcode"))
                object.Kind = TCardObjectKind::Barcode;
            else {
                Fail(QStringLiteral("неизвестный объект <%1>").arg(kind));
                // Returning stops reading objects, and the raised error also ends the loop in
                // ReadRoot.
                return;
            }
            ReadObject(&object);
            ATemplate->Objects << object;
        }
    }

    void ReadObject(TCardObject *AObject)
    {
        AObject->Name = Text(QStringLiteral("name"));
        const bool barcode = AObject->Kind == TCardObjectKind::Barcode;
        // Position and height are required; a barcode's width is not read because PrepareReport
        // sets it from the encoded bars.
        AObject->Rect = QRectF(Number(QStringLiteral("left"), 0, true),
                               Number(QStringLiteral("top"), 0, true),
                               barcode ? 0 : Number(QStringLiteral("width"), 0, true),
                               Number(QStringLiteral("height"), 0, true));
        AObject->FontFamily = Text(QStringLiteral("font"));
        AObject->FontSize = Number(QStringLiteral("size"), 10);
        // Both alignments are always set, left and top by default.
        AObject->Alignment = HorizontalAlignment() | VerticalAlignment();
        AObject->GapX = Number(QStringLiteral("gap-x"), 0);
        AObject->GapY = Number(QStringLiteral("gap-y"), 0);
        AObject->LineWidth = Number(QStringLiteral("line"), 0.26);
        if (barcode) {
            const QString type = Text(QStringLiteral("type"));
            if (type != QLatin1String("code128-fnc1"))
                Fail(QStringLiteral("штрихкод %1: неизвестный тип «%2»").arg(AObject->Name, type));
            // Any nonzero rotation fails; zero or an absent attribute is accepted.
            if (Number(QStringLiteral("rotation"), 0) != 0)
                Fail(QStringLiteral("штрихкод %1: поворот не поддерживается").arg(AObject->Name));
            AObject->Zoom = Number(QStringLiteral("zoom"), 1);
            // Number already fails on negative values; this check adds zero, which would give bars
            // no width.
            if (AObject->Zoom <= 0)
                Fail(
                    QStringLiteral("штрихкод %1: масштаб должен быть больше 0").arg(AObject->Name));
            AObject->Expression = Text(QStringLiteral("expression"));
            AObject->Text = Text(QStringLiteral("text"));
            // A barcode's data comes only from its attributes, and any element content is skipped.
            FXml.skipCurrentElement();
        } else {
            // The content must be flat text, since a child element raises an error, so the markup
            // of formatted text has to be escaped in the XML.
            AObject->Content = FXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        }
    }

    Qt::Alignment HorizontalAlignment()
    {
        const QString align = Text(QStringLiteral("align"));
        if (align.isEmpty() || align == QLatin1String("left"))
            return Qt::AlignLeft;
        if (align == QLatin1String("center"))
            return Qt::AlignHCenter;
        if (align == QLatin1String("right"))
            return Qt::AlignRight;
        Fail(QStringLiteral("атрибут align: «%1»").arg(align));
        return Qt::AlignLeft;
    }

    Qt::Alignment VerticalAlignment()
    {
        const QString align = Text(QStringLiteral("valign"));
        if (align.isEmpty() || align == QLatin1String("top"))
            return Qt::AlignTop;
        if (align == QLatin1String("center"))
            return Qt::AlignVCenter;
        if (align == QLatin1String("bottom"))
            return Qt::AlignBottom;
        Fail(QStringLiteral("атрибут valign: «%1»").arg(align));
        return Qt::AlignTop;
    }

    QXmlStreamReader FXml;
};

} // namespace

bool ReadCardTemplate(QIODevice &ADevice, TCardTemplate *ATemplate, QString *AError)
{
    // Each call gets a fresh reader, so no parser state carries over between templates.
    return TTemplateReader(ADevice).Read(ATemplate, AError);
}
