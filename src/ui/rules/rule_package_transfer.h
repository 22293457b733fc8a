#pragma once

// Rule packages to and from files, for the rules page: the file dialogs, the questions before an import
// or a replaced file, the read and the atomic write, and the report. Each step continues when the user
// has answered the one before; while one command runs, another is refused, as a modal dialog would.
//
// A package is a file from anyone. Rules in it that could trash, delete or run code arrive unable to run
// unattended, and before they are imported the user is shown each of them with its actions in full,
// even when no name is taken.

#include "engine/rule_import.h"
#include "store/zavik_store.h"
#include "ui/shell/system_dialogs.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <expected>
#include <functional>
#include <optional>

class RulePackageTransfer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the rules page makes its package transfer")
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyChanged)
    // The open question, or an empty map: kind ("strategy" or "replaceFile"), title, message, riskyTitle,
    // riskyRules ([{name, steps: [{action, value}]}]), buttons (titles, the first the default one).
    Q_PROPERTY(QVariantMap question READ question NOTIFY questionChanged)

public:
    // Writes the whole file or leaves the old one; the error's text otherwise.
    using FileWriter = std::function<std::expected<void, QString>(const QString &path, const QByteArray &bytes)>;
    using FileReader = std::function<std::expected<QByteArray, QString>(const QString &path)>;

    explicit RulePackageTransfer(QObject *parent = nullptr);

    void setStore(ZavikStore *store) { m_store = store; }
    // Tests hand in a fake; by default the program's dialogs.
    void setDialogs(SystemDialogs *dialogs) { m_dialogs = dialogs; }
    void setFileWriter(FileWriter writer) { m_writeFile = std::move(writer); }

    bool isBusy() const { return m_isBusy; }
    const QVariantMap &question() const { return m_question; }

    // All rules and every exclusion without a selection; the selected rules alone with one.
    void exportRulePackage(const std::optional<QSet<QUuid>> &selection);
    Q_INVOKABLE void exportAllRules() { exportRulePackage(std::nullopt); }
    Q_INVOKABLE void importRulePackage();
    // The open question's button by position; -1 (or any other way out) cancels.
    Q_INVOKABLE void answer(int button);

    // The strategy the buttons of the strategy question stand for, in their order; nullopt: cancelled.
    static std::optional<RuleImportConflictStrategy> strategyForButton(int button, bool asksForStrategy);

    static std::expected<void, QString> writeWholeFile(const QString &path, const QByteArray &bytes);
    static std::expected<QByteArray, QString> readWholeFile(const QString &path);

Q_SIGNALS:
    void busyChanged();
    void questionChanged();

private:
    void writePackage(const QString &path, const std::optional<QSet<QUuid>> &selection);
    void continueImport(const QString &path);
    void ask(QVariantMap question, std::function<void(int)> onAnswer);
    QVariantMap strategyQuestion(const RuleImportPreview &preview) const;
    void setBusy(bool busy);
    QString phrase(const QString &source, const QVariantList &arguments = {}) const;
    SystemDialogs *dialogs() const;

    QPointer<ZavikStore> m_store;
    QPointer<SystemDialogs> m_dialogs;
    FileWriter m_writeFile = &RulePackageTransfer::writeWholeFile;
    bool m_isBusy = false;
    QVariantMap m_question;
    std::function<void(int)> m_onAnswer;
};
