/*
 * Tests the current icon theme for one icon. When it is missing, every system data folder named
 * "icons" is added to the theme search paths, and if it is still missing, Adwaita becomes the
 * theme.
 */
#include "TIconTheme.h"

#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

void EnsureIconTheme()
{
    const QString probe = QStringLiteral("edit-copy");
    if (QIcon::hasThemeIcon(probe))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList found
        = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                    QStandardPaths::LocateDirectory);
    // Adds only folders not already listed.
    for (const QString &folder : found)
        if (!paths.contains(folder))
            paths << folder;
    QIcon::setThemeSearchPaths(paths);
    if (!QIcon::hasThemeIcon(probe))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}
