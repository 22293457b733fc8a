/*
 * Splits paths purely as text, without asking the file system, so "..", "." and links are not
 * resolved. Each function starts from one span found by scanning back from the end, and the
 * templates apply that scan to text and bytes alike. Views are used inside; results are owned
 * copies that outlive the argument.
 */
#include "model/path_components.h"

#include "model/single_line_text.h"

namespace zavik {

namespace {

// Where the last component of `path` begins and ends, trailing slashes left out.
struct ComponentSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
};

template <typename View> bool isSlash(View path, qsizetype index)
{
    return path[index] == u'/';
}

template <typename View> ComponentSpan lastComponentSpan(View path)
{
    // For "/a/b/" the end moves from 5 to 4 and the beginning stops at 3, giving "b". A path of
    // slashes only ends with both at 0, an empty span.
    ComponentSpan span;
    span.end = path.size();
    while (span.end > 0 && isSlash(path, span.end - 1))
        --span.end;
    span.begin = span.end;
    while (span.begin > 0 && !isSlash(path, span.begin - 1))
        --span.begin;
    return span;
}

template <typename View> View lastComponentIn(View path)
{
    const ComponentSpan span = lastComponentSpan(path);
    return path.sliced(span.begin, span.end - span.begin);
}

template <typename View> View parentIn(View path, View root, View current)
{
    const ComponentSpan span = lastComponentSpan(path);
    // Nothing precedes the component: "//" has end 0 and is not empty, so it gives the root, while
    // "b" (end 1) and "" give the current folder.
    if (span.begin == 0) return span.end == 0 && !path.isEmpty() ? root : current;
    qsizetype end = span.begin;
    // Drops the whole run of separators: "/a//b" goes from 4 to 2 and gives "/a". For "/b" nothing
    // is left, which means the root.
    while (end > 0 && isSlash(path, end - 1))
        --end;
    return end == 0 ? root : path.first(end);
}

// The dot that starts the extension of `name`, or -1.
qsizetype extensionDot(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // `dot <= 0` covers both a missing dot and a leading one. In "archive.tar.gz" the dot is at 11
    // of 14, so it counts; in ".." it is last and does not.
    return dot <= 0 || dot == name.size() - 1 ? -1 : dot;
}

} // namespace

QString lastPathComponent(QStringView path)
{
    return lastComponentIn(path).toString();
}

QByteArray lastPathComponent(QByteArrayView path)
{
    return lastComponentIn(path).toByteArray();
}

QString parentPath(QStringView path)
{
    return parentIn(path, QStringView(u"/"), QStringView(u".")).toString();
}

QByteArray parentPath(QByteArrayView path)
{
    return parentIn(path, QByteArrayView("/"), QByteArrayView(".")).toByteArray();
}

QString displayedName(QStringView path)
{
    const QStringView name = lastComponentIn(path);
    return singleLineText(name.isEmpty() ? path : name);
}

FileNameParts splitFileName(QStringView path)
{
    const QStringView name = lastComponentIn(path);
    const qsizetype dot = extensionDot(name);
    if (dot < 0) return {name.toString(), QString()};
    // The dot is in neither part, so joining them again must add it, but only when the extension
    // is not empty.
    return {name.first(dot).toString(), name.sliced(dot + 1).toString()};
}

QString pathExtension(QStringView path)
{
    const QStringView name = lastComponentIn(path);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.sliced(dot + 1).toString();
}

} // namespace zavik
