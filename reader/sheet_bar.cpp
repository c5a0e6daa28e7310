#include "reader/sheet_bar.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>

namespace elumira {

QFrame *addSheetBar(QWidget *sheet, const QString &name, const QString &textName, SheetBarLook look)
{
    auto *bar = new QFrame(sheet);
    bar->setObjectName(name);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-bottom:1px solid %3}")
                           .arg(name, QLatin1String(look.background), QLatin1String(look.border)));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 6);
    auto *text = new QLabel(bar);
    text->setObjectName(textName);
    // The bars name the book by its title from the service: shown as it reads, never as mark-up.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    if (auto *column = qobject_cast<QBoxLayout *>(sheet->layout()))
        column->insertWidget(0, bar);
    else
        sheet->layout()->addWidget(bar);
    return bar;
}

} // namespace elumira
