// libcurl transport of the service client.
#include "service/http_client.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

// The protocol limits (CURLOPT_PROTOCOLS_STR) and the option names in messages need libcurl 7.85 or later.
static_assert(LIBCURL_VERSION_NUM >= 0x075500, "libcurl 7.85 or later is needed");

#ifndef ELUMIRA_DEFAULT_SERVICE_URL
#define ELUMIRA_DEFAULT_SERVICE_URL "https://api.telmarin.example"
#endif

namespace elumira {

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool keptAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-'
        || c == '.' || c == '_';
}

void appendEncoded(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if (keptAsIs(c)) {
            out.append(byte);
        } else if (c == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0x0F]);
        }
    }
}

Q_LOGGING_CATEGORY(lcService, "elumira.service", QtInfoMsg)

std::atomic<int> g_connectTimeoutMs{RequestLimits().connectTimeoutMs};
std::atomic<int> g_stallTimeoutMs{RequestLimits().stallTimeoutMs};
std::atomic<int> g_downloadTimeoutMs{RequestLimits().downloadTimeoutMs};
std::atomic<int> g_totalTimeoutMs{RequestLimits().totalTimeoutMs};
std::atomic<int> g_downloadTotalTimeoutMs{RequestLimits().downloadTotalTimeoutMs};
std::atomic<qint64> g_answerByteLimit{RequestLimits().answerByteLimit};
std::atomic<qint64> g_downloadByteLimit{RequestLimits().downloadByteLimit};

struct Exchange
{
    HttpResult *result;
    qint64 maxBodyBytes;
    bool tooLarge = false;
};

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *exchange = static_cast<Exchange *>(user);
    QByteArray &body = exchange->result->body;
    const auto bytes = static_cast<qint64>(size * count);
    const qint64 needed = body.size() + bytes;
    if (needed > exchange->maxBodyBytes) {
        exchange->tooLarge = true;
        return 0; // a short count ends the transfer
    }
    // Grown by doubling, but never past the limit: the answer takes no more memory than the limit allows.
    if (needed > body.capacity())
        body.reserve(static_cast<qsizetype>(
            std::min(exchange->maxBodyBytes, std::max(needed, 2 * static_cast<qint64>(body.size())))));
    body.append(data, static_cast<qsizetype>(bytes));
    return size * count;
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    // Every answer (an interim 100 Continue included) begins with a status line; the last one counts.
    if (line.startsWith("HTTP/"))
        static_cast<Exchange *>(user)->result->statusLine = line;
    return size * count;
}

// What the progress callback follows for one transfer: the request's own cancellation and progress, and how
// long nothing has been received.
struct Watch
{
    const HttpRequest *request;
    int stallMs = 0;
    curl_off_t received = -1;
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    bool stalled = false;
};

int onProgress(void *user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto *watch = static_cast<Watch *>(user);
    const HttpRequest *request = watch->request;
    if (request->cancelled && request->cancelled->load())
        return 1;
    if (request->progress)
        request->progress(static_cast<qint64>(received), static_cast<qint64>(total));
    if (watch->stallMs > 0) {
        // Only what arrives counts: a body just sent is no sign that the service is answering.
        const auto now = std::chrono::steady_clock::now();
        if (received != watch->received) {
            watch->received = received;
            watch->since = now;
        } else if (now - watch->since >= std::chrono::milliseconds(watch->stallMs)) {
            watch->stalled = true;
            return 1;
        }
    }
    return 0;
}

CURLcode addExtraCa(CURL *, void *sslContext, void *caFile)
{
    auto *context = static_cast<SSL_CTX *>(sslContext);
    if (SSL_CTX_load_verify_locations(context, static_cast<const char *>(caFile), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

struct CurlDeleter
{
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};

struct SlistDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

struct MimeDeleter
{
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
};

struct UrlDeleter
{
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};

// An address as libcurl reads it, and the scheme, host and port it leads to. Checks are made on what libcurl
// itself will connect to, so that no difference between two readings of an address can steer a request.
struct Address
{
    std::unique_ptr<CURLU, UrlDeleter> url;
    QByteArray scheme; // lower case
    QByteArray host;   // lower case; an IPv6 address in brackets
    QByteArray port;   // the scheme's own when the address names none

    bool sameOrigin(const Address &other) const
    {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
    // scheme://host:port: where the address leads, without its path or query, for messages.
    QString origin() const { return QString::fromUtf8(scheme + "://" + host + ':' + port); }
};

std::optional<Address> readAddress(const QString &text)
{
    Address address;
    address.url.reset(curl_url());
    const QByteArray encoded = QUrl(text, QUrl::TolerantMode).toEncoded();
    if (!address.url || curl_url_set(address.url.get(), CURLUPART_URL, encoded.constData(), 0) != CURLUE_OK)
        return std::nullopt;
    auto part = [&address](CURLUPart which, unsigned int flags, QByteArray *out) {
        char *value = nullptr;
        if (curl_url_get(address.url.get(), which, &value, flags) != CURLUE_OK || !value)
            return false;
        *out = QByteArray(value).toLower();
        curl_free(value);
        return true;
    };
    if (!part(CURLUPART_SCHEME, 0, &address.scheme) || !part(CURLUPART_HOST, 0, &address.host)
        || !part(CURLUPART_PORT, CURLU_DEFAULT_PORT, &address.port) || address.host.isEmpty())
        return std::nullopt;
    return address;
}

// localhost, an IPv4 address of 127.0.0.0/8 (libcurl writes every IPv4 form in dotted decimal), or ::1.
bool onThisComputer(const QByteArray &host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    const QList<QByteArray> parts = host.split('.');
    if (parts.size() != 4)
        return false;
    for (const QByteArray &part : parts) {
        if (part.isEmpty() || part.size() > 3
            || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })
            || part.toInt() > 255)
            return false;
    }
    return parts[0] == "127";
}

// The service address in force, and why it is refused (empty when it is accepted).
struct Service
{
    QString url;
    std::optional<Address> address;
    QString refusal;
};

Service currentService()
{
    Service service;
    service.url = serviceUrl();
    service.address = readAddress(service.url);
    if (!service.address || (service.address->scheme != "https" && service.address->scheme != "http"))
        service.refusal =
            QStringLiteral("Refused service address %1: it is not an http or https address").arg(service.url);
    else if (service.address->scheme == "http" && !onThisComputer(service.address->host))
        service.refusal = QStringLiteral("Refused service address %1: plain http is allowed only on this computer "
                                         "(localhost, 127.0.0.0/8, ::1)")
                              .arg(service.address->origin());
    return service;
}

// Sets the options of one transfer and keeps the first failure: a transfer never runs without an option the
// program relies on (an older libcurl would otherwise drop the protocol limits without a word).
class Options
{
public:
    explicit Options(CURL *handle) : m_handle(handle) {}

    template <typename Value>
    void set(CURLoption option, Value value)
    {
        if (!m_failure.isEmpty())
            return;
        const CURLcode code = curl_easy_setopt(m_handle, option, value);
        if (code != CURLE_OK) {
            const curl_easyoption *known = curl_easy_option_by_id(option);
            m_failure = QStringLiteral("Cannot set the HTTP option CURLOPT_%1: %2")
                            .arg(QString::fromLatin1(known ? known->name : "?"),
                                 QString::fromUtf8(curl_easy_strerror(code)));
        }
    }
    // A step of building the request that libcurl refused.
    void check(CURLcode code, const char *what)
    {
        if (code != CURLE_OK && m_failure.isEmpty())
            m_failure = QStringLiteral("Cannot build the request's %1: %2")
                            .arg(QString::fromLatin1(what), QString::fromUtf8(curl_easy_strerror(code)));
    }
    const QString &failure() const { return m_failure; }

private:
    CURL *m_handle;
    QString m_failure;
};

HttpResult failed(const QString &error)
{
    HttpResult result;
    result.error = error;
    return result;
}

QString totalTimeoutMessage(int totalTimeoutMs)
{
    return QStringLiteral("Operation timed out: no whole answer within %1").arg(limitTimeText(totalTimeoutMs));
}

QString sizeText(qint64 bytes)
{
    return limitSizeText(bytes);
}

using Clock = std::chrono::steady_clock;

// One exchange with one address, redirects not followed: when the answer is one, *redirect is where it leads.
HttpResult transfer(const HttpRequest &request, const Address &address, const HeaderList &programHeaders,
                    bool plainHttp, Clock::time_point deadline, QByteArray *redirect)
{
    HttpResult result;
    Exchange exchange{&result, request.maxBodyBytes};

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return failed(QStringLiteral("Cannot start an HTTP client"));
    CURL *handle = curl.get();
    Options options(handle);

    long timeLeftMs = 0;
    if (request.totalTimeoutMs > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return failed(totalTimeoutMessage(request.totalTimeoutMs));
        timeLeftMs = static_cast<long>(left);
    }

    options.set(CURLOPT_CURLU, address.url.get());
    options.set(CURLOPT_NOSIGNAL, 1L);
    options.set(CURLOPT_FORBID_REUSE, 1L);
    options.set(CURLOPT_SSL_VERIFYPEER, 1L);
    options.set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Plain http only when the service itself is reached that way (on this computer).
    options.set(CURLOPT_PROTOCOLS_STR, plainHttp ? "http,https" : "https");
    // Redirects are followed here, one check at a time, never by libcurl.
    options.set(CURLOPT_FOLLOWLOCATION, 0L);
    options.set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    options.set(CURLOPT_WRITEFUNCTION, onBody);
    options.set(CURLOPT_WRITEDATA, &exchange);
    options.set(CURLOPT_HEADERFUNCTION, onHeader);
    options.set(CURLOPT_HEADERDATA, &exchange);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    options.set(CURLOPT_ERRORBUFFER, errorBuffer);

    const QByteArray caFile = qgetenv("ELUMIRA_CA_BUNDLE");
    if (!caFile.isEmpty()) {
        options.set(CURLOPT_SSL_CTX_FUNCTION, addExtraCa);
        options.set(CURLOPT_SSL_CTX_DATA, caFile.constData());
    }

    // Nothing received for the request's time-out ends the wait, whatever was sent before. (libcurl's own
    // low-speed check counts the bytes sent too, so a request with a body would wait some seconds longer.)
    Watch watch{&request, std::max(0, request.readTimeoutMs)};
    if (request.cancelled || request.progress || watch.stallMs > 0) {
        options.set(CURLOPT_NOPROGRESS, 0L);
        options.set(CURLOPT_XFERINFOFUNCTION, onProgress);
        options.set(CURLOPT_XFERINFODATA, &watch);
    }
    if (request.connectTimeoutMs > 0)
        options.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    if (timeLeftMs > 0)
        options.set(CURLOPT_TIMEOUT_MS, timeLeftMs);

    curl_slist *headers = nullptr;
    auto appendHeader = [&headers, &options](const QByteArray &line) {
        if (curl_slist *grown = curl_slist_append(headers, line.constData()))
            headers = grown;
        else
            options.check(CURLE_OUT_OF_MEMORY, "headers");
    };
    for (const auto &[name, value] : programHeaders)
        appendHeader(name + ": " + value);
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    if (request.method == "POST" && !request.parts.isEmpty()) {
        // libcurl writes the multipart content type with its boundary itself; no part gets a transfer encoding.
        mime.reset(curl_mime_init(handle));
        if (!mime)
            options.check(CURLE_OUT_OF_MEMORY, "parts");
        for (const MimePart &from : request.parts) {
            if (!mime)
                break;
            curl_mimepart *part = curl_mime_addpart(mime.get());
            if (!part) {
                options.check(CURLE_OUT_OF_MEMORY, "parts");
                break;
            }
            options.check(curl_mime_name(part, from.name.constData()), "parts");
            options.check(curl_mime_data(part, from.data.constData(), static_cast<size_t>(from.data.size())), "parts");
            if (!from.fileName.isEmpty())
                options.check(curl_mime_filename(part, from.fileName.constData()), "parts");
            if (!from.contentType.isEmpty())
                options.check(curl_mime_type(part, from.contentType.constData()), "parts");
        }
        appendHeader("Expect:");
        options.set(CURLOPT_MIMEPOST, mime.get());
    } else if (request.method == "POST") {
        appendHeader("Content-Type: " + request.contentType);
        // Bodies go at once, without waiting for a "100 Continue".
        appendHeader("Expect:");
        options.set(CURLOPT_POST, 1L);
        options.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        options.set(CURLOPT_POSTFIELDS, request.body.constData());
    } else {
        options.set(CURLOPT_HTTPGET, 1L);
    }
    std::unique_ptr<curl_slist, SlistDeleter> headerList(headers);
    options.set(CURLOPT_HTTPHEADER, headers);
    if (!options.failure().isEmpty())
        return failed(options.failure());

    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        if (exchange.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            result.error = QStringLiteral("Answer too large: more than %1").arg(sizeText(request.maxBodyBytes));
        else if (watch.stalled)
            result.error =
                QStringLiteral("Operation timed out: nothing received for %1").arg(limitTimeText(watch.stallMs));
        else if (code == CURLE_OPERATION_TIMEDOUT && request.totalTimeoutMs > 0
                 && Clock::now() + std::chrono::milliseconds(50) >= deadline) // libcurl counts whole milliseconds
            result.error = totalTimeoutMessage(request.totalTimeoutMs);
        else
            result.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        result.body = QByteArray();
        return result;
    }
    result.transferred = true;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    char *type = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        result.contentType = type;
    char *location = nullptr;
    if (result.status >= 300 && result.status < 400
        && curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        *redirect = location;
    return result;
}

} // namespace

RequestLimits requestLimits()
{
    return {g_connectTimeoutMs.load(),      g_stallTimeoutMs.load(),        g_downloadTimeoutMs.load(),
            g_totalTimeoutMs.load(),        g_downloadTotalTimeoutMs.load(), g_answerByteLimit.load(),
            g_downloadByteLimit.load()};
}

void setRequestLimits(const RequestLimits &limits)
{
    g_connectTimeoutMs = limits.connectTimeoutMs;
    g_stallTimeoutMs = limits.stallTimeoutMs;
    g_downloadTimeoutMs = limits.downloadTimeoutMs;
    g_totalTimeoutMs = limits.totalTimeoutMs;
    g_downloadTotalTimeoutMs = limits.downloadTotalTimeoutMs;
    g_answerByteLimit = limits.answerByteLimit;
    g_downloadByteLimit = limits.downloadByteLimit;
}

QByteArray formEncode(const FormFields &fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append('&');
        appendEncoded(out, fields[i].first);
        out.append('=');
        appendEncoded(out, fields[i].second);
    }
    return out;
}

QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray charset;
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.toLower().startsWith("charset=")) {
            charset = trimmed.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

QByteArray contentTypeForFile(const QString &fileName)
{
    const QString suffix = fileName.section(QLatin1Char('.'), -1).toLower();
    if (!fileName.contains(QLatin1Char('.')))
        return "application/octet-stream";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe"))
        return "image/jpeg";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("gif"))
        return "image/gif";
    if (suffix == QLatin1String("bmp"))
        return "image/bmp";
    return "application/octet-stream";
}

QString HttpResult::failureMessage() const
{
    if (!transferred)
        return error;
    if (ok())
        return {};
    if (!statusLine.isEmpty())
        return QString::fromLatin1(statusLine);
    return QStringLiteral("HTTP status %1").arg(status);
}

QString limitSizeText(qint64 bytes)
{
    constexpr qint64 kMb = 1024 * 1024;
    constexpr qint64 kGb = 1024 * kMb;
    if (bytes > 0 && bytes % kGb == 0)
        return QStringLiteral("%1 GB").arg(bytes / kGb);
    if (bytes > 0 && bytes % kMb == 0)
        return QStringLiteral("%1 MB").arg(bytes / kMb);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString limitTimeText(qint64 milliseconds)
{
    const auto counted = [](qint64 count, const char *one, const char *many) {
        return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
    };
    if (milliseconds > 0 && milliseconds % 60000 == 0)
        return counted(milliseconds / 60000, "minute", "minutes");
    if (milliseconds > 0 && milliseconds % 1000 == 0)
        return counted(milliseconds / 1000, "second", "seconds");
    return QStringLiteral("%1 ms").arg(milliseconds);
}

QString serviceUrl()
{
    QString url = qEnvironmentVariable("ELUMIRA_SERVICE_URL");
    if (url.trimmed().isEmpty())
        url = QStringLiteral(ELUMIRA_DEFAULT_SERVICE_URL);
    url = url.trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString serviceAddressRefusal()
{
    return currentService().refusal;
}

void logServiceSettings()
{
    if (!qEnvironmentVariable("ELUMIRA_SERVICE_URL").trimmed().isEmpty())
        // Where the service is, without any name or password the address may carry.
        qCWarning(lcService, "ELUMIRA_SERVICE_URL is set: the service is %s, not the built-in %s",
                  qPrintable(QUrl(serviceUrl()).toDisplayString(QUrl::RemoveUserInfo)), ELUMIRA_DEFAULT_SERVICE_URL);
    const QString refusal = serviceAddressRefusal();
    if (!refusal.isEmpty())
        qCWarning(lcService, "%s; every request fails and nothing is sent", qPrintable(refusal));
    const QString caFile = qEnvironmentVariable("ELUMIRA_CA_BUNDLE");
    if (!caFile.isEmpty()) {
        qCWarning(lcService, "ELUMIRA_CA_BUNDLE is set: the CA certificates in %s are trusted besides the system's",
                  qPrintable(caFile));
        if (!QFileInfo(caFile).isReadable())
            qCWarning(lcService, "%s cannot be read: every https request fails", qPrintable(caFile));
    }
}

HttpResult performRequest(const HttpRequest &request)
{
    initCurlOnce();
    const Service service = currentService();
    if (!service.refusal.isEmpty())
        return failed(service.refusal);
    const bool plainHttp = service.address->scheme == "http";
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, request.totalTimeoutMs));

    // The program's headers carry the member's session: they go to the service and nowhere else.
    HeaderList headers = request.headers;
    QString next = request.url.isEmpty() ? service.url + request.path : request.url;
    for (int redirects = 0;; ++redirects) {
        const bool first = redirects == 0;
        const std::optional<Address> address = readAddress(next);
        if (!address)
            return failed(first ? QStringLiteral("Refused address: not a web address")
                                : QStringLiteral("Refused redirect: not a web address"));
        const QString refused =
            first ? QStringLiteral("Refused address %1: %2") : QStringLiteral("Refused redirect to %1: %2");
        if (address->scheme != "https" && !(plainHttp && address->scheme == "http")) {
            return failed(refused.arg(address->origin(),
                                      plainHttp ? QStringLiteral("it is not an http or https address")
                                                : QStringLiteral("the service is reached over https only")));
        }
        if (!address->sameOrigin(*service.address)) {
            if (first && !headers.isEmpty())
                return failed(refused.arg(address->origin(),
                                          QStringLiteral("the member's session goes only to the service at ")
                                              + service.address->origin()));
            headers.clear();
        }
        QByteArray redirect;
        HttpResult result = transfer(request, *address, headers, plainHttp, deadline, &redirect);
        if (!request.followRedirects || request.method != "GET" || redirect.isEmpty())
            return result;
        if (redirects == kMaxRedirects)
            return failed(QStringLiteral("Too many redirects: more than %1").arg(kMaxRedirects));
        next = QString::fromUtf8(redirect);
    }
}

} // namespace elumira
