#include "ui/kit/spring.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointF>

#include <cmath>
#include <numbers>

Q_LOGGING_CATEGORY(lcSprings, "cc.vessam.zavik.Springs")

namespace {

constexpr double settleTolerance = 0.001;
constexpr double longestSettle = 10.0; // seconds; every spring in the table settles long before
constexpr double sampleStep = 0.0005;  // seconds
// Qt 6.4 writes past its buffers when a spline has more than ten segments.
constexpr int curveSegments = 10;

const QHash<QString, Spring> &springTable()
{
    static const QHash<QString, Spring> table{
        {QStringLiteral("overlay"), {0.34, 0.88}},        // panels, layers and toasts coming and going
        {QStringLiteral("toastDismiss"), {0.30, 0.90}},   // the toast's dismiss button; expanding sections
        {QStringLiteral("panelClose"), {0.28, 0.90}},     // review panels closing; explanations expanding
        {QStringLiteral("selection"), {0.42, 0.78}},      // the moving highlight of filter controls
        {QStringLiteral("tabs"), {0.30, 0.84}},           // segmented tab controls
        {QStringLiteral("press"), {0.22, 0.86}},          // toolbar and card buttons while pressed
        {QStringLiteral("statusTabPress"), {0.20, 0.88}}, // segmented status filters while pressed
        {QStringLiteral("edit"), {0.28, 0.88}},           // rule editor: adding, removing, moving parts
        {QStringLiteral("chip"), {0.28, 0.86}},           // source-application chips
        {QStringLiteral("toggle"), {0.24, 0.88}},         // negation switches of the editor
        {QStringLiteral("dropTarget"), {0.24, 0.90}},     // rule cards under a drag
        {QStringLiteral("step"), {0.32, 0.88}},           // onboarding steps, scrolling to an item
        {QStringLiteral("stage"), {0.28, 0.82}},          // the execution overlay's running stage
        {QStringLiteral("hover"), {0.22, 0.90}},          // hover highlights of the menu-bar panel
        {QStringLiteral("gearSpin"), {0.55, 0.72}},       // the sidebar's gear turning
        {QStringLiteral("sidebarHover"), {0.36, 0.70}},   // the sidebar handle under the pointer
        {QStringLiteral("sidebarArmed"), {0.40, 0.68}},   // the sidebar handle armed for a drop
        {QStringLiteral("unfold"), {0.42, 0.78}},         // the sidebar opening and collapsing
        {QStringLiteral("contents"), {0.36, 0.82}},       // the sidebar's activity feed
        {QStringLiteral("glide"), {0.50, 0.86}},          // switching between sidebar detail cards
    };
    return table;
}

} // namespace

double Spring::stepResponse(double t) const
{
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = damping;
    if (t <= 0)
        return 0;
    if (zeta < 1) {
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * omega * t) * (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
    }
    if (zeta == 1)
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double fast = -zeta * omega - root, slow = -zeta * omega + root;
    return 1 + (slow * std::exp(fast * t) - fast * std::exp(slow * t)) / (fast - slow);
}

int Spring::durationMilliseconds() const
{
    double lastOutside = 0;
    for (double t = 0; t <= longestSettle; t += sampleStep) {
        if (std::abs(1 - stepResponse(t)) > settleTolerance)
            lastOutside = t;
    }
    return int(std::ceil((lastOutside + sampleStep) * 1000));
}

// Cubic Hermite pieces through samples of the response: each piece's control points follow the slope
// at its ends, which keeps overshoot and settling where the spring has them.
QEasingCurve Spring::easingCurve() const
{
    const double total = durationMilliseconds() / 1000.0;
    const auto position = [&](double progress) { return stepResponse(progress * total); };
    const auto slope = [&](double progress) {
        const double h = 1e-5;
        return (position(progress + h) - position(std::max(0.0, progress - h))) / (progress + h - std::max(0.0, progress - h));
    };
    QEasingCurve curve(QEasingCurve::BezierSpline);
    for (int i = 0; i < curveSegments; ++i) {
        // Shorter pieces early, where a spring moves fastest; the long settling tail needs few.
        const double from = std::pow(double(i) / curveSegments, 2), to = std::pow(double(i + 1) / curveSegments, 2);
        const double width = to - from;
        const double y0 = position(from);
        const double y1 = i + 1 == curveSegments ? 1.0 : position(to); // settled: within 0.1 % of the end
        const QPointF c1(from + width / 3, y0 + slope(from) * width / 3);
        const QPointF c2(to - width / 3, y1 - slope(to) * width / 3);
        curve.addCubicBezierSegment(c1, c2, QPointF(to, y1));
    }
    return curve;
}

std::optional<Spring> namedSpring(const QString &name)
{
    const auto found = springTable().constFind(name);
    if (found == springTable().constEnd())
        return std::nullopt;
    return *found;
}

int ZavikSprings::duration(const QString &name) const
{
    if (const auto spring = namedSpring(name))
        return spring->durationMilliseconds();
    qCWarning(lcSprings, "No spring named %s", qPrintable(name));
    return 0;
}

QEasingCurve ZavikSprings::easing(const QString &name) const
{
    if (const auto spring = namedSpring(name))
        return spring->easingCurve();
    qCWarning(lcSprings, "No spring named %s", qPrintable(name));
    return QEasingCurve(QEasingCurve::Linear);
}
