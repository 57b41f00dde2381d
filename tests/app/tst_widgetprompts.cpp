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
};

QTEST_MAIN(TestWidgetPrompts)
#include "tst_widgetprompts.moc"
