#include "engine_workload.h"

#include <random>

namespace bench {

namespace {

constexpr int fileCount = 100000;
constexpr int folderCount = 200;

RuleCondition condition(RuleConditionKind kind, const QString &value, bool negated = false)
{
    return RuleCondition{QUuid::createUuid(), kind, value, negated};
}

OrganizationRule rule(int index, RuleConditionKind kind, const QString &value, RuleActionKind action,
                      const QString &actionValue)
{
    OrganizationRule rule;
    rule.name = QStringLiteral("Rule %1").arg(index);
    rule.conditionKind = kind;
    rule.conditionValue = value;
    rule.actionKind = action;
    rule.actionValue = actionValue;
    return rule;
}

} // namespace

QDateTime workloadNow()
{
    return QDateTime(QDate(2026, 5, 10), QTime(12, 0), Qt::UTC);
}

QList<FileRecord> makeFiles()
{
    const QDateTime now = workloadNow();
    static const char *const words[] = {"Report", "invoice", "Screenshot", "photo", "draft", "Budget",   "notes",
                                        "scan",   "résumé",  "Meeting",    "IMG",   "final", "contract", "backup"};
    static const char *const extensions[] = {"pdf", "jpg",  "png",  "docx", "txt", "zip", "mp4",  "mp3",
                                             "cpp", "xlsx", "heic", "dmg",  "",    "md",  "json", "mov"};
    static const FileCategory categories[] = {
        FileCategory::documents, FileCategory::images,    FileCategory::images, FileCategory::documents,
        FileCategory::documents, FileCategory::archives,  FileCategory::videos, FileCategory::audio,
        FileCategory::code,      FileCategory::documents, FileCategory::images, FileCategory::archives,
        FileCategory::other,     FileCategory::documents, FileCategory::code,   FileCategory::videos};
    static const char *const apps[] = {"Browser", "Mail", "Messenger", "Terminal"};

    std::mt19937 random(42);
    QList<FileRecord> files;
    files.reserve(fileCount);
    for (int i = 0; i < fileCount; ++i) {
        const int folder = int(random() % folderCount);
        const QString root = QStringLiteral("/bench/user/Watched%1").arg(folder);
        const int extension = int(random() % std::size(extensions));
        const QString ext = QString::fromLatin1(extensions[extension]);
        QString name =
            QString::fromUtf8(words[random() % std::size(words)]) + QLatin1Char(' ') + QString::number(random() % 5000);
        if (!ext.isEmpty()) name += QLatin1Char('.') + (random() % 5 == 0 ? ext.toUpper() : ext);
        const bool nested = random() % 4 == 0;
        const QString directory = nested ? root + QStringLiteral("/Sub%1").arg(random() % 8) : root;

        FileRecord file;
        file.url = QUrl::fromLocalFile(directory + QLatin1Char('/') + name);
        file.name = name;
        file.fileExtension = ext;
        file.category = categories[extension];
        file.byteSize = qint64(random() % (200u * 1024 * 1024));
        file.modifiedAt = now.addSecs(-qint64(random() % (2 * 365 * 86400)));
        if (random() % 3) file.createdAt = file.modifiedAt.addSecs(-qint64(random() % (30 * 86400)));
        file.folderURL = QUrl::fromLocalFile(root);
        if (random() % 3 == 0) file.sourceApplication = QString::fromLatin1(apps[random() % std::size(apps)]);
        if (random() % 10 == 0) file.finderTags = {QStringLiteral("Red"), QStringLiteral("Work")};
        files.append(std::move(file));
    }
    return files;
}

QList<OrganizationRule> makeRules()
{
    using K = RuleConditionKind;
    using A = RuleActionKind;
    QList<OrganizationRule> rules;
    int n = 0;
    const auto add = [&](K kind, const QString &value, A action, const QString &actionValue) -> OrganizationRule & {
        rules.append(rule(++n, kind, value, action, actionValue));
        return rules.last();
    };
    auto &r1 = add(K::fileExtension, "dmg|pkg", A::moveToFolder, "Installers");
    r1.additionalConditions = {condition(K::largerThanMB, "150")};
    add(K::nameEquals, "Report 17.pdf, Budget 99.xlsx", A::assignLocalTag, "Key");
    auto &r3 = add(K::nameContains, "invoice", A::moveToFolder, "Finance/Invoices");
    r3.additionalConditions = {condition(K::modifiedBeforeDays, "600")};
    add(K::nameBeginsWith, "Screenshot 1", A::archiveToFolder, "");
    add(K::nameEndsWith, "7.MOV", A::moveToFolder, "Movies");
    auto &r6 = add(K::nameMatchesRegex, "^IMG \\d{3}7\\.(jpe?g|heic)$", A::moveToFolder, "Photos");
    r6.additionalConditions = {condition(K::createdWithinDays, "60")};
    auto &r7 = add(K::largerThanMB, "190", A::assignFinderTag, "Huge");
    r7.additionalConditions = {condition(K::category, "视频")};
    add(K::smallerThanMB, "0.01", A::moveToTrash, "");
    auto &r9 = add(K::category, "压缩包", A::moveToFolder, "Archives");
    r9.additionalConditions = {condition(K::modifiedBeforeDays, "700")};
    auto &r10 = add(K::sourceApplication, "Mess", A::assignLocalTag, "Chat");
    r10.additionalConditions = {condition(K::nameContains, "draft 1")};
    auto &r11 = add(K::finderTag, "Red", A::copyToFolder, "Red copies");
    r11.additionalConditions = {condition(K::nameBeginsWith, "contract 4")};
    auto &r12 = add(K::modifiedWithinDays, "2", A::assignLocalTag, "Fresh");
    r12.additionalConditions = {condition(K::fileExtension, "md")};
    auto &r13 = add(K::createdBeforeDays, "720", A::archiveToFolder, "Old");
    r13.additionalConditions = {condition(K::fileExtension, "txt,md")};
    auto &r14 = add(K::folderPathContains, "watched17/sub3", A::moveToFolder, "Sorted");
    r14.additionalConditions = {condition(K::fileExtension, "pdf")};
    auto &r15 = add(K::localTag, "Urgent", A::moveToFolder, "Urgent");
    r15.matchMode = RuleMatchMode::any;
    r15.additionalConditions = {condition(K::nameEquals, "final 1.docx")};
    auto &r16 = add(K::isDuplicateFile, "", A::moveToTrash, "");
    r16.matchMode = RuleMatchMode::any;
    r16.additionalConditions = {condition(K::nameEndsWith, " 4999.zip")};
    auto &r17 = add(K::nameMatchesRegex, "backup \\d+\\.(zip|dmg)$,^notes 12", A::compressToArchive, "");
    r17.additionalConditions = {condition(K::modifiedBeforeDays, "365")};
    auto &r18 = add(K::fileExtension, "jpg, png, heic", A::moveToFolder, "Pictures");
    r18.conditionGroups = {{QUuid::createUuid(),
                            RuleMatchMode::all,
                            {condition(K::nameBeginsWith, "photo 1"), condition(K::smallerThanMB, "20")}}};
    auto &r19 = add(K::category, "文档", A::renameWithTemplate, "{date}-{name}");
    r19.conditionGroups = {{QUuid::createUuid(),
                            RuleMatchMode::any,
                            {condition(K::nameContains, "contract 77"), condition(K::nameContains, "meeting 77")}},
                           {QUuid::createUuid(), RuleMatchMode::all, {condition(K::modifiedWithinDays, "300")}}};
    auto &r20 = add(K::nameContains, "résumé", A::moveToFolder, "CV");
    r20.additionalConditions = {condition(K::fileExtension, "pdf"), condition(K::largerThanMB, "100")};
    auto &r21 = add(K::fileExtension, "mp3", A::moveToFolder, "Music");
    r21.additionalConditions = {condition(K::nameContains, "meeting", true), condition(K::largerThanMB, "180")};
    auto &r22 = add(K::fileExtension, "cpp, json", A::assignFinderTag, "Code");
    r22.additionalConditions = {condition(K::sourceApplication, "Terminal"), condition(K::smallerThanMB, "5")};
    auto &r23 = add(K::nameEndsWith, ".xlsx", A::copyToFolder, "Sheets");
    r23.additionalConditions = {condition(K::createdWithinDays, "10")};
    auto &r24 = add(K::folderPathContains, "/sub7/", A::moveToFolder, "Flattened");
    r24.additionalConditions = {condition(K::category, "视频|音频")};
    auto &r25 = add(K::nameBeginsWith, "scan 3", A::renameWithDate, "");
    r25.additionalConditions = {condition(K::fileExtension, "pdf")};
    auto &r26 = add(K::smallerThanMB, "1", A::assignLocalTag, "Tiny");
    r26.additionalConditions = {condition(K::category, "图片")};
    auto &r27 = add(K::modifiedBeforeDays, "725", A::moveToFolder, "Stale");
    r27.conditionGroups = {{QUuid::createUuid(),
                            RuleMatchMode::any,
                            {condition(K::fileExtension, "txt"), condition(K::fileExtension, "zip")}}};
    auto &r28 = add(K::nameContains, "budget 2", A::assignFinderTag, "Money");
    r28.matchMode = RuleMatchMode::any;
    r28.conditionGroups = {{QUuid::createUuid(),
                            RuleMatchMode::all,
                            {condition(K::nameContains, "final 3"), condition(K::fileExtension, "docx")}}};
    auto &r29 = add(K::finderTag, "Work", A::moveToFolder, "Work");
    r29.additionalConditions = {condition(K::nameContains, "notes 4")};
    r29.conflictStrategy = RuleConflictStrategy::continueMatching;
    auto &r30 = add(K::nameEquals, "never.txt", A::moveToFolder, "Never");
    r30.matchMode = RuleMatchMode::any;
    r30.additionalConditions = {condition(K::largerThanMB, "199.99")};
    return rules;
}

QList<ExclusionRule> makeExclusions()
{
    return {{QUuid::createUuid(), true, ExclusionKind::fileExtension, QStringLiteral("part|crdownload")},
            {QUuid::createUuid(), true, ExclusionKind::folderPath, QStringLiteral("/bench/user/Watched199/Sub0")}};
}

} // namespace bench
