// Requests over HTTPS: a certificate the client does not know is refused; trusted through ELUMIRA_CA_BUNDLE it
// is accepted, with peer and host checked. Nothing leaves https for plain http: neither the member's session (a
// saved annotation document named at an http address) nor a book (a redirect to http).
#include "common/dialogs.h"
#include "demo/catalogue.h"
#include "demo/control.h"
#include "demo/service.h"
#include "service/lekora_lib.h"
#include "tests/support/capture_server.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using elumira::HttpRequest;
using elumira::HttpResult;
using elumira::Json;
using elumira::RecordingDialogs;
using elumira::TLekoraLib;

namespace {

// A throwaway certificate authority and a server certificate it signs, for the given host names.
bool makeCertificates(const QTemporaryDir &dir, const QString &subjectAltName)
{
    auto run = [&dir](const QStringList &arguments) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start(QStringLiteral("openssl"), arguments);
        return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    };
    QFile extensions(dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    extensions.write(("subjectAltName=" + subjectAltName + "\n").toUtf8());
    extensions.close();
    return run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                "-subj", "/CN=Telmarin Test CA"})
        && run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                "/CN=demo"})
        && run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                "server.pem", "-days", "2", "-extfile", "server.ext"});
}

class HttpsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        qunsetenv("ELUMIRA_SERVICE_URL");
        qunsetenv("ELUMIRA_CA_BUNDLE");
        if (service)
            service->stop();
    }

    void startService(const QString &subjectAltName)
    {
        ASSERT_TRUE(certificates.isValid());
        ASSERT_TRUE(makeCertificates(certificates, subjectAltName));
        service = httpsDemo();
        ASSERT_TRUE(service);
        lekora = std::make_unique<TLekoraLib>(dialogs);
    }

    // A demo service over https with the certificate made for the test; nullptr when it cannot start.
    std::unique_ptr<demo::Service> httpsDemo()
    {
        demo::Config config;
        config.port = 0;
        config.dataDir = books.path();
        config.writeBooksAtStart = false;
        config.tlsCert = certificates.filePath(QStringLiteral("server.pem")).toStdString();
        config.tlsKey = certificates.filePath(QStringLiteral("server.key")).toStdString();
        auto demo = std::make_unique<demo::Service>(config);
        std::string error;
        if (!demo->start(&error) || demo->baseUrl().rfind("https://", 0) != 0) {
            ADD_FAILURE() << "the https demo service did not start: " << error;
            return nullptr;
        }
        return demo;
    }

    // The trusted https service with the member logged in.
    void startTrustedAndLogIn()
    {
        startService(QStringLiteral("IP:127.0.0.1"));
        ASSERT_FALSE(HasFatalFailure());
        qputenv("ELUMIRA_SERVICE_URL", QByteArray::fromStdString(service->baseUrl()));
        qputenv("ELUMIRA_CA_BUNDLE", certificates.filePath(QStringLiteral("ca.pem")).toLocal8Bit());
        lekora->setUserJson(
            lekora->LoginRequest(QStringLiteral("bima.pratama@telmarin.example"), QStringLiteral("Pustaka88")));
        ASSERT_FALSE(lekora->Token().isEmpty());
    }

    // The file of the demo's shortest book, quick to write.
    std::string smallBookFile() const
    {
        const auto &all = service->catalogue().books();
        return std::min_element(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.pages < b.pages; })
            ->namaPcFile;
    }

    // Makes the service answer the book's download with a redirect to location.
    void redirectBook(const std::string &file, const std::string &location)
    {
        demo::Fault fault;
        fault.path = "/pc/lkr/" + file;
        fault.status = 302;
        fault.body = "";
        fault.contentType = "text/html";
        fault.headers = {{"Location", location}};
        service->control().addFault(fault);
    }

    QTemporaryDir certificates;
    QTemporaryDir books;
    std::unique_ptr<demo::Service> service;
    RecordingDialogs dialogs;
    std::unique_ptr<TLekoraLib> lekora;
};

TEST_F(HttpsTest, versionCheck_trustedOnlyThroughTheCaBundle)
{
    startService(QStringLiteral("IP:127.0.0.1"));
    qputenv("ELUMIRA_SERVICE_URL", QByteArray::fromStdString(service->baseUrl()));

    const Json untrusted = lekora->checkAppVersionRequest();
    EXPECT_EQ(untrusted.value("code", ""), "500");
    EXPECT_TRUE(QString::fromStdString(untrusted.value("msg", "")).startsWith(QStringLiteral("#301 ")))
        << untrusted.dump();

    qputenv("ELUMIRA_CA_BUNDLE", certificates.filePath(QStringLiteral("ca.pem")).toLocal8Bit());
    const Json trusted = lekora->checkAppVersionRequest();
    EXPECT_EQ(trusted.value("code", ""), "200") << trusted.dump();
}

TEST_F(HttpsTest, certificateForAnotherHost_isRefusedEvenWhenTrusted)
{
    startService(QStringLiteral("DNS:pustaka.telmarin.example"));
    qputenv("ELUMIRA_SERVICE_URL", QByteArray::fromStdString(service->baseUrl()));
    qputenv("ELUMIRA_CA_BUNDLE", certificates.filePath(QStringLiteral("ca.pem")).toLocal8Bit());

    const Json answer = lekora->BannerRequest();
    EXPECT_EQ(answer.value("code", ""), "500");
    EXPECT_TRUE(QString::fromStdString(answer.value("msg", "")).startsWith(QStringLiteral("#410 "))) << answer.dump();
}

TEST_F(HttpsTest, annotationFile_atAPlainHttpAddress_isRefusedAndTheSessionNeverLeaves)
{
    startTrustedAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    elumira::test::CaptureServer listener;
    const QString port = QString::number(service->port());
    const struct
    {
        QString address;
        QString origin;
    } cases[] = {
        {QString::fromLatin1(listener.url()) + QStringLiteral("/anotasi.json"), QString::fromLatin1(listener.url())},
        // The service's own host and port, in clear text.
        {QStringLiteral("http://127.0.0.1:%1/pc/anotasi/x.json").arg(port),
         QStringLiteral("http://127.0.0.1:%1").arg(port)},
    };
    for (const auto &c : cases) {
        const HttpResult saved = lekora->AnnotationFileRequest(c.address);
        EXPECT_FALSE(saved.transferred);
        EXPECT_EQ(saved.failureMessage(),
                  QStringLiteral("Refused address %1: the service is reached over https only").arg(c.origin));
    }
    EXPECT_TRUE(listener.requests().isEmpty());
}

TEST_F(HttpsTest, bookDownload_redirectedToPlainHttp_isRefused)
{
    startTrustedAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    elumira::test::CaptureServer plain;
    plain.setDefault({200, "OK", "application/pdf", "%PDF-1.4 not this one"});
    const std::string file = smallBookFile();
    redirectBook(file, plain.url().toStdString() + "/book.pdf");

    const HttpResult book = elumira::performRequest(lekora->bookFileRequest(QString::fromStdString(file)));
    EXPECT_FALSE(book.transferred);
    EXPECT_EQ(book.error,
              QStringLiteral("Refused redirect to %1: the service is reached over https only")
                  .arg(QString::fromLatin1(plain.url())));
    EXPECT_TRUE(plain.requests().isEmpty());
}

TEST_F(HttpsTest, bookDownload_redirectedToAnotherHttpsHost_arrivesWithoutTheProgramHeaders)
{
    startTrustedAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    std::unique_ptr<demo::Service> storage = httpsDemo();
    ASSERT_TRUE(storage);
    const std::string file = smallBookFile();
    const std::string path = "/pc/lkr/" + file;
    redirectBook(file, storage->baseUrl() + path);

    // The download as the reader makes it, and one that carried the member's session: neither brings it there.
    HttpRequest withSession = lekora->bookFileRequest(QString::fromStdString(file));
    withSession.headers = lekora->headers(TLekoraLib::HeaderSet::Member);
    const HttpResult book = elumira::performRequest(withSession);
    ASSERT_TRUE(book.ok()) << book.failureMessage().toStdString();
    EXPECT_TRUE(book.body.startsWith("%PDF-"));

    const Json atService = service->control().requests(path)["requests"];
    const Json atStorage = storage->control().requests(path)["requests"];
    ASSERT_EQ(atService.size(), 1u);
    ASSERT_EQ(atStorage.size(), 1u);
    auto headerNames = [](const Json &request) {
        std::vector<std::string> names;
        for (const Json &header : request["headers"])
            names.push_back(header[0].get<std::string>());
        return names;
    };
    const std::vector<std::string> sent = headerNames(atService[0]);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "KEY"), sent.end()) << "the service itself got the session";
    for (const std::string &name : headerNames(atStorage[0])) {
        for (const char *own : {"CLIENTID", "OS", "UUID", "KEY", "USERID", "USERLEVEL"})
            EXPECT_NE(name, own);
    }
    storage->stop();
}

} // namespace
