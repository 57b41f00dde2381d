#include "db/TForm2.h"

#include "core/AppError.h"
#include "core/UserPrompts.h"
#include "db/repositories/JournalViews.h"


namespace
{
using Field = DataSet::Field;

const QList<Field> registerFields = {
    {QStringLiteral("zn"), DataSet::Text, 20, {}, false},
    {QStringLiteral("ip"), DataSet::Text, 20, {}, false},
    {QStringLiteral("pass"), DataSet::Text, 20, {}, false},
    {QStringLiteral("inf"), DataSet::Text, 255, {}, false},
};

} // namespace

TForm2::TForm2(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Form2"));
    auto make = [this](const char *name, const QString &sql, DataSet *master, const QList<Field> &fields) {
        auto *ds = new DataSet(QString::fromLatin1(name), con_tb, this);
        ds->setSql(sql);
        ds->setMaster(master);
        ds->setFields(fields);
        return ds;
    };
    auto makeView = [this](const char *name, void (*view)(DataSet &), DataSet *master) {
        auto *ds = new DataSet(QString::fromLatin1(name), con_tb, this);
        view(*ds);
        ds->setMaster(master);
        return ds;
    };
    qry_zn = make("qry_zn", QStringLiteral("select * from tb_zn"), nullptr, registerFields);
    qry_z = makeView("qry_z", JournalViews::zReports, qry_zn);
    qry_ch = makeView("qry_ch", JournalViews::documents, qry_z);
    qry_pr = makeView("qry_pr", JournalViews::documentLines, qry_ch);
    qry_k = make("qry_k",
                 QStringLiteral("SELECT  T1.name_pr   FROM tb_pr T1 LEFT JOIN tb_k T2 ON T1.name_pr = T2.name_pr "
                                "WHERE T1.zn =:zn and T1.di_pr IS NOT NULL and T2.type IS NULL  group by T1.name_pr "),
                 qry_zn, {{QStringLiteral("name_pr"), DataSet::Text, 32, {}, false}});
    qry_f = make("qry_f", QStringLiteral("select * from tb_k ORDER BY  name_pr ASC"), nullptr,
                 {{QStringLiteral("name_pr"), DataSet::Text, 30, {}, false},
                  {QStringLiteral("type"), DataSet::Text, 30, {}, false},
                  {QStringLiteral("kf"), DataSet::Double, 0, {}, false}});
    qry_type = make("qry_type", QStringLiteral("select * from tb_type"), nullptr,
                    {{QStringLiteral("type"), DataSet::Text, 255, {}, false}});
    qry_kf = make("qry_kf", QStringLiteral("select * from tb_kf"), nullptr,
                  {{QStringLiteral("kf"), DataSet::Double, 0, QStringLiteral("0"), false}});

    // A re-opened register list comes back to the register the lookup box holds.
    qry_zn->setOpenPosition(QStringLiteral("zn"),
                            [this] { return m_activeZn.isEmpty() ? QVariant() : QVariant(m_activeZn); });
    // Moving in the register list (grid, navigator) moves the active register.
    auto follow = [this] {
        if (qry_zn->currentRow() < 0 || qry_zn->state() == DataSet::Insert)
            return;
        const QString zn = qry_zn->text(QStringLiteral("zn"));
        if (zn != m_activeZn) {
            m_activeZn = zn;
            Q_EMIT activeRegisterChanged(zn);
        }
    };
    connect(qry_zn, &DataSet::currentRowChanged, this, follow);
    connect(qry_zn, &DataSet::currentValuesChanged, this, follow);
}

TForm2::~TForm2()
{
    // The data sets go before the connection they read through.
    qDeleteAll(findChildren<DataSet *>(Qt::FindDirectChildrenOnly));
}

bool TForm2::openAtStart(const QString &databasePath, UserPrompts &prompts)
{
    try {
        con_tb.open(databasePath);
        for (DataSet *ds : {qry_zn, qry_z, qry_ch, qry_pr, qry_k, qry_f, qry_type, qry_kf})
            ds->open();
        qry_ch->sortBy(QStringLiteral("di_chek ASC"));
        setActiveRegister(qry_zn->currentRow() >= 0 ? qry_zn->text(QStringLiteral("zn")) : QString());
        typePickList.clear();
        for (; !qry_type->eof(); qry_type->next())
            typePickList.append(qry_type->text(QStringLiteral("type")));
        reloadKfPickList();
        return true;
    } catch (const AppError &) {
        prompts.message(QStringLiteral("Тевалор"), QStringLiteral("Ошибка Базы данных (MS Access)"));
        return false;
    }
}

void TForm2::setActiveRegister(const QString &zn)
{
    if (qry_zn->isOpen())
        qry_zn->locate(QStringLiteral("zn"), zn);
    if (zn != m_activeZn) {
        m_activeZn = zn;
        Q_EMIT activeRegisterChanged(zn);
    }
}

QString TForm2::activeRegisterZn() const
{
    return m_activeZn;
}

void TForm2::reloadKfPickList()
{
    kfPickList.clear();
    if (qry_kf->isOpen())
        for (; !qry_kf->eof(); qry_kf->next())
            kfPickList.append(qry_kf->text(QStringLiteral("kf")));
    Q_EMIT pickListsChanged();
}
