// The real message boxes: the text, often the service's own, shows as plain text with nothing in it to click,
// and each box gives the answer of the button pressed.
#include "shell/message_box_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

using elumira::Dialogs;
using elumira::MessageBoxDialogs;

namespace {

// Takes the addresses the program hands to the desktop for a scheme, instead of the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Once the next box is open, runs act on it, then closes it with the given button if act has not; seen tells
// whether a box opened.
void whileBoxOpen(const std::function<void(QMessageBox *)> &act, QMessageBox::StandardButton press, bool &seen)
{
    seen = false;
    auto *watch = new QTimer;
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, [watch, act, press, &seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        watch->stop();
        watch->deleteLater();
        seen = true;
        act(box);
        if (box->isVisible()) {
            if (QAbstractButton *button = box->button(press))
                button->click();
            else
                box->reject();
        }
    });
    watch->start();
}

class MessageBoxDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *scheme : {"file", "https", "http", "smb"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    }
    void TearDown() override
    {
        for (const char *scheme : {"file", "https", "http", "smb"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    UrlRecorder recorder;
    MessageBoxDialogs dialogs;
};

// A refusal whose msg is a link to a local file: a click on it opens nothing.
TEST_F(MessageBoxDialogsTest, serviceTextWithALink_showsAsPlainTextAndTheLinkCannotBeClicked)
{
    const QString text = QStringLiteral("<a href=\"file:///etc/passwd\">Klik di sini</a> untuk stok buku <b>tebal</b>");
    bool seen = false;
    Qt::TextFormat boxFormat = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    bool externalLinks = true;
    Qt::TextInteractionFlags flags;
    QString shown;
    whileBoxOpen(
        [&](QMessageBox *box) {
            boxFormat = box->textFormat();
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            labelFormat = label->textFormat();
            externalLinks = label->openExternalLinks();
            flags = label->textInteractionFlags();
            shown = label->text();
            // A click on the first words of the text, where the link would be drawn as rich text; a link there
            // would be handed to the desktop while the click is handled.
            const QRect text = label->contentsRect();
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(text.left() + 8, text.center().y()));
        },
        QMessageBox::Ok, seen);
    EXPECT_EQ(dialogs.show(Dialogs::Kind::Warning, text, Dialogs::Buttons::Ok), Dialogs::Answer::Ok);
    ASSERT_TRUE(seen);
    EXPECT_EQ(boxFormat, Qt::PlainText);
    EXPECT_EQ(labelFormat, Qt::PlainText);
    EXPECT_EQ(shown, text);
    EXPECT_FALSE(externalLinks);
    EXPECT_FALSE(flags & Qt::LinksAccessibleByMouse);
    EXPECT_FALSE(flags & Qt::LinksAccessibleByKeyboard);
    EXPECT_TRUE(recorder.opened.isEmpty()) << recorder.opened.first().toString().toStdString();
}

// The caption is the box's own, and each button gives its answer.
TEST_F(MessageBoxDialogsTest, eachBox_givesTheAnswerOfTheButtonPressed)
{
    const struct
    {
        Dialogs::Kind kind;
        Dialogs::Buttons buttons;
        QMessageBox::StandardButton press;
        Dialogs::Answer answer;
        const char *caption;
    } cases[] = {
        {Dialogs::Kind::Error, Dialogs::Buttons::Ok, QMessageBox::Ok, Dialogs::Answer::Ok, "Error"},
        {Dialogs::Kind::Confirmation, Dialogs::Buttons::OkCancel, QMessageBox::Cancel, Dialogs::Answer::Cancel,
         "Confirm"},
        {Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo, QMessageBox::Yes, Dialogs::Answer::Yes, "Confirm"},
        {Dialogs::Kind::Information, Dialogs::Buttons::Yes, QMessageBox::Yes, Dialogs::Answer::Yes, "Information"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        bool seen = false;
        QString caption;
        Qt::TextFormat format = Qt::AutoText;
        whileBoxOpen(
            [&](QMessageBox *box) {
                caption = box->windowTitle();
                format = box->textFormat();
            },
            c.press, seen);
        EXPECT_EQ(dialogs.show(c.kind, QStringLiteral("<i>Teks</i> & lain"), c.buttons), c.answer);
        EXPECT_TRUE(seen);
        EXPECT_EQ(caption, QLatin1String(c.caption));
        EXPECT_EQ(format, Qt::PlainText);
    }
}

} // namespace

#include "message_box_dialogs_test.moc"
