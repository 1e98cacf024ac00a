// Web and mail links the program opens: only http, https and mailto, through the desktop (never a
// shell). Tests replace the opener.
#pragma once

#include <QUrl>
#include <functional>

namespace chimesmith {

bool IsWebLink(const QUrl& url);
// Opens the link when it is a web or mail link; false otherwise or when it could not be opened.
bool OpenWebLink(const QUrl& url);

using WebLinkOpener = std::function<bool(const QUrl&)>;
WebLinkOpener SetWebLinkOpener(WebLinkOpener opener);

}  // namespace chimesmith
