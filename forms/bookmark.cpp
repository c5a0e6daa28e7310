// The bookmark window's layout: a "Tambah Bookmark" group with an edit and two glyph buttons over a list.
#include "forms/bookmark.h"

#include "resources/glyph_button.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace elumira {

namespace {

QToolButton *bookmarkButton(QWidget *parent, const char *name, char16_t glyph, const char *hint)
{
    QToolButton *button = glyphButton(parent, name, glyph, 14, hint);
    button->setFixedSize(28, 28);
    return button;
}

} // namespace

TFormBookmark::TFormBookmark(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormBookmark"));
    setWindowTitle(QStringLiteral("Bookmark"));
    resize(320, 400);
    auto *layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Tambah Bookmark"), this);
    auto *row = new QHBoxLayout(GroupBox1);
    edBookmark = new QLineEdit(GroupBox1);
    edBookmark->setObjectName(QStringLiteral("edBookmark"));
    btnAdd = bookmarkButton(GroupBox1, "btnAdd", 0xF067, "Tambah Bookmark");
    btnDelete = bookmarkButton(GroupBox1, "btnDelete", 0xF2ED, "Hapus Bookmark");
    row->addWidget(edBookmark, 1);
    row->addWidget(btnAdd);
    row->addWidget(btnDelete);
    layout->addWidget(GroupBox1);
    lbBookmark = new QListWidget(this);
    lbBookmark->setObjectName(QStringLiteral("lbBookmark"));
    layout->addWidget(lbBookmark, 1);
}

} // namespace elumira
