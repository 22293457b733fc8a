#include "ui/support_view_harness.h"

#include "model/key_table_rows.h"
#include "model/phrase_format.h"
#include "model/phrase_table_rows.h"
#include "model/zavik_localizer.h"
#include "ui/kit/color_scheme.h"
#include "ui/kit/layout_shift_guard.h"
#include "ui/kit/script_fonts.h"
#include "ui/shell/store_singleton.h"
#include "ui/support_item_lookup.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <optional>

using namespace Qt::StringLiterals;

Q_IMPORT_QML_PLUGIN(Zavik_UiPlugin)

namespace {

// Counts what the engine would fetch over the network and lets nothing through.
class CountingNetworkAccess : public QNetworkAccessManager {
public:
    explicit CountingNetworkAccess(std::shared_ptr<std::atomic_int> count, QObject *parent)
        : QNetworkAccessManager(parent), m_count(std::move(count))
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        ++*m_count;
        QNetworkRequest blocked(request);
        blocked.setUrl(QUrl(QStringLiteral("data:,")));
        return QNetworkAccessManager::createRequest(op, blocked, data);
    }

private:
    std::shared_ptr<std::atomic_int> m_count;
};

class CountingNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit CountingNetworkFactory(std::shared_ptr<std::atomic_int> count) : m_count(std::move(count)) {}
    QNetworkAccessManager *create(QObject *parent) override { return new CountingNetworkAccess(m_count, parent); }

private:
    std::shared_ptr<std::atomic_int> m_count;
};

QString screenshotFolder()
{
    const QString folder = qEnvironmentVariable("ZAVIK_SCREENSHOTS", QDir::current().filePath(QStringLiteral("screenshots")));
    QDir().mkpath(folder);
    return folder;
}

QString describe(const QQuickItem *item)
{
    for (const char *name : {"text", "title"}) {
        const QString value = item->property(name).toString();
        if (!value.isEmpty())
            return value;
    }
    const QString accessible = item->property("Accessible.name").toString();
    if (!item->objectName().isEmpty())
        return item->objectName();
    return accessible.isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : accessible;
}

bool effectivelyVisible(const QQuickItem *item)
{
    return item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
}

void collect(QQuickItem *item, QList<QQuickItem *> &out)
{
    out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, out);
}

// A format with no words of its own ("%@ · %@", "%@…"): the same in every language, so only what fills
// it can say whether a text is in the session's language. Literal i comes before hole i, the last after
// the last hole.
struct BareFormat {
    QStringList literals;
    QList<char16_t> holes; // u'@' (a text) or u'd' (an integer)
};

// Every text the tables give in one language: whole texts, formats as patterns that take any argument,
// and formats without words, whose arguments must be renderings themselves.
struct LanguageRenderings {
    QSet<QString> texts;
    QList<QRegularExpression> formats;
    QList<BareFormat> bareFormats;
};

// The format as literals and holes when it has no letter outside its placeholders, else nothing.
std::optional<BareFormat> bareFormat(const QString &format)
{
    const zavik::PhrasePlaceholders parsed = zavik::phrasePlaceholders(format);
    if (!parsed.choices.isEmpty()) return std::nullopt;
    BareFormat bare;
    qsizetype copied = 0;
    for (const zavik::PhrasePlaceholder &placeholder : parsed.placeholders) {
        bare.literals.append(format.mid(copied, placeholder.start - copied).replace(u"%%"_s, u"%"_s));
        bare.holes.append(placeholder.kind);
        copied = placeholder.start + placeholder.length;
    }
    bare.literals.append(format.mid(copied).replace(u"%%"_s, u"%"_s));
    const bool hasWords = std::ranges::any_of(bare.literals, [](const QString &literal) {
        return std::ranges::any_of(literal, [](QChar c) { return c.isLetter(); });
    });
    if (hasWords) return std::nullopt;
    return bare;
}

QRegularExpression formatPattern(const QString &format)
{
    const zavik::PhrasePlaceholders parsed = zavik::phrasePlaceholders(format);
    QList<std::pair<qsizetype, QString>> pieces; // start, pattern; sorted below
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (const zavik::PhrasePlaceholder &placeholder : parsed.placeholders) {
        spans.append({placeholder.start, placeholder.length});
        pieces.append(
            {placeholder.start, placeholder.kind == u'd' ? QStringLiteral("-?\\d+") : QStringLiteral("(?:.|\\n)+")});
    }
    for (const zavik::PhrasePluralChoice &choice : parsed.choices) {
        spans.append({choice.start, choice.length});
        pieces.append({choice.start, QStringLiteral("(?:%1|%2)")
                                         .arg(QRegularExpression::escape(choice.forms.at(0)),
                                              QRegularExpression::escape(choice.forms.at(1)))});
    }
    QList<qsizetype> order(spans.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, {}, [&spans](qsizetype index) { return spans[index].first; });
    QString pattern;
    qsizetype copied = 0;
    for (const qsizetype index : order) {
        pattern += QRegularExpression::escape(format.mid(copied, spans[index].first - copied).replace(u"%%"_s, u"%"_s));
        pattern += pieces[index].second;
        copied = spans[index].first + spans[index].second;
    }
    pattern += QRegularExpression::escape(format.mid(copied).replace(u"%%"_s, u"%"_s));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

const LanguageRenderings &renderingsIn(ZavikLanguage language)
{
    static QHash<int, LanguageRenderings> cache;
    const ZavikLanguage resolved = ZavikLocalizer::resolvedLanguage(language);
    if (const auto found = cache.constFind(int(resolved)); found != cache.constEnd()) return *found;
    LanguageRenderings renderings;
    for (const PhraseRow &row : phraseTableRows()) {
        // The row as written, a label's forms for every count among them.
        const char16_t *cell = row.columns()[std::size_t(zavik::casePosition(resolved) - 1)];
        const QString text = QString::fromUtf16(cell ? cell : row.en);
        const zavik::PhrasePlaceholders parsed = zavik::phrasePlaceholders(text);
        if (parsed.placeholders.isEmpty() && parsed.choices.isEmpty())
            renderings.texts.insert(text);
        else if (std::optional<BareFormat> bare = bareFormat(text))
            renderings.bareFormats.append(std::move(*bare));
        else
            renderings.formats.append(formatPattern(text));
    }
    for (const KeyRow &row : keyTableRows())
        renderings.texts.insert(ZavikLocalizer::text(row.key, resolved));
    return *cache.insert(int(resolved), std::move(renderings));
}

// A path as the views show one: absolute, from the home folder, cut at its start, a file URL, or a relative
// path of one piece ("Downloads/PDF"). A sentence with a "/" in it ("3 / 5 done") is none.
bool isPath(const QString &text)
{
    static const QRegularExpression path(QStringLiteral("^(/|~/|…|file:/)|^[^\\s/]+(/[^\\s/]*)+$"));
    return text.contains(QLatin1Char('/')) && path.match(text).hasMatch();
}

// Shown as written in every language: no letters at all, a path, a file name, a byte count, a clock time
// as the locale writes it, a code of four-character groups (the sync code).
bool isLanguageFree(const QString &text)
{
    static const QRegularExpression fileLike(QStringLiteral("^.+\\.[A-Za-z0-9]{1,5}$"));
    static const QRegularExpression byteCount(QStringLiteral("^[\\d.,\\s]*(bytes|[kKMGTP]?B)$"));
    static const QRegularExpression clockTime(QStringLiteral("^\\d{1,2}:\\d{2}([\\s\\x{202F}\\x{00A0}]?[AP]M)?$"));
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{4}(-[A-Z0-9]{4})+$"));
    const auto hasLetters = [](QStringView part) { return std::ranges::any_of(part, [](QChar c) { return c.isLetter(); }); };
    if (!hasLetters(text)) return true;
    if (isPath(text) || fileLike.match(text).hasMatch() || byteCount.match(text).hasMatch() ||
        clockTime.match(text).hasMatch() || code.match(text).hasMatch())
        return true;
    // A path among signs ("≠ /home/u/Desktop"): nothing beside it has letters.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = text.split(space, Qt::SkipEmptyParts);
    return std::ranges::any_of(words, isPath) &&
           std::ranges::none_of(words, [&](const QString &word) { return !isPath(word) && hasLetters(word); });
}

// A value the user typed, whole and as the comma-separated tokens the editor shows.
QStringList typedValue(const QString &value)
{
    QStringList texts{value};
    for (const QString &token : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        texts.append(token.trimmed());
    return texts;
}

// An exclusion's value as typed, and the file or folder it names.
QStringList typedExclusion(const ExclusionRule &exclusion)
{
    return typedValue(exclusion.value) << QFileInfo(exclusion.value).fileName();
}

// What the user typed into a rule: its name (also as shown, trimmed), its condition, action and exclusion
// values.
QStringList typedTexts(const OrganizationRule &rule)
{
    QStringList texts{rule.name, rule.name.trimmed()};
    texts += typedValue(rule.conditionValue) + typedValue(rule.actionValue);
    for (const RuleCondition &condition : rule.additionalConditions)
        texts += typedValue(condition.value);
    for (const RuleConditionGroup &group : rule.conditionGroups)
        for (const RuleCondition &condition : group.conditions)
            texts += typedValue(condition.value);
    for (const RuleActionStep &step : rule.actionSteps)
        texts += typedValue(step.value);
    for (const ExclusionRule &exclusion : rule.exclusions)
        texts += typedExclusion(exclusion);
    return texts;
}

bool isRendering(const QString &text, const LanguageRenderings &renderings, const QSet<QString> &allowed);

// Whether `text` from `at` on fills `format` from `hole` on (the literal before it first), each text hole
// with a rendering and each integer hole with digits.
bool fillsBareFormat(const QString &text, qsizetype at, const BareFormat &format, qsizetype hole,
                     const LanguageRenderings &renderings, const QSet<QString> &allowed)
{
    static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
    const QString &literal = format.literals.at(hole);
    if (!QStringView(text).sliced(at).startsWith(literal)) return false;
    at += literal.size();
    if (hole == format.holes.size()) return at == text.size();
    const QString &next = format.literals.at(hole + 1);
    const bool isLast = hole + 1 == format.holes.size();
    // Where this hole's text may end: before each place the next literal stands (at the text's end when
    // it is the last), longest first.
    for (qsizetype end = text.size(); end > at; --end) {
        if (isLast ? end != text.size() - next.size() : !QStringView(text).sliced(end).startsWith(next)) continue;
        const QString piece = text.mid(at, end - at);
        const bool fits = format.holes.at(hole) == u'd' ? integer.match(piece).hasMatch()
                                                         : isRendering(piece, renderings, allowed);
        if (fits && fillsBareFormat(text, end, format, hole + 1, renderings, allowed)) return true;
    }
    return false;
}

bool isRendering(const QString &text, const LanguageRenderings &renderings, const QSet<QString> &allowed)
{
    if (text.trimmed().isEmpty() || renderings.texts.contains(text) || allowed.contains(text) || isLanguageFree(text))
        return true;
    // A text of several lines (a list of reasons, one a line) is translated when each of its lines is.
    if (text.contains(u'\n'))
        return std::ranges::all_of(text.split(u'\n'),
                                   [&](const QString &line) { return isRendering(line, renderings, allowed); });
    if (std::ranges::any_of(renderings.formats,
                            [&text](const QRegularExpression &format) { return format.match(text).hasMatch(); }))
        return true;
    return std::ranges::any_of(renderings.bareFormats, [&](const BareFormat &format) {
        return fillsBareFormat(text, 0, format, 0, renderings, allowed);
    });
}

} // namespace

void prepareViewTestEnvironment()
{
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    // The threaded render loop (chosen on a GL display) drives animations with a clock of its own.
    qputenv("QSG_RENDER_LOOP", "basic");
    // Each tick of the clock then moves animations one 16 ms frame, however long the test took between ticks
    // (otherwise the wall time between two animations leaks into the next one).
}

QString ViewLook::suffix() const
{
    QString result = QStringLiteral("%1-%2").arg(dark ? u"dark" : u"light", zavik::rawValue(language));
    if (reduceTransparency)
        result += QStringLiteral("-opaque");
    return result;
}

QList<ViewLook> reviewedLooks(bool alsoOpaque)
{
    QList<ViewLook> looks;
    for (const bool dark : {false, true})
        for (const ZavikLanguage language : {ZavikLanguage::english, ZavikLanguage::german, ZavikLanguage::japanese})
            for (const bool reduce : {false, true})
                if (!reduce || alsoOpaque)
                    looks.append({dark, language, reduce});
    return looks;
}

QList<ViewLook> chineseLooks()
{
    return {{false, ZavikLanguage::simplifiedChinese, false}, {true, ZavikLanguage::simplifiedChinese, false}};
}

ViewHarness::ViewHarness(ViewLook look) : m_look(look)
{
    m_clock.install();
    // A control that just moved takes no press for a moment: timed here by the events' own times alone, which
    // QTest spaces apart as a user's clicks are, however quickly the test sends them.
    LayoutShiftGuard::setElapsedClock([] { return qint64(0); });
    ZavikColorScheme::shared().force(look.dark, look.reduceTransparency);
    m_fixture.store->setAppLanguage(look.language);
    // The status a started program shows; this store is never started.
    m_fixture.store->setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("就绪"), look.language));
    ScriptFonts::apply(look.language);
    StoreSingleton::setInstance(m_fixture.store.get());
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->setNetworkAccessManagerFactory(new CountingNetworkFactory(m_networkRequests));
    m_window = std::make_unique<QQuickWindow>();
    m_window->setColor(look.dark ? QColor(28, 28, 30) : QColor(236, 236, 238));
}

ViewHarness::~ViewHarness()
{
    m_root.reset();
    m_window.reset();
    m_engine.reset();
    m_clock.uninstall();
    ZavikColorScheme::shared().force(std::nullopt, std::nullopt);
}

QQuickItem *ViewHarness::loadModuleFile(const QString &fileName, QSize size, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Zavik/Ui/") + fileName));
    return load(component, size, properties);
}

QQuickItem *ViewHarness::loadTestFile(const QString &fileName, QSize size, const QVariantMap &properties)
{
    const QDir sources(qEnvironmentVariable("ZAVIK_UI_TEST_SOURCES"));
    QQmlComponent component(m_engine.get(), QUrl::fromLocalFile(sources.filePath(fileName)));
    return load(component, size, properties);
}

QQuickItem *ViewHarness::loadInline(const QByteArray &qml, QSize size, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("file:///inline/View.qml")));
    return load(component, size, properties);
}

QQuickItem *ViewHarness::load(QQmlComponent &component, QSize size, const QVariantMap &properties)
{
    if (component.isLoading())
        if (!QTest::qWaitFor([&component] { return !component.isLoading(); }, 5000))
            QTest::qFail("the component never finished loading", __FILE__, __LINE__);
    if (component.isError()) {
        QTest::qFail(qPrintable(component.errorString()), __FILE__, __LINE__);
        return nullptr;
    }
    QObject *created = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        delete created;
        QTest::qFail(qPrintable(QStringLiteral("not a visual item: ") + component.errorString()), __FILE__, __LINE__);
        return nullptr;
    }
    m_root.reset(item);
    m_window->resize(size);
    item->setParentItem(m_window->contentItem());
    item->setSize(QSizeF(size));
    m_window->show();
    settle();
    return item;
}

void ViewHarness::settle()
{
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        QTest::qFail("the window was never exposed", __FILE__, __LINE__);
    // Polish and layouts run before the frame that grabWindow renders.
    QCoreApplication::processEvents();
    settleAnimations();
    m_window->grabWindow();
}

void ViewHarness::advanceAnimations(std::chrono::milliseconds time)
{
    constexpr std::chrono::milliseconds frame(16);
    for (std::chrono::milliseconds passed(0); passed < time; passed += frame) {
        m_clock.advanceBy(std::min(frame, time - passed));
        QCoreApplication::processEvents();
    }
}

void ViewHarness::settleAnimations()
{
    constexpr std::chrono::milliseconds frame(16);
    // Animations started by the last events (a Behavior, a state change) start the clock first.
    QCoreApplication::processEvents();
    int frames = 0;
    // A layout pass can ask for another (a list that grew moves the layout around it, which resizes the list):
    // each is waited for, up to a bound that only a layout that never rests reaches.
    for (int passes = 0; passes < 50; ++passes) {
        for (; m_clock.isRunning() && frames < 250; ++frames) {
            m_clock.advanceBy(frame);
            QCoreApplication::processEvents();
        }
        // A list makes its rows and a layout places its items when the window next polishes them, which the
        // window asks for on a timer of its own: a loaded machine can leave that for after the events above.
        // A layout pass may start transitions of its own (rows gliding to their new places): they run too.
        if (!QQuickTest::qIsPolishScheduled(m_window.get())) return;
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QCoreApplication::processEvents();
    }
}

bool ViewHarness::settleUntil(const std::function<bool()> &done, std::chrono::milliseconds patience)
{
    const QDeadlineTimer deadline(patience);
    for (;;) {
        settleAnimations();
        if (done()) return true;
        if (deadline.hasExpired()) return false;
        // Lets the window's own update timer fire, then moves the clock on by a frame.
        QTest::qWait(5);
        advanceAnimations(std::chrono::milliseconds(16));
    }
}

QList<QQuickItem *> ViewHarness::itemsOnceMade(QQuickItem *root, const char *name, qsizetype atLeast)
{
    QList<QQuickItem *> found;
    settleUntil([&] {
        found = descendants(root, name);
        return found.size() >= atLeast;
    });
    return found;
}

QImage ViewHarness::screenshot(const QString &view, const QString &state)
{
    QCoreApplication::processEvents();
    settleAnimations();
    QImage image = m_window->grabWindow();
    const QString path =
        QDir(screenshotFolder()).filePath(QStringLiteral("%1-%2-%3.png").arg(view, state, m_look.suffix()));
    if (!image.save(path)) QTest::qFail(qPrintable(QStringLiteral("could not write ") + path), __FILE__, __LINE__);
    // A text in another language is as plain a fault on a screenshot as a cut one.
    const QStringList untranslated = untranslatedTexts();
    if (!untranslated.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("%1 shows texts that are not in %2: %3")
                                    .arg(QFileInfo(path).fileName(), zavik::rawValue(m_look.language),
                                         untranslated.join(QStringLiteral(" | ")))),
                     __FILE__, __LINE__);
    return image;
}

QStringList ViewHarness::untranslatedTexts() const
{
    QList<QQuickItem *> items;
    collect(m_window->contentItem(), items);
    // Names shown as written in every language: the program's and its maker's, and each language in the
    // language menu by its own name.
    QSet<QString> allowed{QStringLiteral("Zavik"),    QStringLiteral("Halvenor"), QStringLiteral("English"),
                          QStringLiteral("中文"),     QStringLiteral("日本語"),   QStringLiteral("한국어"),
                          QStringLiteral("Français"), QStringLiteral("Deutsch"),  QStringLiteral("Italiano"),
                          QStringLiteral("Español")};
    const auto allow = [&allowed](const QStringList &texts) { allowed.unite(QSet<QString>(texts.cbegin(), texts.cend())); };
    allow(m_allowedTexts);
    for (const OrganizationRule &rule : m_fixture.store->rules())
        allow(typedTexts(rule));
    for (const ExclusionRule &exclusion : m_fixture.store->exclusions())
        allow(typedExclusion(exclusion));
    for (const MonitoredFolder &folder : m_fixture.store->folders())
        allowed.insert(QFileInfo(folder.url.toLocalFile()).fileName());
    for (const OrganizationPlan &plan : m_fixture.store->plans())
        if (plan.rule) allow(typedTexts(*plan.rule));
    const LanguageRenderings &renderings = renderingsIn(m_look.language);
    QStringList untranslated;
    for (QQuickItem *item : items) {
        bool shown = true;
        for (QQuickItem *up = item; up && shown; up = up->parentItem())
            shown = up->isVisible() && up->opacity() > 0;
        if (!shown || item->width() <= 0 || item->height() <= 0) continue;
        QString text;
        if (item->inherits("QQuickText"))
            text = item->property("text").toString();
        else if (item->inherits("QQuickTextInput") && item->property("text").toString().isEmpty())
            text = item->property("placeholderText").toString();
        if (!isRendering(text, renderings, allowed)) untranslated.append(text);
    }
    untranslated.removeDuplicates();
    return untranslated;
}

QStringList ViewHarness::clippedTexts() const
{
    QList<QQuickItem *> items;
    collect(m_window->contentItem(), items);
    QStringList clipped;
    for (QQuickItem *item : items) {
        if (!item->inherits("QQuickText") || !effectivelyVisible(item))
            continue;
        // Qt::ElideNone is 3, not 0.
        const bool elides = item->property("elide").toInt() != Qt::ElideNone;
        const bool wraps = item->property("wrapMode").toInt() != 0;
        const qreal needed = item->property("implicitWidth").toReal();
        if (!elides && !wraps && needed > item->width() + 0.5)
            clipped.append(describe(item));
        // A text laid out wider than everything around it is cut by the window too.
        const QPointF right = item->mapToScene(QPointF(std::min(needed, item->width()), 0));
        if (!elides && right.x() > m_window->width() + 0.5)
            clipped.append(describe(item));
        // Or by an item around it that clips what it holds (a menu's list, a card): a text that starts
        // inside it and ends beyond it.
        const qreal left = item->mapToScene(QPointF(0, 0)).x();
        for (const QQuickItem *up = item->parentItem(); up && !elides; up = up->parentItem()) {
            if (!up->clip()) continue;
            const qreal clipLeft = up->mapToScene(QPointF(0, 0)).x();
            const qreal clipRight = up->mapToScene(QPointF(up->width(), 0)).x();
            if (left >= clipLeft - 0.5 && left < clipRight && right.x() > clipRight + 0.5)
                clipped.append(describe(item));
        }
    }
    clipped.removeDuplicates();
    return clipped;
}

QStringList ViewHarness::crowdedLayouts(const QQuickWindow &window)
{
    // Less apart than this, two controls read as one.
    constexpr qreal minimumGap = 4;
    QList<QQuickItem *> items;
    collect(window.contentItem(), items);
    QStringList crowded;
    for (QQuickItem *layout : items) {
        if (!layout->inherits("QQuickLayout") || !effectivelyVisible(layout)) continue;
        QList<QQuickItem *> controls;
        for (QQuickItem *child : layout->childItems()) {
            if (!effectivelyVisible(child)) continue;
            // Across only: a wrapped text's height follows its width a pass late, and shows nothing wrong.
            if (child->x() < -0.5 || child->x() + child->width() > layout->width() + 0.5)
                crowded.append(QStringLiteral("beyond its layout: ") + describe(child));
            if (!child->activeFocusOnTab()) continue;
            controls.append(child);
            // A control laid out narrower than its content spills its label over its neighbours.
            if (child->width() < child->implicitWidth() - 0.5)
                crowded.append(QStringLiteral("squeezed: ") + describe(child));
        }
        if (!layout->inherits("QQuickRowLayout")) continue;
        std::ranges::sort(controls, {}, &QQuickItem::x);
        for (qsizetype i = 1; i < controls.size(); ++i)
            if (controls[i]->x() - (controls[i - 1]->x() + controls[i - 1]->width()) < minimumGap)
                crowded.append(QStringLiteral("touching: %1 + %2").arg(describe(controls[i - 1]), describe(controls[i])));
    }
    return crowded;
}

QStringList ViewHarness::stretchedTexts() const
{
    QList<QQuickItem *> items;
    collect(m_window->contentItem(), items);
    QStringList stretched;
    for (QQuickItem *item : items) {
        if (!item->inherits("QQuickText") || !effectivelyVisible(item) || !item->parentItem()) continue;
        const bool inLayout = item->parentItem()->inherits("QQuickLayout");
        const bool topAligned = item->property("verticalAlignment").toInt() == Qt::AlignTop;
        if (inLayout && topAligned && item->height() > item->property("implicitHeight").toReal() + 2)
            stretched.append(describe(item));
    }
    return stretched;
}

QStringList ViewHarness::truncatedTexts() const
{
    QList<QQuickItem *> items;
    collect(m_window->contentItem(), items);
    QStringList truncated;
    for (QQuickItem *item : items) {
        if (item->inherits("QQuickText") && effectivelyVisible(item) && item->property("truncated").toBool())
            truncated.append(describe(item));
    }
    return truncated;
}

namespace {

struct WrappedText {
    QString text;
    QList<int> lineStarts;
};

// Each shown text that wraps, with where its lines start as the text item lays it out at its width.
QList<WrappedText> wrappedTexts(QQuickItem *content)
{
    QList<QQuickItem *> items;
    collect(content, items);
    QList<WrappedText> texts;
    for (QQuickItem *item : items) {
        if (!item->inherits("QQuickText") || !effectivelyVisible(item) || item->property("wrapMode").toInt() == 0)
            continue;
        const QString text = item->property("text").toString();
        QTextLayout layout(text, item->property("font").value<QFont>());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapMode(item->property("wrapMode").toInt()));
        option.setUseDesignMetrics(true); // as Qt Quick lays text out for its own rendering
        layout.setTextOption(option);
        const qreal width =
            item->width() - item->property("leftPadding").toReal() - item->property("rightPadding").toReal();
        QList<int> starts;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            starts.append(line.textStart());
        }
        layout.endLayout();
        texts.append({text, starts});
    }
    return texts;
}

enum class Letters { other, han, hiragana, katakana, latin };

Letters lettersOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x3041 && u <= 0x309F) return Letters::hiragana;
    if ((u >= 0x30A0 && u <= 0x30FF) || (u >= 0x31F0 && u <= 0x31FF) || (u >= 0xFF66 && u <= 0xFF9F))
        return Letters::katakana;
    if (c.script() == QChar::Script_Han) return Letters::han;
    if (c.isLetterOrNumber() && c.script() != QChar::Script_Han) return Letters::latin;
    return Letters::other;
}

// Whether a line that ends with `before` and goes on with `after` cuts a Japanese word: a run of kana goes on
// ("アップロー|ド", "でき|ます"), or a kana ending or particle is left without its word ("開|けます",
// "ファイル|を"). Two kanji may stand in one word or in two ("一度|開けます"): that takes a dictionary, so
// compounds that must stay whole carry word joiners and are not judged here.
bool cutsJapaneseWord(QChar before, QChar after)
{
    const Letters left = lettersOf(before);
    const Letters right = lettersOf(after);
    if (left == Letters::other || right == Letters::other || left == Letters::latin) return false;
    if (right == Letters::hiragana) return true;
    return left == Letters::katakana && right == Letters::katakana;
}

// Wrapped texts whose last line holds one word alone ("… when you sign / in."); in Chinese and Japanese,
// which wrap between characters, one character alone ("…開けま / す").
QStringList lonelyLastLines(const QList<WrappedText> &texts, ZavikLanguage language)
{
    const bool wrapsBetweenCharacters =
        language == ZavikLanguage::japanese || language == ZavikLanguage::simplifiedChinese;
    QStringList lonely;
    for (const auto &[text, starts] : texts) {
        if (starts.size() < 2) continue;
        // One word cut to fit, such as a long code, leaves no word alone.
        if (!wrapsBetweenCharacters && std::ranges::none_of(text, [](QChar c) { return c.isSpace(); })) continue;
        QString last = text.mid(starts.last()).trimmed();
        last.remove(QChar(0x2060));
        // Words held together by a no-break space ("sign\u00a0in.") are more than one word.
        const bool alone = wrapsBetweenCharacters
                               ? last.size() == 1
                               : !last.isEmpty() && std::ranges::none_of(last, [](QChar c) { return c.isSpace(); });
        if (alone) lonely.append(text);
    }
    lonely.removeDuplicates();
    return lonely;
}

// Wrapped Japanese texts with a line that ends inside a word ("でき / ます", "アップロー / ド", "開 / けます"),
// each with where. Word joiners (U+2060) in the phrase table keep such words whole.
QStringList japaneseWordsBroken(const QList<WrappedText> &texts)
{
    QStringList broken;
    for (const auto &[text, starts] : texts)
        for (const int start : starts)
            if (start > 0 && start < text.size() && cutsJapaneseWord(text.at(start - 1), text.at(start)))
                broken.append(text.left(start) + u" / "_s + text.mid(start));
    broken.removeDuplicates();
    return broken;
}

} // namespace

QStringList ViewHarness::wordBreakFaults() const
{
    const QList<WrappedText> texts = wrappedTexts(m_window->contentItem());
    QStringList faults;
    for (const QString &text : lonelyLastLines(texts, m_look.language))
        faults.append(u"lonely: "_s + text);
    for (const QString &text : japaneseWordsBroken(texts))
        faults.append(u"broken: "_s + text);
    return faults;
}

QStringList ViewHarness::unreachableByTab()
{
    QList<QQuickItem *> items;
    collect(m_window->contentItem(), items);
    QList<QQuickItem *> controls;
    for (QQuickItem *item : items) {
        bool shown = item->isEnabled();
        for (QQuickItem *up = item; up && shown; up = up->parentItem())
            shown = up->isVisible() && up->opacity() > 0;
        if (shown && item->activeFocusOnTab())
            controls.append(item);
    }
    QSet<QQuickItem *> reached;
    m_window->requestActivate();
    m_window->contentItem()->forceActiveFocus();
    for (int press = 0; press < 2 * controls.size() + 2; ++press) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        if (QQuickItem *focused = m_window->activeFocusItem())
            reached.insert(focused);
    }
    QStringList missing;
    for (QQuickItem *control : controls) {
        if (!reached.contains(control))
            missing.append(describe(control));
    }
    return missing;
}

QStringList ViewHarness::userFacingFaults()
{
    QStringList faults;
    for (const QString &text : clippedTexts())
        faults.append(QStringLiteral("clipped: ") + text);
    for (const QString &text : truncatedTexts())
        faults.append(QStringLiteral("truncated: ") + text);
    for (const QString &text : stretchedTexts())
        faults.append(QStringLiteral("stretched: ") + text);
    for (const QString &control : unreachableByTab())
        faults.append(QStringLiteral("not reached by Tab: ") + control);
    return faults;
}

void ViewHarness::failOnAnyWarning()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}
