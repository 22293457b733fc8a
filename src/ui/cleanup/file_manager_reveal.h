#pragma once

#include <QUrl>

namespace zavik {

// Shows the item selected in the desktop's file manager (the FileManager1 D-Bus service, 5 s to answer);
// when no file manager answers, opens the folder that holds it. Returns at once.
void revealInFileManager(const QUrl &item);

} // namespace zavik
