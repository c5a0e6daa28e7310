// Raw-socket HTTP capture server for tests.
#include "tests/support/capture_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace elumira::test {

// The first header whose name matches, ignoring case; a missing header gives an empty array, which
// hasHeader tells apart from an empty value.
QByteArray CapturedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool CapturedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

int listenOnFreePort(int *port)
{
    // Port 0 on loopback lets the system pick a free port, which getsockname then reads back into
    // port; on a bind or listen failure the result is -1 and port is left unchanged.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

} // namespace

CaptureServer::CaptureServer()
{
    m_listener = listenOnFreePort(&m_port);
    // The thread starts at once, so requests can arrive as soon as the constructor returns.
    m_thread = std::thread([this] { serve(); });
}

CaptureServer::~CaptureServer()
{
    // The serving thread sees this flag between slices of at most 50 ms, but a request still being
    // read can keep join waiting for up to 5 s per read.
    m_stopping = true;
    m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QByteArray CaptureServer::url() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

// Queued responses answer connections in arrival order, one each; once the queue is empty, every
// connection gets the default.
void CaptureServer::queue(CannedResponse response)
{
    const std::lock_guard lock(m_lock);
    m_queue.push_back(std::move(response));
}

void CaptureServer::setDefault(CannedResponse response)
{
    const std::lock_guard lock(m_lock);
    m_default = std::move(response);
}

QList<CapturedRequest> CaptureServer::requests() const
{
    const std::lock_guard lock(m_lock);
    return m_requests;
}

// The default response stays as set.
void CaptureServer::clear()
{
    const std::lock_guard lock(m_lock);
    m_requests.clear();
    m_queue.clear();
}

void CaptureServer::serve()
{
    // Connections are served one at a time: a delayed or endless response holds back every later
    // client until it ends.
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        handle(connection);
        ::close(connection);
    }
}

void CaptureServer::handle(int connection)
{
    QByteArray data;
    char buffer[8192];
    qsizetype headerEnd = -1;
    qsizetype contentLength = 0;
    for (;;) {
        // Reads until the blank line and Content-Length body bytes are in: with the blank line at
        // offset 100 and a length of 20, it needs 124 bytes.
        if (headerEnd >= 0 && data.size() >= headerEnd + 4 + contentLength)
            break;
        pollfd waiting{connection, POLLIN, 0};
        // A client silent for 5 s or gone before the request is complete leaves no record and gets
        // no answer.
        if (::poll(&waiting, 1, 5000) <= 0)
            return;
        const ssize_t read = ::recv(connection, buffer, sizeof buffer, 0);
        if (read <= 0)
            return;
        data.append(buffer, read);
        if (headerEnd < 0) {
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                for (const QByteArray &line : data.left(headerEnd).split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        contentLength = line.mid(15).trimmed().toLongLong();
                }
            }
        }
    }

    CapturedRequest request;
    // Lines are split on '\n' and trimmed, which drops the '\r' of each CRLF.
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    // From "POST /api/wl/menu HTTP/1.1", method is POST and path is /api/wl/menu, with any query
    // kept in the path.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a name before the colon are skipped; repeated headers are all kept, in
        // order.
        if (colon > 0)
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    request.body = data.mid(headerEnd + 4, contentLength);

    CannedResponse response;
    {
        const std::lock_guard lock(m_lock);
        // The request is recorded before any delay, so a test can see a stalled request while it
        // waits.
        m_requests.append(request);
        if (!m_queue.empty()) {
            response = m_queue.front();
            m_queue.pop_front();
        } else {
            response = m_default;
        }
    }
    if (response.delayMs > 0) {
        // Wait in slices, so that a client that gives up (closes the connection) ends the wait.
        for (int waited = 0; waited < response.delayMs && !m_stopping; waited += 20) {
            if (clientWent(connection, 20))
                return;
        }
    }
    // Counts only this connection's body: left at zero when the send fails, or when a delayed wait
    // ends early.
    m_sentBodyBytes = 0;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (!response.endless) {
        // announcedLength lets the head claim a length other than the body's actual size.
        const qint64 length = response.announcedLength >= 0 ? response.announcedLength : response.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (!response.endless) {
        if (sendAll(connection, head + response.body))
            m_sentBodyBytes = response.body.size();
        return;
    }
    if (!sendAll(connection, head))
        return;
    // Endless responses have no Content-Length, so the body runs until the client closes or stops
    // reading, or the server stops: one byte per trickleMs, or 64 KiB chunks as fast as the client
    // takes them.
    const QByteArray chunk(response.trickleMs > 0 ? 1 : 64 * 1024, ' ');
    while (!m_stopping && sendAll(connection, chunk)) {
        m_sentBodyBytes += chunk.size();
        if (response.trickleMs > 0 && clientWent(connection, response.trickleMs))
            return;
    }
}

// Sends every byte, waiting in slices so that the server's end is never held up by a client that stopped reading.
bool CaptureServer::sendAll(int connection, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        if (m_stopping)
            return false;
        pollfd writable{connection, POLLOUT, 0};
        if (::poll(&writable, 1, 50) <= 0)
            continue;
        const ssize_t written =
            ::send(connection, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        // A full send buffer is not a failure; the loop polls again.
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        // Any other error, or zero bytes written, ends the send; MSG_NOSIGNAL makes a closed peer
        // show up here.
        if (written <= 0)
            return false;
        sent += written;
    }
    return true;
}

// Waits up to waitMs (or until the server ends) and tells whether the client closed the connection meanwhile.
bool CaptureServer::clientWent(int connection, int waitMs)
{
    for (int waited = 0; waited < waitMs && !m_stopping; waited += 20) {
        pollfd closed{connection, POLLIN, 0};
        if (::poll(&closed, 1, std::min(20, waitMs - waited)) > 0) {
            char probe;
            // A readable socket whose peek gives 0 or an error means the client closed; bytes the
            // client sent do not count as leaving.
            if (::recv(connection, &probe, 1, MSG_PEEK | MSG_DONTWAIT) <= 0)
                return true;
        }
    }
    // Reports a stopping server as gone too, so callers end their waits.
    return m_stopping;
}

int closedPort()
{
    int port = 0;
    // The port is bound and released at once, so right afterwards nothing listens on it.
    const int fd = listenOnFreePort(&port);
    ::close(fd);
    return port;
}

} // namespace elumira::test
