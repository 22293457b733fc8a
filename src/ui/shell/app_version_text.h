#pragma once

#include "model/zavik_language.h"

#include <QString>

// "v2.0 (15)" with a build, "v2.0" without one, the translated "未知" without a short version.
QString appVersionText(const QString &shortVersion, const QString &build, ZavikLanguage language);
// The running build's version text, from the settings it was built with.
QString currentAppVersionText(ZavikLanguage language);
