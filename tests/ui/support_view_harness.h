#pragma once

#include "model/zavik_language.h"
#include "store/support_store_fixture.h"

#include <QAnimationDriver>
#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QQuickItem;
class QQmlComponent;

// How a view is shown in one test case.
struct ViewLook {
    bool dark = false;
    ZavikLanguage language = ZavikLanguage::english;
    bool reduceTransparency = false;

    // "light-en", "dark-de-opaque": the tail of a screenshot's name.
    QString suffix() const;
};

Q_DECLARE_METATYPE(ViewLook)

// The looks a view is checked in: light and dark, in English, German and Japanese; with `alsoOpaque`
// each also with reduced transparency.
QList<ViewLook> reviewedLooks(bool alsoOpaque = false);
// Simplified Chinese, light and dark: the screens whose bold titles and names need a CJK face with bold.
QList<ViewLook> chineseLooks();

// The clock of every QML animation, transition and Timer while a harness lives: it moves only when the
// test advances it, so a screenshot shows a settled view and a test can stop half-way through a transition.
class ManualAnimationClock : public QAnimationDriver {
public:
    // Time since the animation system last started the clock, as the system expects.
    qint64 elapsed() const override { return m_now - m_startedAt; }
    void start() override
    {
        m_startedAt = m_now;
        QAnimationDriver::start();
    }
    void advanceBy(std::chrono::milliseconds step)
    {
        m_now += step.count();
        advance();
    }

private:
    qint64 m_now = 0;
    qint64 m_startedAt = 0;
};

// One view under test: a real store on a temporary fixture, the Zavik.Ui module, a window of a given
// size. Any QML warning fails the running test (see `failOnAnyWarning`).
class ViewHarness {
public:
    explicit ViewHarness(ViewLook look = {});
    ~ViewHarness();

    ZavikStore &store() { return *m_fixture.store; }
    // The store's clock and timers, moved only by the test.
    ManualTime &storeTime() { return m_fixture.time; }
    QQmlEngine &engine() { return *m_engine; }
    QQuickWindow &window() { return *m_window; }
    const ViewLook &look() const { return m_look; }

    // A file of the module ("ModalHeader.qml"), a test file under tests/ui ("kit/Gallery.qml") or inline
    // QML, laid into the window at `size` with the given initial properties; waits until it is drawn.
    QQuickItem *loadModuleFile(const QString &fileName, QSize size, const QVariantMap &properties = {});
    QQuickItem *loadTestFile(const QString &fileName, QSize size, const QVariantMap &properties = {});
    QQuickItem *loadInline(const QByteArray &qml, QSize size, const QVariantMap &properties = {});

    // Moves the animation clock on by `time`, a frame at a time.
    void advanceAnimations(std::chrono::milliseconds time);
    // Runs every running animation to its end (a few seconds at most, so an endless one stops there).
    void settleAnimations();
    // Settles until `done` holds, a frame at a time, for `patience` of real time at most: a loaded machine can
    // leave the layout pass that starts a glide for after the settled frames, and only the test moves the
    // animation clock. Whether `done` held in the end.
    bool settleUntil(const std::function<bool()> &done,
                     std::chrono::milliseconds patience = std::chrono::milliseconds(5000));
    // The items of that object name below `root` once at least `atLeast` of them are made, settled as
    // `settleUntil` does: a list makes its rows on a later layout pass, which a loaded machine can leave for
    // after an action's events. Fewer when they never came.
    QList<QQuickItem *> itemsOnceMade(QQuickItem *root, const char *name, qsizetype atLeast = 1);

    // The window drawn once its animations settled, saved as <screenshots>/<view>-<state>-<look>.png; returns the
    // image. A screenshot that shows a text `untranslatedTexts` finds fails the test.
    QImage screenshot(const QString &view, const QString &state);

    // Texts that are neither elided nor wrapped yet wider than their box, by their text.
    QStringList clippedTexts() const;
    // Texts shown elided or cut to fewer lines, by their text: fine for a file name, wrong for a label.
    QStringList truncatedTexts() const;
    // Wrapped texts that break badly, each named with its kind: a last line that holds one word alone ("lonely:
    // … when you sign / in."; in Chinese and Japanese one character alone, "…開けま / す"), and a Japanese line
    // that ends inside a word ("broken: でき / ます", "アップロー / ド": a run of kana goes on, or a kana ending
    // or particle leaves its word). Word joiners (U+2060) and no-break spaces in the phrase table keep them
    // whole.
    QStringList wordBreakFaults() const;
    // Texts a layout made taller than their lines, leaving a gap under them, by their text.
    QStringList stretchedTexts() const;
    // Enabled, visible controls that take Tab focus but that pressing Tab never reaches.
    QStringList unreachableByTab();
    // What a layout could not fit: items it placed beyond its sides ("beyond its layout: …", a row wider
    // than the page it fills), controls laid out narrower than their content ("squeezed: …") and controls of one
    // row that touch or overlap ("touching: … + …").
    QStringList crowdedLayouts() const { return crowdedLayouts(*m_window); }
    // The same in another window of the view, a dialog it opened.
    static QStringList crowdedLayouts(const QQuickWindow &window);
    // The four above, each named with its kind ("clipped: …"); empty when a user sees nothing wrong.
    QStringList userFacingFaults();
    // Shown texts (and empty fields' placeholders) that are no rendering of a phrase-table or key-table row in
    // the session's language: a text in another language, or one the code built without the table. Paths,
    // file names, numbers, times, codes, the program's and the languages' own names, what the user typed into
    // the store's rules, exclusions and watched folders, and what `allowTexts` named pass.
    QStringList untranslatedTexts() const;
    // What the user typed or a fixture named, shown as written in every language.
    void allowTexts(const QStringList &texts) { m_allowedTexts += texts; }
    // Requests the QML engine made over the network since the harness was built.
    int networkRequests() const { return *m_networkRequests; }

    // Fails the running test on any warning or QML error from now on (call it in init()).
    static void failOnAnyWarning();

private:
    QQuickItem *load(QQmlComponent &component, QSize size, const QVariantMap &properties);
    void settle();

    ViewLook m_look;
    ManualAnimationClock m_clock;
    StoreFixture m_fixture;
    std::shared_ptr<std::atomic_int> m_networkRequests = std::make_shared<std::atomic_int>(0);
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    QStringList m_allowedTexts;
};

// A view test's main: a private runtime folder (Qt warns without one) and a GUI application.
#define ZAVIK_VIEW_TEST_MAIN(TestClass)                                                                             \
    int main(int argc, char **argv)                                                                                 \
    {                                                                                                               \
        prepareViewTestEnvironment();                                                                               \
        QGuiApplication app(argc, argv);                                                                            \
        TestClass test;                                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                  \
        return QTest::qExec(&test, argc, argv);                                                                     \
    }

void prepareViewTestEnvironment();
