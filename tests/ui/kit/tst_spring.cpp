/*
 * Checks how a spring given by response and damping becomes a duration in milliseconds and an
 * easing curve, and how springs are looked up by name. The table holds the expected duration and
 * whether the curve passes its goal; the test measures both against the spring's own step
 * response.
 */
#include "ui/kit/spring.h"

#include <QtTest>

// Springs become a duration and an easing curve for Qt's animations.
class TestSpring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void springs_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::addColumn<int>("duration");
        QTest::addColumn<bool>("overshoots");

        QTest::newRow("overlay") << 0.34 << 0.88 << 471 << true;
        QTest::newRow("toast dismiss") << 0.30 << 0.90 << 401 << true;
        QTest::newRow("selection") << 0.42 << 0.78 << 555 << true;
        // At critical damping the distance left is (1 + x)e^-x with x = 2πt / response. It falls
        // to 0.001 near x = 9.234, and 9.234 × 0.5 / 2π seconds is about 735 ms.
        QTest::newRow("critically damped") << 0.5 << 1.0 << 735 << false;
        QTest::newRow("overdamped") << 0.5 << 1.5 << 1472 << false;
    }

    void springs()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        QFETCH(int, duration);
        QFETCH(bool, overshoots);

        const Spring spring{response, damping};
        QVERIFY2(qAbs(spring.durationMilliseconds() - duration) <= 2,
                 qPrintable(QString::number(spring.durationMilliseconds())));
        // Settled: from the duration on, the response never leaves the 0.1 % band.
        for (double t = duration / 1000.0; t < duration / 1000.0 + 2; t += 0.001)
            QVERIFY(qAbs(1 - spring.stepResponse(t)) <= 0.001);

        const QEasingCurve curve = spring.easingCurve();
        QCOMPARE(curve.valueForProgress(0), 0.0);
        // The spring may still be 0.1 % off its goal at this point, but the curve has to end on 1
        // or an animation would stop beside its end value.
        QCOMPARE(curve.valueForProgress(1), 1.0);
        double highest = 0;
        for (int i = 0; i <= 1000; ++i) {
            const double progress = i / 1000.0;
            highest = std::max(highest, curve.valueForProgress(progress));
            // The curve follows the spring itself, not just its ends.
            QVERIFY2(qAbs(curve.valueForProgress(progress) - spring.stepResponse(progress * duration / 1000.0)) < 0.01,
                     qPrintable(QString::number(progress, 'f', 3)));
        }
        // The smallest overshoot in the table, at damping 0.90, peaks near 1.0015, so 1.0005 tells
        // it from rounding noise.
        QCOMPARE(highest > 1.0005, overshoots);
    }

    void namedSprings()
    {
        QCOMPARE(namedSpring(QStringLiteral("overlay")), (Spring{0.34, 0.88}));
        QCOMPARE(namedSpring(QStringLiteral("toastDismiss")), (Spring{0.30, 0.90}));
        QVERIFY(!namedSpring(QStringLiteral("bouncy")));
        ZavikSprings springs;
        // Must come before the call that warns; the test also fails if the warning never arrives.
        QTest::ignoreMessage(QtWarningMsg, "No spring named bouncy");
        QCOMPARE(springs.duration(QStringLiteral("bouncy")), 0);
    }
};

QTEST_GUILESS_MAIN(TestSpring)
#include "tst_spring.moc"
