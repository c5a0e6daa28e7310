#include "reader/pdf_outline.h"

#include <QBuffer>
#include <QHash>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QSet>
#include <QStringDecoder>

#include <zlib.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace elumira {

namespace {

// Bounds that keep a damaged or hostile file from running the reading long or deep.
constexpr int kMaxDepth = 32;          // nesting of arrays and dictionaries in one object
constexpr int kMaxOutlineDepth = 16;   // levels of the outline
constexpr int kMaxEntries = 20000;     // outline entries in all
constexpr int kMaxPageNodes = 200000;  // nodes of the page tree visited
constexpr int kMaxXrefSections = 64;   // cross-reference sections followed through updates
constexpr qint64 kMaxValues = 1000000; // values (numbers, names, strings, arrays...) parsed in one reading
constexpr qint64 kMaxInflated = qint64(128) * 1024 * 1024; // bytes of compressed streams unpacked in one reading
constexpr qint64 kMaxXrefEntries = 10000000;
constexpr int kMaxStreamNesting = 4;     // streams read while reading another stream's dictionary

struct Value;
using Array = std::vector<Value>;
using Dict = std::map<QByteArray, Value>;

struct Ref
{
    int number = 0;
};

struct Name
{
    QByteArray text;
};

struct String
{
    QByteArray bytes;
};

struct Value
{
    std::variant<std::monostate, double, bool, Name, String, Ref, std::shared_ptr<Array>, std::shared_ptr<Dict>> v;

    const Dict *dict() const
    {
        const auto *d = std::get_if<std::shared_ptr<Dict>>(&v);
        return d ? d->get() : nullptr;
    }
    const Array *array() const
    {
        const auto *a = std::get_if<std::shared_ptr<Array>>(&v);
        return a ? a->get() : nullptr;
    }
    const Ref *ref() const { return std::get_if<Ref>(&v); }
    const Name *name() const { return std::get_if<Name>(&v); }
    const String *string() const { return std::get_if<String>(&v); }
    const double *number() const { return std::get_if<double>(&v); }
};

const Value *member(const Dict *dict, const char *key)
{
    if (!dict)
        return nullptr;
    const auto found = dict->find(QByteArray(key));
    return found == dict->end() ? nullptr : &found->second;
}

bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/'
           || c == '%';
}

// Reads values from the file's bytes at a position; every step checks the end of the bytes.
class Parser
{
public:
    // valuesLeft, when given, is the reading's budget of values, spent by every value parsed: one array of a
    // million names fails the parse instead of building it.
    Parser(const QByteArray &pdf, qsizetype at, qint64 *valuesLeft = nullptr)
        : m_pdf(pdf), m_at(at), m_valuesLeft(valuesLeft)
    {
    }

    qsizetype at() const { return m_at; }
    bool failed() const { return m_failed; }

    void skipWhite()
    {
        while (m_at < m_pdf.size()) {
            const char c = m_pdf[m_at];
            if (c == '%') {
                while (m_at < m_pdf.size() && m_pdf[m_at] != '\n' && m_pdf[m_at] != '\r')
                    ++m_at;
            } else if (isWhite(c)) {
                ++m_at;
            } else {
                break;
            }
        }
    }

    bool startsWith(const char *word)
    {
        skipWhite();
        const qsizetype length = qsizetype(qstrlen(word));
        return m_at + length <= m_pdf.size() && m_pdf.mid(m_at, length) == word;
    }

    bool take(const char *word)
    {
        if (!startsWith(word))
            return false;
        m_at += qsizetype(qstrlen(word));
        return true;
    }

    // A whole non-negative number; -1 when there is none.
    long long integer()
    {
        skipWhite();
        qsizetype end = m_at;
        while (end < m_pdf.size() && end - m_at < 18 && m_pdf[end] >= '0' && m_pdf[end] <= '9')
            ++end;
        if (end == m_at)
            return -1;
        const long long value = m_pdf.mid(m_at, end - m_at).toLongLong();
        m_at = end;
        return value;
    }

    Value value(int depth = 0)
    {
        Value result;
        skipWhite();
        if (depth > kMaxDepth || m_at >= m_pdf.size() || (m_valuesLeft && --*m_valuesLeft < 0)) {
            m_failed = true;
            return result;
        }
        const char c = m_pdf[m_at];
        if (c == '<' && m_at + 1 < m_pdf.size() && m_pdf[m_at + 1] == '<') {
            m_at += 2;
            auto dict = std::make_shared<Dict>();
            for (;;) {
                skipWhite();
                if (m_failed || m_at >= m_pdf.size()) {
                    m_failed = true;
                    return result;
                }
                if (take(">>"))
                    break;
                if (m_pdf[m_at] != '/') {
                    m_failed = true;
                    return result;
                }
                const QByteArray key = nameText();
                (*dict)[key] = value(depth + 1);
            }
            result.v = std::move(dict);
        } else if (c == '[') {
            ++m_at;
            auto array = std::make_shared<Array>();
            for (;;) {
                skipWhite();
                if (m_failed || m_at >= m_pdf.size()) {
                    m_failed = true;
                    return result;
                }
                if (m_pdf[m_at] == ']') {
                    ++m_at;
                    break;
                }
                array->push_back(value(depth + 1));
            }
            result.v = std::move(array);
        } else if (c == '/') {
            result.v = Name{nameText()};
        } else if (c == '(') {
            result.v = String{literalString()};
        } else if (c == '<') {
            result.v = String{hexString()};
        } else if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) {
            result.v = numberOrRef();
        } else {
            const QByteArray word = keyword();
            if (word == "true" || word == "false")
                result.v = word == "true";
            else if (word != "null")
                m_failed = true;
        }
        return result;
    }

private:
    QByteArray nameText()
    {
        ++m_at; // the slash
        QByteArray text;
        while (m_at < m_pdf.size() && !isWhite(m_pdf[m_at]) && !isDelimiter(m_pdf[m_at])) {
            if (m_pdf[m_at] == '#' && m_at + 2 < m_pdf.size()) {
                bool ok = false;
                const int code = m_pdf.mid(m_at + 1, 2).toInt(&ok, 16);
                if (ok) {
                    text.append(char(code));
                    m_at += 3;
                    continue;
                }
            }
            text.append(m_pdf[m_at++]);
        }
        return text;
    }

    QByteArray keyword()
    {
        const qsizetype start = m_at;
        while (m_at < m_pdf.size() && !isWhite(m_pdf[m_at]) && !isDelimiter(m_pdf[m_at]))
            ++m_at;
        if (m_at == start)
            ++m_at; // a stray delimiter: step over it, the caller has failed already
        return m_pdf.mid(start, m_at - start);
    }

    QByteArray literalString()
    {
        ++m_at; // the opening parenthesis
        QByteArray text;
        int open = 1;
        while (m_at < m_pdf.size()) {
            const char c = m_pdf[m_at++];
            if (c == '\\' && m_at < m_pdf.size()) {
                const char e = m_pdf[m_at++];
                switch (e) {
                case 'n': text.append('\n'); break;
                case 'r': text.append('\r'); break;
                case 't': text.append('\t'); break;
                case 'b': text.append('\b'); break;
                case 'f': text.append('\f'); break;
                case '\r':
                    if (m_at < m_pdf.size() && m_pdf[m_at] == '\n')
                        ++m_at;
                    break;
                case '\n': break;
                default:
                    if (e >= '0' && e <= '7') {
                        int code = e - '0';
                        for (int i = 0; i < 2 && m_at < m_pdf.size() && m_pdf[m_at] >= '0' && m_pdf[m_at] <= '7'; ++i)
                            code = code * 8 + (m_pdf[m_at++] - '0');
                        text.append(char(code & 0xFF));
                    } else {
                        text.append(e);
                    }
                }
            } else if (c == '(') {
                ++open;
                text.append(c);
            } else if (c == ')') {
                if (--open == 0)
                    return text;
                text.append(c);
            } else {
                text.append(c);
            }
        }
        m_failed = true;
        return text;
    }

    QByteArray hexString()
    {
        ++m_at; // the angle bracket
        QByteArray digits;
        while (m_at < m_pdf.size() && m_pdf[m_at] != '>') {
            if (!isWhite(m_pdf[m_at]))
                digits.append(m_pdf[m_at]);
            ++m_at;
        }
        if (m_at >= m_pdf.size()) {
            m_failed = true;
            return {};
        }
        ++m_at;
        if (digits.size() % 2)
            digits.append('0');
        return QByteArray::fromHex(digits);
    }

    // A number, or "N G R" when two whole numbers and R follow.
    std::variant<std::monostate, double, bool, Name, String, Ref, std::shared_ptr<Array>, std::shared_ptr<Dict>> numberOrRef()
    {
        const QByteArray first = keyword();
        bool ok = false;
        const double number = first.toDouble(&ok);
        if (!ok) {
            m_failed = true;
            return {};
        }
        const qsizetype back = m_at;
        const long long generation = integer();
        if (generation >= 0 && take("R") && number >= 0 && number < 1e9 && number == double(int(number)))
            return Ref{int(number)};
        m_at = back;
        return number;
    }

    const QByteArray &m_pdf;
    qsizetype m_at;
    qint64 *m_valuesLeft;
    bool m_failed = false;
};

// A number of a dictionary as a whole number, or fallback when it has none.
long long wholeNumber(const Dict *dict, const char *key, long long fallback = -1)
{
    const Value *value = member(dict, key);
    const double *number = value ? value->number() : nullptr;
    if (!number || *number < 0 || *number > 1e15 || *number != double((long long)(*number)))
        return fallback;
    return (long long)(*number);
}

// Undoes a PNG predictor (the one compressed cross-reference streams use): rows of columns bytes, each led by
// the byte that names its filter. Nothing when a row names no filter.
std::optional<QByteArray> undoPngPredictor(const QByteArray &in, qsizetype columns, qsizetype pixelBytes)
{
    const qsizetype row = columns + 1;
    // Rows wider than the data are no rows: nothing is made for them, however wide the file says they are.
    if (columns <= 0 || pixelBytes <= 0 || pixelBytes > columns || row > in.size())
        return std::nullopt;
    QByteArray out;
    out.reserve(in.size() / row * columns);
    QByteArray previous(columns, '\0');
    for (qsizetype start = 0; start + row <= in.size(); start += row) {
        const auto *from = reinterpret_cast<const unsigned char *>(in.constData() + start + 1);
        QByteArray line(columns, '\0');
        auto *to = reinterpret_cast<unsigned char *>(line.data());
        const auto *up = reinterpret_cast<const unsigned char *>(previous.constData());
        const int filter = (unsigned char)in[start];
        for (qsizetype i = 0; i < columns; ++i) {
            const int left = i >= pixelBytes ? to[i - pixelBytes] : 0;
            const int above = up[i];
            const int corner = i >= pixelBytes ? up[i - pixelBytes] : 0;
            int guess = 0;
            switch (filter) {
            case 0: guess = 0; break;
            case 1: guess = left; break;
            case 2: guess = above; break;
            case 3: guess = (left + above) / 2; break;
            case 4: {
                const int p = left + above - corner;
                const int pa = std::abs(p - left), pb = std::abs(p - above), pc = std::abs(p - corner);
                guess = pa <= pb && pa <= pc ? left : pb <= pc ? above : corner;
                break;
            }
            default: return std::nullopt;
            }
            to[i] = (unsigned char)(from[i] + guess);
        }
        out += line;
        previous = line;
    }
    return out;
}

class OutlineReader
{
    // Where a packed object is: the object stream holding it and its index there.
    struct Packed
    {
        int stream = 0;
        int index = 0;
    };
    struct ObjectStream
    {
        QByteArray bytes;
        QHash<int, qsizetype> places; // object number: where its value starts in bytes
    };

public:
    OutlineReader(const QByteArray &pdf, const std::atomic<bool> *stop)
        : m_pdf(pdf), m_stop(stop), m_byteBudget(pdfByteBudget(pdf.size()))
    {
    }
    PdfOutlineWork work() const
    {
        PdfOutlineWork work = m_work;
        work.valuesParsed = std::min(kMaxValues, kMaxValues - m_valuesLeft);
        return work;
    }

    std::optional<QList<PdfOutlineEntry>> read()
    {
        const qsizetype startxref = m_pdf.lastIndexOf("startxref");
        if (startxref < 0)
            return std::nullopt;
        Parser tail(m_pdf, startxref + 9);
        long long offset = tail.integer();
        Dict trailer;
        bool first = true;
        QSet<long long> seen;
        for (int section = 0; offset >= 0; ++section) {
            if (section >= kMaxXrefSections || seen.contains(offset) || offset >= m_pdf.size())
                return std::nullopt;
            seen.insert(offset);
            const std::optional<Dict> sectionTrailer = readXref(offset);
            if (!sectionTrailer)
                return std::nullopt;
            if (first)
                trailer = *sectionTrailer;
            first = false;
            offset = wholeNumber(&*sectionTrailer, "Prev");
        }
        if (member(&trailer, "Encrypt")) {
            m_work.encrypted = true;
            return std::nullopt;
        }
        const Value root = resolve(member(&trailer, "Root"));
        const Dict *catalogue = root.dict();
        if (!catalogue)
            return std::nullopt;
        const Value outlines = resolve(member(catalogue, "Outlines"));
        if (m_broken)
            return std::nullopt;
        QList<PdfOutlineEntry> entries;
        if (!outlines.dict())
            return entries;
        if (!readPages(resolve(member(catalogue, "Pages")), 0))
            return std::nullopt;
        m_catalogue = catalogue;
        readEntries(member(outlines.dict(), "First"), entries, 0);
        if (m_broken)
            return std::nullopt;
        return entries;
    }

private:
    // One cross-reference section at offset, a table or a stream: its entries (the newest section read first
    // wins) and its trailer. Nothing for a damaged section.
    std::optional<Dict> readXref(long long offset)
    {
        Parser parser(m_pdf, qsizetype(offset), &m_valuesLeft);
        if (!parser.startsWith("xref"))
            return readXrefStream(offset);
        parser.take("xref");
        QList<std::pair<int, long long>> table;
        for (;;) {
            parser.skipWhite();
            if (parser.startsWith("trailer"))
                break;
            const long long start = parser.integer();
            const long long count = parser.integer();
            if (start < 0 || count < 0 || start + count > 10000000)
                return std::nullopt;
            for (long long i = 0; i < count; ++i) {
                const long long at = parser.integer();
                const long long generation = parser.integer();
                parser.skipWhite();
                if (at < 0 || generation < 0 || parser.at() >= m_pdf.size())
                    return std::nullopt;
                const char kind = m_pdf[parser.at()];
                if ((kind != 'n' && kind != 'f') || !parser.take(kind == 'n' ? "n" : "f"))
                    return std::nullopt;
                table.append({int(start + i), kind == 'n' ? at : -1});
            }
        }
        parser.take("trailer");
        const Value trailer = parser.value();
        if (!spendBytes(offset, parser.at()) || parser.failed() || !trailer.dict())
            return std::nullopt;
        // A file written for readers of tables and of streams alike keeps a table that marks its packed objects
        // free, and names the stream that places them here: the stream's entries come before the table's.
        const long long stream = wholeNumber(trailer.dict(), "XRefStm");
        if (stream >= 0 && stream < m_pdf.size() && !readXrefStream(stream))
            return std::nullopt;
        // Sections are read newest first: an object keeps the place its newest section gives it.
        for (const auto &[number, at] : table) {
            if (!m_offsets.contains(number) && !m_packed.contains(number))
                m_offsets.insert(number, at);
        }
        return *trailer.dict();
    }

    // A cross-reference stream at offset: "N G obj" with a dictionary of /Type /XRef and its stream of entries
    // of /W bytes each, for the objects /Index names. Its dictionary is the section's trailer.
    std::optional<Dict> readXrefStream(long long offset)
    {
        Parser parser(m_pdf, qsizetype(offset), &m_valuesLeft);
        if (parser.integer() < 0 || parser.integer() < 0 || !parser.take("obj"))
            return std::nullopt;
        const Value head = parser.value();
        const Dict *dict = head.dict();
        const Value *type = member(dict, "Type");
        if (!spendBytes(offset, parser.at()) || parser.failed() || !dict || !type || !type->name()
            || type->name()->text != "XRef")
            return std::nullopt;
        const std::optional<QByteArray> entries = streamOf(parser, *dict);
        const Array *widths = resolve(member(dict, "W")).array();
        if (!entries || !widths || widths->size() != 3)
            return std::nullopt;
        int width[3] = {};
        for (int i = 0; i < 3; ++i) {
            const double *w = (*widths)[size_t(i)].number();
            if (!w || *w < 0 || *w > 8)
                return std::nullopt;
            width[i] = int(*w);
        }
        const qsizetype entrySize = width[0] + width[1] + width[2];
        if (entrySize == 0)
            return std::nullopt;
        QList<long long> ranges;
        if (const Array *index = resolve(member(dict, "Index")).array()) {
            for (const Value &bound : *index) {
                const double *n = bound.number();
                if (!n || *n < 0 || *n > kMaxXrefEntries)
                    return std::nullopt;
                ranges << (long long)(*n);
            }
        } else {
            ranges << 0 << wholeNumber(dict, "Size", 0);
        }
        const auto field = [&](qsizetype at, int bytes, long long fallback) {
            if (bytes == 0)
                return fallback;
            long long value = 0;
            for (int i = 0; i < bytes; ++i)
                value = (value << 8) | (unsigned char)(*entries)[at + i];
            return value;
        };
        qsizetype at = 0;
        for (qsizetype r = 0; r + 1 < ranges.size(); r += 2) {
            const long long start = ranges[r], count = ranges[r + 1];
            if (start + count > kMaxXrefEntries)
                return std::nullopt;
            for (long long i = 0; i < count && at + entrySize <= entries->size(); ++i, at += entrySize) {
                const int number = int(start + i);
                const long long kind = field(at, width[0], 1);
                const long long second = field(at + width[0], width[1], 0);
                const long long third = field(at + width[0] + width[1], width[2], 0);
                if (m_offsets.contains(number) || m_packed.contains(number))
                    continue; // a newer section has placed it
                // Each entry kept costs memory whatever the few bytes it was unpacked from: a reading keeps no
                // more than a file of its size could place.
                if (--m_entriesLeft < 0) {
                    m_work.entriesCut = true;
                    return std::nullopt;
                }
                if (kind == 0)
                    m_offsets.insert(number, -1);
                else if (kind == 1)
                    m_offsets.insert(number, second);
                else if (kind == 2 && second >= 0 && second < INT_MAX && third >= 0 && third < INT_MAX)
                    m_packed.insert(number, {int(second), int(third)});
            }
        }
        return *dict;
    }

    // The bytes of the stream whose dictionary parser has just read, unpacked: after "stream" and its line end,
    // /Length bytes of the file (a length given by reference is looked up), through the dictionary's filter.
    std::optional<QByteArray> streamOf(Parser &parser, const Dict &dict)
    {
        // A stream's length may be packed in another stream, whose length may be packed in a third: files nest
        // them a level or two, never more than kMaxStreamNesting.
        if (m_streamDepth >= kMaxStreamNesting || !parser.take("stream"))
            return std::nullopt;
        ++m_streamDepth;
        std::optional<QByteArray> bytes = streamBytes(parser, dict);
        --m_streamDepth;
        return bytes;
    }

    std::optional<QByteArray> streamBytes(Parser &parser, const Dict &dict)
    {
        qsizetype at = parser.at();
        if (at < m_pdf.size() && m_pdf[at] == '\r')
            ++at;
        if (at < m_pdf.size() && m_pdf[at] == '\n')
            ++at;
        const Value length = resolve(member(&dict, "Length"));
        const double *bytes = length.number();
        if (m_broken || !bytes || *bytes < 0 || *bytes > double(m_pdf.size() - at) || !spendBytes(at, at + qsizetype(*bytes)))
            return std::nullopt;
        return unpacked(dict, m_pdf.mid(at, qsizetype(*bytes)));
    }

    // A stream's bytes through its filter: none, or FlateDecode with a PNG predictor or none. Every reading
    // unpacks at most kMaxInflated bytes in all, so a small stream that unpacks to gigabytes stops there.
    std::optional<QByteArray> unpacked(const Dict &dict, const QByteArray &raw)
    {
        const Value filters = resolve(member(&dict, "Filter"));
        const Value parameters = resolve(member(&dict, "DecodeParms"));
        const Name *filter = filters.name();
        const Dict *decode = parameters.dict();
        if (const Array *list = filters.array()) {
            if (list->size() > 1)
                return std::nullopt;
            filter = list->empty() ? nullptr : list->front().name();
            const Array *each = parameters.array();
            decode = each && !each->empty() ? each->front().dict() : decode;
        }
        if (!filter)
            return filters.v.index() == 0 ? std::optional<QByteArray>(raw) : std::nullopt;
        if (filter->text != "FlateDecode" && filter->text != "Fl")
            return std::nullopt;
        std::optional<QByteArray> out = inflated(raw);
        if (!out)
            return std::nullopt;
        const long long predictor = wholeNumber(decode, "Predictor", 1);
        if (predictor >= 10) {
            const long long colours = wholeNumber(decode, "Colors", 1);
            const long long bits = wholeNumber(decode, "BitsPerComponent", 8);
            const long long columns = wholeNumber(decode, "Columns", 1);
            if (colours < 1 || colours > 32 || bits < 1 || bits > 16 || columns < 1 || columns > (1 << 24))
                return std::nullopt;
            out = undoPngPredictor(*out, qsizetype((columns * colours * bits + 7) / 8),
                                   qsizetype(std::max<long long>(1, colours * bits / 8)));
        } else if (predictor != 1) {
            return std::nullopt;
        }
        return out;
    }

    std::optional<QByteArray> inflated(const QByteArray &raw)
    {
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            return std::nullopt;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
        z.avail_in = uInt(raw.size());
        QByteArray out;
        int status = Z_OK;
        constexpr qsizetype kChunk = 64 * 1024;
        while (status == Z_OK) {
            if (m_inflated + out.size() + kChunk > kMaxInflated) {
                m_work.inflateCut = true;
                inflateEnd(&z);
                return std::nullopt;
            }
            const qsizetype before = out.size();
            out.resize(before + kChunk);
            z.next_out = reinterpret_cast<Bytef *>(out.data() + before);
            z.avail_out = uInt(kChunk);
            status = inflate(&z, Z_NO_FLUSH);
            out.resize(before + kChunk - qsizetype(z.avail_out));
            if (status == Z_BUF_ERROR && z.avail_in == 0)
                status = Z_STREAM_END; // cut short: what came out is taken, as viewers do
        }
        inflateEnd(&z);
        if (status != Z_STREAM_END)
            return std::nullopt;
        m_inflated += out.size();
        // What is read inside unpacked streams counts against a budget that grows with them.
        m_byteBudget += 2 * out.size();
        m_work.bytesInflated = m_inflated;
        return out;
    }

    // An object packed in an object stream: the stream is unpacked once, its header of object numbers and
    // places read, and the object read at its place.
    Value packedObject(int number)
    {
        const Packed packed = m_packed.value(number);
        const std::shared_ptr<const ObjectStream> stream = objectStream(packed.stream);
        if (!stream) {
            m_broken = true;
            return {};
        }
        const qsizetype at = stream->places.value(number, -1);
        if (at < 0) {
            m_broken = true;
            return {};
        }
        Parser parser(stream->bytes, at, &m_valuesLeft);
        Value object = parser.value();
        if (!spendBytes(at, parser.at()) || parser.failed()) {
            m_broken = true;
            return {};
        }
        m_objects[number] = object;
        return object;
    }

    std::shared_ptr<const ObjectStream> objectStream(int number)
    {
        if (const auto found = m_streams.find(number); found != m_streams.end())
            return found->second;
        const long long offset = m_offsets.value(number, -2);
        // A stream is a whole object of the file, never packed itself, and is not asked for while it is read.
        if (offset < 0 || offset >= m_pdf.size() || m_unpacking.contains(number))
            return nullptr;
        m_unpacking.insert(number);
        std::shared_ptr<ObjectStream> stream;
        Parser parser(m_pdf, qsizetype(offset), &m_valuesLeft);
        const long long own = parser.integer();
        if (own == number && parser.integer() >= 0 && parser.take("obj")) {
            const Value head = parser.value();
            const Dict *dict = head.dict();
            const long long count = wholeNumber(dict, "N");
            const long long first = wholeNumber(dict, "First");
            std::optional<QByteArray> bytes;
            if (spendBytes(offset, parser.at()) && !parser.failed() && dict && count >= 0 && count <= kMaxXrefEntries
                && first >= 0)
                bytes = streamOf(parser, *dict);
            if (bytes && first <= bytes->size()) {
                stream = std::make_shared<ObjectStream>();
                stream->bytes = *bytes;
                Parser header(stream->bytes, 0, &m_valuesLeft);
                for (long long i = 0; i < count; ++i) {
                    const long long object = header.integer();
                    const long long place = header.integer();
                    if (object < 0 || object >= INT_MAX || place < 0 || first + place >= stream->bytes.size())
                        break;
                    if (!stream->places.contains(int(object)))
                        stream->places.insert(int(object), qsizetype(first + place));
                }
                spendBytes(0, header.at());
            }
        }
        m_unpacking.remove(number);
        m_streams[number] = stream;
        return stream;
    }

    // The object a reference names, or the value itself when it is no reference.
    Value resolve(const Value *value)
    {
        if (!value)
            return {};
        const Ref *ref = value->ref();
        if (!ref)
            return *value;
        if (const auto cached = m_objects.find(ref->number); cached != m_objects.end())
            return cached->second;
        if (m_stop && m_stop->load(std::memory_order_relaxed))
            m_work.stopped = true;
        if (m_work.stopped || m_work.bytesCut) {
            m_broken = true;
            return {};
        }
        if (!m_offsets.contains(ref->number) && m_packed.contains(ref->number))
            return packedObject(ref->number);
        const long long offset = m_offsets.value(ref->number, -2);
        if (offset == -1 || offset == -2)
            return {}; // a free object, or one no section places, reads as null as in other readers
        if (offset < 0 || offset >= m_pdf.size()) {
            m_broken = true; // placed beyond the file: damaged
            return {};
        }
        Parser parser(m_pdf, qsizetype(offset), &m_valuesLeft);
        const long long number = parser.integer();
        const long long generation = parser.integer();
        if (number != ref->number || generation < 0 || !parser.take("obj")) {
            m_broken = true;
            return {};
        }
        Value object = parser.value();
        if (!spendBytes(offset, parser.at()) || parser.failed()) {
            m_broken = true;
            return {};
        }
        m_objects[ref->number] = object;
        return object;
    }

    // Counts the bytes from..to just read against the reading's budget; false once it is spent. A single read is
    // at most the file, so a reading never reads more than its budget and one file.
    bool spendBytes(long long from, qsizetype to)
    {
        m_work.bytesParsed += std::max<qsizetype>(0, to - qsizetype(from));
        if (m_work.bytesParsed > m_byteBudget)
            m_work.bytesCut = true;
        return !m_work.bytesCut;
    }

    // Numbers the page objects in reading order.
    bool readPages(const Value &node, int depth)
    {
        const Dict *dict = node.dict();
        if (!dict || depth > kMaxDepth || ++m_pageNodes > kMaxPageNodes)
            return false;
        const Value *kids = member(dict, "Kids");
        if (!kids) {
            ++m_pageCount;
            return true;
        }
        const Value list = resolve(kids);
        if (!list.array())
            return false;
        for (const Value &kid : *list.array()) {
            const Ref *ref = kid.ref();
            if (!ref || m_visitedNodes.contains(ref->number))
                return false;
            m_visitedNodes.insert(ref->number);
            const Value child = resolve(&kid);
            const Dict *childDict = child.dict();
            if (!childDict)
                return false;
            if (!member(childDict, "Kids"))
                m_pageIndex.insert(ref->number, m_pageCount);
            if (!readPages(child, depth + 1))
                return false;
        }
        return !m_broken;
    }

    // The page a destination leads to: an explicit destination, or a name looked up among the named ones.
    int pageOf(const Value &destination, int depth = 0)
    {
        if (depth > 4)
            return -1;
        const Value resolved = resolve(&destination);
        if (const Array *array = resolved.array()) {
            if (array->empty())
                return -1;
            if (const Ref *page = array->front().ref())
                return m_pageIndex.value(page->number, -1);
            if (const double *number = array->front().number())
                return *number >= 0 && *number < m_pageCount ? int(*number) : -1;
            return -1;
        }
        if (const Dict *dict = resolved.dict()) // a named destination's dictionary form
            return member(dict, "D") ? pageOf(*member(dict, "D"), depth + 1) : -1;
        QByteArray name;
        if (const Name *n = resolved.name())
            name = n->text;
        else if (const String *s = resolved.string())
            name = s->bytes;
        else
            return -1;
        const Value named = namedDestination(name);
        return named.v.index() == 0 ? -1 : pageOf(named, depth + 1);
    }

    Value namedDestination(const QByteArray &name)
    {
        // The old way: a dictionary of names in the catalogue.
        const Value dests = resolve(member(m_catalogue, "Dests"));
        if (const Value *found = member(dests.dict(), name.constData()))
            return *found;
        // The name tree under /Names /Dests, read once for every entry that names its destination.
        if (!m_namesRead) {
            m_namesRead = true;
            const Value names = resolve(member(m_catalogue, "Names"));
            QSet<int> searched;
            if (const Value *tree = member(names.dict(), "Dests"))
                readNameTree(*tree, searched, 0);
        }
        return m_named.value(name);
    }

    // Gathers the names of a destination name tree, each node once however often kids name it, in the order a
    // search would meet them (a name met again keeps its first destination). Every name and kid looked at counts
    // against the budget, so a node of many names that its kids name over and over costs its names once.
    void readNameTree(const Value &at, QSet<int> &searched, int depth)
    {
        if (depth > kMaxDepth || m_work.nameTreeCut)
            return;
        if (const Ref *ref = at.ref()) {
            if (searched.contains(ref->number))
                return;
            searched.insert(ref->number);
        }
        const Value node = resolve(&at);
        const Dict *dict = node.dict();
        if (!dict)
            return;
        const Value pairs = resolve(member(dict, "Names"));
        if (const Array *list = pairs.array()) {
            for (size_t i = 0; i + 1 < list->size(); i += 2) {
                if (!spendNameStep())
                    return;
                if (const String *key = (*list)[i].string(); key && !m_named.contains(key->bytes))
                    m_named.insert(key->bytes, (*list)[i + 1]);
            }
        }
        const Value kids = resolve(member(dict, "Kids"));
        if (const Array *list = kids.array()) {
            for (const Value &kid : *list) {
                if (!spendNameStep())
                    return;
                readNameTree(kid, searched, depth + 1);
            }
        }
    }

    bool spendNameStep()
    {
        if (m_work.nameTreeSteps >= kPdfNameTreeBudget) {
            m_work.nameTreeCut = true;
            return false;
        }
        ++m_work.nameTreeSteps;
        return true;
    }

    static QString title(const Value *value)
    {
        const String *text = value ? value->string() : nullptr;
        if (!text)
            return QString();
        const QByteArray &bytes = text->bytes;
        if (bytes.startsWith("\xFE\xFF")) {
            auto decode = QStringDecoder(QStringDecoder::Utf16BE);
            return decode(bytes.mid(2));
        }
        if (bytes.startsWith("\xEF\xBB\xBF"))
            return QString::fromUtf8(bytes.mid(3));
        return QString::fromLatin1(bytes); // the document encoding matches Latin-1 in its printable range
    }

    void readEntries(const Value *first, QList<PdfOutlineEntry> &entries, int depth)
    {
        if (depth > kMaxOutlineDepth || !first)
            return;
        Value next = *first;
        while (const Ref *ref = next.ref()) {
            if (m_broken || m_visitedEntries.contains(ref->number) || m_visitedEntries.size() >= kMaxEntries)
                return;
            m_visitedEntries.insert(ref->number);
            const Value current = resolve(&next);
            const Dict *item = current.dict();
            if (!item)
                return;
            PdfOutlineEntry entry;
            const Value named = resolve(member(item, "Title")); // writers give titles by reference too
            entry.title = title(&named);
            if (const Value *destination = member(item, "Dest")) {
                entry.page = pageOf(*destination);
            } else {
                const Value action = resolve(member(item, "A"));
                const Value *kind = member(action.dict(), "S");
                if (kind && kind->name() && kind->name()->text == "GoTo" && member(action.dict(), "D"))
                    entry.page = pageOf(*member(action.dict(), "D"));
            }
            readEntries(member(item, "First"), entry.children, depth + 1);
            entries.append(std::move(entry));
            const Value *following = member(item, "Next");
            next = following ? *following : Value{};
        }
    }

    const QByteArray &m_pdf;
    const std::atomic<bool> *m_stop;
    qsizetype m_byteBudget;
    qint64 m_valuesLeft = kMaxValues;
    qint64 m_entriesLeft = std::clamp<qint64>(m_pdf.size() / 4, 100000, kMaxXrefEntries);
    int m_streamDepth = 0;
    qint64 m_inflated = 0;
    QHash<int, long long> m_offsets;
    QHash<int, Packed> m_packed;
    std::map<int, std::shared_ptr<const ObjectStream>> m_streams;
    QSet<int> m_unpacking;
    std::map<int, Value> m_objects;
    QHash<int, int> m_pageIndex;
    QSet<int> m_visitedNodes;
    QSet<int> m_visitedEntries;
    int m_pageCount = 0;
    int m_pageNodes = 0;
    // The destination name tree's names, read at the first entry that names its destination.
    QHash<QByteArray, Value> m_named;
    bool m_namesRead = false;
    const Dict *m_catalogue = nullptr;
    bool m_broken = false;
    PdfOutlineWork m_work;
};

} // namespace

std::optional<QList<PdfOutlineEntry>> readPdfOutline(const QByteArray &pdf, PdfOutlineWork *work,
                                                     const std::atomic<bool> *stop)
{
    OutlineReader reader(pdf, stop);
    std::optional<QList<PdfOutlineEntry>> entries = reader.read();
    if (work)
        *work = reader.work();
    return entries;
}

QList<PdfOutlineEntry> readEngineOutline(const QByteArray &pdf)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QPdfBookmarkModel engine;
    engine.setDocument(&document);
    std::function<QList<PdfOutlineEntry>(const QModelIndex &, int)> copy = [&](const QModelIndex &parent, int depth) {
        QList<PdfOutlineEntry> list;
        if (depth > kMaxOutlineDepth)
            return list;
        for (int row = 0; row < engine.rowCount(parent); ++row) {
            const QModelIndex index = engine.index(row, 0, parent);
            list.append({index.data(int(QPdfBookmarkModel::Role::Title)).toString(),
                         index.data(int(QPdfBookmarkModel::Role::Page)).toInt(), copy(index, depth + 1)});
        }
        return list;
    };
    return copy({}, 0);
}

} // namespace elumira
