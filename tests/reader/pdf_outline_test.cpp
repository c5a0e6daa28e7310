// The outline read straight from a file: the same entries as the engine's own reading on the demo library's books,
// named destinations and the other ways a file leads to a page, and damaged or hostile files, which end the
// reading without harm.
#include "demo/book_files.h"
#include "demo/book_text.h"
#include "demo/catalogue.h"
#include "reader/pdf_outline.h"
#include "tests/support/hand_made_pdf.h"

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
    const auto edited = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray pdf = good;
        EXPECT_TRUE(pdf.contains(from)) << from.constData();
        return pdf.replace(from, to);
    };
    QByteArray selfLength = good;
    {
        const qsizetype length = selfLength.indexOf("/Length ", selfLength.indexOf("/Type /ObjStm")) + 8;
        selfLength.replace(length, selfLength.indexOf(' ', length) - length, "1 0 R");
    }
    // An object stream that unpacks to 130 MB: the reading stops at its bound of unpacked bytes.
    QByteArray bomb = good;
    {
        const QByteArray zeros = qCompress(QByteArray(130 * 1024 * 1024, '0')).mid(4);
        const qsizetype stream = bomb.indexOf("/Type /ObjStm");
        const qsizetype data = bomb.indexOf("stream\n", stream) + 7;
        const qsizetype end = bomb.indexOf("\nendstream", data);
        bomb.replace(data, end - data, zeros);
        const qsizetype length = bomb.indexOf("/Length ", stream) + 8;
        bomb.replace(length, bomb.indexOf(' ', length) - length, QByteArray::number(zeros.size()));
        // The cross-reference stream moved: place it anew (its entries' offsets do not reach past the stream).
        const qsizetype xref = bomb.lastIndexOf("endobj\n", bomb.lastIndexOf("/Type /XRef")) + 7;
        const qsizetype startxref = bomb.lastIndexOf("startxref\n") + 10;
        bomb.replace(startxref, bomb.indexOf('\n', startxref) - startxref, QByteArray::number(xref));
    }
    struct Case
    {
        const char *name;
        QByteArray pdf;
        bool inflateCut;
    };
    const Case cases[] = {
        {"an object stream unpacking to 130 MB", bomb, true},
        {"an object stream whose length is packed in itself", selfLength, false},
        {"a cross-reference stream of another filter", edited("/W [1 4 2] /Root 1 0 R /Filter /FlateDecode",
                                                               "/W [1 4 2] /Root 1 0 R /Filter /LZWDecode"), false},
        {"entry widths beyond reason", edited("/W [1 4 2]", "/W [1 40 2]"), false},
        {"a predictor of no kind", edited("/Predictor 12", "/Predictor 7"), false},
        {"a stream cut short", good.left(good.indexOf("endstream") - 20) + good.mid(good.indexOf("endstream")), false},
    };
    for (const Case &c : cases) {
        PdfOutlineWork work;
        const auto read = readPdfOutline(c.pdf, &work);
        EXPECT_FALSE(read.has_value()) << c.name;
        EXPECT_EQ(work.inflateCut, c.inflateCut) << c.name;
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
    QByteArray xrefStream = good;
    xrefStream.replace(xrefStream.lastIndexOf("xref\n0"), 4, "XREF");
    const Case cases[] = {
        {"whole", good, true, 1},
        {"a loop of entries", loop, true, 2},
        {"a page tree holding itself", pageLoop, false, 0},
        {"nesting beyond reason", handMade(threePages({}, {"<< /First 7 0 R >>", "<< /Title (D) /Dest " + deep + " >>"})),
         false, 0},
        {"encrypted", encrypted, false, 0},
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
