#pragma once

// The token input for QML: a TokenEditor fed with the bound value and the kind, answering each user edit
// with the value the host should write. Showing a value never writes it.

#include "model/observable_cases.h"
#include "ui/editor/token_editor.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class TokenInputController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The stored value as the host binds it in; a change that is not this input's own write reloads the chips.
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    // A condition kind's raw value, or with `exclusion` set an exclusion kind's: what separates and splits entries.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool exclusion READ exclusion WRITE setExclusion NOTIFY kindChanged)
    // The language chips are shown and typed in: a category chip reads as the category's name in it.
    Q_PROPERTY(ZavikCases::ZavikLanguage language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QStringList tokens READ tokens NOTIFY tokensChanged)
    // What each chip shows, in the order of `tokens`.
    Q_PROPERTY(QStringList labels READ labels NOTIFY tokensChanged)
    Q_PROPERTY(QString draft READ draft NOTIFY draftReplaced)

public:
    explicit TokenInputController(QObject *parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString &value);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    bool exclusion() const { return m_exclusion; }
    void setExclusion(bool exclusion);
    ZavikLanguage language() const { return m_language; }
    void setLanguage(ZavikLanguage language);
    QStringList tokens() const { return m_editor.tokens(); }
    QStringList labels() const;
    QString draft() const { return m_editor.draft(); }

    // The draft field's text as typed; separators in it turn the text before them into chips.
    Q_INVOKABLE void editDraft(const QString &text);
    // Return or the end of editing: the whole draft becomes chips.
    Q_INVOKABLE void commitDraft();
    Q_INVOKABLE void removeToken(int index);

Q_SIGNALS:
    void valueChanged();
    void kindChanged();
    void languageChanged();
    void tokensChanged();
    // The draft is no longer what the field shows (chips taken from it, a reload): the field takes it,
    // focused or not, so the next keystroke cannot bring back what was consumed.
    void draftReplaced(const QString &draft);
    // A user edit: the value the host writes into the rule.
    void valueEdited(const QString &value);

private:
    void applyRule();
    void afterEdit(const QStringList &tokensBefore, const QString &typed, const std::optional<QString> &written);

    TokenEditor m_editor;
    QString m_value;
    QString m_kind;
    bool m_exclusion = false;
    ZavikLanguage m_language = ZavikLanguage::system;
};
