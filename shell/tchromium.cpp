// The browser view of the library pages.
#include "shell/tchromium.h"

#include "bridge/bridge_receiver.h"
#include "bridge/bridge_script.h"
#include "service/http_client.h"
#include "service/lekora_lib.h"
#include "shell/page_access.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>
#include <memory>
#include <utility>

namespace elumira {

namespace {

Q_LOGGING_CATEGORY(lcWeb, "elumira.web", QtInfoMsg)

} // namespace

// A page that reports script errors with the document and line they come from, and that shows no document but
// the program's own pages (the .html files of its page folder).
class LibraryPage : public QWebEnginePage
{
public:
    LibraryPage(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent), m_folder(TLekoraLib::dataFolderPath())
    {
    }

    const QString &folder() const { return m_folder; }
    void setFolder(const QString &folder) { m_folder = folder; }
    const QStringList &pictureOrigins() const { return m_pictureOrigins; }
    void setPictureOrigins(const QStringList &origins) { m_pictureOrigins = origins; }
    bool isOwn(const QUrl &url) const { return isOwnPage(url, m_folder); }
    // Told of every navigation refused.
    void setRefusedHandler(std::function<void(const QUrl &)> refused) { m_refused = std::move(refused); }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        if (level == ErrorMessageLevel)
            qWarning("js: %s (%s:%d)", qPrintable(message), qPrintable(source), line);
    }

    // Every navigation, whoever asks for it (the program's loads, a script's change of location, a link, a
    // form, going back), in the page or in a frame. Pages move between each other with the app object's calls
    // and the program's loads of its own pages; their links lead to "#" fragments and their forms are handled by
    // script, which all stay within the page's own file.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (isOwn(url))
            return true;
        // The address itself is not logged: a script could have put what it read into it.
        qCInfo(lcWeb, "refused a navigation (%s) of the %s to a %s address", navigationKind(type),
               isMainFrame ? "page" : "frame",
               qPrintable(url.scheme().isEmpty() ? QStringLiteral("relative") : url.scheme().left(40)));
        if (m_refused)
            m_refused(url);
        return false;
    }

private:
    static const char *navigationKind(NavigationType type)
    {
        switch (type) {
        case NavigationTypeLinkClicked:
            return "link or script";
        case NavigationTypeTyped:
            return "load";
        case NavigationTypeFormSubmitted:
            return "form";
        case NavigationTypeBackForward:
            return "back or forward";
        case NavigationTypeReload:
            return "reload";
        case NavigationTypeRedirect:
            return "redirect";
        case NavigationTypeOther:
            break;
        }
        return "other";
    }

    QString m_folder;
    QStringList m_pictureOrigins;
    std::function<void(const QUrl &)> m_refused;
};

namespace {

// How long held scripts wait before they are handed again to a page that has not yet run its own scripts.
constexpr int kHeldScriptRetryMs = 20;

// How often a load under way is looked at (watchLoad), for how many rounds, and how many times it is asked again.
constexpr int kLoadWatchMs = 1000;
constexpr int kLoadWatchRounds = 120;
constexpr int kLoadAskedAgainAtMost = 2;

// Name of the page script that defines the app object.
constexpr char kBridgeScriptName[] = "elumira-app";

// Keeps a view's requests to what the pages do. From the data folder they load the styles, scripts, fonts and
// pictures that lie beside them; from the web, pictures only, and only from the service and the origins the
// page allows. Every other local file, any local file asked for by a page's script (fetch, XMLHttpRequest), a
// frame or an object, every remote request that is not for an allowed picture (a remote document, script,
// style, frame or fetch, a picture from elsewhere) and every request of another kind of address is refused. Which documents the page shows is the page's
// own decision (LibraryPage::acceptNavigationRequest).
class PageRequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    explicit PageRequestGuard(LibraryPage *page) : QWebEngineUrlRequestInterceptor(page), m_page(page) {}

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl request = info.requestUrl();
        const QWebEngineUrlRequestInfo::ResourceType type = info.resourceType();
        if (request.isLocalFile()) {
            if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
                info.block(!ownFile(type, info.firstPartyUrl(), request));
            return;
        }
        const QString scheme = request.scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            const bool allowed = type == QWebEngineUrlRequestInfo::ResourceTypeImage
                && isAllowedPictureAddress(request, serviceUrl(), m_page->pictureOrigins());
            info.block(!allowed);
            return;
        }
        // Whatever else a page asks for (a web socket, ftp, a handler of the desktop's) is refused; data and blob
        // addresses carry what the page holds already and reach nothing. Which document the view shows is the
        // page's decision.
        const bool contentOfThePage = scheme == QLatin1String("data") || scheme == QLatin1String("blob");
        info.block(type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame && !contentOfThePage);
    }

private:
    static bool ownFile(QWebEngineUrlRequestInfo::ResourceType type, const QUrl &page, const QUrl &request)
    {
        switch (type) {
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        case QWebEngineUrlRequestInfo::ResourceTypeScript:
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
            break;
        default:
            return false;
        }
        if (!page.isLocalFile())
            return false;
        const QString folder = QDir::cleanPath(QFileInfo(page.toLocalFile()).absolutePath()) + QLatin1Char('/');
        return QDir::cleanPath(request.toLocalFile()).startsWith(folder);
    }

    const LibraryPage *m_page;
};

} // namespace

void applyLibraryPageSettings(QWebEngineSettings *settings)
{
    // The pages load their own scripts, styles, fonts and pictures from file URLs beside them, and the covers,
    // banners and logos from the service: a page from a file needs both kinds of access for that. The view's
    // PageRequestGuard narrows them to exactly those files and to pictures.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    // No page embeds a plug-in, opens a window, reads the clipboard or links to another scheme; and a file
    // dropped on a view must not be opened in it with the app object.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

TChromium::TChromium(QWebEngineProfile *profile, QWidget *parent)
    : QWebEngineView(parent),
      m_receiver(new BridgeReceiver(this)),
      m_channel(new QWebChannel(this)),
      m_page(new LibraryPage(profile, this))
{
    applyLibraryPageSettings(m_page->settings());
    m_page->setUrlRequestInterceptor(new PageRequestGuard(m_page));
    m_page->setRefusedHandler([this](const QUrl &url) { emit navigationRefused(url); });
    setPageFolder(m_page->folder());

    m_channel->registerObject(QString::fromLatin1(kBridgeObjectName), m_receiver);
    m_page->setWebChannel(m_channel);
    setPage(m_page);

    // A message counts only when it comes while the page shows one of the program's own pages; it is looked at
    // as it arrives, before the page can have gone on to another document. Then queued, so that a message never
    // runs the dispatcher inside the channel's own call.
    connect(m_receiver, &BridgeReceiver::messageReceived, this, [this](const ProcessMessage &message) {
        if (!m_page->isOwn(m_page->url())) {
            qCInfo(lcWeb, "dropped the message %s of a document that is not one of the program's pages",
                   qPrintable(message.name().left(40)));
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, message] { emit processMessageReceived(message); }, Qt::QueuedConnection);
    });

    // Held scripts run when the document asked for last has loaded (or failed), not when an earlier load that
    // it interrupted reports its end. A load asked for while the one before it is about to show its document
    // may get no report of its own: the engine reports the end of the earlier one only, and the new document
    // then arrives silently. So the document asked for last also counts as loaded once the page shows its
    // address and has nothing more loading; the held scripts still wait in the page until it is parsed.
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (!m_loading || info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        if (info.url() == m_loadTarget || showsLoadTarget())
            loadEnded();
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this] {
        if (m_loading && showsLoadTarget())
            loadEnded();
    });
}

void TChromium::setPageFolder(const QString &folder)
{
    m_page->setFolder(folder);
    // The app object goes to the main world of each new document of the page, before the document's own scripts
    // run, and acts only in the documents of this folder. Frames get none.
    QWebEngineScriptCollection &scripts = m_page->scripts();
    for (const QWebEngineScript &old : scripts.find(QLatin1String(kBridgeScriptName)))
        scripts.remove(old);
    QWebEngineScript bridge;
    bridge.setName(QLatin1String(kBridgeScriptName));
    bridge.setSourceCode(ownPagesBridgeScript(folder));
    bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridge.setWorldId(QWebEngineScript::MainWorld);
    bridge.setRunsOnSubFrames(false);
    scripts.insert(bridge);
}

const QString &TChromium::pageFolder() const
{
    return m_page->folder();
}

void TChromium::setPictureOrigins(const QStringList &origins)
{
    m_page->setPictureOrigins(origins);
}

TChromium::~TChromium()
{
    // Answers about held scripts that arrive while the page goes are stale.
    ++m_loadGeneration;
    // The page goes first, while the channel it talks to still exists, and tells this view nothing more.
    m_page->setRefusedHandler({});
    m_page->setWebChannel(nullptr);
    setPage(nullptr);
    delete m_page;
}

bool TChromium::showsLoadTarget() const
{
    return !m_page->isLoading() && m_page->url() == m_loadTarget;
}

void TChromium::loadEnded()
{
    m_loading = false;
    deliverHeldScripts();
}

void TChromium::loadUrl(const QUrl &url)
{
    // The page would refuse it: the document shown stays, and so do the scripts held for it.
    if (!m_page->isOwn(url)) {
        qCInfo(lcWeb, "refused to load a %s address that is not one of the program's pages",
               qPrintable(url.scheme().isEmpty() ? QStringLiteral("relative") : url.scheme().left(40)));
        emit navigationRefused(url);
        return;
    }
    // Scripts held for a document that will now never show are dropped with it.
    m_pendingScripts.clear();
    ++m_loads;
    m_delivering = false;
    ++m_loadGeneration;
    m_loading = true;
    m_loadTarget = url;
    m_loadAskedAgain = 0;
    load(url);
    watchLoad(m_loadGeneration, kLoadWatchRounds);
}

void TChromium::watchLoad(quint64 generation, int rounds)
{
    // A load asked for just after another one can be lost in the engine: the earlier document then shows, nothing
    // is loading any more, and the page asked for last would never come (a detail page stayed on the waiting
    // animation). It is asked for again; a document that arrives late, without a report, is first given a moment.
    QTimer::singleShot(kLoadWatchMs, this, [this, generation, rounds] {
        if (generation != m_loadGeneration || !m_loading)
            return;
        if (!m_page->isLoading() && m_page->url() != m_loadTarget && m_loadAskedAgain < kLoadAskedAgainAtMost) {
            ++m_loadAskedAgain;
            load(m_loadTarget);
        }
        if (rounds > 1)
            watchLoad(generation, rounds - 1);
    });
}

void TChromium::reload()
{
    // Pages are rewritten in place, so the document is read again from its file. Each reload asks for the
    // file under an address of its own, so that the end of one reload is never taken for the end of the
    // next one, and scripts held for the page run on the document they are meant for.
    const QPointF scrolled = m_page->scrollPosition();
    QUrl target = m_page->url();
    target.setQuery(QStringLiteral("reload=%1").arg(++m_reloads));
    loadUrl(target);
    // Like a browser's reload, the grown page shows the place the member was looking at, where its new part
    // begins, rather than its top.
    if (!scrolled.isNull())
        runScript(QStringLiteral("window.scrollTo(%1, %2);").arg(qRound(scrolled.x())).arg(qRound(scrolled.y())));
}

void TChromium::runScript(const QString &script)
{
    if (m_loading || m_delivering || !m_pendingScripts.isEmpty())
        m_pendingScripts.append(script);
    else
        m_page->runJavaScript(script);
}

void TChromium::deliverHeldScripts()
{
    if (m_loading || m_delivering || m_pendingScripts.isEmpty())
        return;
    // The end of a load can be reported before the new document has run the scripts it links (jQuery first),
    // and a held script that uses them would then fail. So the batch goes to the page with a check, in the
    // page itself and in the same step, that the document has been parsed with all its own scripts and its
    // ready handlers run; while it has not, nothing of the batch runs and it is handed over again shortly.
    // Each script runs as a script of its own would: a failure is reported in the page and the next one
    // still runs.
    const QStringList batch = std::exchange(m_pendingScripts, {});
    m_delivering = true;
    const quint64 generation = m_loadGeneration;
    const QString call = QStringLiteral("(function (scripts) {\n"
                                        "    if (document.readyState === 'loading')\n"
                                        "        return false;\n"
                                        "    scripts.forEach(function (script) {\n"
                                        "        try {\n"
                                        "            (0, eval)(script);\n"
                                        "        } catch (error) {\n"
                                        "            setTimeout(function () { throw error; });\n"
                                        "        }\n"
                                        "    });\n"
                                        "    return true;\n"
                                        "})(%1);")
                             .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(batch)).toJson(
                                 QJsonDocument::Compact)));
    QPointer<TChromium> self(this);
    m_page->runJavaScript(call, [self, batch, generation](const QVariant &ran) {
        if (!self || self->m_loadGeneration != generation)
            return;
        self->m_delivering = false;
        if (ran.toBool()) {
            self->deliverHeldScripts();
            return;
        }
        self->m_pendingScripts = batch + self->m_pendingScripts;
        QTimer::singleShot(kHeldScriptRetryMs, self, &TChromium::deliverHeldScripts);
    });
}

void TChromium::bringToFront()
{
    if (auto *stack = qobject_cast<QStackedWidget *>(parentWidget())) {
        stack->setCurrentWidget(this);
        return;
    }
    show();
    raise();
}

void TChromium::OnBeforeContextMenu(QMenu *model)
{
    model->clear();
}

void TChromium::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    OnBeforeContextMenu(menu.get());
    if (!menu->isEmpty())
        menu->exec(event->globalPos());
    event->accept();
}

} // namespace elumira
