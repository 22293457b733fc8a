#include "engine/rule_name_key.h"

QString ruleNameKey(const QString &name, const QLocale &locale)
{
    // Lower-cased before the marks go: in Turkish "İ" (I with a dot above) is "i", which it would not be
    // once its dot was dropped.
    const QString decomposed = locale.toLower(name.trimmed().normalized(QString::NormalizationForm_D))
                                   .normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        // Marks are checked by code point, so a mark outside the basic plane goes too.
        const char32_t codePoint = decomposed.at(i).isHighSurrogate() && i + 1 < decomposed.size()
                                       ? QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1))
                                       : decomposed.at(i).unicode();
        const qsizetype width = codePoint > 0xFFFF ? 2 : 1;
        const auto category = QChar::category(codePoint);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing)
            bare.append(decomposed.mid(i, width));
        i += width - 1;
    }
    return bare.normalized(QString::NormalizationForm_C);
}
