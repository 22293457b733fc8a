#include "model/rule_kinds.h"

#include <QStringList>

const QString &BuiltInRuleDefaults::screenshotFileNameKeywords()
{
    static const QString keywords = QStringList{
        QStringLiteral("截屏"),
        QStringLiteral("截图"),
        QStringLiteral("屏幕快照"),
        QStringLiteral("Screenshot"),
        QStringLiteral("Screen Shot"),
        QStringLiteral("スクリーンショット"),
        QStringLiteral("스크린샷"),
        QStringLiteral("Capture d\u2019\u00e9cran"),
        QStringLiteral("Capture d'ecran"),
        QStringLiteral("Bildschirmfoto"),
        QStringLiteral("Schermata"),
        QStringLiteral("Captura de pantalla"),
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
    }.join(QStringLiteral(", "));
    return keywords;
}

const QStringList &BuiltInRuleDefaults::screenshotApplications()
{
    static const QStringList applications{QStringLiteral("GNOME Screenshot"), QStringLiteral("Spectacle"),
                                          QStringLiteral("Flameshot")};
    return applications;
}
