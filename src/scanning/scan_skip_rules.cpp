#include "scanning/scan_skip_rules.h"

#include <algorithm>
#include <array>

namespace {

template <std::size_t N> bool contains(const std::array<QStringView, N> &table, QStringView text)
{
    return std::find(table.begin(), table.end(), text) != table.end();
}

constexpr std::array<QStringView, 17> skippedDirectoryNames{u"vendor",        u"pods",        u"carthage",
                                                            u"out",           u"deriveddata", u"intermediate",
                                                            u"binaries",      u"saved",       u"deriveddatacache",
                                                            u"site-packages", u"caches",      u"cache",
                                                            u"logs",          u"tmp",         u"temp",
                                                            u"developer",     u"xcode"};

// The Library folders of other applications, and their Linux counterparts: the per-user cache and
// the desktop Trash, for a watched folder that lies above them.
constexpr std::array<QStringView, 7> skippedDirectoryPathFragments{
    u"/library/containers/", u"/library/group containers/", u"/library/application support/",
    u"/library/caches/",     u"/library/developer/",        u"/.cache/",
    u"/.local/share/trash/"};

constexpr std::array<QStringView, 18> packageExtensions{
    u"app", u"appex", u"bundle",    u"framework",   u"kext",          u"plugin",
    u"xpc", u"pkg",   u"mpkg",      u"rtfd",        u"pages",         u"numbers",
    u"key", u"dsym",  u"xcodeproj", u"xcworkspace", u"photoslibrary", u"playground"};

constexpr std::array<QStringView, 35> skippedFileExtensions{
    u"swift", u"js",       u"ts",      u"tsx",  u"jsx",  u"py",   u"rb",    u"go",      u"rs",
    u"java",  u"c",        u"h",       u"m",    u"mm",   u"cpp",  u"hpp",   u"cs",      u"php",
    u"html",  u"css",      u"scss",    u"less", u"json", u"yaml", u"yml",   u"toml",    u"lock",
    u"plist", u"xcconfig", u"strings", u"map",  u"log",  u"tmp",  u"cache", u"response"};

constexpr std::array<QStringView, 4> skippedGeneratedFileExtensions{u"map", u"log", u"tmp", u"cache"};

constexpr std::array<QStringView, 3> projectMarkerSuffixes{u".xcodeproj", u".xcworkspace", u".uproject"};

constexpr std::array<QStringView, 14> projectBuildArtifactDirectoryNames{
    u"node_modules", u"build", u".build",           u"target", u"dist",        u"intermediate", u"binaries",
    u"saved",        u".next", u"deriveddatacache", u".turbo", u"__pycache__", u"venv",         u".venv"};

// A per-volume Trash folder of the freedesktop specification: ".Trash-<uid>".
bool isVolumeTrashName(QStringView lowerName)
{
    if (!lowerName.startsWith(u".trash-") || lowerName.size() == 7) return false;
    return std::all_of(lowerName.begin() + 7, lowerName.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

namespace ScanSkipRules {

bool isSkippedDirectoryName(QStringView lowerName)
{
    return contains(skippedDirectoryNames, lowerName) || isVolumeTrashName(lowerName);
}

bool hasSkippedPathFragment(QStringView lowerPath)
{
    return std::any_of(skippedDirectoryPathFragments.begin(), skippedDirectoryPathFragments.end(),
                       [&](QStringView fragment) { return lowerPath.contains(fragment); });
}

bool isPackageDirectoryName(QStringView lowerName)
{
    const qsizetype dot = lowerName.lastIndexOf(u'.');
    return dot > 0 && contains(packageExtensions, lowerName.mid(dot + 1));
}

bool isSkippedFileExtension(QStringView lowerExtension)
{
    return contains(skippedFileExtensions, lowerExtension);
}

bool isSkippedGeneratedFileExtension(QStringView lowerExtension)
{
    return contains(skippedGeneratedFileExtensions, lowerExtension);
}

bool hasProjectMarkerSuffix(QStringView name)
{
    return std::any_of(projectMarkerSuffixes.begin(), projectMarkerSuffixes.end(),
                       [&](QStringView suffix) { return name.endsWith(suffix); });
}

bool isProjectBuildArtifactDirectoryName(QStringView lowerName)
{
    return contains(projectBuildArtifactDirectoryNames, lowerName);
}

} // namespace ScanSkipRules
