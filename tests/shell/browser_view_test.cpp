// The browser view: page messages arrive in call order with their arguments, scripts run in the page, no context
// menu is shown, the view shows none but the program's own pages, and pictures come from the service and the
// places allowed only.
#include "shell/browser_profile.h"
#include "shell/page_access.h"
#include "shell/tchromium.h"
#include "tests/support/capture_server.h"
#include "tests/support/scratch_view.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>

#include <memory>

using elumira::ProcessMessage;
using elumira::TChromium;
using elumira::test::evaluate;
using elumira::test::waitUntil;

namespace {

// Points the program's service address at a test's server for as long as it lives.
class ServiceAddress
{
public:
    explicit ServiceAddress(const QByteArray &url) { qputenv("ELUMIRA_SERVICE_URL", url); }
    ~ServiceAddress() { qunsetenv("ELUMIRA_SERVICE_URL"); }
    ServiceAddress(const ServiceAddress &) = delete;
    ServiceAddress &operator=(const ServiceAddress &) = delete;
};

class BrowserViewTest : public ::testing::Test
{
protected:
    // Writes a page into the scratch folder and shows it.
    void showPage(const QByteArray &body)
    {
        const QUrl url = m_scratch.write(QStringLiteral("page.html"),
                                         "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>start</title></head><body>"
                                             + body + "</body></html>");
        ASSERT_FALSE(url.isEmpty());
        ASSERT_TRUE(elumira::test::loadAndWait(*m_view, url));
    }

    elumira::test::ScratchView m_scratch{QSize(800, 600)};
    QTemporaryDir &m_folder = m_scratch.folder;
    std::unique_ptr<TChromium> &m_view = m_scratch.view;
    QList<ProcessMessage> &m_messages = m_scratch.messages;
};

TEST_F(BrowserViewTest, pageCalls_arriveInCallOrderWithTheirArguments)
{
    // Called while the page is still being parsed, before the channel can be open.
    showPage(R"(<script>
        app.executeLogin('anggota@contoh.id', 'rahasia "kutip" \\ ');
        app.loadMoreChart('2');
        app.detail();
        app.searchResult('sejarah kota', 'Penerbit', 2);
        app.kategoriKonten('12', '2', '5', 'Novel');
        app.loadMoreChart(2.5);
        app.loadMoreChart(2147483648);
        app.back();
    </script>)");

    const QList<ProcessMessage> expected = {
        ProcessMessage(QStringLiteral("login"),
                       {QStringLiteral("anggota@contoh.id"), QStringLiteral("rahasia \"kutip\" \\ ")}),
        ProcessMessage(QStringLiteral("searching"),
                       {QStringLiteral("sejarah kota"), QStringLiteral("Penerbit"), std::int32_t(2)}),
        ProcessMessage(QStringLiteral("kategoriKonten"),
                       {QStringLiteral("5"), QStringLiteral("12"), QStringLiteral("2"), QStringLiteral("Novel")}),
        ProcessMessage(QStringLiteral("back")),
    };
    ASSERT_TRUE(waitUntil([this, &expected] { return m_messages.size() >= expected.size(); }));
    // Give a stray extra message the chance to arrive before comparing.
    QTest::qWait(200);
    ASSERT_EQ(m_messages.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(m_messages[i], expected[i]) << m_messages[i].toDebugString().toStdString();
}

TEST_F(BrowserViewTest, app_cannotBeReplacedByThePage)
{
    showPage(R"(<script>window.app = { back: function () {} }; app.back();</script>)");
    ASSERT_TRUE(waitUntil([this] { return !m_messages.isEmpty(); }));
    EXPECT_EQ(m_messages.first(), ProcessMessage(QStringLiteral("back")));
}

TEST_F(BrowserViewTest, runScript_takesEffectInThePage)
{
    showPage("<p id=\"x\">before</p>");
    m_view->runScript(QStringLiteral("document.getElementById('x').textContent = 'after'; document.title = 'done';"));
    EXPECT_TRUE(waitUntil([this] { return m_view->title() == QStringLiteral("done"); }));
    EXPECT_EQ(evaluate(m_view->page(), QStringLiteral("document.getElementById('x').textContent")),
              QStringLiteral("after"));
}

TEST_F(BrowserViewTest, runScript_rightAfterALoad_actsOnTheNewPage)
{
    showPage("<p id=\"x\">old</p>");
    const QString next = m_folder.filePath(QStringLiteral("next.html"));
    QFile file(next);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE html><html><body><p id=\"x\">new</p><p id=\"more\">more</p></body></html>");
    file.close();

    m_view->loadUrl(QUrl::fromLocalFile(next));
    m_view->runScript(QStringLiteral("document.getElementById('more').style.display = 'none';"));
    EXPECT_TRUE(waitUntil([this] {
        return evaluate(m_view->page(), QStringLiteral("document.getElementById('more') && "
                                                       "document.getElementById('more').style.display")) == QStringLiteral("none");
    }));
}

TEST_F(BrowserViewTest, reload_readsTheFileAgain)
{
    showPage("<p id=\"x\">first</p>");
    QFile file(m_folder.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<!DOCTYPE html><html><body><p id=\"x\">second</p></body></html>");
    file.close();

    m_view->reload();
    EXPECT_TRUE(waitUntil([this] {
        return evaluate(m_view->page(), QStringLiteral("document.getElementById('x').textContent"))
            == QStringLiteral("second");
    }));
}

TEST_F(BrowserViewTest, reload_twiceInARow_scriptsActOnTheLastDocument)
{
    showPage("<p id=\"x\">v0</p>");
    const QString path = m_folder.filePath(QStringLiteral("page.html"));
    for (int version = 1; version <= 2; ++version) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<!DOCTYPE html><html><body><p id=\"x\">v" + QByteArray::number(version) + "</p></body></html>");
        file.close();
        m_view->reload();
        m_view->runScript(QStringLiteral("document.getElementById('x').setAttribute('data-marked', 'v%1');").arg(version));
    }
    // The second reload's document carries the second mark; the first reload's script never lands on it.
    EXPECT_TRUE(waitUntil([this] {
        return evaluate(m_view->page(), QStringLiteral("document.getElementById('x').textContent + '/' + "
                                                       "document.getElementById('x').getAttribute('data-marked')"))
            == QStringLiteral("v2/v2");
    }));
}

// A load can be lost in the engine when it is asked for just after another one: the engine then settles on the
// other document. The view asks for the document it was asked for last again, and the scripts held for it act on it.
TEST_F(BrowserViewTest, loadLostInTheEngine_isAskedForAgain_andItsHeldScriptsActOnIt)
{
    showPage("<p id=\"x\">start</p>");
    const QUrl asked =
        m_scratch.write(QStringLiteral("asked.html"), "<!DOCTYPE html><html><body><p id=\"x\">asked</p></body></html>");
    const QUrl other =
        m_scratch.write(QStringLiteral("other.html"), "<!DOCTYPE html><html><body><p id=\"x\">other</p></body></html>");
    m_view->loadUrl(asked);
    m_view->runScript(QStringLiteral("document.getElementById('x').setAttribute('data-marked', 'yes');"));
    // What the engine does when it loses the load: it goes on to show another document.
    m_view->page()->load(other);
    EXPECT_TRUE(waitUntil(
        [this] {
            return evaluate(m_view->page(),
                            QStringLiteral("document.getElementById('x').textContent + '/' + "
                                           "document.getElementById('x').getAttribute('data-marked')")) ==
                   QStringLiteral("asked/yes");
        },
        10000))
        << m_view->url().toString().toStdString();
}

// A picture of the given size as PNG bytes.
QByteArray pngPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(BrowserViewTest, page_loadsItsOwnFolderAndWebPicturesButReadsNoOtherFileAndFetchesNothing)
{
    elumira::test::CaptureServer server;
    server.setDefault({200, "OK", "image/png", pngPicture(7, 5)});
    const ServiceAddress address(server.url());
    const auto write = [this](const char *name, const QByteArray &bytes) {
        QFile file(m_folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("own.js", "window.ownScript = 1;");
    write("own.css", "@font-face { font-family: own; src: url('own.ttf'); } body { color: rgb(1, 2, 3); }");
    QFile font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    write("own.ttf", font.readAll());
    write("own.png", pngPicture(3, 2));
    write("private.txt", "not for pages");
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString outside = elsewhere.filePath(QStringLiteral("outside.png"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngPicture(4, 4));
    }

    const QByteArray web = server.url();
    showPage("<link rel=\"stylesheet\" href=\"own.css\"><script src=\"own.js\"></script>"
             "<span style=\"font-family: own\">A</span><img id=\"own\" src=\"own.png\">"
             "<img id=\"web\" src=\"" + web + "/prod/img/cover/a.png\">"
             "<img id=\"outside\" src=\"" + QUrl::fromLocalFile(outside).toEncoded() + "\">"
             "<script src=\"" + web + "/remote.js\"></script>"
             "<script>"
             "window.results = {};"
             "function tryRead(name, address) {"
             "  fetch(address).then(function (r) { return r.text(); })"
             "    .then(function () { results[name] = 'read'; }, function () { results[name] = 'refused'; });"
             "}"
             "tryRead('file', 'private.txt');"
             "tryRead('web', '" + web + "/api/wl/detailKonten');"
             "var request = new XMLHttpRequest();"
             "try { request.open('GET', 'private.txt', false); request.send(); results.xhr = 'read'; }"
             "catch (e) { results.xhr = 'refused'; }"
             "document.fonts.load('16px own').then(function (faces) { results.font = faces.length; },"
             "  function () { results.font = -1; });"
             "var socket = new WebSocket('" + QByteArray(web).replace("http://", "ws://") + "/socket');"
             "socket.onopen = function () { results.socket = 'open'; };"
             "socket.onerror = function () { results.socket = 'refused'; };"
             "</script>");

    const auto value = [this](const QString &script) { return evaluate(m_view->page(), script); };
    EXPECT_EQ(value(QStringLiteral("window.ownScript")), QVariant(1));
    EXPECT_EQ(value(QStringLiteral("getComputedStyle(document.body).color")), QVariant(QStringLiteral("rgb(1, 2, 3)")));
    EXPECT_TRUE(waitUntil([&] {
        return value(QStringLiteral("document.getElementById('own').naturalWidth")) == QVariant(3) &&
               value(QStringLiteral("document.getElementById('web').naturalWidth")) == QVariant(7);
    })) << value(QStringLiteral("document.getElementById('own').naturalWidth + '/' + "
                                "document.getElementById('web').naturalWidth")).toString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return value(QStringLiteral("Object.keys(results).length")) == QVariant(5); }));
    EXPECT_EQ(value(QStringLiteral("document.getElementById('outside').complete && "
                                   "document.getElementById('outside').naturalWidth")),
              QVariant(0));
    EXPECT_EQ(value(QStringLiteral("results.font")), QVariant(1)) << "the page's own font did not load";
    EXPECT_EQ(value(QStringLiteral("results.file")), QVariant(QStringLiteral("refused")));
    EXPECT_EQ(value(QStringLiteral("results.xhr")), QVariant(QStringLiteral("refused")));
    EXPECT_EQ(value(QStringLiteral("results.web")), QVariant(QStringLiteral("refused")));
    EXPECT_EQ(value(QStringLiteral("results.socket")), QVariant(QStringLiteral("refused")));
    // The only requests that reached the service were for the picture: the remote script, the fetch and the web
    // socket's handshake were not sent.
    for (const elumira::test::CapturedRequest &request : server.requests())
        EXPECT_EQ(request.path, QByteArray("/prod/img/cover/a.png"));
}

// Pictures come from the service's origin and from the origins the view is told (the partner's), from nowhere
// else: a picture or a script's Image towards any other host or port is never requested, so nothing a page could
// read leaves the machine in its address.
TEST_F(BrowserViewTest, pictures_comeOnlyFromTheServiceAndTheAllowedOrigins)
{
    elumira::test::CaptureServer service, partner, elsewhere;
    for (elumira::test::CaptureServer *server : {&service, &partner, &elsewhere})
        server->setDefault({200, "OK", "image/png", pngPicture(7, 5)});
    const ServiceAddress address(service.url());
    m_view->setPictureOrigins({elumira::webOrigin(QUrl(QString::fromLatin1(partner.url())))});
    // The service's server under another host name is another origin.
    const QByteArray otherHost = "http://localhost:" + QByteArray::number(service.port());

    showPage("<img id=\"service\" src=\"" + service.url() + "/prod/img/cover/a.png\">"
             "<img id=\"partner\" src=\"" + partner.url() + "/prod/img/logo/intro.png\">"
             "<img id=\"elsewhere\" src=\"" + elsewhere.url() + "/prod/img/cover/b.png\">"
             "<img id=\"otherHost\" src=\"" + otherHost + "/other-host.png\">"
             "<script>var leak = new Image(); leak.onload = leak.onerror = function () { window.leakEnded = true; };"
             "leak.src = '" + elsewhere.url() + "/leak?typed=rahasia';</script>");

    // Every picture has either loaded or been refused; a picture let through has been asked for by then.
    const auto value = [this](const QString &script) { return evaluate(m_view->page(), script); };
    ASSERT_TRUE(waitUntil([&] {
        return value(QStringLiteral("Array.prototype.every.call(document.images, function (i) { return i.complete; })"
                                    " && window.leakEnded === true")) == QVariant(true);
    }));
    EXPECT_EQ(value(QStringLiteral("document.getElementById('service').naturalWidth")), QVariant(7));
    EXPECT_EQ(value(QStringLiteral("document.getElementById('partner').naturalWidth")), QVariant(7));
    EXPECT_EQ(value(QStringLiteral("document.getElementById('elsewhere').naturalWidth")), QVariant(0));
    EXPECT_EQ(value(QStringLiteral("document.getElementById('otherHost').naturalWidth")), QVariant(0));
    for (const elumira::test::CapturedRequest &request : elsewhere.requests())
        ADD_FAILURE() << "requested elsewhere: " << request.path.toStdString();
    for (const elumira::test::CapturedRequest &request : service.requests())
        EXPECT_EQ(request.path, QByteArray("/prod/img/cover/a.png"));
    for (const elumira::test::CapturedRequest &request : partner.requests())
        EXPECT_EQ(request.path, QByteArray("/prod/img/logo/intro.png"));
}

// A page's script, link or form cannot send the view to another document than the program's own pages: a file
// outside the folder, a file of the folder that is no page, a web page. The view refuses it and the page stays as
// it is, its state included. Moving to another page of the folder works as before, and the program's own loads
// are held to the same rule.
TEST_F(BrowserViewTest, page_cannotSendTheViewAnywhereButTheProgramsOwnPages)
{
    elumira::test::CaptureServer web;
    web.setDefault({200, "OK", "text/html", "<!DOCTYPE html><html><head><title>web</title></head></html>"});
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString outside = elsewhere.filePath(QStringLiteral("outside.html"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><head><title>outside</title></head><body></body></html>");
    }
    const QByteArray outsideUrl = QUrl::fromLocalFile(outside).toEncoded();
    ASSERT_FALSE(m_scratch.write(QStringLiteral("notes.txt"), "not a page").isEmpty());
    ASSERT_FALSE(m_scratch.write(QStringLiteral("next.html"),
                                 "<!DOCTYPE html><html><head><title>next</title></head><body></body></html>")
                     .isEmpty());
    QList<QUrl> refused;
    QObject::connect(m_view.get(), &TChromium::navigationRefused, [&refused](const QUrl &url) { refused.append(url); });

    showPage("<p id=\"x\">start</p><a id=\"link\" href=\"" + outsideUrl + "\">l</a>"
             "<form id=\"form\" action=\"" + outsideUrl + "\"><input name=\"q\" value=\"1\"></form>"
             "<script>window.marker = 'here';</script>");
    const QUrl page = m_view->url();
    const struct
    {
        QString script;
        QUrl target;
    } tries[] = {
        {QStringLiteral("location.href = '%1';").arg(QString::fromLatin1(outsideUrl)), QUrl::fromLocalFile(outside)},
        {QStringLiteral("location.href = 'file:///etc/hostname';"), QUrl(QStringLiteral("file:///etc/hostname"))},
        {QStringLiteral("location.replace('%1');").arg(QString::fromLatin1(outsideUrl)), QUrl::fromLocalFile(outside)},
        {QStringLiteral("document.getElementById('link').click();"), QUrl::fromLocalFile(outside)},
        {QStringLiteral("document.getElementById('form').submit();"),
         QUrl(QString::fromLatin1(outsideUrl) + QStringLiteral("?q=1"))},
        {QStringLiteral("window.open('%1', '_self');").arg(QString::fromLatin1(outsideUrl)),
         QUrl::fromLocalFile(outside)},
        {QStringLiteral("location.href = 'notes.txt';"),
         QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("notes.txt")))},
        {QStringLiteral("location.href = '%1/page.html';").arg(QString::fromLatin1(web.url())),
         QUrl(QString::fromLatin1(web.url()) + QStringLiteral("/page.html"))},
    };
    for (const auto &attempt : tries) {
        SCOPED_TRACE(attempt.script.toStdString());
        refused.clear();
        evaluate(m_view->page(), attempt.script + QStringLiteral(" 0"));
        ASSERT_TRUE(waitUntil([&refused] { return !refused.isEmpty(); }, 10000));
        EXPECT_EQ(refused, QList<QUrl>{attempt.target});
        EXPECT_EQ(m_view->url(), page);
        EXPECT_EQ(evaluate(m_view->page(), QStringLiteral("window.marker + '/' + document.title")),
                  QVariant(QStringLiteral("here/start")));
    }
    EXPECT_TRUE(web.requests().isEmpty());

    // Another page of the folder is reached as before.
    evaluate(m_view->page(), QStringLiteral("location.href = 'next.html'; 0"));
    EXPECT_TRUE(waitUntil([this] { return m_view->title() == QStringLiteral("next"); }));

    // The program's own loads of a file elsewhere are refused too, whether asked of the view or of its page: the
    // page shown stays.
    const QUrl shown = m_view->url();
    refused.clear();
    m_view->loadUrl(QUrl::fromLocalFile(outside));
    m_view->page()->load(QUrl::fromLocalFile(outside));
    ASSERT_TRUE(waitUntil([&refused] { return refused.size() == 2; }, 10000));
    EXPECT_EQ(m_view->page()->url(), shown);
    EXPECT_EQ(evaluate(m_view->page(), QStringLiteral("document.title")), QVariant(QStringLiteral("next")));
    EXPECT_TRUE(m_messages.isEmpty());
}

// The app object is for the program's own pages only. A page shown once the view's page folder is elsewhere, no
// longer one of its pages, is not heard; and a document that is none of them, here the engine's page for a file
// of the folder that cannot be read (chrome-error://), gets no app object at all.
TEST_F(BrowserViewTest, appObject_onlyInTheProgramsOwnPages)
{
    showPage("<p>own</p>");
    EXPECT_EQ(evaluate(m_view->page(), QStringLiteral("typeof window.app")), QVariant(QStringLiteral("object")));
    evaluate(m_view->page(), QStringLiteral("app.back(); 0"));
    ASSERT_TRUE(waitUntil([this] { return m_messages.size() == 1; }));

    // The page's calls reach the view in the order the page made them, before the script's own end is reported,
    // so the call made once the page is the folder's again comes after them.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    m_view->setPageFolder(elsewhere.path());
    evaluate(m_view->page(), QStringLiteral("app.back(); app.logout(); 0"));
    m_view->setPageFolder(m_folder.path());
    evaluate(m_view->page(), QStringLiteral("app.account(); 0"));
    ASSERT_TRUE(waitUntil([this] { return m_messages.size() >= 2; }));
    EXPECT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages.last(), ProcessMessage(QStringLiteral("account")));

    m_view->loadUrl(QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("missing.html"))));
    ASSERT_TRUE(waitUntil([this] {
        return evaluate(m_view->page(), QStringLiteral("location.protocol"))
            == QVariant(QStringLiteral("chrome-error:"));
    }));
    EXPECT_EQ(evaluate(m_view->page(), QStringLiteral("typeof window.app")), QVariant(QStringLiteral("undefined")));
}

TEST_F(BrowserViewTest, contextMenu_isEmptiedAndNotShown)
{
    QMenu model;
    model.addAction(QStringLiteral("Back"));
    model.addAction(QStringLiteral("Reload"));
    TChromium::OnBeforeContextMenu(&model);
    EXPECT_TRUE(model.actions().isEmpty());

    showPage("<p style=\"font-size:40px\">text to click on</p>");
    // A menu that did open would block in its own event loop; note it and close it.
    bool menuShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&menuShown] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    watch.start(50);

    QWidget *surface = m_view->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, QPoint(50, 30));
    // The browser asks the view for its menu directly, leaving the request behind.
    ASSERT_TRUE(waitUntil([this] { return m_view->lastContextMenuRequest() != nullptr; }, 10000));
    QTest::qWait(300);
    EXPECT_FALSE(menuShown);
}

// Software composition follows an engine without a GPU, and only the exact switch; a backend the environment
// chose is kept.
TEST(ViewComposition, softwareOnlyWhenTheEngineRunsWithoutAGpuAndNoBackendIsChosen)
{
    struct Case
    {
        const char *flags;
        QStringList arguments;
        bool backendChosen;
        bool software;
    };
    const QStringList none;
    const QStringList noGpuArgument{QStringLiteral("elumira"), QStringLiteral("--disable-gpu")};
    const Case cases[] = {
        {"--disable-gpu --process-per-site", none, false, true},
        {"--process-per-site  --disable-gpu", none, false, true},
        {"--process-per-site", noGpuArgument, false, true},
        {"--process-per-site", none, false, false},
        {"--disable-gpu-compositing --process-per-site", none, false, false},
        {"--disable-gpu", noGpuArgument, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(elumira::composesViewsInSoftware(c.flags, c.arguments, c.backendChosen), c.software)
            << c.flags << " / " << c.arguments.join(' ').toStdString() << " / chosen " << c.backendChosen;
    }
}

} // namespace

