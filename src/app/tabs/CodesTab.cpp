/*
 * Builds the tab's three grids and their side controls and keeps them in step with the database.
 * The abbreviation model and the code model each have a grid and a navigator; a query model lists,
 * for the register named by `m_zn`, the sold goods without a type. `reload` reads all three and
 * the pick lists. `showRegister` changes the register and reads the untyped goods again. Adding a
 * type writes abbreviation rows and then reloads both the abbreviations and the untyped goods.
 * `reloadCodeLists` sends the code list both to the abbreviation model's pick list and out through
 * `uktZedCodesChanged`. A right-button release in the abbreviation grid opens its pop-up menu with
 * "Удалить".
 */
#include "app/tabs/CodesTab.h"

#include "app/models/QueryTableModel.h"
#include "app/models/ReferenceModels.h"
#include "app/widgets/RecordGridView.h"
#include "app/widgets/RecordNavigator.h"
#include "core/ActivityLog.h"
#include "core/UserPrompts.h"
#include "db/Database.h"
#include "db/repositories/JournalQueries.h"
#include "db/repositories/ReferenceRepository.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace
{
QFont gridFont()
{
    QFont font(QStringLiteral("Tahoma"));
    // A pixel size, not a point size, so the grid text has the same pixel height whatever the
    // screen's DPI.
    font.setPixelSize(16);
    return font;
}
} // namespace

CodesTab::CodesTab(CommandContext context, Database &database, QWidget *parent)
    : QWidget(parent), m_context(context), m_database(database),
      m_abbreviations(new AbbreviationsModel(database, this)), m_codeTable(new UktZedCodesModel(database, this)),
      m_untyped(new QueryTableModel(database, {{QStringLiteral("name_pr"), QStringLiteral("Наименование"), 230}}, this))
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
    // The grids and controls must exist before the layout below places them; the build functions
    // create the member widgets it uses.
    buildAbbreviationGrid();
    buildCodeGrid();
    buildUntypedGoods();

    // Four columns side by side: the abbreviations, the sold goods without a
    // type, the editing hint, the codes. The grids take the height.
    auto *layout = new QHBoxLayout(this);
    // Each column stacks a title, an optional navigator kept at its natural width on the left, and
    // a grid that takes the spare height; `stretch` shares the width, here 3 : 2 : 2 for the three
    // grid columns.
    auto gridColumn = [layout](QLabel *title, RecordNavigator *navigator, QWidget *grid, int stretch) {
        auto *box = new QVBoxLayout;
        box->addWidget(title);
        if (navigator)
            box->addWidget(navigator, 0, Qt::AlignLeft);
        box->addWidget(grid, 1);
        layout->addLayout(box, stretch);
        return box;
    };
    gridColumn(Label7, DBNavigator4, DBGrid5, 3);
    auto *typing = new QFormLayout;
    typing->addRow(QStringLiteral("Тип"), typeBox);
    typing->addRow(QStringLiteral("Коэффициент"), coefficientEdit);
    typing->addRow(addTypeButton);
    gridColumn(untypedLabel, nullptr, DBGrid4, 2)->addLayout(typing);
    layout->addWidget(Label9, 0, Qt::AlignTop);
    gridColumn(Label8, DBNavigator3, DBGrid7, 2);
    // With the database closed the grids stay empty until `reload` is called.
    if (database.isOpen())
        reload();
}

void CodesTab::reload()
{
    m_abbreviations->reload();
    m_codeTable->reload();
    reloadUntypedGoods();
    // The abbreviation pick list is read here only, the codes again on every refresh of their table.
    const QStringList types = ReferenceRepository(m_database).goodsTypes();
    m_abbreviations->setPickList(AbbreviationsModel::Abbreviation, types);
    typeBox->clear();
    // The type box offers the same types as the abbreviation pick list; being editable without
    // insertion, it also takes a typed type without adding it to its list.
    typeBox->addItems(types);
    reloadCodeLists();
}

void CodesTab::clear()
{
    m_abbreviations->clear();
    m_codeTable->clear();
    m_untyped->clear();
}

void CodesTab::showRegister(const QString &zn)
{
    m_zn = zn;
    if (m_database.isOpen())
        reloadUntypedGoods();
}

void CodesTab::reloadUntypedGoods()
{
    // The query uses the register set by `showRegister`; before any call `m_zn` is an empty
    // string.
    m_untyped->setQuery(JournalQueries::untypedGoods(m_zn));
}

void CodesTab::buildUntypedGoods()
{
    untypedLabel = new QLabel(QStringLiteral("Проданные товары без типа (Приказ 49)"), this);
    untypedLabel->setObjectName(QStringLiteral("untypedLabel"));
    DBGrid4 = new QTableView(this);
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    DBGrid4->setFont(gridFont());
    DBGrid4->setModel(m_untyped);
    // The first column takes the width given in the model's column list.
    DBGrid4->setColumnWidth(0, m_untyped->column(0).width);
    DBGrid4->horizontalHeader()->setStretchLastSection(true);
    DBGrid4->verticalHeader()->hide();
    DBGrid4->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid4->setToolTip(QStringLiteral("выберите товары, укажите тип и коэффициент и нажмите «Добавить»"));
    typeBox = new QComboBox(this);
    typeBox->setObjectName(QStringLiteral("typeBox"));
    typeBox->setEditable(true);
    typeBox->setInsertPolicy(QComboBox::NoInsert);
    coefficientEdit = new QLineEdit(QStringLiteral("1"), this);
    coefficientEdit->setObjectName(QStringLiteral("coefficientEdit"));
    addTypeButton = new QPushButton(QStringLiteral("Добавить"), this);
    addTypeButton->setObjectName(QStringLiteral("addType"));
    connect(addTypeButton, &QPushButton::clicked, this, &CodesTab::addTypeClick);
}

void CodesTab::addTypeClick()
{
    QList<int> rows;
    for (const QModelIndex &index : DBGrid4->selectionModel()->selectedRows())
        rows.append(index.row());
    // With no whole rows selected, the row of the current cell is used, so a single focused cell
    // is enough.
    if (rows.isEmpty() && DBGrid4->currentIndex().isValid())
        rows.append(DBGrid4->currentIndex().row());
    const QString type = typeBox->currentText().trimmed();
    bool number = false;
    // A decimal comma is accepted: "1,5" becomes "1.5" and reads as 1.5. The text is copied first
    // so the edit keeps what the user typed.
    const double coefficient =
        QString(coefficientEdit->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
    QString refusal;
    // The checks run in order and only the first refusal is shown: no goods, then no type, then a
    // bad coefficient.
    if (rows.isEmpty())
        refusal = QStringLiteral("Выберите товары в списке проданных товаров без типа.");
    else if (type.isEmpty())
        refusal = QStringLiteral("Укажите тип товара.");
    else if (!number || !(coefficient > 0) || !std::isfinite(coefficient))
        refusal = QStringLiteral("Коэффициент должен быть числом больше 0, а не \"%1\".").arg(coefficientEdit->text());
    if (!refusal.isEmpty()) {
        m_context.prompts.message(QStringLiteral("Ошибка"), refusal);
        return;
    }
    ReferenceRepository references(m_database);
    // The coefficient goes where the abbreviation table keeps its code, as text.
    const QString coefficientText = QString::number(coefficient, 'g', 15);
    // One abbreviation row is added for each chosen goods, keyed by its name, with key 0 and the
    // same type and coefficient.
    for (int row : rows)
        references.add(
            AbbreviationRow{0, m_untyped->value(row, QStringLiteral("name_pr")).toString(), type, coefficientText});
    // Both lists are read again: the new rows appear among the abbreviations, and the goods list
    // is read again under the register's query.
    m_abbreviations->reload();
    reloadUntypedGoods();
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
    // The goods' name shows which rows give a sold goods its type.
    DBGrid5->setRecordModel(m_abbreviations);

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    connect(PopupMenu5->addAction(QStringLiteral("Удалить")), &QAction::triggered, this, &CodesTab::deleteClick);
    // The filter watches the viewport, where mouse events arrive, not the grid widget itself.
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
        // Only the Refresh button rereads the code lists; other navigator buttons pass through
        // untouched.
        if (button != RecordNavigator::Refresh)
            return;
        // The navigator is redrawn at once, before the code lists are read.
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
    // The fresh code list feeds the abbreviation table's code column and every listener of the
    // signal alike.
    m_abbreviations->setPickList(AbbreviationsModel::Code, m_codes);
    Q_EMIT uktZedCodesChanged(m_codes);
}

// Logs the focused cell's text and deletes the current record by its key:
// records made on the tab carry no name, so the name cannot key the delete.
void CodesTab::deleteClick()
{
    // The focused cell is read before the confirmation dialog is shown.
    const QModelIndex focused = DBGrid5->currentIndex();
    // Nothing happens without a current record or when the user declines the deletion.
    if (m_abbreviations->currentRow() < 0 || !RecordNavigator::confirmDelete(m_context.prompts))
        return;
    // An empty string is logged when no cell has focus.
    m_context.log.append(focused.isValid() ? focused.data().toString() : QString());
    m_abbreviations->removeCurrent();
    m_abbreviations->reload();
    // After a delete the untyped-goods list is read again as well, so goods whose abbreviation row
    // was removed can show there again.
    reloadUntypedGoods();
}

bool CodesTab::eventFilter(QObject *watched, QEvent *event)
{
    // The pop-up opens on release: the press has already focused the cell under the pointer.
    if (watched == DBGrid5->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            PopupMenu5->popup(mouse->globalPosition().toPoint());
            // The release is consumed, so the grid does not handle it as well; every other event
            // goes to the base filter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
