/*
 * Builds the register-list tab: a navigator and a grid over the data module's qry_zn set showing
 * its zn, pass and ip fields, a memo bound to the same set's inf field, and a disabled "Обновить"
 * button. Navigator, grid and memo share one data set, so moving the current row in any of them
 * changes what the others show. Switching PageControl1 away from this tab's page, or a Close event
 * on the main window, posts a row still being edited through checkBrowseMode.
 */
#include "app/RegistersTab.h"

#include "app/DBMemo.h"
#include "app/DataGrid.h"
#include "app/DataNavigator.h"
#include "app/TForm1.h"
#include "db/TForm2.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTextOption>

const QStringList RegistersTab::SerialPrefixes = {QStringLiteral("ОН10"), QStringLiteral("ОН20"),
                                                  QStringLiteral("ОН30")};

RegistersTab::RegistersTab(TForm1 &form1, TForm2 &form2, QWidget *parent) : QWidget(parent), m_page(parent)
{
    setObjectName(QStringLiteral("RegistersTab"));
    DBNavigator1 = new DataNavigator(form1.prompts(), this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSet(form2.qry_zn);

    DBGrid2 = new DataGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPixelSize(16);
    DBGrid2->setFont(gridFont);
    // Widths are in pixels; the serial column offers SerialPrefixes as its pick list, and the
    // password column shows its values masked.
    DataSetModel::Column zn;
    zn.field = QStringLiteral("zn");
    zn.title = QStringLiteral("заводской номер");
    zn.width = 181;
    zn.alignment = Qt::AlignCenter;
    zn.pickList = SerialPrefixes;
    DataSetModel::Column pass;
    pass.field = QStringLiteral("pass");
    pass.title = QStringLiteral("пароль");
    pass.width = 98;
    pass.alignment = Qt::AlignRight | Qt::AlignVCenter;
    pass.masked = true;
    DataSetModel::Column ip;
    ip.field = QStringLiteral("ip");
    ip.title = QStringLiteral("ip");
    ip.width = 226;
    ip.alignment = Qt::AlignCenter;
    DBGrid2->setDataSet(form2.qry_zn, {zn, pass, ip});
    DBGrid2->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    DBMemo1 = new DBMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFrameShape(QFrame::NoFrame);
    QFont memoFont(QStringLiteral("Tahoma"));
    memoFont.setPixelSize(19);
    DBMemo1->setFont(memoFont);
    QPalette memoPalette = DBMemo1->palette();
    memoPalette.setColor(QPalette::Text, QColor(0, 0, 128));
    DBMemo1->setPalette(memoPalette);
    DBMemo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    DBMemo1->setDataField(form2.qry_zn, QStringLiteral("inf"));

    Button5 = new QPushButton(QStringLiteral("Обновить"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button5->setEnabled(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(DBNavigator1, 0, 0, Qt::AlignLeft);
    layout->addWidget(DBGrid2, 1, 0, 2, 1);
    layout->addWidget(DBMemo1, 1, 1);
    layout->addWidget(Button5, 2, 1, Qt::AlignHCenter);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);

    // m_page is the parent given to the constructor; the row is posted whenever the current page
    // is any other widget, so every switch between two other tabs also triggers it.
    connect(form1.PageControl1, &QTabWidget::currentChanged, this, [this, &form1] {
        if (form1.PageControl1->currentWidget() != m_page)
            postPendingRow();
    });
    // The filter watches the whole main window, and the base result is returned, so the Close
    // event still reaches the window after the row is posted.
    form1.installEventFilter(this);
}

bool RegistersTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close)
        postPendingRow();
    return QWidget::eventFilter(watched, event);
}

void RegistersTab::postPendingRow()
{
    // A grid with no data set yet has nothing to post.
    if (DataSet *registers = DBGrid2->dataSet())
        registers->checkBrowseMode();
}
