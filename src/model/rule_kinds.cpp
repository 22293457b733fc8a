#include "model/rule_kinds.h"

#include "model/desktop_screenshot_names.h"

#include <QStringList>

const QString &BuiltInRuleDefaults::screenshotFileNameKeywords()
{
    // The desktops' own names in every language, then the tools that name their files after themselves.
    static const QString keywords = (allDesktopScreenshotNames() + QStringList{
        QStringLiteral("Snapzy"),
        QStringLiteral("Snipaste"),
        QStringLiteral("CleanShot"),
        QStringLiteral("Shottr"),
        QStringLiteral("Xnip"),
        QStringLiteral("iShot"),
        QStringLiteral("Monosnap"),
        QStringLiteral("Lightshot"),
        QStringLiteral("Skitch"),
        QStringLiteral("Capto"),
        QStringLiteral("Flameshot"),
        QStringLiteral("Snagit"),
        QStringLiteral("SnapNDrag"),
        QStringLiteral("ScreenFloat"),
    }).join(QStringLiteral(", "));
    return keywords;
}

const QStringList &BuiltInRuleDefaults::screenshotApplications()
{
    static const QStringList applications{QStringLiteral("GNOME Screenshot"), QStringLiteral("Spectacle"),
                                          QStringLiteral("Flameshot")};
    return applications;
}
