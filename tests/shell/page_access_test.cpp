// The rules of what the library pages may reach: the program's own pages, the origins pictures may come from,
// and the service's addresses that may go to the desktop.
#include "shell/page_access.h"

#include <gtest/gtest.h>

#include <QUrl>

using elumira::Json;

namespace {

TEST(PageAccess, ownPages_areTheHtmlFilesInsideTheFolder)
{
    const QString folder = QStringLiteral("/home/sari/.local/share/QWT5062rxm");
    const struct
    {
        const char *address;
        bool own;
    } cases[] = {
        {"file:///home/sari/.local/share/QWT5062rxm/index.html", true},
        {"file:///home/sari/.local/share/QWT5062rxm/index.html?reload=3", true},
        {"file:///home/sari/.local/share/QWT5062rxm/index.html#myModal", true},
        {"file:///home/sari/.local/share/QWT5062rxm/sub/page.html", true},
        {"file:///home/sari/.local/share/QWT5062rxm/./detail.html", true},
        // Not a page, not inside, or only seemingly inside.
        {"file:///home/sari/.local/share/QWT5062rxm/js/jquery.js", false},
        {"file:///home/sari/.local/share/QWT5062rxm/.html", false},
        {"file:///home/sari/.local/share/QWT5062rxm", false},
        {"file:///home/sari/.local/share/QWT5062rxm/", false},
        {"file:///home/sari/.local/share/QWT5062rxm-other/index.html", false},
        {"file:///home/sari/.local/share/QWT5062rxm/../index.html", false},
        {"file:///home/sari/.local/share/QWT5062rxm/%2E%2E/x.html", false},
        {"file:///etc/hostname", false},
        {"file:///tmp/index.html", false},
        {"file://otherhost/home/sari/.local/share/QWT5062rxm/index.html", false},
        {"http://127.0.0.1:8765/index.html", false},
        {"data:text/html,<p>x</p>", false},
        {"about:blank", false},
        {"index.html", false},
        {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(elumira::isOwnPage(QUrl(QString::fromUtf8(c.address)), folder), c.own) << c.address;
        EXPECT_EQ(elumira::isOwnPage(QUrl(QString::fromUtf8(c.address)), folder + QLatin1Char('/')), c.own)
            << c.address;
    }
    EXPECT_FALSE(elumira::isOwnPage(QUrl(QStringLiteral("file:///index.html")), QString()));
}

TEST(PageAccess, webOrigin_isSchemeHostAndPort)
{
    const struct
    {
        const char *address;
        const char *origin;
    } cases[] = {
        {"https://API.Telmarin.example/prod/img/cover/a.jpg", "https://api.telmarin.example:443"},
        {"https://api.telmarin.example:443/x", "https://api.telmarin.example:443"},
        {"http://127.0.0.1:8765/prod/img/logo/l.png", "http://127.0.0.1:8765"},
        {"http://user:secret@127.0.0.1/x", "http://127.0.0.1:80"},
        {"HTTP://example.org", "http://example.org:80"},
        {"file:///etc/hostname", ""},
        {"ftp://example.org/a.jpg", ""},
        {"data:image/png;base64,AAAA", ""},
        {"/prod/img/cover/a.jpg", ""},
        {"https:///a.jpg", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(elumira::webOrigin(QUrl(QString::fromUtf8(c.address))), QLatin1String(c.origin)) << c.address;
}

// From the code: covers, banners and logos are placed under the service's own address (pages::pictureUrl), the
// detail page's cover and the intro picture are full addresses of the service's answers, and the partner
// configuration names one address in full, foto_intro.
TEST(PageAccess, pictures_comeFromTheServiceAndThePartnersIntroPictureOnly)
{
    const QString https = QStringLiteral("https://api.telmarin.example");
    const QString http = QStringLiteral("http://127.0.0.1:8765");
    const auto partner = [](const char *intro) {
        return Json::parse(
            std::string(R"({"code":"200","data":{"logo":"logo.png","logo_login":"l.png","foto_intro":)") + intro +
            "}}");
    };
    EXPECT_EQ(elumira::partnerPictureOrigins(partner(R"("https://cdn.telmarin.example/intro/a.jpg")"), https),
              QStringList{QStringLiteral("https://cdn.telmarin.example:443")});
    EXPECT_EQ(elumira::partnerPictureOrigins(partner(R"("  https://cdn.telmarin.example:8443/a.jpg\n")"), https),
              QStringList{QStringLiteral("https://cdn.telmarin.example:8443")});
    // Plain http only while the service itself is http; anything that is no web address names nothing.
    EXPECT_TRUE(elumira::partnerPictureOrigins(partner(R"("http://cdn.telmarin.example/a.jpg")"), https).isEmpty());
    EXPECT_EQ(elumira::partnerPictureOrigins(partner(R"("http://cdn.telmarin.example/a.jpg")"), http),
              QStringList{QStringLiteral("http://cdn.telmarin.example:80")});
    for (const char *intro :
         {R"("file:///etc/a.jpg")", R"j("javascript:alert(1)")j", R"("a.jpg")", R"("")", "null", R"({"x":1})", "12"})
        EXPECT_TRUE(elumira::partnerPictureOrigins(partner(intro), https).isEmpty()) << intro;
    EXPECT_TRUE(elumira::partnerPictureOrigins(Json::parse(R"({"data":[]})"), https).isEmpty());
    EXPECT_TRUE(elumira::partnerPictureOrigins(Json::parse("[]"), https).isEmpty());
    EXPECT_TRUE(elumira::partnerPictureOrigins(Json(), https).isEmpty());

    const QStringList others{QStringLiteral("https://cdn.telmarin.example:443")};
    const struct
    {
        const char *address;
        bool allowed;
    } cases[] = {
        {"https://api.telmarin.example/prod/img/cover/a.jpg", true},
        {"https://api.telmarin.example:443/prod/img/banner/b.jpg", true},
        {"https://cdn.telmarin.example/intro/a.jpg", true},
        {"http://api.telmarin.example/prod/img/cover/a.jpg", false},
        {"https://api.telmarin.example:8443/a.jpg", false},
        {"https://telmarin.example/a.jpg", false},
        {"https://evil.example/?password", false},
        {"https://api.telmarin.example.evil.example/a.jpg", false},
        {"file:///home/sari/a.jpg", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(elumira::isAllowedPictureAddress(QUrl(QString::fromUtf8(c.address)), https, others), c.allowed)
            << c.address;
}

TEST(PageAccess, serviceLinks_goToTheDesktopOnlyAsWebAddresses)
{
    const QString https = QStringLiteral("https://api.telmarin.example");
    const QString http = QStringLiteral("http://127.0.0.1:8765");
    const struct
    {
        const char *address;
        bool withHttpsService;
        bool withHttpService;
    } cases[] = {
        {"https://telmarin.example/acara?id=5&x=%20y", true, true},
        {"HTTPS://telmarin.example/acara", true, true},
        {"http://telmarin.example/acara", false, true},
        {"file:///etc/passwd", false, false},
        {"FILE:///etc/passwd", false, false},
        {"smb://192.0.2.1/x", false, false},
        {"ssh://192.0.2.1", false, false},
        {"sftp://192.0.2.1/x", false, false},
        {"javascript:alert(1)", false, false},
        {"mailto:a@telmarin.example", false, false},
        {"zoommtg://zoom.us/join?confno=1", false, false},
        {"https:///etc/passwd", false, false},
        {"https:telmarin.example", false, false},
        {"https://user:pass@telmarin.example/", false, false},
        {"https://telmarin.example@evil.example/", false, false},
        {"//evil.example/x", false, false},
        {"/etc/passwd", false, false},
        {"acara.html", false, false},
        {"#promo", false, false},
        {"", false, false},
    };
    for (const auto &c : cases) {
        const QUrl url(QString::fromUtf8(c.address));
        EXPECT_EQ(elumira::isOpenableServiceLink(url, https), c.withHttpsService) << c.address;
        EXPECT_EQ(elumira::isOpenableServiceLink(url, http), c.withHttpService) << c.address;
    }
}

} // namespace
