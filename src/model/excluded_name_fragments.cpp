#include "model/excluded_name_fragments.h"

#include "model/canonical_text.h"

// Both sides are brought to NFC before lower-casing, so a decomposed name from one file system still
// meets a fragment typed in composed form.
ExcludedNameFragments::ExcludedNameFragments(const QStringList &fragments)
{
    for (const QString &fragment : fragments) {
        const QString prepared = zavik::canonicalText(fragment.trimmed()).toLower();
        if (!prepared.isEmpty()) m_fragments.append(prepared);
    }
}

bool ExcludedNameFragments::matches(const QString &name, const QString &path) const
{
    if (m_fragments.isEmpty()) return false;
    const QString text = zavik::canonicalText(name + QLatin1Char('\n') + path).toLower();
    for (const QString &fragment : m_fragments)
        if (text.contains(fragment)) return true;
    return false;
}
