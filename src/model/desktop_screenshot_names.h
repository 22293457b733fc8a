#pragma once

// The words the Linux desktops name a screenshot with, in each language Zavik speaks: GNOME's "Screenshot
// from …" ("Bildschirmfoto vom …", "スクリーンショット …"), KDE Spectacle's and Xfce's "Screenshot_…", and
// their translations. A file whose name holds one of them, case aside, is a desktop screenshot: the starter
// screenshot rule and the source-application recognition both read this one list.

#include "model/zavik_language.h"

#include <QStringList>

// The words of `language` (`system` resolved), the ones of its desktops' translations first.
const QStringList &desktopScreenshotNames(ZavikLanguage language);
// Every language's words, each once, Chinese first (the program's source language), then English.
const QStringList &allDesktopScreenshotNames();
