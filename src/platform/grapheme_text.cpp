#include "platform/grapheme_text.h"

#include <QTextBoundaryFinder>

namespace zavik {

namespace {

// Below U+0300 no code point joins its neighbour into one cluster except CR before LF, so such text
// is counted by code units without running the boundary finder over it. The content index's budget
// looks at millions of characters at a time: the blocks have no exit inside, which lets the compiler
// test many characters per instruction.
bool isSimpleText(const QString &text)
{
    const char16_t *data = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    constexpr qsizetype block = 512;
    qsizetype start = 0;
    for (; start + block <= size; start += block) {
        unsigned joins = 0;
        for (qsizetype i = 0; i < block; ++i) {
            const char16_t c = data[start + i];
            joins |= unsigned(c >= 0x0300) | unsigned(c == u'\r');
        }
        if (joins) return false;
    }
    for (; start < size; ++start)
        if (data[start] >= 0x0300 || data[start] == u'\r') return false;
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
