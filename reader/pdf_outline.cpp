#include "reader/pdf_outline.h"

#include <QBuffer>
#include <QHash>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QSet>
#include <QStringDecoder>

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
    Parser(const QByteArray &pdf, qsizetype at) : m_pdf(pdf), m_at(at) {}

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
        if (depth > kMaxDepth || m_at >= m_pdf.size()) {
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
    bool m_failed = false;
};

class OutlineReader
{
public:
    OutlineReader(const QByteArray &pdf, const std::atomic<bool> *stop)
        : m_pdf(pdf), m_stop(stop), m_byteBudget(pdfByteBudget(pdf.size()))
    {
    }

    const PdfOutlineWork &work() const { return m_work; }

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
            const Value *previous = member(&*sectionTrailer, "Prev");
            offset = previous && previous->number() ? (long long)(*previous->number()) : -1;
        }
        if (member(&trailer, "Encrypt"))
            return std::nullopt;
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
    // One classic cross-reference section at offset: its entries (the newest section read first wins) and its
    // trailer. Nothing for a cross-reference stream or a damaged section.
    std::optional<Dict> readXref(long long offset)
    {
        Parser parser(m_pdf, qsizetype(offset));
        if (!parser.take("xref"))
            return std::nullopt;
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
                // Sections are read newest first: an object keeps the place its newest section gives it.
                if (!m_offsets.contains(int(start + i)))
                    m_offsets.insert(int(start + i), kind == 'n' ? at : -1);
            }
        }
        parser.take("trailer");
        const Value trailer = parser.value();
        if (!spendBytes(offset, parser.at()) || parser.failed() || !trailer.dict())
            return std::nullopt;
        return *trailer.dict();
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
        const long long offset = m_offsets.value(ref->number, -2);
        if (offset == -1)
            return {}; // a free object reads as null
        if (offset < 0 || offset >= m_pdf.size()) {
            m_broken = true; // not in the table: packed in a stream, or damaged
            return {};
        }
        Parser parser(m_pdf, qsizetype(offset));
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
            entry.title = title(member(item, "Title"));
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
    const qsizetype m_byteBudget;
    QHash<int, long long> m_offsets;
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
