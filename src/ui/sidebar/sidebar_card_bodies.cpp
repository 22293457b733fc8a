/*
 * Turns figures the caller has already gathered into the text of the detail cards, without
 * touching the store or the disk. pendingRuleGroups() counts the waiting plans by rule name, and
 * the body functions return either a single line or translated rows, with a meter fraction where
 * one applies. The results hold finished text, so they must be built again when the language
 * changes.
 */
#include "ui/sidebar/sidebar_card_bodies.h"

#include "model/decimal_byte_count.h"
#include "model/zavik_localizer.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr qsizetype shownGroups = 3;
constexpr double meterMinimumWidth = 3;

QString phrase(const char16_t *source, ZavikLanguage language)
{
    return ZavikLocalizer::phrase(QString::fromUtf16(source), language);
}

QString bytes(qint64 count, ZavikLanguage language)
{
    return formatDecimalByteCount(count, QLocale(localeIdentifier(language)));
}

SidebarCardBody emptyBody(const char16_t *line, ZavikLanguage language)
{
    return {phrase(line, language), {}, std::nullopt};
}

} // namespace

QList<PendingRuleGroup> pendingRuleGroups(const QList<OrganizationPlan> &plans, ZavikLanguage language)
{
    const QString noRule = phrase(u"无规则", language);
    QList<PendingRuleGroup> groups;
    QHash<QString, qsizetype> positions;
    for (const OrganizationPlan &plan : plans) {
        const QString &name = plan.rule ? plan.rule->name : noRule;
        // The name is the key, so two rules with the same name are counted as one group.
        auto found = positions.constFind(name);
        if (found == positions.cend()) {
            // Stores the index the new group is about to get, which stays right while the list
            // grows. The sort below moves the groups, so the positions must not be used after it.
            found = positions.insert(name, groups.size());
            groups.append({name, 0});
        }
        ++groups[*found].count;
    }
    // The sort has to precede the cut. Counts of 1, 4, 2, 4 become 4, 4, 2, 1 and the last is
    // dropped.
    std::ranges::stable_sort(groups, std::ranges::greater(), &PendingRuleGroup::count);
    if (groups.size() > shownGroups) groups.resize(shownGroups);
    return groups;
}

SidebarCardBody reviewCardBody(const QList<PendingRuleGroup> &groups, ZavikLanguage language)
{
    if (groups.isEmpty()) return emptyBody(u"没有待确认的整理", language);
    SidebarCardBody body;
    for (const PendingRuleGroup &group : groups)
        body.rows.append({group.name, QString::number(group.count)});
    return body;
}

SidebarCardBody trashCardBody(const SidebarTrashFigures &trash, ZavikLanguage language)
{
    if (trash.isAccessBlocked) return emptyBody(u"无法读取废纸篓", language);
    SidebarCardBody body;
    body.rows = {{phrase(u"项目", language), QString::number(trash.itemCount)},
                 {phrase(u"总占用", language), bytes(trash.totalBytes, language)}};
    // The limit row and the meter come together or not at all: with the limit switched off or no
    // fraction known, the card ends after two rows.
    if (trash.fraction && trash.isLimitEnabled) {
        body.rows.append({phrase(u"上限", language), bytes(trash.limitBytes, language)});
        body.meterFraction = trash.fraction;
    }
    return body;
}

SidebarCardBody diskCardBody(qint64 totalBytes, qint64 availableBytes, std::optional<double> fraction,
                             ZavikLanguage language)
{
    if (totalBytes < 1) return emptyBody(u"未知", language);
    // The used size is the difference, so 500 in total with 200 available shows 300; the meter's
    // fraction is taken as given and not worked out from these.
    return {{},
            {{phrase(u"已用", language), bytes(totalBytes - availableBytes, language)},
             {phrase(u"可用", language), bytes(availableBytes, language)}},
            fraction};
}

double meterFillWidth(double fraction, double trackWidth)
{
    // On a track 100 wide, 0.5 fills 50, while 0.01 would fill 1 and is raised to 3.
    return std::max(fraction * trackWidth, meterMinimumWidth);
}
