#include "platform/grapheme_text.h"

#include <QTextBoundaryFinder>

namespace zavik {

namespace {

// Below U+0300 no code point joins its neighbour into one cluster except CR before LF, so such text
// is counted by code units without running the boundary finder over it.
bool isSimpleText(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x0300 || c == u'\r') return false;
    return true;
}

} // namespace

qsizetype graphemeCount(const QString &text)
{
    if (isSimpleText(text)) return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString graphemePrefix(const QString &text, qsizetype count)
{
    if (count <= 0) return QString();
    if (text.size() <= count) return text; // a cluster is at least one code unit
    if (isSimpleText(text)) return text.left(count);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        position = next;
    }
    return text.left(position);
}

} // namespace zavik
