/*
 * Translates symbol names into the paths of bundled SVG icons, with one constant array of rows as
 * the only source. One function lists the names in that array; the other looks a name up in a hash
 * built from the same rows on the first lookup and kept for the rest of the process. A new row
 * therefore reaches both functions without further changes. SymbolImage uses the lookup twice: to
 * warn when a name is set, and to find the SVG when it draws.
 */
#include "ui/kit/symbol_table.h"

#include <QHash>

namespace {

// One line of the table, held as pointers to UTF-16 literals so that the whole array can be
// constexpr; QString objects are made from them only when a function below runs. Several symbols
// may point to the same file, as "bolt" and "bolt.horizontal" do, so a file cannot be mapped back
// to one symbol.
struct SymbolRow {
    // Must end in a zero character, as a u"" literal does: the conversion below passes no length
    // and reads up to that zero.
    const char16_t *symbol;
    const char16_t *file; // under icons/, without ".svg"
};

// Every symbol the views name, drawn with the closest icon of the bundled set; "…fill" symbols take the
// filled icon where the set has one.
constexpr SymbolRow rows[] = {
    {u"MenuBarIconOpen", u"outline/folder-check"}, // the status item's open-state mark
    {u"app", u"outline/apps"},
    {u"app.dashed", u"outline/square-dashed"},
    {u"archivebox", u"outline/archive"},
    {u"arrow.clockwise", u"outline/reload"},
    {u"arrow.down", u"outline/arrow-down"},
    {u"arrow.down.circle", u"outline/circle-arrow-down"},
    {u"arrow.down.circle.fill", u"filled/circle-arrow-down"},
    {u"arrow.forward.circle", u"outline/circle-arrow-right"},
    {u"arrow.left", u"outline/arrow-left"},
    {u"arrow.left.arrow.right", u"outline/arrows-left-right"},
    {u"arrow.triangle.2.circlepath", u"outline/refresh"},
    {u"arrow.triangle.2.circlepath.circle.fill", u"outline/rotate-clockwise"},
    {u"arrow.triangle.branch", u"outline/git-branch"},
    {u"arrow.turn.down.right", u"outline/corner-down-right"},
    {u"arrow.up", u"outline/arrow-up"},
    {u"arrow.up.arrow.down.circle", u"outline/arrows-up-down"},
    {u"arrow.up.left.and.arrow.down.right", u"outline/arrows-diagonal"},
    {u"arrow.uturn.backward", u"outline/arrow-back-up"},
    {u"arrow.uturn.backward.circle", u"outline/arrow-back-up"},
    {u"arrow.uturn.forward", u"outline/arrow-forward-up"},
    {u"bell.slash", u"outline/bell-off"},
    {u"bolt", u"outline/bolt"},
    {u"bolt.badge.automatic", u"outline/bolt"},
    {u"bolt.horizontal", u"outline/bolt"},
    {u"calendar.badge.clock", u"outline/calendar-time"},
    {u"camera.metering.center.weighted", u"outline/focus-centered"},
    {u"camera.viewfinder", u"outline/scan"},
    {u"character.cursor.ibeam", u"outline/cursor-text"},
    {u"chart.bar", u"outline/chart-bar"},
    {u"checklist.checked", u"outline/checklist"},
    {u"checkmark", u"outline/check"},
    {u"checkmark.circle", u"outline/circle-check"},
    {u"checkmark.circle.fill", u"filled/circle-check"},
    {u"checkmark.seal", u"outline/rosette-discount-check"},
    {u"checkmark.shield.fill", u"filled/shield-check"},
    {u"checkmark.square.fill", u"filled/square-check"},
    {u"chevron.down", u"outline/chevron-down"},
    {u"chevron.right", u"outline/chevron-right"},
    {u"chevron.up.chevron.down", u"outline/selector"},
    {u"circle", u"outline/circle"},
    {u"circle.grid.2x3.fill", u"outline/grip-vertical"},
    {u"clock", u"outline/clock"},
    {u"clock.arrow.circlepath", u"outline/history"},
    {u"curlybraces", u"outline/braces"},
    {u"doc", u"outline/file"},
    {u"doc.on.doc", u"outline/copy"},
    {u"doc.richtext", u"outline/file-text"},
    {u"doc.text", u"outline/file-text"},
    {u"doc.zipper", u"outline/file-zip"},
    {u"dot.radiowaves.left.and.right", u"outline/antenna-bars-5"},
    {u"ellipsis", u"outline/dots"},
    {u"exclamationmark", u"outline/exclamation-mark"},
    {u"exclamationmark.circle.fill", u"filled/exclamation-circle"},
    {u"exclamationmark.octagon", u"outline/alert-octagon"},
    {u"exclamationmark.octagon.fill", u"filled/alert-octagon"},
    {u"exclamationmark.triangle", u"outline/alert-triangle"},
    {u"exclamationmark.triangle.fill", u"filled/alert-triangle"},
    {u"externaldrive", u"outline/database"},
    {u"externaldrive.badge.checkmark", u"outline/database-check"},
    {u"externaldrive.badge.questionmark", u"outline/database-question"},
    {u"externaldrive.badge.timemachine", u"outline/database-export"},
    {u"externaldrive.badge.xmark", u"outline/database-x"},
    {u"eye", u"outline/eye"},
    {u"film", u"outline/movie"},
    {u"folder", u"outline/folder"},
    {u"folder.badge.checkmark", u"outline/folder-check"},
    {u"folder.badge.gearshape", u"outline/folder-cog"},
    {u"folder.badge.minus", u"outline/folder-minus"},
    {u"folder.badge.plus", u"outline/folder-plus"},
    {u"folder.badge.questionmark", u"outline/folder-question"},
    {u"folder.fill", u"filled/folder"},
    {u"gearshape", u"outline/settings"},
    {u"globe", u"outline/world"},
    {u"hand.draw.fill", u"filled/pointer"},
    {u"heart.text.square", u"outline/heart-rate-monitor"},
    {u"icloud", u"outline/cloud"},
    {u"info.circle", u"outline/info-circle"},
    {u"internaldrive", u"outline/server"},
    {u"line.3.horizontal", u"outline/menu-2"},
    {u"line.3.horizontal.decrease.circle", u"outline/filter"},
    {u"list.bullet.rectangle", u"outline/list-details"},
    {u"lock", u"outline/lock"},
    {u"lock.shield", u"outline/shield-lock"},
    {u"lock.trianglebadge.exclamationmark", u"outline/lock-exclamation"},
    {u"magnifyingglass", u"outline/search"},
    {u"menubar.rectangle", u"outline/app-window"},
    {u"minus", u"outline/minus"},
    {u"minus.circle", u"outline/circle-minus"},
    {u"minus.circle.fill", u"filled/circle-minus"},
    {u"number", u"outline/number"},
    {u"pause.circle", u"outline/player-pause"},
    {u"pause.fill", u"filled/player-pause"},
    {u"pencil.and.outline", u"outline/pencil"},
    {u"photo", u"outline/photo"},
    {u"pin", u"outline/pin"},
    {u"pin.fill", u"filled/pin"},
    {u"play.fill", u"filled/player-play"},
    {u"play.rectangle.on.rectangle", u"outline/player-track-next"},
    {u"plus", u"outline/plus"},
    {u"power", u"outline/power"},
    {u"questionmark.circle", u"outline/help-circle"},
    {u"rectangle.inset.filled", u"outline/square"},
    {u"rectangle.lefthalf.inset.filled", u"outline/layout-sidebar"},
    {u"scope", u"outline/focus-2"},
    {u"shield", u"outline/shield"},
    {u"shield.checkered", u"outline/shield-checkered"},
    {u"shield.lefthalf.filled", u"outline/shield-half"},
    {u"sidebar.left", u"outline/layout-sidebar"},
    {u"slider.horizontal.3", u"outline/adjustments-horizontal"},
    {u"sparkles", u"outline/sparkles"},
    {u"square", u"outline/square"},
    {u"square.and.arrow.down", u"outline/download"},
    {u"square.and.arrow.up", u"outline/upload"},
    {u"square.stack.3d.up", u"outline/stack-2"},
    {u"square.stack.3d.up.slash", u"outline/stack-x"},
    {u"stop.circle", u"outline/player-stop"},
    {u"tag", u"outline/tag"},
    {u"tag.fill", u"filled/tag"},
    {u"target", u"outline/target"},
    {u"terminal", u"outline/terminal-2"},
    {u"text.badge.exclamationmark", u"outline/file-alert"},
    {u"text.badge.xmark", u"outline/file-x"},
    {u"textformat", u"outline/typography"},
    {u"textformat.abc", u"outline/abc"},
    {u"timer", u"outline/clock-hour-4"},
    {u"trash", u"outline/trash"},
    {u"trash.slash", u"outline/trash-off"},
    {u"tray", u"outline/inbox"},
    {u"tray.and.arrow.down", u"outline/inbox"},
    {u"tray.full", u"outline/inbox"},
    {u"video", u"outline/movie"},
    {u"wand.and.stars", u"outline/wand"},
    {u"waveform", u"outline/wave-sine"},
    {u"xmark", u"outline/x"},
    {u"xmark.bin", u"outline/trash-x"},
    {u"xmark.circle", u"outline/circle-x"},
};

} // namespace

// Walks the rows on every call and returns a fresh list in table order, so a caller may change its
// copy freely. A symbol entered in two rows would appear twice here, although the lookup knows it
// once.
QList<QString> symbolNames()
{
    QList<QString> names;
    for (const SymbolRow &row : rows)
        names.append(QString::fromUtf16(row.symbol));
    return names;
}

// Matches the whole name, case included: "bolt" is found, "Bolt" is not. The answer says only that
// a row exists, not that the icon is in the resources; SymbolImage::draw finds that out when it
// asks the renderer whether the SVG is valid.
std::optional<QString> symbolResource(const QString &symbol)
{
    // Built by the first call and constant afterwards. C++ lets one thread run the initializer
    // while others wait, which matters because symbols can be looked up from the render threads of
    // several windows as well as when a name is set.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> byName;
        // Each file is expanded to its full resource path here, so later lookups do no string
        // building: "folder.fill" with "filled/folder" becomes
        // ":/qt/qml/Zavik/Ui/icons/filled/folder.svg". The icons must be bundled under exactly
        // that prefix. If a symbol stood in two rows, insert would replace the earlier path and
        // the last row would win.
        for (const SymbolRow &row : rows)
            byName.insert(QString::fromUtf16(row.symbol),
                          QStringLiteral(":/qt/qml/Zavik/Ui/icons/%1.svg").arg(QString::fromUtf16(row.file)));
        return byName;
    }();
    const auto found = table.constFind(symbol);
    // An unknown name is an ordinary result, not an error: setName turns it into a warning and
    // draw into a null image, which paint skips.
    if (found == table.constEnd())
        return std::nullopt;
    // The copy shares its characters with the table's string until someone changes it, so
    // returning by value stays cheap.
    return *found;
}
