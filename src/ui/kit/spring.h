#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A damped spring given as response (seconds per undamped oscillation) and damping fraction, turned
// into what a Qt animation takes: a duration and an easing curve that follows the spring's step
// response. Blend durations have no counterpart: a running Qt animation retargets from where it is.
struct Spring {
    double response = 0.5;
    double damping = 1.0;

    // Position of a unit step at time t (seconds): 0 at the start, settling at 1.
    double stepResponse(double t) const;
    // Time after which the step response stays within 0.1 % of its target, in milliseconds.
    int durationMilliseconds() const;
    // The step response over the duration, as a cubic spline from (0, 0) to (1, 1).
    QEasingCurve easingCurve() const;

    bool operator==(const Spring &) const = default;
};

// The springs the views animate with, by name; nullopt for a name that is not in the table.
std::optional<Spring> namedSpring(const QString &name);

// The named springs for QML: `duration: Springs.duration("overlay")`, `easing: Springs.easing("overlay")`.
// An unknown name warns (so a view test that uses one fails) and answers an instant linear change.
class ZavikSprings : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Springs)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE int duration(const QString &name) const;
    Q_INVOKABLE QEasingCurve easing(const QString &name) const;
};
