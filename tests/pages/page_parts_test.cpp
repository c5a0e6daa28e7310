// Shared page pieces: service picture URLs, lazy images, rating stars, the page head, and book tiles, whose
// calls reach the program intact from a real page whatever their values hold.
#include "pages/html.h"
#include "pages/page_parts.h"
#include "pages/page_writer.h"
#include "tests/support/page_view.h"
#include "tests/support/page_text.h"

#include <gtest/gtest.h>

using namespace elumira::pages;
using elumira::Json;
using elumira::ProcessMessage;

using elumira::test::kService;
namespace {

TEST(PagePartsTest, pictureUrl_isServiceSchemeHostAndPortThenFolderThenFileName)
{
    const struct
    {
        QString service;
        PictureFolder folder;
        QString fileName;
        QString expected;
    } cases[] = {
        {kService, PictureFolder::Logo, QStringLiteral("logo.png"),
         QStringLiteral("http://127.0.0.1:8765/prod/img/logo/logo.png")},
        {QStringLiteral("https://api.telmarin.example"), PictureFolder::Cover, QStringLiteral("sampul 1.jpg"),
         QStringLiteral("https://api.telmarin.example/prod/img/cover/sampul 1.jpg")},
        {QStringLiteral("https://api.telmarin.example"), PictureFolder::Banner, QStringLiteral("b.jpg"),
         QStringLiteral("https://api.telmarin.example/prod/img/banner/b.jpg")},
        // A missing file name leaves the URL of the folder.
        {QStringLiteral("https://api.telmarin.example"), PictureFolder::Logo, QString(),
         QStringLiteral("https://api.telmarin.example/prod/img/logo/")},
        {kService + QStringLiteral("/"), PictureFolder::Cover, QString(),
         QStringLiteral("http://127.0.0.1:8765/prod/img/cover/")},
        // Only the host part of the service URL counts.
        {QStringLiteral("https://tamu:rahasia@api.telmarin.example:8443/layanan/v1?x=1"), PictureFolder::Cover,
         QStringLiteral("x.jpg"), QStringLiteral("https://api.telmarin.example:8443/prod/img/cover/x.jpg")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pictureUrl(c.service, c.folder, c.fileName), c.expected) << c.service.toStdString();
}

TEST(PagePartsTest, lazyImageAndRatingStars_keepValuesInsideTheirAttributes)
{
    EXPECT_EQ(
        lazyImage(QLatin1String(kBannerPlaceholder), QStringLiteral("http://h/prod/img/banner/a\"b&c.jpg"),
                  QStringLiteral("banner"), QStringLiteral("img-responsive lazyload"),
                  scriptCallAttribute(QStringLiteral("openBanner"), {"https://contoh.id/?a=1&b=2"})),
        QStringLiteral("<img src=\"img/loading-banner.jpg\" data-src=\"http://h/prod/img/banner/a&quot;b&amp;c.jpg\" "
                       "alt=\"banner\" class=\"img-responsive lazyload\" "
                       "onClick=\"app.openBanner('https://contoh.id/?a=1&amp;b=2')\">"));
    EXPECT_EQ(lazyImage(QLatin1String(kCoverPlaceholder), QStringLiteral("u.jpg"), QStringLiteral("book"),
                        QStringLiteral("img-responsive lazyload")),
              QStringLiteral("<img src=\"img/loading.jpg\" data-src=\"u.jpg\" alt=\"book\" "
                             "class=\"img-responsive lazyload\">"));

    EXPECT_EQ(ratingStars(QStringLiteral("4")),
              QStringLiteral("<input class=\"rating-detail\" type=\"number\" min=\"0\" max=\"5\" step=\"1\" "
                             "data-size=\"sm\" value=\"4\">"));
    EXPECT_EQ(ratingStars(QStringLiteral("3\" onfocus=\"x"), QStringLiteral("rating")),
              QStringLiteral("<input id=\"rating\" class=\"rating-detail\" type=\"number\" min=\"0\" max=\"5\" "
                             "step=\"1\" data-size=\"sm\" value=\"3&quot; onfocus=&quot;x\">"));
}

TEST(PagePartsTest, catalogueHead_linksTheSheetsInOrderThenHoldsTheStyleBlock)
{
    EXPECT_EQ(catalogueHead(QStringLiteral("Index"), QStringLiteral(".a { color: red; }\r\n.b { color: blue; }")),
              QStringLiteral("<!DOCTYPE html>\r\n"
                             "<html lang=\"en\">\r\n"
                             "<head>\r\n"
                             "<meta charset=\"utf-8\">\r\n"
                             "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\r\n"
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
                             "<title>Index</title>\r\n"
                             "<link href=\"css/bootstrap.min.css\" rel=\"stylesheet\">\r\n"
                             "<link href=\"plugins/slick-slider/slick/slick-theme.css\" rel=\"stylesheet\">\r\n"
                             "<link href=\"plugins/slick-slider/slick/slick.css\" rel=\"stylesheet\">\r\n"
                             "<link href=\"plugins/bootstrap-star-rating/css/star-rating.css\" rel=\"stylesheet\">\r\n"
                             "<link href=\"css/style.css\" rel=\"stylesheet\">\r\n"
                             "<style>\r\n"
                             ".a { color: red; }\r\n.b { color: blue; }\r\n"
                             "</style>\r\n"
                             "</head>"));
    const QString detailHead = catalogueHeadStart(QStringLiteral("Detail Buku"), HeadLinks::BootstrapAndOwn);
    EXPECT_TRUE(detailHead.endsWith(QStringLiteral("<title>Detail Buku</title>\r\n"
                                                   "<link href=\"css/bootstrap.min.css\" rel=\"stylesheet\">\r\n"
                                                   "<link href=\"css/style.css\" rel=\"stylesheet\">")))
        << detailHead.toStdString();
}

const char *const kTileItem = R"json({"id_konten":"77","img":"sampul 77.jpg","judul":"Kopi & <i>Senja</i>",
    "penulis":"Dee \"Lestari\"","stok":2,"qty":"5","nilai_rate":4})json";

// One tile; FUNCTION, TITLE and AUTHOR vary with the kind of tile.
const char *const kTileTemplate =
    R"x(<div class="col-md-2 col-sm-2 col-xs-12 list-item-wrap"><div class="list-item">)x"
    R"x(<a href="javascript:void(0);" onClick="app.FUNCTION('77')">)x"
    R"x(<img src="img/loading.jpg" data-src="http://127.0.0.1:8765/prod/img/cover/sampul 77.jpg" alt="book" )x"
    R"x(class="img-responsive center-block img-books lazyload">)x"
    R"x(<div class="describe-wrap"><h3 class="title-books">TITLE</h3><h4 class="author">AUTHOR</h4>)x"
    R"x(<h4 class="author">Stok : 2/5</h4>)x"
    R"x(<input class="rating-detail" type="number" min="0" max="5" step="1" data-size="sm" value="4">)x"
    R"(</div></a></div></div>)";

TEST(PagePartsTest, bookTile_callsItsPagesDetailFunctionAndEscapesTitleAndAuthorWhereThatPageDoes)
{
    const QString escapedTitle = QStringLiteral("Kopi &amp; &lt;i&gt;Senja&lt;/i&gt;");
    const QString escapedAuthor = QStringLiteral("Dee &quot;Lestari&quot;");
    const QString rawTitle = QStringLiteral("Kopi & <i>Senja</i>");
    const QString rawAuthor = QStringLiteral("Dee \"Lestari\"");
    const struct
    {
        TileKind kind;
        const char *function;
        QString title;
        QString author;
    } cases[] = {
        {TileKind::Home, "detail", escapedTitle, escapedAuthor},
        {TileKind::HomeSection, "detailFromSection", rawTitle, rawAuthor},
        {TileKind::Category, "detailFromCategory", rawTitle, rawAuthor},
        {TileKind::Search, "detailFromSearch", escapedTitle, escapedAuthor},
    };
    const Json item = Json::parse(kTileItem);
    for (const auto &c : cases) {
        QString expected = QString::fromUtf8(kTileTemplate);
        expected.replace(QLatin1String("FUNCTION"), QLatin1String(c.function));
        expected.replace(QLatin1String("TITLE"), c.title);
        expected.replace(QLatin1String("AUTHOR"), c.author);
        EXPECT_EQ(bookTile(item, c.kind, kService), expected) << c.function;
        EXPECT_EQ(tileDetailFunction(c.kind), QLatin1String(c.function));
    }
}

TEST(PagePartsTest, bookTile_missingFieldsReadAsEmptyValues)
{
    EXPECT_EQ(bookTile(Json::object(), TileKind::Home, kService),
              QStringLiteral(R"x(<div class="col-md-2 col-sm-2 col-xs-12 list-item-wrap"><div class="list-item">)x"
                             R"x(<a href="javascript:void(0);" onClick="app.detail('')">)x"
                             R"x(<img src="img/loading.jpg" data-src="http://127.0.0.1:8765/prod/img/cover/" )x"
                             R"x(alt="book" class="img-responsive center-block img-books lazyload">)x"
                             R"x(<div class="describe-wrap"><h3 class="title-books"></h3><h4 class="author"></h4>)x"
                             R"x(<h4 class="author">Stok : /</h4>)x"
                             R"x(<input class="rating-detail" type="number" min="0" max="5" step="1" )x"
                             R"x(data-size="sm" value="">)x"
                             R"x(</div></a></div></div>)x"));
}

class PagePartsViewTest : public elumira::test::PageViewTest
{
};

// Values that would end a script argument, an attribute or a script element if they were not escaped.
QString hostileValue()
{
    return QStringLiteral("Tom's \"Kopi\" \\ </script> & <b>x</b> &amp; 漢字\r\nbaris") + QChar(0x2028) +
           QStringLiteral("akhir");
}

TEST_F(PagePartsViewTest, tilesAndCalls_withApostrophesQuotesBackslashesAndScriptEnds_sendTheExactValues)
{
    const QString value = hostileValue();
    const QString title = QStringLiteral("Kopi & <b>Senja</b> \"Tom's\"");
    const TileKind kinds[] = {TileKind::Home, TileKind::HomeSection, TileKind::Category, TileKind::Search};

    Json item = Json::object();
    item["id_konten"] = value.toStdString();
    item["judul"] = title.toStdString();
    item["img"] = "x.jpg";

    PageText page;
    page << catalogueHead(QStringLiteral("Index"), QString()) << "<body>" << overlayDiv();
    for (const TileKind kind : kinds)
        page << bookTile(item, kind, kService);
    page << QStringLiteral("<a id=\"section\" href=\"javascript:void(0);\" onClick=\"%1\">Lihat Semua</a>")
                .arg(scriptCallAttribute(QStringLiteral("homeDetail"), {value, value}))
         << QStringLiteral("<script>function fromScript() { %1; }</script>")
                .arg(scriptCall(QStringLiteral("bacaKalimat"), {value, value}))
         << "<p id=\"end\">end</p>"
         << "</body>"
         << "</html>";
    showPage(QStringLiteral("index.html"), page.text());

    // Nothing after the values was swallowed by them.
    ASSERT_EQ(js(QStringLiteral("document.querySelectorAll('.list-item a').length")).toInt(), 4);
    ASSERT_EQ(js(QStringLiteral("document.getElementById('end') !== null")), QVariant(true));

    for (int i = 0; i < 4; ++i) {
        js(QStringLiteral("document.querySelectorAll('.list-item a')[%1].click()").arg(i));
        EXPECT_EQ(nextMessage(), ProcessMessage(tileDetailFunction(kinds[i]), {value}));
    }
    js(QStringLiteral("document.getElementById('section').click()"));
    EXPECT_EQ(nextMessage(), ProcessMessage(QStringLiteral("homeDetail"), {value, value}));
    js(QStringLiteral("fromScript()"));
    EXPECT_EQ(nextMessage(), ProcessMessage(QStringLiteral("bacaKalimat"), {value, value}));
    EXPECT_TRUE(noFurtherMessage());

    // Pages that escape the title show its characters; the others let its mark-up act.
    const QString titles = QStringLiteral("Array.from(document.querySelectorAll('.title-books'))");
    EXPECT_EQ(js(titles + QStringLiteral(".map(h => h.textContent)")).toStringList(),
              QStringList(
                  {title, QStringLiteral("Kopi & Senja \"Tom's\""), QStringLiteral("Kopi & Senja \"Tom's\""), title}));
    EXPECT_EQ(js(titles + QStringLiteral(".map(h => h.querySelectorAll('b').length).join(',')")),
              QVariant(QStringLiteral("0,1,1,0")));
}

} // namespace
