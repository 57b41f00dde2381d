#include "app/tabs/CodesTab.h"

#include "app/widgets/DataGrid.h"
#include "app/widgets/DataNavigator.h"
#include "db/repositories/ReferenceTables.h"
#include "db/TForm2.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace
{
enum AbbreviationColumn { NameColumn, TypeColumn, CodeColumn };

QFont gridFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    return font;
}

DataSetModel::Column column(const char *field, const QString &title, int width, Qt::Alignment alignment)
{
    DataSetModel::Column c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.alignment = alignment;
    return c;
}
} // namespace

CodesTab::CodesTab(CommandContext context, TForm2 &form2, QWidget *parent)
    : QWidget(parent), m_context(context), m_form2(form2)
{
    setObjectName(QStringLiteral("CodesTab"));
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label7 = label("Label7", QStringLiteral("Таблица сокращений групп товаров"));
    Label8 = label("Label8", QStringLiteral("Таблица кодов УКТ ВЭД"));
    Label9 = label("Label9", QStringLiteral("Для изменения Справочников\r\n+   добавить запись\r\n-    удалить запись\r\n/"
                                            "    сохранить изменения"));
    buildAbbreviationGrid();
    buildCodeGrid();

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label7, 0, 0);
    layout->addWidget(DBNavigator4, 1, 0, Qt::AlignLeft);
    layout->addWidget(DBGrid5, 2, 0);
    layout->addWidget(Label9, 2, 1, Qt::AlignTop);
    layout->addWidget(Label8, 0, 2);
    layout->addWidget(DBNavigator3, 1, 2, Qt::AlignLeft);
    layout->addWidget(DBGrid7, 2, 2);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(2, 2);
}

void CodesTab::buildAbbreviationGrid()
{
    DBNavigator4 = new DataNavigator(m_context.prompts, this);
    DBNavigator4->setObjectName(QStringLiteral("DBNavigator4"));
    DBNavigator4->setDataSet(m_form2.qry_f);

    DBGrid5 = new DataGrid(this);
    DBGrid5->setObjectName(QStringLiteral("DBGrid5"));
    DBGrid5->setFont(gridFont());
    DBGrid5->setToolTip(QStringLiteral("нажать ПКМ - Удалить"));
    DataSetModel::Column type = column("type", QStringLiteral("Сокращение"), 151, Qt::AlignLeft | Qt::AlignVCenter);
    type.pickList = m_form2.typePickList;
    DataSetModel::Column code = column("kf", QStringLiteral("Код УКТ ВЭД"), 141, Qt::AlignLeft | Qt::AlignVCenter);
    code.pickList = m_form2.kfPickList;
    DBGrid5->setDataSet(m_form2.qry_f, {column("name_pr", QStringLiteral("Наименование"), 64, Qt::AlignLeft), type,
                                        code});
    DBGrid5->setColumnHidden(NameColumn, true);
    connect(&m_form2, &TForm2::pickListsChanged, this,
            [this] { DBGrid5->dataModel()->setPickList(CodeColumn, m_form2.kfPickList); });

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    connect(PopupMenu5->addAction(QStringLiteral("Удалить")), &QAction::triggered, this, &CodesTab::deleteClick);
    DBGrid5->viewport()->installEventFilter(this);
}

void CodesTab::buildCodeGrid()
{
    DBNavigator3 = new DataNavigator(m_context.prompts, this);
    DBNavigator3->setObjectName(QStringLiteral("DBNavigator3"));
    DBNavigator3->setDataSet(m_form2.qry_kf);
    // The lists are rebuilt from the rows as they stand before the refresh,
    // records just posted included.
    connect(DBNavigator3, &DataNavigator::aboutToAct, this, [this](DataNavigator::Button button) {
        if (button != DataNavigator::Refresh)
            return;
        DBNavigator3->repaint();
        ReferenceTables::reloadCodeLists(m_form2);
    });

    DBGrid7 = new DataGrid(this);
    DBGrid7->setObjectName(QStringLiteral("DBGrid7"));
    DBGrid7->setFont(gridFont());
    DBGrid7->setDataSet(m_form2.qry_kf, {column("kf", QStringLiteral("Код УКТ ВЭД"), 204, Qt::AlignCenter)});
}

void CodesTab::deleteClick()
{
    const QModelIndex focused = DBGrid5->currentIndex();
    ReferenceTables::deleteAbbreviation(m_context, m_form2, focused.isValid() ? focused.data().toString() : QString());
}

bool CodesTab::eventFilter(QObject *watched, QEvent *event)
{
    // The pop-up opens on release: the press has already focused the cell under the pointer.
    if (watched == DBGrid5->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            PopupMenu5->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
