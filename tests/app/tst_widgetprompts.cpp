#include "app/widgets/WidgetPrompts.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;

// The real message boxes: a failure looks like one, and a question risks
// nothing unless "Да" is chosen.
class TestWidgetPrompts : public QObject
{
    Q_OBJECT
private:
    // Runs `check` on the message box once it is up, then lets `key` answer it.
    static void whenShown(const std::function<void(QMessageBox &)> &check, Qt::Key key)
    {
        QTimer::singleShot(0, [check, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            check(*box);
            QTest::keyClick(box, key);
        });
    }

private Q_SLOTS:
    void messageIcons_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::newRow("Ошибка") << "Ошибка" << int(QMessageBox::Critical);
        QTest::newRow("Тевалор") << "Тевалор" << int(QMessageBox::Critical);
        QTest::newRow("Успешно") << "Успешно" << int(QMessageBox::Information);
        QTest::newRow("РРО «ОРНЕТА»") << "РРО «ОРНЕТА»" << int(QMessageBox::Information);
    }

    void messageIcons()
    {
        QFETCH(QString, caption);
        QFETCH(int, icon);
        WidgetPrompts prompts;
        int shown = -1;
        whenShown([&](QMessageBox &box) { shown = box.icon(); }, Qt::Key_Return);
        prompts.message(caption, QStringLiteral("текст"));
        QCOMPARE(shown, icon);
    }

    void questionDefaultsToNo_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
    }

    void questionDefaultsToNo()
    {
        QFETCH(int, key);
        QFETCH(bool, answer);
        WidgetPrompts prompts;
        QStringList buttons;
        QString defaultButton;
        whenShown(
            [&](QMessageBox &box) {
                for (QAbstractButton *b : box.buttons())
                    buttons << b->text();
                defaultButton = box.defaultButton()->text();
            },
            Qt::Key(key));
        QCOMPARE(prompts.confirm(QStringLiteral("Подтверждение"), QStringLiteral("Удалить?")), answer);
        buttons.sort();
        QCOMPARE(buttons, QStringList({u"Да"_s, u"Нет"_s}));
        QCOMPARE(defaultButton, QStringLiteral("Нет"));
    }

    void questionYes()
    {
        WidgetPrompts prompts;
        QTimer::singleShot(0, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->button(QMessageBox::Yes)->click();
        });
        QVERIFY(prompts.confirm(QStringLiteral("Подтверждение"), QStringLiteral("Удалить?")));
    }

    // The buttons in the order given; Enter takes the first, Escape the last.
    void choiceByKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 2;
    }

    void choiceByKey()
    {
        QFETCH(int, key);
        QFETCH(int, answer);
        WidgetPrompts prompts;
        QStringList buttons;
        whenShown(
            [&](QMessageBox &box) {
                for (QAbstractButton *b : box.buttons())
                    buttons << b->text();
            },
            Qt::Key(key));
        const QStringList answers = {u"Сохранить"_s, u"Не сохранять"_s, u"Отмена"_s};
        QCOMPARE(prompts.choose(u"Подтверждение"_s, u"Сохранить изменения таблицы кодов?"_s, answers), answer);
        buttons.sort();
        QStringList sorted = answers;
        sorted.sort();
        QCOMPARE(buttons, sorted);
    }

    void choiceByClick()
    {
        WidgetPrompts prompts;
        QTimer::singleShot(0, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton *b : box->buttons())
                if (b->text() == u"Не сохранять"_s)
                    b->click();
        });
        QCOMPARE(prompts.choose(u"Подтверждение"_s, u"?"_s, {u"Сохранить"_s, u"Не сохранять"_s, u"Отмена"_s}), 1);
    }
};

QTEST_MAIN(TestWidgetPrompts)
#include "tst_widgetprompts.moc"
