/*
 * Sets up font substitutions once per process so the card template's Arial and Tahoma draw with
 * installed faces. When the system lacks Tahoma, the faces are loaded from Wine's folder, or
 * Tahoma is mapped to DejaVu Sans if neither file loads.
 */
#include "TCardFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {

// Where Debian's fonts-wine puts its fonts.
const char *const WineFontFolder = "/usr/share/wine/fonts/";

} // namespace

void PrepareCardFonts()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;

    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return;
    bool loaded = false;
    // Either file loading is enough; the call comes before || loaded, so the second file is still
    // tried after the first one loaded.
    for (const char *file : {"tahoma.ttf", "tahomabd.ttf"})
        loaded
            = QFontDatabase::addApplicationFont(QLatin1String(WineFontFolder) + QLatin1String(file))
                  >= 0
              || loaded;
    if (!loaded)
        QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}
