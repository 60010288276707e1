// The ad slots as the loader's answer leaves them: a picture that is no image shows the
// vacant picture with the advertiser's link, an expired slot has the vacant look, and a slot the answer does not
// name keeps what it had.

#include "windowtest.h"

#include "ui/adslots/adslot.h"
#include "ui/adslots/adslotloader.h"
#include "ui/adslots/adslotspanel.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>

using namespace ql::ui;

class AdSlotsTests : public WindowTest {
    Q_OBJECT

    static QByteArray png(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private slots:
    void theLoadersAnswerFillsTheSlots()
    {
        AdSlotsPanel panel;
        const QString contact = QStringLiteral("http://127.0.0.1:9/adsupport/index.html");
        panel.setContactAddress(contact);
        QLabel *picture1 = find<QLabel>(QStringLiteral("图片框1"), &panel);
        QCOMPARE(picture1->pixmap().size(), QSize(88, 31)); // the vacant look until the answer
        QCOMPARE(find<QLabel>(QStringLiteral("超q17"), &panel)->text(), contact);

        SlotLoad load;
        load.fills.push_back({1, false, "http://a.example/1", png(QSize(120, 40)).toStdString()});
        load.fills.push_back({2, false, "http://a.example/2", "<html>not a picture</html>"});
        load.fills.push_back({24, true, "http://a.example/24", {}});
        load.fills.push_back({25, false, "http://a.example/25", {}}); // no such slot: ignored
        panel.apply(load);

        QCOMPARE(find<QLabel>(QStringLiteral("超1"), &panel)->text(), QStringLiteral("http://a.example/1"));
        QCOMPARE(picture1->pixmap().size(), QSize(88, 31)); // scaled into the box
        QCOMPARE(picture1->pixmap().toImage().pixelColor(40, 15), QColor(Qt::red));
        QCOMPARE(find<QLabel>(QStringLiteral("超2"), &panel)->text(), QStringLiteral("http://a.example/2"));
        QLabel *picture2 = find<QLabel>(QStringLiteral("图片框2"), &panel);
        QCOMPARE(picture2->pixmap().toImage(), vacantSlotPicture().toImage());
        // …and a click on it still leads to the advertiser.
        QString opened;
        for (AdSlot *slot : panel.findChildren<AdSlot *>())
            connect(slot, &AdSlot::opened, &panel, [&opened](const QString &address) { opened = address; });
        QTest::mouseClick(picture2, Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("http://a.example/2"));
        QCOMPARE(find<QLabel>(QStringLiteral("超q17"), &panel)->text(), contact);
        QCOMPARE(find<QLabel>(QStringLiteral("图17"), &panel)->pixmap().toImage(), vacantSlotPicture().toImage());
        QCOMPARE(find<QLabel>(QStringLiteral("超3"), &panel)->text(), contact);
    }
};

QTEST_MAIN(AdSlotsTests)
#include "adslots_tests.moc"
