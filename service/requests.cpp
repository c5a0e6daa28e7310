// The request conventions of the service client: header sets, bodies, answers and error envelopes,
// and the two start-up requests.
#include "service/lekora_lib.h"

#include "common/private_files.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <stdexcept>

namespace elumira {

// Builds the header list for one request kind. The add helper drops any header whose value is
// empty instead of sending it blank, so a Member set with an empty FUserLevel carries five headers
// rather than six.
HeaderList TLekoraLib::headers(HeaderSet set) const
{
    HeaderList list;
    auto add = [&list](const char *name, const QString &value) {
        if (!value.isEmpty())
            list.append({QByteArray(name), value.toUtf8()});
    };
    const QString clientId = QString::fromLatin1(kClientId);
    const QString os = QString::fromLatin1(kOs);
    switch (set) {
    case HeaderSet::None:
        break;
    case HeaderSet::Device:
        add("CLIENTID", clientId);
        add("OS", os);
        add("UUID", DevUUID);
        break;
    // Same three headers as the Device set, sent with OS before CLIENTID.
    case HeaderSet::Login:
        add("OS", os);
        add("CLIENTID", clientId);
        add("UUID", DevUUID);
        break;
    // Registration sends no UUID, only the client id and the OS.
    case HeaderSet::Registration:
        add("CLIENTID", clientId);
        add("OS", os);
        break;
    case HeaderSet::Member: {
        add("CLIENTID", clientId);
        add("OS", os);
        add("UUID", DevUUID);
        // The guard lasts to the end of this case block, so KEY, USERID and USERLEVEL are read
        // together under m_memberLock, never part from one state and part from another.
        const std::lock_guard lock(m_memberLock);
        add("KEY", FToken);
        add("USERID", FUserId);
        add("USERLEVEL", FUserLevel);
        break;
    }
    }
    return list;
}

// Appends the Member headers to whatever the request already holds rather than replacing them;
// postJson calls it on a request whose list is still empty.
void TLekoraLib::setCustomParams(HttpRequest &HTTP) const
{
    HTTP.headers.append(headers(HeaderSet::Member));
}

// Transport failures and unreadable answers both come back as an error envelope tagged with the
// marker, so callers read a single JSON shape whatever went wrong.
Json TLekoraLib::exchange(const HttpRequest &request, const QString &marker)
{
    return readAnswer(performRequest(request), marker);
}

Json TLekoraLib::readAnswer(const HttpResult &result, const QString &marker)
{
    // A failed transfer never reaches the body: its failure message becomes the envelope text.
    if (!result.ok())
        return errorEnvelope(marker, result.failureMessage());

    // The body is decoded by its declared content type and re-encoded as UTF-8, so the parser sees
    // UTF-8 whatever charset the service used.
    const QByteArray text = decodeBody(result.body, result.contentType).toUtf8();
    Json answer = parseJsonBounded(std::string_view(text.constData(), size_t(text.size())));
    // is_discarded marks a parse failure; a well-formed array, string or number is refused as
    // well, because callers read named fields from an object.
    if (answer.is_discarded() || !answer.is_object())
        return errorEnvelope(marker, QStringLiteral("The service's answer is not a JSON object"));
    return answer;
}

// Form-encoded POST with the chosen header set. The request holds m_cancelled by address, not by
// value, so it sees the flag as it stands while it runs.
Json TLekoraLib::postForm(const char *path, const FormFields &fields, HeaderSet set, const char *marker) const
{
    HttpRequest request;
    request.method = "POST";
    request.path = QString::fromLatin1(path);
    request.headers = headers(set);
    request.body = formEncode(fields);
    request.contentType = "application/x-www-form-urlencoded";
    request.cancelled = &m_cancelled;
    return exchange(request, QString::fromLatin1(marker));
}

// JSON POST that always carries the Member headers, through setCustomParams.
Json TLekoraLib::postJson(const char *path, const QString &json, const char *marker) const
{
    HttpRequest request;
    request.method = "POST";
    request.path = QString::fromLatin1(path);
    setCustomParams(request);
    request.body = json.toUtf8();
    request.contentType = "application/json; charset=utf-8";
    request.cancelled = &m_cancelled;
    return exchange(request, QString::fromLatin1(marker));
}

// Leaves the method at HttpRequest's default and sends no body.
Json TLekoraLib::get(const char *path, HeaderSet set, const char *marker) const
{
    HttpRequest request;
    request.path = QString::fromLatin1(path);
    request.headers = headers(set);
    request.cancelled = &m_cancelled;
    return exchange(request, QString::fromLatin1(marker));
}

// The version check sets no headers at all, unlike every other request in this file.
Json TLekoraLib::checkAppVersionRequest() const
{
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/api/wl/checkAppVersion");
    request.body = formEncode({{QStringLiteral("kode"), QString::fromLatin1(kAppCode)},
                               {QStringLiteral("os"), QString::fromLatin1(kOs)},
                               {QStringLiteral("versi"), QString::fromLatin1(kVersion)}});
    request.contentType = "application/x-www-form-urlencoded";
    // The version check has its own rule: no limit of its own on the connection, 30 s for the answer (and the
    // total limit of every request).
    request.connectTimeoutMs = 0;
    request.readTimeoutMs = 30000;
    request.cancelled = &m_cancelled;
    return exchange(request, QStringLiteral("#301 "));
}

namespace {

// A text file read as lines, remembering its encoding and line ends so it can be written back as it was.
struct TextLines
{
    QByteArray bom;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    QStringList lines;
    QStringList endings;
};

// Throws std::runtime_error when the file cannot be opened. Lines and endings stay paired index by
// index: "a\r\nb" gives lines "a", "b" and endings "\r\n", "" (the \n at index 2, the \r before it
// at 1). "a\n" gives one line, not a trailing empty one, and an empty file gives none.
TextLines readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();

    TextLines text;
    QByteArray body = bytes;
    // A three-byte mark keeps the UTF-8 default; the two-byte marks choose UTF-16 little or big
    // endian. The mark is kept aside and stripped from the body before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text.bom = bytes.left(3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        text.bom = bytes.left(2);
        text.encoding = QStringConverter::Utf16LE;
    } else if (bytes.startsWith("\xFE\xFF")) {
        text.bom = bytes.left(2);
        text.encoding = QStringConverter::Utf16BE;
    }
    body = bytes.mid(text.bom.size());
    QStringDecoder decoder(text.encoding, QStringConverter::Flag::Stateless);
    QString content = decoder.decode(body);
    // Only UTF-8 falls back to Latin-1; a UTF-16 body with errors keeps what the decoder made of
    // it.
    if (decoder.hasError() && text.encoding == QStringConverter::Utf8) {
        // Not UTF-8: an 8-bit sheet is kept in Latin-1, which maps every byte back to itself.
        text.encoding = QStringConverter::Latin1;
        content = QString::fromLatin1(body);
    }

    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            text.lines.append(content.mid(start));
            text.endings.append(QString());
            break;
        }
        qsizetype lineEnd = end;
        // A \r is taken into the ending only when it sits right before the \n and inside this
        // line, so a line holding just "\n" keeps an ending of "\n".
        if (lineEnd > start && content.at(lineEnd - 1) == QLatin1Char('\r'))
            --lineEnd;
        text.lines.append(content.mid(start, lineEnd - start));
        text.endings.append(content.mid(lineEnd, end + 1 - lineEnd));
        start = end + 1;
    }
    return text;
}

// Rejoins each line with its own ending, encodes with the encoding that was read and puts the same
// mark back in front, so a sheet read and written unchanged gets back its bytes.
void writeLines(const QString &path, const TextLines &text)
{
    QString content;
    for (qsizetype i = 0; i < text.lines.size(); ++i)
        content += text.lines[i] + text.endings[i];
    QStringEncoder encoder(text.encoding, QStringConverter::Flag::Stateless);
    const QByteArray bytes = text.bom + QByteArray(encoder.encode(content));

    QFile file(path);
    // The file is truncated before anything is written, and makePrivateFile is applied to the open
    // file; failure of either throws with the file's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !makePrivateFile(file))
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace

// Replaces the two colour marks in FPath/css/style.css with the values in the configuration's data
// object. QString::replace changes every occurrence on a line. Read and write errors are thrown to
// the caller.
void TLekoraLib::fillStyleSheetColours(const Json &configuration) const
{
    static const QString buttonMark = QStringLiteral("[WARNA_BUTTON_LOGIN]");
    static const QString hoverMark = QStringLiteral("[WARNA_HOVER_BUTTON_LOGIN]");

    const QString path = FPath + QStringLiteral("/css/style.css");
    TextLines sheet = readLines(path);
    const Json &data = jsonObject(configuration, "data");
    const QString button = jsonText(data, "warna_button_login");
    const QString hover = jsonText(data, "warna_hover_button_login");
    for (QString &line : sheet.lines) {
        if (line.contains(buttonMark, Qt::CaseInsensitive))
            line.replace(buttonMark, button, Qt::CaseSensitive);
        if (line.contains(hoverMark, Qt::CaseInsensitive))
            line.replace(hoverMark, hover, Qt::CaseSensitive);
    }
    writeLines(path, sheet);
}

const Json &TLekoraLib::getClientJson()
{
    Json configuration = get("/api/wl/mitra", HeaderSet::Device, "#355 ");
    try {
        // A code of "500" leaves the stylesheet untouched, but the answer is still stored.
        if (jsonText(configuration, "code") != QLatin1String("500"))
            fillStyleSheetColours(configuration);
    } catch (const std::exception &error) {
        // The whole answer is replaced, so when the sheet cannot be read or written the stored
        // configuration is an error envelope even though the service did answer.
        configuration = errorEnvelope(QStringLiteral("#355 "), QString::fromUtf8(error.what()));
    }
    // The returned reference is to the stored copy in FClientJson, not to the local answer.
    store(FClientJson, std::move(configuration));
    return *FClientJson;
}

} // namespace elumira
