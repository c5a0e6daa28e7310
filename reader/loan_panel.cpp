#include "reader/loan_panel.h"

#include "reader/reader_panel.h"
#include "resources/glyph_button.h"

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace elumira {

namespace {

// Where a loan's row keeps its tab.
constexpr int kSheetRole = Qt::UserRole + 1;

} // namespace

QList<TReaderPanel::Loan> TReaderPanel::loans() const
{
    QList<Loan> list;
    for (QWidget *sheet : m_sheets) {
        const TPdfControl *view = viewOf(sheet);
        const TDetailBook *book = m_books.detailOfTab(sheet);
        const TReaderSettings *settings = m_books.settings(sheet->objectName());
        if (!view || !book || !settings)
            continue;
        // Once the limit is reached the book goes back at its next report, whatever the member does.
        const int secondsLeft = settings->ReadStatus == 0 ? 0 : std::max(0, kIdleLimit - settings->IdleTime);
        list.append({sheet, book->judul, view->PageIndex() + 1, view->PageCount(), secondsLeft});
    }
    return list;
}

void TReaderPanel::showLoan(QWidget *sheet)
{
    if (!viewOf(sheet))
        return;
    m_pageControl->setCurrentWidget(sheet);
    if (m_host.showReader)
        m_host.showReader();
    if (TPdfControl *view = viewOf(sheet))
        view->setFocus();
}

TLoanPanel::TLoanPanel(TReaderPanel &reader, QWidget *parent) : QFrame(parent), m_reader(reader)
{
    // Opened as a small window over the main window, it is one of the window's popups for screen readers: said
    // before anything (a change of its name) may ask for its accessible interface.
    setProperty("accessiblePopup", true);
    setObjectName(QStringLiteral("LoanPanel"));
    setAccessibleName(QStringLiteral("Pinjaman Saya"));
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(280);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Pinjaman Saya"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    top->addWidget(title, 1);
    m_place = glyphButton(this, "btnLoanPanelPlace", 0xF08D, 14, "Sematkan di samping");
    top->addWidget(m_place);
    column->addLayout(top);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("LoanCount"));
    column->addWidget(m_count);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("LoanList"));
    m_list->setAccessibleName(QStringLiteral("Pinjaman Saya"));
    m_list->setWordWrap(true);
    m_list->setSpacing(2);
    column->addWidget(m_list, 1);

    connect(m_place, &QToolButton::clicked, this, &TLoanPanel::placeToggled);
    const auto choose = [this](QListWidgetItem *item) {
        if (auto *sheet = static_cast<QWidget *>(item->data(kSheetRole).value<void *>())) {
            m_reader.showLoan(sheet);
            emit bookChosen();
        }
    };
    connect(m_list, &QListWidget::itemClicked, this, choose);
    connect(m_list, &QListWidget::itemActivated, this, choose);
    connect(&m_reader, &TReaderPanel::loansChanged, this, &TLoanPanel::refresh);
    refresh();
}

QString TLoanPanel::countText(int open)
{
    return QStringLiteral("%1 dari 3 buku sedang dipinjam").arg(open);
}

QString TLoanPanel::timeLeftText(int secondsLeft)
{
    if (secondsLeft <= 0)
        return QStringLiteral("Segera dikembalikan otomatis");
    return QStringLiteral("Dikembalikan otomatis dalam %1:%2")
        .arg(secondsLeft / 60, 2, 10, QLatin1Char('0'))
        .arg(secondsLeft % 60, 2, 10, QLatin1Char('0'));
}

void TLoanPanel::refresh()
{
    const QList<TReaderPanel::Loan> loans = m_reader.loans();
    m_count->setText(countText(int(loans.size())));
    while (m_list->count() > loans.size())
        delete m_list->takeItem(m_list->count() - 1);
    for (int row = 0; row < loans.size(); ++row) {
        const TReaderPanel::Loan &loan = loans[row];
        QListWidgetItem *item = row < m_list->count() ? m_list->item(row) : new QListWidgetItem(m_list);
        const QString text = loan.title + QLatin1Char('\n')
                             + QStringLiteral("Halaman %1 dari %2").arg(loan.page).arg(loan.pageCount)
                             + QLatin1Char('\n') + timeLeftText(loan.secondsLeft);
        if (item->text() != text)
            item->setText(text);
        item->setData(kSheetRole, QVariant::fromValue(static_cast<void *>(loan.sheet)));
        // A tip shows mark-up as such; the title is the service's text and shows as it reads.
        item->setToolTip(Qt::convertFromPlainText(loan.title, Qt::WhiteSpaceNormal));
    }
}

} // namespace elumira
