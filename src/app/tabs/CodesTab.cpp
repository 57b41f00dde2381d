#include "app/tabs/CodesTab.h"

#include "app/models/ReferenceModels.h"
#include "app/widgets/RecordGridView.h"
#include "app/widgets/RecordNavigator.h"
#include "core/ActivityLog.h"
#include "db/Database.h"
#include "db/repositories/ReferenceRepository.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace
{
QFont gridFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    return font;
}
} // namespace

CodesTab::CodesTab(CommandContext context, Database &database, QWidget *parent)
    : QWidget(parent), m_context(context), m_database(database),
      m_abbreviations(new AbbreviationsModel(database, this)), m_codeTable(new UktZedCodesModel(database, this))
{
    setObjectName(QStringLiteral("CodesTab"));
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label7 = label("Label7", QStringLiteral("Таблица сокращений групп товаров"));
    Label8 = label("Label8", QStringLiteral("Таблица кодов УКТ ВЭД"));
    Label9 =
        label("Label9", QStringLiteral("Для изменения Справочников\r\n+   добавить запись\r\n-    удалить запись\r\n/"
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
    if (database.isOpen())
        reload();
}

void CodesTab::reload()
{
    m_abbreviations->reload();
    m_codeTable->reload();
    // The abbreviation pick list is read here only, the codes again on every refresh of their table.
    m_abbreviations->setPickList(AbbreviationsModel::Abbreviation, ReferenceRepository(m_database).goodsTypes());
    reloadCodeLists();
}

void CodesTab::clear()
{
    m_abbreviations->clear();
    m_codeTable->clear();
}

void CodesTab::buildAbbreviationGrid()
{
    DBNavigator4 = new RecordNavigator(m_context.prompts, this);
    DBNavigator4->setObjectName(QStringLiteral("DBNavigator4"));
    DBNavigator4->setRecordModel(m_abbreviations);

    DBGrid5 = new RecordGridView(this);
    DBGrid5->setObjectName(QStringLiteral("DBGrid5"));
    DBGrid5->setFont(gridFont());
    DBGrid5->setToolTip(QStringLiteral("нажать ПКМ - Удалить"));
    DBGrid5->setRecordModel(m_abbreviations);
    DBGrid5->setColumnHidden(AbbreviationsModel::Name, true);

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    connect(PopupMenu5->addAction(QStringLiteral("Удалить")), &QAction::triggered, this, &CodesTab::deleteClick);
    DBGrid5->viewport()->installEventFilter(this);
}

void CodesTab::buildCodeGrid()
{
    DBNavigator3 = new RecordNavigator(m_context.prompts, this);
    DBNavigator3->setObjectName(QStringLiteral("DBNavigator3"));
    DBNavigator3->setRecordModel(m_codeTable);
    // The lists are rebuilt from the stored codes before the refresh, records
    // just posted included.
    connect(DBNavigator3, &RecordNavigator::aboutToAct, this, [this](RecordNavigator::Button button) {
        if (button != RecordNavigator::Refresh)
            return;
        DBNavigator3->repaint();
        reloadCodeLists();
    });

    DBGrid7 = new RecordGridView(this);
    DBGrid7->setObjectName(QStringLiteral("DBGrid7"));
    DBGrid7->setFont(gridFont());
    DBGrid7->setRecordModel(m_codeTable);
}

void CodesTab::reloadCodeLists()
{
    m_codes = ReferenceRepository(m_database).uktZedCodes();
    m_abbreviations->setPickList(AbbreviationsModel::Code, m_codes);
    Q_EMIT uktZedCodesChanged(m_codes);
}

// Logs the focused cell's text and deletes the current record by its key:
// records made on the tab carry no name, so the name cannot key the delete.
void CodesTab::deleteClick()
{
    const QModelIndex focused = DBGrid5->currentIndex();
    m_context.log.append(focused.isValid() ? focused.data().toString() : QString());
    if (m_abbreviations->currentRow() >= 0)
        m_abbreviations->removeCurrent();
    m_abbreviations->reload();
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
