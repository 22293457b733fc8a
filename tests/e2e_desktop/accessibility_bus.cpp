/*
 * Reads the object tree that programs publish on the accessibility bus and turns it into flat
 * lists a test can search. connect() gets the bus address from the session bus, application()
 * finds a program among the registry's children, and snapshot() reads everything showing below a
 * node. The small helpers unpack D-Bus replies and turn a missing, late or failed answer into an
 * empty value, so the callers need no error path of their own.
 */
#include "e2e_desktop/accessibility_bus.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
// The registry and the programs use this same path for their root object and differ only in the
// bus name, so snapshot() can recognise both kinds of root by it.
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// The states a test reads, as the accessibility bus numbers them.
constexpr int enabledState = 8;
constexpr int showingState = 25;
constexpr int visibleState = 30;

// Answers slower than this mean the program is stuck: the caller looks again later.
constexpr int callTimeoutMs = 5000;

// The shifted one is 64 bits wide because state numbers can pass 31, where shifting a plain int
// would be undefined.
bool hasState(quint64 states, int state)
{
    return states & (quint64(1) << state);
}

QDBusMessage message(const AccessibleNode &node, const QString &interface, const QString &method,
                     const QVariantList &arguments = {})
{
    QDBusMessage made = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    made.setArguments(arguments);
    return made;
}

// An error reply, which includes a timeout, and a reply without arguments both give an invalid
// QVariant. The converters below turn that into an empty value.
QVariant firstArgument(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst();
}

// Blocks until the reply or the timeout that was set when the call was sent, so it cannot hang on
// a stuck program.
QVariant answer(QDBusPendingCall &call)
{
    call.waitForFinished();
    return firstArgument(call.reply());
}

// Expects an array of pairs of bus name and object path. The reads must follow that layout step by
// step, as the argument is a stream; any other value gives no nodes.
QList<AccessibleNode> nodesFrom(const QVariant &value)
{
    QList<AccessibleNode> nodes;
    if (!value.canConvert<QDBusArgument>()) return nodes;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        AccessibleNode node;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> node.service >> path;
        argument.endStructure();
        node.path = path.path();
        nodes.append(node);
    }
    argument.endArray();
    return nodes;
}

// The state set arrives as two 32-bit words, low word first. The words 0x42000100 and 0 mean bits
// 8, 25 and 30: enabled, showing and visible. A short or missing answer gives 0, meaning no state
// at all.
quint64 statesFrom(const QVariant &value)
{
    QList<uint> words;
    if (value.canConvert<QDBusArgument>()) value.value<QDBusArgument>() >> words;
    if (words.size() < 2) return 0;
    return quint64(words.at(0)) | (quint64(words.at(1)) << 32);
}

// A property read through Get comes wrapped in a D-Bus variant, which has to be opened before the
// text can be taken. An invalid value ends as an empty string.
QString textFrom(const QVariant &value)
{
    return value.value<QDBusVariant>().variant().toString();
}

} // namespace

bool AccessibleEntry::isEnabled() const
{
    return hasState(states, enabledState);
}

QList<AccessibleEntry> AccessibleSnapshot::named(const QString &name, const QString &role) const
{
    QList<AccessibleEntry> found;
    for (const AccessibleEntry &entry : entries)
        if (entry.name == name && (role.isEmpty() || entry.role == role)) found.append(entry);
    return found;
}

QList<AccessibleEntry> AccessibleSnapshot::withRole(const QString &role) const
{
    QList<AccessibleEntry> found;
    for (const AccessibleEntry &entry : entries)
        if (entry.role == role) found.append(entry);
    return found;
}

// Prints one line per entry, indented two spaces per ancestor: an entry whose parent is a child of
// the root has depth 2 and gets four spaces.
QString AccessibleSnapshot::dump() const
{
    QString lines;
    for (const AccessibleEntry &entry : entries) {
        int depth = 0;
        // Ends at the root's -1, and relies on parent being an index into this same list.
        for (int up = entry.parent; up >= 0; up = entries.at(up).parent)
            ++depth;
        lines += QString(depth * 2, u' ') + entry.role + QStringLiteral(" \"") + entry.name + QStringLiteral("\"\n");
    }
    return lines;
}

// The accessibility bus is separate from the session bus, which is only asked for its address. The
// connection is kept by Qt under the given name.
std::optional<AccessibilityBus> AccessibilityBus::connect()
{
    QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                            QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
    if (!address.isValid() || address.value().isEmpty()) return std::nullopt;
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("e2e-accessibility"));
    if (!bus.isConnected()) return std::nullopt;
    return AccessibilityBus(bus);
}

// Programs are the direct children of the registry's root, which is entry 0. The snapshot goes on
// down into the programs, so the parent test keeps a window or control of the same name from
// matching.
std::optional<AccessibleNode> AccessibilityBus::application(const QString &name) const
{
    const AccessibleSnapshot registry = snapshot({registryService, rootPath});
    for (const AccessibleEntry &entry : registry.entries)
        if (entry.parent == 0 && entry.name == name) return entry.node;
    return std::nullopt;
}

// Works level by level: send all questions, collect the answers, drop what does not show, and
// gather the children for the next round. Afterwards the list is rearranged from reading order
// into tree order.
AccessibleSnapshot AccessibilityBus::snapshot(const AccessibleNode &root) const
{
    AccessibleSnapshot snapshot;
    struct Pending {
        AccessibleNode node;
        // Index in snapshot.entries, which is in reading order until the end of this method.
        int parent;
    };
    QList<Pending> level{{root, -1}};
    while (!level.isEmpty()) {
        struct Asked {
            QDBusPendingCall name, description, role, states, children;
        };
        QList<Asked> asked;
        asked.reserve(level.size());
        for (const Pending &pending : level) {
            const AccessibleNode &node = pending.node;
            // Five calls per node are sent before any is waited for, so a level of 10 nodes has 50
            // calls under way at once.
            asked.append({
                m_bus.asyncCall(message(node, propertiesInterface, QStringLiteral("Get"),
                                        {accessibleInterface, QStringLiteral("Name")}),
                                callTimeoutMs),
                m_bus.asyncCall(message(node, propertiesInterface, QStringLiteral("Get"),
                                        {accessibleInterface, QStringLiteral("Description")}),
                                callTimeoutMs),
                m_bus.asyncCall(message(node, accessibleInterface, QStringLiteral("GetRoleName")), callTimeoutMs),
                m_bus.asyncCall(message(node, accessibleInterface, QStringLiteral("GetState")), callTimeoutMs),
                m_bus.asyncCall(message(node, accessibleInterface, QStringLiteral("GetChildren")), callTimeoutMs),
            });
        }
        QList<Pending> next;
        // Questions were appended in the order of the level, so the same index gives a node and
        // its answers.
        for (qsizetype i = 0; i < level.size(); ++i) {
            Asked &answers = asked[i];
            // The values are matched to the members by position, so this list has to follow the
            // order in AccessibleEntry.
            AccessibleEntry entry{level.at(i).node,
                                  textFrom(answer(answers.name)),
                                  textFrom(answer(answers.description)),
                                  answer(answers.role).toString(),
                                  statesFrom(answer(answers.states)),
                                  level.at(i).parent};
            const QList<AccessibleNode> children = nodesFrom(answer(answers.children));
            // The registry and the program's own root say nothing of being shown; below them only what shows counts.
            const bool isRoot = entry.parent < 0 || entry.node.path == rootPath;
            // Skipping here also drops everything below the entry, as its children never reach the
            // next level. An object that did not answer has no states and goes the same way.
            if (!isRoot && !(hasState(entry.states, showingState) && hasState(entry.states, visibleState))) continue;
            snapshot.entries.append(entry);
            // Taken after the append, so that it is the entry's own position, which its children
            // record as their parent.
            const int index = int(snapshot.entries.size() - 1);
            for (const AccessibleNode &child : children)
                next.append({child, index});
        }
        level = std::move(next);
    }
    // Breadth first as read; tree order (each entry followed by what lies below it) reads like the screen.
    QList<AccessibleEntry> ordered;
    QList<int> newIndex(snapshot.entries.size(), -1);
    // Places an entry and then its children. With the root 0, A 1, B 2 and a child of A at 3, the
    // new order is root, A, child, B, and newIndex becomes 0, 1, 3, 2. The parent is placed first,
    // so its new index is known when a child needs it.
    const std::function<void(int)> visit = [&](int index) {
        AccessibleEntry entry = snapshot.entries.at(index);
        if (entry.parent >= 0) entry.parent = newIndex.at(entry.parent);
        newIndex[index] = int(ordered.size());
        ordered.append(entry);
        // Children are read after their parent, so the search can start behind it. It compares old
        // indexes, which is why only the copy's parent was changed.
        for (int i = index + 1; i < snapshot.entries.size(); ++i)
            if (snapshot.entries.at(i).parent == index) visit(i);
    };
    if (!snapshot.entries.isEmpty()) visit(0);
    snapshot.entries = std::move(ordered);
    return snapshot;
}

// Gives an empty rectangle when the object does not answer, which callers can test with isEmpty().
QRect AccessibilityBus::extents(const AccessibleNode &node) const
{
    const QVariant value = firstArgument(
        m_bus.call(message(node, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {uint(0)}),
                   QDBus::Block, callTimeoutMs));
    if (!value.canConvert<QDBusArgument>()) return {};
    int x = 0, y = 0, width = 0, height = 0;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return {x, y, width, height};
}
