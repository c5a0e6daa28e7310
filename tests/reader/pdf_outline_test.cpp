// The outline read straight from a file: the same entries as the engine's own reading on the demo library's books,
// named destinations and the other ways a file leads to a page, and damaged or hostile files, which end the
// reading without harm.
#include "demo/book_files.h"
#include "demo/book_text.h"
#include "demo/catalogue.h"
#include "reader/pdf_outline.h"
#include "tests/support/hand_made_pdf.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

using elumira::kPdfNameTreeBudget;
using elumira::PdfOutlineEntry;
using elumira::PdfOutlineWork;
using elumira::readPdfOutline;

namespace {

// Entries as "title@page" lines, each indented by its depth.
QStringList flatten(const QList<PdfOutlineEntry> &entries, int depth = 0)
{
    QStringList lines;
    for (const PdfOutlineEntry &entry : entries) {
        lines << QString(depth * 2, QLatin1Char(' ')) + entry.title + QLatin1Char('@') + QString::number(entry.page);
        lines << flatten(entry.children, depth + 1);
    }
    return lines;
}

QStringList engineOutline(const QByteArray &pdf)
{
    return flatten(elumira::readEngineOutline(pdf));
}

QByteArray demoBook(const char *id)
{
    const demo::Catalogue catalogue;
    const demo::Book &book = *catalogue.book(id);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.pdf"));
    const std::atomic<bool> keepGoing{false};
    if (!demo::BookFiles::writePdf(book, demo::composeBook(book), path, keepGoing))
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A small file laid out by hand: objects given by number, the cross-reference table and trailer made for them.
QByteArray handMade(const QList<QByteArray> &objects, const QByteArray &trailerExtra = {})
{
    return elumira::test::handMadePdf(objects, trailerExtra);
}

// Catalogue 1, pages 2 with pages 3, 4 and 5; the outline's objects follow from 6.
QList<QByteArray> threePages(const QByteArray &catalogueExtra, const QList<QByteArray> &outline)
{
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R " + catalogueExtra + ">>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    };
    return objects + outline;
}

// One page (object 3) and an outline of entries, each naming its destination, over a destination name tree of
// the nodes given: the tree's root is object 5, its other nodes follow in order; the entries come after them.
QByteArray namedDestinations(const QList<QByteArray> &names, const QList<QByteArray> &tree)
{
    const int firstEntry = 5 + int(tree.size());
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R /Names << /Dests 5 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /First " + QByteArray::number(firstEntry) + " 0 R /Count " + QByteArray::number(names.size()) + " >>",
    };
    objects += tree;
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray next = i + 1 < names.size() ? "/Next " + QByteArray::number(firstEntry + i + 1) + " 0 R " : "";
        objects << "<< /Title (Bab " + QByteArray::number(i + 1) + ") /Parent 4 0 R " + next + "/Dest (" + names[i] +
                       ") >>";
    }
    return handMade(objects);
}

// A file laid out by handMadePackedPdf with a table added for readers of tables only, as some writers keep one:
// the table places the whole objects and marks the packed ones free, its trailer names the cross-reference
// stream that places them (/XRefStm).
QByteArray hybridOf(QByteArray pdf, int objects, const QList<int> &packed)
{
    const qsizetype stream = pdf.lastIndexOf("endobj\n", pdf.lastIndexOf("/Type /XRef")) + 7;
    pdf.truncate(pdf.lastIndexOf("startxref"));
    const int size = objects + 3;
    const qsizetype table = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    for (int number = 1; number < size; ++number) {
        const qsizetype at = number <= objects && !packed.contains(number)
                                 ? pdf.indexOf("\n" + QByteArray::number(number) + " 0 obj\n") + 1
                                 : -1;
        pdf += at > 0 ? QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n" : "0000000000 65535 f \n";
    }
    return pdf + "trailer\n<< /Size " + QByteArray::number(size) + " /Root 1 0 R /XRefStm " + QByteArray::number(stream)
           + " >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
}

// A name tree node of count names (a) leading nowhere, then what follows, with the kids given.
QByteArray manyNames(int count, const QByteArray &then, const QByteArray &kids)
{
    QByteArray node = "<< /Names [";
    node.reserve(count * 6 + 64);
    for (int i = 0; i < count; ++i)
        node += "(a) 0 ";
    return node + then + "] /Kids [" + kids + "] >>";
}

TEST(PdfOutline, demoBooks_readAsTheEngineReadsThem)
{
    for (const char *id : {"1009", "1034", "1030"}) {
        const QByteArray pdf = demoBook(id);
        ASSERT_FALSE(pdf.isEmpty()) << id;
        const auto outline = readPdfOutline(pdf);
        ASSERT_TRUE(outline.has_value()) << id;
        EXPECT_EQ(flatten(*outline), engineOutline(pdf)) << id;
        EXPECT_EQ(outline->isEmpty(), QByteArray(id) == "1030") << id;
    }
}

TEST(PdfOutline, everyWayToAPage_explicitNamedActionAndNowhere)
{
    const QList<QByteArray> outline = {
        "<< /First 7 0 R /Last 12 0 R /Count 6 >>",
        "<< /Title (Explicit) /Parent 6 0 R /Next 8 0 R /Dest [4 0 R /Fit] >>",
        "<< /Title <FEFF004E0061006D0065> /Parent 6 0 R /Next 9 0 R /Dest /chapter >>",
        "<< /Title (Tree \\(name\\)) /Parent 6 0 R /Next 10 0 R /Dest (intree) >>",
        "<< /Title (Action) /Parent 6 0 R /Next 11 0 R /A << /S /GoTo /D [5 0 R /XYZ 0 0 0] >> /First 13 0 R >>",
        "<< /Title 15 0 R /Parent 6 0 R /Next 12 0 R /A << /S /URI /URI (http://example.org) >> >>",
        "<< /Title (Caf\\351) /Parent 6 0 R /Dest [99 0 R /Fit] >>",
        "<< /Title (Child) /Parent 10 0 R /Dest [3 0 R /Fit] >>",
        "<< /Names [(aaa) [3 0 R /Fit] (intree) [5 0 R /Fit]] >>",
        "(Web)", // a title given by reference, as pdfTeX gives them
    };
    const QList<QByteArray> objects = threePages("/Dests << /chapter [3 0 R /Fit] >> /Names << /Dests 14 0 R >> ", outline);
    // The same objects as writers lay them out: a table, an uncompressed cross-reference stream, and today's
    // usual layout of compressed object and cross-reference streams (every object packed but the pages, and
    // every one packed).
    QList<int> allButPages, all;
    for (int number = 1; number <= objects.size(); ++number) {
        all << number;
        if (number < 3 || number > 5)
            allButPages << number;
    }
    const struct
    {
        const char *name;
        QByteArray pdf;
    } layouts[] = {
        {"table", handMade(objects)},
        {"cross-reference stream", elumira::test::handMadePdfWithXrefStream(objects)},
        {"packed but the pages", elumira::test::handMadePackedPdf(objects, allButPages)},
        {"all packed", elumira::test::handMadePackedPdf(objects, all)},
        {"packed, with a table for older readers", hybridOf(elumira::test::handMadePackedPdf(objects, allButPages),
                                                            int(objects.size()), allButPages)},
    };
    for (const auto &layout : layouts) {
        PdfOutlineWork work;
        const auto read = readPdfOutline(layout.pdf, &work);
        ASSERT_TRUE(read.has_value()) << layout.name;
        EXPECT_EQ(flatten(*read), (QStringList{QStringLiteral("Explicit@1"), QStringLiteral("Name@0"),
                                               QStringLiteral("Tree (name)@2"), QStringLiteral("Action@2"),
                                               QStringLiteral("  Child@0"), QStringLiteral("Web@-1"),
                                               QStringLiteral("Caf\u00E9@-1")}))
            << layout.name;
        EXPECT_EQ(flatten(*read), engineOutline(layout.pdf)) << layout.name;
        EXPECT_EQ(work.bytesInflated > 0, QByteArray(layout.name).contains("packed")) << layout.name;
    }
}

TEST(PdfOutline, hostileStreams_endTheReadingWithoutHarm)
{
    const QList<QByteArray> objects = threePages({}, {"<< /First 7 0 R /Count 1 >>",
                                                      "<< /Title (One) /Parent 6 0 R /Dest [3 0 R /Fit] >>"});
    const QByteArray good = elumira::test::handMadePackedPdf(objects, {1, 6, 7});
    ASSERT_TRUE(readPdfOutline(good).has_value());
    // After an edit before the cross-reference stream, the file's last line points at the stream anew.
    const auto placedAnew = [](QByteArray pdf) {
        const qsizetype xref = pdf.lastIndexOf("endobj\n", pdf.lastIndexOf("/Type /XRef")) + 7;
        const qsizetype startxref = pdf.lastIndexOf("startxref\n") + 10;
        return pdf.replace(startxref, pdf.indexOf('\n', startxref) - startxref, QByteArray::number(xref));
    };
    const auto edited = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray pdf = good;
        EXPECT_TRUE(pdf.contains(from)) << from.constData();
        return placedAnew(pdf.replace(from, to));
    };
    const auto withStreamData = [&](const QByteArray &data) {
        QByteArray pdf = good;
        const qsizetype stream = pdf.indexOf("/Type /ObjStm");
        const qsizetype from = pdf.indexOf("stream\n", stream) + 7;
        pdf.replace(from, pdf.indexOf("\nendstream", from) - from, data);
        const qsizetype length = pdf.indexOf("/Length ", stream) + 8;
        return placedAnew(pdf.replace(length, pdf.indexOf(' ', length) - length, QByteArray::number(data.size())));
    };
    const qsizetype objectStreamLength = good.indexOf("/Length ", good.indexOf("/Type /ObjStm")) + 8;
    QByteArray selfLength = good;
    selfLength.replace(objectStreamLength, selfLength.indexOf(' ', objectStreamLength) - objectStreamLength, "1 0 R");

    // 20,000 object streams, each with its length packed in the next one: reading the catalogue's outline would
    // read them all, one within the other.
    constexpr int links = 20000;
    // Objects 2 to links + 1 are the streams; the stream of the cross-reference comes next; the length of stream k
    // is object links + k + 1, packed in stream k + 1, and the catalogue's outline is the first of them.
    QList<QByteArray> chain = {"<< /Type /Catalog /Outlines " + QByteArray::number(links + 3) + " 0 R >>"};
    QMap<int, std::pair<int, int>> lengths;
    for (int k = 2; k <= links + 1; ++k) {
        chain << "<< /Type /ObjStm /N 1 /First 4 /Length " + QByteArray::number(links + k + 1)
                     + " 0 R >>\nstream\n0 0 1\nendstream";
        lengths.insert(links + k + 1, {k + 1, 0});
    }
    // Ten million entries of one byte each, unpacked from 10 KB.
    QByteArray entries = "%PDF-1.5\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    {
        const QByteArray zeros = qCompress(QByteArray(10000000, '\0')).mid(4);
        const qsizetype xref = entries.size();
        entries += "2 0 obj\n<< /Type /XRef /Size 10000000 /W [0 0 1] /Root 1 0 R /Filter /FlateDecode /Length "
                   + QByteArray::number(zeros.size()) + " >>\nstream\n" + zeros + "\nendstream\nendobj\nstartxref\n"
                   + QByteArray::number(xref) + "\n%%EOF\n";
    }
    struct Case
    {
        const char *name;
        QByteArray pdf;
        bool inflateCut;
        bool entriesCut;
    };
    const Case cases[] = {
        {"an object stream unpacking to 130 MB", withStreamData(qCompress(QByteArray(130 * 1024 * 1024, '0')).mid(4)),
         true, false},
        {"an object stream whose length is packed in itself", placedAnew(selfLength), false, false},
        {"object streams whose lengths are packed in the next, 20,000 deep",
         elumira::test::handMadePdfWithXrefStream(chain, lengths), false, false},
        {"ten million entries from 10 KB", entries, false, true},
        {"a cross-reference stream of another filter", edited("/Root 1 0 R /Filter /FlateDecode",
                                                               "/Root 1 0 R /Filter /LZWDecode"), false, false},
        {"entry widths beyond reason", edited("/W [1 4 2]", "/W [1 40 2]"), false, false},
        {"a predictor of no kind", edited("/Predictor 12", "/Predictor 7"), false, false},
        {"predictor rows a gigabyte wide", edited("/Columns 7", "/Columns 16777216 /Colors 32 /BitsPerComponent 16"),
         false, false},
        {"an object stream of no zlib data", withStreamData("not compressed at all"), false, false},
    };
    for (const Case &c : cases) {
        PdfOutlineWork work;
        const auto read = readPdfOutline(c.pdf, &work);
        EXPECT_FALSE(read.has_value()) << c.name;
        EXPECT_EQ(work.inflateCut, c.inflateCut) << c.name;
        EXPECT_EQ(work.entriesCut, c.entriesCut) << c.name;
        EXPECT_LE(work.bytesInflated, qint64(128) * 1024 * 1024) << c.name;
        EXPECT_FALSE(work.encrypted) << c.name;
    }
}

TEST(PdfOutline, damagedOrHostileFiles_endTheReadingWithoutHarm)
{
    const QByteArray good = handMade(threePages({}, {"<< /First 7 0 R /Count 1 >>",
                                                    "<< /Title (One) /Parent 6 0 R /Dest [3 0 R /Fit] >>"}));
    struct Case
    {
        const char *name;
        QByteArray pdf;
        bool readable; // whether the reader follows the file at all
        int entries;
    };
    QByteArray loop = handMade(threePages({}, {"<< /First 7 0 R >>", "<< /Title (A) /Next 8 0 R /Dest [3 0 R] >>",
                                               "<< /Title (B) /Next 7 0 R /First 8 0 R /Dest [4 0 R] >>"}));
    QByteArray pageLoop = handMade({"<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>",
                                    "<< /Type /Pages /Kids [2 0 R] >>", "<< /First 4 0 R >>",
                                    "<< /Title (X) /Dest [2 0 R] >>"});
    QByteArray deep = "[";
    for (int i = 0; i < 5000; ++i)
        deep += "[";
    QByteArray encrypted = handMade(threePages({}, {"<< >>"}), "/Encrypt << /Filter /Standard >> ");
    QByteArray farPrevious = handMade(threePages({}, {"<< /First 7 0 R /Count 1 >>",
                                                      "<< /Title (One) /Parent 6 0 R /Dest [3 0 R /Fit] >>"}),
                                      "/Prev 1e300 ");
    QByteArray xrefStream = good;
    xrefStream.replace(xrefStream.lastIndexOf("xref\n0"), 4, "XREF");
    const Case cases[] = {
        {"whole", good, true, 1},
        {"a loop of entries", loop, true, 2},
        {"a page tree holding itself", pageLoop, false, 0},
        {"nesting beyond reason", handMade(threePages({}, {"<< /First 7 0 R >>", "<< /Title (D) /Dest " + deep + " >>"})),
         false, 0},
        {"encrypted", encrypted, false, 0},
        {"an earlier section beyond any file", farPrevious, true, 1},
        {"an entry followed by an object no section has",
         handMade(threePages({}, {"<< /First 7 0 R /Count 1 >>",
                                  "<< /Title (One) /Parent 6 0 R /Next 99 0 R /Dest [3 0 R /Fit] >>"})),
         true, 1},
        {"cross-reference stream", xrefStream, false, 0},
        {"no startxref", good.left(good.lastIndexOf("startxref")), false, 0},
        {"empty", QByteArray(), false, 0},
        {"garbage", QByteArray(4096, '\xFF'), false, 0},
    };
    for (const Case &c : cases) {
        PdfOutlineWork work;
        const auto read = readPdfOutline(c.pdf, &work);
        EXPECT_EQ(read.has_value(), c.readable) << c.name;
        EXPECT_EQ(work.encrypted, QByteArray(c.name) == "encrypted") << c.name;
        if (read) {
            EXPECT_EQ(flatten(*read).size(), c.entries) << c.name;
        }
    }
    // Cut anywhere: never a crash, and a file cut before its end is not read.
    for (qsizetype cut = 0; cut < good.size(); cut += 7) {
        const auto read = readPdfOutline(good.left(cut));
        if (read) {
            EXPECT_LE(flatten(*read).size(), 1) << cut;
        }
    }
}

TEST(PdfOutline, hostileNameTrees_eachNodeReadOnce_andTheWorkBounded)
{
    // A hostile book: one entry whose name a node of K names lacks, the node naming itself twice as its kids.
    // Before, every one of the node-budget's visits scanned all K names; the tree is read once now, each node once.
    constexpr int k = 10000;
    QList<QByteArray> chain; // 30 nodes, each naming the next twice: 2^29 paths through 30 nodes
    for (int i = 0; i < 30; ++i) {
        const QByteArray next = QByteArray::number(6 + i) + " 0 R ";
        chain << "<< /Names [(n" + QByteArray::number(i) + ") [3 0 R /Fit]]" +
                     (i < 29 ? " /Kids [" + next + next + "]" : "") + " >>";
    }
    QList<QByteArray> missing; // many entries naming what the tree lacks: the tree is not walked per entry
    for (int i = 0; i < 2000; ++i)
        missing << "tidak-ada-" + QByteArray::number(i);
    struct Case
    {
        const char *name;
        QByteArray pdf;
        QStringList outline;
        int steps;
        bool cut;
    };
    const Case cases[] = {
        {"a node naming itself twice, the name absent",
         namedDestinations({"tidak-ada"}, {manyNames(k, {}, "5 0 R 5 0 R")}),
         {QStringLiteral("Bab 1@-1")},
         k + 2,
         false},
        {"a node naming itself twice, the name its last",
         namedDestinations({"ada"}, {manyNames(k - 1, "(ada) [3 0 R /Fit]", "5 0 R 5 0 R")}),
         {QStringLiteral("Bab 1@0")},
         k + 2,
         false},
        {"a chain of nodes each naming the next twice",
         namedDestinations({"n29", "tidak-ada"}, chain),
         {QStringLiteral("Bab 1@0"), QStringLiteral("Bab 2@-1")},
         30 + 29 * 2,
         false},
        {"two thousand entries naming what the tree lacks",
         namedDestinations(missing, {manyNames(k, {}, "5 0 R 5 0 R")}), QStringList(), k + 2, false},
        {"more names than the budget: those within it still lead to their page",
         namedDestinations({"awal", "akhir"}, {"<< /Kids [6 0 R 6 0 R] >>",
                                               manyNames(kPdfNameTreeBudget, "(akhir) [3 0 R /Fit]", "6 0 R")
                                                   .replace("<< /Names [", "<< /Names [(awal) [3 0 R /Fit] ")}),
         {QStringLiteral("Bab 1@0"), QStringLiteral("Bab 2@-1")},
         kPdfNameTreeBudget,
         true},
    };
    for (const Case &c : cases) {
        PdfOutlineWork work;
        const auto read = readPdfOutline(c.pdf, &work);
        ASSERT_TRUE(read.has_value()) << c.name;
        if (c.outline.isEmpty()) {
            const QStringList entries = flatten(*read);
            EXPECT_EQ(entries.size(), 2000) << c.name;
            EXPECT_TRUE(std::all_of(entries.begin(), entries.end(), [](const QString &e) { return e.endsWith("@-1"); }))
                << c.name;
        } else {
            EXPECT_EQ(flatten(*read), c.outline) << c.name;
        }
        EXPECT_EQ(work.nameTreeSteps, c.steps) << c.name;
        EXPECT_EQ(work.nameTreeCut, c.cut) << c.name;
    }
}

TEST(PdfOutline, overlappingObjectsOrAStop_endTheReadingWithinItsByteBudget)
{
    // A hostile book: each object of the name tree's kids is a string left open, holding every object after it up
    // to the closing parentheses at the end of the last one, so each kid read alone runs to the end of the chain.
    // Read whole, the 300 kids of 1,000 bytes would read 45 MB and keep it all.
    constexpr int kids = 300;
    QByteArray root = "<< /Kids [";
    QList<QByteArray> tree;
    for (int i = 0; i < kids; ++i) {
        root += QByteArray::number(6 + i) + " 0 R ";
        tree << "(" + QByteArray(1000, 'x') + (i + 1 == kids ? QByteArray(kids, ')') : QByteArray());
    }
    tree.prepend(root + "] >>");
    const QByteArray overlapping = namedDestinations({"tidak-ada"}, tree);
    const QByteArray book = demoBook("1009");
    const std::atomic<bool> stopNow{true};
    struct Case
    {
        const char *name;
        QByteArray pdf;
        const std::atomic<bool> *stop;
        bool bytesCut;
        bool stopped;
    };
    // One node of 700,000 names: 1.4 million values, parsed no further than the reading's million.
    const QByteArray manyValues = namedDestinations({"tidak-ada"}, {manyNames(700000, {}, {})});
    const Case cases[] = {
        {"kids overlapping to the end of the chain", overlapping, nullptr, true, false},
        {"a book whose reading is told to stop", book, &stopNow, false, true},
        {"a node of 700,000 names", manyValues, nullptr, false, false},
    };
    for (const Case &c : cases) {
        PdfOutlineWork work;
        EXPECT_FALSE(readPdfOutline(c.pdf, &work, c.stop).has_value()) << c.name;
        EXPECT_LE(work.bytesParsed, elumira::pdfByteBudget(c.pdf.size()) + c.pdf.size()) << c.name;
        EXPECT_LE(work.valuesParsed, 1000000) << c.name;
        EXPECT_EQ(work.bytesCut, c.bytesCut) << c.name;
        EXPECT_EQ(work.stopped, c.stopped) << c.name;
    }
    // The same book read to its end stays well within its budget.
    PdfOutlineWork work;
    ASSERT_TRUE(readPdfOutline(book, &work).has_value());
    EXPECT_GT(work.bytesParsed, 0);
    EXPECT_LE(work.bytesParsed, book.size());
    EXPECT_FALSE(work.bytesCut);
}

TEST(PdfOutline, namedDestinations_readAsTheEngineReadsThem_whenATreeNamesANameTwice)
{
    // A name met twice keeps the destination met first, as the engine's search finds it.
    const QByteArray pdf = handMade(
        threePages("/Names << /Dests 9 0 R >> ",
                   {"<< /First 7 0 R /Count 2 >>", "<< /Title (Satu) /Parent 6 0 R /Next 8 0 R /Dest (dua-kali) >>",
                    "<< /Title (Dua) /Parent 6 0 R /Dest (sekali) >>", "<< /Kids [10 0 R 11 0 R] >>",
                    "<< /Limits [(dua-kali) (dua-kali)] /Names [(dua-kali) [4 0 R /Fit]] >>",
                    "<< /Limits [(dua-kali) (sekali)] /Names [(dua-kali) [5 0 R /Fit] (sekali) [5 0 R /Fit]] >>"}));
    PdfOutlineWork work;
    const auto read = readPdfOutline(pdf, &work);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(flatten(*read), (QStringList{QStringLiteral("Satu@1"), QStringLiteral("Dua@2")}));
    EXPECT_EQ(flatten(*read), engineOutline(pdf));
    EXPECT_EQ(work.nameTreeSteps, 2 + 1 + 2);
}

} // namespace
