// TChromium: a browser view for library pages, over Qt WebEngine.
#pragma once

#include "common/browser_view.h"
#include "common/process_message.h"

#include <QWebEngineView>

class QMenu;
class QWebChannel;
class QWebEngineProfile;
class QWebEngineSettings;

namespace elumira {

class BridgeReceiver;
class LibraryPage;

// The web settings of a view of library pages: scripts on; pages from files may load local files and remote
// ones (the view narrows that to the styles, scripts, fonts and pictures of the page's own folder and to
// pictures from the web); no plug-ins, windows, clipboard, other URL schemes or pages opened by dropping a
// file.
void applyLibraryPageSettings(QWebEngineSettings *settings);

// Shows library pages with the settings of applyLibraryPageSettings, shows no context menu, and delivers the
// messages of the page's app object in call order on the UI thread. What a view lets its pages reach:
// - documents: only the program's own pages, the .html files of its page folder (the data folder unless told
//   otherwise); any other navigation of the page, asked for by the program or by a script, a link or a form, is
//   refused and the page stays as it is;
// - sub-resources: the styles, scripts, fonts and pictures lying beside the page, and pictures from the web;
// - web pictures: only from the service's own origin (scheme, host and port of serviceUrl(), read at each
//   request) and from the origins set with setPictureOrigins; nothing else of the web;
// - the app object: only the program's own pages get it, and a message arriving while the page shows anything
//   else is dropped.
class TChromium : public QWebEngineView, public BrowserView
{
    Q_OBJECT
public:
    explicit TChromium(QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~TChromium() override;

    // The folder of the program's own pages; the data folder (TLekoraLib::dataFolderPath) until set.
    void setPageFolder(const QString &folder);
    const QString &pageFolder() const;
    // The origins ("scheme://host:port", as webOrigin gives them) that pictures may come from besides the
    // service's own; none until set.
    void setPictureOrigins(const QStringList &origins);

    // Loads one of the program's own pages; any other address is refused and the page shown stays.
    void loadUrl(const QUrl &url) override;
    // The address last asked for with loadUrl (or reload), whether or not it has loaded yet.
    const QUrl &loadTarget() const { return m_loadTarget; }
    void reload() override;
    // Runs the script in the page shown; while a page is loading, in that page once its own scripts have run.
    // Scripts run in the order asked for.
    void runScript(const QString &script) override;
    void bringToFront() override;
    // How many documents have been asked for in this view so far; a page still shown keeps its number.
    quint64 loadCount() const { return m_loads; }

    // Empties the menu the browser offers, so that no context menu is shown.
    static void OnBeforeContextMenu(QMenu *model);

signals:
    void processMessageReceived(const elumira::ProcessMessage &message);
    // The view refused to show a document: the address is none of the program's own pages.
    void navigationRefused(const QUrl &url);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Hands the held scripts to the page once it has run its own scripts; tries again shortly while it has not.
    void deliverHeldScripts();
    // The page shows the document asked for last and is loading nothing more.
    bool showsLoadTarget() const;
    // The document asked for last has loaded (or failed): its held scripts go to it.
    void loadEnded();
    // Looks, while a load is under way, whether the engine has settled on another document than the one asked
    // for last; asks for that one again when it has.
    void watchLoad(quint64 generation, int rounds);

    // Scripts asked for while a document is loading wait for it, so they act on the page just loaded, after
    // the page's own scripts (jQuery and the page's set-up) have run.
    QStringList m_pendingScripts;
    bool m_loading = false;
    // A batch of held scripts is on its way to the page; scripts asked for meanwhile queue behind it.
    bool m_delivering = false;
    // Counts the loads asked for, so that an answer about an earlier document is recognised as stale.
    quint64 m_loadGeneration = 0;
    QUrl m_loadTarget;
    quint64 m_reloads = 0;
    quint64 m_loads = 0;
    int m_loadAskedAgain = 0; // times the current load was asked for again (watchLoad)
    BridgeReceiver *m_receiver;
    QWebChannel *m_channel;
    LibraryPage *m_page;
};

} // namespace elumira
