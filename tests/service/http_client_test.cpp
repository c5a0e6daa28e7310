// The transport against a hostile or broken service: answers too large or too slow in all, redirects, the member's
// headers kept to the service's own address, the service addresses accepted, and what the log says at start.
#include "common/dialogs.h"
#include "service/http_client.h"
#include "service/lekora_lib.h"
#include "tests/support/capture_server.h"
#include "tests/support/log_recorder.h"
#include "tests/support/short_request_limits.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>


#include <sys/resource.h>

#include <memory>

using elumira::HttpRequest;
using elumira::HttpResult;
using elumira::Json;
using elumira::performRequest;
using elumira::RecordingDialogs;
using elumira::RequestLimits;
using elumira::TLekoraLib;
using elumira::test::CannedResponse;
using elumira::test::CapturedRequest;
using elumira::test::CaptureServer;
using elumira::test::LogRecorder;
using elumira::test::ScopedRequestLimits;

namespace {

constexpr qint64 kMb = 1024 * 1024;

bool carriesProgramHeaders(const CapturedRequest &request)
{
    for (const QByteArray name : {"CLIENTID", "OS", "UUID", "KEY", "USERID", "USERLEVEL"}) {
        if (request.hasHeader(name))
            return true;
    }
    return false;
}

CannedResponse redirectTo(const QByteArray &location)
{
    CannedResponse response{302, "Found", "text/html", ""};
    response.headers = {{"Location", location}};
    return response;
}

CannedResponse endlessBody(int trickleMs = 0)
{
    CannedResponse response;
    response.endless = true;
    response.trickleMs = trickleMs;
    return response;
}

// The most memory this process has held so far, in kB.
long peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString msgOf(const Json &answer)
{
    return QString::fromStdString(answer.value("msg", ""));
}

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ELUMIRA_SERVICE_URL", server.url());
        service = std::make_unique<TLekoraLib>(dialogs);
        service->setUserJson(Json::parse(R"json({"code":"200","data":{"nama":"Sri Wahyuni","username":"sriw",
            "level":"2","tgl_berakhir":"2027-06-30","token":"tok-81f2","photo":"sri.jpg","id_user":"1207"}})json"));
    }
    void TearDown() override
    {
        service.reset();
        qunsetenv("ELUMIRA_SERVICE_URL");
        qunsetenv("ELUMIRA_CA_BUNDLE");
    }

    CaptureServer server;
    // Another host as far as the client can tell: the same computer on another port.
    CaptureServer elsewhere;
    RecordingDialogs dialogs;
    std::unique_ptr<TLekoraLib> service;
};

TEST_F(HttpClientTest, limits_jsonAnswersAndBookDownloadsHaveTheirOwn)
{
    const RequestLimits defaults;
    EXPECT_EQ(defaults.connectTimeoutMs, 15000);
    EXPECT_EQ(defaults.stallTimeoutMs, 60000);
    EXPECT_EQ(defaults.downloadTimeoutMs, 60000);
    EXPECT_EQ(defaults.totalTimeoutMs, 120000);
    EXPECT_EQ(defaults.downloadTotalTimeoutMs, 30 * 60 * 1000);
    EXPECT_EQ(defaults.answerByteLimit, 16 * kMb);
    EXPECT_EQ(defaults.downloadByteLimit, 2048 * kMb);

    const HttpRequest json;
    EXPECT_EQ(json.totalTimeoutMs, defaults.totalTimeoutMs);
    EXPECT_EQ(json.maxBodyBytes, defaults.answerByteLimit);
    EXPECT_FALSE(json.followRedirects);

    const HttpRequest book = service->bookFileRequest(QStringLiteral("buku.pdf"));
    EXPECT_EQ(book.url, QString::fromLatin1(server.url()) + QStringLiteral("/pc/lkr/buku.pdf"));
    EXPECT_EQ(book.connectTimeoutMs, defaults.downloadTimeoutMs);
    EXPECT_EQ(book.readTimeoutMs, defaults.downloadTimeoutMs);
    EXPECT_EQ(book.totalTimeoutMs, defaults.downloadTotalTimeoutMs);
    EXPECT_EQ(book.maxBodyBytes, defaults.downloadByteLimit);
    EXPECT_TRUE(book.followRedirects);
    EXPECT_TRUE(book.headers.isEmpty());
}

TEST(HttpClientLimitText, limitsAreNamedInTheUnitThatStatesThemWhole)
{
    constexpr qint64 kMb = 1024 * 1024;
    const std::pair<qint64, const char *> sizes[] = {
        {16 * kMb, "16 MB"}, {2048 * kMb, "2 GB"}, {3 * kMb / 2, "1572864 bytes"}, {0, "0 bytes"}};
    for (const auto &[bytes, text] : sizes)
        EXPECT_EQ(elumira::limitSizeText(bytes), QLatin1String(text)) << bytes;
    const std::pair<qint64, const char *> times[] = {{30 * 60 * 1000, "30 minutes"}, {60000, "1 minute"},
                                                     {120000, "2 minutes"},       {90000, "90 seconds"},
                                                     {1000, "1 second"},          {1500, "1500 ms"}};
    for (const auto &[ms, text] : times)
        EXPECT_EQ(elumira::limitTimeText(ms), QLatin1String(text)) << ms;
}

TEST_F(HttpClientTest, jsonAnswer_endlessBody_endsPastSixteenMegabytesWithItsMarker_memoryBounded)
{
    server.setDefault(endlessBody());
    const long before = peakResidentKb();
    const Json answer = service->BannerRequest();
    const long grown = peakResidentKb() - before;
    EXPECT_EQ(answer.value("code", ""), "500");
    EXPECT_EQ(msgOf(answer), QStringLiteral("#410 Answer too large: more than 16 MB"));
    // The service did send more than the limit before the client hung up on it.
    EXPECT_TRUE(elumira::test::waitUntil([this] { return server.sentBodyBytes() > 16 * kMb; }));
    // The answer never took more than the limit (the buffer grows by doubling, so the old ones add as much again
    // while the allocator keeps them).
    EXPECT_LT(grown, 64 * 1024) << grown << " kB";
}

TEST_F(HttpClientTest, answer_exactlyAtTheLimitTaken_oneByteMoreRefused_alsoWhenOnlyAnnounced)
{
    const ScopedRequestLimits limits([](RequestLimits &l) { l.answerByteLimit = kMb; });
    HttpRequest request;
    request.path = QStringLiteral("/api/wl/listBanner");

    server.queue({200, "OK", "application/json", QByteArray(kMb, ' ')});
    const HttpResult whole = performRequest(request);
    EXPECT_TRUE(whole.ok()) << whole.error.toStdString();
    EXPECT_EQ(whole.body.size(), kMb);
    EXPECT_LE(whole.body.capacity(), kMb);

    server.queue({200, "OK", "application/json", QByteArray(kMb + 1, ' ')});
    const HttpResult over = performRequest(request);
    EXPECT_FALSE(over.transferred);
    EXPECT_EQ(over.error, QStringLiteral("Answer too large: more than 1 MB"));
    EXPECT_TRUE(over.body.isEmpty());

    // A size announced beyond the limit is refused before the body, however little of it comes.
    CannedResponse announced{200, "OK", "application/json", R"({"code":"200"})"};
    announced.announcedLength = kMb + 1;
    server.queue(announced);
    const HttpResult early = performRequest(request);
    EXPECT_FALSE(early.transferred);
    EXPECT_EQ(early.error, QStringLiteral("Answer too large: more than 1 MB"));
}

TEST_F(HttpClientTest, bookFile_largerThanAnyAnswer_taken_endlessOne_endsAtTheBookLimit)
{
    const ScopedRequestLimits limits([](RequestLimits &l) {
        l.answerByteLimit = kMb;
        l.downloadByteLimit = 4 * kMb;
    });
    server.queue({200, "OK", "application/pdf", QByteArray(3 * kMb, '%')});
    const HttpResult book = performRequest(service->bookFileRequest(QStringLiteral("buku.pdf")));
    EXPECT_TRUE(book.ok()) << book.error.toStdString();
    EXPECT_EQ(book.body.size(), 3 * kMb);

    server.queue(endlessBody());
    const HttpResult endless = performRequest(service->bookFileRequest(QStringLiteral("buku.pdf")));
    EXPECT_FALSE(endless.transferred);
    EXPECT_EQ(endless.error, QStringLiteral("Answer too large: more than 4 MB"));
    EXPECT_EQ(server.requests().last().path, "/pc/lkr/buku.pdf");
}

TEST_F(HttpClientTest, jsonRequest_tricklingUnderTheStallLimit_givesUpAtTheTotalLimitWithItsMarker)
{
    const ScopedRequestLimits limits([](RequestLimits &l) {
        l.stallTimeoutMs = 3000;
        l.totalTimeoutMs = 1500;
    });
    // A byte every 100 ms: the stall limit alone would wait for ever.
    server.setDefault(endlessBody(100));
    const Json answer = service->BannerRequest();
    // The marker names the limit that ended the request: the total one, while bytes kept coming.
    EXPECT_EQ(msgOf(answer), QStringLiteral("#410 Operation timed out: no whole answer within 1500 ms"));
    EXPECT_GT(server.sentBodyBytes(), 0);
}

TEST_F(HttpClientTest, bookDownload_trickling_givesUpAtItsOwnTotalLimit)
{
    const ScopedRequestLimits limits([](RequestLimits &l) {
        l.downloadTimeoutMs = 3000;
        l.downloadTotalTimeoutMs = 1500;
    });
    server.setDefault(endlessBody(100));
    const HttpResult book = performRequest(service->bookFileRequest(QStringLiteral("buku.pdf")));
    EXPECT_FALSE(book.transferred);
    EXPECT_EQ(book.error, QStringLiteral("Operation timed out: no whole answer within 1500 ms"));
}

TEST_F(HttpClientTest, bookDownload_fiveRedirectsFollowed_aSixthRefused)
{
    auto chainOf = [this](int redirects) {
        server.clear();
        for (int i = 1; i <= redirects; ++i)
            server.queue(redirectTo("/hop" + QByteArray::number(i)));
        server.queue({200, "OK", "application/pdf", "%PDF-1.4 buku"});
        return performRequest(service->bookFileRequest(QStringLiteral("buku.pdf")));
    };
    const HttpResult five = chainOf(5);
    EXPECT_TRUE(five.ok()) << five.error.toStdString();
    EXPECT_EQ(five.body, "%PDF-1.4 buku");
    ASSERT_EQ(server.requests().size(), 6);
    EXPECT_EQ(server.requests().last().path, "/hop5");

    const HttpResult six = chainOf(6);
    EXPECT_FALSE(six.transferred);
    EXPECT_EQ(six.error, QStringLiteral("Too many redirects: more than 5"));
    // The sixth redirect's address was never asked for.
    ASSERT_EQ(server.requests().size(), 6);
    EXPECT_EQ(server.requests().last().path, "/hop5");
}

TEST_F(HttpClientTest, redirectToAnotherHost_followedWithoutTheProgramHeaders)
{
    server.queue(redirectTo(elsewhere.url() + "/buku.pdf"));
    elsewhere.queue({200, "OK", "application/pdf", "%PDF-1.4 buku"});
    // Even a download that carried the member's session leaves it behind at the service.
    HttpRequest request = service->bookFileRequest(QStringLiteral("buku.pdf"));
    request.headers = service->headers(TLekoraLib::HeaderSet::Member);
    const HttpResult book = performRequest(request);
    EXPECT_TRUE(book.ok()) << book.error.toStdString();
    EXPECT_EQ(book.body, "%PDF-1.4 buku");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("KEY"), "tok-81f2");
    ASSERT_EQ(elsewhere.requests().size(), 1);
    EXPECT_EQ(elsewhere.requests().first().path, "/buku.pdf");
    EXPECT_FALSE(carriesProgramHeaders(elsewhere.requests().first()));
}

TEST_F(HttpClientTest, redirectToAnythingButTheWeb_refused)
{
    const struct
    {
        QByteArray location;
        QString error;
    } cases[] = {
        {"ftp://127.0.0.1/buku.pdf",
         QStringLiteral("Refused redirect to ftp://127.0.0.1:21: it is not an http or https address")},
        {"file:///etc/passwd", QStringLiteral("Refused redirect: not a web address")},
    };
    for (const auto &c : cases) {
        server.queue(redirectTo(c.location));
        const HttpResult book = performRequest(service->bookFileRequest(QStringLiteral("buku.pdf")));
        EXPECT_FALSE(book.transferred) << c.location.constData();
        EXPECT_EQ(book.error, c.error);
    }
}

TEST_F(HttpClientTest, jsonRequests_followNoRedirect)
{
    server.queue(redirectTo(elsewhere.url() + "/api/wl/listBanner"));
    const Json answer = service->BannerRequest();
    EXPECT_EQ(msgOf(answer), QStringLiteral("#410 HTTP/1.1 302 Found"));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(HttpClientTest, annotationFile_anywhereButTheService_refusedAndNothingSent)
{
    const QByteArray port = QByteArray::number(server.port());
    const QString serviceOrigin = QString::fromLatin1(server.url());
    const struct
    {
        const char *what;
        QByteArray address;
        QString origin;
    } cases[] = {
        {"another port", elsewhere.url() + "/anotasi.json", QString::fromLatin1(elsewhere.url())},
        {"another name of the same computer", "http://localhost:" + port + "/anotasi.json",
         QStringLiteral("http://localhost:") + QString::fromLatin1(port)},
        {"another scheme", "https://127.0.0.1:" + port + "/anotasi.json",
         QStringLiteral("https://127.0.0.1:") + QString::fromLatin1(port)},
    };
    for (const auto &c : cases) {
        const HttpResult saved = service->AnnotationFileRequest(QString::fromLatin1(c.address));
        EXPECT_FALSE(saved.transferred) << c.what;
        EXPECT_EQ(saved.failureMessage(), QStringLiteral("Refused address %1: the member's session goes only to the "
                                                         "service at %2")
                                              .arg(c.origin, serviceOrigin))
            << c.what;
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // The service's own address, however it is written, is fetched with the member's session.
    server.queue({200, "OK", "application/json", R"({"data":[]})"});
    const HttpResult saved =
        service->AnnotationFileRequest(QStringLiteral("HTTP://127.0.0.1:%1/anotasi.json").arg(server.port()));
    EXPECT_TRUE(saved.ok()) << saved.error.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("KEY"), "tok-81f2");
}

TEST_F(HttpClientTest, anOptionLibcurlRefuses_failsTheRequestAndNothingIsSent)
{
    HttpRequest request;
    request.path = QStringLiteral("/api/wl/listBanner");
    request.maxBodyBytes = -1;
    const HttpResult result = performRequest(request);
    EXPECT_FALSE(result.transferred);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("Cannot set the HTTP option CURLOPT_MAXFILESIZE_LARGE: ")))
        << result.error.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpClientTest, serviceAddress_httpsAnywhere_plainHttpOnlyOnThisComputer)
{
    const char *accepted[] = {
        "https://api.telmarin.example", "https://192.0.2.1:8443/", "http://127.0.0.1:8765", "http://127.200.1.9",
        "http://localhost:8765/",       "http://LOCALHOST",        "http://[::1]:8765"};
    for (const char *address : accepted) {
        qputenv("ELUMIRA_SERVICE_URL", address);
        EXPECT_EQ(elumira::serviceAddressRefusal(), QString()) << address;
    }
    const char *refused[] = {"http://192.0.2.1",         "http://api.telmarin.example", "http://127.0.0.1.example.net",
                             "http://localhost.example", "http://[::2]:8765",           "ftp://127.0.0.1",
                             "file:///etc/passwd",       "nothing like an address"};
    for (const char *address : refused) {
        qputenv("ELUMIRA_SERVICE_URL", address);
        EXPECT_TRUE(elumira::serviceAddressRefusal().startsWith(QStringLiteral("Refused service address ")))
            << address << ": " << elumira::serviceAddressRefusal().toStdString();
    }
}

TEST_F(HttpClientTest, refusedServiceAddress_everyRequestFailsWithTheReason)
{
    qputenv("ELUMIRA_SERVICE_URL", "http://192.0.2.1:8765");
    const QString reason =
        QStringLiteral("Refused service address http://192.0.2.1:8765: plain http is allowed only on "
                       "this computer (localhost, 127.0.0.0/8, ::1)");
    EXPECT_EQ(elumira::serviceAddressRefusal(), reason);
    EXPECT_EQ(msgOf(service->checkAppVersionRequest()), QStringLiteral("#301 ") + reason);
    EXPECT_EQ(msgOf(service->LoginRequest(QStringLiteral("sriw"), QStringLiteral("rahasia"))),
              QStringLiteral(" #387 ") + reason);
    EXPECT_EQ(msgOf(service->BannerRequest()), QStringLiteral("#410 ") + reason);
    EXPECT_EQ(performRequest(service->bookFileRequest(QStringLiteral("buku.pdf"))).error, reason);
}

TEST_F(HttpClientTest, logServiceSettings_saysWhichOverridesAreInForce)
{
    LogRecorder log("elumira.service");
    qunsetenv("ELUMIRA_SERVICE_URL");
    elumira::logServiceSettings();
    EXPECT_EQ(log.take(), QStringList());

    qputenv("ELUMIRA_SERVICE_URL", "http://127.0.0.1:8765/");
    elumira::logServiceSettings();
    QStringList lines = log.take();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("warning: ELUMIRA_SERVICE_URL is set: the service is http://127.0.0.1:8765, not the built-in ")))
        << lines[0].toStdString();

    qputenv("ELUMIRA_SERVICE_URL", "http://192.0.2.1");
    elumira::logServiceSettings();
    lines = log.take();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1],
              QStringLiteral("warning: Refused service address http://192.0.2.1:80: plain http is allowed only "
                             "on this computer (localhost, 127.0.0.0/8, ::1); every request fails and nothing "
                             "is sent"));

    qunsetenv("ELUMIRA_SERVICE_URL");
    qputenv("ELUMIRA_CA_BUNDLE", "/nonexistent/ca.pem");
    elumira::logServiceSettings();
    EXPECT_EQ(log.take(),
              QStringList({QStringLiteral("warning: ELUMIRA_CA_BUNDLE is set: the CA certificates in "
                                          "/nonexistent/ca.pem are trusted besides the system's"),
                           QStringLiteral("warning: /nonexistent/ca.pem cannot be read: every https request "
                                          "fails")}));
}

} // namespace
