// 10,000 rules in the rules page's list, scrolled down at a steady speed, against the same list with plain
// text rows of the same height in the same run. Build in Release.

#include "bench_report.h"
#include "list_scrolling.h"
#include "ui/support_view_harness.h"

#include <QGuiApplication>
#include <QQuickItem>

#include <cstdio>

using bench::FrameTimes;
using bench::report;

namespace {

constexpr int ruleCount = 10'000;
// A brisk, steady flick: 40 px a frame is 2,400 px a second at 60 Hz, about 35 cards a second.
constexpr qreal pixelsPerFrame = 40;
constexpr int frames = 1'200;
const QSize pageSize(1000, 640);

const RuleConflictStrategy strategies[] = {RuleConflictStrategy::stopAfterMatch, RuleConflictStrategy::continueMatching};
const RuleActionKind actions[] = {RuleActionKind::moveToFolder, RuleActionKind::copyToFolder,
                                  RuleActionKind::renameWithDate, RuleActionKind::moveToTrash,
                                  RuleActionKind::assignLocalTag};

QList<OrganizationRule> rules()
{
    QList<OrganizationRule> made;
    made.reserve(ruleCount);
    for (int i = 0; i < ruleCount; ++i) {
        OrganizationRule rule;
        rule.name = QStringLiteral("Invoices from supplier %1 to Documents").arg(i);
        rule.conditionValue = i % 2 ? QStringLiteral("pdf") : QStringLiteral("jpg, png, heic");
        rule.actionKind = actions[i % 5];
        rule.actionValue = QStringLiteral("Documents/Suppliers/%1").arg(i % 40);
        rule.isEnabled = i % 7 != 0;
        rule.isPinnedToMenuBar = i % 13 == 0;
        rule.conflictStrategy = strategies[i % 2];
        made.append(rule);
    }
    return made;
}

const QByteArray cardList = R"(
import QtQuick
import Zavik.Ui
RuleList {
    controller: RulesPageController { store: Store }
})";

// The same list, header, spacing and footer, with one plain text a row where a card would be.
const QByteArray plainList = R"(
import QtQuick
import Zavik.Ui
RuleList {
    id: list
    property real rowHeight
    controller: RulesPageController { store: Store }
    delegate: Text {
        required property string ruleId
        x: list.sideInset
        width: list.width - 2 * list.sideInset
        height: list.rowHeight
        text: ruleId
    }
})";

struct Run {
    FrameTimes frames;
    qreal rowHeight = 0;
};

Run scrolled(const QByteArray &qml, qreal rowHeight = 0)
{
    ViewHarness view;
    view.store().setRules(rules());
    QVariantMap properties;
    if (rowHeight > 0) properties.insert(QStringLiteral("rowHeight"), rowHeight);
    QQuickItem *list = view.loadInline(qml, pageSize, properties);
    Run run;
    // A card's row: the delegates are items of the list's content, not its QObject children.
    const auto *content = list->property("contentItem").value<QQuickItem *>();
    for (const QQuickItem *row : content->childItems())
        if (row->property("ruleId").isValid() && run.rowHeight == 0) run.rowHeight = row->height();
    run.frames = bench::scrollFrameTimes(view, list, pixelsPerFrame, frames);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    prepareViewTestEnvironment();
    QGuiApplication app(argc, argv);

    const Run cards = scrolled(cardList);
    const Run plain = scrolled(plainList, cards.rowHeight);

    std::printf("%d rules, %d frames of %.0f px, rows %.0f px high\n", ruleCount, frames, pixelsPerFrame,
                cards.rowHeight);
    std::printf("frame times (longest / 99th percentile, ms): plain %.2f / %.2f, cards %.2f / %.2f\n",
                plain.frames.longestMilliseconds, plain.frames.percentile99Milliseconds,
                cards.frames.longestMilliseconds, cards.frames.percentile99Milliseconds);
    const double longestRatio = cards.frames.longestMilliseconds / plain.frames.longestMilliseconds;
    const double ratio = cards.frames.percentile99Milliseconds / plain.frames.percentile99Milliseconds;
    std::printf("cards / plain: longest %.2fx, 99th percentile %.2fx\n", longestRatio, ratio);
    const double longest = cards.frames.longestMilliseconds;
    report("longest frame", longest, " ms", "<= 16 ms", longest <= 16);
    report("cards p99 / plain p99", ratio, "x", "<= 1.5x", ratio <= 1.5);
    const int met = int(longest <= 16) + int(ratio <= 1.5);
    std::printf("rules_list: %d of 2 targets (target 2 of 2): %s\n", met, met == 2 ? "met" : "missed");
    return 0;
}
