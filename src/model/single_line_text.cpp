#include "model/single_line_text.h"

namespace zavik {

namespace {

// Every character that ends a line in Qt's text layout: LF, VT, FF, CR, NEL and the two Unicode separators.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

} // namespace

QString singleLineText(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isLineBreak(c)) {
            shown.append(c);
            continue;
        }
        shown.append(QChar(shownLineBreak));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    }
    return shown;
}

} // namespace zavik
