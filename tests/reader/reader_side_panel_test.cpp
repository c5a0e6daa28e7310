// The side panel's outline: read on a worker while the window goes on, shown only for the book still in view, and
// read once per book however often the member comes back to it; a hostile book's outline among them.
#include "reader/outline_reading.h"
#include "reader/pdf_control.h"
#include "reader/reader_side_panel.h"
#include "tests/support/hand_made_pdf.h"
#include "tests/support/test_support.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

using elumira::OutlineReading;
using elumira::TPdfControl;
using elumira::TReaderSidePanel;
using elumira::test::waitUntil;

namespace {

// A book of one page whose outline has the entries given, each leading to the page, and any further objects
// (numbered on from 5 + the entries). With names given for the catalogue, each entry names its destination
// instead: one that is nowhere.
QByteArray bookWithOutline(const QList<QByteArray> &titles, const QList<QByteArray> &more = {},
                           const QByteArray &names = {}, bool packed = false)
{
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R " + names + ">>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /First 5 0 R /Count " + QByteArray::number(titles.size()) + " >>",
    };
    for (int i = 0; i < titles.size(); ++i) {
        const QByteArray next = i + 1 < titles.size() ? "/Next " + QByteArray::number(6 + i) + " 0 R " : "";
        const QByteArray destination = names.isEmpty() ? "[3 0 R /Fit]" : "(tidak-ada)";
        objects << "<< /Title (" + titles[i] + ") /Parent 4 0 R " + next + "/Dest " + destination + " >>";
    }
    objects += more;
    QList<int> all;
    for (int number = 1; number <= objects.size(); ++number)
        all << number;
    return packed ? elumira::test::handMadePackedPdf(objects, all) : elumira::test::handMadePdf(objects);
}

// The outline the panel shows, as "title@page" in reading order of the top level.
QStringList shown(TReaderSidePanel &side)
{
    QStringList entries;
    QAbstractItemModel *model = side.outlineTree()->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        entries << index.data().toString() + QLatin1Char('@') + index.data(TReaderSidePanel::PageRole).toString();
    }
    return entries;
}

TEST(ReaderSidePanel, outline_readOnAWorker_shownOnlyForTheBookInView_andReadOncePerBook)
{
    TPdfControl first, second;
    first.LoadFromStream(bookWithOutline({"Satu", "Dua"}));
    second.LoadFromStream(bookWithOutline({"Tiga"}));
    TReaderSidePanel side;
    QSignalSpy changed(&side, &TReaderSidePanel::outlineChanged);

    // The window does not wait for the reading: nothing is shown until it ends.
    side.showBook(&first);
    EXPECT_TRUE(side.isReadingOutline());
    EXPECT_TRUE(shown(side).isEmpty());
    EXPECT_TRUE(side.hasOutline()) << "the file names an outline";
    // Another book comes in front before the first one's reading can end (its ending comes through the event
    // loop): once both have ended, the panel shows the book in front.
    side.showBook(&second);
    ASSERT_TRUE(waitUntil([&] { return OutlineReading::of(&first)->isDone() && !side.isReadingOutline(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(side), QStringList{QStringLiteral("Tiga@0")});
    EXPECT_EQ(changed.count(), 1);

    // Back to the first book: read already, shown at once.
    side.showBook(&first);
    EXPECT_FALSE(side.isReadingOutline());
    EXPECT_EQ(shown(side), (QStringList{QStringLiteral("Satu@0"), QStringLiteral("Dua@0")}));
    EXPECT_EQ(first.findChildren<OutlineReading *>().size(), 1);
}

TEST(ReaderSidePanel, hostileOutline_readOnAWorker_itsEntryLeadingNowhere)
{
    // A hostile book: the entry's name is absent from a node of many names that names itself twice.
    TPdfControl view;
    view.LoadFromStream(bookWithOutline({"Bab 1"}, {"<< /Names [" + QByteArray("(a) 0 ").repeated(10000) +
                                                     "] /Kids [6 0 R 6 0 R] >>"},
                                        "/Names << /Dests 6 0 R >> "));
    TReaderSidePanel side;
    side.showBook(&view);
    EXPECT_TRUE(side.isReadingOutline());
    ASSERT_TRUE(waitUntil([&] { return !side.isReadingOutline(); }));
    EXPECT_EQ(shown(side), QStringList{QStringLiteral("Bab 1@-1")});
    EXPECT_TRUE(side.hasOutline());
}

TEST(ReaderSidePanel, outlineOfAFileOfTodaysWriters_shownWithoutTheOutlineTabChosen)
{
    // Compressed object and cross-reference streams, "/Outlines" nowhere in the file's bytes: the outline is read
    // on the worker all the same and shows, whichever tab is chosen.
    TPdfControl view;
    view.LoadFromStream(bookWithOutline({"Satu", "Dua"}, {}, {}, true));
    ASSERT_TRUE(view.isLoaded());
    ASSERT_FALSE(view.bytes().contains("/Outlines"));
    TReaderSidePanel side;
    side.setCurrentTab(TReaderSidePanel::Thumbnails);
    side.showBook(&view);
    EXPECT_TRUE(side.isReadingOutline());
    ASSERT_TRUE(waitUntil([&] { return !side.isReadingOutline(); }));
    EXPECT_EQ(shown(side), (QStringList{QStringLiteral("Satu@0"), QStringLiteral("Dua@0")}));
    EXPECT_TRUE(side.hasOutline());
}

TEST(ReaderSidePanel, pageInView_marksTheEntryStartingNearestBeforeIt_whateverTheOutlinesOrder)
{
    // Pages 3, 4 and 5 of the file are its pages 0 to 2; the entries are out of page order and one leads nowhere.
    const QByteArray pdf = elumira::test::handMadePdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /First 7 0 R /Count 4 >>",
        "<< /Title (Lampiran) /Parent 6 0 R /Next 8 0 R /Dest [5 0 R /Fit] >>",
        "<< /Title (Situs web) /Parent 6 0 R /Next 9 0 R /A << /S /URI /URI (https://contoh.id) >> >>",
        "<< /Title (Pendahuluan) /Parent 6 0 R /Next 10 0 R /Dest [3 0 R /Fit] >>",
        "<< /Title (Bab 1) /Parent 6 0 R /Dest [4 0 R /Fit] >>",
    });
    TPdfControl view;
    view.LoadFromStream(pdf);
    TReaderSidePanel side;
    side.showBook(&view);
    ASSERT_TRUE(waitUntil([&] { return !side.isReadingOutline(); }));
    ASSERT_EQ(shown(side), (QStringList{QStringLiteral("Lampiran@2"), QStringLiteral("Situs web@-1"),
                                        QStringLiteral("Pendahuluan@0"), QStringLiteral("Bab 1@1")}));
    const std::pair<int, const char *> cases[] = {{0, "Pendahuluan"}, {1, "Bab 1"}, {2, "Lampiran"}};
    for (const auto &[page, title] : cases) {
        side.showPage(page);
        EXPECT_EQ(side.outlineTree()->currentIndex().data().toString(), QLatin1String(title)) << page;
    }
}

} // namespace
