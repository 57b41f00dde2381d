#pragma once

#include "db/DataSet.h"
#include "db/Database.h"

#include <QObject>
#include <QStringList>

class UserPrompts;

// The data module: the database connection, the ten data sets and the pick
// lists they feed. Never shown.
class TForm2 : public QObject
{
    Q_OBJECT
public:
    explicit TForm2(QObject *parent = nullptr);
    ~TForm2() override;

    // The opening steps: connection, data sets in their order, the first register
    // as the active one, the pick lists. A failure shows "Ошибка Базы данных
    // (MS Access)" titled "Тевалор"; the data sets opened before it stay open.
    bool openAtStart(const QString &databasePath, UserPrompts &prompts);

    Database con_tb;
    DataSet *qry_zn, *qry_z, *qry_ch, *qry_pr, *qry_k, *qry_f, *qry_type, *qry_kf;

    // The register the lookup box holds; re-opening qry_zn returns to it.
    void setActiveRegister(const QString &zn);
    QString activeRegisterZn() const;

    // Goods-type abbreviations and UKT ZED codes as text, read at start and on
    // every reload of the UKT ZED lists.
    QStringList typePickList;
    QStringList kfPickList;
    // Replaces kfPickList with the codes of qry_kf from its current row to the
    // end (re-open qry_kf first to read them all); leaves qry_kf at eof.
    void reloadKfPickList();

Q_SIGNALS:
    void pickListsChanged();
    void activeRegisterChanged(const QString &zn);

private:
    QString m_activeZn;
};
