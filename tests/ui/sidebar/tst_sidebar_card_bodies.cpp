/*
 * Checks the functions that turn plain figures into the content of the sidebar's detail cards:
 * groups of pending plans, the review, Trash and disk bodies, and the width of the meter's fill.
 * They take their input as arguments, so no store, view or GUI application is needed. The bodies
 * are built inside the data table itself; the test function only flattens each one to text lines
 * and compares them with the expected ones.
 */
#include "ui/sidebar/sidebar_card_bodies.h"

#include <QTest>

// Test data columns pass through Qt's meta-type system, which this opens to SidebarCardBody. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SidebarCardBody)

namespace {

// Plans named by their rule; "-" makes a plan no rule produced.
QList<OrganizationPlan> plans(const QStringList &ruleNames)
{
    QList<OrganizationPlan> made;
    for (const QString &name : ruleNames) {
        OrganizationPlan plan;
        // "-" leaves the plan without a rule, which is not the same as "": that makes a rule whose
        // name is empty.
        if (name != u"-") {
            OrganizationRule rule;
            rule.name = name;
            plan.rule = rule;
        }
        made.append(plan);
    }
    return made;
}

QStringList repeated(const QString &name, int times)
{
    return QStringList(times, name);
}

// The lines come in a fixed order: empty line, rows, meter. Each part is added on its own, so a
// body that wrongly held both an empty line and rows would show both and fail the comparison.
QStringList shown(const SidebarCardBody &body)
{
    QStringList lines;
    if (!body.emptyLine.isEmpty()) lines.append(body.emptyLine);
    for (const SidebarCardValueRow &row : body.rows)
        lines.append(row.name + QStringLiteral(": ") + row.value);
    if (body.meterFraction) lines.append(QStringLiteral("meter %1").arg(*body.meterFraction));
    return lines;
}

// Decimal, 10^9 bytes, to match the sizes as the cards write them: 2 * gigabyte reads "2.00 GB".
constexpr qint64 gigabyte = 1'000'000'000;

} // namespace

class TestSidebarCardBodies : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pendingGroupsAreTheThreeLargest_data()
    {
        QTest::addColumn<QStringList>("ruleNames"); // "-": no rule
        QTest::addColumn<QStringList>("groups");

        // Nine named plans, two without a rule and one C make four groups; C has the fewest plans
        // and is dropped. A comes before B at 5 each because its first plan is earlier.
        QTest::newRow("A 5, B 5, none 2, C 1")
            << repeated("A", 4) + QStringList{"-", "C", "B"} + repeated("B", 4) + QStringList{"-", "A"}
            << QStringList{"A 5", "B 5", "No rule 2"};
        // C and B both have 2, and C comes first because its plan does; sorting ties by name would
        // turn them round.
        QTest::newRow("ties keep the order of their first plan")
            << QStringList{"C", "B", "A", "B", "C"} << QStringList{"C 2", "B 2", "A 1"};
        // The first group prints as " 2": an empty name, the space of the pattern, then the count.
        // It is not merged into "No rule".
        QTest::newRow("names are not trimmed; an empty one is its own group")
            << QStringList{"", " A", "", "A"} << QStringList{" 2", " A 1", "A 1"};
        QTest::newRow("no plans") << QStringList() << QStringList();
    }

    void pendingGroupsAreTheThreeLargest()
    {
        QFETCH(QStringList, ruleNames);
        QStringList groups;
        for (const PendingRuleGroup &group : pendingRuleGroups(plans(ruleNames), ZavikLanguage::english))
            groups.append(QStringLiteral("%1 %2").arg(group.name).arg(group.count));
        QTEST(groups, "groups");
    }

    void bodies_data()
    {
        QTest::addColumn<SidebarCardBody>("body");
        QTest::addColumn<QStringList>("lines");

        const auto english = ZavikLanguage::english;
        QTest::newRow("review empty") << reviewCardBody({}, english) << QStringList{"Nothing to review"};
        QTest::newRow("review groups") << reviewCardBody({{"A", 12}, {"No rule", 2}}, english)
                                       << QStringList{"A: 12", "No rule: 2"};

        // Filled by position: access blocked, number of items, total size, limit enabled, limit,
        // fraction. The fraction is simply handed over, 2 of 8 GB = 0.25.
        SidebarTrashFigures trash{false, 4, 2 * gigabyte, true, 8 * gigabyte, 0.25};
        QTest::newRow("Trash with its limit")
            << trashCardBody(trash, english)
            << QStringList{"Items: 4", "Total size: 2.00 GB", "Limit: 8.00 GB", "meter 0.25"};
        // The fraction of 0.25 is still set here, so it is the flag that removes both the limit
        // row and the meter.
        SidebarTrashFigures limitOff = trash;
        limitOff.isLimitEnabled = false;
        QTest::newRow("Trash, limit off")
            << trashCardBody(limitOff, english) << QStringList{"Items: 4", "Total size: 2.00 GB"};
        // The reverse case: the limit is enabled, but without a fraction the limit row goes along
        // with the meter.
        SidebarTrashFigures noFraction = trash;
        noFraction.fraction = std::nullopt;
        QTest::newRow("Trash, limit below a byte")
            << trashCardBody(noFraction, english) << QStringList{"Items: 4", "Total size: 2.00 GB"};
        // Blocked access outranks the figures: all of them are still set, and only the one line is
        // shown.
        SidebarTrashFigures blocked = trash;
        blocked.isAccessBlocked = true;
        QTest::newRow("Trash unreadable") << trashCardBody(blocked, english) << QStringList{"Can’t Read the Trash"};

        // The used size is worked out as total minus available, 500 - 125 = 375, while the
        // fraction is passed in.
        QTest::newRow("disk") << diskCardBody(500 * gigabyte, 125 * gigabyte, 0.75, english)
                              << QStringList{"Used: 375.00 GB", "Available: 125.00 GB", "meter 0.75"};
        QTest::newRow("disk without a fraction") << diskCardBody(500 * gigabyte, 125 * gigabyte, std::nullopt, english)
                                                 << QStringList{"Used: 375.00 GB", "Available: 125.00 GB"};
        // A total of zero means the volume has not been read, so one line replaces the rows.
        QTest::newRow("disk unknown") << diskCardBody(0, 0, std::nullopt, english) << QStringList{"Unknown"};
        QTest::newRow("German review") << reviewCardBody({}, ZavikLanguage::german)
                                       << QStringList{"Nichts zu überprüfen"};
    }

    void bodies()
    {
        QFETCH(SidebarCardBody, body);
        QTEST(shown(body), "lines");
    }

    void meterKeepsASliver_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("width");

        // On a track 198 wide the fill is fraction times width, but at least 3: 0.25 gives 49.5,
        // while 0.01 would give 1.98 and is raised to 3.
        QTest::newRow("empty keeps a sliver") << 0.0 << 3.0;
        QTest::newRow("a quarter") << 0.25 << 49.5;
        QTest::newRow("under the sliver") << 0.01 << 3.0;
        QTest::newRow("full") << 1.0 << 198.0;
    }

    void meterKeepsASliver()
    {
        QFETCH(double, fraction);
        QFETCH(double, width);
        QCOMPARE(meterFillWidth(fraction, 198), width);
    }
};

QTEST_GUILESS_MAIN(TestSidebarCardBodies)
#include "tst_sidebar_card_bodies.moc"
