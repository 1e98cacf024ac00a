// The help viewer's window and the reading of its argument "path::topic": the path is the help
// folder (or a page in it), the topic a page inside that folder ("/Soundbench/Chimesmith/...").
#pragma once

#include <QMainWindow>
#include <QString>
#include <QUrl>

class QTextBrowser;

namespace chimesmith::help {

struct HelpLocation {
    QString folder;  // the help folder, empty when there is none
    QString page;  // absolute path of the page to show, empty when there is none
};

// The page of the argument: the topic's page when it lies inside the folder and exists, else the
// folder's start page "index.htm".
HelpLocation ResolveHelpArgument(const QString& argument);

class HelpViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpViewerWindow(const HelpLocation& location);
    QString ShownPage() const;

private:
    void BrowserAnchorClicked(const QUrl& url);

    QTextBrowser* m_browser;
    QString m_folder;
};

}  // namespace chimesmith::help
