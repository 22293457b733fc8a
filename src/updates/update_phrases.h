#pragma once

#include <QString>

// Source phrases the update service sets from more than one place.
namespace zavik::updatePhrases {
inline const QString downloading = QStringLiteral("正在下载更新...");
inline const QString readyToRestart = QStringLiteral("更新已下载，等待重启。");
inline const QString newVersion = QStringLiteral("发现新版本 %@");
inline const QString preparingDownload = QStringLiteral("更新下载正在准备中。");
} // namespace zavik::updatePhrases
