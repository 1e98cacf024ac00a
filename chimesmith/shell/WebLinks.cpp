/*
 * Lets only web and mail links reach a replaceable opener, by default the desktop's.
 */
#include "chimesmith/shell/WebLinks.h"

#include <QDesktopServices>

namespace chimesmith {

namespace {

WebLinkOpener& Opener()
{
    static WebLinkOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

}  // namespace

bool IsWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

// The opener is tested first because calling an empty std::function throws.
bool OpenWebLink(const QUrl& url) { return IsWebLink(url) && Opener() && Opener()(url); }

// Returns the replaced opener so that the caller can put it back.
WebLinkOpener SetWebLinkOpener(WebLinkOpener opener)
{
    WebLinkOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

}  // namespace chimesmith
