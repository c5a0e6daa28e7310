// Every service request on the wire (method, path, body, program headers in order) and the error envelopes
// that replace failed answers.
#include "common/dialogs.h"
#include "service/lekora_lib.h"
#include "tests/support/capture_server.h"
#include "tests/support/short_request_limits.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

using elumira::Json;
using elumira::RecordingDialogs;
using elumira::TLekoraLib;
using elumira::test::CannedResponse;
using elumira::test::CapturedRequest;
using elumira::test::CaptureServer;

namespace {

using HeaderNames = QList<QByteArray>;

// The program's own headers of a request, in the order sent.
QList<QPair<QByteArray, QByteArray>> programHeaders(const CapturedRequest &request)
{
    // Only these six names count as the program's own. Transport headers such as Content-Type or
    // Host are skipped, and matches keep the order they were sent in, so comparisons also check
    // the order.
    static const HeaderNames own = {"CLIENTID", "OS", "UUID", "KEY", "USERID", "USERLEVEL"};
    QList<QPair<QByteArray, QByteArray>> found;
    for (const auto &header : request.headers)
        if (own.contains(header.first))
            found.append(header);
    return found;
}

// Each test gets a fresh capture server and service. The service address variable is set before
// the service is built, and the service is destroyed before the variable is unset, so no request
// can fall back to another address.
class ServiceRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ELUMIRA_SERVICE_URL", server.url());
        service = std::make_unique<TLekoraLib>(dialogs);
    }
    void TearDown() override
    {
        service.reset();
        qunsetenv("ELUMIRA_SERVICE_URL");
    }

    // Stores a successful log-in answer. Its token, id_user and level become the KEY, USERID and
    // USERLEVEL values of the member header set, and id_user is also the id sent in the log-out
    // body.
    void logIn()
    {
        service->setUserJson(Json::parse(R"json({"code":"200","data":{"nama":"Sri Wahyuni","username":"sriw",
            "level":"2","tgl_berakhir":"2027-06-30","token":"tok-81f2","photo":"sri.jpg","id_user":"1207"}})json"));
    }

    // Runs one request and returns what the server received.
    CapturedRequest capture(const std::function<Json(const TLekoraLib &)> &call)
    {
        // Clearing first means the one recorded request is this call's alone. If nothing arrived,
        // QList::value returns an empty CapturedRequest, so the caller's checks fail instead of
        // crashing.
        server.clear();
        const Json answer = call(*service);
        EXPECT_EQ(answer.value("code", ""), "200") << answer.dump();
        const auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1);
        return requests.value(0);
    }

    CaptureServer server;
    RecordingDialogs dialogs;
    std::unique_ptr<TLekoraLib> service;
};

// One row of the wire table. The header set is not a literal list; it names which of the service's
// own header lists the request must match.
struct WireCase
{
    const char *name;
    std::function<Json(const TLekoraLib &)> call;
    QByteArray method;
    QByteArray path;
    QByteArray body;
    QByteArray contentType;
    TLekoraLib::HeaderSet headers;
};

TEST_F(ServiceRequestsTest, everyRequest_loggedIn_sendsItsMethodPathBodyAndHeaders)
{
    logIn();
    using Set = TLekoraLib::HeaderSet;
    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray json = "application/json; charset=utf-8";
    // The UUID comes from the service itself, so the log-in body and the device headers are
    // checked against whatever value it holds.
    const QByteArray uuid = service->UUID().toLatin1();
    const WireCase cases[] = {
        {"version check", [](auto &s) { return s.checkAppVersionRequest(); }, "POST", "/api/wl/checkAppVersion",
         "kode=QWT5062rxm&os=WIN&versi=4", form, Set::None},
        {"log-in", [](auto &s) { return s.LoginRequest("ani@contoh.id", "k4ta sandi&"); }, "POST",
         "/api/wl/executeLogin", "user=ani%40contoh.id&pass=k4ta+sandi%26&uuid=" + uuid, form, Set::Login},
        {"banners", [](auto &s) { return s.BannerRequest(); }, "GET", "/api/wl/listBanner", "", "", Set::Member},
        {"menu", [](auto &s) { return s.CategoryRequest(); }, "GET", "/api/wl/menu", "", "", Set::Member},
        {"home page 3", [](auto &s) { return s.HomeRequest(3); }, "POST", "/api/wl/listHomepage", "page=3&limit=10",
         form, Set::Member},
        {"home section", [](auto &s) { return s.HomeDetailRequest("17"); }, "POST", "/api/wl/listHomepageDetail",
         "id_homepage=17&page=1", form, Set::Member},
        {"category", [](auto &s) { return s.CategoryContentRequest("5", "12"); }, "POST",
         "/api/wl/listContentCategory", "id_dept=5&id_kategori=12", form, Set::Member},
        {"sub-category", [](auto &s) { return s.SubCategoryContentRequest("5", "31"); }, "POST",
         "/api/wl/listContentSubCategory", "id_dept=5&id_sub_kategori=31", form, Set::Member},
        {"top read", [](auto &s) { return s.ChartContentRequest("topRead", 2); }, "POST", "/api/wl/listTopRead",
         "page=2", form, Set::Member},
        {"last read", [](auto &s) { return s.ChartContentRequest("lastRead", 1); }, "POST", "/api/wl/listLastRead",
         "page=1", form, Set::Member},
        {"last view", [](auto &s) { return s.ChartContentRequest("lastView", 4); }, "POST", "/api/wl/listLastView",
         "page=4", form, Set::Member},
        {"detail", [](auto &s) { return s.DetailContentRequest("1234"); }, "POST", "/api/wl/detailKonten",
         "id_konten=1234", form, Set::Member},
        {"search by field", [](auto &s) { return s.SearchContentRequest("penerbit", "sejarah kota", 2); }, "POST",
         "/api/wl/searching", "page=2&keyword=sejarah+kota&field=penerbit", form, Set::Member},
        {"search by sentence", [](auto &s) { return s.SearchKalimatRequest("“Kota tua” di tepi sungai", 1); },
         "POST", "/api/wl/searchingKalimat", "page=1&keyword=%E2%80%9CKota+tua%E2%80%9D+di+tepi+sungai", form,
         Set::Member},
        {"loan", [](auto &s) { return s.ReadPermissionRequest("1234"); }, "POST", "/api/wl/requestBaca",
         "id_konten=1234", form, Set::Member},
        {"return", [](auto &s) { return s.BookReturnRequest("55", "1234", "17"); }, "POST", "/api/wl/bookReturn",
         "id_konten=1234&id_baca=55&page_index=17", form, Set::Member},
        {"annotations", [](auto &s) { return s.SaveAnnotationRequest(R"({"judul":"Catatan – é"})"); }, "POST",
         "/api/wl/saveAnotasi", "{\"judul\":\"Catatan \xE2\x80\x93 \xC3\xA9\"}", json, Set::Member},
        {"copied text", [](auto &s) { return s.SaveCopyText(R"({"data":[]})"); }, "POST", "/api/wl/copyText",
         R"({"data":[]})", json, Set::Member},
        {"forgot password", [](auto &s) { return s.ForgotPasswordRequest("ani@contoh.id"); }, "POST",
         "/api/wl/forgotPassword", "username=ani%40contoh.id", form, Set::Device},
        {"read status", [](auto &s) { return s.UpdateReadStatusRequest("55", "1"); }, "POST",
         "/api/wl/updateReadStatus", "id_baca=55&status=1", form, Set::Member},
        {"log-out", [](auto &s) { return s.Logoutrequest(); }, "POST", "/api/wl/executeLogout", "id_user=1207", form,
         Set::Member},
    };

    // The case name is traced, so a failure reports which request broke; capture also checks each
    // answer's code.
    for (const WireCase &c : cases) {
        SCOPED_TRACE(c.name);
        const CapturedRequest request = capture(c.call);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.header("Content-Type"), c.contentType);
        // An Expect header would make the client wait for an interim answer before sending the
        // body, so no request may carry one.
        EXPECT_FALSE(request.hasHeader("Expect"));
        // This checks each request against the listing that headers() gives for its set. The next
        // test pins those listings to exact names and values.
        EXPECT_EQ(programHeaders(request), service->headers(c.headers));
    }
}

// The sets differ in both members and order. Login puts OS before CLIENTID. Registration has no
// UUID. Member adds the three logged-in values from logIn, for example KEY "tok-81f2", USERID
// "1207" and USERLEVEL "2".
TEST_F(ServiceRequestsTest, headerSets_haveTheirNamesAndOrder)
{
    logIn();
    using Set = TLekoraLib::HeaderSet;
    const QByteArray uuid = service->UUID().toLatin1();
    const struct
    {
        Set set;
        QList<QPair<QByteArray, QByteArray>> expected;
    } cases[] = {
        {Set::None, {}},
        {Set::Device, {{"CLIENTID", "395"}, {"OS", "WIN"}, {"UUID", uuid}}},
        {Set::Login, {{"OS", "WIN"}, {"CLIENTID", "395"}, {"UUID", uuid}}},
        {Set::Registration, {{"CLIENTID", "395"}, {"OS", "WIN"}}},
        {Set::Member,
         {{"CLIENTID", "395"}, {"OS", "WIN"}, {"UUID", uuid}, {"KEY", "tok-81f2"}, {"USERID", "1207"}, {"USERLEVEL", "2"}}},
    };
    // The set's number is printed on failure, because the cases have no names.
    for (const auto &c : cases)
        EXPECT_EQ(service->headers(c.set), c.expected) << static_cast<int>(c.set);
}

// No member is logged in here. Member requests leave out KEY, USERID and USERLEVEL altogether
// rather than sending them blank, so they carry only the three device headers.
TEST_F(ServiceRequestsTest, memberRequests_beforeLogIn_sendNoEmptyHeaders)
{
    const CapturedRequest banner = capture([](auto &s) { return s.BannerRequest(); });
    const QList<QPair<QByteArray, QByteArray>> deviceOnly = {
        {"CLIENTID", "395"}, {"OS", "WIN"}, {"UUID", service->UUID().toLatin1()}};
    EXPECT_EQ(programHeaders(banner), deviceOnly);

    const CapturedRequest logout = capture([](auto &s) { return s.Logoutrequest(); });
    // With no member stored, the log-out body still names the field but leaves its value empty.
    EXPECT_EQ(logout.body, "id_user=");
    EXPECT_EQ(programHeaders(logout), deviceOnly);
}

// The fixture's log-in answer fills every getter, one field each.
TEST_F(ServiceRequestsTest, setUserJson_copiesTheMemberFieldsOnlyOnSuccess)
{
    logIn();
    EXPECT_EQ(service->Name(), QStringLiteral("Sri Wahyuni"));
    EXPECT_EQ(service->Username(), QStringLiteral("sriw"));
    EXPECT_EQ(service->UserLevel(), QStringLiteral("2"));
    EXPECT_EQ(service->LastDate(), QStringLiteral("2027-06-30"));
    EXPECT_EQ(service->Token(), QStringLiteral("tok-81f2"));
    EXPECT_EQ(service->ProfilePict(), QStringLiteral("sri.jpg"));
    EXPECT_EQ(service->UserId(), QStringLiteral("1207"));

    // A refused log-in is stored but leaves the member as it was.
    service->setUserJson(Json::parse(R"({"code":"400","msg":"Password salah"})"));
    // The refused answer replaces the stored JSON, as its "msg" shows. The token check just below
    // shows the member fields stayed as before.
    EXPECT_EQ(service->UserJson()->value("msg", ""), "Password salah");
    EXPECT_EQ(service->Token(), QStringLiteral("tok-81f2"));

    // Another member's log-in replaces every field; numbers read as their text.
    service->setUserJson(Json::parse(R"({"code":"200","data":{"nama":"Budi","username":"budi","level":1,
        "tgl_berakhir":null,"token":"tok-2","photo":"","id_user":88}})"));
    // The second answer uses a number for level and id_user, null for tgl_berakhir and "" for
    // photo. The getters give "1" and "88" for the numbers and an empty QString for the null and
    // the empty string alike.
    EXPECT_EQ(service->Name(), QStringLiteral("Budi"));
    EXPECT_EQ(service->UserLevel(), QStringLiteral("1"));
    EXPECT_EQ(service->LastDate(), QString());
    EXPECT_EQ(service->ProfilePict(), QString());
    EXPECT_EQ(service->UserId(), QStringLiteral("88"));
    EXPECT_EQ(service->Token(), QStringLiteral("tok-2"));
}

// The marker is the prefix a request puts before its failure text in the envelope's "msg". An
// empty marker means the message is the failure text alone.
struct FailureCase
{
    const char *name;
    std::function<Json(const TLekoraLib &)> call;
    const char *marker;
};

// The marker strings are matched exactly as written, blanks included. The version check must stay
// first, because the stall test skips index 0 and treats that entry separately.
const FailureCase kMarkedCalls[] = {
    {"version check", [](auto &s) { return s.checkAppVersionRequest(); }, "#301 "},
    {"log-in", [](auto &s) { return s.LoginRequest("a", "b"); }, " #387 "},
    {"banners", [](auto &s) { return s.BannerRequest(); }, "#410 "},
    {"menu", [](auto &s) { return s.CategoryRequest(); }, "#431 "},
    {"home", [](auto &s) { return s.HomeRequest(1); }, "#457 "},
    {"home section", [](auto &s) { return s.HomeDetailRequest("1"); }, "#484 "},
    {"category", [](auto &s) { return s.CategoryContentRequest("1", "2"); }, "#512 "},
    {"sub-category", [](auto &s) { return s.SubCategoryContentRequest("1", "2"); }, "#540 "},
    {"chart", [](auto &s) { return s.ChartContentRequest("topRead", 1); }, "#527 "},
    {"detail", [](auto &s) { return s.DetailContentRequest("1"); }, ""},
    {"search", [](auto &s) { return s.SearchContentRequest("Semua", "x", 1); }, ""},
    {"sentence search", [](auto &s) { return s.SearchKalimatRequest("x", 1); }, ""},
    {"loan", [](auto &s) { return s.ReadPermissionRequest("1"); }, ""},
    {"return", [](auto &s) { return s.BookReturnRequest("1", "2", "3"); }, ""},
    {"annotations", [](auto &s) { return s.SaveAnnotationRequest("{}"); }, ""},
    {"copied text", [](auto &s) { return s.SaveCopyText("{}"); }, ""},
    {"forgot password", [](auto &s) { return s.ForgotPasswordRequest("a"); }, ""},
    {"read status", [](auto &s) { return s.UpdateReadStatusRequest("1", "1"); }, ""},
    {"log-out", [](auto &s) { return s.Logoutrequest(); }, ""},
};

// The envelope must have exactly two keys. "code" must be the string "500", and "msg" must begin
// with the marker and hold some failure text after it. With an empty marker, the size check just
// demands a non-empty message.
void expectEnvelope(const Json &answer, const QString &expectedMsgStart)
{
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer.value("code", ""), "500");
    const QString msg = QString::fromStdString(answer.value("msg", ""));
    EXPECT_TRUE(msg.startsWith(expectedMsgStart)) << msg.toStdString();
    EXPECT_GT(msg.size(), expectedMsgStart.size()) << msg.toStdString();
    // Round trip through text: the envelope is valid JSON whatever the message holds.
    EXPECT_EQ(Json::parse(answer.dump()), answer);
}

TEST_F(ServiceRequestsTest, everyRequest_serviceUnreachable_returnsEnvelopeWithItsMarker)
{
    // The address is changed after the service was built, and the requests below go to the new
    // address. So the address is read per request, and every call here fails to connect.
    qputenv("ELUMIRA_SERVICE_URL", "http://127.0.0.1:" + QByteArray::number(elumira::test::closedPort()));
    for (const FailureCase &c : kMarkedCalls) {
        SCOPED_TRACE(c.name);
        const Json answer = c.call(*service);
        expectEnvelope(answer, QString::fromUtf8(c.marker));
        // Without a marker the message is the failure's own, which never starts with a blank or "#".
        if (QByteArray(c.marker).isEmpty()) {
            // front() is safe here, because expectEnvelope has already required a message longer
            // than the empty marker.
            EXPECT_NE(answer["msg"].get<std::string>().front(), '#');
        }
    }
}

// Each case is queued twice because each answer is used up by one request. The first call checks
// the envelope's shape, the second its exact text. For example, the 404 case must give "#410
// HTTP/1.1 404 Not Found". A non-200 status fails even when its body says "200", and a success
// status fails unless the body parses as a JSON object.
TEST_F(ServiceRequestsTest, answers_thatAreNotSuccess_becomeEnvelopes)
{
    const struct
    {
        const char *name;
        CannedResponse response;
        const char *msgAfterMarker;
    } cases[] = {
        {"404", {404, "Not Found", "text/html", "<html>missing</html>"}, "HTTP/1.1 404 Not Found"},
        {"500", {500, "Internal Server Error", "application/json", R"({"code":"200"})"},
         "HTTP/1.1 500 Internal Server Error"},
        {"not JSON", {200, "OK", "text/html", "<html>gateway</html>"}, "The service's answer is not a JSON object"},
        {"a JSON list", {200, "OK", "application/json", "[1,2]"}, "The service's answer is not a JSON object"},
        {"empty", {200, "OK", "application/json", ""}, "The service's answer is not a JSON object"},
        // Deep enough to exhaust the stack of anything that walks or writes the tree.
        {"a code nested 100,000 lists deep",
         {200, "OK", "application/json", "{\"code\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"},
         "The service's answer is not a JSON object"},
    };
    // All cases go through BannerRequest, so "#410 " is the expected marker throughout.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.queue(c.response);
        expectEnvelope(service->BannerRequest(), QStringLiteral("#410 "));
        server.queue(c.response);
        const Json answer = service->BannerRequest();
        EXPECT_EQ(QString::fromStdString(answer.value("msg", "")), QStringLiteral("#410 ") + QLatin1String(c.msgAfterMarker));
    }
}

// A JSON object with a status of 200 is handed back whole even when its own code is a refusal,
// "500" or "400". Extra keys such as "extra" survive, so callers can read the service's message
// themselves.
TEST_F(ServiceRequestsTest, answers_refusalsAndAuthFailures_returnedUnchanged)
{
    server.queue({200, "OK", "application/json", R"({"code":"500","msg":"Auth Failed"})"});
    EXPECT_EQ(service->DetailContentRequest("9"), Json::parse(R"({"code":"500","msg":"Auth Failed"})"));
    server.queue({200, "OK", "application/json", R"({"code":"400","msg":"Stok buku habis","extra":[1]})"});
    EXPECT_EQ(service->ReadPermissionRequest("9"), Json::parse(R"({"code":"400","msg":"Stok buku habis","extra":[1]})"));
}

// Each body must decode to the same UTF-8 text. Latin-1 bytes E9 and AB are converted to their
// two-byte UTF-8 forms. The charset name is matched without regard to case or quotes, and with no
// charset named the body is read as UTF-8.
TEST_F(ServiceRequestsTest, answers_decodedWithTheirCharset)
{
    const struct
    {
        const char *name;
        QByteArray contentType;
        QByteArray body;
    } cases[] = {
        {"latin-1", "application/json; charset=ISO-8859-1", "{\"code\":\"200\",\"nama\":\"Caf\xE9 \xAB\"}"},
        {"quoted charset", "application/json; charset=\"iso-8859-1\"", "{\"code\":\"200\",\"nama\":\"Caf\xE9 \xAB\"}"},
        {"utf-8 named", "application/json; charset=utf-8", "{\"code\":\"200\",\"nama\":\"Caf\xC3\xA9 \xC2\xAB\"}"},
        {"none named", "application/json", "{\"code\":\"200\",\"nama\":\"Caf\xC3\xA9 \xC2\xAB\"}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.queue({200, "OK", c.contentType, c.body});
        EXPECT_EQ(service->BannerRequest().value("nama", ""), "Caf\xC3\xA9 \xC2\xAB");
    }
}

// errorEnvelope joins the marker and the message into "msg". Quotes, backslashes, a newline, a tab
// and "</script>" must all come back unchanged after dump and parse.
TEST(ErrorEnvelope, messageWithQuotesAndBackslashes_staysValidJson)
{
    const QString message = QStringLiteral("can't open \"C:\\data\\x.json\"\n\ttab </script>");
    const Json envelope = elumira::errorEnvelope(QStringLiteral("#410 "), message);
    const Json parsed = Json::parse(envelope.dump());
    EXPECT_EQ(parsed, Json::parse(R"({"code":"500","msg":"#410 can't open \"C:\\data\\x.json\"\n\ttab </script>"})"));
    EXPECT_EQ(QString::fromStdString(parsed["msg"].get<std::string>()), QStringLiteral("#410 ") + message);
}

// Letters, digits and "*-._" stay as they are, and a space becomes "+". Every other byte becomes
// %XX in upper-case hex, including "~". Text is encoded as UTF-8 first, so "é" becomes "%C3%A9".
TEST(FormEncode, bytes_encodedByTheFormRule)
{
    const struct
    {
        QString value;
        QByteArray expected;
    } cases[] = {
        {QStringLiteral("AZaz09*-._"), "AZaz09*-._"},
        {QStringLiteral("sejarah kota"), "sejarah+kota"},
        {QStringLiteral("~!'()"), "%7E%21%27%28%29"},
        {QStringLiteral("a&b=c+d/e?f%"), "a%26b%3Dc%2Bd%2Fe%3Ff%25"},
        {QStringLiteral("é“"), "%C3%A9%E2%80%9C"},
        {QStringLiteral("\n"), "%0A"},
        {QString(), ""},
    };
    // Each value goes under the key "k", so the expected result is just "k=" plus the encoded
    // value.
    for (const auto &c : cases)
        EXPECT_EQ(elumira::formEncode({{QStringLiteral("k"), c.value}}), "k=" + c.expected) << c.value.toStdString();
    // Keys are encoded by the same rule ("a b" gives "a+b"). Pairs keep their order, joined by
    // "&", and an empty value still writes its "=".
    EXPECT_EQ(elumira::formEncode({{QStringLiteral("a b"), QStringLiteral("1")}, {QStringLiteral("c"), QString()}}),
              "a+b=1&c=");
}

} // namespace

namespace {

// The queued answer's fifth field delays it by 60000 ms. Waiting until the server has recorded the
// request makes sure the cancel hits a request in flight, not one still being set up.
TEST_F(ServiceRequestsTest, cancelRequests_givesUpARequestWaitingOnTheService)
{
    // The service would answer "200" after a long wait; the request gives up as soon as it is cancelled.
    server.queue({200, "OK", "application/json", R"({"code":"200"})", 60000});
    Json answer;
    std::thread request([&] { answer = service->DetailContentRequest("1012"); });
    ASSERT_TRUE(elumira::test::waitUntil([this] { return server.requests().size() == 1; }));
    service->cancelRequests();
    request.join();
    // The cancelled request yields a failure envelope instead of the delayed "200".
    EXPECT_EQ(answer.value("code", ""), "500");

    // Later requests give up too.
    server.clear();
    // The capture server is cleared. The code "500" and the "#410 " marker show that cancellation
    // stays in force for requests started afterwards.
    EXPECT_EQ(service->BannerRequest().value("code", ""), "500");
    EXPECT_TRUE(service->BannerRequest().value("msg", "").rfind("#410 ", 0) == 0);
}

// The two members' tokens differ in length, so a request whose key and id came from different
// log-ins shows up as a mixed string in the check below.
TEST_F(ServiceRequestsTest, memberHeaders_whileAnotherLogInIsStored_comeWholeFromOneMember)
{
    // Background requests read the member's fields while the UI thread stores log-in after log-in; every request
    // carries the key, id and level of one member, never a mix.
    const auto member = [](const char *id, const char *token, const char *level) {
        return Json{{"code", "200"}, {"data", {{"id_user", id}, {"token", token}, {"level", level}}}};
    };
    service->setUserJson(member("1207", "tok-a", "2"));
    std::atomic<bool> stop{false};
    std::thread requests([&] {
        while (!stop)
            service->DetailContentRequest("1012");
    });
    for (int i = 0; i < 200; ++i)
        service->setUserJson(i % 2 ? member("1207", "tok-a", "2") : member("88", "tok-bbbbbbbbbbbbbbbb", "1"));
    // At least five requests must be recorded, so the check below sees enough headers.
    ASSERT_TRUE(elumira::test::waitUntil([this] { return server.requests().size() >= 5; }));
    stop = true;
    requests.join();
    for (const CapturedRequest &request : server.requests()) {
        // Joining the three values with spaces lets one comparison require all three to come from
        // a single member.
        const QByteArray whole = request.header("USERID") + ' ' + request.header("KEY") + ' ' + request.header("USERLEVEL");
        EXPECT_TRUE(whole == "1207 tok-a 2" || whole == "88 tok-bbbbbbbbbbbbbbbb 1") << whole.constData();
    }
}

} // namespace

namespace {

// The file name has a blank and an upper-case "JPEG" extension. It must reach the
// Content-Disposition unchanged and still be sent as image/jpeg.
TEST_F(ServiceRequestsTest, RegistrationRequest_sendsThreePartsWithoutATransferEncoding)
{
    QTemporaryDir files;
    const QString identity = files.filePath(QStringLiteral("kartu pelajar.JPEG"));
    const QString profile = files.filePath(QStringLiteral("foto.png"));
    for (const QString &path : {identity, profile}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bytes of " + path.toUtf8());
    }
    // The record holds a newline and a trailing blank, which must reach the "data" part byte for
    // byte.
    const QString record = QStringLiteral(R"({"id_mitra":"395","alamat":"Jl. Teratai\nNo. 5","pendidikan":"Strata 1 "})");
    const CapturedRequest request =
        capture([&](const TLekoraLib &s) { return s.RegistrationRequest(record, identity, profile); });
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/wl/executeRegistration");
    // Registration uses only CLIENTID and OS, matching the Registration header set.
    EXPECT_EQ(programHeaders(request), (QList<QPair<QByteArray, QByteArray>>{{"CLIENTID", "395"}, {"OS", "WIN"}}));
    const QByteArray type = request.header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.toStdString();
    const QByteArray body = request.body;
    EXPECT_FALSE(body.toLower().contains("content-transfer-encoding"));
    // The part headers are matched as exact CRLF-separated text. Increasing offsets show the
    // order: data, then the identity photo, then the profile photo.
    const qsizetype data = body.indexOf("Content-Disposition: form-data; name=\"data\"\r\n"
                                        "Content-Type: application/json; charset=utf-8\r\n\r\n"
                                        + record.toUtf8() + "\r\n");
    const qsizetype identityPart = body.indexOf("Content-Disposition: form-data; name=\"foto_identitas\"; "
                                                "filename=\"kartu pelajar.JPEG\"\r\nContent-Type: image/jpeg\r\n\r\n"
                                                "bytes of " + identity.toUtf8());
    const qsizetype photoPart = body.indexOf("Content-Disposition: form-data; name=\"photo\"; filename=\"foto.png\"\r\n"
                                             "Content-Type: image/png\r\n\r\nbytes of " + profile.toUtf8());
    EXPECT_GE(data, 0) << body.toStdString();
    EXPECT_GT(identityPart, data);
    EXPECT_GT(photoPart, identityPart);
}

// Both paths are unreadable. The message names the first, so the identity file is opened first. No
// request reaches the server, because the failure comes before anything is sent.
TEST_F(ServiceRequestsTest, RegistrationRequest_withAnUnreadablePhoto_sendsNothingAndGivesTheReason)
{
    const Json answer = service->RegistrationRequest(QStringLiteral("{}"), QStringLiteral("/nonexistent/ktp.jpg"),
                                                     QStringLiteral("/nonexistent/foto.png"));
    EXPECT_EQ(answer.value("code", ""), "500");
    EXPECT_EQ(answer.value("msg", "").rfind("Cannot open file \"/nonexistent/ktp.jpg\"", 0), 0u) << answer.dump();
    EXPECT_TRUE(server.requests().isEmpty());
}

// RegionRequest sends a plain GET to the given path, with none of the program's headers. Unlike
// the other requests, it reports failure by throwing std::runtime_error rather than returning an
// envelope.
TEST_F(ServiceRequestsTest, RegionRequest_sendsNoHeaderOfItsOwn_andThrowsWithTheFailure)
{
    server.queue({200, "OK", "application/json", R"({"data":[{"id":"71","nama":"Telmarin Raya"}]})", 0});
    const Json answer = service->RegionRequest(QStringLiteral("/api/generic/kota/71"));
    EXPECT_EQ(answer["data"][0]["nama"], "Telmarin Raya");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].path, "/api/generic/kota/71");
    EXPECT_TRUE(programHeaders(server.requests()[0]).isEmpty());

    server.queue({404, "Not Found", "text/html", "<h1>404</h1>", 0});
    EXPECT_THROW(service->RegionRequest(QStringLiteral("/api/generic/provinsi")), std::runtime_error);
    server.queue({200, "OK", "text/html", "<h1>maintenance</h1>", 0});
    EXPECT_THROW(service->RegionRequest(QStringLiteral("/api/generic/provinsi")), std::runtime_error);
    // The 100,000-deep nesting must end in an exception, not a crash.
    server.queue({200, "OK", "application/json", "{\"data\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}", 0});
    EXPECT_THROW(service->RegionRequest(QStringLiteral("/api/generic/provinsi")), std::runtime_error);

    // An answer that says it failed is no empty list: its message is the failure's.
    const struct
    {
        const char *body;
        const char *failure;
    } refusals[] = {
        {R"({"code":"500","msg":"Auth Failed"})", "Auth Failed"},
        {R"({"code":404,"data":[{"id":"71","nama":"Telmarin Raya"}]})", "The region directory answered with code 404"},
    };
    // A JSON answer counts as a refusal when its code is anything other than success. The first
    // case throws with the service's own "msg". The second has no msg, so the numeric code 404
    // goes into the generated text. Its data list is never returned.
    for (const auto &refusal : refusals) {
        server.queue({200, "OK", "application/json", refusal.body, 0});
        try {
            service->RegionRequest(QStringLiteral("/api/generic/provinsi"));
            ADD_FAILURE() << refusal.body << " was taken as a list";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), refusal.failure);
        }
    }
}

// ShortRequestLimits keeps the shortened limits in force until it goes out of scope at the end of
// this test. Every answer is delayed by 12000 ms, far beyond them.
TEST_F(ServiceRequestsTest, everyRequest_serviceStalls_givesUpWithItsMarker)
{
    // The service takes far longer than the (shortened) limits to say anything; every request fails with its
    // own marker instead of waiting. They run side by side, as background tasks would.
    elumira::test::ShortRequestLimits limits;
    logIn();
    server.setDefault({200, "OK", "application/json", R"({"code":"200"})", 12000});
    // Each thread writes only its own slot, and the vectors are sized before the threads start, so
    // no slot moves while a thread is writing to it.
    std::vector<Json> answers(std::size(kMarkedCalls));
    // How long each waited: a request that sent a body gives up at the limit too, not seconds after it.
    std::vector<qint64> waited(std::size(kMarkedCalls), 0);
    std::vector<std::thread> requests;
    // The loop starts at 1, so the version check is left out.
    for (size_t i = 1; i < std::size(kMarkedCalls); ++i) { // the version check keeps its own rule, below
        requests.emplace_back([this, i, &answers, &waited] {
            QElapsedTimer clock;
            clock.start();
            answers[i] = kMarkedCalls[i].call(*service);
            waited[i] = clock.elapsed();
        });
    }
    // The region directory and a saved annotation document give up the same way.
    bool regionFailed = false;
    requests.emplace_back([this, &regionFailed] {
        try {
            service->RegionRequest(QStringLiteral("/api/generic/provinsi"));
        } catch (const std::runtime_error &) {
            regionFailed = true;
        }
    });
    elumira::HttpResult annotations;
    requests.emplace_back([this, &annotations] {
        // The annotation file is fetched from the same stalling server. A result that was not
        // transferred counts as giving up.
        annotations = service->AnnotationFileRequest(QString::fromLatin1(server.url()) + QStringLiteral("/anotasi/5.json"));
    });
    // All threads are joined before any result is read, so the flags and slots are complete.
    for (std::thread &request : requests)
        request.join();
    EXPECT_TRUE(regionFailed);
    EXPECT_FALSE(annotations.transferred);
    for (size_t i = 1; i < std::size(kMarkedCalls); ++i) {
        SCOPED_TRACE(kMarkedCalls[i].name);
        expectEnvelope(answers[i], QString::fromUtf8(kMarkedCalls[i].marker));
        // The limit is 3 s; libcurl's own check, which counts the bytes sent, gave up on a body's request
        // about 5 s after it. The margin is for a loaded machine.
        EXPECT_LT(waited[i], 6000);
    }
}

// The six-second delay goes beyond the shortened limits that the stall test relies on. A "200"
// answer shows that the version check waits longer than the others.
TEST_F(ServiceRequestsTest, versionCheck_keepsItsOwnThirtySecondWait)
{
    // Slower than the shortened limits of the other requests, well within the version check's own.
    elumira::test::ShortRequestLimits limits;
    server.queue({200, "OK", "application/json", R"({"code":"200","msg":"","url":""})", 6000});
    EXPECT_EQ(service->checkAppVersionRequest().value("code", ""), "200");
}

} // namespace
