/*
 * Turns a help argument into a folder and a start page, and shows the pages in a small browser
 * window. ResolveHelpArgument does the file checks first; the window then keeps the folder and
 * uses it as the limit for local links. Web and mail links go to the desktop instead.
 */
#include "chimesmith/helpviewer/HelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QToolBar>

namespace chimesmith::help {

namespace {

const QString kStartPage = QStringLiteral("index.htm");

bool Inside(const QString& folder, const QString& path)
{
    // The closing slash makes this a test for whole folder names: "/help2/a.htm" does not count as
    // inside "/help". cleanPath also resolves ".." first, working on the text alone.
    const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(root);
}

}  // namespace

HelpLocation ResolveHelpArgument(const QString& argument)
{
    // "/docs/index.htm::/a/b.htm" gives the path "/docs/index.htm" and the topic "/a/b.htm".
    // Without "::" the whole argument is the path.
    const qsizetype split = argument.indexOf(QStringLiteral("::"));
    const QString path = split < 0 ? argument : argument.left(split);
    const QString topic = split < 0 ? QString() : argument.mid(split + 2);
    const QFileInfo info(path);
    HelpLocation location;
    // Both fields stay empty, and the window then shows its notice.
    if (!info.exists()) return location;
    location.folder = QDir::cleanPath(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    QString start = info.isDir() ? location.folder + QLatin1Char('/') + kStartPage : info.absoluteFilePath();
    if (!topic.isEmpty()) {
        QString relative = topic;
        // Topics may use backslashes and a leading slash; both are turned into a path relative to
        // the folder.
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (relative.startsWith(QLatin1Char('/'))) relative.remove(0, 1);
        const QString candidate = QDir::cleanPath(location.folder + QLatin1Char('/') + relative);
        // A topic that is missing or leads out of the folder is ignored, and the start page stays.
        if (Inside(location.folder, candidate) && QFileInfo(candidate).isFile()) start = candidate;
    }
    if (QFileInfo(start).isFile()) location.page = start;
    return location;
}

HelpViewerWindow::HelpViewerWindow(const HelpLocation& location) : m_folder(location.folder)
{
    setObjectName(QStringLiteral("HelpViewerWindow"));
    setWindowTitle(QStringLiteral("Chimesmith Help"));
    resize(820, 620);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("browser"));
    // The browser must not follow links itself, so that each click goes through
    // BrowserAnchorClicked.
    m_browser->setOpenLinks(false);
    setCentralWidget(m_browser);
    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setMovable(false);
    bar->addAction(QStringLiteral("Back"), m_browser, &QTextBrowser::backward);
    bar->addAction(QStringLiteral("Forward"), m_browser, &QTextBrowser::forward);
    bar->addAction(QStringLiteral("Contents"), this,
                   [this] { m_browser->setSource(QUrl::fromLocalFile(m_folder + QLatin1Char('/') + kStartPage)); });
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewerWindow::BrowserAnchorClicked);
    // Connected before the first setSource below, so the first page also sets the window title.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Chimesmith Help")
                                       : title + QStringLiteral(" - Chimesmith Help"));
    });
    if (!location.page.isEmpty())
        m_browser->setSource(QUrl::fromLocalFile(location.page));
    else
        m_browser->setHtml(QStringLiteral("<p>The help pages are not installed.</p>"));
}

QString HelpViewerWindow::ShownPage() const { return m_browser->source().toLocalFile(); }

void HelpViewerWindow::BrowserAnchorClicked(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        QDesktopServices::openUrl(url);
        return;
    }
    // Relative links are resolved against the page being shown. Targets that are not local or lie
    // outside the help folder are dropped without a message.
    const QUrl target = m_browser->source().resolved(url);
    if (target.isLocalFile() && Inside(m_folder, target.toLocalFile())) m_browser->setSource(target);
}

}  // namespace chimesmith::help
