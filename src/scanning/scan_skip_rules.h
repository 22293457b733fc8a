#pragma once

#include <QStringView>

// The fixed vocabularies of the walk. Every test takes the text already lower-cased unless it says
// otherwise.
namespace ScanSkipRules {

// A directory met during the walk whose own name is one of these is not entered.
bool isSkippedDirectoryName(QStringView lowerName);
// A directory whose full path contains one of these is not entered (only folders below the named one).
bool hasSkippedPathFragment(QStringView lowerPath);
// Folders that the platform treats as one item (application and document bundles copied from
// elsewhere): neither entered nor recorded.
bool isPackageDirectoryName(QStringView lowerName);

// Files outside a software project with one of these extensions are left out.
bool isSkippedFileExtension(QStringView lowerExtension);
// Files inside a software project with one of these extensions are left out.
bool isSkippedGeneratedFileExtension(QStringView lowerExtension);

// Item names ending like this also make a project root; exact letter case.
bool hasProjectMarkerSuffix(QStringView name);
// Directory names below a project root that hold build output.
bool isProjectBuildArtifactDirectoryName(QStringView lowerName);

} // namespace ScanSkipRules
